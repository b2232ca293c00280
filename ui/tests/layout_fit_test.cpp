// The layout-fit rule on tiles, scale and papers, its warning box and the
// paper-size text of a sheet's change messages.
#include <vector>

#include "page_conflict_env.h"

namespace {

using page_conflict_env::kWarningBox;
using page_conflict_env::PageConflictEnv;
using page_conflict_env::TakeIds;
using page_conflict_env::TakeText;
using page_conflict_env::W;
using page_conflict_env::WText;
namespace pt = platform::testing;
using IdList = std::vector<WORD>;

// Checks whether a tiled, scaled page suits its paper, first as a bare answer, then through the
// warning box and the message text built on it. SetUp turns tiling on with setting 321, without
// which the rule has nothing to judge. Tests store tiles and scale, optionally propose a change
// that outranks the stored value, and compare the answer and the ids of the settings involved.
class LayoutFit : public PageConflictEnv {
 protected:
  void SetUp() override {
    PageConflictEnv::SetUp();
    Set(321, 1);
  }

  // The tiles and scale stay stored after the call, so later checks in a test start from them. The
  // list of ids is taken over on every call, even when the caller does not ask for it.
  WORD Fit(WORD wTiles, WORD wScale, IdList* pIds = nullptr, const ChangedSetting* pChanged = nullptr) {
    Set(296, wTiles);
    Set(263, wScale);
    WORD* ids = nullptr;
    const WORD answer = CNF_CheckLayoutFit(&context, pChanged, &ids);
    const IdList taken = TakeIds(ids);
    if (pIds != nullptr) *pIds = taken;
    return answer;
  }
};

TEST_F(LayoutFit, TilesOfAFourOnAFourFitOrNot) {
  IdList ids;
  // 2 across, 3 down at 100 %: X = 2,900 x 300 - 2,900 x 100, Y = 2,000 x 200 - 2,000 x 100.
  EXPECT_EQ(Fit(0x0203, 100, &ids), CNF_LAYOUT_TOO_SMALL);
  EXPECT_EQ(ids, (IdList{8, 262, 296, 1281, 263}));
  EXPECT_EQ(Fit(0x0203, 400, &ids), CNF_LAYOUT_TOO_LARGE) << "X negative";
  EXPECT_EQ(ids, (IdList{8, 262, 296, 1281, 263}));
  EXPECT_EQ(Fit(0x0201, 100, &ids), CNF_GO_ON) << "X = 0 and Y = 200,000";
  EXPECT_TRUE(ids.empty());
  // 258 crosses the sides: X = 2,000 x 200 - 2,900 x 25 exceeds 200,000 (the
  // other sides give Y = 2,000 x 100 - 2,000 x 25, below 200,000: it would fit).
  EXPECT_EQ(Fit(258, 25), CNF_LAYOUT_TOO_SMALL);
  // At 100 % X is 400,000 - 290,000 = 110,000, neither negative nor above 200,000; at 400 % it is
  // 400,000 - 1,160,000, below zero.
  EXPECT_EQ(Fit(258, 100), CNF_GO_ON);
  EXPECT_EQ(Fit(258, 400), CNF_LAYOUT_TOO_LARGE);

  const DWORD proposed = 100;
  const ChangedSetting scale{263, DMA_TYPE_WORD, &proposed};
  EXPECT_EQ(Fit(0x0203, 400, &ids, &scale), CNF_LAYOUT_TOO_SMALL) << "the proposed scale counts";
  EXPECT_EQ(ids, (IdList{8, 262, 296, 1281})) << "the changed setting is left out";

  Set(321, 0);
  EXPECT_EQ(Fit(0x0203, 400), CNF_GO_ON) << "no tiling";
  // Tiling is restored before 1281 is cleared, so that each switch is tested alone; with both on,
  // these values are too large.
  Set(321, 1);
  Set(1281, 0);
  EXPECT_EQ(Fit(0x0203, 400), CNF_GO_ON) << "no scale of its own";
}

TEST_F(LayoutFit, PrintableSizesOfUserAndFixedPapers) {
  DWORD width = 0;
  DWORD length = 0;
  ASSERT_TRUE(CNF_GetPrintableSize(&context, 9, &width, &length));
  EXPECT_EQ(width, 2000u);
  EXPECT_EQ(length, 2900u);
  // The user size less 50 + 70 and 60 + 80, kept within 1,000 x 1,500 .. 3,000 x 4,000.
  Set(1863, 2500);
  // Width: 2,500 - 120 = 2,380. Length: 5,000 - 140 = 4,860, cut to 4,000. The second pair falls
  // below the range: 880 is raised to 1,000 and 1,460 to 1,500.
  Set(1864, 5000);
  ASSERT_TRUE(CNF_GetPrintableSize(&context, 256, &width, &length));
  EXPECT_EQ(width, 2380u);
  EXPECT_EQ(length, 4000u);
  Set(1863, 1000);
  Set(1864, 1600);
  ASSERT_TRUE(CNF_GetPrintableSize(&context, 256, &width, &length));
  EXPECT_EQ(width, 1000u);
  EXPECT_EQ(length, 1500u);
  EXPECT_FALSE(CNF_GetPrintableSize(&context, 11, &width, &length)) << "no paper record";

  Set(SETID_PAPER_SIZE, 11);
  WORD* ids = nullptr;
  Set(296, 0x0203);
  EXPECT_EQ(CNF_CheckLayoutFit(&context, nullptr, &ids), CNF_FAILED);
  EXPECT_EQ(ids, nullptr);
}

TEST_F(LayoutFit, ThePaperSizeRuleWarnsAndAccepts) {
  Set(296, 0x0203);
  const DWORD small = 100;
  const ChangedSetting scale{263, DMA_TYPE_WORD, &small};
  Expect(IDOK, kWarningBox, u"cannot be printed with these settings");
  // The rule only warns: the change is accepted after the box.
  EXPECT_EQ(CNF_CheckPaperSizeRule(page, &context, &scale), CNF_ACCEPT);
  const DWORD large = 400;
  const ChangedSetting larger{263, DMA_TYPE_WORD, &large};
  Expect(IDOK, kWarningBox, u"does not fit these settings");
  EXPECT_EQ(CNF_CheckPaperSizeRule(page, &context, &larger), CNF_ACCEPT);
  // At 200 % Y is 2,000 x 200 - 2,000 x 200 = 0, so the page fits one way and no box is due; the
  // count of two below confirms it.
  const DWORD fits = 200;
  const ChangedSetting fitting{263, DMA_TYPE_WORD, &fits};
  EXPECT_EQ(CNF_CheckPaperSizeRule(page, &context, &fitting), CNF_ACCEPT);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 2u);
  EXPECT_NE(pt::ShownMessageBoxes()[0].text.find(W(u"Scale")), WText::npos) << "the subject is named";

  sheet.pState = nullptr;
  EXPECT_EQ(CNF_CheckPaperSizeRule(page, &context, &larger), CNF_REVERT) << "no box could be shown";
  Set(SETID_PAPER_SIZE, 11);
  // The sheet state is still missing, yet the answer is a failure and not a revert: the sizes are
  // needed before any box is.
  EXPECT_EQ(CNF_CheckPaperSizeRule(page, &context, &larger), CNF_FAILED);
}

TEST_F(LayoutFit, ThePaperSizeTextOfTheStoredSettings) {
  const HMODULE resources = UTIL_GetResourceModule();
  ASSERT_NE(resources, nullptr);
  const ChoiceUnitMode units{0, 0};
  LPWSTR text = nullptr;
  Set(296, 0x0203);
  Set(263, 200);
  EXPECT_EQ(
      CNF_BuildPaperSizeMessage(resources, hPrinter, model, settings.data(), printer.data(), &units, &text),
      CNF_PAPER_FITS);
  EXPECT_EQ(text, nullptr);

  Set(263, 400);
  ASSERT_EQ(
      CNF_BuildPaperSizeMessage(resources, hPrinter, model, settings.data(), printer.data(), &units, &text),
      CNF_MESSAGE_DUE);
  ASSERT_NE(text, nullptr);
  // The text arrives in a global memory block that passes to the caller; TakeText takes it over.
  EXPECT_EQ(GlobalSize(text), 1024u);
  WText made = TakeText(text);
  // Searching backwards from position 0 can match only at the start, so this tests the opening
  // words.
  EXPECT_EQ(made.rfind(W(u"The paper size does not fit these settings:"), 0), 0u) << "kind 3";
  EXPECT_NE(made.find(W(u"Scale")), WText::npos);

  Set(263, 100);
  ASSERT_EQ(
      CNF_BuildPaperSizeMessage(resources, hPrinter, model, settings.data(), printer.data(), &units, &text),
      CNF_MESSAGE_DUE);
  made = TakeText(text);
  EXPECT_EQ(made.rfind(W(u"The output paper does not fit these settings:"), 0), 0u) << "kind 2";

  EXPECT_EQ(
      CNF_BuildPaperSizeMessage(nullptr, hPrinter, model, settings.data(), printer.data(), &units, &text),
      CNF_FAILED);
}

}  // namespace
