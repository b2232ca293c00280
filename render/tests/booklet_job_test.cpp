// Whole booklet jobs: the pages recorded, then written two to a side in
// folding order, whole or in signatures, with covers, manual two-sided
// printing and the side count in the job header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "device_record.h"
#include "imposition_job_world.h"
#include "pjl/pjl_header.h"

namespace kestgr_test {
namespace {

using BookletJobTest = ImpositionJobWorld;
using SidePages = std::vector<std::vector<std::string>>;

// A two-sided booklet bound on the long edge (setting 322 = 1: binding 2)
// with `extra` settings; the sequencing model orders the sheets from the
// outside in (it lacks capability mask 0x400).
std::vector<std::pair<WORD, DWORD>> BookletValues(std::vector<std::pair<WORD, DWORD>> extra = {}) {
  std::vector<std::pair<WORD, DWORD>> values = {{kSetPosterBooklet, 2}, {kSetBookletBinding, 1}};
  values.insert(values.end(), extra.begin(), extra.end());
  return values;
}

TEST_F(BookletJobTest, PagesFoldIntoSidesTheHigherPageFirst) {
  struct Case {
    const char* what;
    int pages;
    std::vector<std::pair<WORD, DWORD>> values;
    SidePages sides;
  };
  const std::vector<Case> cases = {
      {"8 pages, outside-in", 8, BookletValues(), {{"p7", "p0"}, {"p6", "p1"}, {"p5", "p2"}, {"p4", "p3"}}},
      {"reverse order turns it inside-out", 8, BookletValues({{kSetReverseOrder, 1}}),
       {{"p4", "p3"}, {"p5", "p2"}, {"p6", "p1"}, {"p7", "p0"}}},
      {"6 pages: a page beside a blank goes alone", 6, BookletValues(), {{"p0"}, {"p1"}, {"p5", "p2"}, {"p4", "p3"}}},
      {"1 page outside-in: the blank side last is left out", 1, BookletValues(), {{"p0"}}},
      {"an insert before sheet 2 becomes two blank pages of the booklet in their place", 4,
       BookletValues({{kSetInsertsOn, 1}, {kSetInsertTray, kTray1}, {kSetCoverTray, kTray1}, {kSetFirstInsert + 1, 2}}),
       {{"p0"}, {"p1"}, {"p3", "blank"}, {"p2", "blank"}}},
      {"1 page inside-out: the blank side first is written", 1, BookletValues({{kSetReverseOrder, 1}}),
       {{"blank"}, {"p0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel();
    pclxl::Job job;
    const std::vector<ImposedSide> sides = PlayImposed(MonoPage({{kSetDuplex, 2}}), c.pages, c.values, &job);
    EXPECT_EQ(PagesPerSide(sides), c.sides);
    // Every page of a side is written with a matrix of its own, and the
    // header still comes first.
    for (const ImposedSide& side : sides) {
      if (side.pages == std::vector<std::string>{"blank"}) continue;
      EXPECT_EQ(side.origins.size(), side.pages.size());
    }
    ASSERT_FALSE(job.order.empty());
    EXPECT_EQ(job.order.front().kind, pclxl::JobItem::Kind::kPjl);
  }
}

TEST_F(BookletJobTest, TheTwoPagesOfASideSitOnEitherHalfOfTheSheet) {
  const std::vector<ImposedSide> sides = PlayImposed(MonoPage({{kSetDuplex, 2}}), 4, BookletValues());
  ASSERT_EQ(PagesPerSide(sides), (SidePages{{"p3", "p0"}, {"p2", "p1"}}));
  // Side 0: page 3 at position 1, page 0 at position 0. The halves split
  // the sheet's printable height at its middle (A4's 288.6 mm at 600 dpi:
  // halves of 3408.7 pixels). The A4 pages shrink to fit the halves (by
  // 4762.2 / 6817.3) and leave 82.1 pixels of each half free; the odd page
  // takes the mirrored alignment and moves across that, away from the fold.
  ASSERT_EQ(sides[0].origins.size(), 2u);
  const double dx = sides[0].origins[0].first - sides[0].origins[1].first;
  const double dy = sides[0].origins[0].second - sides[0].origins[1].second;
  EXPECT_NEAR(std::hypot(dx, dy), 3408.7 + 82.1, 2.0) << ::testing::PrintToString(sides[0].origins);
}

TEST_F(BookletJobTest, CoverModeOneTakesTheCoverTrayForTheCoverSides) {
  struct Case {
    const char* what;
    DWORD coverTray;
    SidePages sides;
    std::vector<std::int64_t> sources;
  };
  const Case cases[] = {
      {"a cover tray that feeds backs: pages 0 and 1", kTray1,
       {{"p7", "p0"}, {"p6", "p1"}, {"p5", "p2"}, {"p4", "p3"}},
       {kCodeTray1, kCodeTray1, kCodeAutomatic, kCodeAutomatic}},
      {"one that does not: a single-sided cover with page 0 alone", kTray2,
       {{"p0"}, {"p1"}, {"p7", "p2"}, {"p6", "p3"}, {"p5", "p4"}},
       {kCodeTray2, kCodeAutomatic, kCodeAutomatic, kCodeAutomatic, kCodeAutomatic}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel();
    const std::vector<ImposedSide> sides = PlayImposed(
        MonoPage({{kSetDuplex, 2}}), 8, BookletValues({{kSetCoverMode, 1}, {kSetCoverTray, c.coverTray}}));
    EXPECT_EQ(PagesPerSide(sides), c.sides);
    std::vector<std::int64_t> sources;
    for (const ImposedSide& side : sides) sources.push_back(side.source);
    EXPECT_EQ(sources, c.sources);
  }
}

TEST_F(BookletJobTest, SignaturesCollectedAsTheJobGoes) {
  // Split 2, one sheet a signature: without a page store each signature is
  // written as soon as its fourth page ends, and the next page opens a new
  // group.
  pt::EnginePlayer player;
  std::vector<std::pair<WORD, WORD>> groups;  // group first page and count before each page
  const auto beforePage = [&](int) {
    const RenderJobState& state = reinterpret_cast<DeviceRecord*>(player.Pdev())->jobState;
    const bool open = (state.recordingState & RJOB_REC_ACTIVE) != 0;
    groups.emplace_back(open ? state.groupFirstPage : 0xFFFF, open ? state.groupPageCount : 0);
  };
  ASSERT_TRUE(PlayTimed(player, MonoPage({{kSetDuplex, 2}}), 6,
                        BookletValues({{kSetBookletSplit, 2}, {kSetSheetsSplit2, 1}}), beforePage))
      << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  EXPECT_EQ(PagesPerSide(SidesOf(Decode(bytes))), (SidePages{{"p3", "p0"}, {"p2", "p1"}, {"p4"}, {"p5"}}));
  const std::vector<std::pair<WORD, WORD>> expected = {{0xFFFF, 0}, {0, 1}, {0, 2}, {0, 3}, {0xFFFF, 0}, {4, 1}};
  EXPECT_EQ(groups, expected);

  // With a page store (reverse order) the signatures wait for the end of the
  // job and go out last first, each inside-out.
  pt::ResetSpooler();
  UseSequencingModel();
  const std::vector<ImposedSide> reversed = PlayImposed(
      MonoPage({{kSetDuplex, 2}}), 8,
      BookletValues({{kSetBookletSplit, 2}, {kSetSheetsSplit2, 1}, {kSetReverseOrder, 1}}));
  EXPECT_EQ(PagesPerSide(reversed), (SidePages{{"p6", "p5"}, {"p7", "p4"}, {"p2", "p1"}, {"p3", "p0"}}));
}

TEST_F(BookletJobTest, CollectedSignaturesBehindACoverKeepEveryPage) {
  // Two sheets a signature (8 pages), a single-sided cover (cover mode 1
  // from a tray without backs) and reverse order, 15 pages: the cover's
  // signature holds pages 0-5, the next 6-13, the last page 14 alone. They
  // go out last first, each inside-out; the cover's side comes from its tray.
  const std::vector<ImposedSide> sides =
      PlayImposed(MonoPage({{kSetDuplex, 2}}), 15,
                  BookletValues({{kSetBookletSplit, 2}, {kSetSheetsSplit2, 2}, {kSetReverseOrder, 1},
                                 {kSetCoverMode, 1}, {kSetCoverTray, kTray2}}));
  EXPECT_EQ(PagesPerSide(sides), (SidePages{{"blank"},
                                            {"p14"},
                                            {"p10", "p9"},
                                            {"p11", "p8"},
                                            {"p12", "p7"},
                                            {"p13", "p6"},
                                            {"p3", "p2"},
                                            {"p4", "p1"},
                                            {"p5", "p0"}}));
  ASSERT_FALSE(sides.empty());
  EXPECT_EQ(sides.back().source, kCodeTray2);
}

TEST_F(BookletJobTest, SignaturesSplitAtTheEnd) {
  struct Case {
    const char* what;
    DWORD sheets;
    SidePages sides;
  };
  const Case cases[] = {
      {"one sheet a signature: 0-3, 4-7, 8-9", 1,
       {{"p3", "p0"}, {"p2", "p1"}, {"p7", "p4"}, {"p6", "p5"}, {"p8"}, {"p9"}}},
      {"no sheets a signature: one run", 0,
       {{"p0"}, {"p1"}, {"p9", "p2"}, {"p8", "p3"}, {"p7", "p4"}, {"p6", "p5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel();
    const std::vector<ImposedSide> sides = PlayImposed(
        MonoPage({{kSetDuplex, 2}}), 10, BookletValues({{kSetBookletSplit, 1}, {kSetSheetsSplit1, c.sheets}}));
    EXPECT_EQ(PagesPerSide(sides), c.sides);
  }
}

TEST_F(BookletJobTest, ManualDuplexWritesEverySideOnceOverBothPasses) {
  struct Case {
    const char* what;
    int pages;
    DWORD source;
    bool cover;  // a single-sided cover from a tray without backs
    int sides;
  };
  const Case cases[] = {
      {"3 sides, normal tray", 3, kSourceAutomatic, true, 3},
      {"3 sides, manual feed", 3, kManualFeed, true, 3},
      {"4 sides, normal tray", 8, kSourceAutomatic, false, 4},
      {"4 sides, manual feed", 8, kManualFeed, false, 4},
      {"5 sides, normal tray", 7, kSourceAutomatic, true, 5},
      {"5 sides, manual feed", 7, kManualFeed, true, 5},
      {"7 sides, normal tray", 11, kSourceAutomatic, true, 7},
      {"7 sides, manual feed", 11, kManualFeed, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel(SeqModel::kManualDuplex);
    std::vector<std::pair<WORD, DWORD>> values = BookletValues();
    if (c.cover) values.insert(values.end(), {{kSetCoverMode, 1}, {kSetCoverTray, kTray2}});
    pclxl::Job job;
    const std::vector<ImposedSide> sides =
        PlayImposed(MonoPage({{kSetDuplex, 2}, {kSetPaperSource, c.source}}), c.pages, values, &job);
    EXPECT_EQ(static_cast<int>(sides.size()), c.sides);
    std::map<std::string, int> seen;
    for (const ImposedSide& side : sides)
      for (const std::string& page : side.pages) ++seen[page];
    EXPECT_EQ(static_cast<int>(seen.size()), c.pages) << ::testing::PrintToString(PagesPerSide(sides));
    for (const auto& [page, times] : seen) EXPECT_EQ(times, 1) << page;
    // The counting pass wrote nothing and named the first front after the backs.
    char start[40];
    std::snprintf(start, sizeof start, "@PJL SET IWASIDE2START=%5d", c.sides / 2 + 1);
    EXPECT_TRUE(HasLine(PjlLines(job), start)) << ::testing::PrintToString(PjlLines(job));
  }
  // The order of four sides: the backs (sides 3 and 1) from a normal tray
  // from the last sheet, from the manual feed from the first; then the fronts.
  const std::pair<DWORD, SidePages> orders[] = {
      {kSourceAutomatic, {{"p4", "p3"}, {"p6", "p1"}, {"p7", "p0"}, {"p5", "p2"}}},
      {kManualFeed, {{"p6", "p1"}, {"p4", "p3"}, {"p7", "p0"}, {"p5", "p2"}}},
  };
  for (const auto& [source, expected] : orders) {
    pt::ResetSpooler();
    UseSequencingModel(SeqModel::kManualDuplex);
    EXPECT_EQ(PagesPerSide(PlayImposed(MonoPage({{kSetDuplex, 2}, {kSetPaperSource, source}}), 8, BookletValues())),
              expected)
        << source;
  }
}

TEST_F(BookletJobTest, TheHeaderAnnouncesTheSideCount) {
  struct Case {
    const char* what;
    BookletModel model;
    std::vector<std::pair<WORD, DWORD>> extra;
    const char* line;
    bool coverFirst;
  };
  const std::vector<Case> cases = {
      {"quoted under capability bit 18", BookletModel::kQuoted, {}, "@PJL SET JOBATTR=\"@BKTP=4\"", false},
      // A bare "@BKTP=" line would be no PJL command: the model without the
      // attribute syntax gets the quoted form too.
      {"quoted without it", BookletModel::kBare, {}, "@PJL SET JOBATTR=\"@BKTP=4\"", false},
      {"a cover from its tray follows the header", BookletModel::kQuoted,
       {{kSetCoverMode, 2}, {kSetCoverTray, kTray1}}, "@PJL SET JOBATTR=\"@BKTP=4\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseBookletModel(c.model);
    std::vector<std::pair<WORD, DWORD>> values =
        BookletValues({{kSetBookletSplit, 1}, {kSetSheetsSplit1, 4}, {kSetBookletInHeader, 1}});
    values.insert(values.end(), c.extra.begin(), c.extra.end());
    pt::EnginePlayer player;
    ASSERT_TRUE(PlayTimed(player, MonoPage({{kSetDuplex, 2}}), 8, values)) << player.Error();
    const std::vector<BYTE> bytes = JobBytes();
    const pclxl::Job job = Decode(bytes);
    const std::vector<ImposedSide> sides = SidesOf(job);
    ExpectValidJob(bytes);
    const std::vector<std::string> pjl = PjlLines(job);
    EXPECT_NE(std::find(pjl.begin(), pjl.end(), c.line), pjl.end()) << ::testing::PrintToString(pjl);
    ASSERT_FALSE(job.order.empty());
    EXPECT_EQ(job.order.front().kind, pclxl::JobItem::Kind::kPjl);
    ASSERT_FALSE(sides.empty());
    EXPECT_EQ(sides.front().pages.front(), c.coverFirst ? "blank" : "p7");
    EXPECT_EQ(sides.size(), c.coverFirst ? 6u : 4u);
  }
}

// A pre-built header's booklet placeholder is patched with the side count
// when the header waits for the pages; when it cannot (signatures that go out
// as they fill, split 2) the placeholder's line is left out, never sent as a
// line of spaces. The header is the test's own lines (no duplex line), so
// the job check's sheet count does not apply: the header and the pages are
// what is shown.
TEST_F(BookletJobTest, APrebuiltHeadersPlaceholderIsPatchedOrLeftOut) {
  const std::string placeholder(38, ' ');
  const std::string text = "\x1b%-12345X@PJL\n" + placeholder + "\n@PJL ENTER LANGUAGE=PCLXL\n";
  const std::string patched = "@PJL SET JOBATTR=\"@BKTP=4\"" + std::string(12, ' ') + "\n";
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> values;
    int pages;
    std::string start;
  };
  const Case cases[] = {
      {"the side count in the header", {{kSetBookletSplit, 1}, {kSetSheetsSplit1, 4}, {kSetBookletInHeader, 1}}, 6,
       "\x1b%-12345X@PJL\n" + patched + "@PJL ENTER LANGUAGE=PCLXL\n"},
      {"signatures as they fill", {{kSetBookletSplit, 2}, {kSetSheetsSplit2, 1}, {kSetBookletInHeader, 1}}, 8,
       "\x1b%-12345X@PJL\n@PJL ENTER LANGUAGE=PCLXL\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseBookletModel(BookletModel::kQuoted);
    pt::EnginePlayer player;
    ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
    ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage({{kSetDuplex, 2}}))) << player.Error();
    SetPrinterValues(player, BookletValues(c.values));
    ASSERT_TRUE(player.StartDoc(u"Report"));
    auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
    BYTE* block = OneEntryHeaderTable(text, static_cast<DWORD>(text.find(placeholder)), 0);
    ASSERT_NE(block, nullptr);
    pdev->jobHeaders = block;
    for (int i = 0; i < c.pages; ++i) {
      ASSERT_TRUE(player.StartPage());
      ASSERT_TRUE(player.SendPage());
    }
    ASSERT_TRUE(player.EndDoc()) << player.Error();
    const std::vector<BYTE> bytes = JobBytes();
    const std::string all(bytes.begin(), bytes.end());
    EXPECT_EQ(all.rfind(c.start, 0), 0u) << all.substr(0, 120);
    EXPECT_EQ(CountOf(Names(Decode(bytes)), "BeginPage"), 4u);
  }
}

}  // namespace
}  // namespace kestgr_test
