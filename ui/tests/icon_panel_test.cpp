// The icon panel's tooltips: each group's line from the layout record as a
// table of settings and texts, the tools' places over the panel, and a
// value without a choice leaving the tools as they were.
#include <gtest/gtest.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>

#include <string>
#include <vector>

#include "page_conflict_env.h"
#include "page_engine/control_context.h"
#include "page_engine/icon_panel.h"

namespace {

using page_conflict_env::W;
using page_conflict_env::WText;

constexpr INT kPanelId = 1186;
constexpr DWORD kSplitFinishing = 0x8000000;

class IconPanelTest : public page_conflict_env::PageConflictEnv {
 protected:
  ControlContext context{};
  HWND panel = nullptr;

  void SetUp() override {
    PageConflictEnv::SetUp();
    UseDecorations();
    MoveWindow(page, 0, 0, 300, 240, FALSE);
    panel = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_CHILD | WS_VISIBLE, 40, 30, 70, 128, page,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPanelId)), nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(PG_InitControlContext(&context, page, nullptr, 2, PSN_SETACTIVE, PG_TYPE_PAGE));
    SetText(297, u"");
    for (WORD id : {437, 18, 1313, 332, 458, 404, 405, 406, 339, 320, 341, 1330, 448, 1296, 1297, 1298, 1299, 1300,
                    1301})
      Set(id, 0);
    Set(7, 1);
    Set(4359, 1);
  }

  void TearDown() override {
    CTL_FreeIconPanelTips(&state);
    EXPECT_EQ(state.pIconPanel, nullptr);
    if (state.hPageTooltip != nullptr) DestroyWindow(state.hPageTooltip);
    PageConflictEnv::TearDown();
  }

  std::vector<WText> Texts(BOOL expected = TRUE) {
    IconPanelTips tips{};
    EXPECT_EQ(CTL_BuildIconPanelTexts(page, settings.data(), &tips), expected);
    std::vector<WText> texts;
    for (const IconPanelEntry& entry : tips.entries) {
      EXPECT_EQ(entry.present != 0, entry.szText[0] != 0);
      texts.push_back(WText(entry.szText));
    }
    return texts;
  }
};

TEST_F(IconPanelTest, GroupLinesFollowTheSettings) {
  struct Case {
    std::vector<std::pair<WORD, DWORD>> values;
    DWORD capability;
    INT group;
    const char16_t* text;
  } cases[] = {
      {{}, 0, 0, u"Orientation: Portrait"},
      {{{7, 2}, {437, 2}}, 0, 0, u"Orientation: Landscape\r\nBinding edge: Short edge"},
      {{}, 0, 1, u"Collate: Off"},
      {{{18, 1}}, 0, 1, u"Collate: On"},
      {{{18, 2}}, 0, 1, u"Collate: Off"},
      {{}, 0, 2, u""},
      {{{1313, 1}, {332, 1}, {458, 1}, {404, 1}}, 0, 2,
       u"Booklet: On\r\nBanner: On\r\nSeparator: On"},  // the choice's text up to its last return
      {{{1313, 1}, {332, 1}, {458, 1}, {404, 1}}, kSplitFinishing, 2, u"Booklet: On\r\nFold: On\r\nSeparator: On"},
      {{{458, 2}}, 0, 2, u""},
      {{{339, 1}}, 0, 3, u"Overlay: On"},
      {{{1299, 1}}, 0, 3, u"Watermark on pages: On"},
      {{{320, 9}}, 0, 4, u"Staple: Two on the left"},
      {{{320, 11}}, 0, 4, u""},  // staples other than 9 and 10 are not named
      {{{1330, 1}}, 0, 4, u"Cover sheet: Front"},
      {{{448, 1}}, 0, 5, u"Poster: 2 x 2"},
  };
  for (const Case& c : cases) {
    for (WORD id : {7, 437, 18, 1313, 332, 458, 404, 339, 1299, 320, 341, 1330, 448}) Set(id, id == 7 ? 1 : 0);
    for (const auto& [id, value] : c.values) Set(id, value);
    state.adwCapabilities[0] = c.capability;
    EXPECT_EQ(Texts().at(c.group), WText(W(c.text))) << c.group << " " << c.values.size();
  }
}

TEST_F(IconPanelTest, WatermarkNameAndLongTexts) {
  SetText(297, u"Draft");
  EXPECT_EQ(Texts().at(3), WText(W(u"Watermark: Draft")));
  Set(1296, 1);
  EXPECT_EQ(Texts().at(3), WText(W(u"Watermark: Draft\r\nWatermark on pages: On")));
}

// Each line reads feature records of the model; every one is given back,
// whether its choice is found or not, so a page that refreshes its panel
// does not grow.
TEST_F(IconPanelTest, TheLinesGiveBackEveryRecordTheyRead) {
  Set(437, 2);
  Set(1313, 1);
  Set(332, 1);
  Set(339, 1);
  Set(320, 9);
  Set(448, 1);
  Texts();
  for (DWORD orientation : {1u, 3u}) {  // 3: no choice of the orientation matches
    SCOPED_TRACE(orientation);
    Set(7, orientation);
    const std::size_t before = pt::LiveHeapBlockCount();
    Texts(orientation == 1 ? TRUE : FALSE);
    EXPECT_EQ(pt::LiveHeapBlockCount(), before);
  }
}

TEST_F(IconPanelTest, ToolsSitOverTheIconsInColumnsOfFour) {
  Set(437, 1);
  Set(1313, 1);
  Set(339, 1);
  Set(320, 9);
  Set(448, 1);
  ASSERT_TRUE(CTL_InitIconPanel(&context));
  ASSERT_NE(state.hPageTooltip, nullptr);
  EXPECT_EQ(pt::TooltipMaxWidth(state.hPageTooltip), 256);
  ASSERT_TRUE(CTL_UpdateIconPanel(&context, kPanelId));
  RECT r{};
  GetWindowRect(panel, &r);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
  const std::vector<pt::ToolRecord> tools = pt::ListTools(state.hPageTooltip);
  ASSERT_EQ(tools.size(), 6u);
  const POINT corners[] = {{r.left + 2, r.top},  {r.left + 2, r.top + 32}, {r.left + 2, r.top + 64},
                           {r.left + 2, r.top + 96}, {r.left + 36, r.top},  {r.left + 36, r.top + 32}};
  for (INT j = 0; j < 6; ++j) {
    EXPECT_EQ(tools[j].id, 7000u + j);
    EXPECT_EQ(tools[j].window, page);
    EXPECT_EQ(tools[j].flags & TTF_SUBCLASS, static_cast<UINT>(TTF_SUBCLASS));
    EXPECT_EQ(tools[j].rect.left, corners[j].x) << j;
    EXPECT_EQ(tools[j].rect.top, corners[j].y) << j;
    EXPECT_EQ(tools[j].rect.right - tools[j].rect.left, 32) << j;
    EXPECT_EQ(tools[j].rect.bottom - tools[j].rect.top, 32) << j;
  }
  EXPECT_EQ(tools[4].text, WText(W(u"Staple: Two on the left")));

  // A group without text has no area and no text.
  Set(448, 0);
  ASSERT_TRUE(CTL_UpdateIconPanel(&context, kPanelId));
  const pt::ToolRecord emptied = pt::ListTools(state.hPageTooltip)[5];
  EXPECT_TRUE(IsRectEmpty(&emptied.rect));
  EXPECT_TRUE(emptied.text.empty());

  // A value none of its choices matches: 0, and the tools stay as they were.
  const std::vector<pt::ToolRecord> before = pt::ListTools(state.hPageTooltip);
  Set(7, 3);
  Set(448, 1);
  EXPECT_FALSE(CTL_UpdateIconPanel(&context, kPanelId));
  const std::vector<pt::ToolRecord> after = pt::ListTools(state.hPageTooltip);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t j = 0; j < after.size(); ++j) {
    EXPECT_EQ(after[j].text, before[j].text) << j;
    EXPECT_TRUE(EqualRect(&after[j].rect, &before[j].rect)) << j;
  }
}

// On a fax model (device kind 2) every job is a fax job: the copies icon
// has no text and no area, the other tools keep theirs.
TEST_F(IconPanelTest, AFaxJobGivesTheCopiesToolNoArea) {
  UseDecorations(u"DECORFAX.DDD");
  ASSERT_EQ(DDD_GetDeviceKind(model->main), 2);
  ASSERT_TRUE(DMAC_IsFaxJob(model->main, settings.data()));
  Set(18, 1);
  EXPECT_TRUE(Texts().at(1).empty());
  ASSERT_TRUE(CTL_InitIconPanel(&context));
  ASSERT_TRUE(CTL_UpdateIconPanel(&context, kPanelId));
  const std::vector<pt::ToolRecord> tools = pt::ListTools(state.hPageTooltip);
  ASSERT_EQ(tools.size(), 6u);
  EXPECT_TRUE(IsRectEmpty(&tools[1].rect));
  EXPECT_TRUE(tools[1].text.empty());
  EXPECT_FALSE(IsRectEmpty(&tools[0].rect));
  EXPECT_EQ(tools[0].text, WText(W(u"Orientation: Portrait")));

  // The same settings on the printer model name the copies' collation.
  UseDecorations();
  EXPECT_EQ(Texts().at(1), WText(W(u"Collate: On")));
}

TEST_F(IconPanelTest, MissingPiecesAnswerZero) {
  IconPanelTips tips{};
  EXPECT_FALSE(CTL_BuildIconPanelTexts(page, settings.data(), nullptr));
  EXPECT_FALSE(CTL_BuildIconPanelTexts(page, nullptr, &tips));
  EXPECT_FALSE(CTL_UpdateIconPanel(&context, kPanelId)) << "no tooltip window yet";
  EXPECT_FALSE(CTL_InitIconPanel(nullptr));
  ASSERT_TRUE(CTL_InitIconPanel(&context));
  EXPECT_FALSE(CTL_UpdateIconPanel(&context, 4242)) << "no such control";
  // A feature the model lacks (405) ends the build and clears its group.
  state.adwCapabilities[0] = kSplitFinishing;
  Set(405, 1);
  const std::vector<WText> texts = Texts(FALSE);
  EXPECT_TRUE(texts.at(2).empty());
}

}  // namespace
