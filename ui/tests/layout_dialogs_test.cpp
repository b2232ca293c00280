// The option dialogs of the layout and finishing settings opened from a host
// page through the engine's own actions: dialogs 10, 16, 20 and 21 by the
// open-dialog action (16 after its check of pseudo setting 36891) and the
// image-shift page 29 as a nested sheet; each played over the layout
// fixture models and painted to a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/layout_options.h"
#include "dialogs/window16.h"
#include "illustrations/finishing_picture.h"
#include "illustrations/layout_picture.h"
#include "layout_dialogs_env.h"
#include "page_engine/button_actions.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_routing.h"
#include "pages/window29.h"
#include "resource_ids.h"
#include "text_fit.h"

namespace layout_dialogs_test {

using namespace layout_dialogs_env;

// Plays the option dialogs from a host page with one button per window. OpenFromHost queues a
// script for the modal window, clicks the button, and the script hands the live window to the
// test's lambda. Tests choose the starting values with Set before opening; inside the lambda they
// write with SetIn and then call Refresh with the ids that changed, since the checks look at what
// a refresh makes of a value. Results are read as control visibility, texts and the number of the
// painted picture. The plain TEST cases call the rule or handler functions directly, without a
// window.
constexpr INT kHostWindow = 2;

// The host page: one button per window, each with the action its opener gives.
const SubDialogSpec kOpen10Spec = {PG_GetWindowRecord(10, 0), 0, 0, PG_NONE, 0};
// As window 2's button: pseudo setting 36891 (a feature without a stored
// value) is checked by the rules before the dialog opens.
const SubDialogSpec kOpen16Spec = {PG_GetWindowRecord(16, 0), 1, 36891, PG_NONE, 0};
const SubDialogSpec kOpen20Spec = {PG_GetWindowRecord(20, 0), 0, 0, PG_NONE, 0};
const SubDialogSpec kOpen21Spec = {PG_GetWindowRecord(21, 0), 0, 0, PG_NONE, 0};
// Window 2 opens its panels as a nested sheet of several pages (a sheet of
// one page would check wValue as a setting first): here page 29 twice, the
// sheet opening on the second.
const WindowRecord kNested29[] = {*PG_GetWindowRecord(29, 0), *PG_GetWindowRecord(29, 0)};
// The 2 is the number of records in kNested29, and OpenFromHost asserts the same number of pages,
// so all three change together.
const SubDialogSpec kOpen29Spec = {kNested29, 2, 2770, IDS_CONFLICT_CAPTION, 0};
const ButtonActionData kOpen10Action = {PG_ACTION_DIALOG, &kOpen10Spec};
const ButtonActionData kOpen16Action = {PG_ACTION_DIALOG, &kOpen16Spec};
const ButtonActionData kOpen20Action = {PG_ACTION_DIALOG, &kOpen20Spec};
const ButtonActionData kOpen21Action = {PG_ACTION_DIALOG, &kOpen21Spec};
const ButtonActionData kOpen29Action = {PG_ACTION_NESTED_SHEET, &kOpen29Spec};

// The item keeps only the address of the action, so the action must outlive the table; that is why
// the actions are constants at namespace scope.
CtrlInfo Button(INT nControlId, const ButtonActionData* pAction) {
  return CtrlInfo{nControlId, 0, nullptr, PG_KIND_BUTTON, nullptr, pAction, PG_NONE, PG_NONE, nullptr};
}
const CtrlInfo kHostItems[] = {
    Button(kOpen10, &kOpen10Action), Button(kOpen16, &kOpen16Action), Button(kOpen20, &kOpen20Action),
    Button(kOpen21, &kOpen21Action), Button(kOpen29, &kOpen29Action),
};
// The 5 is the length of kHostItems, written by hand: a button added to the table must be counted
// here too.
const WndInfo kHostInfo = {kHostItems, 5, 0, nullptr, nullptr, 0};
// One entry for each window the buttons open; the 5 that ends kHostRecord is this array's length
// and has to follow it.
const WndInfoEntry* const kHostSubs[] = {PG_GetWindowEntry(16, 0), PG_GetWindowEntry(29, 0),
                                         PG_GetWindowEntry(10, 0), PG_GetWindowEntry(20, 0),
                                         PG_GetWindowEntry(21, 0)};
const WindowRecord kHostRecord = {
    kHostTemplate, &HostStub<kHostWindow>, kHostWindow, PG_NONE, 0, kHostSubs, 5};
const WndInfoEntry kHost = {kHostWindow, &kHostInfo, &kHostRecord};

class LayoutDialogsTest : public LayoutDialogsEnv {
 protected:
  // Opens the host page, clicks the button of window nWindow and plays the
  // dialog (or the nested page) with `act`; it is cancelled when `act`
  // leaves it open.
  void OpenFromHost(INT nWindow, const std::function<void(HWND window)>& act) {
    const WindowRecord* record = PG_GetWindowRecord(nWindow, 0);
    ASSERT_NE(record, nullptr);
    // Every number other than 10, 16, 20 and 21 falls through to window 29's button, so a further
    // window needs its own arm here as well as a button in kHostItems.
    const INT button = nWindow == 10   ? kOpen10
                       : nWindow == 16 ? kOpen16
                       : nWindow == 20 ? kOpen20
                       : nWindow == 21 ? kOpen21
                                       : kOpen29;
    // An ASSERT inside the lambdas leaves only the lambda, and a script that never runs reports
    // nothing here by itself, so this flag carries the proof out to the end of the method.
    bool played = false;
    RunPage(&kHost, [&](HWND page) {
      if (nWindow == 29) {
        // The script is queued before the click below, because a modal window keeps the click from
        // returning until it is closed. A sheet is expected without a template number; the dialogs
        // in the other branch are matched by theirs.
        pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheetWindow) {
                                          const auto shown = pt::ReadPropertySheet(sheetWindow);
                                          ASSERT_TRUE(shown);
                                          ASSERT_EQ(shown->pages.size(), 2u);
                                          // A property sheet creates a page's window when that
                                          // page is first shown, so a window on the second page
                                          // shows that the sheet opened there.
                                          ASSERT_NE(shown->pages[1].window, nullptr);
                                          played = true;
                                          act(shown->pages[1].window);
                                          // The sheet is read afresh because `act` may have closed
                                          // it and `shown` is only a picture of the earlier state.
                                          // Without the Cancel an open sheet would hold up the
                                          // click for good.
                                          if (pt::ReadPropertySheet(sheetWindow))
                                            pt::ClickSheetButton(sheetWindow, pt::SheetButton::kCancel);
                                        }});
      } else {
        pt::ExpectModal(pt::ModalScript{static_cast<UINT>(record->nTemplate), std::nullopt, [&](HWND dialog) {
                                          played = true;
                                          act(dialog);
                                          // IsWindow comes first because `act` may already have
                                          // ended the dialog, which leaves the handle without a
                                          // window.
                                          if (IsWindow(dialog) && IsWindowVisible(dialog))
                                            pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                        }});
      }
      ASSERT_TRUE(pt::ClickDlgItem(page, button));
    });
    EXPECT_TRUE(played) << "window " << nWindow << " was not opened";
  }

  // Writes a setting into the settings the window shows.
  static void SetIn(HWND window, WORD wId, DWORD dwValue) {
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    ASSERT_TRUE(PG_GetWindowSettings(window, &settings, &printer));
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    // The old value itself is not used: the read supplies the type and size that the write below
    // has to pass on for the same setting.
    ASSERT_EQ(DMAC_GetValue(wId, settings, printer, &type, &size, &old), DMA_OK) << wId;
    ULONG_PTR value = dwValue;
    ASSERT_EQ(DMAC_SetValue(wId, settings, printer, type, size, &value), DMA_OK) << wId;
  }

  // True only for a control that exists, is visible and is enabled. A false answer therefore does
  // not say which of the three failed: a missing control also satisfies EXPECT_FALSE(Shown(...)).
  static bool Shown(HWND window, INT nControlId) {
    HWND control = GetDlgItem(window, nControlId);
    return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
  }

  static WText Text(HWND window, INT nControlId) { return pt::WindowText(GetDlgItem(window, nControlId)); }
};

// ---- window 21 ----------------------------------------------------------------------

TEST_F(LayoutDialogsTest, Window21ShowsTheBannerNoteOnlyForItsOneCombination) {
  // The first row is the one combination that shows the note; each later row changes exactly one
  // of its four values, so a failing row points at the setting whose condition broke.
  struct Case {
    const char* name;
    DWORD banner;    // 332
    DWORD position;  // 333
    DWORD duplex;    // 16
    DWORD paper;     // 388: flagged-name 1 (flag 0) or 2 (flag 1)
    bool shown;
  };
  const Case cases[] = {
      {"banner between copies, one-sided, plain banner paper", 1, 4, 2, 1, true},
      {"no banner", 0, 4, 2, 1, false},
      {"banner before the job", 1, 1, 2, 1, false},
      {"printed one-sided (16 = 1)", 1, 4, 1, 1, false},
      {"a banner paper flagged 1", 1, 4, 2, 2, false},
  };
  Set(295, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(332, c.banner);
    Set(333, c.position);
    Set(16, c.duplex);
    Set(388, c.paper);
    OpenFromHost(21, [&](HWND dialog) {
      // Visibility is asked directly and not through Shown, so an enabled state plays no part;
      // comparing with FALSE turns the BOOL into a bool that can be compared with c.shown.
      EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, LAYD_BANNER_NOTE)) != FALSE, c.shown);
      EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, LAYD_BANNER_NOTE_SECOND)) != FALSE, c.shown);
      if (c.shown) {
        EXPECT_EQ(Text(dialog, LAYD_BANNER_NOTE), WText(W(u"(a banner sheet between the copies)")));
        EXPECT_EQ(PaintedNumber(dialog, ILL_LAYOUT_PICTURE_WINDOW21), 5410);
        EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("window21.png")));
      }
    });
  }
}

// Starts with setting 16 at 3, a value the table above does not cover, and ends with 2: both show
// the note and only the 1 between them hides it. The last step proves that hiding can be undone
// within the same open dialog.
TEST_F(LayoutDialogsTest, Window21TheNoteGoesAsSoonAsSetting16Becomes1) {
  Set(332, 1);
  Set(333, 4);
  Set(16, 3);
  Set(388, 1);
  OpenFromHost(21, [&](HWND dialog) {
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, LAYD_BANNER_NOTE)));
    SetIn(dialog, 16, 1);
    Refresh(dialog, 21, PG_TYPE_DIALOG, {16});
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, LAYD_BANNER_NOTE)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, LAYD_BANNER_NOTE_SECOND)));
    SetIn(dialog, 16, 2);
    Refresh(dialog, 21, PG_TYPE_DIALOG, {16});
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, LAYD_BANNER_NOTE_SECOND)));
  });
}

TEST_F(LayoutDialogsTest, Window21AndWindow10ShowTheLayoutPreview) {
  Set(321, 1);
  Set(296, 771);
  Set(1285, 1);
  Set(437, 2);
  // Both windows are opened over the same settings and must paint the same picture number, 5603,
  // though each has its own picture control.
  for (INT window : {21, 10}) {
    SCOPED_TRACE(window);
    OpenFromHost(window, [&](HWND dialog) {
      const INT control = window == 21 ? ILL_LAYOUT_PICTURE_WINDOW21 : ILL_LAYOUT_PICTURE_WINDOW10;
      EXPECT_EQ(PaintedNumber(dialog, control), 5603);
      if (window == 10) {
        // The paper's label holds the longest name a model gives setting
        // 388 (the shipped model's) without losing its end.
        SetDlgItemTextW(dialog, 2710, W(u"Manual feed paper type:"));
        // The text was put in by the test, so this measures the room the label has in the template
        // and not what the model at hand would show there.
        EXPECT_TRUE(text_fit::StaticTextFits(GetDlgItem(dialog, 2710)));
        for (INT label : {1214, 1209}) {
          EXPECT_TRUE(text_fit::StaticTextFits(GetDlgItem(dialog, label))) << label;
        }
        EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("window10.png")));
      }
    });
  }
}

// ---- window 29 ----------------------------------------------------------------------

TEST_F(LayoutDialogsTest, Window29ShowsTheShiftControlsOnlyWhileSetting459Is1) {
  Set(459, 0);
  OpenFromHost(29, [&](HWND page) {
    for (INT id : W29_SHIFT_CONTROLS) EXPECT_FALSE(Shown(page, id)) << id;
    // The value is written first and a refresh naming another setting follows, so the control must
    // stay hidden although 459 is already 1; only the refresh that names 459 brings the controls
    // up.
    SetIn(page, 459, 1);
    Refresh(page, 29, PG_TYPE_NESTED_PAGE, {382});
    EXPECT_FALSE(Shown(page, 2781)) << "a refresh that does not name 459 changes nothing";
    Refresh(page, 29, PG_TYPE_NESTED_PAGE, {459});
    for (INT id : W29_SHIFT_CONTROLS) EXPECT_TRUE(Shown(page, id)) << id;
    EXPECT_EQ(Text(page, 1651), WText(W(u"Front side")));
    EXPECT_EQ(Text(page, 1653), WText(W(u"Back side")));
    // Each shift field is labelled with its setting's name and range.
    EXPECT_EQ(Text(page, 2773), WText(W(u"F&ront shift (0.0 to 20.0 mm):")));
    // The fixture keeps the old names; the access keys are those of the shipped
    // "Move right" and "Move down", so one letter stands in brackets.
    EXPECT_EQ(Text(page, 2777), WText(W(u"Back shift (0.0 to 20.0 mm)(&D):")));
    // The parent is the sheet, so the picture holds the frame and buttons around the page too.
    EXPECT_TRUE(pt::WriteWindowPng(GetParent(page), PicturePath("window29.png")));
  });
}

TEST_F(LayoutDialogsTest, Window29IconsFollowSettings382And437) {
  // For position 0 all four bindings are listed: the first icon changes between bindings 1 and 2
  // (893 to 1003), the second between even and odd ones (891 to 892). Positions 1 to 4 have two
  // rows each, with bindings chosen so that both icons differ between the rows.
  struct Case {
    DWORD position;  // 382
    DWORD binding;   // 437
    INT icon1645;
    INT icon1646;
  };
  const Case cases[] = {
      {0, 0, 893, 891}, {0, 1, 893, 892},  {0, 2, 1003, 891}, {0, 3, 1003, 892},
      {1, 0, 875, 897}, {1, 3, 1001, 898}, {2, 2, 1004, 894}, {2, 1, 896, 895},
      {3, 0, 890, 888}, {3, 3, 1002, 889}, {4, 1, 887, 886},  {4, 2, 1005, 885},
  };
  OpenFromHost(29, [&](HWND page) {
    // The context lets the test ask PG_Setting382IconId directly, next to the painted result. The
    // direct answer is checked before the refresh, so a wrong lookup can be told from a wrong
    // repaint.
    ControlContext context{};
    ASSERT_TRUE(
        PG_InitControlContext(&context, page, GetParent(page), 29, PG_MSG_REFRESH, PG_TYPE_NESTED_PAGE));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.position << " " << c.binding);
      SetIn(page, 382, c.position);
      SetIn(page, 437, c.binding);
      INT icon = 0;
      ASSERT_EQ(PG_Setting382IconId(&context, 382, W29_ICON_FIRST, &icon), 0);
      EXPECT_EQ(icon, c.icon1645);
      ASSERT_EQ(PG_Setting382IconId(&context, 382, W29_ICON_SECOND, &icon), 0);
      EXPECT_EQ(icon, c.icon1646);
      Refresh(page, 29, PG_TYPE_NESTED_PAGE, {382, 437});
      EXPECT_EQ(PaintedNumber(page, W29_ICON_FIRST), c.icon1645);
      EXPECT_EQ(PaintedNumber(page, W29_ICON_SECOND), c.icon1646);
    }
    // A value outside the keys, and a list of three entries searched only
    // three keys deep.
    INT icon = -7;
    SetIn(page, 382, 5);
    // The answer 1 means that no icon was found, and the output is then left alone: the -7 put in
    // beforehand must survive.
    EXPECT_EQ(PG_Setting382IconId(&context, 382, W29_ICON_FIRST, &icon), 1);
    EXPECT_EQ(icon, -7);
    ChoiceList* list = PG_FindChoiceList(&context, 382);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cEntries, 5);
    // With three entries, value 2 is the third key and is still found, giving 896 as in the row
    // {2, 1}, since bindings 0 and 1 share the first icon. Value 3 would be the fourth key and is
    // not reached.
    list->cEntries = 3;
    SetIn(page, 437, 0);
    SetIn(page, 382, 2);
    EXPECT_EQ(PG_Setting382IconId(&context, 382, W29_ICON_FIRST, &icon), 0);
    EXPECT_EQ(icon, 896);
    SetIn(page, 382, 3);
    EXPECT_EQ(PG_Setting382IconId(&context, 382, W29_ICON_FIRST, &icon), 1);
    // The count is restored before the last check. Setting 382 still holds 3, which five entries
    // do cover, so the answer 1 there comes from the control id alone.
    list->cEntries = 5;
    EXPECT_EQ(PG_Setting382IconId(&context, 382, 1648, &icon), 1) << "another control";
    // The context's buffer is global memory that the user of the context has to free, if there is
    // one.
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  });
}

// ---- window 20 ----------------------------------------------------------------------

TEST(LayoutNoteTest, TheNoteOfEachPaperGroupOrientationFoldAndEdge) {
  // The u in the row comments equals 2 x (orientation - 1) + (fold - 1): orientation 2 with fold 1
  // gives 2. The groups answer in opposite ways: {1, 2, 0} is turned for paper 9 and the same for
  // paper 3, which is why that one combination is enough to tell the group of each further paper.
  struct Case {
    WORD paper;
    WORD orientation;
    WORD fold;
    BYTE binding;
    INT text;
  };
  constexpr INT kSame = IDS_LAYOUT_NOTE_SAME;
  constexpr INT kTurned = IDS_LAYOUT_NOTE_TURNED;
  const Case cases[] = {
      // group A (9): u = 1 portrait flat, 0 portrait folded, 3 landscape flat, 2 landscape folded
      {9, 1, 2, 0, kTurned},
      {9, 1, 1, 0, kSame},
      {9, 2, 2, 0, kSame},
      {9, 2, 1, 3, kSame},
      {9, 1, 2, 1, kSame},
      {9, 1, 1, 2, kTurned},
      {9, 2, 2, 1, kTurned},
      // group B (3): u = 2 keeps the side
      {3, 2, 1, 0, kTurned},
      {3, 2, 1, 3, kTurned},
      {3, 1, 2, 0, kSame},
      {3, 2, 1, 1, kSame},
      {3, 2, 2, 2, kTurned},
      // every paper of both groups
      {1, 1, 2, 0, kTurned},
      {13, 1, 2, 0, kTurned},
      {258, 1, 2, 0, kTurned},
      {283, 1, 2, 0, kTurned},
      {8, 1, 2, 0, kSame},
      {12, 1, 2, 0, kSame},
      {257, 1, 2, 0, kSame},
      {282, 1, 2, 0, kSame},
      // no text: a paper of neither group, another orientation or fold
      {11, 1, 2, 0, PG_NONE},
      {27, 2, 1, 3, PG_NONE},
      {9, 3, 2, 0, PG_NONE},
      {9, 1, 0, 0, PG_NONE},
  };
  for (const Case& c : cases) {
    // The plus promotes the BYTE to int, so that it is printed as a number and not as a character.
    SCOPED_TRACE(testing::Message() << c.paper << " " << c.orientation << " " << c.fold << " " << +c.binding);
    EXPECT_EQ(PG_LayoutNoteStringId(c.paper, c.orientation, c.fold, c.binding, FALSE), c.text);
    // Each row is run a second time with the last argument TRUE: the side must stay as it was and
    // only the wording change, while a row without a text stays without one.
    const INT withFold = c.text == kSame     ? IDS_LAYOUT_NOTE_SAME_WITH_FOLD
                         : c.text == kTurned ? IDS_LAYOUT_NOTE_TURNED_WITH_FOLD
                                             : PG_NONE;
    EXPECT_EQ(PG_LayoutNoteStringId(c.paper, c.orientation, c.fold, c.binding, TRUE), withFold);
  }
  // The rows compare names with names and would still pass if the ids were renumbered; these lines
  // tie the names to their numbers.
  EXPECT_EQ(IDS_LAYOUT_NOTE_SAME, 441);
  EXPECT_EQ(IDS_LAYOUT_NOTE_TURNED, 442);
  EXPECT_EQ(IDS_LAYOUT_NOTE_SAME_WITH_FOLD, 748);
  EXPECT_EQ(IDS_LAYOUT_NOTE_TURNED_WITH_FOLD, 749);
}

// The papers of setting 8's list shown disabled in window 20.
std::vector<ULONG_PTR> DisabledPapers(HWND dialog) {
  ControlContext context{};
  // EXPECT is used here and below because an ASSERT cannot stand in a function that returns a
  // value.
  EXPECT_TRUE(PG_InitControlContext(&context, dialog, nullptr, 20, PG_MSG_REFRESH, PG_TYPE_DIALOG));
  const ChoiceList* list = PG_FindChoiceList(&context, 8);
  std::vector<ULONG_PTR> disabled;
  EXPECT_NE(list, nullptr);
  // The index serves both the dialog's state and the list's entry, so the two must run in the same
  // order. The result keeps the list's order, and the caller's comparison depends on it.
  for (INT i = 0; i < CTL_GetChoiceCount(list); ++i) {
    WORD state = 0;
    DWORD value = 0;
    if (PG_GetChoiceState(dialog, 8, i, &state, &value) && state == 1)
      disabled.push_back(CTL_GetChoiceEntry(list, i)->value);
  }
  if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  return disabled;
}

TEST_F(LayoutDialogsTest, Window20ShowsThePapersTheModelDoesNotListDisabled) {
  // Settings 8, 7, 328 and 437 form the row {9, 2, 1, 3} of the note table above, whose answer is
  // the unturned text.
  Set(8, 9);
  Set(7, 2);
  Set(328, 1);
  Set(437, 3);
  Set(327, 1);
  OpenFromHost(20, [&](HWND dialog) {
    EXPECT_EQ(DisabledPapers(dialog), (std::vector<ULONG_PTR>{5, 11, 13, 7, 27, 28, 256, 262}))
        << "property 34 lists A4 and Letter";
    // The output paper is shown as its choice's text beside its label.
    EXPECT_EQ(Text(dialog, 1530), WText(W(u"Letter")));
    EXPECT_EQ(Text(dialog, LAYD_LAYOUT_NOTE),
              WText(W(u"The binding edge and the fold lie on the side the paper is fed.")))
        << "A4 in group A, u = 2, both edges: 441's form with the fold (mask 0x20)";
    SetIn(dialog, 8, 1);
    SetIn(dialog, 7, 2);
    Refresh(dialog, 20, PG_TYPE_DIALOG, {8});
    // Now the row is {3, 2, 1, 3}: only the paper differs from the opening state, and the note
    // changes to the turned form.
    SetIn(dialog, 8, 3);  // not in the model's list, but a group-B code
    Refresh(dialog, 20, PG_TYPE_DIALOG, {8});
    EXPECT_EQ(
        Text(dialog, LAYD_LAYOUT_NOTE),
        WText(
            W(u"The binding edge and the fold lie across the side the paper is fed; the pages are turned.")))
        << "orientation 2, 328 = 1, a group-B paper and 437 = 3";
    // A paper without a note must also clear the text left by the one before.
    SetIn(dialog, 8, 11);
    Refresh(dialog, 20, PG_TYPE_DIALOG, {8});
    EXPECT_EQ(Text(dialog, LAYD_LAYOUT_NOTE), WText()) << "A5 is in neither group";
    SetIn(dialog, 8, 9);
    SetIn(dialog, 7, 1);
    SetIn(dialog, 328, 2);
    SetIn(dialog, 437, 0);
    Refresh(dialog, 20, PG_TYPE_DIALOG, {8});
    EXPECT_NE(GetDlgItem(dialog, ILL_FINISHING_CONTROL), nullptr) << "made over the placeholder";
    EXPECT_EQ(PaintedNumber(dialog, ILL_FINISHING_CONTROL, 35, 53), 7707)
        << "the finished set, flat, bound at the left";
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("window20.png")));
  });
}

class LayoutDialogsNo34Test : public LayoutDialogsTest {
 protected:
  // The database path has to be set before the base SetUp runs, so that the model is opened from
  // this database and not from the default one.
  void SetUp() override {
    databasePath = u"F:\\LAYNO34.DDD";
    LayoutDialogsTest::SetUp();
  }
};

TEST_F(LayoutDialogsNo34Test, Window20WithoutAPaperListDisablesNone) {
  // An entry whose state cannot be read is left out by DisabledPapers, so the empty result means
  // that no entry was reported as disabled.
  OpenFromHost(20, [&](HWND dialog) { EXPECT_TRUE(DisabledPapers(dialog).empty()); });
}

// Records which messages reached the chain after the paper combo's handler.
std::vector<UINT> g_chained;
// The 5 differs from the 0 the combo's handler answers itself, so the test can see that the
// chain's answer is handed back unchanged.
INT_PTR RecordChain(ControlContext*, UINT uMessage, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) {
  g_chained.push_back(uMessage);
  return 5;
}

// No window is needed: the context is zero but for the next handler. WM_COMMAND carries the
// control id in the low word and the notification in the high word, and only the notification
// differs between the two calls.
TEST(AllowedPaperComboTest, TheDropDownIsNotPassedOnEverythingElseIs) {
  ControlContext context{};
  context.pfnNext = &RecordChain;
  const CtrlInfo item{LAYD_PAPER_COMBO, 0,       nullptr, PG_KIND_COMBO, nullptr,
                      nullptr,          PG_NONE, PG_NONE, nullptr};
  // The record is a global that outlives a test, so it is emptied first.
  g_chained.clear();
  EXPECT_EQ(PG_AllowedPaperComboHandler(&context, WM_COMMAND, MAKEWPARAM(LAYD_PAPER_COMBO, CBN_DROPDOWN), 0,
                                        &item, nullptr),
            0);
  EXPECT_TRUE(g_chained.empty());
  EXPECT_EQ(PG_AllowedPaperComboHandler(&context, WM_COMMAND, MAKEWPARAM(LAYD_PAPER_COMBO, CBN_SELCHANGE), 0,
                                        &item, nullptr),
            5);
  EXPECT_EQ(g_chained, std::vector<UINT>{WM_COMMAND});
}

// ---- window 16 ----------------------------------------------------------------------

TEST_F(LayoutDialogsTest, Window16PosterControlsFollowSetting321AtARefreshThatNamesIt) {
  Set(321, 1);
  Set(296, 771);
  Set(4364, 4);
  OpenFromHost(16, [&](HWND dialog) {
    for (INT id : W16_BOOKLET_CONTROLS) EXPECT_FALSE(Shown(dialog, id)) << id;
    SetIn(dialog, 321, 2);
    Refresh(dialog, 16, PG_TYPE_DIALOG, {322});
    for (INT id : W16_BOOKLET_CONTROLS)
      EXPECT_FALSE(Shown(dialog, id)) << "not at a refresh naming 322: " << id;
    Refresh(dialog, 16, PG_TYPE_DIALOG, {321});
    for (INT id : W16_BOOKLET_CONTROLS) EXPECT_TRUE(Shown(dialog, id)) << id;
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    // The picture is chosen directly once, to see the call succeed, and then checked as painted.
    // The layers come back to the caller, who frees them.
    EXPECT_EQ(ILL_ChooseLayoutPicture(UTIL_ResourceModule(), dialog, ILL_LAYOUT_PICTURE_WINDOW16, &layers,
                                      &palette),
              0);
    if (layers != nullptr) ILL_FreeGdiObjects(layers);
    EXPECT_EQ(PaintedNumber(dialog, ILL_LAYOUT_PICTURE_WINDOW16), 5614) << "table B entry 0";
    // The margin field is labelled with its setting's name and range; its
    // mnemonic is not the gutter check box's.
    EXPECT_EQ(Text(dialog, 1511), WText(W(u"Margin &width (0 to 30 mm):")));
    EXPECT_EQ(Text(dialog, 1505), WText(W(u"&Gutter")));
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("window16.png")));
  });
}

TEST_F(LayoutDialogsTest, Window16BooklettextAndTheBindingOfFeatureBit45) {
  // The 5 reappears in the expected text as the sheets, with four pages to each: 5 x 4 = 20.
  Set(4364, 5);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The pseudo setting has no stored value, and the check still lets the dialog open.
  EXPECT_NE(DMAC_GetValue(36891, settings.data(), printer.data(), &type, &size, &value), DMA_OK);
  OpenFromHost(16, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, W16_BOOKLET_TEXT), WText(W(u"By printer: 5 sheets (20 pages)")));
    for (INT id : {W16_BOOKLET_TEXT, W16_BINDING_STATE}) {
      const CtrlInfo* item = PG_FindItemByControlId(dialog, 16, id);
      ASSERT_NE(item, nullptr);
      // An item can have several settings to choose from; the index tells which one applies in
      // this dialog, and the entry at that index names the setting.
      const ItemSetting* bound = PG_GetItemSettingEntry(item, PG_GetItemBindingIndex(dialog, item));
      ASSERT_NE(bound, nullptr);
      EXPECT_EQ(bound->wSettingId, 465) << "LAYK4 has feature bit 45: " << id;
    }
  });
}

class LayoutDialogsKind1Test : public LayoutDialogsTest {
 protected:
  // The same order as in the fixture without a paper list: path first, then the base SetUp.
  void SetUp() override {
    databasePath = u"F:\\LAYK1.DDD";
    LayoutDialogsTest::SetUp();
  }
};

TEST_F(LayoutDialogsKind1Test, Window16WithoutFeatureBit45BindsSetting1328) {
  OpenFromHost(16, [&](HWND dialog) {
    for (INT id : {W16_BOOKLET_TEXT, W16_BINDING_STATE}) {
      const CtrlInfo* item = PG_FindItemByControlId(dialog, 16, id);
      ASSERT_NE(item, nullptr);
      const ItemSetting* bound = PG_GetItemSettingEntry(item, PG_GetItemBindingIndex(dialog, item));
      ASSERT_NE(bound, nullptr);
      // The same two controls that are bound to 465 on the other model, so the pair of tests shows
      // that the model decides the binding.
      EXPECT_EQ(bound->wSettingId, 1328) << id;
    }
  });
}

TEST(Window16EntryIconTest, BookletSizesHaveTheirIconsOtherValuesNone) {
  // The contents do not matter to the checks; the array only provides a settings pointer that is
  // not null.
  BYTE settings[4] = {};
  struct Case {
    ULONG_PTR value;
    INT icon;
  };
  // In hexadecimal the values with an icon are 0x0102, 0x0202, 0x0303 and 0x0404. 0x0103 and
  // 0x0505 are built alike but have none, so the lookup must match whole values.
  for (const Case& c : {Case{258, 2425}, Case{514, 2379}, Case{771, 2380}, Case{1028, 2381}, Case{0, 0},
                        Case{259, 0}, Case{1285, 0}}) {
    ChoiceEntry entry{c.value, nullptr, nullptr, 0};
    EXPECT_EQ(PG_Window16EntryIcon(W16_POSTER_SIZE_COMBO, &entry, settings, nullptr), c.icon) << c.value;
  }
  EXPECT_EQ(PG_Window16EntryIcon(W16_POSTER_SIZE_COMBO, nullptr, settings, nullptr), 0);
  ChoiceEntry entry{258, nullptr, nullptr, 0};
  // 258 has an icon in the loop above, so the 0 here is due to the missing settings alone.
  EXPECT_EQ(PG_Window16EntryIcon(W16_POSTER_SIZE_COMBO, &entry, nullptr, nullptr), 0);
}

}  // namespace layout_dialogs_test
