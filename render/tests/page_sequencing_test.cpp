// Whole jobs whose sheets must come out in an order other than the drawing
// order, or with pages the driver adds: reverse order, driver-made collated
// copies, manual duplex, page-setup changes, inserts and covers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "device_record.h"
#include "pjl/pjl_header.h"
#include "sequencing_world.h"

namespace kestgr_test {
namespace {

using PageSequencingTest = SequencingWorld;

// Builds the expected list as a vector of strings, the type that Labels results are compared with.
// A bare braced list cannot be passed as an argument of the comparison macros.
std::vector<std::string> PageLabels(std::initializer_list<const char*> labels) {
  return std::vector<std::string>(labels.begin(), labels.end());
}

// Three pages fill one sheet and the front of a second, so the second needs a blank back: the
// sides are p0, p1, p2, blank. Replaying them from the end gives blank, p2, p1, p0, which keeps p2
// on a sheet with its blank and p1 on one with p0.
TEST_F(PageSequencingTest, TwoSidedReverseOrderRecordsABlankBackAndReplaysFromTheLastPage) {
  pclxl::Job job;
  const std::vector<SeqPage> pages =
      PlayAndRead(MonoPage({{kSetDuplex, 2}}), 3, {{kSetReverseOrder, 1}}, &job);
  const std::vector<std::string> comments = Comments(job);
  EXPECT_EQ(Labels(pages), PageLabels({"blank", "p2", "p1", "p0"})) << ::testing::PrintToString(comments);
  // The time stamp tells which page the comment belongs to: page n is stamped (n + 1) * 10 ms, so
  // 30 ms is p2, the page left without a back.
  EXPECT_NE(std::find(comments.begin(), comments.end(), "\"[30ms]skip backface of duplex\""), comments.end());
  // The blank page of a monochrome job states no colour; the document pages do.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(std::count(comments.begin(), comments.end(), "ZQPC=01"), 3);
  // Its identity matrix, then "ZQCC=00" right before its EndPage.
  EXPECT_EQ(pages[0].comments.back(), "ZQCC=00");
  EXPECT_EQ(pages[0].operators.back(), "Comment");
  EXPECT_NE(std::find(pages[0].operators.begin(), pages[0].operators.end(), "SetPageDefaultCTM"),
            pages[0].operators.end());
}

// A single two-sided page in reverse order is the smallest job that needs a blank back. Colour
// mode 0 is what makes this the automatic colour job.
TEST_F(PageSequencingTest, BlankPageStatesColourOnlyInAnAutomaticColourJobAndIsNotCounted) {
  pclxl::Job job;
  const std::vector<SeqPage> pages =
      PlayAndRead(MonoPage({{kSetDuplex, 2}, {kSetColorMode, 0}}), 1, {{kSetReverseOrder, 1}}, &job);
  ASSERT_EQ(Labels(pages), PageLabels({"blank", "p0"}));
  const std::vector<std::string> comments = Comments(job);
  // Both pages carry "ZQPC=01": the blank one as the automatic job's monochrome page.
  EXPECT_EQ(std::count(comments.begin(), comments.end(), "ZQPC=01"), 2);
  const std::vector<std::string> pjl = PjlLines(job);
  // Two pages are written, but the count is 1 because the blank back is left out of it.
  EXPECT_TRUE(HasLine(pjl, "PHYSICALPAGES=1")) << ::testing::PrintToString(pjl);
  EXPECT_TRUE(HasLine(pjl, "MODE[EMPTY]"));
}

// With three two-sided pages and two copies, the whole set is replayed twice, each time with its
// own blank back. Without that blank, the p0 of the second copy would land on the back of the
// first copy's p2.
TEST_F(PageSequencingTest, CollatedCopiesByTheDriverReplayEveryPageInFull) {
  pclxl::Job job;
  const std::vector<SeqPage> pages = PlayAndRead(MonoPage({{kSetDuplex, 2}, {kSetCopies, 2}}), 3,
                                                 {{kSetCollate, 1}, {kSetCollateMode, 0}}, &job);
  // A blank back closes the third page's sheet, so the second copy starts on a sheet of its own.
  EXPECT_EQ(Labels(pages), PageLabels({"p0", "p1", "p2", "blank", "p0", "p1", "p2", "blank"}));
  // The matrix cache is off while the copies are replayed: every page writes its matrix.
  for (const SeqPage& page : pages) {
    EXPECT_NE(std::find(page.operators.begin(), page.operators.end(), "SetPageDefaultCTM"), page.operators.end())
        << page.label;
  }
  const std::vector<std::string> pjl = PjlLines(job);
  EXPECT_TRUE(HasLine(pjl, "JOBCOPIES=1")) << ::testing::PrintToString(pjl);
  EXPECT_TRUE(HasLine(pjl, "PAGECOPIES=1"));
  // Three document pages times two copies make 6; the two blank backs are not counted.
  EXPECT_TRUE(HasLine(pjl, "PHYSICALPAGES=6"));
  // The driver sends both copies: the printer is asked for one.
  EXPECT_TRUE(HasLine(pjl, "@PJL SET QTY=1"));
  // Sheets do include the blank sides: eight sides, two to a sheet, make 4.
  EXPECT_TRUE(HasLine(pjl, "ESTIMATEDSHEETS=4"));
}

TEST_F(PageSequencingTest, PaperChangeClosesTheSheetFirst) {
  // Page 1 is printed on A5: the job follows the page's paper.
  struct Case {
    const char* what;
    DWORD reverse;
    // In reverse order the recorded sides are p0, blank, p1, blank, which replay as blank, p1,
    // blank, p0. In both orders each page ends up on a sheet of its own, hence two sheets in both
    // rows.
    std::vector<std::string> order;
    const char* sheets;
  };
  const Case cases[] = {
      {"in order: the sheet is closed without a page", 0, {"p0", "p1"}, "ESTIMATEDSHEETS=2"},
      {"reverse order: a blank back closes it", 1, {"blank", "p1", "blank", "p0"}, "ESTIMATEDSHEETS=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The spooler is reset first and the model set up again after it, so that each case starts
    // afresh and its job is read by itself.
    pt::ResetSpooler();
    UseSequencingModel();
    pt::EnginePlayer player;
    const auto beforePage = [&](int index) {
      // The record is fetched inside the callback because the player has no driver loaded when the
      // lambda is made; it is needed only once pages are being played.
      auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
      // Only the second page changes paper, while the sheet begun by p0 still lacks its back.
      if (index == 1) {
        pdev->layout.pagePaper.paperValue = 11;
        pdev->layout.pagePaper.width = 1480;
        pdev->layout.pagePaper.height = 2100;
      }
    };
    ASSERT_TRUE(PlayTimed(player, MonoPage({{kSetDuplex, 2}}), 2, {{kSetReverseOrder, c.reverse}, {262, 267}},
                          beforePage))
        << player.Error();
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    const pclxl::Job job = Decode(bytes);
    EXPECT_EQ(Labels(PagesOf(job)), c.order);
    EXPECT_TRUE(HasLine(PjlLines(job), c.sheets)) << ::testing::PrintToString(PjlLines(job));
    const std::vector<std::string> comments = Comments(job);
    // The stamp of 20 ms is that of p1, the last page, which has no back either. The comment is
    // expected in both orders.
    EXPECT_NE(std::find(comments.begin(), comments.end(), "\"[20ms]skip backface of duplex\""), comments.end());
  }
}

// Four pages have the fronts p0 and p2 and the backs p1 and p3. The backs' pass goes out first,
// and the paper source decides its direction: last back first from the normal tray, first back
// first from manual feed. The fronts follow in document order in both cases.
TEST_F(PageSequencingTest, ManualDuplexPrintsTheBacksFirstAndNamesWhereTheFrontsStart) {
  struct Case {
    const char* what;
    DWORD source;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"normal tray", kSourceAutomatic, {"p3", "p1", "p0", "p2"}},
      {"manual feed", kManualFeed, {"p1", "p3", "p0", "p2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel(SeqModel::kManualDuplex);
    pclxl::Job job;
    const std::vector<SeqPage> pages =
        PlayAndRead(MonoPage({{kSetDuplex, 2}, {kSetPaperSource, c.source}}), 4, {}, &job);
    EXPECT_EQ(Labels(pages), c.order);
    const std::vector<std::string> pjl = PjlLines(job);
    // Two backs go out first, so the fronts start at page 3, counted from one. The number is
    // right-aligned in five characters, and the spaces in the expected text matter.
    EXPECT_TRUE(HasLine(pjl, "@PJL SET IWASIDE2START=    3")) << ::testing::PrintToString(pjl);
    // The header waited for the end of the document, and still comes first.
    ASSERT_FALSE(job.order.empty());
    EXPECT_EQ(job.order.front().kind, pclxl::JobItem::Kind::kPjl);
  }
}

TEST_F(PageSequencingTest, ManualDuplexBacksTakeTheHalfTurnOfTheirBinding) {
  // Long-edge binding (duplex 2) from a normal tray, and short-edge (duplex
  // 3) from the manual feed, turn the backs; the fronts keep the matrix of a
  // plain job.
  struct Case {
    const char* what;
    DWORD source;
    DWORD duplex;
    // Whether the back's rotations must differ from the front's. For either source the two
    // bindings give opposite answers, and for either binding so do the two sources.
    bool turned;
  };
  const Case cases[] = {
      {"long edge, normal tray", kSourceAutomatic, 2, true},
      {"short edge, normal tray", kSourceAutomatic, 3, false},
      {"short edge, manual feed", kManualFeed, 3, true},
      {"long edge, manual feed", kManualFeed, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel(SeqModel::kManualDuplex);
    pclxl::Job job;
    const std::vector<SeqPage> pages = PlayAndRead(
        MonoPage({{kSetDuplex, c.duplex}, {kSetPaperSource, c.source}}), 2, {}, &job);
    // The order must be certain before the comparison below, where the first list belongs to the
    // back, p1, and the second to the front, p0.
    ASSERT_EQ(Labels(pages), PageLabels({"p1", "p0"}));
    // The page rotation operators written for each page: a back with a half
    // turn differs from its front.
    std::vector<std::vector<std::int64_t>> rotations;
    for (const pclxl::Operator* op : job.Operators()) {
      // Each BeginPage opens a new list, so a page that writes no rotation still has an empty one
      // to compare. Rotations before the first page are skipped, as there is no list to hold them.
      if (op->name == "BeginPage") rotations.emplace_back();
      if (op->name == "SetPageRotation" && !rotations.empty())
        rotations.back().push_back(op->At("PageAngle").Integer());
    }
    ASSERT_EQ(rotations.size(), 2u);
    // The lists are only compared for being equal or not; the angles themselves are not checked,
    // and are printed if the case fails.
    EXPECT_EQ(rotations[0] != rotations[1], c.turned) << ::testing::PrintToString(rotations);
  }
}

// The backs' pass of a manual-duplex job comes back to the printer for the
// fronts: its covers go out once, with the fronts, never among the backs,
// whose count is where the fronts start.
TEST_F(PageSequencingTest, ManualDuplexCoversGoOutOnceWithTheFronts) {
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> values;
    // The front cover is the blank before p0 and the back cover the blank after p2, both in the
    // fronts' pass. The reverse order row expects the same sequence, so that setting changes
    // nothing here.
    std::vector<std::string> order;
    std::vector<std::int64_t> sources;
    // Four pages on two sheets, each passing through the printer twice but counted once, plus two
    // cover sheets make 4.
    const char* sheets;
  };
  const std::vector<Case> cases = {
      {"a cover and a back cover",
       {{kSetCoverMode, 2}, {kSetCoverTray, kTray2}, {kSetBackCoverOn, 1}, {kSetBackCoverTray, kTray2}},
       {"p3", "p1", "blank", "p0", "p2", "blank"},
       {kCodeAutomatic, kCodeAutomatic, kCodeTray2, kCodeAutomatic, kCodeAutomatic, kCodeTray2},
       "ESTIMATEDSHEETS=4"},
      {"a cover and a back cover, reverse order",
       {{kSetCoverMode, 2}, {kSetCoverTray, kTray2}, {kSetBackCoverOn, 1}, {kSetBackCoverTray, kTray2},
        {kSetReverseOrder, 1}},
       {"p3", "p1", "blank", "p0", "p2", "blank"},
       {kCodeAutomatic, kCodeAutomatic, kCodeTray2, kCodeAutomatic, kCodeAutomatic, kCodeTray2},
       "ESTIMATEDSHEETS=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel(SeqModel::kManualDuplex);
    pclxl::Job job;
    const std::vector<SeqPage> read = PlayAndRead(MonoPage({{kSetDuplex, 2}}), 4, c.values, &job);
    EXPECT_EQ(Labels(read), c.order);
    EXPECT_EQ(Sources(read), c.sources);
    const std::vector<std::string> pjl = PjlLines(job);
    // Still 3 with covers: only the two backs come before the fronts' pass, whose first page is
    // now the cover.
    EXPECT_TRUE(HasLine(pjl, "@PJL SET IWASIDE2START=    3")) << ::testing::PrintToString(pjl);
    EXPECT_TRUE(HasLine(pjl, c.sheets)) << ::testing::PrintToString(pjl);
  }
}

TEST_F(PageSequencingTest, PrebuiltHeaderGetsTheSecondSideStartPatched) {
  UseSequencingModel(SeqModel::kManualDuplex);
  // One pre-built entry with its IWASIDE2START line at offset 9.
  const std::string text = "\x1b%-12345X@PJL SET IWASIDE2START=    0\n@PJL ENTER LANGUAGE=PCLXL\n";
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage({{kSetDuplex, 2}}))) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Report"));
  auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
  BYTE* block = OneEntryHeaderTable(text, 0, 9);
  ASSERT_NE(block, nullptr);
  // The table is put in place after the document has started, which is early enough because a
  // manual-duplex job writes its header only at the end of the document.
  pdev->jobHeaders = block;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(player.StartPage());
    ASSERT_TRUE(player.SendPage());
  }
  ASSERT_TRUE(player.EndDoc()) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  const std::string all(bytes.begin(), bytes.end());
  // A search from the end limited to position 0 can match only there, so this checks that the job
  // begins with the patched header. The 3 replaces the 0 in the same five-character field, and the
  // rest of the text keeps its place.
  EXPECT_EQ(all.rfind("\x1b%-12345X@PJL SET IWASIDE2START=    3\n@PJL ENTER LANGUAGE=PCLXL\n", 0), 0u);
  EXPECT_EQ(CountOf(Names(Decode(bytes)), "BeginPage"), 4u);
}

// The paper changes at p2, after a complete sheet of two pages. All four pages must then come out
// in document order, with no separate pass for the backs.
TEST_F(PageSequencingTest, PaperChangeCancelsManualDuplex) {
  UseSequencingModel(SeqModel::kManualDuplex);
  pt::EnginePlayer player;
  const auto beforePage = [&](int index) {
    auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
    if (index == 2) {
      pdev->layout.pagePaper.paperValue = 11;
      pdev->layout.pagePaper.width = 1480;
      pdev->layout.pagePaper.height = 2100;
    }
  };
  ASSERT_TRUE(PlayTimed(player, MonoPage({{kSetDuplex, 2}}), 4, {{262, 267}}, beforePage)) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  EXPECT_EQ(Labels(PagesOf(job)), PageLabels({"p0", "p1", "p2", "p3"}));
  // With no backs' pass the line carries 65535 instead of a page number, which fills all five
  // characters of the field.
  EXPECT_TRUE(HasLine(PjlLines(job), "@PJL SET IWASIDE2START=65535")) << ::testing::PrintToString(PjlLines(job));
}

// The insert set here goes before the third sheet, not before the third page: one-sided that sheet
// starts with p2, two-sided with p4. Reverse order keeps it between the same two sheets, now met
// from the other side.
TEST_F(PageSequencingTest, InsertsComeFromTheInsertTrayBeforeTheirSheet) {
  struct Case {
    const char* what;
    DWORD duplex;
    int pages;
    DWORD reverse;
    std::vector<std::string> order;
    // Both page counts need three sheets for the document, three pages one-sided or five
    // two-sided, and the insert makes 4 in every row.
    const char* sheets;  // the insert is a sheet of its own
  };
  const Case cases[] = {
      {"one-sided", 1, 3, 0, {"p0", "p1", "blank", "p2"}, "ESTIMATEDSHEETS=4"},
      {"two-sided, the cover tray feeds backs", 2, 5, 0, {"p0", "p1", "p2", "p3", "blank", "blank", "p4"},
       "ESTIMATEDSHEETS=4"},
      {"reverse order: recorded with the pages", 1, 3, 1, {"p2", "blank", "p1", "p0"}, "ESTIMATEDSHEETS=4"},
      {"two-sided reverse order", 2, 5, 1, {"blank", "p4", "blank", "blank", "p3", "p2", "p1", "p0"},
       "ESTIMATEDSHEETS=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel();
    pt::EnginePlayer player;
    // The cover tray is set to the same tray as the insert tray; this is the cover tray that feeds
    // backs in the two-sided rows. Insert entries are indexed from zero, so the value 3 is stored
    // in entry 2, the one read back below.
    ASSERT_TRUE(PlayTimed(player, MonoPage({{kSetDuplex, c.duplex}}), c.pages,
                          {{kSetInsertsOn, 1}, {kSetInsertTray, kTray1}, {kSetCoverTray, kTray1},
                           {kSetFirstInsert + 2, 3}, {kSetReverseOrder, c.reverse}}))
        << player.Error();
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    const pclxl::Job job = Decode(bytes);
    const std::vector<SeqPage> pages = PagesOf(job);
    EXPECT_EQ(Labels(pages), c.order);
    EXPECT_TRUE(HasLine(PjlLines(job), c.sheets)) << ::testing::PrintToString(PjlLines(job));
    // A two-sided insert has a blank front and a blank back, so it counts as two pages.
    const std::size_t inserted = c.duplex == 2 ? 2 : 1;
    std::size_t fromInsertTray = 0;
    // Being blank is not enough to be an insert: the two-sided reverse job has three blanks, and
    // the one that closes p4's sheet must not come from the insert tray. The source tells them
    // apart.
    for (const SeqPage& page : pages) fromInsertTray += page.label == "blank" && page.source == kCodeTray1 ? 1 : 0;
    EXPECT_EQ(fromInsertTray, inserted);
    // The entry is cleared once its insert is written.
    EXPECT_EQ(reinterpret_cast<DeviceRecord*>(player.Pdev())->jobSettings.insertPages[2], 0u);
  }
}

// Cover mode 2 and the back cover add blank sheets, while cover mode 1 adds none and feeds the
// first document pages from the cover tray. In reverse order the back cover goes out first and the
// front cover last, each still from its own tray.
TEST_F(PageSequencingTest, CoversComeFromTheirTraysAroundTheDocument) {
  struct Case {
    const char* what;
    int pages;
    // These settings go into the page's device mode, and those in the next field are handed to the
    // player separately. An empty list leaves the job one-sided.
    std::vector<std::pair<WORD, DWORD>> devmode;
    std::vector<std::pair<WORD, DWORD>> values;
    std::vector<std::string> order;
    std::vector<std::int64_t> sources;
    // For example, the two-sided mode 2 row has two blank sides on one sheet and p0 with p1 on
    // another, so 2.
    const char* sheets;  // a blank cover is a sheet of its own; cover mode 1 prints on document pages
  };
  const std::vector<Case> cases = {
      {"cover mode 2, one-sided",
       2,
       {},
       {{kSetCoverMode, 2}, {kSetCoverTray, kTray1}},
       {"blank", "p0", "p1"},
       {kCodeTray1, kCodeAutomatic, kCodeAutomatic},
       "ESTIMATEDSHEETS=3"},
      {"cover mode 2, two-sided: the cover tray feeds its back",
       2,
       {{kSetDuplex, 2}},
       {{kSetCoverMode, 2}, {kSetCoverTray, kTray1}},
       {"blank", "blank", "p0", "p1"},
       {kCodeTray1, kCodeTray1, kCodeAutomatic, kCodeAutomatic},
       "ESTIMATEDSHEETS=2"},
      {"cover mode 2 and a back cover, reverse order",
       2,
       {},
       {{kSetCoverMode, 2}, {kSetCoverTray, kTray1}, {kSetBackCoverOn, 1}, {kSetBackCoverTray, kTray2},
        {kSetReverseOrder, 1}},
       {"blank", "p1", "p0", "blank"},
       {kCodeTray2, kCodeAutomatic, kCodeAutomatic, kCodeTray1},
       "ESTIMATEDSHEETS=4"},
      {"a back cover after the last page",
       2,
       {},
       {{kSetBackCoverOn, 1}, {kSetBackCoverTray, kTray2}},
       {"p0", "p1", "blank"},
       {kCodeAutomatic, kCodeAutomatic, kCodeTray2},
       "ESTIMATEDSHEETS=3"},
      {"cover mode 1, two-sided: pages 0 and 1 from the cover tray",
       3,
       {{kSetDuplex, 2}},
       {{kSetCoverMode, 1}, {kSetCoverTray, kTray1}},
       {"p0", "p1", "p2"},
       {kCodeTray1, kCodeTray1, kCodeAutomatic},
       "ESTIMATEDSHEETS=2"},
      {"cover mode 1, cover tray without backs: page 0 only",
       3,
       {{kSetDuplex, 2}},
       {{kSetCoverMode, 1}, {kSetCoverTray, kTray2}},
       {"p0", "p1", "p2"},
       {kCodeTray2, kCodeAutomatic, kCodeAutomatic},
       "ESTIMATEDSHEETS=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel();
    pclxl::Job job;
    const std::vector<SeqPage> read = PlayAndRead(MonoPage(c.devmode), c.pages, c.values, &job);
    EXPECT_EQ(Labels(read), c.order);
    // The two cover mode 1 rows have the same page order and sheet count, so only the sources show
    // whether p1 also came from the cover tray.
    EXPECT_EQ(Sources(read), c.sources);
    EXPECT_TRUE(HasLine(PjlLines(job), c.sheets)) << ::testing::PrintToString(PjlLines(job));
  }
}

// The page matrices each cell ("p<n>" by its "StartPage" comment) gets,
// written after that comment, as text.
std::map<std::string, std::string> CellMatrices(const pclxl::Job& job) {
  std::map<std::string, std::string> cells;
  std::string current;
  std::string matrix;
  for (const pclxl::Operator* op : job.Operators()) {
    // Operators are gathered in the order written, name first and then every attribute value, so
    // two cells compare equal only if the same operators came in the same order with the same
    // values.
    if (op->name == "SetPageOrigin" || op->name == "SetPageScale" || op->name == "SetPageRotation" ||
        op->name == "SetPageDefaultCTM") {
      matrix += op->name;
      for (const auto& attribute : op->attributes) {
        for (std::size_t i = 0; i < attribute.value.Count(); ++i) matrix += " " + std::to_string(attribute.value.Number(i));
      }
      matrix += ";";
    }
    if (op->name != "Comment") continue;
    const std::string text = op->At("CommentData").Text();
    // Other comments, such as the colour ones, do not end a cell; the matrix text simply goes on
    // growing past them.
    const std::size_t end = text.find("ms]StartPage");
    if (end == std::string::npos) continue;
    // A cell is stored only when the next one starts, since its operators follow its own comment.
    // Should a cell appear twice, the later text would replace the earlier.
    if (!current.empty()) cells[current] = matrix;
    // The text starts with a quote and a bracket, so the number begins at index 2. For
    // "[30ms]StartPage that gives 30, and 30 / 10 - 1 = 2 names the cell p2.
    current = "p" + std::to_string(std::stoi(text.substr(2, end - 2)) / 10 - 1);
    // This also drops whatever was written before the first StartPage comment, which belongs to no
    // cell.
    matrix.clear();
  }
  // The last cell has no following StartPage to store it. In a job without such comments the name
  // is still empty and the map stays empty.
  if (!current.empty()) cells[current] = matrix;
  return cells;
}

TEST_F(PageSequencingTest, NupCellsKeepTheirPlacesWhenReplayed) {
  // Each cell's matrix is recorded as the identity and composed with its
  // cell's place when the page is replayed: the result equals what the same
  // job printed in order writes.
  pclxl::Job direct;
  pclxl::Job reversed;
  // The first job runs on the model the fixture set up; the second needs the reset and a new
  // set-up before it.
  PlayAndRead(MonoPage({{kSetNup, 2}}), 4, {}, &direct);
  pt::ResetSpooler();
  UseSequencingModel();
  const std::vector<SeqPage> pages = PlayAndRead(MonoPage({{kSetNup, 2}}), 4, {{kSetReverseOrder, 1}}, &reversed);
  ASSERT_EQ(pages.size(), 2u);
  // Each printed page is labelled by the first cell on it, so the reversed job reads p2, p0
  // although it holds four cells.
  EXPECT_EQ(Labels(pages), PageLabels({"p2", "p0"}));
  const auto directCells = CellMatrices(direct);
  const auto reversedCells = CellMatrices(reversed);
  ASSERT_EQ(directCells.size(), 4u);
  // If neighbouring cells had the same matrix, the comparison below could pass even with cells
  // swapped, so the two places on a page must first be shown to differ.
  EXPECT_NE(directCells.at("p0"), directCells.at("p1"));
  for (const char* cell : {"p0", "p1", "p2", "p3"}) EXPECT_EQ(reversedCells.at(cell), directCells.at(cell)) << cell;
}

// Enough pages to make the recording's group grow while the job is still being recorded. Page 0 of
// the output must be p199 and the final one p0.
TEST_F(PageSequencingTest, LongReverseJobGrowsItsGroupAndReplaysEveryPage) {
  constexpr int kLongJobPages = 200;
  const std::vector<SeqPage> pages = PlayAndRead(MonoPage(), kLongJobPages, {{kSetReverseOrder, 1}});
  // The count is asserted, not just expected, because the loop below indexes the pages up to it.
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(kLongJobPages));
  for (int i = 0; i < kLongJobPages; ++i) EXPECT_EQ(pages[i].label, "p" + std::to_string(kLongJobPages - 1 - i));
}

}  // namespace
}  // namespace kestgr_test
