// The tooltips over the installed options of the options picture: the mask
// from the model's trays, each option's tool over its place in the picture
// while it is installed, the tray texts by the tray's rule, and the reads
// that stop a pass.
#include <gtest/gtest.h>
#include <platform/testing_comctl.h>

#include <vector>

#include "page_conflict_env.h"
#include "page_engine/control_context.h"
#include "page_engine/option_tips.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_catalogue.h"
#include "page_engine/window_lifecycle.h"

namespace {

using page_conflict_env::W;
using page_conflict_env::WText;

constexpr DWORD kTypeTwoExpected = 0x80000000;
constexpr POINT kPicture{40, 30};

class OptionTipsTest : public page_conflict_env::PageConflictEnv {
 protected:
  ControlContext context{};
  HWND tooltip = nullptr;

  void SetUp() override {
    PageConflictEnv::SetUp();
    UseDecorations();
    state.pSlotTable = PG_CreateSlotTable(nullptr, 0);  // holds the choice lists the texts read
    ASSERT_NE(state.pSlotTable, nullptr);
    MoveWindow(page, 0, 0, 300, 240, FALSE);
    ASSERT_NE(CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_CHILD | WS_VISIBLE, kPicture.x, kPicture.y, 160, 90,
                              page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(PG_OPTIONS_PICTURE_ID)),
                              nullptr, nullptr),
              nullptr);
    ASSERT_TRUE(PG_InitControlContext(&context, page, nullptr, 1, PSN_SETACTIVE, PG_TYPE_PAGE));
    tooltip = CTL_CreateTooltipWindow(page, 256);
    ASSERT_NE(tooltip, nullptr);
    CTL_SetSheetTooltip(&state, PG_TYPE_PAGE, tooltip);
    for (WORD id : {4609, 4610, 4611, 4612, 4613}) Set(id, 0);
    for (WORD id : {6145, 6147, 6148}) Set(id, 9);
    for (WORD id : {6160, 6162, 6163}) Set(id, 1);
  }

  void TearDown() override {
    CTL_FreeOptionIconTips(&state);
    EXPECT_EQ(state.pOptionIconTips, nullptr);
    DestroyWindow(tooltip);
    PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    PageConflictEnv::TearDown();
  }

  void Open() {
    ASSERT_TRUE(CTL_CreateOptionIconTips(page));
    ASSERT_TRUE(CTL_AddOptionIconTools(page));
  }

  pt::ToolRecord Tool(UINT_PTR id) {
    for (const pt::ToolRecord& tool : pt::ListTools(tooltip)) {
      if (tool.id == id) return tool;
    }
    ADD_FAILURE() << "no tool " << id;
    return {};
  }

  static bool SameRect(RECT a, RECT b) { return EqualRect(&a, &b) != FALSE; }

  static RECT At(INT left, INT top, INT right, INT bottom) {
    return RECT{kPicture.x + left, kPicture.y + top, kPicture.x + right, kPicture.y + bottom};
  }
};

// The trays of the model set the mask (1, 3, 4 of the default model, 2 and
// 257 of the fixture; tray 7 sets none), and a tool is added for each in the
// table's order, with an empty text, subclassing the page.
TEST_F(OptionTipsTest, TraysOfTheModelGiveOneToolEach) {
  DWORD mask = 0;
  ASSERT_TRUE(CTL_BuildOptionIconMask(model, &mask));
  EXPECT_EQ(mask, 0x0001u | 0x0002u | 0x0004u | 0x0008u | 0x0800u);
  Open();
  const OptionIconTips* tips = state.pOptionIconTips;
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->hTooltip, tooltip);
  EXPECT_EQ(tips->dwMask, mask);
  std::vector<UINT_PTR> ids;
  for (const pt::ToolRecord& tool : pt::ListTools(tooltip)) {
    ids.push_back(tool.id);
    EXPECT_EQ(tool.window, page);
    EXPECT_EQ(tool.flags & TTF_SUBCLASS, static_cast<UINT>(TTF_SUBCLASS));
    EXPECT_TRUE(tool.text.empty());
  }
  EXPECT_EQ(ids, (std::vector<UINT_PTR>{1, 3, 2, 257, 4}));

  // Once per sheet: a second page keeps the record.
  ASSERT_TRUE(CTL_CreateOptionIconTips(page));
  EXPECT_EQ(state.pOptionIconTips, tips);
}

TEST_F(OptionTipsTest, NoRecordWithoutThePageTooltipOrAReadableModel) {
  CTL_SetSheetTooltip(&state, PG_TYPE_PAGE, nullptr);
  EXPECT_FALSE(CTL_CreateOptionIconTips(page));
  EXPECT_EQ(state.pOptionIconTips, nullptr);
  EXPECT_FALSE(CTL_AddOptionIconTools(page));
  EXPECT_EQ(CTL_UpdateOptionIconTips(&context, page), 0);
  CTL_SetSheetTooltip(&state, PG_TYPE_PAGE, tooltip);
  state.pModelContext = nullptr;
  EXPECT_FALSE(CTL_CreateOptionIconTips(page));
  EXPECT_EQ(state.pOptionIconTips, nullptr);
  DWORD mask = 7;
  EXPECT_FALSE(CTL_BuildOptionIconMask(nullptr, &mask));
  EXPECT_EQ(mask, 0u);
}

// Installed options get their place in the picture, offset by the
// picture's corner, and their text; an option not installed has no area
// until it is installed and the page is shown again.
TEST_F(OptionTipsTest, InstalledOptionsSitOverTheirPlaces) {
  Set(4611, 1);
  Set(4613, 1);
  Open();
  ASSERT_EQ(CTL_UpdateOptionIconTips(&context, page), 1);
  struct Case {
    UINT_PTR id;
    RECT rect;
    const char16_t* text;
  } cases[] = {
      {1, {0, 0, 0, 0}, u""},
      {3, {0, 0, 0, 0}, u""},
      {2, At(60, 20, 100, 44), u"A4 (210 x 297 mm) [ISO] Upright"},  // rule 3
      {257, {0, 0, 0, 0}, u""},
      {4, At(110, 5, 140, 15), u"Manual feed"},  // setting 265's choice of value 4
  };
  for (const Case& c : cases) {
    const pt::ToolRecord tool = Tool(c.id);
    EXPECT_TRUE(EqualRect(&tool.rect, &c.rect)) << c.id << ": " << tool.rect.left << "," << tool.rect.top;
    EXPECT_EQ(tool.text, WText(W(c.text))) << c.id;
  }

  Set(4609, 1);
  pt::ToolRecord tray1 = Tool(1);
  EXPECT_TRUE(IsRectEmpty(&tray1.rect)) << "not before the page is shown again";
  ASSERT_EQ(CTL_UpdateOptionIconTips(&context, page), 1);
  tray1 = Tool(1);
  const RECT expected = At(10, 20, 50, 44);
  EXPECT_TRUE(EqualRect(&tray1.rect, &expected));
  // Tray 1's record (the package's model) gives A4 rule 0: its paper and
  // orientation as they stand.
  EXPECT_EQ(tray1.text, WText(W(u"A4 (210 x 297 mm) [ISO] Upright")));

  Set(4613, 0);
  ASSERT_EQ(CTL_UpdateOptionIconTips(&context, page), 1);
  const pt::ToolRecord manual = Tool(4);
  EXPECT_TRUE(IsRectEmpty(&manual.rect)) << "removed again";
}

// Rules 0-3 of the tray's paper entry, with and without the model feature
// that expects type 2, against the type's value; a paper without an entry
// and an unknown rule give 1; a tray without a record or an entry without a
// rule give 0 (no text).
TEST_F(OptionTipsTest, TipModeTable) {
  struct Case {
    INT tray;
    INT size;
    BOOL feature;
    INT type;
    INT mode;
  } cases[] = {
      {2, 9, FALSE, 1, 2},    {2, 9, TRUE, 2, 2},     {2, 5, FALSE, 1, 3},    {2, 5, TRUE, 2, 3},
      {2, 1, FALSE, 1, 2},    {2, 1, FALSE, 2, 1},    {2, 1, TRUE, 2, 2},     {2, 1, TRUE, 1, 1},
      {2, 275, FALSE, 2, 2},  {2, 275, FALSE, 1, 1},  {2, 275, TRUE, 1, 2},   {2, 275, TRUE, 2, 1},
      {2, 6, FALSE, 1, 1},    {2, 12, FALSE, 1, 1},   {1, 27, FALSE, 1, 1},   {261, 9, FALSE, 1, 0},
      {257, 9, FALSE, 1, 2},  {257, 1, FALSE, 1, 0},
  };
  for (const Case& c : cases) {
    state.adwCapabilities[0] = c.feature ? kTypeTwoExpected : 0;
    EXPECT_EQ(CTL_GetTrayTipMode(&context, model, c.tray, c.size, c.type), c.mode)
        << c.tray << " " << c.size << " " << c.feature << " " << c.type;
  }
  EXPECT_EQ(CTL_GetTrayTipMode(&context, nullptr, 2, 9, 1), 0);
}

// The type's text joins the size's for rules that name the current choices;
// a rule that does not gives the size setting's first option.
TEST_F(OptionTipsTest, TrayTextFollowsTheRule) {
  Set(4611, 1);
  Open();
  struct Case {
    DWORD size;
    DWORD type;
    const char16_t* text;
  } cases[] = {
      {9, 2, u"A4 (210 x 297 mm) [ISO] Sideways"},  // rule 3
      {1, 1, u"Letter (8.5 x 11 in) Upright"},      // rule 1, type 1 expected
      {1, 2, u"A4 (210 x 297 mm) [ISO]"},           // rule 1, another type
      {273, 1, u"A4 (210 x 297 mm) [ISO]"},         // no entry
  };
  for (const Case& c : cases) {
    Set(6147, c.size);
    Set(6162, c.type);
    ASSERT_EQ(CTL_UpdateOptionIconTips(&context, page), 1) << c.size;
    EXPECT_EQ(Tool(2).text, WText(W(c.text))) << c.size << " " << c.type;
  }
}

// A read that fails stops the pass: the rows after it keep their tools.
TEST_F(OptionTipsTest, AFailingReadStopsThePass) {
  Set(4613, 1);
  Open();
  ASSERT_EQ(CTL_UpdateOptionIconTips(&context, page), 1);
  const RECT manual = At(110, 5, 140, 15);
  ASSERT_TRUE(SameRect(Tool(4).rect, manual));

  Set(4613, 0);
  Set(4612, 1);
  Set(6148, 1);  // tray 4's rule for paper 1 cannot be read
  EXPECT_EQ(CTL_UpdateOptionIconTips(&context, page), 0);
  EXPECT_TRUE(Tool(257).text.empty());
  EXPECT_TRUE(SameRect(Tool(4).rect, manual)) << "the manual feed's row was not reached";

  Set(4612, 0);
  Set(4610, 1);  // tray 2 has no place in the picture
  EXPECT_EQ(CTL_UpdateOptionIconTips(&context, page), 0);
  EXPECT_TRUE(SameRect(Tool(4).rect, manual));

  Set(4610, 0);
  DestroyWindow(GetDlgItem(page, PG_OPTIONS_PICTURE_ID));
  EXPECT_EQ(CTL_UpdateOptionIconTips(&context, page), 0) << "no picture";
}

TEST_F(OptionTipsTest, PlacesComeFromTheOptionsPairsRecord) {
  struct Case {
    WORD item;
    BOOL found;
    RECT rect;
  } cases[] = {
      {4609, TRUE, {10, 20, 50, 44}},
      {4611, TRUE, {60, 20, 100, 44}},
      {4610, FALSE, {0, 0, 0, 0}},      // no such item
      {4614, FALSE, {0, 0, 0, 0}},      // the option refers to a paper
  };
  for (const Case& c : cases) {
    RECT rect{1, 1, 1, 1};
    EXPECT_EQ(CTL_GetOptionPictureRect(model, c.item, &rect), c.found) << c.item;
    EXPECT_TRUE(EqualRect(&rect, &c.rect)) << c.item;
  }
}

}  // namespace
