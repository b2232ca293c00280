// Tray entries in columns: which texts land in which column, the tray names
// and their fallbacks, the fitted text with its ellipsis, and the tables of
// tray names and device settings. Drawn into a recording DC (texts and their
// rectangles) and into pixels (nothing beyond a column's edge).
#include <gtest/gtest.h>
#include <platform/testing_gdi.h>
#include <platform/testing_user.h>

#include <filesystem>

#include <string>
#include <vector>

#include "page_conflict_env.h"
#include "page_engine/choice_cache.h"
#include "page_engine/control_context.h"
#include "page_engine/slot_table.h"
#include "page_engine/tray_columns.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;
using page_conflict_env::W;

constexpr WORD kPaperSource = 13;
constexpr WORD kTray1Size = 6145, kTray1Type = 6160, kTray1Media = 6175;
constexpr WORD kTray2Size = 6146, kTray2Media = 6176;
constexpr INT kComboId = 1017;
constexpr ItemSetting kSourceSettings[] = {{kPaperSource, 0}};
const CtrlInfo kTrayItem = {kComboId, 1, kSourceSettings, 1, nullptr, nullptr, -1, -1, nullptr};

// One DrawTextW that painted: its text and horizontal extent.
struct Drawn {
  std::string text;
  LONG left;
  LONG right;
};

std::vector<Drawn> DrawnTexts(const std::vector<std::string>& record) {
  std::vector<Drawn> drawn;
  for (const std::string& line : record) {
    if (line.rfind("DrawTextW \"", 0) != 0) continue;
    const std::size_t close = line.find("\" (", 11);
    Drawn d{line.substr(11, close - 11), 0, 0};
    LONG top = 0, bottom = 0;
    std::sscanf(line.c_str() + close + 2, "(%d,%d)-(%d,%d)", &d.left, &top, &d.right, &bottom);
    drawn.push_back(d);
  }
  return drawn;
}

// The picture window's drawing: each row of its owner-drawn list through
// the tray columns, in the context the test sets.
ControlContext* g_pictureContext = nullptr;

LRESULT CALLBACK PictureProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  if (uMessage != WM_DRAWITEM || g_pictureContext == nullptr) return DefWindowProcW(hWnd, uMessage, wParam, lParam);
  const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  const BOOL selected = (draw->itemState & ODS_SELECTED) != 0;
  HBRUSH brush = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  FillRect(draw->hDC, &draw->rcItem, brush);
  SetTextColor(draw->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(draw->hDC, TRANSPARENT);
  CTL_PaintTrayColumns(g_pictureContext, &kTrayItem, draw, 0, draw->rcItem.left + 4, draw->rcItem.top + 1);
  return TRUE;
}

class TrayColumnsTest : public page_conflict_env::PageConflictEnv {
 protected:
  ControlContext context{};
  HWND combo = nullptr;
  RECT columns{PG_TRAY_PAPER_COLUMN_DLU, 0, PG_TRAY_NAME_COLUMN_DLU, 0};
  ChoiceList* sourceList = nullptr;

  void SetUp() override {
    PageConflictEnv::SetUp();
    UseDecorations();
    state.pSlotTable = PG_CreateSlotTable(nullptr, 0);
    ASSERT_NE(state.pSlotTable, nullptr);
    MoveWindow(page, 0, 0, 640, 120, FALSE);
    combo = CreateWindowExW(0, TEXT("COMBOBOX"), TEXT(""),
                            WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 4, 4,
                            600, 200, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), nullptr,
                            nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char16_t* text : {u"Automatic", u"Tray 1", u"Tray 2", u"Manual feed"})
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(text)));
    ASSERT_TRUE(PG_InitControlContext(&context, page, nullptr, 1, WM_DRAWITEM, PG_TYPE_PAGE));
    ASSERT_EQ(PG_AcquireChoiceList(page, UTIL_ResourceModule(), model, kPaperSource, 0, nullptr, &sourceList), 0);
    ASSERT_TRUE(MapDialogRect(page, &columns));
    Set(kTray1Size, 9);
    Set(kTray1Type, 1);
    Set(kTray1Media, 1);
    Set(kTray2Size, 9);
    Set(6161, 2);
    Set(kTray2Media, 13);
    // Tray 2's stored size, which its list shows as the caption of size 275.
    Set(6191, 1000);
    Set(6206, 2000);
  }

  void TearDown() override {
    PG_ReleaseChoiceList(page, kPaperSource);
    PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    PageConflictEnv::TearDown();
  }

  DRAWITEMSTRUCT Entry(HDC dc, UINT index) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = kComboId;
    draw.itemID = index;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = combo;
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 400, 16};
    return draw;
  }

  // The texts entry `index` paints, at the text position 20.
  std::vector<Drawn> Paint(UINT index) {
    HDC dc = pt::CreateRecordingDC();
    DRAWITEMSTRUCT draw = Entry(dc, index);
    EXPECT_TRUE(CTL_PaintTrayColumns(&context, &kTrayItem, &draw, 0, 20, 2));
    std::vector<Drawn> drawn = DrawnTexts(pt::TakeDcRecord(dc));
    EXPECT_TRUE(pt::FinishRecordingDC(dc).empty());
    return drawn;
  }
};

TEST_F(TrayColumnsTest, TrayEntryShowsItsPaperAndNameInColumns) {
  const std::vector<Drawn> drawn = Paint(1);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].text, "Tray 1");
  EXPECT_EQ(drawn[0].left, 20);
  EXPECT_EQ(drawn[0].right, columns.left);
  // The size cut at its last "(" and "[", then the orientation's text.
  EXPECT_EQ(drawn[1].text, "A4 Upright");
  EXPECT_EQ(drawn[1].left, columns.left + 14);
  EXPECT_EQ(drawn[1].right, columns.right);
  // Media type 1 names no tray: its choice text without the bracketed part.
  EXPECT_EQ(drawn[2].text, "Plain stock");
  EXPECT_EQ(drawn[2].left, columns.right);
  RECT client{};
  GetClientRect(combo, &client);
  EXPECT_EQ(drawn[2].right, client.right);
}

TEST_F(TrayColumnsTest, PaperTextFollowsTheSizeValue) {
  struct Case {
    DWORD size;
    const char* paper;
  } cases[] = {
      {9, "A4 Sideways"},
      {1, "Letter Sideways"},
      {275, "100 x 200 mm ..."},  // only the dimensions, which are too wide
      {273, "No paper "},              // no media type behind an empty tray
  };
  for (const Case& c : cases) {
    Set(kTray2Size, c.size);
    const std::vector<Drawn> drawn = Paint(2);
    ASSERT_EQ(drawn.size(), 3u) << c.size;
    EXPECT_EQ(drawn[1].text, c.paper) << c.size;
  }
}

TEST_F(TrayColumnsTest, TrayNameComesFromItsOwnSettingUnlessEmpty) {
  SetText(6401, u"Letterhead drawer");
  EXPECT_EQ(Paint(2).at(2).text, "Letterhead drawer");
  SetText(6401, u"");
  EXPECT_EQ(Paint(2).at(2).text, "Cassette");
  // Media type 14 names 6402, which is empty: the choice text stays.
  Set(kTray2Media, 14);
  SetText(6402, u"Side slot");
  EXPECT_EQ(Paint(2).at(2).text, "Side slot");
}

TEST_F(TrayColumnsTest, EntriesWithoutTrayDrawOnlyTheirText) {
  // Manual feed (4) names the tray of setting 388, which holds no tray here.
  Set(388, 0);
  const std::vector<Drawn> drawn = Paint(3);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Manual feed");
  // Held tray 3 is tray 2: its name in the last column.
  Set(388, 3);
  const std::vector<Drawn> held = Paint(3);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1].text, "Cassette");
  EXPECT_EQ(held[1].left, columns.right);
}

TEST_F(TrayColumnsTest, LongTextsAreCutWithTheEllipsis) {
  HDC dc = pt::CreateRecordingDC();
  const std::u16string long_text(300, u'W');
  EXPECT_TRUE(CTL_DrawTextFit(dc, 10, 0, 70, W(long_text.c_str())));
  std::vector<Drawn> drawn = DrawnTexts(pt::TakeDcRecord(dc));
  ASSERT_EQ(drawn.size(), 1u);
  const std::string& text = drawn[0].text;
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  LOGFONTW font{};
  GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
  EXPECT_LE(pt::RecordingDcTextWidth(font, std::u16string(text.begin(), text.end())), 60);
  // A text that fits is drawn whole; a column too narrow for the ellipsis draws nothing.
  EXPECT_TRUE(CTL_DrawTextFit(dc, 0, 0, 200, W(u"Tray")));
  EXPECT_TRUE(CTL_DrawTextFit(dc, 0, 0, 2, W(u"Tray")));
  drawn = DrawnTexts(pt::TakeDcRecord(dc));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Tray");
  EXPECT_FALSE(CTL_DrawTextFit(dc, 0, 0, 10, nullptr));
  EXPECT_TRUE(pt::FinishRecordingDC(dc).empty());
}

TEST_F(TrayColumnsTest, NoPixelCrossesTheRightEdge) {
  SetText(6401, u"Letterhead drawer B");
  constexpr INT kWidth = 460;  // the name column keeps about 15 characters
  SetWindowPos(combo, nullptr, 0, 0, kWidth, 200, SWP_NOMOVE | SWP_NOZORDER);
  HDC screen = GetDC(page);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 16);
  ReleaseDC(page, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 600, 16};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DRAWITEMSTRUCT draw = Entry(dc, 2);
  ASSERT_TRUE(CTL_PaintTrayColumns(&context, &kTrayItem, &draw, 0, 20, 2));
  INT rightmost = -1;
  for (INT x = 0; x < 600; ++x)
    for (INT y = 0; y < 16; ++y)
      if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) rightmost = x;
  EXPECT_GT(rightmost, columns.right + 60) << "the tray name is drawn";
  EXPECT_LT(rightmost, kWidth);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The paper's icon sits at the paper column's edge, upright for
// orientation 1, turned otherwise, and is left out for an empty tray. Read
// by pixels: the upright icon's frame runs down at x 3 from y 1, the turned
// one's across at y 3 from x 1.
TEST_F(TrayColumnsTest, TrayIconFollowsTheOrientation) {
  constexpr COLORREF kFrame = RGB(0x4A, 0x55, 0x62);
  constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
  struct Case {
    DWORD size;
    DWORD type;
    COLORREF upright;  // at (A + 3, 1)
    COLORREF turned;   // at (A + 1, 3)
  } cases[] = {
      {9, 1, kFrame, kWhite},
      {9, 2, kWhite, kFrame},
      {273, 1, kWhite, kWhite},
  };
  HDC screen = GetDC(page);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 16);
  ReleaseDC(page, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (const Case& c : cases) {
    Set(kTray1Size, c.size);
    Set(kTray1Type, c.type);
    RECT all{0, 0, 600, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT draw = Entry(dc, 1);
    ASSERT_TRUE(CTL_PaintTrayColumns(&context, &kTrayItem, &draw, 0, 20, 2));
    EXPECT_EQ(GetPixel(dc, columns.left + 3, 1) & 0xFFFFFF, c.upright) << c.size << " " << c.type;
    EXPECT_EQ(GetPixel(dc, columns.left + 1, 3) & 0xFFFFFF, c.turned) << c.size << " " << c.type;
    // Magenta is the icons' transparent colour: none of it shows.
    for (INT x = columns.left; x < columns.left + 16; ++x)
      for (INT y = 0; y < 16; ++y) EXPECT_NE(GetPixel(dc, x, y) & 0xFFFFFF, RGB(0xFF, 0x00, 0xFF)) << x << "," << y;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(TrayColumnsTest, PictureOfATrayList) {
  SetText(6401, u"Letterhead drawer");
  Set(kTray1Size, 275);
  Set(6190, 1480);  // tray 1's stored size
  Set(6205, 2100);
  Set(388, 1);
  WNDCLASSW wc{};
  wc.lpfnWndProc = PictureProc;
  wc.lpszClassName = TEXT("TrayPicture");
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, TEXT("TrayPicture"), TEXT("Paper source"), WS_POPUP | WS_VISIBLE, 0, 0, 520, 110,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, TEXT("LISTBOX"), TEXT(""),
                              WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 8, 8, 500, 90, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (const char16_t* text : {u"Automatic", u"Tray 1", u"Tray 2", u"Manual feed"})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(text)));
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  g_pictureContext = &context;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  std::filesystem::create_directories(KEST_UI_PICTURES);
  EXPECT_TRUE(pt::WriteWindowPng(window, std::string(KEST_UI_PICTURES) + "/page_engine_tray_columns.png"));
  g_pictureContext = nullptr;
  DestroyWindow(window);
}

TEST(TrayTables, TrayNamesAndDeviceSettings) {
  WORD setting = 0;
  for (WORD tray = 13; tray <= 17; ++tray) {
    ASSERT_TRUE(PG_GetTrayNameSettingId(tray, &setting));
    EXPECT_EQ(setting, 6401 + (tray - 13));
  }
  EXPECT_FALSE(PG_GetTrayNameSettingId(12, &setting));
  EXPECT_FALSE(PG_GetTrayNameSettingId(18, &setting));

  WORD size = 0, type = 0, tray = 0;
  ASSERT_TRUE(CTL_GetTrayItemIds(3, &size, &type, &tray));
  EXPECT_EQ(size, 6146);
  EXPECT_EQ(type, 6161);
  EXPECT_EQ(tray, 6176);
  EXPECT_FALSE(CTL_GetTrayItemIds(7, &size, &type, &tray));

  struct Case {
    std::vector<WORD> ids;
    BOOL device;
  } cases[] = {
      {{8, 7, 0}, FALSE},     {{8, 4097, 0}, TRUE}, {{4368, 0}, TRUE}, {{4369, 0}, FALSE},
      {{6190, 0}, FALSE},     {{6189, 0}, TRUE},    {{6410, 0}, TRUE}, {{6411, 0}, FALSE},
      {{6264, 0}, TRUE},      {{6265, 0}, FALSE},   {{0}, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(CTL_HasDeviceSettingId(c.ids.data()), c.device) << c.ids[0];
  EXPECT_FALSE(CTL_HasDeviceSettingId(nullptr));
}

}  // namespace
