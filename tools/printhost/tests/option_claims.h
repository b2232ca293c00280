// What the print host's option tables share: the values --list-options
// offers, and the claims a job makes of itself, read back from the decoded
// job (never from the host's summary): its PJL settings, and in its job
// information the pages it prints, the sheets they take, and each page's
// size and colour mode.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "printhost_world.h"

namespace printhost_test {

// The first value of "@PJL SET KEY=" in the header, empty without one.
inline std::string PjlSet(const pclxl::Job& job, const std::string& key) {
  const std::string prefix = "@PJL SET " + key + "=";
  for (const pclxl::TextLine& l : job.pjl)
    if (l.text.rfind(prefix, 0) == 0) return l.text.substr(prefix.size());
  return std::string();
}

// The values --list-options offers for each option, in its order, and each
// option's default; a range "1-999" gives its two ends, free text one name.
struct OfferedValues {
  std::map<std::string, std::vector<std::string>> values;
  std::map<std::string, std::string> defaults;
};

inline OfferedValues ReadOfferedValues(const std::string& listing) {
  OfferedValues offered;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t colon = line.find(": ");
    const std::size_t open = line.rfind(" (default ");
    if (colon == std::string::npos || open == std::string::npos || open < colon) continue;
    const std::string name = line.substr(0, colon);
    offered.defaults[name] = line.substr(open + 10, line.size() - open - 11);
    const std::string text = line.substr(colon + 2, open - colon - 2);
    std::vector<std::string>& values = offered.values[name];
    if (text == "any text") {
      values.push_back("Listed values");
      continue;
    }
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t comma = text.find(", ", start);
      values.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 2;
    }
    if (values.size() == 1 && values[0].find('-') != std::string::npos && std::isdigit(values[0][0])) {
      const std::string range = values[0];
      values = {range.substr(0, range.find('-')), range.substr(range.find('-') + 1)};
    }
  }
  return offered;
}

// The custom-size entry "Custom.WxHmm from 76.2x127.0mm to 215.9x355.6mm"
// gives the two limits as values of their own.
inline std::vector<std::string> CustomLimits(const std::string& entry) {
  const std::size_t from = entry.find(" from "), to = entry.find(" to ");
  if (from == std::string::npos || to == std::string::npos) return {};
  return {"Custom." + entry.substr(from + 6, to - from - 6), "Custom." + entry.substr(to + 4)};
}

// One PAGEINFO line's sub-field ("SIZE", "MODE"), empty without it.
inline std::string PageField(const std::string& line, const std::string& field) {
  std::size_t at = line.find(":" + field + "[");
  if (at == std::string::npos) at = line.find("=" + field + "[");
  if (at == std::string::npos) return std::string();
  const std::size_t start = at + field.size() + 2;
  return line.substr(start, line.find(']', start) - start);
}

inline std::vector<std::string> PageInfoLines(const pclxl::Job& job) {
  std::vector<std::string> lines;
  const std::string prefix = "@PJL COMMENT ZQJOBINFO PAGEINFO=";
  for (const pclxl::TextLine& l : job.pjl)
    if (l.text.rfind(prefix, 0) == 0) lines.push_back(l.text);
  return lines;
}

// The size the job information gives a listed paper, in millimetres.
inline std::string ListedPaperSize(const std::string& media) {
  static const std::map<std::string, std::string> sizes = {
      {"Letter", "215.9X279.4"},      {"Legal", "215.9X355.6"},      {"A4", "210.0X297.0"},
      {"A5", "148.0X210.0"},         {"B5 (JIS)", "182.0X257.0"},   {"Executive", "184.2X266.7"},
      {"Envelope DL", "110.0X220.0"}, {"Envelope C5", "162.0X229.0"},
      // The first custom slot holds A4 until a custom size is stored in it.
      {"Custom Paper1 (210 x 297 mm)", "210.0X297.0"},
      // The custom sizes' limits: the largest is Legal's, which goes out as Legal.
      {"Custom.76.2x127.0mm", "*76.2X127.0"}, {"Custom.215.9x355.6mm", "215.9X355.6"},
  };
  const auto it = sizes.find(media);
  return it != sizes.end() ? it->second : "unknown paper " + media;
}

// What a job must say of itself.
struct JobClaims {
  std::string size;         // each printed page's SIZE
  std::string mode;         // each printed page's MODE
  std::size_t pages = 1;    // pages printed (PAGEINFO lines not EMPTY, and PHYSICALPAGES)
  std::int64_t dpi = 0;     // the session's units per inch
  std::int64_t sheets = -1; // ESTIMATEDSHEETS, -1 for not checked
};

// Checks the claims against the job: a page line for each page sent, the
// printed ones of the size and colour mode asked, as many as asked, and the
// session's resolution.
inline void ExpectJobClaims(const PrintedJob& job, const JobClaims& claims) {
  const std::vector<std::string> lines = PageInfoLines(job.job);
  ASSERT_EQ(lines.size(), job.pages.size());
  std::size_t printed = 0;
  for (const std::string& line : lines) {
    if (PageField(line, "MODE") == "EMPTY") continue;
    ++printed;
    EXPECT_EQ(PageField(line, "SIZE"), claims.size) << line;
    EXPECT_EQ(PageField(line, "MODE"), claims.mode) << line;
  }
  EXPECT_EQ(printed, claims.pages);
  EXPECT_EQ(JobInfo(job.job, "PHYSICALPAGES"), std::to_string(claims.pages));
  if (claims.sheets >= 0) {
    EXPECT_EQ(JobInfo(job.job, "ESTIMATEDSHEETS"), std::to_string(claims.sheets));
  }
  ASSERT_FALSE(job.job.streams.empty());
  const pclxl::Operator* session = job.job.streams[0].body.First("BeginSession");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->At("UnitsPerMeasure").Number(0), claims.dpi);
  EXPECT_EQ(session->At("UnitsPerMeasure").Number(1), claims.dpi);
}

}  // namespace printhost_test
