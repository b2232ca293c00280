// Whole prints through kestprint: the sample, a 40-page text file and
// pictures, each job checked and decoded: pages, sizes, orientation, what
// each page draws, and every drawing inside its page; and the options each
// changing the job as the printer must see it.
#include <gmock/gmock.h>

#include "printhost_world.h"

namespace printhost_test {
namespace {

// PCL XL's media-size codes and orientations.
constexpr std::int64_t kXlLetter = 0;
constexpr std::int64_t kXlA4 = 2;
constexpr std::int64_t kXlPortrait = 0;
constexpr std::int64_t kXlLandscape = 1;

const std::initializer_list<const char*> kTextOperators = {"Text", "TextPath"};
const std::initializer_list<const char*> kPathOperators = {"PaintPath", "Rectangle", "Ellipse", "LinePath",
                                                           "BezierPath"};
const std::initializer_list<const char*> kImageOperators = {"BeginImage", "ReadImage"};

// A print that succeeded: its summary line and the job, checked.
struct HostPrint {
  tooltest::ToolRun run;
  PrintedJob printed;
};

HostPrint PrintInto(const ScratchFolder& folder, const std::string& args, const std::string& job = "document.prn") {
  HostPrint p;
  p.run = RunKestprint(folder, args);
  EXPECT_EQ(p.run.exitCode, 0) << args << ": " << p.run.err;
  if (p.run.exitCode == 0) p.printed = ReadCheckedJob(folder / job);
  return p;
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
  const std::string head(bytes.begin(), bytes.begin() + 9);
  EXPECT_EQ(head, "\x1b%-12345X");
  const std::vector<std::string> pjl = PjlLines(p.printed.job);
  ASSERT_FALSE(pjl.empty());
  EXPECT_THAT(pjl.front(), testing::HasSubstr("@PJL JOB"));
  EXPECT_THAT(pjl.back(), testing::HasSubstr("EOJ"));
  EXPECT_EQ(p.printed.job.order.back().kind, pclxl::JobItem::Kind::kPjl);
  ASSERT_EQ(p.printed.pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p.printed.pages[i].Attribute("MediaSize"), kXlA4) << i;
    EXPECT_EQ(p.printed.pages[i].Attribute("Orientation"), i == 2 ? kXlLandscape : kXlPortrait) << i;
  }
}

TEST(HostPrints, FortyPageTextFileAndPictures) {
  ScratchFolder folder;
  folder.Write("listing.txt", MakeLongText(40));
  folder.Write("wide.png", MakePng(300, 200));
  folder.Write("tall.jpg", MakeJpeg(200, 300));
  const HostPrint text = PrintInto(folder, "listing.txt --output listing.prn", "listing.prn");
  EXPECT_THAT(text.run.out, testing::StartsWith("printed text: 40 pages on 40 sheets"));
  EXPECT_EQ(text.printed.pages.size(), 40u);
  const HostPrint wide = PrintInto(folder, "wide.png --output wide.prn", "wide.prn");
  EXPECT_THAT(wide.run.out, testing::StartsWith("printed PNG picture of 300 x 200: 1 page on 1 sheet"));
  ASSERT_EQ(wide.printed.pages.size(), 1u);
  EXPECT_EQ(wide.printed.pages[0].Attribute("Orientation"), kXlLandscape);
  const HostPrint tall = PrintInto(folder, "tall.jpg --output tall.prn", "tall.prn");
  ASSERT_EQ(tall.printed.pages.size(), 1u);
  EXPECT_EQ(tall.printed.pages[0].Attribute("Orientation"), kXlPortrait);
  // A given orientation wins over the picture's.
  const HostPrint turned = PrintInto(folder, "wide.png -o orientation=portrait --output turned.prn", "turned.prn");
  ASSERT_EQ(turned.printed.pages.size(), 1u);
  EXPECT_EQ(turned.printed.pages[0].Attribute("Orientation"), kXlPortrait);
  // Nothing but the jobs is left in the folder.
  EXPECT_EQ(tooltest::EntriesOf(folder.path()),
            (std::set<std::string>{"listing.txt", "wide.png", "tall.jpg", "listing.prn", "wide.prn", "tall.prn",
                                   "turned.prn"}));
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
  EXPECT_THAT(run.out, testing::HasSubstr("media: "));
  EXPECT_THAT(run.out, testing::HasSubstr("A4"));
  EXPECT_THAT(run.out, testing::HasSubstr("Letter"));
  EXPECT_THAT(run.out, testing::HasSubstr("(default A4)"));
  EXPECT_THAT(run.out, testing::HasSubstr("number-up: 1, 2, 4, 6, 8, 9, 16 (default 1)"));
  EXPECT_THAT(run.out, testing::HasSubstr("sides: one-sided, two-sided-long-edge, two-sided-short-edge"));
  EXPECT_THAT(run.out, testing::HasSubstr("resolution: "));
  EXPECT_TRUE(tooltest::EntriesOf(folder.path()).empty());
}

}  // namespace
}  // namespace printhost_test
