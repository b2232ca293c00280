// The layout preview and the finishing picture over the host page opened as
// window 21: the settings written into the sheet, the chooser's status, the
// page refreshed and painted, and the bitmap's number read back from the
// painted control's coded pixels.
#include <gtest/gtest.h>

#include <vector>

#include "illustrations/finishing_picture.h"
#include "illustrations/layout_picture.h"
#include "layout_dialogs_env.h"
#include "page_engine/icon_panel.h"
#include "resource_ids.h"

namespace layout_picture_test {

using namespace layout_dialogs_env;

// The stub's template argument, the record, the entry and the refresh all take this number, so a
// page built from kHost answers under one window number throughout.
constexpr INT kWindow = 21;
constexpr INT kLayout = ILL_LAYOUT_PICTURE_WINDOW21;

// The layout picture has a handler and the finishing picture has none; each keeps its own picture
// description as its kind data.
const CtrlInfo kHostItems[] = {
    CtrlInfo{kLayout, 0, nullptr, PG_KIND_PICTURE, &ILL_HandleLayoutPicture, &g_LayoutPicture, PG_NONE,
             PG_NONE, nullptr},
    CtrlInfo{ILL_FINISHING_CONTROL, 0, nullptr, PG_KIND_PICTURE, nullptr, &g_FinishingPicture, PG_NONE,
             PG_NONE, nullptr},
};
// The 2 is written by hand and has to match kHostItems, since an array passed as a pointer carries
// no length.
const WndInfo kHostInfo = {kHostItems, 2, 0, nullptr, nullptr, 0};
const WindowRecord kHostRecord = {kHostTemplate, &HostStub<kWindow>, kWindow, PG_NONE, 0, nullptr, 0};
const WndInfoEntry kHost = {kWindow, &kHostInfo, &kHostRecord};

constexpr DWORD kPortrait = DMORIENT_PORTRAIT;
constexpr DWORD kLandscape = DMORIENT_LANDSCAPE;
// Stands for "no bitmap" in the case table and for the painted number of an empty control. The
// same value also decides the expected layer count: 0 layers for kEmpty, otherwise 1.
constexpr INT kEmpty = -1;

class LayoutPictureTest : public LayoutDialogsEnv {
 protected:
  // The chooser's answer for the page's current settings; *pLayers counts
  // the layers of its list.
  static WORD Choose(HWND page, INT nControlId, ILL_PictureChooser pfnChooser, INT* pLayers) {
    // Both start as null, so that a chooser which refuses without writing them leaves nothing to
    // count or release below.
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    const WORD status = pfnChooser(UTIL_ResourceModule(), page, nControlId, &layers, &palette);
    *pLayers = 0;
    // The list has no length of its own and ends at the first layer without a bitmap. A null list
    // counts as 0.
    for (const PictureLayer* layer = layers; layer != nullptr && layer->bitmap != nullptr; ++layer)
      ++*pLayers;
    // The layers are counted before this call, because the list must not be read once it is
    // released. The palette is a separate object and goes on its own.
    if (layers != nullptr) ILL_FreeGdiObjects(layers);
    if (palette != nullptr) DeleteObject(palette);
    return status;
  }
};

// One layout case: the settings written and the bitmap the preview shows.
struct LayoutCase {
  const char* name;
  DWORD kind;           // 321
  DWORD pagesPerSheet;  // 295
  DWORD order;          // 264
  DWORD borders;        // 1337
  DWORD booklet;        // 296
  DWORD cover;          // 1285
  DWORD overlap;        // 322
  DWORD marks;          // 446
  DWORD frame;          // 1328
  DWORD frame465;       // 465: the 1328 slot under feature bit 45
  DWORD orientation;
  DWORD binding;  // 437
  INT bitmap;
  WORD status;
};

// Each row is judged twice from the same settings: the chooser is called directly for its status
// and layer count, then the page is refreshed and the number is read from what the control
// painted.
TEST_F(LayoutPictureTest, TheLayoutPreviewShowsTheBitmapOfItsTable) {
  // Within a run the bitmap number follows the entry number: entry 104 is 5410 + 104 = 5514. The
  // second run starts anew at 5547 for entry 105, so entry 147 is 5547 + 42 = 5589. Rows without a
  // bitmap expect status 6.
  const LayoutCase cases[] = {
      {"table A entry 0", 0, 1, 1, 0, 514, 0, 0, 0, 0, 0, kPortrait, 0, 5410, 0},
      {"table A two up, landscape, both edges", 0, 2, 2, 0, 514, 0, 0, 0, 0, 0, kLandscape, 3, 5425, 0},
      {"table A entry 104, the end of the first run", 0, 16, 5, 1, 514, 0, 0, 0, 0, 0, kPortrait, 0, 5514, 0},
      {"table A entry 105, the start of the second run", 0, 16, 5, 1, 514, 0, 0, 0, 0, 0, kPortrait, 2, 5547,
       0},
      {"table A entry 147, its last", 0, 32, 6, 1, 514, 0, 0, 0, 0, 0, kLandscape, 1, 5589, 0},
      {"two up without a two-up order", 0, 2, 3, 0, 514, 0, 0, 0, 0, 0, kPortrait, 0, kEmpty, 6},
      {"four up with a two-up order", 0, 4, 2, 0, 514, 0, 0, 0, 0, 0, kPortrait, 0, kEmpty, 6},
      {"table C entry 13", 1, 1, 1, 0, 771, 1, 0, 0, 0, 0, kPortrait, 2, 5603, 0},
      {"table C landscape, long edge", 1, 1, 1, 0, 1028, 0, 0, 0, 0, 0, kLandscape, 1, 5609, 0},
      {"a booklet size outside table C", 1, 1, 1, 0, 258, 0, 0, 0, 0, 0, kPortrait, 0, kEmpty, 6},
      {"table B, every flag", 2, 1, 1, 0, 514, 0, 1, 1, 0, 2, kLandscape, 0, 5644, 0},
      {"table B: 1328 itself does not count under bit 45", 2, 1, 1, 0, 514, 0, 0, 0, 1, 0, kPortrait, 3, 5615,
       0},
      {"an overlap outside table B", 2, 1, 1, 0, 514, 0, 2, 0, 0, 0, kPortrait, 0, kEmpty, 6},
      {"a layout kind without a table", 3, 1, 1, 0, 514, 0, 0, 0, 0, 0, kPortrait, 0, kEmpty, 6},
  };
  RunPage(&kHost, [&](HWND page) {
    HWND control = GetDlgItem(page, kLayout);
    ASSERT_NE(control, nullptr) << "made over the placeholder";
    EXPECT_EQ(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << "no edge on device kind 4";
    for (const LayoutCase& c : cases) {
      SCOPED_TRACE(c.name);
      // All twelve settings are written for every row, zeros included, because the rows share one
      // open page and a value left from the row before would pick another bitmap.
      SetCurrent(321, c.kind);
      SetCurrent(295, c.pagesPerSheet);
      SetCurrent(264, c.order);
      SetCurrent(1337, c.borders);
      SetCurrent(296, c.booklet);
      SetCurrent(1285, c.cover);
      SetCurrent(322, c.overlap);
      SetCurrent(446, c.marks);
      SetCurrent(1328, c.frame);
      SetCurrent(465, c.frame465);
      SetCurrent(7, c.orientation);
      SetCurrent(437, c.binding);
      INT layers = 0;
      EXPECT_EQ(Choose(page, kLayout, &ILL_ChooseLayoutPicture, &layers), c.status);
      EXPECT_EQ(layers, c.bitmap == kEmpty ? 0 : 1);
      // The direct call above does not repaint the control, so the page has to be refreshed before
      // the painted number means anything for this row.
      Refresh(page, kWindow, PG_TYPE_PAGE, {321});
      EXPECT_EQ(PaintedNumber(page, kLayout), c.bitmap);
      if (c.bitmap == 5603) {
        EXPECT_TRUE(pt::WriteWindowPng(page, PicturePath("layout_preview_booklet.png")));
      }
    }
  });
}

class LayoutPictureKind1Test : public LayoutPictureTest {
 protected:
  // The path is set before the base SetUp runs, so that the base already finds the other database;
  // set afterwards it would come too late for that call.
  void SetUp() override {
    databasePath = u"F:\\LAYK1.DDD";
    LayoutPictureTest::SetUp();
  }
};

// The chooser's refusal and the icon panel are checked together: no layer and no coded bitmap in
// the control, yet six tools registered over it.
TEST_F(LayoutPictureKind1Test, OnDeviceKind1ThePictureStaysEmptyAndTheIconPanelIsThere) {
  Set(321, 1);
  Set(296, 771);
  RunPage(&kHost, [&](HWND page) {
    HWND control = GetDlgItem(page, kLayout);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    INT layers = 0;
    EXPECT_EQ(Choose(page, kLayout, &ILL_ChooseLayoutPicture, &layers), ILL_STATUS_RESOURCE_MISSING);
    EXPECT_EQ(layers, 0);
    EXPECT_EQ(PaintedNumber(page, kLayout, 2, 2), kEmpty);
    ASSERT_NE(state.hPageTooltip, nullptr);
    const std::vector<pt::ToolRecord> tools = pt::ListTools(state.hPageTooltip);
    // This has to stop the body on a mismatch, since tools[0] is read below and an empty list
    // would have no such element.
    ASSERT_EQ(tools.size(), 6u);
    // Measured, as the icons are drawn, from inside the preview's edge.
    RECT r{};
    GetClientRect(control, &r);
    // The client rectangle is in the control's own coordinates while the tools are in the page's.
    // The 2 maps both corners, as a RECT is read here as two points.
    MapWindowPoints(control, page, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(tools[0].id, 7000u);
    EXPECT_EQ(tools[0].rect.left, r.left + 2) << "the panel's tools sit over the preview";
    EXPECT_EQ(tools[0].rect.top, r.top);
    EXPECT_TRUE(pt::WriteWindowPng(page, PicturePath("layout_preview_icon_panel.png")));
  });
}

TEST_F(LayoutPictureKind1Test, ThePanelDrawsItsSixIconsLitByTheirGroupsTexts) {
  // Six icons in columns of four inside the preview's edge: a group with a
  // text lit, the others unlit; a watermark lights the watermark icon.
  struct Case {
    const char* name;
    DWORD watermarkPart;  // setting 1296
    // Indexed by group number, in the same order as the panel's entries, so lit[3] is the
    // watermark group.
    std::vector<bool> lit;
  };
  const Case cases[] = {
      {"plain settings", 0, {true, true, false, false, false, false}},
      {"with a watermark", 1, {true, true, false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the page opens, so each case gets a page built from its own watermark
    // setting.
    Set(1296, c.watermarkPart);
    RunPage(&kHost, [&](HWND page) {
      const IconPanelTips* tips = CTL_GetIconPanel(&state);
      ASSERT_NE(tips, nullptr);
      // The fixture's preview shows three rows of icons, the third cut short;
      // the fourth row lies below it.
      RECT client{};
      GetClientRect(GetDlgItem(page, kLayout), &client);
      // The second column's icon starts at 34 + 2 = 36 and is 32 wide, so it ends at 68 = 2 * 34.
      // The height check makes the third row, at y = 64, at least begin inside the control.
      ASSERT_GE(client.right, 2 * 34);
      ASSERT_GT(client.bottom, 2 * 32);
      for (INT j = 0; j < PG_ICON_PANEL_GROUPS; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(tips->entries[j].present != 0, c.lit[j]) << "the group's text";
        // Icons fill a column downwards before the next one starts: j = 5 gives column 1 and row
        // 1, so x = 36 and y = 32.
        const INT x = (j / 4) * 34 + 2;
        const INT y = (j % 4) * 32;
        // Group 3 sits at y = 96. When that lies below the client area there are no pixels to
        // read, and only its text, checked above, is judged.
        if (y >= client.bottom) continue;
        // The lit and the unlit icons are two runs of resource numbers in the same group order, so
        // j is added to the start of whichever run applies.
        const INT first = c.lit[j] ? IDI_PANEL_ORIENTATION : IDI_PANEL_ORIENTATION_OFF;
        EXPECT_EQ(PaintedNumber(page, kLayout, x, y), first + j);
      }
      if (c.watermarkPart != 0) {
        EXPECT_TRUE(pt::WriteWindowPng(page, PicturePath("layout_preview_icon_panel_lit.png")));
      }
    });
  }
}

// Missing arguments and a window that is no page of the sheet are told apart by status: the null
// module and page give a bad argument, the bare dialog window gives a failure.
TEST_F(LayoutPictureTest, ChooserArgumentsAndABareWindow) {
  PictureLayer* layers = nullptr;
  HPALETTE palette = nullptr;
  EXPECT_EQ(ILL_ChooseLayoutPicture(nullptr, nullptr, kLayout, &layers, &palette), ILL_STATUS_BAD_ARGUMENT);
  HWND bare = CreateWindowExW(0, TEXT("#32770"), TEXT(""), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  EXPECT_EQ(ILL_ChooseLayoutPicture(UTIL_ResourceModule(), bare, kLayout, &layers, &palette),
            ILL_STATUS_FAILED);
  EXPECT_EQ(ILL_ChooseFinishingPicture(UTIL_ResourceModule(), bare, 1527, &layers, &palette),
            ILL_STATUS_FAILED);
  // The three refusals share these outputs, so a layer list handed out by any of them would show
  // here.
  EXPECT_EQ(layers, nullptr);
  DestroyWindow(bare);
}

}  // namespace layout_picture_test
