// How the standard and common controls look: the sunken client edge, the
// scroll bars of lists, trees and open combo lists that overflow, and the
// grey of disabled and read-only controls. One table paints each kind in its
// normal, disabled and overflowing states to ui_pictures/controls/ and checks
// the pixels a reader of those pictures relies on.
#include <commctrl.h>
#include <platform/testing_gdi.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "user_test_util.h"

namespace {

using user_test::Text;

// The standard classes by name (the common controls' names come from commctrl.h).
constexpr const WCHAR* kEdit = u"Edit";
constexpr const WCHAR* kListBox = u"ListBox";
constexpr const WCHAR* kComboBox = u"ComboBox";
constexpr const WCHAR* kScrollBar = u"ScrollBar";
constexpr const WCHAR* kButton = u"Button";

// Colours of the classic scheme the checks look for.
COLORREF Sys(int index) {
  return GetSysColor(index);
}

// A pixel of the window's rectangle (frame included).
COLORREF FramePixel(HWND window, int x, int y) {
  // The window DC starts at the outer corner of the frame, so (0, 0) is a pixel of the edge and
  // not of the client area.
  HDC dc = GetWindowDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// How many pixels of the client area have colour `c`.
int CountInClient(HWND window, COLORREF c) {
  // A client rectangle starts at (0, 0), so right and bottom serve as width and height. Only exact
  // matches of `c` count, which leaves out pixels blended with the background.
  RECT client{};
  GetClientRect(window, &client);
  int n = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) n += platform::testing::WindowPixel(window, x, y) == c;
  return n;
}

// LB_ADDSTRING and CB_ADDSTRING both take the text in lParam, so one helper fills lists and combo
// boxes. Entry 0 is "Entry A" and entry 11 "Entry L"; after 26 the letters start again.
void AddStrings(HWND control, UINT message, int count) {
  for (int i = 0; i < count; ++i) {
    const Text entry = u"Entry " + Text(1, static_cast<WCHAR>(u'A' + i % 26));
    SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
}

// The items go in one after another directly under the root, so they are siblings in the order of
// their letters, which the walk in "tree_overflowing" counts on.
void AddTreeItems(HWND tree, int count) {
  for (int i = 0; i < count; ++i) {
    Text text = u"Item " + Text(1, static_cast<WCHAR>(u'A' + i % 26));
    TVINSERTSTRUCTW is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = text.data();
    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is));
  }
}

// Only kDisabled changes what the test does: it disables the control and, for an edit, expects the
// grey background. Overflow comes from what `fill` puts into the control, not from kOverflowing.
enum class State { kNormal, kDisabled, kOverflowing };

// One row of the table. `picture` is both the file name and the trace shown on failure, so two
// rows of the same name would overwrite each other's picture. cx and cy are the outer size, frame
// included; for a combo box cy also covers the list it drops. `fill` may be null, which leaves the
// control as created.
struct Look {
  const char* picture;
  const WCHAR* cls;
  DWORD style;
  DWORD exStyle;
  int cx, cy;
  State state;
  std::function<void(HWND)> fill;
  // False for an open combo list, whose bar belongs to the dropped list, and for a scroll bar
  // control, which is itself the bar.
  bool vscroll;  // the window shows its own vertical bar
  // False is checked only for edits, lists and trees, where it means ink in the window text colour
  // and no grey; for the other classes it asks for nothing.
  bool greyInk;  // its text or marks are drawn in the grey of disabled text
};

const std::vector<Look>& Looks() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  static const std::vector<Look> looks = {
      {"edit_normal", kEdit, child | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 120, 22, State::kNormal,
       [](HWND h) { SetWindowTextW(h, TEXT("Apollo")); }, false, false},
      {"edit_disabled", kEdit, child | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 120, 22, State::kDisabled,
       [](HWND h) { SetWindowTextW(h, TEXT("Apollo")); }, false, true},
      {"edit_readonly", kEdit, child | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE, 120, 22,
       State::kNormal, [](HWND h) { SetWindowTextW(h, TEXT("Apollo")); }, false, false},
      {"edit_overflowing", kEdit, child | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 60, 22, State::kOverflowing,
       [](HWND h) { SetWindowTextW(h, TEXT("A name far too long for the box")); }, false, false},
      {"list_normal", kListBox, child | WS_VSCROLL | LBS_NOTIFY, WS_EX_CLIENTEDGE, 120, 80, State::kNormal,
       [](HWND h) { AddStrings(h, LB_ADDSTRING, 3); }, false, false},
      {"list_disabled", kListBox, child | WS_VSCROLL | LBS_NOTIFY, WS_EX_CLIENTEDGE, 120, 80,
       State::kDisabled, [](HWND h) { AddStrings(h, LB_ADDSTRING, 3); }, false, true},
      {"list_overflowing", kListBox, child | WS_VSCROLL | LBS_NOTIFY, WS_EX_CLIENTEDGE, 120, 80,
       State::kOverflowing,
       [](HWND h) {
         // Twelve rows don't fit into 80 pixels, so the bar appears. Picking entry 10 near the end
         // then makes the list scroll, which the check for a position above zero needs.
         AddStrings(h, LB_ADDSTRING, 12);
         SendMessageW(h, LB_SETCURSEL, 10, 0);
       },
       true, false},
      {"combo_normal", kComboBox, child | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 120, 120, State::kNormal,
       [](HWND h) {
         AddStrings(h, CB_ADDSTRING, 3);
         SendMessageW(h, CB_SETCURSEL, 1, 0);
       },
       false, false},
      {"combo_disabled", kComboBox, child | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 120, 120, State::kDisabled,
       [](HWND h) {
         AddStrings(h, CB_ADDSTRING, 3);
         SendMessageW(h, CB_SETCURSEL, 1, 0);
       },
       false, true},
      {"combo_overflowing", kComboBox, child | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 120, 120,
       State::kOverflowing,
       [](HWND h) {
         AddStrings(h, CB_ADDSTRING, 12);
         SendMessageW(h, CB_SETCURSEL, 9, 0);
         SendMessageW(h, CB_SHOWDROPDOWN, TRUE, 0);
       },
       false, false},
      {"tree_normal", WC_TREEVIEWW, child | TVS_HASBUTTONS, WS_EX_CLIENTEDGE, 120, 80, State::kNormal,
       [](HWND h) { AddTreeItems(h, 3); }, false, false},
      {"tree_disabled", WC_TREEVIEWW, child | TVS_HASBUTTONS, WS_EX_CLIENTEDGE, 120, 80, State::kDisabled,
       [](HWND h) { AddTreeItems(h, 3); }, false, true},
      {"tree_overflowing", WC_TREEVIEWW, child | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE, 120,
       80, State::kOverflowing,
       [](HWND h) {
         AddTreeItems(h, 12);
         // TVGN_ROOT gives the topmost item. The walk follows TVGN_NEXT until it gets null, with
         // `item` one step behind `next`, and so ends on the twelfth, "Item L".
         const auto last = reinterpret_cast<HTREEITEM>(SendMessageW(h, TVM_GETNEXTITEM, TVGN_ROOT, 0));
         HTREEITEM item = last;
         for (HTREEITEM next = item; next != nullptr;
              next = reinterpret_cast<HTREEITEM>(
                  SendMessageW(h, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(next))))
           item = next;
         // Making the last item the caret scrolls it into view and so moves the bar off zero.
         // TVS_SHOWSELALWAYS keeps it marked without the focus.
         SendMessageW(h, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
       },
       true, false},
      {"updown_normal", UPDOWN_CLASSW, child, WS_EX_CLIENTEDGE, 18, 30, State::kNormal, nullptr, false,
       false},
      {"updown_disabled", UPDOWN_CLASSW, child, WS_EX_CLIENTEDGE, 18, 30, State::kDisabled, nullptr, false,
       true},
      {"trackbar_normal", TRACKBAR_CLASSW, child, WS_EX_CLIENTEDGE, 120, 30, State::kNormal, nullptr, false,
       false},
      {"trackbar_disabled", TRACKBAR_CLASSW, child, WS_EX_CLIENTEDGE, 120, 30, State::kDisabled, nullptr,
       false, false},
      {"scrollbar_normal", kScrollBar, child | SBS_VERT, 0, 17, 90, State::kNormal,
       [](HWND h) {
         // A range of 0 to 99 with a page of 20 lets the position run from 0 to 80 (99 - 20 + 1),
         // so 40 puts the thumb in the middle.
         SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 20, 40, 0};
         SetScrollInfo(h, SB_CTL, &si, TRUE);
       },
       false, false},
      {"scrollbar_disabled", kScrollBar, child | SBS_VERT, 0, 17, 90, State::kDisabled,
       [](HWND h) {
         SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 20, 40, 0};
         SetScrollInfo(h, SB_CTL, &si, TRUE);
       },
       false, true},
      {"check_normal", kButton, child | BS_AUTOCHECKBOX, 0, 120, 20, State::kNormal,
       [](HWND h) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); }, false, false},
      {"check_disabled", kButton, child | BS_AUTOCHECKBOX, 0, 120, 20, State::kDisabled,
       [](HWND h) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); }, false, true},
      {"radio_normal", kButton, child | BS_AUTORADIOBUTTON, 0, 120, 20, State::kNormal,
       [](HWND h) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); }, false, false},
      {"radio_disabled", kButton, child | BS_AUTORADIOBUTTON, 0, 120, 20, State::kDisabled,
       [](HWND h) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); }, false, true},
  };
  return looks;
}

std::string PictureDir() {
  const std::string dir = std::string(KEST_UI_PICTURES) + "/controls";
  std::filesystem::create_directories(dir);
  return dir;
}

class ControlLooks : public user_test::UserTest {};

TEST_F(ControlLooks, EachKindPaintsItsFrameBarsAndStates) {
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.picture);
    HWND host = CreateWindowExW(0, user_test::RecordingClass(), TEXT("Looks"), WS_POPUP | WS_VISIBLE, 100, 50,
                                look.cx + 20, look.cy + 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // Only the buttons show their window title as a caption set here; edits get their text from
    // `fill`. Wrapping cls in Text compares the characters, not the pointers.
    const Text title = Text(look.cls) == kButton ? u"Duplex printing" : u"";
    HWND control = CreateWindowExW(look.exStyle, look.cls, title.c_str(), look.style, 10, 10, look.cx,
                                   look.cy, host, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    // The font goes in before `fill`, so rows are laid out and scrolled by the font that the
    // picture shows.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    if (look.fill) look.fill(control);
    if (look.state == State::kDisabled) EnableWindow(control, FALSE);
    // No pump: the capture paints what is pending.
    const std::string path = PictureDir() + "/" + look.picture + ".png";
    ASSERT_TRUE(platform::testing::WriteWindowPng(host, path));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(control, &update, FALSE)) << "the capture left a paint pending";

    if ((look.exStyle & WS_EX_CLIENTEDGE) != 0) {
      // The sunken edge: shadow outside, dark shadow inside, light at the
      // bottom right.
      RECT r{};
      // GetWindowRect answers in screen coordinates while FramePixel counts from the window's
      // corner, so only differences are used. A 120 by 22 edit has its last pixel at (119, 21).
      GetWindowRect(control, &r);
      EXPECT_EQ(FramePixel(control, 0, 0), Sys(COLOR_3DSHADOW));
      EXPECT_EQ(FramePixel(control, 1, 1), Sys(COLOR_3DDKSHADOW));
      EXPECT_EQ(FramePixel(control, r.right - r.left - 1, r.bottom - r.top - 1), Sys(COLOR_3DHIGHLIGHT));
    }
    // A bar takes its breadth from the client area.
    RECT outer{};
    RECT client{};
    GetWindowRect(control, &outer);
    GetClientRect(control, &client);
    // The edge alone costs a control 4 pixels of width, 2 on each side, which is less than a bar's
    // breadth. With a bar of 17 pixels the loss is 21, so the comparison tells the two apart.
    const bool bar = (outer.right - outer.left) - client.right >= GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(bar, look.vscroll);
    if (look.vscroll) {
      // The bar's down arrow in the middle of its bottom box, inside the edge.
      RECT r{};
      GetWindowRect(control, &r);
      // The arrow box is taken as a square as wide as the bar, and the 2 below is the client edge.
      // For a 120 by 80 control and a bar of 17 the pixel is at x = 120 - 2 - 17 + 8 = 109 and y =
      // 80 - 2 - 17 + 8 = 69.
      const int box = GetSystemMetrics(SM_CXVSCROLL);
      EXPECT_EQ(
          FramePixel(control, r.right - r.left - 2 - box + box / 2, r.bottom - r.top - 2 - box + box / 2),
          Sys(COLOR_BTNTEXT));
      // Its range is the rows, its position the top one.
      SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
      ASSERT_TRUE(GetScrollInfo(control, SB_VERT, &si));
      // nMax is the index of the last row, so nMax + 1 is the number of rows, and nPage is how
      // many fit.
      EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage)) << "the bar has somewhere to go";
      EXPECT_GT(si.nPos, 0) << "the selection at the end scrolled the list";
    }
    // Edits, lists and trees draw nothing but text on their background.
    const Text cls = look.cls;
    const bool textOnly = cls == kEdit || cls == kListBox || cls == WC_TREEVIEWW;
    if (look.greyInk) {
      EXPECT_GT(CountInClient(control, Sys(COLOR_GRAYTEXT)), 0) << "disabled ink is grey";
      if (textOnly) {
        EXPECT_EQ(CountInClient(control, Sys(COLOR_WINDOWTEXT)), 0) << "no text in the enabled colour";
      }
    } else if (textOnly) {
      EXPECT_GT(CountInClient(control, Sys(COLOR_WINDOWTEXT)), 0);
      EXPECT_EQ(CountInClient(control, Sys(COLOR_GRAYTEXT)), 0);
    }
    if (cls == kEdit) {
      // Either cause greys the background, but not the ink: a read-only edit keeps the window text
      // colour, as its greyInk of false says.
      const bool grey = look.state == State::kDisabled || (look.style & ES_READONLY) != 0;
      EXPECT_EQ(platform::testing::WindowPixel(control, 1, 1), Sys(grey ? COLOR_3DFACE : COLOR_WINDOW))
          << "disabled and read-only edits are grey";
    }
    DestroyWindow(host);
  }
}

}  // namespace
