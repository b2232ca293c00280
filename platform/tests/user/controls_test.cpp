// The standard controls as a user and a dialog procedure meet them: edit
// notifications, limits and undo, radio groups, sorted and owner-drawn
// lists, the combo box's pick and cancel orders, scroll bars.
#include "user_test_util.h"

namespace {

using user_test::Log;
using user_test::Notifications;
using user_test::Text;

using user_test::kCopies;
using user_test::kColor;
using user_test::kMono;
using user_test::kList;
using user_test::kCombo;
using user_test::kScroll;

class Controls : public user_test::UserTest {
 protected:
  // The base class is set up first and the log is cleared last, so a test sees the messages it
  // causes itself and not those of creating and showing the dialog.
  void SetUp() override {
    UserTest::SetUp();
    dialog_ = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), nullptr,
                                 user_test::RecordingDialogProc, 0);
    ASSERT_NE(dialog_, nullptr) << GetLastError();
    ShowWindow(dialog_, SW_SHOW);
    Log().clear();
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    UserTest::TearDown();
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  HWND dialog_ = nullptr;
};

Text EditText(HWND edit) {
  return platform::testing::WindowText(edit);
}

TEST_F(Controls, EditNotifiesUpdateThenChangeForEveryChangeOfItsText) {
  HWND edit = Item(kCopies);
  SetWindowTextW(edit, TEXT("12"));
  EXPECT_EQ(Notifications(kCopies), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  Log().clear();
  // The dialog gave the copies field the focus; typing goes in at the caret,
  // which new text leaves at the start.
  EXPECT_EQ(GetFocus(), edit);
  ASSERT_TRUE(platform::testing::TypeText(edit, TEXT("3")));
  EXPECT_EQ(Notifications(kCopies), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(EditText(edit), TEXT("312"));
}

TEST_F(Controls, EditRefusesTypingPastItsLimitAndOtherCharactersThanDigits) {
  HWND edit = Item(kCopies);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  // "1", "2" and "4" go in, each with an EN_CHANGE. "a" is refused as no digit and raises no limit
  // notice; "5" would be the fourth character and gives the one EN_MAXTEXT. Hence the 3 and the 1
  // below.
  ASSERT_TRUE(platform::testing::TypeText(edit, TEXT("12a45")));
  EXPECT_EQ(EditText(edit), TEXT("124"));
  const auto codes = Notifications(kCopies);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 3);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);
  // Text set by the program is not held to the limit.
  SetWindowTextW(edit, TEXT("123456"));
  EXPECT_EQ(EditText(edit), TEXT("123456"));
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
}

TEST_F(Controls, EditUndoRestoresTheLastEdit) {
  HWND edit = Item(kCopies);
  SetWindowTextW(edit, TEXT("10"));
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  // New text leaves the caret at the start, so it is moved to the end; otherwise the typing would
  // give "0510".
  SendMessageW(edit, EM_SETSEL, 2, 2);
  ASSERT_TRUE(platform::testing::TypeText(edit, TEXT("05")));
  EXPECT_EQ(EditText(edit), TEXT("1005"));
  Log().clear();
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(EditText(edit), TEXT("10"));  // the whole run of typing
  EXPECT_EQ(Notifications(kCopies), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));  // and back again
  EXPECT_EQ(EditText(edit), TEXT("1005"));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // TRUE makes the replacement undoable, which the EM_UNDO further down needs. The selection from
  // 0 to -1 covers the whole text, so "7" takes the place of "1005".
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(TEXT("7")));
  EXPECT_EQ(EditText(edit), TEXT("7"));
  // Both start at 9, a place the caret can't have in a text of one character, so a message that
  // fills in nothing fails the checks. The caret ends up behind the "7".
  DWORD start = 9, end = 9;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);
  SendMessageW(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(EditText(edit), TEXT("1005"));
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(EditText(edit), TEXT("1005"));
}

TEST_F(Controls, AReadOnlyEditTakesNoTyping) {
  HWND edit = Item(kCopies);
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  // The typing itself succeeds even though the edit takes nothing, so only the text shows the
  // refusal.
  ASSERT_TRUE(platform::testing::TypeText(edit, TEXT("9")));
  EXPECT_EQ(EditText(edit), TEXT(""));
  EXPECT_NE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(Controls, AutoRadioButtonsOfAGroupUncheckEachOther) {
  ASSERT_TRUE(platform::testing::Click(Item(kColor)));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kColor), static_cast<UINT>(BST_CHECKED));
  ASSERT_TRUE(platform::testing::Click(Item(kMono)));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kMono), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kColor), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(Notifications(kMono), std::vector<WORD>{BN_CLICKED});
  // The arrow keys move the choice inside the group.
  platform::testing::PressKey(Item(kMono), VK_UP);
  EXPECT_EQ(GetFocus(), Item(kColor));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kColor), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kMono), static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(Controls, CheckBoxesStepThroughTheirStates) {
  // afterClicks lists the state after each click in turn, each starting from what the click before
  // left. A new box starts unchecked, so BS_AUTO3STATE goes through checked and indeterminate and
  // is unchecked again at the third click.
  struct Case {
    DWORD style;
    std::vector<UINT> afterClicks;
  };
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},  // the parent decides
  };
  for (const Case& c : cases) {
    HWND box = CreateWindowExW(0, TEXT("Button"), TEXT("x"), WS_CHILD | WS_VISIBLE | c.style, 0, 0, 40, 10,
                               dialog_, reinterpret_cast<HMENU>(500), nullptr, nullptr);
    for (UINT expected : c.afterClicks) {
      platform::testing::Click(box);
      EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected)) << c.style;
    }
    DestroyWindow(box);
  }
}

TEST_F(Controls, ASortedListSortsAndSelectsByCaseInsensitivePrefix) {
  HWND list = Item(kList);
  // The entries come out of order and in mixed case: comparing by character code would put "a4"
  // behind "Letter", while ignoring case puts it second.
  for (const WCHAR* text : {TEXT("Letter"), TEXT("a4"), TEXT("Legal"), TEXT("B5"), TEXT("A3")}) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  std::vector<Text> order;
  for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
    // LB_GETTEXT isn't told the buffer's size, so the buffer must hold the longest entry and its
    // terminator; "Letter" needs 7 of the 32.
    WCHAR text[32];
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    order.emplace_back(text);
  }
  EXPECT_EQ(order, (std::vector<Text>{TEXT("A3"), TEXT("a4"), TEXT("B5"), TEXT("Legal"), TEXT("Letter")}));

  // The search begins behind `start` and wraps round; -1 means from the top. In the sorted list
  // Legal is 3 and Letter is 4, so "LE" from 3 finds 4 and "le" from 4 wraps to 3. "Letters" is
  // longer than the entry it resembles, so it finds nothing.
  struct Case {
    int start;
    const WCHAR* prefix;
    LRESULT found;
  };
  const Case cases[] = {
      {-1, TEXT("le"), 3}, {3, TEXT("LE"), 4},      {4, TEXT("le"), 3},
      {-1, TEXT("b"), 2},  {-1, TEXT("c"), LB_ERR}, {-1, TEXT("Letters"), LB_ERR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, c.start, reinterpret_cast<LPARAM>(c.prefix)), c.found)
        << Text(c.prefix).size() << " from " << c.start;
    if (c.found != LB_ERR) {
      EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.found);
    }
  }
  // A program's selection tells nobody; a user's click does.
  EXPECT_TRUE(Notifications(kList).empty());
  // LBN_SETFOCUS comes first because the click also brings the focus to the list, which it did not
  // have before.
  ASSERT_TRUE(platform::testing::PickListItem(list, 1));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Notifications(kList), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
  EXPECT_EQ(GetFocus(), list);
}

TEST_F(Controls, OwnerDrawnListsAskEachEntrysHeightWithItsData) {
  // Without LBS_HASSTRINGS an owner-drawn list keeps the lParam of LB_ADDSTRING as the entry's
  // data, so 0x1234 needs no string behind it. LBS_OWNERDRAWVARIABLE makes the list ask for a
  // height as each entry is added.
  HWND list = CreateWindowExW(0, TEXT("ListBox"), nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE, 0,
                              0, 100, 100, dialog_, reinterpret_cast<HMENU>(600), nullptr, nullptr);
  user_test::Measured().clear();
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, 0x1234), 0);
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, 0x5678), 1);
  std::vector<std::pair<UINT, ULONG_PTR>> measured;
  for (const MEASUREITEMSTRUCT& mi : user_test::Measured()) {
    EXPECT_EQ(mi.CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(mi.CtlID, 600u);
    measured.emplace_back(mi.itemID, mi.itemData);
  }
  EXPECT_EQ(measured, (std::vector<std::pair<UINT, ULONG_PTR>>{{0, 0x1234}, {1, 0x5678}}));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 0x5678);
  // Cleared so that only the WM_DELETEITEM messages of the destruction are counted, one for each
  // of the two entries.
  Log().clear();
  DestroyWindow(list);
  int deleted = 0;
  for (const auto& m : Log()) deleted += m.message == WM_DELETEITEM ? 1 : 0;
  EXPECT_EQ(deleted, 2);
}

// A tab moves to the first stop past what is drawn: a part wider than its
// column pushes the next part to a later stop instead of drawing over it.
TEST_F(Controls, ATabInAListEntryMovesPastTheTextBeforeIt) {
  // The ink columns of a list's first entry.
  auto inkColumns = [&](const WCHAR* entry) {
    HWND list = CreateWindowExW(0, TEXT("ListBox"), nullptr, WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS, 0, 0, 400,
                                60, dialog_, reinterpret_cast<HMENU>(601), nullptr, nullptr);
    // The eight W's run past the first stop at 8 units, so the tab after them has to go to a later
    // one.
    const INT stops[] = {8, 100};
    SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    UpdateWindow(list);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    std::vector<bool> ink(400, false);
    for (int x = 0; x < 400; ++x)
      for (int y = 0; y < height; ++y)
        ink[x] = ink[x] || platform::testing::WindowPixel(list, x, y) != GetSysColor(COLOR_WINDOW);
    DestroyWindow(list);
    return ink;
  };
  const std::vector<bool> first = inkColumns(TEXT("WWWWWWWW"));
  const std::vector<bool> both = inkColumns(TEXT("WWWWWWWW\tWWWW"));
  int firstEnd = 0;
  for (int x = 0; x < 400; ++x)
    if (first[x]) firstEnd = x;
  // With a first part that ended before the first stop, no stop would be skipped and the checks
  // below would prove nothing.
  ASSERT_GT(firstEnd, 20) << "the first part reaches past the first stop";
  // Stays -1 when the second part adds no ink of its own, and the EXPECT_GT then fails. It also
  // fails when that part is drawn into a gap of the first.
  int secondStart = -1;
  for (int x = 0; x < 400 && secondStart < 0; ++x)
    if (both[x] && !first[x]) secondStart = x;
  EXPECT_GT(secondStart, firstEnd);
  for (int x = 0; x <= firstEnd; ++x) EXPECT_EQ(both[x], first[x]) << "column " << x;
}

// A list's tab stops are dialog template units, which land where the
// dialog's own units do (its base units come from the font the list shows):
// the stops listed, then one every 32 units; a single stop repeats; none
// gives one every 32 units. A list without LBS_USETABSTOPS takes none.
TEST_F(Controls, ListTabStopsAreTheDialogsUnits) {
  // The lists below get the dialog's own font, since MapDialogRect works from it and the two would
  // otherwise measure a unit differently.
  const auto font = static_cast<WPARAM>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, 0u);
  const auto pixels = [&](int units) {
    RECT r{0, 0, units, 0};
    EXPECT_TRUE(MapDialogRect(dialog_, &r));
    return static_cast<int>(r.right);
  };
  // Where each part of the first entry starts, from the first part's start:
  // every part is one "I", so each starts its ink as far into its place.
  const auto partStarts = [&](const std::vector<INT>& stops, bool set, const WCHAR* entry) {
    HWND list = CreateWindowExW(0, TEXT("ListBox"), nullptr, WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS, 0, 0, 400,
                                60, dialog_, reinterpret_cast<HMENU>(602), nullptr, nullptr);
    SendMessageW(list, WM_SETFONT, font, FALSE);
    // Leaving the message out shows the stops a list has from the start. An empty `stops` with
    // `set` true sends a count of zero, which gives the same stops every 32 units.
    if (set) {
      EXPECT_TRUE(SendMessageW(list, LB_SETTABSTOPS, stops.size(), reinterpret_cast<LPARAM>(stops.data())));
    }
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    UpdateWindow(list);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    std::vector<int> starts;
    bool before = false;
    // A part starts where an inked column follows a blank one. "I" has no blank column inside it,
    // so it counts once; a letter with a gap would count twice.
    for (int x = 0; x < 400; ++x) {
      bool ink = false;
      for (int y = 0; y < height && !ink; ++y) ink = platform::testing::WindowPixel(list, x, y) != GetSysColor(COLOR_WINDOW);
      if (ink && !before) starts.push_back(x);
      before = ink;
    }
    DestroyWindow(list);
    std::vector<int> after;
    // Taking off the first start removes the list's left margin and the letter's own, leaving the
    // distance the tabs made. With no ink at all the loop doesn't run, so front() isn't called on
    // an empty vector.
    for (std::size_t i = 1; i < starts.size(); ++i) after.push_back(starts[i] - starts.front());
    return after;
  };
  // Past the last of several stops the next multiple of 32 is used, counted from the start of the
  // entry and not from the last stop: after 100 that is 128, not 132. A single stop of 40 repeats
  // at 80.
  struct Case {
    std::vector<INT> stops;
    bool set;
    const WCHAR* entry;
    std::vector<int> units;  // where the parts after the first start
  } cases[] = {
      {{40, 100}, true, TEXT("I\tI\tI\tI"), {40, 100, 128}},
      {{40}, true, TEXT("I\tI\tI"), {40, 80}},
      {{}, true, TEXT("I\tI\tI"), {32, 64}},
      {{}, false, TEXT("I\tI\tI"), {32, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stops.size() << " stops" << (c.set ? "" : ", none set"));
    std::vector<int> expected;
    for (int units : c.units) expected.push_back(pixels(units));
    EXPECT_EQ(partStarts(c.stops, c.set, c.entry), expected);
  }
  HWND plain = CreateWindowExW(0, TEXT("ListBox"), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, dialog_,
                               reinterpret_cast<HMENU>(603), nullptr, nullptr);
  const INT stop = 40;
  EXPECT_FALSE(SendMessageW(plain, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
  DestroyWindow(plain);
}

TEST_F(Controls, ComboPicksAndCancelsNotifyInTheFixedOrders) {
  HWND combo = Item(kCombo);
  for (const WCHAR* text : {TEXT("A4"), TEXT("Letter"), TEXT("Legal")}) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
  // The cases run in order on one combo box, each from the selection the last one left. Once entry
  // 2 is picked, moving to 0 and cancelling goes back to 2, and CBN_SELCHANGE reports that return;
  // cancelling on 2 itself has nothing to restore, so the code is absent. Picking 2 again still
  // reports it.
  struct Case {
    const char* name;
    bool pick;
    int index;
    std::vector<WORD> codes;
    int selection;
  };
  const Case cases[] = {
      {"pick", true, 2, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, 2},
      {"cancel after moving", false, 0, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_SELCHANGE}, 2},
      {"cancel without moving", false, 2, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 2},
      {"pick of the same entry", true, 2, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    ASSERT_TRUE(c.pick ? platform::testing::PickComboItem(combo, c.index)
                       : platform::testing::CancelComboPick(combo, c.index));
    EXPECT_EQ(Notifications(kCombo), c.codes);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  }
  EXPECT_EQ(platform::testing::WindowText(combo), TEXT("Legal"));
  // -1 starts the search at the top, and case doesn't matter: "let" matches "Letter", entry 1,
  // while "Legal" differs at the third letter.
  EXPECT_EQ(
      SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(TEXT("let"))),
      1);
  EXPECT_EQ(platform::testing::WindowText(combo), TEXT("Letter"));
  // There is no entry 7 among the three, so the call returns CB_ERR and also clears the selection,
  // which was 1.
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Controls, ScrollBarsKeepTheirPositionInsideTheRangeAndReportDrags) {
  HWND bar = Item(kScroll);
  // The position of 500 is cut to 100 - 10 + 1 = 91, the last place where the page still ends
  // inside the range.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 500, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 91);  // the page covers the last ten
  // SetScrollPos returns the position before the call, hence 91; the -3 itself is raised to 0, the
  // low end of the range.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, -3, TRUE), 91);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
  ASSERT_TRUE(platform::testing::DragScrollThumb(bar, 40));
  std::vector<std::pair<WORD, WORD>> seen;
  for (const auto& m : Log()) {
    if (m.message == WM_HSCROLL) {
      EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), bar);
      // The low word is the scroll code. The high word carries the position for the two thumb
      // codes and is 0 for SB_ENDSCROLL.
      seen.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::pair<WORD, WORD>>{
                      {SB_THUMBTRACK, 40}, {SB_THUMBPOSITION, 40}, {SB_ENDSCROLL, 0}}));
  // The parent moves the thumb; the bar does not move itself.
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

}  // namespace
