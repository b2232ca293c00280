// User-paper margins: the fit of margin and size edits on both orientations,
// the stored margins a size edit reads (per user or from the printer's set),
// the papers whose margins no longer fit, their repair and its message.
#include <gtest/gtest.h>

#include "page_engine/margin_checks.h"
#include "paper_sheet_env.h"
#include "stores/margin_store.h"

namespace margin_checks_test {

using paper_sheet_env::kCustomSlot0;
using paper_sheet_env::kCustomSlot1;
using paper_sheet_env::PaperSheetEnv;
using paper_sheet_env::TakeText;
using paper_sheet_env::W;
using paper_sheet_env::WText;

// Each test writes its state through the inherited Set, SetSlot and SetText and through the margin
// stores, then calls a check that reads it back, so the outcome depends on that setup as much as
// on the arguments. Sizes and margins are in tenths of a millimetre, and margins fit an axis when
// their sum is strictly below its extent.
class MarginChecks : public PaperSheetEnv {
 protected:
  // The result points into the fixture's own buffers and copies nothing, so settings changed later
  // are seen through a context made earlier.
  ConflictContext Blocks() { return ConflictContext{model, settings.data(), printer.data()}; }

  // The one value goes to all four sides, so a stored 500 takes 1000 from either axis. Both
  // helpers pass the same last argument, 1, so a value is read back the way it was written.
  void Store(WORD wPaper, BOOL fPerUser, LONG nMargin) { StoreMargins(wPaper, fPerUser, nMargin, 1); }
  LONG StoredMargin(WORD wPaper, BOOL fPerUser) { return PaperSheetEnv::StoredMargin(wPaper, fPerUser, 1); }
};

// Side n is entry n of the record: 0 and 2 share one axis, 1 and 3 the other. The orientation
// decides which extent an axis is measured against, and side 4 asks for both axes.
TEST_F(MarginChecks, MarginEditsFitAcrossTheirAxisByOrientation) {
  // A4 is 2100 wide and 2970 long; a sum equal to the extent does not fit.
  struct Case {
    DWORD orientation;
    INT side;
    MarginRecord margins;
    INT expected;
  };
  // The cases sit on both sides of each limit. In portrait side 0 gives 1000 + 1099 = 2099, below
  // 2100, while 1000 + 1100 = 2100 is refused; in landscape the same 2100 is measured against 2970
  // and fits, and 1500 + 1470 = 2970 is the first sum refused.
  const Case cases[] = {
      {1, 0, {{1000, 0, 1099, 0}}, PG_MARGINS_FIT},
      {1, 0, {{1000, 0, 1100, 0}}, PG_MARGINS_DO_NOT_FIT},
      {1, 2, {{1000, 0, 1100, 0}}, PG_MARGINS_DO_NOT_FIT},
      {1, 1, {{0, 1000, 0, 1969}}, PG_MARGINS_FIT},
      {1, 3, {{0, 1000, 0, 1970}}, PG_MARGINS_DO_NOT_FIT},
      {1, 1, {{3000, 1000, 3000, 1000}}, PG_MARGINS_FIT},  // the other axis is not looked at
      {2, 0, {{1000, 0, 1100, 0}}, PG_MARGINS_FIT},        // across the length in landscape
      {2, 0, {{1500, 0, 1470, 0}}, PG_MARGINS_DO_NOT_FIT},
      {2, 1, {{0, 1000, 0, 1100}}, PG_MARGINS_DO_NOT_FIT},  // across the width
      {2, 3, {{0, 1000, 0, 1099}}, PG_MARGINS_FIT},
      {1, 4, {{1000, 1000, 1000, 1970}}, PG_MARGINS_DO_NOT_FIT},  // all four: both axes
      {1, 4, {{1000, 1000, 1000, 1969}}, PG_MARGINS_FIT},
      {3, 0, {{0, 0, 0, 0}}, PG_MARGINS_FAILED},  // no layout kind
  };
  // Made once before the loop: each Set below changes the block it points to, so it need not be
  // rebuilt for a new orientation.
  const ConflictContext blocks = Blocks();
  for (const Case& c : cases) {
    Set(SETID_ORIENTATION, c.orientation);
    EXPECT_EQ(
        PG_CheckMarginsFitPaper(hPrinter, &blocks, 9, c.side, &c.margins, nullptr, nullptr, FALSE, FALSE),
        c.expected)
        << c.orientation << " side " << c.side;
  }
  // The last case leaves orientation 3, which fails by itself. Back in portrait with zero margins,
  // the paper is the one thing left that can make the call fail.
  Set(SETID_ORIENTATION, 1);
  const MarginRecord none{};
  EXPECT_EQ(PG_CheckMarginsFitPaper(hPrinter, &blocks, 11, 0, &none, nullptr, nullptr, FALSE, FALSE),
            PG_MARGINS_FAILED)
      << "a paper without a size";
}

TEST_F(MarginChecks, AMarginEditOnSideFourSetsAllFour) {
  // With side four the new value replaces every entry of the record: 1050 + 1050 = 2100 does not
  // fit the width, 1049 + 1049 = 2098 does.
  const MarginRecord zero{};
  EXPECT_EQ(PG_CheckPaperMarginChange(&context, &zero, 9, PG_MARGIN_ALL_SIDES, 1050, FALSE),
            PG_MARGINS_DO_NOT_FIT);
  EXPECT_EQ(PG_CheckPaperMarginChange(&context, &zero, 9, PG_MARGIN_ALL_SIDES, 1049, FALSE), PG_MARGINS_FIT);
  // One edited side is added to the opposite side kept in the record: 2000 + 100 reaches 2100 on
  // side 2. On side 1 the same 100 meets a zero on the other axis, and the 2000 plays no part.
  const MarginRecord wide{{2000, 0, 0, 0}};
  EXPECT_EQ(PG_CheckPaperMarginChange(&context, &wide, 9, 2, 100, FALSE), PG_MARGINS_DO_NOT_FIT)
      << "side 2 beside the record's side 0";
  EXPECT_EQ(PG_CheckPaperMarginChange(&context, &wide, 9, 1, 100, FALSE), PG_MARGINS_FIT);
  // A zeroed context has neither settings nor a model. The answer has to be the failure status, as
  // a margin of 1 would otherwise pass for one that fits.
  ControlContext detached{};
  EXPECT_EQ(PG_CheckPaperMarginChange(&detached, &zero, 9, 0, 1, FALSE), PG_MARGINS_FAILED);
}

// The last argument TRUE makes the value a new paper extent instead of a margin, with side 0 for
// the width and 1 for the length. The record is then null and the margins come from a store, which
// setting 463 selects: 1 per user, 0 the printer's.
TEST_F(MarginChecks, ASizeEditReadsTheStoredMarginsPerUserOrFromThePrinter) {
  // The two stores hold different values so that the limit tells which was read: 500 + 500 = 1000
  // per user, 300 + 300 = 600 for the printer.
  Store(PAPER_USER_DEFINED, TRUE, 500);
  Store(PAPER_USER_DEFINED, FALSE, 300);
  for (DWORD orientation : {1u, 2u}) {
    Set(SETID_ORIENTATION, orientation);
    Set(463, 1);
    EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, PAPER_USER_DEFINED, 0, 1000, TRUE),
              PG_MARGINS_DO_NOT_FIT)
        << "per user: 500 + 500 against a width of 1000";
    EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, PAPER_USER_DEFINED, 0, 1001, TRUE),
              PG_MARGINS_FIT);
    EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, PAPER_USER_DEFINED, 1, 1000, TRUE),
              PG_MARGINS_DO_NOT_FIT)
        << "the length";
    // An extent of 601 can fit only with the printer's 300 on each side; if the per-user 500 were
    // still read, it would be refused.
    Set(463, 0);
    EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, PAPER_USER_DEFINED, 0, 600, TRUE),
              PG_MARGINS_DO_NOT_FIT)
        << "\"PaperMarginArray\": 300 + 300";
    EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, PAPER_USER_DEFINED, 0, 601, TRUE), PG_MARGINS_FIT);
  }
  // This slot has nothing in either store, so the default of 46 applies on each side: 92 is
  // reached by 46 + 46 and refused, 93 is above it.
  EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, kCustomSlot1, 0, 93, TRUE), PG_MARGINS_FIT)
      << "no stored margins: the defaults, 46 each";
  EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, kCustomSlot1, 0, 92, TRUE), PG_MARGINS_DO_NOT_FIT);
}

// The store keeps top, bottom, right, left: a size edit checks left and
// right against the width and top and bottom against the length (in
// portrait), never a top beside a right.
TEST_F(MarginChecks, ASizeEditPairsTheStoredMarginsOfOneAxis) {
  struct Case {
    LONG caller[4];  // top, bottom, right, left
    INT side;        // 0: the width is edited, 1: the length
    INT32 value;
    INT expected;
  };
  // Rows one, three and five hold two margins of 600 on different axes. In the first, right 600 +
  // left 10 = 610 fits below 700, but pairing the top with the right would give 1200 and refuse
  // it. Rows two and four put 400 + 300 on one axis to hit the limit exactly.
  const Case cases[] = {
      {{600, 10, 600, 10}, 0, 700, PG_MARGINS_FIT},         // left + right = 610 < 700
      {{10, 10, 400, 300}, 0, 700, PG_MARGINS_DO_NOT_FIT},  // 700 is not below 700
      {{10, 600, 10, 600}, 0, 700, PG_MARGINS_FIT},         // top + bottom = 610 < the length
      {{400, 300, 10, 10}, 1, 700, PG_MARGINS_DO_NOT_FIT},  // top + bottom against the length
      {{10, 600, 600, 10}, 1, 700, PG_MARGINS_FIT},
  };
  Set(SETID_ORIENTATION, 1);
  Set(463, 1);
  // Both extents in the settings equal the edited value, so the limit is 700 whichever axis a case
  // is measured on.
  Set(SETID_CUSTOM_WIDTH, 700);
  Set(SETID_CUSTOM_LENGTH, 700);
  for (const Case& c : cases) {
    // Every case overwrites the same per-user margins, the ones setting 463 selects above.
    StoreMargins(PAPER_USER_DEFINED, TRUE, c.caller, 1);
    EXPECT_EQ(PG_CheckPaperMarginChange(&context, nullptr, PAPER_USER_DEFINED, c.side, c.value, TRUE), c.expected)
        << c.caller[0] << "," << c.caller[1] << "," << c.caller[2] << "," << c.caller[3] << " side " << c.side;
  }
}

// Runs the whole cycle for each store: the search fills a list, the reset takes that list and
// writes the defaults, and a second search comes back with a fit and an empty list.
TEST_F(MarginChecks, BadMarginsAreListedResetAndReported) {
  for (BOOL perUser : {TRUE, FALSE}) {
    SCOPED_TRACE(perUser ? "per user" : "printer");
    Store(kCustomSlot1, perUser, 600);  // 1,200 across a slot 1,000 wide
    Store(kCustomSlot0, perUser, 100);
    WORD papers[PG_USER_PAPERS_MAX];
    // Filled with a value that is no expected paper, so that the zeros checked below prove the
    // search cleared the unused entries itself.
    std::fill(std::begin(papers), std::end(papers), WORD{0xFFFF});
    ASSERT_EQ(PG_FindPapersWithBadMargins(hPrinter, settings.data(), printer.data(), model, perUser, papers),
              PG_MARGINS_DO_NOT_FIT);
    EXPECT_EQ(papers[0], kCustomSlot1);
    EXPECT_EQ(papers[1], 0) << "the rest of the list is cleared";
    EXPECT_EQ(papers[PG_USER_PAPERS_MAX - 1], 0);

    const ConflictContext blocks = Blocks();
    // Starts at the opposite of the expected value, which makes the check after the reset prove
    // that the reset writes 463 to match the store it repaired.
    Set(463, perUser ? 0 : 1);
    ASSERT_EQ(PG_ResetBadMargins(hPrinter, &blocks, perUser, papers), 1);
    EXPECT_EQ(StoredMargin(kCustomSlot1, perUser), 46);
    EXPECT_EQ(StoredMargin(kCustomSlot0, perUser), 100) << "a paper not listed keeps its margins";
    EXPECT_EQ(Get(463), perUser ? 1u : 0u);
    EXPECT_EQ(PG_FindPapersWithBadMargins(hPrinter, settings.data(), printer.data(), model, perUser, papers),
              PG_MARGINS_FIT);
    EXPECT_EQ(papers[0], 0);
  }
  WORD papers[PG_USER_PAPERS_MAX] = {};
  EXPECT_EQ(PG_FindPapersWithBadMargins(hPrinter, settings.data(), printer.data(), nullptr, TRUE, papers),
            PG_MARGINS_FAILED);
  // The slot becomes 0 x 0 but still has the margin of 100 stored in the loop. Since that differs
  // from the default of 46, a reset would change it and the slot is listed.
  SetSlot(0, 0, 0);
  EXPECT_EQ(PG_FindPapersWithBadMargins(hPrinter, settings.data(), printer.data(), model, TRUE, papers),
            PG_MARGINS_DO_NOT_FIT)
      << "an empty slot holds no margins";
  EXPECT_EQ(papers[0], kCustomSlot0);
}

// A paper that not even the default margins fit (a user size never set is
// 0 x 0) does not fit, but is listed only while a reset would change its
// margins: once they are the defaults it is not repaired and reported again.
TEST_F(MarginChecks, APaperTheDefaultsDoNotFitIsRepairedOnlyOnce) {
  Set(SETID_CUSTOM_WIDTH, 0);
  Set(SETID_CUSTOM_LENGTH, 0);
  SetSlot(0, 60, 3000);  // 4.6 + 4.6 mm across a width of 6 mm
  const ConflictContext blocks = Blocks();
  // The second pass also begins with nothing stored, because the first one wrote to the per-user
  // store alone.
  for (BOOL perUser : {TRUE, FALSE}) {
    SCOPED_TRACE(perUser ? "per user" : "printer");
    WORD papers[PG_USER_PAPERS_MAX];
    std::fill(std::begin(papers), std::end(papers), WORD{0xFFFF});
    EXPECT_EQ(PG_FindPapersWithBadMargins(hPrinter, settings.data(), printer.data(), model, perUser, papers),
              PG_MARGINS_DO_NOT_FIT)
        << "nothing stored: the defaults, which do not fit";
    EXPECT_EQ(papers[0], 0) << "a reset would change nothing";
    EXPECT_EQ(papers[PG_USER_PAPERS_MAX - 1], 0);

    Store(PAPER_USER_DEFINED, perUser, 100);
    Store(kCustomSlot0, perUser, 47);
    ASSERT_EQ(PG_FindPapersWithBadMargins(hPrinter, settings.data(), printer.data(), model, perUser, papers),
              PG_MARGINS_DO_NOT_FIT);
    EXPECT_EQ(papers[0], PAPER_USER_DEFINED);
    EXPECT_EQ(papers[1], kCustomSlot0) << "margins one tenth of a millimetre off the defaults";
    EXPECT_EQ(papers[2], 0);
    ASSERT_EQ(PG_ResetBadMargins(hPrinter, &blocks, perUser, papers), 1);
    EXPECT_EQ(StoredMargin(PAPER_USER_DEFINED, perUser), 46);
    EXPECT_EQ(StoredMargin(kCustomSlot0, perUser), 46);
    // The status alone does not say that there is something to repair: it stays at not fitting
    // after the reset, since 46 + 46 = 92 is still more than 60. The list has to be looked at as
    // well.
    EXPECT_EQ(PG_FindPapersWithBadMargins(hPrinter, settings.data(), printer.data(), model, perUser, papers),
              PG_MARGINS_DO_NOT_FIT);
    EXPECT_EQ(papers[0], 0) << "the next opening finds nothing to repair";
  }
}

TEST_F(MarginChecks, TheMessageListsEachPaperWithTheDefaultMargin) {
  const HMODULE resources = UTIL_ResourceModule();
  const ConflictContext blocks = Blocks();
  SetText(static_cast<WORD>(SETID_SLOT_NAME_FIRST + 1), u"Poster");
  // The entries left out are zero and add no line; the others appear in list order.
  const WORD papers[PG_USER_PAPERS_MAX] = {kCustomSlot1, PAPER_USER_DEFINED};
  const WText lines(W(u"Poster (100 x 150mm) margins: 4.6 mm\nUser size margins: 4.6 mm"));

  LPWSTR text = nullptr;
  ASSERT_EQ(PG_FormatMarginMessage(resources, &blocks, PG_IDS_MARGINS_RESET, papers, &text, 0, FALSE), 1);
  EXPECT_EQ(TakeText(text), WText(W(u"These settings were changed:\n")) + lines);

  ASSERT_EQ(PG_FormatMarginMessage(resources, &blocks, PG_MESSAGE_LINES_ONLY, papers, &text, 0, FALSE), 1);
  ASSERT_NE(text, nullptr);
  // The block has the fixed size for a margin text, not the length of this one.
  EXPECT_EQ(GlobalSize(text), PG_MARGIN_TEXT_CHARS * sizeof(WCHAR));
  EXPECT_EQ(TakeText(text), lines);

  // With the last argument TRUE the lines go behind the text in the caller's block, without the
  // heading. That makes 14 + 1 + 62 = 77 characters and a terminator, within 100; a second round
  // would need 140 and is refused.
  const INT capacity = 100;
  text = static_cast<LPWSTR>(GlobalAlloc(GPTR, capacity * sizeof(WCHAR)));
  lstrcpyW(text, W(u"Paper size: A4"));
  ASSERT_EQ(PG_FormatMarginMessage(resources, &blocks, PG_IDS_MARGINS_RESET, papers, &text, capacity, TRUE),
            1);
  EXPECT_EQ(WText(text), WText(W(u"Paper size: A4\n")) + lines);
  // Kept to show that a refused append leaves the caller's text whole, with no part of a line
  // added.
  const WText before(text);
  EXPECT_EQ(PG_FormatMarginMessage(resources, &blocks, PG_IDS_MARGINS_RESET, papers, &text, capacity, TRUE),
            0)
      << "a second time it does not fit";
  EXPECT_EQ(TakeText(text), before);

  // An empty list succeeds with a null text, so a caller has to check the pointer as well as the
  // result.
  const WORD none[PG_USER_PAPERS_MAX] = {};
  EXPECT_EQ(PG_FormatMarginMessage(resources, &blocks, PG_IDS_MARGINS_RESET, none, &text, 0, FALSE), 1);
  EXPECT_EQ(text, nullptr);
  const WORD fixed[PG_USER_PAPERS_MAX] = {9};
  EXPECT_EQ(PG_FormatMarginMessage(resources, &blocks, PG_IDS_MARGINS_RESET, fixed, &text, 0, FALSE), 0)
      << "a paper that is no user paper has no description";
  EXPECT_EQ(text, nullptr);
}

TEST_F(MarginChecks, DescriptionsOfUserPapers) {
  const HMODULE resources = UTIL_ResourceModule();
  const ConflictContext blocks = Blocks();
  LPWSTR text = nullptr;
  ASSERT_TRUE(PG_FormatPaperDescription(resources, &blocks, PAPER_USER_DEFINED, &text));
  EXPECT_EQ(TakeText(text), WText(W(u"User size margins")));
  // A slot is described by its name from the settings and its size in whole millimetres, so 2000 x
  // 3000 becomes 200 x 300mm; the user size has a fixed wording without dimensions.
  SetText(SETID_SLOT_NAME_FIRST, u"Wide banner");
  ASSERT_TRUE(PG_FormatPaperDescription(resources, &blocks, kCustomSlot0, &text));
  EXPECT_EQ(TakeText(text), WText(W(u"Wide banner (200 x 300mm) margins")));
  EXPECT_FALSE(PG_FormatPaperDescription(resources, &blocks, 9, &text));
  EXPECT_EQ(text, nullptr);
  ASSERT_TRUE(PG_FormatDefaultMarginText(resources, &text));
  EXPECT_EQ(TakeText(text), WText(W(u"4.6 mm")));
}

}  // namespace margin_checks_test
