// The paper summary static: its text and tooltip from the paper line, and
// its tool's area over the control.
#include <gtest/gtest.h>
#include <platform/testing_comctl.h>
#include <prsht.h>

#include "paper_sheet_env.h"
#include "page_engine/paper_geometry.h"
#include "page_engine/tooltips.h"
#include "page_engine/window_lifecycle.h"

namespace {

using paper_sheet_env::W;
using paper_sheet_env::WText;
namespace pt = platform::testing;

constexpr INT kSummaryId = 3838;
const CtrlInfo kSummaryItem = {kSummaryId, 0, nullptr, 11, &CTL_PaintSummaryStatic, nullptr, -1, -1, nullptr};

// Adds a static and a tooltip window to the base fixture's page. The tests call the paint
// procedure directly through Send and then read back both windows.
class SummaryStaticTest : public paper_sheet_env::PaperSheetEnv {
 protected:
  HWND summary = nullptr;
  HWND tooltip = nullptr;

  void SetUp() override {
    PaperSheetEnv::SetUp();
    MoveWindow(page, 0, 0, 400, 200, FALSE);
    // For a child window the HMENU argument is its control id, so it must match the id in
    // kSummaryItem.
    summary = CreateWindowExW(0, TEXT("STATIC"), TEXT("placeholder"), WS_CHILD | WS_VISIBLE, 12, 150, 300, 16, page,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSummaryId)), nullptr, nullptr);
    ASSERT_NE(summary, nullptr);
    tooltip = CTL_CreateTooltipWindow(page, 256);
    ASSERT_NE(tooltip, nullptr);
    ASSERT_TRUE(CTL_SetSheetTooltip(&state, PG_TYPE_PAGE, tooltip));
  }

  void TearDown() override {
    DestroyWindow(tooltip);
    PaperSheetEnv::TearDown();
  }

  // Every message carries the same PSN_SETACTIVE header. It can live on the stack because the call
  // is synchronous.
  void Send(UINT uMessage) {
    NMHDR header{page, 0, static_cast<UINT>(PSN_SETACTIVE)};
    CTL_PaintSummaryStatic(&context, uMessage, 0, reinterpret_cast<LPARAM>(&header), &kSummaryItem, nullptr);
  }
};

TEST_F(SummaryStaticTest, ShowsThePaperLineAsTextAndTooltip) {
  Send(WM_INITDIALOG);
  std::vector<pt::ToolRecord> tools = pt::ListTools(tooltip);
  // Initialising adds the tool without text; the text arrives with the later messages. The
  // assertion also guards the tools[0] reads.
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].id, static_cast<UINT_PTR>(kSummaryId));
  EXPECT_TRUE(tools[0].text.empty());

  WCHAR line[256];
  ASSERT_TRUE(CTL_FormatPaperSummary(&context, line, 256));
  for (UINT message : {static_cast<UINT>(WM_NOTIFY), static_cast<UINT>(2524)}) {
    // Clearing the text makes each round prove that its own message wrote the line, not the round
    // before.
    SetWindowTextW(summary, TEXT(""));
    Send(message);
    EXPECT_EQ(pt::WindowText(summary), WText(line)) << message;
    tools = pt::ListTools(tooltip);
    EXPECT_EQ(tools[0].text, WText(line));
    EXPECT_EQ(WText(CTL_GetTooltipText(&state)), WText(line));
    RECT expected{};
    GetWindowRect(summary, &expected);
    // The tool's area is in page coordinates, so the screen rectangle is mapped as two points. The
    // static at 12, 150 sized 300 by 16 gives 12, 150, 312, 166.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&expected), 2);
    EXPECT_TRUE(EqualRect(&tools[0].rect, &expected));
  }
  // Other messages leave the text alone.
  SetWindowTextW(summary, TEXT("kept"));
  Send(WM_COMMAND);
  EXPECT_EQ(pt::WindowText(summary), WText(W(u"kept")));
}

TEST_F(SummaryStaticTest, HiddenOnDeviceKind3) {
  pt::MapDrive('D', KEST_DECORATION_FIXTURES);
  Use(u"D:\\DECORK3.DDD");
  ASSERT_TRUE(DDD_IsDeviceKind3Or4(model->main));
  Send(WM_INITDIALOG);
  EXPECT_FALSE(IsWindowVisible(summary));
  EXPECT_TRUE(pt::ListTools(tooltip).empty());
  // A later notification must not fill the hidden static, so the text from SetUp stays.
  Send(WM_NOTIFY);
  EXPECT_EQ(pt::WindowText(summary), WText(W(u"placeholder")));
}

}  // namespace
