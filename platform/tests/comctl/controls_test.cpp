// The trackbar, up-down control, tooltips and tree view as a page meets
// them: what their parent hears when a user moves them, and what they keep.
#include <commctrl.h>

#include "comctl_test_util.h"

namespace {

using comctl_test::Log;
using comctl_test::MakeChild;
using comctl_test::NotifyAnswers;
using comctl_test::NotifyCodes;
using comctl_test::Scrolls;
using comctl_test::Text;

class Controls : public comctl_test::ComctlTest {
 protected:
  void SetUp() override {
    ComctlTest::SetUp();
    parent_ = Own(comctl_test::MakeParent());
  }
  HWND parent_ = nullptr;
};

using ScrollList = std::vector<std::pair<int, int>>;

TEST_F(Controls, TrackbarDragTellsEveryStepThenTheEnd) {
  HWND bar = MakeChild(parent_, TRACKBAR_CLASSW, 0, 1097);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(-10, 10));
  SendMessageW(bar, TBM_SETPAGESIZE, 0, 5);
  SendMessageW(bar, TBM_SETPOS, TRUE, 3);
  EXPECT_TRUE(Log().empty());  // the program's moves tell nobody
  ASSERT_TRUE(platform::testing::DragTrackbar(bar, {4, -2, 99}));
  EXPECT_EQ(Scrolls(WM_HSCROLL), (ScrollList{{TB_THUMBTRACK, 4},
                                             {TB_THUMBTRACK, -2},
                                             {TB_THUMBTRACK, 10},
                                             {TB_THUMBPOSITION, 10},
                                             {TB_ENDTRACK, 0}}));
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 10);
  EXPECT_EQ(Log().back().lParam, reinterpret_cast<LPARAM>(bar));
  Log().clear();
  ASSERT_TRUE(platform::testing::StepTrackbar(bar, TB_PAGEUP));
  EXPECT_EQ(Scrolls(WM_HSCROLL), (ScrollList{{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_EQ(platform::testing::ReadTrackbar(bar)->position, 5);
}

TEST_F(Controls, VerticalTrackbarTalksInVScroll) {
  HWND bar = MakeChild(parent_, TRACKBAR_CLASSW, TBS_VERT, 5);
  ASSERT_TRUE(platform::testing::StepTrackbar(bar, TB_LINEDOWN));
  EXPECT_EQ(Scrolls(WM_VSCROLL), (ScrollList{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_TRUE(Scrolls(WM_HSCROLL).empty());
}

TEST_F(Controls, UpDownRangeIsMaximumInTheLowWordAndItsEndsStillNotify) {
  HWND edit = MakeChild(parent_, TEXT("EDIT"), 0, 1028);
  HWND spin = MakeChild(parent_, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 1029);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(12, 3));  // maximum 12, minimum 3
  SendMessageW(spin, UDM_SETPOS, 0, MAKELPARAM(11, 0));
  EXPECT_EQ(platform::testing::WindowText(edit), TEXT("11"));
  auto state = platform::testing::ReadUpDown(spin);
  EXPECT_EQ(state->lower, 3);
  EXPECT_EQ(state->upper, 12);

  ASSERT_TRUE(platform::testing::PressUpDown(spin, true));
  ASSERT_TRUE(platform::testing::PressUpDown(spin, true));  // at 12 already
  EXPECT_EQ(NotifyCodes(), (std::vector<UINT>{UDN_DELTAPOS, UDN_DELTAPOS}));
  EXPECT_EQ(
      Scrolls(WM_VSCROLL),
      (ScrollList{{SB_THUMBPOSITION, 12}, {SB_ENDSCROLL, 12}, {SB_THUMBPOSITION, 12}, {SB_ENDSCROLL, 12}}));
  EXPECT_EQ(platform::testing::WindowText(edit), TEXT("12"));
  // The buddy's typed number is where the next step starts.
  SetWindowTextW(edit, TEXT("5"));
  Log().clear();
  ASSERT_TRUE(platform::testing::PressUpDown(spin, false));
  EXPECT_EQ(Scrolls(WM_VSCROLL).front(), std::make_pair(static_cast<int>(SB_THUMBPOSITION), 4));
  EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 4);
  // A parent that refuses the step keeps the position.
  Log().clear();
  NotifyAnswers().push_back({UDN_DELTAPOS, TRUE});
  ASSERT_TRUE(platform::testing::PressUpDown(spin, false));
  EXPECT_EQ(Scrolls(WM_VSCROLL), (ScrollList{{SB_ENDSCROLL, 4}}));
  // A buddy that shows no number reports the error in the high word.
  SetWindowTextW(edit, TEXT("x"));
  EXPECT_NE(HIWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 0);
}

TEST_F(Controls, UpDownDefaultRangeRunsDownwardAndWrapsWhenAsked) {
  HWND spin = MakeChild(parent_, UPDOWN_CLASSW, UDS_WRAP, 9);
  // Windows' default range is 100 (lower) to 0 (upper): up moves toward 0.
  SendMessageW(spin, UDM_SETPOS, 0, 1);
  platform::testing::PressUpDown(spin, true);
  EXPECT_EQ(platform::testing::ReadUpDown(spin)->position, 0);
  platform::testing::PressUpDown(spin, true);
  EXPECT_EQ(platform::testing::ReadUpDown(spin)->position, 100);  // wrapped
  EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
}

TEST_F(Controls, AnAutoBuddyIsTheWindowMadeBeforeAndSharesItsWidth) {
  HWND edit = MakeChild(parent_, TEXT("EDIT"), 0, 1501, 10, 10, 80, 20);
  HWND spin =
      MakeChild(parent_, UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 1502, 0, 0, 16, 20);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), edit);
  RECT e{};
  RECT s{};
  GetWindowRect(edit, &e);
  GetWindowRect(spin, &s);
  EXPECT_EQ(e.right - e.left, 64);
  EXPECT_EQ(s.left, e.right);
  EXPECT_EQ(s.top, e.top);
  // The position is shown with thousands grouped unless UDS_NOTHOUSANDS.
  SendMessageW(spin, UDM_SETRANGE32, 0, 5000);
  SendMessageW(spin, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(platform::testing::WindowText(edit), TEXT("1,234"));
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1234);
  EXPECT_FALSE(error);
}

// ---- painting: arrows, channel and thumb in the system colours --------------------

COLORREF Pixel(HWND w, int x, int y) {
  return platform::testing::WindowPixel(w, x, y);
}

TEST_F(Controls, AnUpDownPaintsTwoRaisedArrowBoxes) {
  struct Case {
    DWORD style;
    int cx, cy;
    POINT firstInk, firstFace;    // inside the first arrow's base row / outside its tip
    POINT secondInk, secondFace;  // the same for the second arrow
  };
  // 16 x 24: up in the top half (tip at y 4, base row at y 8), down below
  // (base at y 16, tip at y 20); UDS_HORZ turns both a quarter.
  const Case cases[] = {
      {0, 16, 24, {5, 8}, {5, 4}, {5, 16}, {5, 20}},
      {UDS_HORZ, 24, 16, {8, 5}, {4, 5}, {16, 5}, {20, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND spin = MakeChild(parent_, UPDOWN_CLASSW, c.style, 7, 10, 10, c.cx, c.cy);
    platform::testing::PumpMessages();
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    EXPECT_EQ(Pixel(spin, c.firstInk.x, c.firstInk.y), ink);
    EXPECT_EQ(Pixel(spin, c.firstFace.x, c.firstFace.y), face);
    EXPECT_EQ(Pixel(spin, c.secondInk.x, c.secondInk.y), ink);
    EXPECT_EQ(Pixel(spin, c.secondFace.x, c.secondFace.y), face);
    // Raised: light top-left edge, dark bottom-right edge of each box.
    EXPECT_EQ(Pixel(spin, 0, 0), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(Pixel(spin, c.cx - 1, c.cy - 1), GetSysColor(COLOR_3DDKSHADOW));
    EnableWindow(spin, FALSE);
    platform::testing::PumpMessages();
    EXPECT_EQ(Pixel(spin, c.firstInk.x, c.firstInk.y), GetSysColor(COLOR_GRAYTEXT));
    DestroyWindow(spin);
  }
}

TEST_F(Controls, ATrackbarPaintsItsChannelAndTheThumbAtThePosition) {
  // Without ticks the thumb's band is the whole breadth.
  HWND bar = MakeChild(parent_, TRACKBAR_CLASSW, TBS_NOTICKS, 8, 10, 10, 100, 20);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  SendMessageW(bar, TBM_SETPOS, TRUE, 50);
  platform::testing::PumpMessages();
  // The channel runs from x 7 to 93 around y 10; the thumb is 10 wide around
  // the position's point.
  EXPECT_EQ(Pixel(bar, 20, 10), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(bar, 20, 8), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(Pixel(bar, 20, 4), GetSysColor(COLOR_3DFACE));   // beside the channel
  EXPECT_EQ(Pixel(bar, 50, 10), GetSysColor(COLOR_3DFACE));  // the thumb covers it
  EXPECT_EQ(Pixel(bar, 45, 5), GetSysColor(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(Pixel(bar, 54, 5), GetSysColor(COLOR_3DDKSHADOW));
  // A key moves the thumb to the start: the channel shows where it was.
  platform::testing::StepTrackbar(bar, TB_TOP);
  EXPECT_EQ(Pixel(bar, 50, 10), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(bar, 2, 5), GetSysColor(COLOR_3DHIGHLIGHT));
  // TBS_VERT: the same across.
  HWND column = MakeChild(parent_, TRACKBAR_CLASSW, TBS_VERT | TBS_NOTICKS, 9, 150, 10, 20, 100);
  SendMessageW(column, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  SendMessageW(column, TBM_SETPOS, TRUE, 10);
  platform::testing::PumpMessages();
  EXPECT_EQ(Pixel(column, 10, 20), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Pixel(column, 5, 88), GetSysColor(COLOR_3DHIGHLIGHT));  // the thumb's top edge at 93 - 5
}

// The tick marks: both ends always, TBM_SETTIC's tics, TBS_AUTOTICKS's
// every n-th value, on the side the style names (below or right by default),
// the thumb and channel moved aside to leave them room; grey when disabled.
TEST_F(Controls, ATrackbarPaintsItsTicksOnTheSideItsStyleNames) {
  // A 100 x 20 bar over 0-10: value v sits at x 7 + 86 v / 10; ticks below
  // take rows 15-17, ticks above rows 1-3.
  struct Case {
    const char* name;
    DWORD style;
    bool disabled;
    bool above, below;  // where the end ticks show
    bool middle;        // whether value 5 carries a tick
  };
  const Case cases[] = {
      {"default", 0, false, false, true, false},
      {"auto ticks every 5", TBS_AUTOTICKS, false, false, true, true},
      {"top", TBS_TOP, false, true, false, false},
      {"both", TBS_BOTH, false, true, true, false},
      {"no ticks", TBS_NOTICKS | TBS_AUTOTICKS, false, false, false, false},
      {"disabled", 0, true, false, true, false},
  };
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND bar = MakeChild(parent_, TRACKBAR_CLASSW, c.style, 8, 10, 10, 100, 20);
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
    SendMessageW(bar, TBM_SETTICFREQ, 5, 0);
    SendMessageW(bar, TBM_SETPOS, TRUE, 2);
    if (c.disabled) EnableWindow(bar, FALSE);
    platform::testing::PumpMessages();
    const COLORREF ink = GetSysColor(c.disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    for (int x : {7, 93}) {
      EXPECT_EQ(Pixel(bar, x, 16), c.below ? ink : face) << x;
      EXPECT_EQ(Pixel(bar, x, 2), c.above ? ink : face) << x;
    }
    EXPECT_EQ(Pixel(bar, 50, c.above ? 2 : 16), c.middle ? ink : face);
    EXPECT_EQ(Pixel(bar, 30, c.above ? 2 : 16), face);  // between ticks
    DestroyWindow(bar);
  }
  // A tic set by hand, on a vertical bar: its ticks lie right of the channel.
  HWND column = MakeChild(parent_, TRACKBAR_CLASSW, TBS_VERT, 9, 150, 10, 20, 100);
  SendMessageW(column, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  SendMessageW(column, TBM_SETTIC, 0, 3);
  platform::testing::PumpMessages();
  EXPECT_EQ(Pixel(column, 16, 33), GetSysColor(COLOR_BTNTEXT));  // 7 + 86 * 3 / 10
  EXPECT_EQ(Pixel(column, 16, 93), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(Pixel(column, 16, 50), face);
  EXPECT_EQ(Pixel(column, 2, 33), face);
  // The channel runs in the middle of what the ticks leave: x 6-10 of 0-16.
  EXPECT_EQ(Pixel(column, 6, 60), GetSysColor(COLOR_3DSHADOW));
}

TEST_F(Controls, HelpersRefuseHiddenAndDisabledControls) {
  HWND bar = MakeChild(parent_, TRACKBAR_CLASSW, 0, 1);
  HWND spin = MakeChild(parent_, UPDOWN_CLASSW, 0, 2);
  EnableWindow(bar, FALSE);
  ShowWindow(spin, SW_HIDE);
  EXPECT_FALSE(platform::testing::DragTrackbar(bar, {5}));
  EXPECT_FALSE(platform::testing::StepTrackbar(bar, TB_LINEUP));
  EXPECT_FALSE(platform::testing::PressUpDown(spin, true));
  EnableWindow(parent_, FALSE);
  EnableWindow(bar, TRUE);
  EXPECT_FALSE(platform::testing::DragTrackbar(bar, {5}));
  EXPECT_TRUE(Log().empty());
}

TEST_F(Controls, TooltipsListTheirToolsWithTextAndRectangle) {
  HWND combo = MakeChild(parent_, TEXT("COMBOBOX"), 0, 1350);
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 256);
  TOOLINFOW ti{};
  ti.cbSize = 64;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent_;
  ti.uId = reinterpret_cast<UINT_PTR>(combo);
  ti.lpszText = const_cast<LPWSTR>(TEXT("first"));
  EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  TOOLINFOW panel{};
  panel.cbSize = 64;
  panel.uFlags = TTF_SUBCLASS;
  panel.hwnd = parent_;
  panel.uId = 7004;
  panel.lpszText = const_cast<LPWSTR>(TEXT(""));
  EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&panel)));
  panel.rect = RECT{36, 0, 68, 32};
  SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&panel));
  panel.lpszText = const_cast<LPWSTR>(TEXT("Copies: 2"));
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&panel));
  TOOLINFOW tooShort = ti;
  tooShort.cbSize = 40;
  EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tooShort)));

  const auto tools = platform::testing::ListTools(tip);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].id, reinterpret_cast<UINT_PTR>(combo));
  EXPECT_EQ(tools[0].flags, 17u);
  EXPECT_EQ(tools[0].text, TEXT("first"));
  EXPECT_EQ(tools[1].id, 7004u);
  EXPECT_EQ(tools[1].text, TEXT("Copies: 2"));
  EXPECT_EQ(tools[1].rect.left, 36);
  EXPECT_EQ(tools[1].rect.bottom, 32);
  EXPECT_EQ(platform::testing::TooltipMaxWidth(tip), 256);
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

  WCHAR text[80] = {};
  TOOLINFOW query{};
  query.cbSize = 64;
  query.hwnd = parent_;
  query.uId = 7004;
  query.lpszText = text;
  EXPECT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&query)));
  EXPECT_EQ(Text(text), TEXT("Copies: 2"));
  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&query));
  EXPECT_EQ(platform::testing::ListTools(tip).size(), 1u);
  DestroyWindow(tip);
}

HTREEITEM Add(HWND tree, HTREEITEM parent, const WCHAR* text, LPARAM param, HTREEITEM after = TVI_LAST) {
  TVINSERTSTRUCTW is{};
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_PARAM;
  is.item.pszText = const_cast<LPWSTR>(text);
  is.item.lParam = param;
  return TreeView_InsertItem(tree, &is);
}

TEST_F(Controls, TreeViewInsertsListsExpandsAndClears) {
  HWND tree = MakeChild(parent_, WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES, 1759, 0, 0, 200, 200);
  HTREEITEM paper = Add(tree, TVI_ROOT, TEXT("Paper"), 1);
  HTREEITEM size = Add(tree, paper, TEXT("* Size : A4"), 8);
  Add(tree, paper, TEXT("Source : Auto"), 9, TVI_FIRST);
  HTREEITEM layout = Add(tree, TVI_ROOT, TEXT("Layout"), 2);
  Add(tree, layout, TEXT("b"), 0, TVI_SORT);
  Add(tree, layout, TEXT("A"), 0, TVI_SORT);
  EXPECT_EQ(TreeView_GetCount(tree), 6u);
  EXPECT_EQ(TreeView_GetRoot(tree), paper);
  EXPECT_NE(TreeView_GetChild(tree, paper), size);  // "Source" went first
  EXPECT_EQ(TreeView_GetParent(tree, size), paper);

  // The first expansion is asked for and told; a later one through the
  // message is not.
  EXPECT_TRUE(TreeView_Expand(tree, paper, TVE_EXPAND));
  EXPECT_EQ(NotifyCodes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  Log().clear();
  TreeView_Expand(tree, paper, TVE_COLLAPSE);
  TreeView_Expand(tree, paper, TVE_EXPAND);
  EXPECT_TRUE(NotifyCodes().empty());
  EXPECT_FALSE(TreeView_Expand(tree, size, TVE_EXPAND));  // nothing to expand

  auto items = platform::testing::ListTreeItems(tree);
  ASSERT_EQ(items.size(), 6u);
  const std::vector<std::pair<int, Text>> shape = {{0, TEXT("Paper")},       {1, TEXT("Source : Auto")},
                                                   {1, TEXT("* Size : A4")}, {0, TEXT("Layout")},
                                                   {1, TEXT("A")},           {1, TEXT("b")}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].depth, shape[i].first);
    EXPECT_EQ(items[i].text, shape[i].second);
  }
  EXPECT_TRUE(items[0].expanded);
  EXPECT_FALSE(items[3].expanded);
  EXPECT_EQ(items[2].param, 8);

  // Selecting an item inside a collapsed one expands the way to it.
  Log().clear();
  ASSERT_TRUE(TreeView_SelectItem(tree, TreeView_GetChild(tree, layout)));
  EXPECT_TRUE(platform::testing::ListTreeItems(tree)[3].expanded);
  EXPECT_EQ(NotifyCodes(),
            (std::vector<UINT>{TVN_SELCHANGINGW, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGEDW}));

  Log().clear();
  EXPECT_TRUE(TreeView_DeleteAllItems(tree));
  EXPECT_EQ(TreeView_GetCount(tree), 0u);
  EXPECT_TRUE(platform::testing::ListTreeItems(tree).empty());
  const auto codes = NotifyCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TVN_DELETEITEMW), 6);
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
}

TEST_F(Controls, TreeViewUserClicksSelectAndToggle) {
  HWND tree = MakeChild(parent_, WC_TREEVIEWW, TVS_HASBUTTONS, 1759, 0, 0, 200, 200);
  HTREEITEM group = Add(tree, TVI_ROOT, TEXT("Group"), 1);
  HTREEITEM leaf = Add(tree, group, TEXT("Leaf"), 2);
  EXPECT_FALSE(platform::testing::ClickTreeItem(tree, leaf));  // inside a collapsed item
  ASSERT_TRUE(platform::testing::ToggleTreeItem(tree, group));
  ASSERT_TRUE(platform::testing::ToggleTreeItem(tree, group));
  ASSERT_TRUE(platform::testing::ToggleTreeItem(tree, group));
  // A person's clicks are always told.
  EXPECT_EQ(NotifyCodes().size(), 6u);
  Log().clear();
  NotifyAnswers().push_back({TVN_SELCHANGINGW, TRUE});
  EXPECT_TRUE(platform::testing::ClickTreeItem(tree, leaf));
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);  // the parent refused
  EXPECT_TRUE(platform::testing::ClickTreeItem(tree, leaf));
  EXPECT_EQ(TreeView_GetSelection(tree), leaf);
  EXPECT_EQ(NotifyCodes().back(), TVN_SELCHANGEDW);
}

// ---- tree view painting ----------------------------------------------------------

// How many pixels of `colour` the rectangle holds.
int CountPixels(HWND w, const RECT& r, COLORREF colour) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) count += Pixel(w, x, y) == colour ? 1 : 0;
  }
  return count;
}

TEST_F(Controls, ATreeViewPaintsIndentedTextsButtonsAndTheSelection) {
  HWND tree = MakeChild(parent_, WC_TREEVIEWW, TVS_HASBUTTONS, 1759, 0, 0, 200, 100);
  HTREEITEM open = Add(tree, TVI_ROOT, TEXT("Open"), 1);
  HTREEITEM leaf = Add(tree, open, TEXT("Leaf"), 2);
  HTREEITEM closed = Add(tree, TVI_ROOT, TEXT("Closed"), 3);
  Add(tree, closed, TEXT("Hidden"), 4);
  Add(tree, TVI_ROOT, TEXT("Plain"), 5);
  TreeView_Expand(tree, open, TVE_EXPAND);
  platform::testing::PumpMessages();
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF frame = GetSysColor(COLOR_3DSHADOW);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);

  // Rows of 16 pixels; the 9-pixel box sits in the 19-pixel column in front
  // of the text: a minus for an expanded item, a plus for a collapsed one,
  // nothing for an item without children.
  struct Row {
    int top;
    bool button;
    bool plus;
  };
  const Row rows[] = {{0, true, false}, {16, false, false}, {32, true, true}, {48, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.top);
    EXPECT_EQ(Pixel(tree, 5, r.top + 3), r.button ? frame : window);
    EXPECT_EQ(Pixel(tree, 9, r.top + 7), r.button ? ink : window);
    EXPECT_EQ(Pixel(tree, 9, r.top + 5), r.plus ? ink : window);
  }
  // Each text starts one indent further per level: the root texts at 19, the
  // child's at 38, so the child row is blank where its parent's text stands.
  EXPECT_GT(CountPixels(tree, RECT{19, 0, 60, 16}, ink), 10);
  EXPECT_EQ(CountPixels(tree, RECT{0, 16, 38, 32}, ink), 0);
  EXPECT_GT(CountPixels(tree, RECT{38, 16, 80, 32}, ink), 10);
  // The collapsed item's child is not painted: nothing below the last row.
  EXPECT_EQ(CountPixels(tree, RECT{0, 64, 200, 100}, ink), 0);

  // The selection is highlighted behind its text only, while the tree has
  // the focus or keeps it shown.
  SetFocus(tree);
  TreeView_SelectItem(tree, leaf);
  platform::testing::PumpMessages();
  EXPECT_EQ(Pixel(tree, 39, 17), highlight);
  EXPECT_GT(CountPixels(tree, RECT{38, 16, 80, 32}, GetSysColor(COLOR_HIGHLIGHTTEXT)), 10);
  EXPECT_EQ(Pixel(tree, 190, 20), window);
  SetFocus(parent_);
  platform::testing::PumpMessages();
  EXPECT_EQ(Pixel(tree, 39, 17), window);
  SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | TVS_SHOWSELALWAYS);
  InvalidateRect(tree, nullptr, TRUE);
  platform::testing::PumpMessages();
  EXPECT_EQ(Pixel(tree, 39, 17), highlight);

  // All four rows fit: the tree has no bar and does not scroll.
  EXPECT_EQ(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL, 0);
  TreeView_Select(tree, closed, TVGN_FIRSTVISIBLE);
  EXPECT_EQ(TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE), open);

  // Two rows high, it overflows: a bar shows, and scrolled the first visible
  // item is painted in the top row.
  SetWindowPos(tree, nullptr, 0, 0, 200, 32, SWP_NOMOVE | SWP_NOZORDER);
  TreeView_Select(tree, closed, TVGN_FIRSTVISIBLE);
  platform::testing::PumpMessages();
  EXPECT_NE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE), closed);
  EXPECT_EQ(Pixel(tree, 9, 5), ink);  // the plus of "Closed"
  // Selecting an item above the top scrolls back to it; the last item, below
  // the last row, scrolls into the bottom row.
  TreeView_SelectItem(tree, open);
  EXPECT_EQ(TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE), open);
  HTREEITEM plain = TreeView_GetNextSibling(tree, closed);
  TreeView_SelectItem(tree, plain);
  EXPECT_EQ(TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE), closed);
}

}  // namespace
