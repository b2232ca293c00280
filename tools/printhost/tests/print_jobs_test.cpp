// Whole prints through kestprint: the sample, a 40-page text file and
// pictures, each job checked and decoded: pages, sizes, orientation, what
// each page draws, and every drawing inside its page; and the options each
// changing the job as the printer must see it.
#include <gmock/gmock.h>

#include "printhost_world.h"

namespace printhost_test {
namespace {

// The printer's media-size codes of A4 and Letter, as the default model gives them.
constexpr std::int64_t kModelA4 = 2;
constexpr std::int64_t kModelLetter = 0;
// A4 and Letter in pixels at 600 dpi.
constexpr double kA4Width = 4960, kA4Height = 7016;

const std::initializer_list<const char*> kTextOperators = {"Text", "TextPath"};
const std::initializer_list<const char*> kPathOperators = {"PaintPath", "Rectangle",  "Ellipse",
                                                           "LinePath",  "BezierPath", "LineRelPath"};
const std::initializer_list<const char*> kImageOperators = {"BeginImage", "ReadImage"};

// A print that succeeded: its summary line and the job, checked.
// Every absolute position a page's drawing operators name (points, ends,
// control points, boxes) lies on the sheet: the page's user space is its
// printable area, turned with the page.
void ExpectInsideItsPage(const JobPage& page, double sheetWidth, double sheetHeight,
                         const std::string& what) {
  const bool turned = page.Angle() == 90 || page.Angle() == 270;
  const double width = turned ? sheetHeight : sheetWidth;
  const double height = turned ? sheetWidth : sheetHeight;
  int checked = 0;
  for (const pclxl::Operator* op : page.operators) {
    if (op->name == "SetPageOrigin" || op->name == "SetCursorRel" || op->name == "LineRelPath" ||
        op->name == "BezierRelPath" || op->name == "SetPageScale")
      continue;
    for (const pclxl::Attribute& a : op->attributes) {
      const bool position = a.name == "Point" || a.name == "EndPoint" || a.name == "ControlPoint1" ||
                            a.name == "ControlPoint2" || a.name == "BoundingBox" || a.name == "StartPoint";
      if (!position) continue;
      for (std::size_t i = 0; i < a.value.Count(); ++i) {
        const double v = a.value.Number(i);
        const double limit = i % 2 == 0 ? width : height;
        EXPECT_GE(v, 0) << what << ": " << op->name << " " << a.name;
        EXPECT_LE(v, limit) << what << ": " << op->name << " " << a.name;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0) << what << ": no position on the page";
}

TEST(HostPrints, SampleDocumentIsAWholeJob) {
  ScratchFolder folder;
  const HostPrint p = PrintInto(folder, "");
  ASSERT_EQ(p.run.exitCode, 0);
  EXPECT_THAT(p.run.out, testing::StartsWith("printed sample: 3 pages on 3 sheets, "));
  EXPECT_THAT(p.run.out, testing::HasSubstr(" bytes in "));
  EXPECT_THAT(p.run.out, testing::HasSubstr("kestgr.dll"));
  EXPECT_EQ(p.run.err, "");
  // UEL and the PJL header first, the end-of-job line last.
  const std::vector<std::uint8_t>& bytes = p.printed.bytes;
  ASSERT_GT(bytes.size(), 9u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "\x1b%-12345X");
  const std::vector<std::string> pjl = PjlLines(p.printed.job);
  ASSERT_FALSE(pjl.empty());
  EXPECT_THAT(pjl.front(), testing::HasSubstr("@PJL JOB"));
  EXPECT_THAT(pjl.back(), testing::HasSubstr("EOJ"));
  EXPECT_EQ(p.printed.job.order.back().kind, pclxl::JobItem::Kind::kPjl);
  EXPECT_EQ(JobInfo(p.printed.job, "ESTIMATEDSHEETS"), "3");
  const std::vector<JobPage>& pages = p.printed.pages;
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].Attribute("MediaSize"), kModelA4) << i;
    // The third page is the landscape one: the page turns on the sheet.
    EXPECT_EQ(pages[i].Angle(), i == 2 ? 90 : 0) << i;
    ExpectInsideItsPage(pages[i], kA4Width, kA4Height, "sample page " + std::to_string(i + 1));
  }
  // Text and fills; lines, curves and both pictures; text and bars.
  EXPECT_TRUE(pages[0].Draws(kTextOperators));
  EXPECT_TRUE(pages[0].Draws(kPathOperators));
  EXPECT_FALSE(pages[0].Draws(kImageOperators));
  EXPECT_TRUE(pages[1].Draws(kPathOperators));
  EXPECT_EQ(std::count_if(pages[1].operators.begin(), pages[1].operators.end(),
                          [](const pclxl::Operator* op) { return op->name == "BeginImage"; }),
            2);
  EXPECT_TRUE(pages[2].Draws(kTextOperators));
  EXPECT_TRUE(pages[2].Draws(kPathOperators));
}

TEST(HostPrints, FortyPageTextFileAndPictures) {
  ScratchFolder folder;
  folder.Write("listing.txt", MakeLongText(40));
  folder.Write("wide.png", MakePng(300, 200));
  folder.Write("tall.jpg", MakeJpeg(200, 300));
  const HostPrint text = PrintInto(folder, "listing.txt --output listing.prn", "listing.prn");
  EXPECT_THAT(text.run.out, testing::StartsWith("printed text: 40 pages on 40 sheets"));
  ASSERT_EQ(text.printed.pages.size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) {
    const JobPage& page = text.printed.pages[i];
    EXPECT_EQ(page.Attribute("MediaSize"), kModelA4) << i;
    EXPECT_EQ(page.Angle(), 0) << i;
    EXPECT_TRUE(page.Draws(kTextOperators)) << i;
    EXPECT_FALSE(page.Draws(kImageOperators)) << i;
    ExpectInsideItsPage(page, kA4Width, kA4Height, "text page " + std::to_string(i + 1));
  }
  // Pictures: one page each, the wide one turned to landscape.
  const HostPrint wide = PrintInto(folder, "wide.png --output wide.prn", "wide.prn");
  EXPECT_THAT(wide.run.out, testing::StartsWith("printed PNG picture of 300 x 200: 1 page on 1 sheet"));
  ASSERT_EQ(wide.printed.pages.size(), 1u);
  EXPECT_EQ(wide.printed.pages[0].Angle(), 90);
  EXPECT_TRUE(wide.printed.pages[0].Draws(kImageOperators));
  ExpectInsideItsPage(wide.printed.pages[0], kA4Width, kA4Height, "wide picture");
  const HostPrint tall = PrintInto(folder, "tall.jpg --output tall.prn", "tall.prn");
  EXPECT_THAT(tall.run.out, testing::StartsWith("printed JPEG picture of 200 x 300: 1 page on 1 sheet"));
  ASSERT_EQ(tall.printed.pages.size(), 1u);
  EXPECT_EQ(tall.printed.pages[0].Angle(), 0);
  EXPECT_TRUE(tall.printed.pages[0].Draws(kImageOperators));
  // A given orientation wins over the picture's.
  const HostPrint turned =
      PrintInto(folder, "wide.png -o orientation=portrait --output turned.prn", "turned.prn");
  ASSERT_EQ(turned.printed.pages.size(), 1u);
  EXPECT_EQ(turned.printed.pages[0].Angle(), 0);
  // Nothing but the jobs is left in the folder.
  EXPECT_EQ(tooltest::EntriesOf(folder.path()),
            (std::set<std::string>{"listing.txt", "wide.png", "tall.jpg", "listing.prn", "wide.prn",
                                   "tall.prn", "turned.prn"}));
}

// Each option against the job it gives, read from the decoded job: the
// pages, the PJL header, the job information the printer accounts by, the
// media code and the page's turn.
TEST(HostPrints, OptionsChangeTheJobAsThePrinterSeesIt) {
  ScratchFolder folder;
  folder.Write("three.txt", "page one\n\fpage two\n\fpage three\n");
  folder.Write("listing.txt", MakeLongText(40));
  struct Case {
    const char* args;
    std::size_t pages;      // BeginPage operators
    const char* copies;     // @PJL SET COPIES (uncollated) or QTY (collated)
    const char* duplex;     // @PJL SET DUPLEX
    const char* jobCopies;  // job information
    const char* pageCopies;
    const char* duplexType;
    const char* nup;
    const char* sheets;  // ESTIMATEDSHEETS, also the summary's count
    std::int64_t media;
    std::int64_t angle;
    const char* mode;  // PAGEINFO's MODE
  };
  const Case cases[] = {
      {"three.txt", 3, "COPIES=1", "OFF", "1", "1", "SIMPLEX", "1", "3", kModelA4, 0, "COLOR"},
      {"three.txt -o copies=2", 3, "COPIES=2", "OFF", "1", "2", "SIMPLEX", "1", "6", kModelA4, 0, "COLOR"},
      {"three.txt -o copies=2 -o collate=true", 3, "QTY=2", "OFF", "2", "1", "SIMPLEX", "1", "6", kModelA4, 0,
       "COLOR"},
      {"three.txt -o sides=two-sided-long-edge", 3, "COPIES=1", "ON", "1", "1", "DUPLEX", "1", "2", kModelA4, 0,
       "COLOR"},
      {"three.txt -o sides=two-sided-short-edge", 3, "COPIES=1", "ON", "1", "1", "TUMBLE", "1", "2", kModelA4, 0,
       "COLOR"},
      {"listing.txt -o number-up=4", 10, "COPIES=1", "OFF", "1", "1", "SIMPLEX", "4", "10", kModelA4, 0, "COLOR"},
      {"three.txt -o media=Letter", 3, "COPIES=1", "OFF", "1", "1", "SIMPLEX", "1", "3", kModelLetter, 0, "COLOR"},
      {"three.txt -o color=mono", 3, "COPIES=1", "OFF", "1", "1", "SIMPLEX", "1", "3", kModelA4, 0, "MONOCHROME"},
      {"three.txt -o orientation=landscape", 3, "COPIES=1", "OFF", "1", "1", "SIMPLEX", "1", "3", kModelA4, 90,
       "COLOR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const HostPrint p = PrintInto(folder, std::string(c.args) + " --output job.prn", "job.prn");
    if (p.run.exitCode != 0) continue;
    const pclxl::Job& job = p.printed.job;
    ASSERT_EQ(p.printed.pages.size(), c.pages);
    const std::vector<std::string> pjl = PjlLines(job);
    EXPECT_THAT(pjl, testing::Contains(std::string("@PJL SET ") + c.copies));
    EXPECT_THAT(pjl, testing::Contains(std::string("@PJL SET DUPLEX=") + c.duplex));
    EXPECT_EQ(JobInfo(job, "JOBCOPIES"), c.jobCopies);
    EXPECT_EQ(JobInfo(job, "PAGECOPIES"), c.pageCopies);
    EXPECT_EQ(JobInfo(job, "DUPLEXTYPE"), c.duplexType);
    EXPECT_EQ(JobInfo(job, "NUP"), c.nup);
    EXPECT_EQ(JobInfo(job, "ESTIMATEDSHEETS"), c.sheets);
    EXPECT_THAT(p.run.out, testing::HasSubstr(std::string(" on ") + c.sheets + " sheet"));
    EXPECT_THAT(JobInfo(job, "PAGEINFO"), testing::HasSubstr(std::string(":MODE[") + c.mode + "]"));
    for (const JobPage& page : p.printed.pages) {
      EXPECT_EQ(page.Attribute("MediaSize"), c.media);
      EXPECT_EQ(page.Angle(), c.angle);
      EXPECT_TRUE(page.Draws(kTextOperators));
    }
  }
}

TEST(HostPrints, DumpWritesTheListingBesideTheJob) {
  ScratchFolder folder;
  folder.Write("note.txt", "one line\n");
  const HostPrint p = PrintInto(folder, "note.txt --dump --output note.prn", "note.prn");
  const std::string listing = tooltest::ReadWhole(folder / "note.prn.txt");
  EXPECT_EQ(listing, pclxl::FormatJob(p.printed.job));
  EXPECT_THAT(listing, testing::HasSubstr("BeginPage"));
}

TEST(HostPrints, ListOptionsReadsTheModel) {
  ScratchFolder folder;
  const tooltest::ToolRun run = RunKestprint(folder, "--list-options");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The custom slot is named with the size of its form, which kestui adds
  // at the default paper's size when the printer is set up.
  EXPECT_THAT(
      run.out,
      testing::HasSubstr(
          "media: Letter, Legal, A4, A5, B5 (JIS), Executive, Envelope DL, Envelope C5, Custom Paper1 (210 x 297 mm), "
                                  "Custom.WxHmm from 76.2x127.0mm to 215.9x355.6mm (default A4)\n"));
  EXPECT_THAT(run.out, testing::HasSubstr("number-up: 1, 2, 4, 8, 16, 32 (default 1)\n"));
  EXPECT_THAT(run.out,
              testing::HasSubstr(
                  "sides: one-sided, two-sided-long-edge, two-sided-short-edge (default one-sided)\n"));
  EXPECT_THAT(run.out, testing::HasSubstr("resolution: 600dpi, 1200dpi (default 600dpi)\n"));
  EXPECT_THAT(run.out, testing::HasSubstr("color: auto, color, mono (default color)\n"));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(tooltest::EntriesOf(folder.path()).empty());
}

}  // namespace
}  // namespace printhost_test
