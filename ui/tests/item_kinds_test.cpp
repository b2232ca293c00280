// Check boxes, radio groups, scroll bars, trackbars, up-down controls,
// statics, choice descriptions, choice icons and the conflict-state item on
// a page that holds every item kind, played as a user plays it; values are
// read back through the data manager.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>
#include <platform/testing_storage.h>

#include <vector>

#include "item_kinds_env.h"

namespace item_kinds_test {

using namespace item_kinds_env;

// Opens a property sheet over a fixture model, moves its controls and compares what each shows
// with the setting behind it. A fixture test first prepares settings or `state`, then RunPage
// opens the page and hands it to the test's lambda, and the sheet is cancelled afterwards. Inside
// the lambda the `pt` helpers play the user, Current reads the stored value, and a PageContext
// lets a test call one handler directly with a chosen message. A failed ASSERT leaves only the
// lambda, so RunPage carries on. The callback globals outlive a test, so TearDown resets them.
constexpr DWORD kDuplexOff = 1;
constexpr DWORD kDuplexLong = 2;

// A context of the open page for calling its behaviours directly.
struct PageContext : WindowContext {
  // The window type stays PG_TYPE_PAGE, so the base takes the page's parent, the sheet, as owner.
  // Pass the message the handler is about to get, because the context carries it too. Keep the
  // object inside the lambda: it needs the open page, and its destructor frees the buffer of ids.
  explicit PageContext(HWND page, UINT uMessage = PG_MSG_REFRESH) : WindowContext(page, kWindow, uMessage) {}
};

// Looks up the record the page itself was built from, so a direct handler call works on the same
// bindings as the dispatcher. An id outside kPageItems gives nullptr, which the callers here pass
// on unchecked; use it with ids of the table only.
const CtrlInfo* ItemOf(INT nControlId) {
  for (const CtrlInfo& item : kPageItems)
    if (item.nControlId == nControlId) return &item;
  return nullptr;
}

// Only BST_CHECKED counts; an indeterminate button reads as not checked.
bool Checked(HWND page, INT id) {
  return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

bool Enabled(HWND page, INT id) {
  return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

// IsWindowVisible also looks at the parents, so this is true only while the page and its sheet are
// shown as well.
bool Visible(HWND page, INT id) {
  return IsWindowVisible(GetDlgItem(page, id)) != FALSE;
}

WText Text(HWND page, INT id) {
  return pt::WindowText(GetDlgItem(page, id));
}

class ItemKindsTest : public ItemKindsEnv {
 protected:
  // Hides the inherited name and forwards to it. The tests call it before RunPage, so that the
  // sheet opens with the value already in place.
  void Set(WORD wId, DWORD dwValue) { ItemKindsEnv::Set(wId, dwValue); }
};

// ---- check boxes and choice descriptions -----------------------------------------

TEST_F(ItemKindsTest, ACheckBoxTicksEntryZeroAndAClickWritesTheEntryItsTickNames) {
  RunPage([&](HWND, HWND page) {
    // Entry 0 of this setting holds the value 1 and is the ticked one; entry 1 holds 0. The first
    // click therefore writes 1 and the second writes 0.
    EXPECT_FALSE(Checked(page, kTonerCheck)) << "the model's default is entry 1, off";
    EXPECT_EQ(Text(page, kTonerDescription), WText(W(u"Full toner coverage")));
    ASSERT_TRUE(pt::ClickDlgItem(page, kTonerCheck));
    EXPECT_TRUE(Checked(page, kTonerCheck));
    EXPECT_EQ(Current(kTonerSave), 1);
    // The description follows the check box's setting and shows the text
    // behind the choice's carriage return.
    EXPECT_EQ(Text(page, kTonerDescription), WText(W(u"Lighter pages that use less toner")));
    ASSERT_TRUE(pt::ClickDlgItem(page, kTonerCheck));
    EXPECT_FALSE(Checked(page, kTonerCheck));
    EXPECT_EQ(Current(kTonerSave), 0);
  });
}

// The two entries hold 1 and 0, so 7 matches neither. Showing the box must not repair the value;
// only a click may replace it.
TEST_F(ItemKindsTest, ACheckBoxShowsAValueOfNeitherEntryUntickedAndKeepsItUntilClicked) {
  Set(kTonerSave, 7);
  RunPage([&](HWND, HWND page) {
    EXPECT_FALSE(Checked(page, kTonerCheck));
    EXPECT_EQ(Current(kTonerSave), 7);
    // A refresh shows it again the same way and writes nothing.
    PageContext refresh(page);
    CTL_HandleCheckBox(&refresh.context, PG_MSG_REFRESH, 0, 0, ItemOf(kTonerCheck), nullptr);
    EXPECT_EQ(Current(kTonerSave), 7);
    ASSERT_TRUE(pt::ClickDlgItem(page, kTonerCheck));
    // The click ticks the box, and a ticked box writes entry 0's value. The result is 1 whatever
    // odd value stood there before.
    EXPECT_EQ(Current(kTonerSave), 1);
  });
}

// Calls the handler directly to tell its two answers apart: 1 for a notification it leaves alone,
// 0 for a click it has dealt with.
TEST_F(ItemKindsTest, ACheckBoxAnswersOtherNotificationsWithOneAndWritesNothing) {
  RunPage([&](HWND, HWND page) {
    PageContext command(page, WM_COMMAND);
    // BM_SETCHECK ticks the box without sending BN_CLICKED, so control and setting now differ.
    // That lets the next calls show which notification makes the handler write.
    SendDlgItemMessageW(page, kTonerCheck, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(CTL_HandleCheckBox(&command.context, WM_COMMAND, MAKEWPARAM(kTonerCheck, BN_SETFOCUS), 0,
                                 ItemOf(kTonerCheck), nullptr),
              1);
    EXPECT_EQ(Current(kTonerSave), 0);
    EXPECT_EQ(CTL_HandleCheckBox(&command.context, WM_COMMAND, MAKEWPARAM(kTonerCheck, BN_CLICKED), 0,
                                 ItemOf(kTonerCheck), nullptr),
              0);
    EXPECT_EQ(Current(kTonerSave), 1);
    // After a write the context carries a result of 1, and its buffer starts with the id of the
    // changed setting, which is how other items bound to it get refreshed.
    EXPECT_EQ(command.context.nResult, 1);
    EXPECT_EQ(command.Buffer().front(), kTonerSave);
  });
}

// A range is a single entry, so there is only one description to show. This description item
// follows its own setting, unlike the toner one, which names the check box as the control to
// follow.
TEST_F(ItemKindsTest, AChoiceDescriptionOfARangeShowsEntryZerosDescriptionWhateverTheValue) {
  RunPage([&](HWND, HWND page) {
    EXPECT_EQ(Text(page, kWeightDescription), WText(W(u"From the lightest letters")));
    // The bar counts from 0 while the setting starts at -10, so position 17 stores 17 - 10 = 7.
    ASSERT_TRUE(pt::DragScrollThumb(GetDlgItem(page, kWeightBar), 17));
    EXPECT_EQ(Current(kFontWeight), 7);
    EXPECT_EQ(Text(page, kWeightDescription), WText(W(u"From the lightest letters")));
  });
}

// ---- radio groups --------------------------------------------------------------------

TEST_F(ItemKindsTest, ARadioButtonWritesItsChoiceAndTheOthersFollow) {
  // The buttons stand for the choices in the order of kRadioIds: off is 1, long edge 2, short edge
  // 3. All three are bound to the same setting, so one write has to move the tick on the other two
  // as well.
  RunPage([&](HWND, HWND page) {
    EXPECT_TRUE(Checked(page, kRadioOff));
    ASSERT_TRUE(pt::ClickDlgItem(page, kRadioShort));
    EXPECT_EQ(Current(kDuplex), 3);
    EXPECT_TRUE(Checked(page, kRadioShort));
    EXPECT_FALSE(Checked(page, kRadioOff));
    EXPECT_FALSE(Checked(page, kRadioLong));
    ASSERT_TRUE(pt::ClickDlgItem(page, kRadioLong));
    EXPECT_EQ(Current(kDuplex), 2);
    EXPECT_TRUE(Checked(page, kRadioLong));
    EXPECT_FALSE(Checked(page, kRadioShort));
  });
}

// A conflict belongs to a single choice here, not to the setting. The off button must stay usable,
// or the user could not be shown a valid choice in the group.
TEST_F(ItemKindsTest, AButtonWhoseChoiceConflictsIsDisabledWhileTheGroupStaysEnabled) {
  Set(kPaperSize, kEnvelopeDl);  // 2-sided printing is refused with an envelope (code 15)
  RunPage([&](HWND s, HWND page) {
    EXPECT_TRUE(Enabled(page, kRadioOff));
    EXPECT_FALSE(Enabled(page, kRadioLong));
    EXPECT_FALSE(Enabled(page, kRadioShort));
    EXPECT_TRUE(Visible(page, kRadioLong));
    EXPECT_TRUE(pt::WriteWindowPng(s, PicturePath("item_kinds_envelope.png")));
    // The whole setting disabled (1) disables every button.
    ASSERT_TRUE(PG_SetSettingState(page, kDuplex, PG_STATE_DISABLED));
    PageContext refresh(page);
    // One item is enough to name the group: the spec lists the three ids, and the call updates
    // each of them. This includes the off button, which was still enabled a moment ago.
    ASSERT_TRUE(CTL_ShowRadioGroup(&refresh.context, ItemOf(kRadioOff), &kRadioSpec, TRUE));
    for (INT id : kRadioIds) EXPECT_FALSE(Enabled(page, id)) << id;
  });
}

// The click itself succeeds; it is the write behind it that is refused. The buttons must then be
// shown again from the stored value, otherwise the tick would stay on a choice that was never
// saved.
TEST_F(ItemKindsTest, ARefusedRadioChangeShowsEveryButtonAgain) {
  RunPage([&](HWND, HWND page) {
    // While the sheet judges another change, a new one is refused.
    state.dwBusy = 1;
    ASSERT_TRUE(pt::ClickDlgItem(page, kRadioLong));
    // The flag sits in the `state` shared with the open sheet, so it is cleared before the sheet
    // is closed.
    state.dwBusy = 0;
    EXPECT_EQ(Current(kDuplex), static_cast<INT>(kDuplexOff));
    EXPECT_TRUE(Checked(page, kRadioOff));
    EXPECT_FALSE(Checked(page, kRadioLong));
  });
}

// ---- scroll bars -------------------------------------------------------------------

TEST_F(ItemKindsTest, AScrollBarOverANegativeRangeStartsAtPositionZeroAndMovesByCode) {
  RunPage([&](HWND, HWND page) {
    HWND bar = GetDlgItem(page, kWeightBar);
    // Both start at -1, a value the bar must not report, so a call that leaves them untouched
    // fails the comparison with 0 and 20.
    INT low = -1;
    INT high = -1;
    GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 20);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(Current(kFontWeight), -10);
    // Position 5 is -10 + 5 = -5, the value the first row of the table starts from.
    ASSERT_TRUE(pt::DragScrollThumb(bar, 5));
    EXPECT_EQ(Current(kFontWeight), -5);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
    struct Case {
      int code;
      INT expected;
    };
    // Direction 0: up raises the value; the page step is 5.
    const Case cases[] = {{SB_LINEUP, -4},  {SB_LINEDOWN, -5}, {SB_PAGEUP, 0},  {SB_PAGEDOWN, -5},
                          {SB_TOP, 10},     {SB_LINEUP, 10},   {SB_BOTTOM, -10}, {SB_LINEDOWN, -10},
                          {SB_PAGEUP, -5}};
    // The rows build on each other, so their order matters. From -5, line up gives -4 and line
    // down -5 again; page up adds 5 and gives 0. A second step up at 10, or down at -10, stays at
    // the limit. Position and value must always differ by 10.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.code);
      ASSERT_TRUE(pt::Scroll(bar, c.code));
      EXPECT_EQ(Current(kFontWeight), c.expected);
      EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.expected + 10);
    }
  });
}

// Covers the other direction with a local spec, since the page's own bar uses direction 0. Calling
// CTL_OnScroll directly also makes its answer visible: 0 for a code it acts on, 1 for one it
// ignores.
TEST_F(ItemKindsTest, AScrollBarWhoseDownRaisesSwapsEachPairAndAnswersOneForOtherCodes) {
  RunPage([&](HWND, HWND page) {
    const ScrollSpec downRaises = {1, 4};
    struct Case {
      WORD code;
      INT answer;
      INT expected;
    };
    // The setting starts at its minimum, -10, and the page step is 4. Line down gives -9, line up
    // returns to -10, page down gives -6, and bottom now means the maximum, 10. SB_ENDSCROLL
    // leaves the -10 of the row before.
    const Case cases[] = {{SB_LINEDOWN, 0, -9}, {SB_LINEUP, 0, -10},   {SB_PAGEDOWN, 0, -6}, {SB_PAGEUP, 0, -10},
                          {SB_BOTTOM, 0, 10},   {SB_TOP, 0, -10},      {SB_ENDSCROLL, 1, -10}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.code);
      PageContext scroll(page, WM_HSCROLL);
      EXPECT_EQ(CTL_OnScroll(&scroll.context, ItemOf(kWeightBar), &downRaises, MAKEWPARAM(c.code, 0)), c.answer);
      EXPECT_EQ(Current(kFontWeight), c.expected);
      // A write reloads the binding, as the dispatcher's refresh does.
      PG_LoadItemBindingValues(&scroll.context, ItemOf(kWeightBar));
    }
  });
}

// ---- trackbars ------------------------------------------------------------------------

TEST_F(ItemKindsTest, ATrackbarShowsTheScaledRangeAndWritesTheStoredFormOfItsPosition) {
  RunPage([&](HWND, HWND page) {
    HWND trackbar = GetDlgItem(page, kAngleTrackbar);
    const auto shown = pt::ReadTrackbar(trackbar);
    ASSERT_TRUE(shown);
    // The track shows whole units while the setting stores ten times as much: position 45 stands
    // for the stored 450.
    EXPECT_EQ(shown->minimum, -90);
    EXPECT_EQ(shown->maximum, 90);
    EXPECT_EQ(shown->position, 45);
    EXPECT_EQ(shown->pageSize, 90);
    EXPECT_EQ(shown->ticFrequency, 45);
    // The drag passes -20 and ends at -30, so the value left behind is that of the last position,
    // -300.
    ASSERT_TRUE(pt::DragTrackbar(trackbar, {-20, -30}));
    EXPECT_EQ(Current(kAngle), -300);
    // Line down moves the thumb towards the maximum, the opposite of the weight bar above: -30
    // becomes -29, stored as -290.
    ASSERT_TRUE(pt::StepTrackbar(trackbar, TB_LINEDOWN));
    EXPECT_EQ(Current(kAngle), -290);
    ASSERT_TRUE(pt::StepTrackbar(trackbar, TB_LINEUP));
    EXPECT_EQ(Current(kAngle), -300);
    // A page step writes at the end of the track.
    ASSERT_TRUE(pt::StepTrackbar(trackbar, TB_PAGEDOWN));
    // The page size is 90, so from -30 the thumb lands on 60, stored as 600.
    EXPECT_EQ(Current(kAngle), 600);
  });
}

// Sends single codes by hand to separate those that write from those that only move the thumb. The
// five codes in the loop must answer 1 and leave the setting alone.
TEST_F(ItemKindsTest, ATrackbarWritesOnlyForItsFourCodes) {
  RunPage([&](HWND, HWND page) {
    HWND trackbar = GetDlgItem(page, kAngleTrackbar);
    // TBM_SETPOS moves the thumb without notifying the page. The trackbar now shows 20 while the
    // setting still holds 450, so a write by mistake would show up as 200.
    SendMessageW(trackbar, TBM_SETPOS, TRUE, 20);
    for (WORD code : {TB_PAGEUP, TB_PAGEDOWN, TB_TOP, TB_BOTTOM, TB_THUMBPOSITION}) {
      PageContext scroll(page, WM_HSCROLL);
      EXPECT_EQ(CTL_HandleTrackbar(&scroll.context, WM_HSCROLL, MAKEWPARAM(code, 0),
                                   reinterpret_cast<LPARAM>(trackbar), ItemOf(kAngleTrackbar), &kAngleSpec),
                1)
          << code;
      EXPECT_EQ(Current(kAngle), 450) << code;
    }
    PageContext scroll(page, WM_HSCROLL);
    // The end of the track is the moment to write. The handler reads the position from the
    // trackbar itself, 20, and stores 200.
    EXPECT_EQ(CTL_HandleTrackbar(&scroll.context, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                                 reinterpret_cast<LPARAM>(trackbar), ItemOf(kAngleTrackbar), &kAngleSpec),
              0);
    EXPECT_EQ(Current(kAngle), 200);
  });
}

// ---- statics and the conflict state -----------------------------------------------------

TEST_F(ItemKindsTest, StaticsShowTheChoiceTextAStringOrOnlyTheirState) {
  RunPage([&](HWND, HWND page) {
    EXPECT_EQ(Text(page, kSourceText), WText(W(u"Automatic")));
    EXPECT_EQ(Text(page, kNoteText), WText(W(u"Applies to new documents")));
    EXPECT_EQ(Text(page, kDuplexStateText), WText(W(u"Two sides"))) << "mode 3 keeps its text";
    // Mode 3 follows its setting's state.
    ASSERT_TRUE(PG_SetSettingState(page, kDuplex, PG_STATE_HIDDEN));
    PageContext refresh(page);
    CTL_HandleStatic(&refresh.context, PG_MSG_REFRESH, 0, 0, ItemOf(kDuplexStateText), &kStateOnlySpec);
    EXPECT_FALSE(Visible(page, kDuplexStateText));
    EXPECT_EQ(Text(page, kDuplexStateText), WText(W(u"Two sides")));
    // A string id of 0 or less shows nothing.
    for (INT id : {0, PG_NONE}) {
      const StaticSpec none = {PG_STATIC_STRING, id};
      CTL_HandleStatic(&refresh.context, PG_MSG_REFRESH, 0, 0, ItemOf(kNoteText), &none);
      EXPECT_EQ(Text(page, kNoteText), WText()) << id;
    }
  });
}

// The code of a conflict and the permission are varied separately. Without permission a code of 0
// leaves the item enabled, while the warning code 2 disables it; with permission the warning alone
// does not.
TEST_F(ItemKindsTest, AConflictStateItemIsDisabledByItsCodeAndWithoutPermissionByAnyButZeroAndSix) {
  struct Case {
    const char* name;
    DWORD staple;
    DWORD permission;
    bool enabled;
  };
  // Stapling without the staple finisher is a warning (2).
  const Case cases[] = {
      {"no conflict, permission", kStapleOff, 1, true},
      {"no conflict, no permission", kStapleOff, 0, true},
      {"warning, permission", kStapleTopLeft, 1, true},
      {"warning, no permission", kStapleTopLeft, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(kStaple, c.staple);
    RunPage([&](HWND, HWND page) {
      PageContext refresh(page);
      // Only this context loses the permission. The page was opened with it, so the result comes
      // from the handler under test and not from the way the page was set up.
      refresh.context.dwPermission = c.permission;
      // Puts the control in the opposite state first, so that a handler that does nothing cannot
      // pass.
      EnableWindow(GetDlgItem(page, kStapleNote), !c.enabled);
      CTL_HandleConflictState(&refresh.context, PG_MSG_REFRESH, 0, 0, ItemOf(kStapleNote), nullptr);
      EXPECT_EQ(Enabled(page, kStapleNote), c.enabled);
      EXPECT_TRUE(Visible(page, kStapleNote));
    });
  }
}

// ---- item states ---------------------------------------------------------------------

TEST_F(ItemKindsTest, StateCodesApplyByKind) {
  struct Case {
    INT control;
    WORD setting;
    WORD code;
    bool enabled;
    bool visible;
    bool readOnly;
  };
  // Expected look of a control after each code. Read-only turns an edit box into a read-only one
  // that stays enabled, disables a combo box and leaves a check box usable. The rows run in order
  // on one page, so a later row also proves that the earlier state is undone: after the hidden
  // edit box, the next one must be visible again.
  const Case cases[] = {
      {kStackEdit, kStackSize, PG_STATE_READ_ONLY, true, true, true},
      {kStackEdit, kStackSize, PG_STATE_DISABLED, false, true, false},
      {kStackEdit, kStackSize, PG_STATE_HIDDEN, false, false, false},
      {kStackEdit, kStackSize, PG_STATE_DISABLED_SHOWN, true, true, false},
      {kStackEdit, kStackSize, PG_STATE_NORMAL, true, true, false},
      {kPaperCombo, kPaperSize, PG_STATE_READ_ONLY, false, true, false},
      {kPaperCombo, kPaperSize, PG_STATE_DISABLED_SHOWN, false, true, false},
      {kPaperCombo, kPaperSize, PG_STATE_HIDDEN, false, false, false},
      {kPaperCombo, kPaperSize, PG_STATE_NORMAL, true, true, false},
      {kTonerCheck, kTonerSave, PG_STATE_READ_ONLY, true, true, false},
      {kTonerCheck, kTonerSave, PG_STATE_DISABLED_SHOWN, false, true, false},
      {kTonerCheck, kTonerSave, PG_STATE_HIDDEN, false, false, false},
  };
  RunPage([&](HWND, HWND page) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.control << " in state " << c.code);
      ASSERT_TRUE(PG_SetSettingState(page, c.setting, c.code));
      // An invalid code to begin with, so the call has to fill it in.
      WORD code = 0xFFFF;
      ASSERT_TRUE(CTL_UpdateItemState(page, ItemOf(c.control), &code));
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(Enabled(page, c.control), c.enabled);
      EXPECT_EQ(Visible(page, c.control), c.visible);
      // The bit is an edit style. Buttons and combo boxes give the same bit another meaning, so a
      // template that set it there would fail this line.
      EXPECT_EQ((GetWindowLongW(GetDlgItem(page, c.control), GWL_STYLE) & ES_READONLY) != 0, c.readOnly);
    }
  });
}

// Needs no sheet: a bare window shows what each code does before any rule for a kind of control is
// added. It is a visible popup, so no parent can influence the visibility.
TEST(ItemStateTest, VisibilityOfEachCode) {
  HWND window = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  struct Case {
    WORD code;
    bool enabled;
    bool visible;
  };
  // The order matters here too. Code 14 follows 6, which hid and disabled the window, and must
  // bring back both.
  const Case cases[] = {{0, true, true},  {1, false, true}, {6, false, false},
                        {14, true, true}, {15, false, true}, {10, true, true}};
  for (const Case& c : cases) {
    EXPECT_TRUE(CTL_ApplyVisibility(window, c.code));
    EXPECT_EQ(IsWindowEnabled(window) != FALSE, c.enabled) << c.code;
    EXPECT_EQ(IsWindowVisible(window) != FALSE, c.visible) << c.code;
  }
  // A missing control is reported as FALSE, so a caller can pass on the result of a failed lookup.
  EXPECT_FALSE(CTL_ApplyVisibility(nullptr, 0));
  DestroyWindow(window);
}

// The buffer is a list of ids ended by 0, which is why 0 cannot be an id in it. A zeroed context
// has no buffer yet, and the first append creates it.
TEST(ItemStateTest, TheContextBufferGrowsByTheNewIdsBehindTheOldOnes) {
  ControlContext context{};
  const WORD first[] = {7, 8};
  ASSERT_TRUE(PG_AppendContextBuffer(&context, first, 2));
  const WORD more[] = {12, 13, 14};
  ASSERT_TRUE(PG_AppendContextBuffer(&context, more, 3));
  // No ids is a valid request even with a null pointer: it succeeds and adds nothing.
  ASSERT_TRUE(PG_AppendContextBuffer(&context, nullptr, 0));
  std::vector<WORD> ids;
  for (const WORD* p = context.pwBuffer; *p != 0; ++p) ids.push_back(*p);
  EXPECT_EQ(ids, (std::vector<WORD>{7, 8, 12, 13, 14}));
  WORD* kept = context.pwBuffer;
  // A count without a list and a negative count are refused before the buffer is touched, so the
  // ids gathered so far are still there.
  EXPECT_FALSE(PG_AppendContextBuffer(&context, nullptr, 2));
  EXPECT_FALSE(PG_AppendContextBuffer(&context, more, -1));
  EXPECT_EQ(context.pwBuffer, kept) << "a refused call keeps the buffer";
  // There is no WindowContext in this test to free the buffer, so the test does it.
  GlobalFree(context.pwBuffer);
}

// Item tables share constant specs, so another string needs a copy. The source must keep its own
// id, and the caller owns the copy and frees it with GlobalFree.
TEST(ItemStateTest, AStaticSpecIsCopiedWithAnotherStringOnlyInModeTwo) {
  const StaticSpec text = {PG_STATIC_STRING, 60111};
  StaticSpec* copy = nullptr;
  ASSERT_TRUE(CTL_CopyStaticSpecWithString(&text, 60004, &copy));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->nMode, PG_STATIC_STRING);
  EXPECT_EQ(copy->nStringId, 60004);
  EXPECT_EQ(text.nStringId, 60111);
  GlobalFree(copy);
  for (SHORT mode : {PG_STATIC_CHOICE_TEXT, PG_STATIC_STATE_ONLY}) {
    const StaticSpec other = {mode, 60111};
    // A bogus pointer that a refused call has to overwrite with nullptr. Otherwise a caller might
    // free or read something it never received.
    copy = reinterpret_cast<StaticSpec*>(1);
    EXPECT_FALSE(CTL_CopyStaticSpecWithString(&other, 60004, &copy)) << mode;
    EXPECT_EQ(copy, nullptr);
  }
}

// The return value and `result` say different things: the first whether the item could be
// examined, the second whether the test holds.
TEST_F(ItemKindsTest, AnItemHasAValueWhenItShowsTheNamedSettingWithThatValue) {
  struct Case {
    ItemValueTest test;
    INT result;
  };
  // A setting-only test ignores the value, so the 5 of the first row does no harm. The value rows
  // compare with the current settings, toner 0 and weight -10. An item bound to nothing passes
  // whatever setting and value are named.
  const Case cases[] = {
      {{kTonerCheck, kTonerSave, PG_TEST_SETTING_ONLY, 5}, 1},
      {{kTonerCheck, kDuplex, PG_TEST_SETTING_ONLY, 0}, 0},
      {{kTonerCheck, kTonerSave, PG_TEST_VALUE, 0}, 1},
      {{kTonerCheck, kTonerSave, PG_TEST_VALUE, 1}, 0},
      {{kWeightBar, kFontWeight, PG_TEST_VALUE, -10}, 1},
      {{kNoteText, kDuplex, PG_TEST_VALUE, 3}, 1},  // bound to nothing
  };
  RunPage([&](HWND, HWND page) {
    PageContext context(page);
    for (const Case& c : cases) {
      INT result = -1;
      EXPECT_TRUE(CTL_ItemHasValue(&context.context, page, nullptr, &c.test, &result)) << c.test.nControlId;
      EXPECT_EQ(result, c.result) << c.test.nControlId << " " << c.test.nSettingId << " " << c.test.nValue;
    }
    // No control has this id, so the call itself fails instead of answering 0.
    const ItemValueTest missing = {4999, kDuplex, PG_TEST_SETTING_ONLY, 0};
    INT result = -1;
    EXPECT_FALSE(CTL_ItemHasValue(&context.context, page, nullptr, &missing, &result));
  });
}

}  // namespace item_kinds_test

namespace item_kinds_test {

// ---- pictures --------------------------------------------------------------------------

// A round of changes on every kind the user moves; the trackbar and the
// up-down controls are not painted by the layer, so their state is read.
void ChangeEverything(HWND page) {
  EXPECT_TRUE(pt::ClickDlgItem(page, kTonerCheck));
  EXPECT_TRUE(pt::ClickDlgItem(page, kRadioLong));
  // Position 14 stores -10 + 14 = 4; the drag to 30 below stores 300.
  EXPECT_TRUE(pt::DragScrollThumb(GetDlgItem(page, kWeightBar), 14));
  EXPECT_TRUE(pt::DragTrackbar(GetDlgItem(page, kAngleTrackbar), {30}));
}

TEST_F(ItemKindsTest, PicturesOfThePageAfterARoundOfChangesWithAndWithoutPermission) {
  RunPage([&](HWND s, HWND page) {
    ChangeEverything(page);
    EXPECT_EQ(Current(kTonerSave), 1);
    EXPECT_EQ(Current(kDuplex), static_cast<INT>(kDuplexLong));
    EXPECT_EQ(Current(kFontWeight), 4);
    EXPECT_EQ(Current(kAngle), 300);
    const auto trackbar = pt::ReadTrackbar(GetDlgItem(page, kAngleTrackbar));
    ASSERT_TRUE(trackbar);
    EXPECT_EQ(trackbar->position, 30);
    EXPECT_TRUE(pt::WriteWindowPng(s, PicturePath("item_kinds_changed.png")));
  });
  // Changed between the two sheets, because the page has to be opened without permission. The
  // first sheet was cancelled, so the second starts from the defaults again, as the values checked
  // below show.
  state.dwPermission = 0;
  RunPage([&](HWND s, HWND page) {
    // Without permission nothing the user reaches changes a setting.
    EXPECT_FALSE(pt::ClickDlgItem(page, kTonerCheck));
    EXPECT_FALSE(pt::ClickDlgItem(page, kRadioLong));
    EXPECT_FALSE(pt::DragScrollThumb(GetDlgItem(page, kWeightBar), 14));
    EXPECT_EQ(Current(kTonerSave), 0);
    EXPECT_EQ(Current(kDuplex), static_cast<INT>(kDuplexOff));
    EXPECT_EQ(Current(kFontWeight), -10);
    EXPECT_TRUE(pt::WriteWindowPng(s, PicturePath("item_kinds_read_only.png")));
  });
}

}  // namespace item_kinds_test

namespace item_kinds_test {

// ---- up-down controls --------------------------------------------------------------------

// Replaces what the buddy shows by `text`, as a user selecting it and typing.
void TypeInto(HWND page, INT id, const char16_t* text) {
  HWND edit = GetDlgItem(page, id);
  // The focus comes first, as for a real user, and nothing here takes it away again. A failed
  // ASSERT ends only this helper; the calling test goes on.
  ASSERT_TRUE(pt::FocusControl(edit));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  ASSERT_TRUE(pt::TypeText(edit, pt::UserText(W(text))));
}

TEST_F(ItemKindsTest, AnUpDownShowsItsRangeAndStepsTheValueItsBuddyShows) {
  RunPage([&](HWND, HWND page) {
    HWND upDown = GetDlgItem(page, kStackUpDown);
    auto shown = pt::ReadUpDown(upDown);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lower, 1);
    EXPECT_EQ(shown->upper, 99);
    EXPECT_EQ(shown->position, 1);
    ASSERT_TRUE(pt::PressUpDown(upDown, true));
    EXPECT_EQ(Current(kStackSize), 2);
    EXPECT_EQ(Text(page, kStackEdit), WText(W(u"2")));
    // The first press goes from 2 back to 1, the second has nowhere to go and leaves 1.
    ASSERT_TRUE(pt::PressUpDown(upDown, false));
    ASSERT_TRUE(pt::PressUpDown(upDown, false)) << "at its minimum the arrow still reports";
    EXPECT_EQ(Current(kStackSize), 1);
    shown = pt::ReadUpDown(upDown);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->position, 1);
  });
}

// The stored value 99 is the upper limit, so a control that looked only at its own position would
// refuse to go up. The step must start from the typed number: 5 becomes 6.
TEST_F(ItemKindsTest, AtItsMaximumAnUpDownStepsFromASmallerNumberTypedInTheBuddy) {
  Set(kStackSize, 99);
  RunPage([&](HWND, HWND page) {
    TypeInto(page, kStackEdit, u"5");
    ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kStackUpDown), true));
    EXPECT_EQ(Current(kStackSize), 6);
    EXPECT_EQ(Text(page, kStackEdit), WText(W(u"6")));
    // Down steps from the typed number too.
    TypeInto(page, kStackEdit, u"40");
    ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kStackUpDown), false));
    EXPECT_EQ(Current(kStackSize), 39);
  });
}

TEST_F(ItemKindsTest, AStepNeitherCommitsNorComplainsAboutABadNumberInTheBuddy) {
  RunPage([&](HWND, HWND page) {
    // Beyond the range: the step goes from the current value. The commit
    // check takes the focus from the buddy meanwhile; the buddy's text is
    // not committed then and shows no range message (an unscripted box
    // fails the test).
    TypeInto(page, kStackEdit, u"500");
    INT checks = 0;
    // StackCommitCheck runs this hook and then answers 1, so the step goes on. The edit box is
    // also set to check when it loses the focus, which happens right here; the count of 1 shows
    // that this does not start a second check.
    g_duringCheck = [&] {
      ++checks;
      EXPECT_TRUE(pt::FocusControl(GetDlgItem(page, kTonerCheck)));
    };
    ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kStackUpDown), true));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(Current(kStackSize), 2);
    EXPECT_EQ(Text(page, kStackEdit), WText(W(u"2")));
  });
}

TEST_F(ItemKindsTest, AStepTheBuddysCommitCheckRefusesWritesNothingAndShowsTheValueAgain) {
  RunPage([&](HWND, HWND page) {
    TypeInto(page, kStackEdit, u"7");
    // The check now refuses. The typed 7 is dropped, and edit box and up-down both return to the
    // stored 1, so neither shows a number that was not saved.
    g_checkAnswer = 0;
    ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kStackUpDown), true));
    EXPECT_EQ(Current(kStackSize), 1);
    EXPECT_EQ(Text(page, kStackEdit), WText(W(u"1")));
    const auto shown = pt::ReadUpDown(GetDlgItem(page, kStackUpDown));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->position, 1);
  });
}

TEST_F(ItemKindsTest, AnUpDownWhoseBuddyIsReadOnlyChangesNothing) {
  RunPage([&](HWND, HWND page) {
    // Set on the edit box itself, not through the state of the setting. The arrow still reports
    // the press, but the step must respect what its buddy allows.
    SendDlgItemMessageW(page, kStackEdit, EM_SETREADONLY, TRUE, 0);
    ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kStackUpDown), true));
    EXPECT_EQ(Current(kStackSize), 1);
    EXPECT_EQ(Text(page, kStackEdit), WText(W(u"1")));
  });
}

TEST_F(ItemKindsTest, InInchesAnUpDownStepsByAHundredthOfAnInchAndStoresTenthsOfAMillimetre) {
  // Must be set before the page opens, because the number of places and the text depend on the
  // unit.
  state.nMeasureSystem = PG_UNITS_INCH;
  RunPage([&](HWND, HWND page) {
    // 10 mm show as 0.39 inch; one step up is 0.40 inch, 10.16 mm.
    EXPECT_EQ(Text(page, kMarginEdit), WText(W(u"0.39")));
    ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kMarginUpDown), true));
    // The step starts from the rounded text, not from the stored value: 0.39 + 0.01 = 0.40 inch is
    // 101.6 tenths of a millimetre, stored as 102. Adding a hundredth of an inch to the stored 100
    // would give 102.54 and so 103.
    EXPECT_EQ(Current(kMargin), 102);
    EXPECT_EQ(Text(page, kMarginEdit), WText(W(u"0.40")));
    // A typed inch value is the base of the step.
    TypeInto(page, kMarginEdit, u"1.00");
    ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kMarginUpDown), false));
    // 1.00 - 0.01 = 0.99 inch is 251.46 tenths of a millimetre, stored as 251.
    EXPECT_EQ(Current(kMargin), 251);
  });
}

}  // namespace item_kinds_test

namespace item_kinds_test {

// ---- choice icons -------------------------------------------------------------------------

bool Bluish(COLORREF c) {
  // Leaves green out of the test, so lighter blues pass too; strong blue with little red is enough
  // to tell the two pictures apart.
  return GetBValue(c) > 200 && GetRValue(c) < 64;
}
bool Grey(COLORREF c) {
  // Equal parts of red, green and blue, which includes black and white.
  return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
}

TEST_F(ItemKindsTest, AChoiceIconIsSizedToTheSystemIconAndPaintsTheCurrentChoicesPicture) {
  struct Case {
    DWORD choice;
    bool (*looks)(COLORREF);
    const char* picture;
  };
  // The 8-bit picture has a blue part left of its middle; the 4-bit one
  // is grey there.
  const Case cases[] = {{1, &Bluish, "item_kinds_icon_8bit.png"}, {2, &Grey, "item_kinds_icon_4bit.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    Set(kPicture, c.choice);
    RunPage([&](HWND, HWND page) {
      HWND icon = GetDlgItem(page, kPictureIcon);
      RECT client{};
      GetClientRect(icon, &client);
      EXPECT_EQ(client.right - client.left, GetSystemMetrics(SM_CXICON));
      EXPECT_EQ(client.bottom - client.top, GetSystemMetrics(SM_CYICON));
      // The static paints through a replaced window procedure; without it the picture would not be
      // drawn.
      EXPECT_EQ(GetWindowLongPtrW(icon, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CTL_IconStaticProc));
      // A point near the left edge, about half way down, where the two pictures differ.
      const COLORREF pixel = pt::WindowPixel(icon, 5, 15);
      EXPECT_TRUE(c.looks(pixel)) << std::hex << pixel;
      EXPECT_TRUE(pt::WriteWindowPng(icon, PicturePath(c.picture)));
    });
  }
}

TEST_F(ItemKindsTest, AChoiceIconRealizesOnlyAnEightBitPicturesPalette) {
  struct Case {
    DWORD choice;
    bool realized;
  };
  for (const Case& c : {Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.choice);
    Set(kPicture, c.choice);
    RunPage([&](HWND, HWND page) {
      // A display of 256 colours with a fresh system palette.
      pt::SetDisplay(96, 8);
      // The context is made for WM_QUERYNEWPALETTE and reused for the palette changes below; the
      // message given to the handler is what selects the case.
      PageContext context(page, WM_QUERYNEWPALETTE);
      const INT_PTR realized =
          CTL_HandleChoiceIcon(&context.context, WM_QUERYNEWPALETTE, 0, 0, ItemOf(kPictureIcon), &kIconSpec);
      EXPECT_EQ(realized > 0, c.realized) << realized;
      // A palette change another window caused realizes again (nothing new
      // now); one the static caused itself is not answered.
      EXPECT_EQ(CTL_HandleChoiceIcon(&context.context, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(page), 0,
                                     ItemOf(kPictureIcon), &kIconSpec),
                0);
      EXPECT_EQ(CTL_HandleChoiceIcon(&context.context, WM_PALETTECHANGED,
                                     reinterpret_cast<WPARAM>(GetDlgItem(page, kPictureIcon)), 0,
                                     ItemOf(kPictureIcon), &kIconSpec),
                0);
      // The display setting is shared by the whole process, so it is put back before the next
      // round opens its page.
      pt::SetDisplay(96, 32);
    });
  }
}

TEST_F(ItemKindsTest, AChoiceIconGetsItsProcedureBackAtApplyAndResetAndHandsOutItsSpec) {
  RunPage([&](HWND, HWND page) {
    HWND icon = GetDlgItem(page, kPictureIcon);
    const LONG_PTR subclassed = reinterpret_cast<LONG_PTR>(&CTL_IconStaticProc);
    for (UINT code : {static_cast<UINT>(PSN_APPLY), static_cast<UINT>(PSN_RESET)}) {
      SCOPED_TRACE(code);
      // In the second round this also proves that the activation at the end of the first one
      // replaced the procedure again.
      ASSERT_EQ(GetWindowLongPtrW(icon, GWLP_WNDPROC), subclassed);
      NMHDR notify{GetParent(page), 0, code};
      PageContext context(page, WM_NOTIFY);
      // Applying or resetting takes the replacement out. The list entry for the control has to go
      // with it, as the next check shows, so that the next activation starts afresh.
      CTL_HandleChoiceIcon(&context.context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify), ItemOf(kPictureIcon),
                           &kIconSpec);
      EXPECT_NE(GetWindowLongPtrW(icon, GWLP_WNDPROC), subclassed);
      EXPECT_EQ(PG_FindControlData(PG_ICON_PROC_LIST, page, kPictureIcon, page), nullptr);
      // The next activation subclasses it again.
      NMHDR activate{GetParent(page), 0, static_cast<UINT>(PSN_SETACTIVE)};
      CTL_HandleChoiceIcon(&context.context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate),
                           ItemOf(kPictureIcon), &kIconSpec);
    }
    // 2530 reaches the item through the page and gets its icon record.
    const ChoiceIconSpec* spec = nullptr;
    // The control id travels in wParam, by which the page finds the item, and lParam is the
    // address to fill. The caller gets the table's own record, not a copy.
    SendMessageW(page, PG_MSG_ITEM_2530, kPictureIcon, reinterpret_cast<LPARAM>(&spec));
    EXPECT_EQ(spec, &kIconSpec);
    PageContext context(page, PG_MSG_ITEM_2530);
    EXPECT_EQ(CTL_HandleChoiceIcon(&context.context, PG_MSG_ITEM_2530, kPictureIcon, 0, ItemOf(kPictureIcon),
                                   &kIconSpec),
              1);
  });
}

TEST_F(ItemKindsTest, AnIconItemAsksItsCallbackForTheCurrentSettingsIcon) {
  RunPage([&](HWND, HWND page) {
    // Must stop the lambda when nothing was asked, because back() needs an element.
    ASSERT_FALSE(g_iconQuestions.empty()) << "the activation asks";
    EXPECT_EQ(g_iconQuestions.back().wSettingId, kSource);
    EXPECT_EQ(g_iconQuestions.back().nControlId, kSourceIcon);
    // A callback that names no icon leaves the static as it is.
    EXPECT_EQ(SendDlgItemMessageW(page, kSourceIcon, STM_GETICON, 0, 0), 0);
  });
}

// The same page over a resource file whose icon 500 the test builds: a
// 32 x 32 icon of 4 bits, red inside a white frame.
class IconResourceTest : public ItemKindsTest {
 protected:
  static constexpr INT kIconId = 500;

  void SetUp() override {
    // Set before the base runs, which replaces only the default name with pagetest.xrs. The base
    // then calls BeforeResources ahead of the first load, so the module registered there is the
    // one found under this name.
    resourceFile = u"icontest.xrs";
    ItemKindsTest::SetUp();
  }

  // Copies the bytes, so the vector stays valid after the module they came from is freed.
  static std::vector<BYTE> Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
  }

  void BeforeResources() override {
    pt::FakeModule module;
    // The page's template and strings, taken from the fixture resource file.
    HMODULE pages = LoadLibraryExW(W(u"pagetest.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(pages, nullptr);
    HRSRC info = FindResourceW(pages, MAKEINTRESOURCEW(60110), RT_DIALOG);
    ASSERT_NE(info, nullptr);
    module.resources.push_back(
        {5, 60110, 0x409, Bytes(LockResource(LoadResource(pages, info)), SizeofResource(pages, info))});
    FreeLibrary(pages);
    module.strings[60110] = u"Item kinds";
    module.strings[60111] = u"Applies to new documents";
    // The icon image: header (height of colour and mask), 16 colours, rows
    // of 4-bit pixels from the bottom, and an all-opaque mask.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 32;
    header.biHeight = 64;
    header.biPlanes = 1;
    header.biBitCount = 4;
    std::vector<BYTE> image = Bytes(&header, sizeof(header));
    // Colours are stored as blue, green, red and a spare byte, so entry 1 is red and entry 0
    // white. The other fourteen are not named and stay zero.
    const BYTE table[16][4] = {{255, 255, 255, 0}, {0, 0, 255, 0}};
    image.insert(image.end(), &table[0][0], &table[0][0] + sizeof(table));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; x += 2) {
        // Gives the colour index: 0, white, for a frame two pixels wide, and 1, red, inside it.
        auto px = [&](int xx) { return (xx < 2 || xx > 29 || y < 2 || y > 29) ? 0 : 1; };
        // One byte holds two pixels, the left one in the high half: inside the frame it is 0x11. A
        // row takes 16 bytes, already a multiple of four, so no padding is needed. The picture is
        // symmetric, so the bottom-up order of the rows does not show.
        image.push_back(static_cast<BYTE>((px(x) << 4) | px(x + 1)));
      }
    // One bit per pixel makes 4 bytes a row and 128 in all; a zero bit lets the colour show.
    image.insert(image.end(), 32 * 4, 0);
    module.resources.push_back({3, 1, 0x409, image});
    const BYTE group[] = {0, 0, 1, 0, 1, 0,  // reserved, type 1 (icon), one image
                          32, 32, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 1, 0};
    std::vector<BYTE> directory(group, group + sizeof(group));
    const DWORD size = static_cast<DWORD>(image.size());
    // Fills in the size left as zeros in the directory: 6 bytes of header plus 8 bytes into the
    // entry is offset 14. The image has 40 + 64 + 512 + 128 = 744 bytes. The entry's last number,
    // 1, must match the id the image was added under.
    memcpy(&directory[6 + 8], &size, sizeof(size));
    module.resources.push_back({14, kIconId, 0x409, directory});
    // The name must be the one SetUp puts in resourceFile.
    pt::RegisterFakeModule(u"icontest.xrs", module);
  }
};

TEST_F(IconResourceTest, AnIconItemShowsTheIconItsCallbackNames) {
  // An answer of 0 makes the item use the id, where the default 1 leaves the static alone. Both
  // globals are set before RunPage because the page asks as soon as it is activated.
  g_iconAnswer = 0;
  g_iconId = kIconId;
  RunPage([&](HWND, HWND page) {
    HWND icon = GetDlgItem(page, kSourceIcon);
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
    // The middle lies inside the frame and is red; the corner belongs to the white frame.
    EXPECT_EQ(pt::WindowPixel(icon, 16, 16), RGB(255, 0, 0));
    EXPECT_EQ(pt::WindowPixel(icon, 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(pt::WriteWindowPng(icon, PicturePath("item_kinds_callback_icon.png")));
  });
}

}  // namespace item_kinds_test
