// The job check against small jobs built byte by byte: a sound job passes;
// each fault a printer would refuse is found, with its offset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pclxl_decoder.h"

namespace {

using CheckBytes = std::vector<std::uint8_t>;

CheckBytes Join(std::initializer_list<CheckBytes> parts) {
  CheckBytes out;
  for (const CheckBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

CheckBytes Text(std::string_view text) {
  return CheckBytes(text.begin(), text.end());
}

// Attribute values followed by their identifier.
CheckBytes Ubyte(std::uint8_t value, std::uint8_t id) {
  return {0xC0, value, 0xF8, id};
}
CheckBytes Sint16(std::int16_t value, std::uint8_t id) {
  const auto v = static_cast<std::uint16_t>(value);
  return {0xC3, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8), 0xF8, id};
}
CheckBytes Uint16(std::uint16_t value, std::uint8_t id) {
  return {0xC1, static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8), 0xF8, id};
}
CheckBytes Real32(float value, std::uint8_t id) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return {0xC5, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24), 0xF8, id};
}
CheckBytes UbyteArray(std::initializer_list<std::uint8_t> values, std::uint8_t id) {
  CheckBytes out = {0xC8, 0xC0, static_cast<std::uint8_t>(values.size())};
  out.insert(out.end(), values);
  out.push_back(0xF8);
  out.push_back(id);
  return out;
}

// Attribute identifiers and operator tags of the format.
enum : std::uint8_t {
  kColorSpaceId = 3, kGrayLevelId = 9, kRgbColorId = 11, kPaletteDataId = 6, kPaletteDepthId = 2,
  kMediaSizeId = 37, kMediaSourceId = 38, kOrientationId = 40, kMiterLengthId = 73, kPointId = 76,
  kDataOrgId = 130, kMeasureId = 134, kSourceTypeId = 136, kUnitsId = 137, kErrorReportId = 143,
};
enum : std::uint8_t {
  kBeginSession = 0x41, kEndSession = 0x42, kBeginPage = 0x43, kEndPage = 0x44, kOpenDataSource = 0x48,
  kCloseDataSource = 0x49, kSetBrushSource = 0x63, kSetColorSpace = 0x6A, kSetCursor = 0x6B,
  kSetMiterLimit = 0x73,
};

const CheckBytes kHeader = Join({Text("\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=PCLXL\n"),
                                 Text(") HP-PCL XL;2;1;test\n")});
const CheckBytes kSessionStart = Join({{0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, kUnitsId}, Ubyte(0, kMeasureId),
                                       Ubyte(0, kErrorReportId), {kBeginSession}, Ubyte(0, kSourceTypeId),
                                       Ubyte(1, kDataOrgId), {kOpenDataSource}});
const CheckBytes kPageStart =
    Join({Ubyte(0, kOrientationId), Ubyte(1, kMediaSourceId), Ubyte(2, kMediaSizeId), {kBeginPage}});
const CheckBytes kSessionEnd = {kCloseDataSource, kEndSession};
const CheckBytes kTrailer = Text("\x1b%-12345X@PJL EOJ\n");

CheckBytes JobWith(const CheckBytes& pageBody) {
  return Join({kHeader, kSessionStart, kPageStart, pageBody, {kEndPage}, kSessionEnd, kTrailer});
}

pclxl::JobCheck Check(const CheckBytes& bytes) {
  return pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

TEST(JobCheck, SoundJobsPass) {
  const CheckBytes rgb = Join({Ubyte(2, kColorSpaceId), {kSetColorSpace}, UbyteArray({1, 2, 3}, kRgbColorId),
                               {kSetBrushSource}});
  const CheckBytes paletteGray = Join({Ubyte(2, kColorSpaceId), Ubyte(8, kPaletteDepthId),
                                       UbyteArray({0, 0, 0, 255, 255, 255}, kPaletteDataId), {kSetColorSpace},
                                       Ubyte(1, kGrayLevelId), {kSetBrushSource}});
  const CheckBytes bodies[] = {{},
                               rgb,
                               paletteGray,
                               Join({Ubyte(10, kMiterLengthId), {kSetMiterLimit}}),
                               Join({Uint16(300, kMiterLengthId), {kSetMiterLimit}}),
                               Join({Ubyte(7, kGrayLevelId), {kSetBrushSource}})};
  for (const CheckBytes& body : bodies) {
    const pclxl::JobCheck check = Check(JobWith(body));
    EXPECT_TRUE(check.ok) << check.error << " at " << check.offset;
  }
}

struct FaultCase {
  const char* what;
  CheckBytes job;
  const char* error;  // a part of the verdict's text
};

TEST(JobCheck, EachFaultIsFound) {
  const CheckBytes whole = JobWith({});
  const CheckBytes cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(kTrailer.size() + 2));
  const CheckBytes noSize = Join({kHeader, kSessionStart, Ubyte(0, kOrientationId), {kBeginPage}, {kEndPage},
                                  kSessionEnd, kTrailer});
  const CheckBytes pageOutside = Join({kHeader, kSessionStart, kSessionEnd, kPageStart, {kEndPage}, kTrailer});
  const CheckBytes endBeforeBegin =
      Join({kHeader, kSessionStart, {kEndPage}, kPageStart, {kEndPage}, kSessionEnd, kTrailer});
  const FaultCase cases[] = {
      {"a job cut before its end", cut, "ends"},
      {"EndPage before BeginPage", endBeforeBegin, "EndPage outside a page"},
      {"BeginPage outside the data source", pageOutside, "BeginPage"},
      {"BeginPage without a size", noSize, "without MediaSize"},
      {"MiterLength as sint16", JobWith(Join({Sint16(10, kMiterLengthId), {kSetMiterLimit}})), "MiterLength as sint16"},
      {"MiterLength as real32", JobWith(Join({Real32(2.5f, kMiterLengthId), {kSetMiterLimit}})), "MiterLength as real32"},
      {"a grey level under RGB",
       JobWith(Join({Ubyte(2, kColorSpaceId), {kSetColorSpace}, Ubyte(7, kGrayLevelId), {kSetBrushSource}})),
       "grey level under an RGB"},
      {"an RGB colour under grey", JobWith(Join({UbyteArray({1, 2, 3}, kRgbColorId), {kSetBrushSource}})),
       "RGB colour under a grey"},
      {"embedded data behind SetCursor",
       JobWith(Join({{0xD3, 1, 0, 1, 0, 0xF8, kPointId}, {kSetCursor}, {0xFB, 0x02, 0xAA, 0xBB}})),
       "takes no embedded data"},
      {"a PJL line after the end of the job", Join({whole, Text("@PJL JOB\n")}), "after the end-of-job"},
      {"a second stream", Join({kHeader, kSessionStart, kSessionEnd, Text("\x1b%-12345X) HP-PCL XL;2;1;test\n"), kSessionStart,
                                kSessionEnd, kTrailer}),
       "streams"},
      {"text that is not PJL", Join({Text("hello\n"), whole}), "neither a PJL line"},
      {"an empty file", {}, "empty"},
  };
  for (const FaultCase& c : cases) {
    const pclxl::JobCheck check = Check(c.job);
    EXPECT_FALSE(check.ok) << c.what;
    EXPECT_NE(check.error.find(c.error), std::string::npos) << c.what << ": " << check.error;
  }
}

// A job that tells its story three times: header lines, pages and job
// information, each given as text so that a case can break one of them.
struct Story {
  std::string header = "@PJL JOB NAME=\"Report\"\n@PJL SET COPIES=1\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
  std::vector<CheckBytes> pages = {{}, {}, {}};
  CheckBytes pageAttributes;  // before each page's Orientation
  std::string info =
      "@PJL COMMENT ZQJOBINFO JOBCOPIES=1\n@PJL COMMENT ZQJOBINFO PAGECOPIES=1\n"
      "@PJL COMMENT ZQJOBINFO DUPLEXTYPE=DUPLEX\n@PJL COMMENT ZQJOBINFO PHYSICALPAGES=3\n"
      "@PJL COMMENT ZQJOBINFO ESTIMATEDSHEETS=2\n";
  std::string mode = "COLOR";
  std::string trailer = "@PJL EOJ NAME=\"Report\"\n";
  bool cutAfterStream = false;  // the job ends with the stream's last byte

  CheckBytes Bytes() const {
    CheckBytes out = Join({Text("\x1b%-12345X" + header + "@PJL ENTER LANGUAGE=PCLXL\n"),
                           Text(") HP-PCL XL;2;1;test\n"), kSessionStart});
    for (const CheckBytes& body : pages)
      out = Join({out, pageAttributes, kPageStart, body, {kEndPage}});
    std::string pageInfo;
    for (std::size_t i = 0; i < pages.size(); ++i)
      pageInfo += "@PJL COMMENT ZQJOBINFO PAGEINFO=SIZE[210.0X297.0]:MODE[" + mode + "]\n";
    if (cutAfterStream) return Join({out, kSessionEnd});
    return Join({out, kSessionEnd, Text("\x1b%-12345X" + info + pageInfo + trailer)});
  }
};

TEST(JobCheckAgainstItself, AConsistentStoryPasses) {
  const Story story;
  const pclxl::JobCheck check = Check(story.Bytes());
  EXPECT_TRUE(check.ok) << check.error;
  Story mono;
  mono.mode = "MONOCHROME";
  mono.header = "@PJL JOB\n@PJL SET QTY=2\n@PJL SET DUPLEX=OFF\n";
  mono.info =
      "@PJL COMMENT ZQJOBINFO JOBCOPIES=2\n@PJL COMMENT ZQJOBINFO PAGECOPIES=1\n"
      "@PJL COMMENT ZQJOBINFO DUPLEXTYPE=SIMPLEX\n@PJL COMMENT ZQJOBINFO ESTIMATEDSHEETS=6\n";
  mono.trailer = "@PJL EOJ\n";
  mono.pages[0] = Join({Ubyte(1, kColorSpaceId), {kSetColorSpace}, Ubyte(7, kGrayLevelId), {kSetBrushSource}});
  // An RGB colour space whose palette is grey holds no colour.
  mono.pages[1] = Join({Ubyte(2, kColorSpaceId), Ubyte(8, kPaletteDepthId),
                        UbyteArray({0, 0, 0, 255, 255, 255}, kPaletteDataId), {kSetColorSpace}});
  const pclxl::JobCheck monoCheck = Check(mono.Bytes());
  EXPECT_TRUE(monoCheck.ok) << monoCheck.error;
}

TEST(JobCheckAgainstItself, EachDisagreementIsFound) {
  const auto with = [](auto change) {
    Story story;
    change(story);
    return story.Bytes();
  };
  const CheckBytes rgbFill = Join({Ubyte(2, kColorSpaceId), {kSetColorSpace}, UbyteArray({200, 0, 0}, kRgbColorId),
                                   {kSetBrushSource}});
  const FaultCase cases[] = {
      {"duplex off, job information two-sided",
       with([](Story& s) {
         s.header = "@PJL JOB NAME=\"Report\"\n@PJL SET DUPLEX=OFF\n";
       }),
       "DUPLEXTYPE=DUPLEX against DUPLEX=OFF"},
      {"duplex on, job information one-sided",
       with([](Story& s) { s.info.replace(s.info.find("DUPLEXTYPE=DUPLEX"), 17, "DUPLEXTYPE=SIMPLEX"); }),
       "DUPLEXTYPE=SIMPLEX against DUPLEX=ON"},
      {"long-edge binding, job information short edge",
       with([](Story& s) { s.info.replace(s.info.find("DUPLEXTYPE=DUPLEX"), 17, "DUPLEXTYPE=TUMBLE"); }),
       "against BINDING=LONGEDGE"},
      {"a binding without duplex",
       with([](Story& s) { s.header = "@PJL JOB NAME=\"Report\"\n@PJL SET DUPLEX=OFF\n@PJL SET BINDING=SHORTEDGE\n"; }),
       "BINDING line in a job that does not turn duplex on"},
      {"a page bound on the other edge",
       with([](Story& s) { s.pageAttributes = Ubyte(0, 53); }), "DuplexPageMode 0 in a DUPLEX job"},
      {"uncollated copies counted as job copies",
       with([](Story& s) {
         s.header = "@PJL JOB NAME=\"Report\"\n@PJL SET COPIES=3\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
         s.info.replace(s.info.find("JOBCOPIES=1"), 11, "JOBCOPIES=3");
       }),
       "JOBCOPIES=3 against collated copies 1"},
      {"collated copies counted as page copies",
       with([](Story& s) {
         s.header = "@PJL JOB NAME=\"Report\"\n@PJL SET QTY=2\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
         s.info.replace(s.info.find("JOBCOPIES=1"), 11, "JOBCOPIES=2");
         s.info.replace(s.info.find("PAGECOPIES=1"), 12, "PAGECOPIES=2");
       }),
       "PAGECOPIES=2 against uncollated copies 1"},
      {"a colour fill on a monochrome page",
       with([&](Story& s) {
         s.mode = "MONOCHROME";
         s.pages[2] = rgbFill;
       }),
       "colour on page 3, which the job calls MONOCHROME"},
      {"a colour palette on a monochrome page",
       with([](Story& s) {
         s.mode = "MONOCHROME";
         s.pages[1] = Join({Ubyte(2, kColorSpaceId), Ubyte(8, kPaletteDepthId),
                            UbyteArray({255, 0, 0, 255, 255, 255}, kPaletteDataId), {kSetColorSpace}});
       }),
       "colour on page 2"},
      {"more pages counted than sent",
       with([](Story& s) { s.info.replace(s.info.find("PHYSICALPAGES=3"), 15, "PHYSICALPAGES=4"); }),
       "PHYSICALPAGES=4 but the job sends 3 pages"},
      {"sheets not what the pages make",
       with([](Story& s) { s.info.replace(s.info.find("ESTIMATEDSHEETS=2"), 17, "ESTIMATEDSHEETS=4"); }),
       "ESTIMATEDSHEETS=4 but the pages make 2 to 3 sheets"},
      {"the trailer's name is not the job's",
       with([](Story& s) { s.trailer = "@PJL EOJ NAME=\"Other\"\n"; }), "is not the JOB NAME \"Report\""},
      {"a trailer name the header never gave",
       with([](Story& s) {
         s.header = "@PJL JOB\n@PJL SET COPIES=1\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
       }),
       "the header names none"},
      {"a bare JOBATTR line", with([](Story& s) { s.header += "@PJL SET JOBATTR=\n"; }), "bare attribute line"},
      {"a JOBATTR line whose attribute has no value",
       with([](Story& s) { s.header += "@PJL SET JOBATTR=\"@FANU=\"\n"; }), "bare attribute line"},
      {"the end-of-job line cut off", with([](Story& s) { s.trailer.clear(); }), "without its end-of-job line"},
      {"the universal exit behind the stream cut off", with([](Story& s) { s.cutAfterStream = true; }),
       "without the universal exit"},
      {"PJL lines and no stream", Text("\x1b%-12345X@PJL JOB\n\x1b%-12345X@PJL EOJ\n"), "streams"},
  };
  for (const FaultCase& c : cases) {
    const pclxl::JobCheck check = Check(c.job);
    EXPECT_FALSE(check.ok) << c.what;
    EXPECT_NE(check.error.find(c.error), std::string::npos) << c.what << ": " << check.error;
  }
}

TEST(JobCheck, ReportsTheOffsetOfTheFault) {
  const CheckBytes job = JobWith(Join({Sint16(10, kMiterLengthId), {kSetMiterLimit}}));
  const std::size_t attribute = kHeader.size() + kSessionStart.size() + kPageStart.size();
  const pclxl::JobCheck check = Check(job);
  ASSERT_FALSE(check.ok);
  EXPECT_EQ(check.offset, attribute);
}

}  // namespace
