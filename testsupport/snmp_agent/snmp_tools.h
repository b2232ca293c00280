// Running the outside SNMP tools from the tests: a private temporary folder, a
// command's standard output, and tshark's dissection of message bytes (made
// into a capture file by text2pcap; nothing is captured from a network).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "snmp_wire.h"

namespace snmp_fake {

using snmp_wire::Bytes;
using snmp_wire::ToHex;

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kest-snmp-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()) != nullptr) m_path = name.data();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::string file(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// The standard output of command; *status receives its exit status.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return out;
  }
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  const int rc = pclose(pipe);
  if (status != nullptr) *status = rc;
  return out;
}

// The fields tshark reads from UDP datagrams, one per message, sent (on paper)
// from 127.0.0.1:40000 to 127.0.0.1:port: one map per message. Every
// occurrence of a field is joined with ';'; a field tshark does not show is
// empty. One capture file holds them all, so tshark starts once.
inline std::vector<std::map<std::string, std::string>> Dissect(const TempFolder& folder,
                                                               const std::vector<Bytes>& messages,
                                                               const std::vector<std::string>& fields,
                                                               int port = 161) {
  std::vector<std::map<std::string, std::string>> result;
  const std::string text = folder.file("messages.txt");
  const std::string pcap = folder.file("messages.pcap");
  {
    std::ofstream out(text);
    char hex[4];
    for (const Bytes& bytes : messages) {
      out << "0000";
      for (std::uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        out << hex;
      }
      out << "\n";
    }
  }
  int status = -1;
  Run("text2pcap -q -4 127.0.0.1,127.0.0.1 -u 40000," + std::to_string(port) + " '" + text + "' '" + pcap +
          "' 2>&1",
      &status);
  EXPECT_EQ(status, 0) << "text2pcap";
  std::string command =
      "tshark -n -r '" + pcap + "' -T fields -E separator='|' -E occurrence=a -E aggregator=';'";
  for (const std::string& f : fields) command += " -e " + f;
  // tshark warns on standard error when run as root; only its fields count.
  const std::string output = Run(command + " 2>/dev/null", &status);
  EXPECT_EQ(status, 0) << command;
  std::size_t lineStart = 0;
  while (lineStart < output.size()) {
    std::size_t lineEnd = output.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = output.size();
    const std::string line = output.substr(lineStart, lineEnd - lineStart);
    std::map<std::string, std::string> frame;
    std::size_t start = 0;
    for (const std::string& f : fields) {
      const std::size_t bar = line.find('|', start);
      frame[f] = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      start = bar == std::string::npos ? line.size() : bar + 1;
    }
    result.push_back(frame);
    lineStart = lineEnd + 1;
  }
  EXPECT_EQ(result.size(), messages.size());
  return result;
}

// Checks that tshark shows every expected field of each message, each with its
// value; a field that comes back empty fails.
inline void ExpectDissections(const TempFolder& folder, const std::vector<Bytes>& messages,
                              const std::vector<std::map<std::string, std::string>>& expected,
                              int port = 161) {
  std::vector<std::string> fields;
  for (const auto& row : expected) {
    for (const auto& [name, value] : row) {
      if (std::find(fields.begin(), fields.end(), name) == fields.end()) fields.push_back(name);
    }
  }
  const auto seen = Dissect(folder, messages, fields, port);
  for (std::size_t i = 0; i < expected.size() && i < seen.size(); ++i) {
    for (const auto& [name, value] : expected[i]) {
      const std::string& got = seen[i].at(name);
      EXPECT_FALSE(got.empty()) << "message " << i << ": " << name << " missing in " << ToHex(messages[i]);
      EXPECT_EQ(got, value) << "message " << i << ": " << name;
    }
  }
}

using Fields = std::map<std::string, std::string>;

// Adds value to a field that may already hold others, joined with ';'.
inline void Join(Fields& fields, const std::string& name, const std::string& value) {
  std::string& slot = fields[name];
  slot += slot.empty() ? value : ";" + value;
}

}  // namespace snmp_fake
