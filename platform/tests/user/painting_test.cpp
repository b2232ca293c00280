// Painting: owner drawing reaches the window's pixels, a window's PNG holds
// what its surface shows, a dialog leaves no window, GDI object, DC or
// handle behind, and system icons follow the display's resolution.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "user_test_util.h"
#include <platform/testing_gdi.h>

namespace {

using user_test::Text;

class Painting : public user_test::UserTest {
 protected:
  void TearDown() override {
    platform::testing::SetDisplay(96, 32);
    UserTest::TearDown();
  }
};

struct DrawnItem {
  UINT id;
  ULONG_PTR data;
  RECT rect;
};

std::vector<DrawnItem>& Drawn() {
  static std::vector<DrawnItem> drawn;
  return drawn;
}

// A parent that measures entries 10 pixels high and fills each with the
// colour its item data holds.
LRESULT CALLBACK OwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 10;
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    Drawn().push_back({di->itemID, di->itemData, di->rcItem});
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(di->itemData));
    FillRect(di->hDC, &di->rcItem, brush);
    DeleteObject(brush);
    return TRUE;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

// A top-level window of the owner-drawing parent, the button face behind
// its controls.
HWND OwnerWindow(int cx, int cy) {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = TEXT("KestOwner");
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    return RegisterClassW(&wc);
  }();
  if (atom == 0) return nullptr;
  return CreateWindowExW(0, TEXT("KestOwner"), TEXT("Owner"), WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST_F(Painting, OwnerDrawnEntriesAreDrawnByTheParentWithTheirData) {
  HWND top = OwnerWindow(200, 120);
  ASSERT_NE(top, nullptr);
  HWND list = CreateWindowExW(0, TEXT("ListBox"), nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 20, 10,
                              100, 60, top, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255)};
  for (COLORREF c : colors) SendMessageW(list, LB_ADDSTRING, 0, static_cast<LPARAM>(c));
  Drawn().clear();
  platform::testing::PumpMessages();
  ASSERT_EQ(Drawn().size(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    EXPECT_EQ(Drawn()[i].id, i);
    EXPECT_EQ(Drawn()[i].data, colors[i]);
    EXPECT_EQ(Drawn()[i].rect.top, static_cast<LONG>(i * 10));
    EXPECT_EQ(platform::testing::WindowPixel(list, 50, static_cast<int>(i * 10 + 5)), colors[i]);
  }
  // Below the entries the list's own background; beside the list the
  // parent's class brush.
  EXPECT_EQ(platform::testing::WindowPixel(list, 50, 45), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(platform::testing::WindowPixel(top, 5, 5), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(platform::testing::WindowPixel(top, 25, 15), colors[0]);
  DestroyWindow(top);
}

// An open combo list lies above the dialog's other controls, as Windows's
// popup list does: a sibling that paints after the combo leaves it whole, and
// gets its pixels back once the list closes.
TEST_F(Painting, AnOpenComboListStaysAboveSiblingsPaintedAfterIt) {
  HWND top = OwnerWindow(200, 160);
  ASSERT_NE(top, nullptr);
  HWND combo = CreateWindowExW(0, TEXT("ComboBox"), nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                               20, 10, 100, 100, top, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  // Created after the combo, so painted after it, right under its field.
  HWND sibling = CreateWindowExW(0, TEXT("ListBox"), nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 10, 40,
                                 150, 60, top, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  ASSERT_NE(sibling, nullptr);
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 128, 0);
  SendMessageW(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(red));
  SendMessageW(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(blue));
  for (int i = 0; i < 6; ++i) SendMessageW(sibling, LB_ADDSTRING, 0, static_cast<LPARAM>(green));
  platform::testing::PumpMessages();
  const int listTop = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
  // In the sibling's client area: the second entry's row of the open list,
  // and a point beside the list.
  POINT row{70, 10 + listTop + 1 + 15};
  MapWindowPoints(top, sibling, &row, 1);
  const POINT beside{150 - 5, row.y};
  ASSERT_EQ(platform::testing::WindowPixel(sibling, row.x, row.y), green);

  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  platform::testing::PumpMessages();
  // The whole dialog painted again: the parent, the combo, then the sibling.
  InvalidateRect(top, nullptr, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(platform::testing::WindowPixel(sibling, row.x, row.y), blue);
  EXPECT_EQ(platform::testing::WindowPixel(sibling, beside.x, beside.y), green);

  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  platform::testing::PumpMessages();
  EXPECT_EQ(platform::testing::WindowPixel(sibling, row.x, row.y), green);
  DestroyWindow(top);
}

// A group box draws its frame and caption and leaves what lies inside it to
// the parent and the controls, as Windows's does: shown after the controls
// it frames (so painted after them), it hides none of them, its frame stays
// whole round them, and a shorter caption leaves nothing of the longer one.
TEST_F(Painting, AGroupBoxPaintedAfterItsControlsLeavesThemShowing) {
  HWND top = OwnerWindow(220, 140);
  ASSERT_NE(top, nullptr);
  // First in z-order, as a template puts a group before its controls, but
  // hidden until the controls inside it are painted.
  HWND group = CreateWindowExW(0, TEXT("Button"), TEXT("Booklet settings"), WS_CHILD | BS_GROUPBOX, 10, 10, 200,
                               110, top, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  HWND list = CreateWindowExW(0, TEXT("ListBox"), nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 30, 40,
                              100, 40, top, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(list, nullptr);
  SendMessageW(group, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  const COLORREF green = RGB(0, 128, 0);
  for (int i = 0; i < 4; ++i) SendMessageW(list, LB_ADDSTRING, 0, static_cast<LPARAM>(green));
  UpdateWindow(top);
  ASSERT_EQ(platform::testing::WindowPixel(list, 50, 5), green);

  ShowWindow(group, SW_SHOW);
  UpdateWindow(top);
  EXPECT_EQ(platform::testing::WindowPixel(list, 50, 5), green) << "the group's paint covered its control";
  EXPECT_EQ(platform::testing::WindowPixel(top, 150, 60), GetSysColor(COLOR_3DFACE)) << "inside the frame";
  // The bottom line, from corner to corner, and both sides.
  const COLORREF line = GetSysColor(COLOR_3DSHADOW);
  for (int x = 0; x < 200; ++x) EXPECT_EQ(platform::testing::WindowPixel(group, x, 109), line) << "x " << x;
  for (int y = 20; y < 110; ++y) {
    EXPECT_EQ(platform::testing::WindowPixel(group, 0, y), line) << "y " << y;
    EXPECT_EQ(platform::testing::WindowPixel(group, 199, y), line) << "y " << y;
  }

  // The whole window painted again, parent first: the same.
  InvalidateRect(top, nullptr, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(platform::testing::WindowPixel(list, 50, 5), green);
  EXPECT_EQ(platform::testing::WindowPixel(group, 100, 109), line);

  // Where the long caption's tail stood, the top line runs again.
  HDC dc = GetDC(group);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE shortText{};
  SIZE longText{};
  GetTextExtentPoint32W(dc, TEXT("Poster"), 6, &shortText);
  GetTextExtentPoint32W(dc, TEXT("Booklet settings"), 16, &longText);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(group, dc);
  SetWindowTextW(group, TEXT("Poster"));
  UpdateWindow(top);
  const int tailX = 12 + shortText.cx + (longText.cx - shortText.cx) / 2 + 4;
  for (int y = 0; y < tm.tmHeight; ++y) {
    const COLORREF expected = y == tm.tmHeight / 2 ? line : GetSysColor(COLOR_3DFACE);
    EXPECT_EQ(platform::testing::WindowPixel(group, tailX, y), expected) << "y " << y;
  }
  DestroyWindow(top);
}

std::vector<COLORREF> DecodePng(const std::string& path, int* width, int* height) {
  std::vector<COLORREF> pixels;
  // Closed on every way out, the jump back from a libpng error included.
  const std::unique_ptr<FILE, int (*)(FILE*)> owned(std::fopen(path.c_str(), "rb"), &std::fclose);
  FILE* const file = owned.get();
  if (file == nullptr) return pixels;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  *width = static_cast<int>(png_get_image_width(png, info));
  *height = static_cast<int>(png_get_image_height(png, info));
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (int y = 0; y < *height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < *width; ++x) pixels.push_back(RGB(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]));
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

TEST_F(Painting, ADialogsPngHoldsWhatItsSurfaceShows) {
  HWND dialog = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), nullptr,
                                   user_test::RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextW(dialog, 103, TEXT("42"));
  ShowWindow(dialog, SW_SHOW);
  platform::testing::PumpMessages();
  const std::string path = platform::testing::FileSystemRoot() + "/dialog.png";
  ASSERT_TRUE(platform::testing::WriteWindowPng(dialog, path));
  int width = 0, height = 0;
  const std::vector<COLORREF> png = DecodePng(path, &width, &height);
  RECT r{};
  GetWindowRect(dialog, &r);
  ASSERT_EQ(width, r.right - r.left);
  ASSERT_EQ(height, r.bottom - r.top);
  HDC dc = GetWindowDC(dialog);
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      differing += png[static_cast<std::size_t>(y * width + x)] != GetPixel(dc, x, y);
  }
  ReleaseDC(dialog, dc);
  EXPECT_EQ(differing, 0);
  // The painting is there: the caption of the active dialog, the face of
  // the dialog, the white well of the edit.
  EXPECT_EQ(png[static_cast<std::size_t>(6 * width + width / 2)], GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(platform::testing::WindowPixel(dialog, 2, 2), GetSysColor(COLOR_3DFACE));
  RECT edit{};
  GetClientRect(GetDlgItem(dialog, 103), &edit);
  EXPECT_EQ(platform::testing::WindowPixel(GetDlgItem(dialog, 103), edit.right - 3, edit.bottom / 2),
            GetSysColor(COLOR_WINDOW));
  DestroyWindow(dialog);
  std::remove(path.c_str());
}

// A caption with a system menu carries a raised close box with a cross at
// its right end; without one the caption's colour runs to the end.
TEST_F(Painting, ACaptionWithASystemMenuCarriesACloseBox) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = TEXT("KestCaption");
  ASSERT_NE(RegisterClassW(&wc), 0);
  for (const bool sysMenu : {true, false}) {
    SCOPED_TRACE(sysMenu ? "with a system menu" : "without");
    const DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE | (sysMenu ? WS_SYSMENU : 0);
    HWND top = CreateWindowExW(0, TEXT("KestCaption"), TEXT("Caption"), style, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    platform::testing::PumpMessages();
    // Where the box lies, from the frame's width and the caption's height.
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    RECT outer{};
    GetWindowRect(top, &outer);
    const int frame = origin.x - outer.left;
    const int boxRight = 200 - frame - 2;
    const int boxLeft = boxRight - (GetSystemMetrics(SM_CXSIZE) - 2);
    const int boxTop = frame + 2;
    const int boxBottom = frame + GetSystemMetrics(SM_CYCAPTION) - 1 - 2;
    HDC dc = GetWindowDC(top);
    const COLORREF captionColour = GetPixel(dc, 150, boxTop);
    const COLORREF centre = GetPixel(dc, (boxLeft + boxRight) / 2, (boxTop + boxBottom) / 2);
    if (sysMenu) {
      EXPECT_EQ(GetPixel(dc, boxLeft, boxTop), GetSysColor(COLOR_3DHIGHLIGHT));
      EXPECT_EQ(GetPixel(dc, boxRight - 1, boxBottom - 1), GetSysColor(COLOR_3DDKSHADOW));
      EXPECT_EQ(GetPixel(dc, boxLeft + 2, (boxTop + boxBottom) / 2), GetSysColor(COLOR_3DFACE));
      EXPECT_EQ(centre, GetSysColor(COLOR_BTNTEXT));
    } else {
      EXPECT_EQ(GetPixel(dc, boxLeft, boxTop), captionColour);
      EXPECT_EQ(centre, captionColour);
    }
    ReleaseDC(top, dc);
    DestroyWindow(top);
  }
}

// A dialog, modal or sizing frame stands out in a raised edge, light above
// and left, dark below and right; a plain border is one line.
TEST_F(Painting, ATopLevelFrameShowsTheEdgeOfItsStyle) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = TEXT("KestFramed");
  ASSERT_NE(RegisterClassW(&wc), 0);
  struct Case {
    const char* name;
    DWORD style;
    DWORD exStyle;
    bool raised;
  };
  const Case cases[] = {
      {"caption", WS_CAPTION, 0, true},
      {"dialog frame", WS_DLGFRAME, 0, true},
      {"modal frame", 0, WS_EX_DLGMODALFRAME, true},
      {"sizing frame", WS_THICKFRAME, 0, true},
      {"border", WS_BORDER, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = CreateWindowExW(c.exStyle, TEXT("KestFramed"), TEXT("Framed"), WS_POPUP | WS_VISIBLE | c.style, 0, 0,
                               200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    platform::testing::PumpMessages();
    HDC dc = GetWindowDC(top);
    if (c.raised) {
      EXPECT_EQ(GetPixel(dc, 0, 60), GetSysColor(COLOR_3DLIGHT));
      EXPECT_EQ(GetPixel(dc, 1, 60), GetSysColor(COLOR_3DHIGHLIGHT));
      EXPECT_EQ(GetPixel(dc, 100, 99), GetSysColor(COLOR_3DDKSHADOW));
      EXPECT_EQ(GetPixel(dc, 198, 60), GetSysColor(COLOR_3DSHADOW));
    } else {
      EXPECT_EQ(GetPixel(dc, 0, 60), GetSysColor(COLOR_WINDOWFRAME));
      EXPECT_EQ(GetPixel(dc, 199, 60), GetSysColor(COLOR_WINDOWFRAME));
    }
    ReleaseDC(top, dc);
    DestroyWindow(top);
  }
}

// A picture taken right after a change shows it: the capture runs the
// window tree's pending paints first, as UpdateWindow does.
TEST_F(Painting, APngTakenRightAfterAChangeShowsIt) {
  HWND dialog = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), nullptr,
                                   user_test::RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND combo = GetDlgItem(dialog, user_test::kCombo);
  for (const WCHAR* entry : {TEXT("Portrait"), TEXT("Landscape")})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  ShowWindow(dialog, SW_SHOW);
  platform::testing::PumpMessages();
  const std::string root = platform::testing::FileSystemRoot();
  ASSERT_TRUE(platform::testing::WriteWindowPng(dialog, root + "/before.png"));
  // Changed, and captured at once: nothing pumps the paint in between.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  ASSERT_TRUE(platform::testing::WriteWindowPng(dialog, root + "/after.png"));
  EXPECT_FALSE(GetUpdateRect(combo, nullptr, FALSE));
  // What a full repaint of the whole tree shows.
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ASSERT_TRUE(platform::testing::WriteWindowPng(dialog, root + "/repainted.png"));
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
  const std::vector<COLORREF> before = DecodePng(root + "/before.png", &w1, &h1);
  const std::vector<COLORREF> after = DecodePng(root + "/after.png", &w2, &h2);
  const std::vector<COLORREF> repainted = DecodePng(root + "/repainted.png", &w3, &h3);
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before) << "the picture shows the new value";
  EXPECT_EQ(after, repainted) << "and all of it, as a full repaint does";
  DestroyWindow(dialog);
}

TEST_F(Painting, ADialogLeavesNoWindowGdiObjectDcOrHandleBehind) {
  auto runDialog = [] {
    platform::testing::ExpectModal(platform::testing::ModalScript{
        200u, std::nullopt, [](HWND dialog) {
          HWND list = GetDlgItem(dialog, 107);
          SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TEXT("A4")));
          platform::testing::TypeText(GetDlgItem(dialog, 103), TEXT("12"));
          platform::testing::PumpMessages();
          platform::testing::ClickDlgItem(dialog, IDOK);
        }});
    return DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), nullptr,
                           user_test::RecordingDialogProc, 0);
  };
  ASSERT_EQ(runDialog(), IDOK);  // the first run makes what stays made (stock objects, the screen)
  const std::size_t windows = platform::testing::LiveWindowCount();
  const std::size_t objects = platform::testing::LiveGdiObjectCount();
  const std::size_t dcs = platform::testing::LiveDcCount();
  const std::size_t handles = platform::testing::LiveHandleCount();
  ASSERT_EQ(runDialog(), IDOK);
  EXPECT_EQ(platform::testing::LiveWindowCount(), windows);
  EXPECT_EQ(platform::testing::LiveGdiObjectCount(), objects);
  EXPECT_EQ(platform::testing::LiveDcCount(), dcs);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
}

TEST_F(Painting, SystemIconsAreSharedAndSizedForTheDisplay) {
  struct Case {
    int dpi;
    LONG size;
  };
  for (const Case c : {Case{96, 32}, Case{120, 40}, Case{144, 48}}) {
    platform::testing::SetDisplay(c.dpi, 32);
    HICON icon = LoadIconW(nullptr, IDI_WARNING);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_WARNING), icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, c.size) << c.dpi;
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
  EXPECT_EQ(LoadBitmapW(user_test::FixtureModule(), MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), nullptr);
}

// A recording DC reports the objects its drawing left alive, but a shared
// icon is the system's: not reported, and still usable afterwards.
TEST_F(Painting, SharedIconsAreNoLeakOfARecording) {
  HDC dc = platform::testing::CreateRecordingDC();
  HICON shared = LoadIconW(nullptr, IDI_WARNING);
  ASSERT_NE(shared, nullptr);
  const BYTE andBits[4 * 32] = {};
  const BYTE xorBits[4 * 32] = {};
  HICON own = CreateIcon(nullptr, 32, 32, 1, 1, andBits, xorBits);
  ASSERT_NE(own, nullptr);
  const std::vector<std::string> report = platform::testing::FinishRecordingDC(dc);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("never deleted"), std::string::npos) << report[0];
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(shared, &info)) << "the shared icon lives on";
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(LoadIconW(nullptr, IDI_WARNING), shared);
}

// A square 32-bit icon image of one colour, fully opaque: header (height
// doubled for the mask), colour rows, then the AND rows padded to 4 bytes.
std::vector<BYTE> SolidIconImage(int size, COLORREF colour) {
  const int maskRow = ((size + 31) / 32) * 4;
  std::vector<BYTE> image(sizeof(BITMAPINFOHEADER) + static_cast<std::size_t>(size) * size * 4 +
                          static_cast<std::size_t>(maskRow) * size);
  const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), size, size * 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(image.data(), &h, sizeof h);
  BYTE* pixel = image.data() + sizeof h;
  for (int i = 0; i < size * size; ++i, pixel += 4) {
    pixel[0] = GetBValue(colour);
    pixel[1] = GetGValue(colour);
    pixel[2] = GetRValue(colour);
  }
  return image;
}

TEST_F(Painting, LoadIconTakesTheGroupImageOfTheSystemIconSize) {
  // Group 100 holds 16, 32 and 48 pixel images in different colours, so the
  // colour of the loaded icon tells which image was picked.
  struct Image {
    int size;
    WORD id;
    COLORREF colour;
  };
  const Image images[] = {{16, 1, RGB(255, 0, 0)}, {32, 2, RGB(0, 0, 255)}, {48, 3, RGB(0, 128, 0)}};
  platform::testing::FakeModule fake;
  std::vector<BYTE> group = {0, 0, 1, 0, static_cast<BYTE>(std::size(images)), 0};
  for (const Image& image : images) {
    std::vector<BYTE> bytes = SolidIconImage(image.size, image.colour);
    const DWORD length = static_cast<DWORD>(bytes.size());
    const BYTE entry[14] = {static_cast<BYTE>(image.size),
                            static_cast<BYTE>(image.size),
                            0,
                            0,
                            1,
                            0,
                            32,
                            0,
                            static_cast<BYTE>(length),
                            static_cast<BYTE>(length >> 8),
                            static_cast<BYTE>(length >> 16),
                            static_cast<BYTE>(length >> 24),
                            static_cast<BYTE>(image.id),
                            0};
    group.insert(group.end(), entry, entry + 14);
    fake.resources.push_back({static_cast<WORD>(reinterpret_cast<ULONG_PTR>(RT_ICON)), image.id, 0, bytes});
  }
  fake.resources.push_back({static_cast<WORD>(reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON)), 100, 0, group});
  platform::testing::RegisterFakeModule(u"iconfix.dll", fake);
  HMODULE module = LoadLibraryW(TEXT("iconfix.dll"));
  ASSERT_NE(module, nullptr);

  struct Case {
    int dpi;
    LONG size;
    COLORREF colour;
  };
  for (const Case c : {Case{96, 32, RGB(0, 0, 255)}, Case{144, 48, RGB(0, 128, 0)}}) {
    platform::testing::SetDisplay(c.dpi, 32);
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(100));
    ASSERT_NE(icon, nullptr) << c.dpi;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, c.size) << c.dpi;
    EXPECT_EQ(platform::testing::ReadBitmapPixel(info.hbmColor, c.size / 2, c.size / 2), c.colour) << c.dpi;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  platform::testing::SetDisplay(96, 32);
  EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(101)), nullptr) << "no such group";
  FreeLibrary(module);
  platform::testing::UnregisterFakeModule(u"iconfix.dll");
}

}  // namespace
