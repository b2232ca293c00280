// The job check against small jobs built byte by byte: a sound job passes;
// each fault a printer would refuse is found, with its offset.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pclxl_decoder.h"

namespace {

using CheckBytes = std::vector<std::uint8_t>;

// Parts are appended in the order given, and an empty part adds nothing. That is what lets
// JobWith({}) and a Story with empty page bodies build whole jobs around pages that draw nothing.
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
// The value becomes unsigned before it is split, so the mask and shift work on the plain 16-bit
// pattern even for a negative number. The low byte goes first: 10 becomes C3 0A 00, then F8 and
// the identifier.
CheckBytes Sint16(std::int16_t value, std::uint8_t id) {
  const auto v = static_cast<std::uint16_t>(value);
  return {0xC3, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8), 0xF8, id};
}
// The same layout as Sint16 under another type tag, which is the whole difference between a
// MiterLength that passes and one that is refused. 300 is 0x012C, so the bytes are C1 2C 01.
CheckBytes Uint16(std::uint16_t value, std::uint8_t id) {
  return {0xC1, static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8), 0xF8, id};
}
// The bits of the float are copied out with memcpy, since reading them through a cast pointer
// would be undefined. They go low byte first: 2.5 is 0x40200000 and is written 00 00 20 40.
CheckBytes Real32(float value, std::uint8_t id) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return {0xC5, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24), 0xF8, id};
}
// The element count is itself a ubyte value (C0, then the count), so an array can hold at most 255
// values here; a longer list would have its count cut to the low byte.
CheckBytes UbyteArray(std::initializer_list<std::uint8_t> values, std::uint8_t id) {
  CheckBytes out = {0xC8, 0xC0, static_cast<std::uint8_t>(values.size())};
  out.insert(out.end(), values);
  out.push_back(0xF8);
  out.push_back(id);
  return out;
}

// Attribute identifiers and operator tags of the format.
enum : std::uint8_t {
  // Unscoped with a one-byte underlying type, so the constants can stand in the braced byte lists
  // below without a cast or a narrowing error.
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
// The units are a pair of uint16 values, low byte first: 58 02 is 0x0258, or 600, in each
// direction. The session and its data source are both left open here, and kSessionEnd closes them
// in the reverse order.
const CheckBytes kSessionStart = Join({{0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, kUnitsId}, Ubyte(0, kMeasureId),
                                       Ubyte(0, kErrorReportId), {kBeginSession}, Ubyte(0, kSourceTypeId),
                                       Ubyte(1, kDataOrgId), {kOpenDataSource}});
// No colour space is set here, so a page body starts in whatever state BeginPage leaves. The
// checks treat that as grey: a bare grey level passes and a bare RGB colour is refused.
const CheckBytes kPageStart =
    Join({Ubyte(0, kOrientationId), Ubyte(1, kMediaSourceId), Ubyte(2, kMediaSizeId), {kBeginPage}});
// Two operators of one byte each. The cut job in EachFaultIsFound counts on that length.
const CheckBytes kSessionEnd = {kCloseDataSource, kEndSession};
const CheckBytes kTrailer = Text("\x1b%-12345X@PJL EOJ\n");

// The body starts right behind BeginPage, at the summed sizes of kHeader, kSessionStart and
// kPageStart. ReportsTheOffsetOfTheFault computes its expected offset from this layout, so a part
// added before the body must be added there too.
CheckBytes JobWith(const CheckBytes& pageBody) {
  return Join({kHeader, kSessionStart, kPageStart, pageBody, {kEndPage}, kSessionEnd, kTrailer});
}

// A job written to a file of its own, removed with the object.
class JobFile {
 public:
  // The process id keeps test processes running side by side apart, and the serial keeps the files
  // of one process apart. The stream is closed when the constructor returns, so all bytes are
  // written out before a reader opens the path.
  explicit JobFile(const CheckBytes& bytes) {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("job_check_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".pxl");
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The overload taking an error code reports a failed removal there instead of throwing, which in
  // a destructor would end the test program.
  ~JobFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The verdict on a job in memory, which the same job read from its file a
// piece at a time must give too.
pclxl::JobCheck Check(const CheckBytes& bytes) {
  const pclxl::JobCheck check = pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  // Declared before the source that reads it, so the file is removed only after that reader has
  // been destroyed.
  const JobFile file(bytes);
  pclxl::JobBytes source(file.path());
  const pclxl::JobCheck fromFile = pclxl::CheckJob(source);
  // These have to be EXPECT checks: the ASSERT forms return without a value and do not compile in
  // a function that returns one. All three fields are compared, so every test that goes through
  // Check also tests reading from a file.
  EXPECT_EQ(fromFile.ok, check.ok);
  EXPECT_EQ(fromFile.offset, check.offset);
  EXPECT_EQ(fromFile.error, check.error);
  return check;
}

TEST(JobCheck, SoundJobsPass) {
  const CheckBytes rgb = Join({Ubyte(2, kColorSpaceId), {kSetColorSpace}, UbyteArray({1, 2, 3}, kRgbColorId),
                               {kSetBrushSource}});
  // The palette holds two RGB entries, black and white, and with it a grey level is accepted under
  // colour space 2. Without a palette the same pairing is a fault, as "a grey level under RGB" in
  // EachFaultIsFound shows.
  const CheckBytes paletteGray = Join({Ubyte(2, kColorSpaceId), Ubyte(8, kPaletteDepthId),
                                       UbyteArray({0, 0, 0, 255, 255, 255}, kPaletteDataId), {kSetColorSpace},
                                       Ubyte(1, kGrayLevelId), {kSetBrushSource}});
  // The bodies also cover an empty page, MiterLength in both accepted types (ubyte and uint16),
  // and a grey level on a page that never sets a colour space.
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

// The error is matched as a substring, so the wording around it may change, but it must be
// specific enough to show that the intended check refused the job and not another one.
struct FaultCase {
  const char* what;
  CheckBytes job;
  const char* error;  // a part of the verdict's text
};

TEST(JobCheck, EachFaultIsFound) {
  const CheckBytes whole = JobWith({});
  // Drops the trailer and the two bytes of kSessionEnd, so the job stops right after EndPage with
  // its data source and session still open.
  const CheckBytes cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(kTrailer.size() + 2));
  // BeginPage gets its Orientation but neither a media size nor a media source; the verdict is
  // expected to name the size.
  const CheckBytes noSize = Join({kHeader, kSessionStart, Ubyte(0, kOrientationId), {kBeginPage}, {kEndPage},
                                  kSessionEnd, kTrailer});
  // The page is well formed in itself but comes after CloseDataSource and EndSession, so only its
  // place is wrong.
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
  // The defaults of header, pages, info and trailer agree with each other: duplex on the long edge
  // is DUPLEXTYPE=DUPLEX, one copy is 1 in both counts, and three pages printed on both sides fill
  // 2 sheets. A case that changes one of them must adjust the others, unless the disagreement is
  // what it tests.
  std::string header = "@PJL JOB NAME=\"Report\"\n@PJL SET COPIES=1\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
  std::vector<CheckBytes> pages = {{}, {}, {}};
  CheckBytes pageAttributes;  // before each page's Orientation
  std::string info =
      "@PJL COMMENT ZQJOBINFO JOBCOPIES=1\n@PJL COMMENT ZQJOBINFO PAGECOPIES=1\n"
      "@PJL COMMENT ZQJOBINFO DUPLEXTYPE=DUPLEX\n@PJL COMMENT ZQJOBINFO PHYSICALPAGES=3\n"
      "@PJL COMMENT ZQJOBINFO ESTIMATEDSHEETS=2\n";
  std::string mode = "COLOR";
  std::vector<std::string> modes;  // one PAGEINFO mode per line when given, else `mode` per page
  std::vector<std::string> sizes;  // each PAGEINFO line's paper when given, else A4
  std::string trailer = "@PJL EOJ NAME=\"Report\"\n";
  bool cutAfterStream = false;  // the job ends with the stream's last byte

  // Header, info and trailer are pasted in as they stand, so text that a case adds must end each
  // PJL line with its own newline. The ENTER LANGUAGE line is added here and always comes last in
  // the header.
  CheckBytes Bytes() const {
    CheckBytes out = Join({Text("\x1b%-12345X" + header + "@PJL ENTER LANGUAGE=PCLXL\n"),
                           Text(") HP-PCL XL;2;1;test\n"), kSessionStart});
    for (const CheckBytes& body : pages)
      out = Join({out, pageAttributes, kPageStart, body, {kEndPage}});
    std::string pageInfo;
    // The number of PAGEINFO lines follows `modes` when it is given, not the number of pages,
    // which is how a case lists too few lines for what it sends.
    const std::vector<std::string> lines = modes.empty() ? std::vector<std::string>(pages.size(), mode) : modes;
    // A line beyond the end of `sizes` falls back to A4, so a case may give papers for the first
    // pages only.
    for (std::size_t i = 0; i < lines.size(); ++i)
      pageInfo += "@PJL COMMENT ZQJOBINFO PAGEINFO=SIZE[" + (i < sizes.size() ? sizes[i] : "210.0X297.0") + "]:MODE[" +
                  lines[i] + "]\n";
    // Leaves out the job information, the trailer and also the universal exit that would open
    // them.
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
  // Two collated copies of three one-sided pages make 3 x 2 = 6 sheets, the ESTIMATEDSHEETS given
  // below. The JOB line has no name, so the trailer gives none either. There is no PHYSICALPAGES
  // line, and the job must pass without one.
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
  // A blank back the driver adds is sent and listed, but not counted.
  Story blank;
  // Four pages are now sent and four PAGEINFO lines listed, one of them EMPTY, while PHYSICALPAGES
  // stays at 3. The four sides still fit on 2 sheets.
  blank.pages.push_back({});
  blank.modes = {"EMPTY", "COLOR", "COLOR", "COLOR"};
  const pclxl::JobCheck blankCheck = Check(blank.Bytes());
  EXPECT_TRUE(blankCheck.ok) << blankCheck.error;
  // Sheets: a paper change between two sides starts a sheet; a job printed
  // two-sided by hand pairs each back of its first pass with a front of its
  // second, whatever their trays; a form registration lists one page.
  const auto with = [](auto change) {
    Story story;
    change(story);
    return story.Bytes();
  };
  const std::pair<const char*, CheckBytes> passing[] = {
      {"a paper change", with([](Story& s) {
         // Each page differs in paper from the one before, so no two share a sheet: 3 sheets
         // instead of 2.
         s.sizes = {"210.0X297.0", "148.0X210.0", "210.0X297.0"};
         // 17 is the length of the text searched for. If that text were no longer in info, find
         // would return npos and replace would throw, so the case cannot quietly test an unchanged
         // job.
         s.info.replace(s.info.find("ESTIMATEDSHEETS=2"), 17, "ESTIMATEDSHEETS=3");
       })},
      {"two-sided by hand", with([](Story& s) {
         // The same papers as in the case above, yet the default ESTIMATEDSHEETS=2 has to hold,
         // because sides paired by hand are not split by a paper change. The spaces before the
         // number must be accepted too.
         s.header += "@PJL SET IWASIDE2START=    2\n";
         s.sizes = {"210.0X297.0", "148.0X210.0", "210.0X297.0"};
       })},
      {"a form", with([](Story& s) {
         // Three pages are sent but one PAGEINFO line is listed. In a job that is not a form, a
         // count that differs from the pages sent is a fault.
         s.info += "@PJL COMMENT ZQJOBINFO JOBTYPE=FORMREGISTRATION\n";
         s.modes = {"COLOR"};
       })},
  };
  for (const auto& [what, bytes] : passing) {
    const pclxl::JobCheck passed = Check(bytes);
    EXPECT_TRUE(passed.ok) << what << ": " << passed.error;
  }
}

TEST(JobCheckAgainstItself, EachDisagreementIsFound) {
  // As in the passing test, every case starts from a fresh consistent Story, so a refusal comes
  // from what the case changes.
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
         // The BINDING line goes as well, since a binding without duplex is a fault of its own
         // with its own case below.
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
         // COPIES counts uncollated copies and belongs to PAGECOPIES. JOBCOPIES is held against
         // QTY, and with no QTY line the collated count is 1, as the expected text says.
         s.header = "@PJL JOB NAME=\"Report\"\n@PJL SET COPIES=3\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
         s.info.replace(s.info.find("JOBCOPIES=1"), 11, "JOBCOPIES=3");
       }),
       "JOBCOPIES=3 against collated copies 1"},
      {"collated copies counted as page copies",
       with([](Story& s) {
         // QTY=2 is correctly repeated as JOBCOPIES=2, which leaves PAGECOPIES=2 as the wrong copy
         // count: with no COPIES line the uncollated count is 1.
         s.header = "@PJL JOB NAME=\"Report\"\n@PJL SET QTY=2\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
         s.info.replace(s.info.find("JOBCOPIES=1"), 11, "JOBCOPIES=2");
         s.info.replace(s.info.find("PAGECOPIES=1"), 12, "PAGECOPIES=2");
       }),
       "PAGECOPIES=2 against uncollated copies 1"},
      {"a colour fill on a monochrome page",
       with([&](Story& s) {
         s.mode = "MONOCHROME";
         // The verdict numbers pages from 1, so index 2 is its page 3.
         s.pages[2] = rgbFill;
       }),
       "colour on page 3, which the job calls MONOCHROME"},
      {"a colour palette on a monochrome page",
       with([](Story& s) {
         s.mode = "MONOCHROME";
         // One red entry in the palette is enough, although nothing on the page draws with it. The
         // passing test sets a palette of the same shape with only black and white.
         s.pages[1] = Join({Ubyte(2, kColorSpaceId), Ubyte(8, kPaletteDepthId),
                            UbyteArray({255, 0, 0, 255, 255, 255}, kPaletteDataId), {kSetColorSpace}});
       }),
       "colour on page 2"},
      {"collated copies the job information does not count",
       with([](Story& s) {
         s.header = "@PJL JOB NAME=\"Report\"\n@PJL SET QTY=3\n@PJL SET DUPLEX=ON\n@PJL SET BINDING=LONGEDGE\n";
         // The sheets are raised to 2 x 3 = 6 to match three copies, so that JOBCOPIES is the only
         // count left wrong.
         s.info.replace(s.info.find("ESTIMATEDSHEETS=2"), 17, "ESTIMATEDSHEETS=6");
       }),
       "JOBCOPIES=1 against collated copies 3"},
      {"more pages counted than sent",
       with([](Story& s) { s.info.replace(s.info.find("PHYSICALPAGES=3"), 15, "PHYSICALPAGES=4"); }),
       "PHYSICALPAGES=4 but the job prints 3 pages"},
      {"a blank page counted as printed",
       with([](Story& s) { s.modes = {"COLOR", "EMPTY", "COLOR"}; }), "PHYSICALPAGES=3 but the job prints 2 pages"},
      {"a page without its PAGEINFO line",
       with([](Story& s) { s.modes = {"COLOR", "COLOR"}; }), "2 PAGEINFO lines but the job sends 3 pages"},
      {"sheets not what the pages make",
       with([](Story& s) { s.info.replace(s.info.find("ESTIMATEDSHEETS=2"), 17, "ESTIMATEDSHEETS=3"); }),
       "ESTIMATEDSHEETS=3 but the pages make 2 sheets"},
      {"a paper change the sheets leave out",
       with([](Story& s) { s.sizes = {"210.0X297.0", "148.0X210.0", "210.0X297.0"}; }),
       "ESTIMATEDSHEETS=2 but the pages make 3 sheets"},
      {"by hand, cancelled: the sides pair in the printer again",
       with([](Story& s) {
         // These papers pass with 2 sheets when IWASIDE2START is 2. With 65535 the paper changes
         // split the sheets again and the pages make 3.
         s.header += "@PJL SET IWASIDE2START=65535\n";
         s.sizes = {"210.0X297.0", "148.0X210.0", "210.0X297.0"};
       }),
       "ESTIMATEDSHEETS=2 but the pages make 3 sheets"},
      {"a form listed twice",
       with([](Story& s) {
         s.info += "@PJL COMMENT ZQJOBINFO JOBTYPE=FORMREGISTRATION\n";
         s.modes = {"COLOR", "COLOR"};
       }),
       "2 PAGEINFO lines for one form"},
      {"the trailer's name is not the job's",
       with([](Story& s) { s.trailer = "@PJL EOJ NAME=\"Other\"\n"; }), "is not the JOB NAME \"Report\""},
      {"a trailer name the header never gave",
       with([](Story& s) {
         // Only the name is taken from the JOB line; the default trailer still carries
         // NAME="Report".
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

TEST(JobCheck, AJobFileIsReadInPiecesWithTheVerdictOfTheWholeJob) {
  // Jobs of several reads, with tokens and data across the reads' edges.
  CheckBytes limits;
  // Each round adds 6 bytes, 1,200,000 in all. The cast wraps i at 65536, which does no harm
  // because only the length matters. As 6 divides no power of two, the repeats do not line up with
  // reads of such a size.
  for (int i = 0; i < 200000; ++i) {
    const CheckBytes limit = Uint16(static_cast<std::uint16_t>(i), kMiterLengthId);
    limits.insert(limits.end(), limit.begin(), limit.end());
    limits.push_back(kSetMiterLimit);
  }
  const CheckBytes many = JobWith(limits);
  // Makes sure the job really runs past its first mebibyte; a shorter one would leave the point of
  // the test untried and the cut below without its bytes.
  ASSERT_GT(many.size(), std::size_t{1} << 20);
  EXPECT_TRUE(Check(many).ok);
  // Ends the job a few bytes past the mebibyte, in the middle of the run of miter limits, so both
  // ways of reading must agree on where it breaks off.
  const CheckBytes cut(many.begin(), many.begin() + (std::ptrdiff_t{1} << 20) + 3);
  EXPECT_FALSE(Check(cut).ok);
  CheckBytes data = {0xFA};
  const std::uint32_t length = 3u << 20;
  // FA is followed by a four-byte length, low byte first: 3 x 2^20 is 0x00300000, written 00 00 30
  // 00. The small case in EachFaultIsFound uses FB with a one-byte length.
  for (int k = 0; k < 4; ++k) data.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
  // Neighbouring bytes always differ, so a byte lost or repeated between two reads shows up when
  // the data is compared below.
  for (std::uint32_t i = 0; i < length; ++i) data.push_back(static_cast<std::uint8_t>(i * 7));
  // SetCursor takes no data, so the check refuses this job. The operator behind the block shows
  // whether decoding finds its place again after 3 MiB of data.
  const CheckBytes bigData = JobWith(Join({{0xD3, 1, 0, 1, 0, 0xF8, kPointId}, {kSetCursor}, data, Uint16(9, kMiterLengthId), {kSetMiterLimit}}));
  const pclxl::JobCheck check = Check(bigData);
  EXPECT_NE(check.error.find("takes no embedded data"), std::string::npos) << check.error;
  // Decoded from the file, the job is what it is from memory.
  const JobFile file(bigData);
  pclxl::JobBytes source(file.path());
  // Decoding is expected to carry on through a job that the check refuses, so the whole operator
  // list can be compared.
  const pclxl::Job fromFile = pclxl::DecodeJob(source);
  const pclxl::Job fromMemory = pclxl::DecodeJob(std::span<const std::uint8_t>(bigData.data(), bigData.size()));
  EXPECT_EQ(pclxl::FormatJob(fromFile), pclxl::FormatJob(fromMemory));
  const auto ops = fromFile.Operators(), expected = fromMemory.Operators();
  // Has to stop the test when the counts differ, since the loop indexes both lists by the length
  // of the first.
  ASSERT_EQ(ops.size(), expected.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i]->dataOffset, expected[i]->dataOffset);
    EXPECT_TRUE(ops[i]->data == expected[i]->data) << "operator " << i;
  }
  // A job file that is not there is named so.
  pclxl::JobBytes missing(file.path() + ".missing");
  // The constructor gives no sign here that the path is missing; it is the verdict that has to
  // report it.
  EXPECT_EQ(pclxl::CheckJob(missing).error, "the job file cannot be read");
}

// An image or raster pattern of direct RGB pixels, 2 x 2, in one block of
// the given compression and data.
CheckBytes RgbRaster(bool pattern, std::uint8_t compression, const CheckBytes& data) {
  enum : std::uint8_t {
    kColorDepthId = 98, kBlockHeightId = 99, kColorMappingId = 100, kCompressModeId = 101, kDestinationSizeId = 103,
    kPatternPersistenceId = 104, kPatternDefineId = 105, kSourceHeightId = 107, kSourceWidthId = 108,
    kStartLineId = 109, kPadBytesMultipleId = 110,
  };
  const CheckBytes size = {0xD1, 2, 0, 2, 0, 0xF8, kDestinationSizeId};
  // Depth 2 makes each colour component one byte, so a row of 2 pixels is 6 bytes, and the padding
  // multiple of 4 set further down brings it to 8.
  CheckBytes begin = Join({Ubyte(0, kColorMappingId), Ubyte(2, kColorDepthId), Uint16(2, kSourceWidthId),
                           Uint16(2, kSourceHeightId), size});
  if (pattern) begin = Join({begin, Sint16(1, kPatternDefineId), Ubyte(0, kPatternPersistenceId)});
  CheckBytes length = {0xFA};
  for (int k = 0; k < 4; ++k) length.push_back(static_cast<std::uint8_t>(data.size() >> (8 * k)));
  // An image and a pattern each have a begin, read and end operator, B0 to B2 and B3 to B5. The
  // casts are needed because a tag chosen at run time is an int, which a braced byte list does not
  // accept.
  return Join({Ubyte(2, kColorSpaceId), {kSetColorSpace}, begin, {static_cast<std::uint8_t>(pattern ? 0xB3 : 0xB0)},
               Uint16(0, kStartLineId), Uint16(2, kBlockHeightId), Ubyte(compression, kCompressModeId),
               Ubyte(4, kPadBytesMultipleId), {static_cast<std::uint8_t>(pattern ? 0xB4 : 0xB1)}, length, data,
               {static_cast<std::uint8_t>(pattern ? 0xB5 : 0xB2)}});
}

// A page the job calls MONOCHROME may draw in an RGB space (an automatic-
// colour page goes out as it was drawn), but every colour there is grey:
// brush colours, and the pixels of images and patterns in each compression.
TEST(JobCheckAgainstItself, AMonochromePageDrawsOnlyGreyInAnRgbSpace) {
  // Rows of 2 pixels (6 bytes) padded to 8; the second row's last pixel
  // is grey (9, 9, 9) or not (9, 9, 10).
  const auto rows = [](std::uint8_t last) {
    // The first row is black, grey 200 and two bytes of padding; the second is white, (9, 9, last)
    // and padding. A last of 10 puts the only colour in the final pixel, so a check that stops
    // early would miss it.
    return CheckBytes{0, 0, 0, 200, 200, 200, 0, 0, 255, 255, 255, 9, 9, last, 0, 0};
  };
  // Run-length: a literal run of the first row, then of the second.
  const auto runs = [&](std::uint8_t last) {
    const CheckBytes r = rows(last);
    // A control byte of 7 announces 8 literal bytes, one more than its value, which is exactly one
    // padded row.
    return Join({{7}, CheckBytes(r.begin(), r.begin() + 8), {7}, CheckBytes(r.begin() + 8, r.end())});
  };
  // Delta rows: the first row replaces bytes 3-5 of the zero seed; the
  // second row changes bytes 0-5 and keeps the padding.
  const auto deltas = [](std::uint8_t last) {
    // Each row starts with its byte count, low byte first. In the command byte the top three bits
    // are the number of bytes replaced less one, and the low five the offset: 0x43 is 3 bytes at
    // offset 3, 0xA0 is 6 bytes at offset 0.
    return CheckBytes{4, 0, 0x43, 200, 200, 200, 7, 0, 0xA0, 255, 255, 255, 9, 9, last};
  };
  struct Case {
    const char* what;
    CheckBytes body;
    // Doubles as the expected verdict when the job calls the page MONOCHROME.
    bool grey;
  };
  const CheckBytes rgbBlack = Join({Ubyte(2, kColorSpaceId), {kSetColorSpace}, UbyteArray({0, 0, 0}, kRgbColorId),
                                    {kSetBrushSource}});
  const Case cases[] = {
      {"black text in RGB", rgbBlack, true},
      {"a grey image", RgbRaster(false, 0, rows(9)), true},
      {"a colour image", RgbRaster(false, 0, rows(10)), false},
      {"a grey run-length image", RgbRaster(false, 1, runs(9)), true},
      {"a colour run-length image", RgbRaster(false, 1, runs(10)), false},
      {"a grey delta-row image", RgbRaster(false, 3, deltas(9)), true},
      {"a colour delta-row image", RgbRaster(false, 3, deltas(10)), false},
      {"a grey pattern", RgbRaster(true, 0, rows(9)), true},
      {"a colour pattern", RgbRaster(true, 0, rows(10)), false},
      // A colour in the padding is not drawn.
      {"colour only in the padding", RgbRaster(false, 0, {0, 0, 0, 1, 1, 1, 50, 90, 2, 2, 2, 3, 3, 3, 77, 1}), true},
  };
  for (const Case& c : cases) {
    // The checks in the loop do not print the case, so the trace names it when one of them fails.
    SCOPED_TRACE(c.what);
    Story story;
    story.mode = "MONOCHROME";
    // Index 1 is page 2 in the verdict; the pages around it stay empty, so any colour reported
    // comes from this body.
    story.pages[1] = c.body;
    const pclxl::JobCheck check = Check(story.Bytes());
    EXPECT_EQ(check.ok, c.grey) << check.error;
    if (!c.grey) {
      EXPECT_NE(check.error.find("colour on page 2, which the job calls MONOCHROME"), std::string::npos);
    }
    // The same page in a colour job is sound either way.
    story.mode = "COLOR";
    // Also shows that each body is well formed, so the refusal above is due to the MONOCHROME mode
    // alone. A COLOR page that draws only grey is no fault.
    EXPECT_TRUE(Check(story.Bytes()).ok);
  }
}

TEST(JobCheck, ReportsTheOffsetOfTheFault) {
  const CheckBytes job = JobWith(Join({Sint16(10, kMiterLengthId), {kSetMiterLimit}}));
  // The fault is placed at the first byte of the attribute's value, its type tag C3, and not at
  // the identifier or at the SetMiterLimit operator behind it.
  const std::size_t attribute = kHeader.size() + kSessionStart.size() + kPageStart.size();
  const pclxl::JobCheck check = Check(job);
  ASSERT_FALSE(check.ok);
  EXPECT_EQ(check.offset, attribute);
}

}  // namespace
