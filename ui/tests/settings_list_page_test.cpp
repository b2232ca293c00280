// The settings-list page (window 13) in the driver's template over a fixture
// model with a few of the list's settings: the list's dependants by the
// selected entry and the permission, the value combo that follows the list,
// the linked check box and text field in front of the font dialog and when
// the page is left, the percentage field's range warning, the restricted
// restore, and the font dialog (window 4) with its explanation.
#include <gtest/gtest.h>
#include <platform/testing_shell.h>

#include <optional>
#include <vector>

#include "dialogs/font_dialog.h"
#include "dialogs/version_dialog.h"
#include "item_kinds_env.h"
#include "page_engine/item_routing.h"
#include "pages/settings_list_page.h"

namespace settings_list_page_test {

using namespace item_kinds_env;

// A control that does not exist reads as hidden, and so does one whose parent is hidden, so this
// is meaningful only while the page itself is showing.
bool Visible(HWND page, INT id) {
  return IsWindowVisible(GetDlgItem(page, id)) != FALSE;
}
// A missing control reads as disabled.
bool Enabled(HWND page, INT id) {
  return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}
WText Text(HWND window, INT id) {
  return pt::WindowText(GetDlgItem(window, id));
}

// Paints the window as it is now into ui_pictures.
bool Picture(HWND window, const char* name) {
  // Repaints the window with all its children at once and then handles the messages still waiting,
  // so the picture does not show an older state.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pt::PumpMessages();
  return pt::WriteWindowPng(window, PicturePath(name));
}

// The text of a string of the open resource file.
WText ResourceText(UINT id) {
  WCHAR text[1024] = {};
  // A missing string gives length 0 and so an empty text; one longer than the buffer is cut at
  // 1,023 characters.
  const INT length = LoadStringW(UTIL_ResourceModule(), id, text, 1024);
  return WText(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// A context of the open page for calling its behaviours directly.
struct PageContext : WindowContext {
  // Fixed to window 13. The refresh message suits the update functions; tests that call a command
  // handler pass WM_COMMAND instead.
  explicit PageContext(HWND page, UINT uMessage = PG_MSG_REFRESH) : WindowContext(page, 13, uMessage) {}
};

// Opens the real page over its own fixture database. Tests set values and permission first, then
// look at the page inside the callback given to RunPage, either by playing the user with clicks
// and typing or by calling a handler with a PageContext. Settings without a row in the list are
// reached through the helpers that bind the list directly.
class SettingsListPage : public ItemKindsEnv {
 protected:
  void SetUp() override {
    // The template choice and the database are assigned before the base SetUp, which prepares the
    // environment.
    driverTemplates = true;
    databasePath = u"F:\\SETLIST.DDD";
    ItemKindsEnv::SetUp();
  }

  const WndInfoEntry* ListPage() { return PG_GetWindowEntry(13, PG_VARIANT_DEFAULT); }

  // The list's row whose title is `title`; -1 when none.
  static INT RowOf(HWND page, const char16_t* title) {
    HWND list = GetDlgItem(page, SLIST_LIST);
    const INT count = static_cast<INT>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (INT row = 0; row < count; ++row) {
      // LB_GETTEXT copies without knowing the buffer's size, so title, tab and value together must
      // stay below 256 characters.
      WCHAR text[256] = {};
      SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
      const WText shown(text);
      // A row is the title, a tab and the value, so "Edge smoothing\tOn" is compared as "Edge
      // smoothing". The title keeps finding its row after the value changed. A row without a tab
      // is compared whole.
      if (shown.substr(0, shown.find(TEXT('\t'))) == W(title)) return row;
    }
    return -1;
  }

  // Makes `id` the list's current setting (also one without a row, which
  // no refresh keeps) and lets the dependants follow.
  static void SelectSetting(HWND page, WORD id) {
    // Moves the binding and then updates the dependants alone. A full refresh would drop a setting
    // that has no row.
    BindList(page, id);
    PageContext context(page);
    EXPECT_TRUE(PG_UpdateListDependants(&context.context));
  }

  // Makes `id` the list's current setting and refreshes the page, as a
  // selection does (the list itself is disabled without permission).
  static void SelectAndRefresh(HWND page, WORD id) {
    const CtrlInfo* list = BindList(page, id);
    PageContext refresh(page);
    // Names the list as the item the refresh starts from, as if the user had selected in it.
    refresh.context.pItem = list;
    EXPECT_TRUE(PG_RefreshWindowItems(&refresh.context, nullptr));
  }

  // Finds the list's binding for a setting id and makes it the current one. Returns the list's
  // item, or null after a recorded failure when the page has none.
  static const CtrlInfo* BindList(HWND page, WORD id) {
    const CtrlInfo* list = PG_FindItemByControlId(page, 13, SLIST_LIST);
    EXPECT_NE(list, nullptr);
    // ASSERT cannot be used in a function that returns a value, so the null case is recorded by
    // EXPECT and left by hand.
    if (list == nullptr) return nullptr;
    INT index = -1;
    for (INT j = 0; j < list->cSettings; ++j)
      if (list->pSettings[j].wSettingId == id) index = j;
    // An id the list does not have leaves index at -1, which fails here.
    EXPECT_GE(index, 0);
    EXPECT_TRUE(PG_SetItemBindingIndex(page, list, index));
    return list;
  }
};

TEST_F(SettingsListPage, TheListNamesItsSettingsWithTheirValuesAndHidesTheFontEntry) {
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        EXPECT_TRUE(Picture(sheetWindow, "settings_list_page.png"));
        HWND list = GetDlgItem(page, SLIST_LIST);
        // The fixture model has choices for five of the entries shown (the
        // font entry 1321 is hidden at every activation), in list order.
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 5);
        EXPECT_EQ(RowOf(page, u"Edge smoothing"), 0);
        EXPECT_EQ(RowOf(page, u"Economy mode"), 1);
        EXPECT_EQ(RowOf(page, u"Fit to scale"), 2);
        EXPECT_EQ(RowOf(page, u"Job note"), 3);
        EXPECT_EQ(RowOf(page, u"Resolution follows colour"), 4);
        EXPECT_EQ(RowOf(page, u"Font table"), -1);
        WCHAR first[256] = {};
        // Row 0 also shows the raw form of a row, with the value behind the tab, which RowOf cuts
        // off.
        SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
        EXPECT_EQ(WText(first), W(u"Edge smoothing\tOn"));
      },
      ListPage());
}

TEST_F(SettingsListPage, TheSelectedEntryDecidesThePercentageFieldTheFontNoteAndTheDescriptionFrame) {
  struct Case {
    const char* what;
    WORD setting;
    DWORD fitToScale;  // setting 1324
    DWORD permission;
    bool percentShown;
    bool percentEnabled;
    bool noteShown;
    bool frameShown;
  };
  // The percentage field is shown for entry 1324 alone, and enabled only if that entry is on and
  // the permission is there as well. The font note belongs to 1321, and the description frame
  // disappears just for 1854, which has no value.
  const Case cases[] = {
      {"scale entry, on, may change", 1324, 1, 1, true, true, false, true},
      {"scale entry, off", 1324, 0, 1, true, false, false, true},
      {"scale entry, on, no permission", 1324, 1, 0, true, false, false, true},
      {"another entry", 457, 1, 1, false, false, false, true},
      {"font entry", 1321, 1, 1, false, false, true, true},
      {"entry without a value", 1854, 1, 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Value and permission are in place before the page opens, so it starts in the state the case
    // describes.
    Set(SLIST_SET_PERCENT_ENTRY, c.fitToScale);
    state.dwPermission = c.permission;
    RunPage(
        [&](HWND, HWND page) {
          // Binds the setting instead of picking a row, because the font entry 1321 is hidden from
          // the list.
          SelectSetting(page, c.setting);
          for (INT id : {SLIST_PERCENT_LABEL, SLIST_PERCENT_SIGN}) {
            EXPECT_EQ(Visible(page, id), c.percentShown) << id;
            EXPECT_EQ(Enabled(page, id), c.percentEnabled) << id;
          }
          WORD code = 0;
          ASSERT_TRUE(PG_GetSettingState(page, SLIST_SET_SCALE, &code, nullptr));
          // The expected state codes follow from the two columns: 0 when shown and enabled, 1 when
          // shown but disabled, 6 when hidden.
          EXPECT_EQ(code, c.percentShown ? (c.percentEnabled ? 0 : 1) : 6);
          EXPECT_EQ(Visible(page, SLIST_FONT_NOTE), c.noteShown);
          EXPECT_EQ(Visible(page, SLIST_DESCRIPTION_FRAME), c.frameShown);
        },
        ListPage());
  }
}

TEST_F(SettingsListPage, PickingARowMovesThePercentageFieldAndTheValueCombo) {
  // Starts with the entry on, so that the percentage field is enabled as soon as its row is
  // picked.
  Set(SLIST_SET_PERCENT_ENTRY, 1);
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        HWND list = GetDlgItem(page, SLIST_LIST);
        ASSERT_TRUE(pt::PickListItem(list, RowOf(page, u"Fit to scale")));
        EXPECT_TRUE(Visible(page, SLIST_PERCENT_EDIT));
        EXPECT_TRUE(Enabled(page, SLIST_PERCENT_EDIT));
        EXPECT_TRUE(Visible(page, SLIST_PERCENT_LABEL));
        EXPECT_EQ(Text(page, SLIST_PERCENT_EDIT), W(u"100"));
        // The combo shows the entry's choices with its current one.
        HWND combo = GetDlgItem(page, SLIST_VALUE_COMBO);
        // Two choices, of which index 1 is current because the entry was set to 1. Picking index 0
        // below stores 0.
        EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(Picture(sheetWindow, "settings_list_page_scale.png"));
        // Choosing "Off" in the combo writes the entry and disables the field.
        ASSERT_TRUE(pt::PickComboItem(combo, 0));
        EXPECT_EQ(Current(SLIST_SET_PERCENT_ENTRY), 0);
        // Looks the row up and selects it again, since the combo has just changed the entry's
        // value.
        ASSERT_TRUE(pt::PickListItem(list, RowOf(page, u"Fit to scale")));
        EXPECT_FALSE(Enabled(page, SLIST_PERCENT_LABEL));
        // Another row hides the field again.
        ASSERT_TRUE(pt::PickListItem(list, RowOf(page, u"Economy mode")));
        EXPECT_FALSE(Visible(page, SLIST_PERCENT_EDIT));
        EXPECT_FALSE(Visible(page, SLIST_PERCENT_LABEL));
        // The count is 2 again, now for the choices of the economy mode.
        EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
      },
      ListPage());
}

// The combo stays visible in each case and is enabled in just one of the four: a real setting with
// permission. For the entry without a value it is empty and its label shows the no-value text,
// with or without permission.
TEST_F(SettingsListPage, TheValueComboShowsThePlaceholderOrIsReadOnlyWithoutPermission) {
  struct Case {
    const char* what;
    WORD setting;
    DWORD permission;
    bool placeholder;
    bool enabled;
  };
  const Case cases[] = {
      {"a setting, may change", 1332, 1, false, true},
      {"a setting, no permission", 1332, 0, false, false},
      {"the entry without a value", SLIST_SET_NO_VALUE_ENTRY, 1, true, false},
      {"the entry without a value, no permission", SLIST_SET_NO_VALUE_ENTRY, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.dwPermission = c.permission;
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          // The combo and its label are items of the page, so this needs the full refresh and not
          // just the update of the dependants.
          SelectAndRefresh(page, c.setting);
          HWND combo = GetDlgItem(page, SLIST_VALUE_COMBO);
          // Shown in every case; enabled only for a real setting that may change.
          EXPECT_TRUE(Visible(page, SLIST_VALUE_COMBO));
          EXPECT_TRUE(Visible(page, SLIST_VALUE_LABEL));
          EXPECT_EQ(Enabled(page, SLIST_VALUE_COMBO), c.enabled);
          EXPECT_EQ(Enabled(page, SLIST_VALUE_LABEL), c.enabled);
          if (c.placeholder) {
            EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
            EXPECT_EQ(Text(page, SLIST_VALUE_LABEL), ResourceText(SLIST_IDS_NO_VALUE));
            // The picture is taken in one of the two placeholder cases, so the other does not
            // overwrite it.
            if (c.permission == 1) {
              EXPECT_TRUE(Picture(sheetWindow, "settings_list_page_no_value.png"));
            }
          } else {
            EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
            // The setting's name with the list's access key: a name without
            // an "r" takes it after the name.
            EXPECT_EQ(Text(page, SLIST_VALUE_LABEL), W(u"Economy mode (&R):"));
          }
        },
        ListPage());
  }
}

// The list's own handler in front of the list's behaviour: a double click
// reaches it only with permission; other messages always do.
std::vector<UINT> g_passed;
// Notes what reaches it: the notification code for a command, the message itself otherwise. The
// answer 7 is easy to tell from the 0 of a handler that stops the message.
INT_PTR RecordList(ControlContext*, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*, LPCVOID) {
  g_passed.push_back(uMessage == WM_COMMAND ? HIWORD(wParam) : uMessage);
  return 7;
}

TEST_F(SettingsListPage, ADoubleClickWithoutPermissionGoesNoFurther) {
  struct Case {
    DWORD permission;
    WORD code;
    INT_PTR answer;
    bool passed;
  };
  // Shows that both conditions are needed to stop a message: a double click with permission
  // passes, and so does a selection change without it. Only the double click without permission is
  // answered with 0.
  const Case cases[] = {{1, LBN_DBLCLK, 7, true}, {0, LBN_DBLCLK, 0, false}, {0, LBN_SELCHANGE, 7, true}};
  RunPage(
      [&](HWND, HWND page) {
        const CtrlInfo* list = PG_FindItemByControlId(page, 13, SLIST_LIST);
        ASSERT_NE(list, nullptr);
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message() << "permission " << c.permission << ", code " << c.code);
          g_passed.clear();
          PageContext context(page, WM_COMMAND);
          // The permission is set in the context given to the handler, so one open page serves all
          // three cases.
          context.context.dwPermission = c.permission;
          context.context.pfnNext = &RecordList;
          EXPECT_EQ(PG_SettingsListHandler(&context.context, WM_COMMAND, MAKEWPARAM(SLIST_LIST, c.code), 0,
                                           list, list->pKindData),
                    c.answer);
          // One entry means the message was handed on once, none that it stopped in the handler
          // under test.
          EXPECT_EQ(g_passed.size(), c.passed ? 1u : 0u);
        }
      },
      ListPage());
}

// ---- the linked check box and text field --------------------------------------------

TEST_F(SettingsListPage, AnEmptyLinkedFieldKeepsTheFontDialogClosedAndThePageOpen) {
  // Both quoted names are the controls' own titles, put into one sentence.
  const pt::ShellText warning = W(u"\"Overlay form\" is checked, but \"Overlay file\" is empty.");
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_LINKED_CHECK));
        EXPECT_EQ(Current(SLIST_SET_LINKED_CHECK), 1);
        // Button 3311: the warning, and no dialog opens (no modal is scripted).
        pt::ExpectMessageBox({IDOK, warning, ResourceText(SLIST_IDS_CAPTION), MB_OK | MB_ICONWARNING});
        ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_FONT_BUTTON));
        // No box left waiting means that the expected warning was really shown.
        EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
        EXPECT_EQ(GetFocus(), GetDlgItem(page, SLIST_LINKED_EDIT));
        // Leaving the page from the empty field: the warning, the page stays.
        pt::ExpectMessageBox({IDOK, warning, std::nullopt, std::nullopt});
        // OK makes the sheet ask the page whether it may be left. The page refuses, so the sheet
        // can still be read below and the focus is back in the empty field.
        ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
        EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
        ASSERT_TRUE(pt::ReadPropertySheet(sheetWindow));
        EXPECT_EQ(GetFocus(), GetDlgItem(page, SLIST_LINKED_EDIT));
        // With a text the font dialog opens and the page may be left.
        ASSERT_TRUE(pt::TypeText(GetDlgItem(page, SLIST_LINKED_EDIT), W(u"FORM1.OVL")));
        // The script is queued before the click because the dialog is modal: the click does not
        // return until the script has closed it.
        pt::ExpectModal(pt::ModalScript{FONTD_TEMPLATE, std::nullopt,
                                        [](HWND dialog) { pt::ClickDlgItem(dialog, PG_COMMON_CANCEL); }});
        ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_FONT_BUTTON));
        EXPECT_EQ(pt::PendingModals(), 0u);
      },
      ListPage());
}

TEST_F(SettingsListPage, LeavingThroughTheVersionButtonSkipsTheEmptyFieldWarningOnce) {
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_LINKED_CHECK));
        // Puts the focus into the empty field first, so the way to the version button leads out of
        // it.
        ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, SLIST_LINKED_EDIT)));
        // The page is left for window 8 without a box (none is scripted).
        pt::ExpectModal(pt::ModalScript{ABOUT_TEMPLATE, std::nullopt,
                                        [](HWND dialog) { pt::ClickDlgItem(dialog, PG_COMMON_OK); }});
        ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_VERSION_BUTTON));
        EXPECT_EQ(pt::PendingModals(), 0u);
        // Starts at 1, so that the 0 expected below must have been read from the state.
        DWORD mark = 1;
        ASSERT_TRUE(PG_GetChangeMark(&state, &mark));
        EXPECT_EQ(mark, 0u) << "the mark is spent";
        // Leaving the page afterwards warns again.
        pt::ExpectMessageBox({IDOK, W(u"is empty"), std::nullopt, std::nullopt});
        // The version button excused one departure. The check box is still on and the field still
        // empty, so this attempt to leave is refused like any other.
        ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
        EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
        EXPECT_TRUE(pt::ReadPropertySheet(sheetWindow));
        // Fills the field, so the sheet can close at the end without a warning that nobody
        // expects.
        SetWindowTextW(GetDlgItem(page, SLIST_LINKED_EDIT), W(u"FORM1.OVL"));
      },
      ListPage());
}

TEST_F(SettingsListPage, TheVersionButtonMarksOnlyWhenItHoldsTheFocus) {
  RunPage(
      [&](HWND, HWND page) {
        const CtrlInfo* button = PG_FindItemByControlId(page, 13, SLIST_VERSION_BUTTON);
        ASSERT_NE(button, nullptr);
        // Calls the handler twice with the same click and changes only which button has the focus.
        // The mark is set to 1 only if the version button has it.
        for (bool focused : {false, true}) {
          SCOPED_TRACE(focused);
          ASSERT_TRUE(PG_SetChangeMark(&state, 0));
          ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, focused ? SLIST_VERSION_BUTTON : SLIST_FONT_BUTTON)));
          PageContext context(page, WM_COMMAND);
          // Stands in for the next handler. Its answer 5 must come back in both rounds, which
          // shows that marking does not replace the normal handling of the click.
          context.context.pfnNext = [](ControlContext*, UINT, WPARAM, LPARAM, const CtrlInfo*,
                                       LPCVOID) -> INT_PTR { return 5; };
          EXPECT_EQ(
              PG_InfoButtonHandler(&context.context, WM_COMMAND, MAKEWPARAM(SLIST_VERSION_BUTTON, BN_CLICKED),
                                   0, button, button->pKindData),
              5);
          DWORD mark = 0;
          ASSERT_TRUE(PG_GetChangeMark(&state, &mark));
          EXPECT_EQ(mark, focused ? 1u : 0u);
        }
        // The focused round leaves the mark set; it is cleared so that closing the sheet does not
        // count as leaving through the button.
        PG_SetChangeMark(&state, 0);
      },
      ListPage());
}

// Note the direction of the answer: PG_LinkedTextMissing gives 0 when the text is missing and 1
// when the page may go on. The steps change one condition at a time: the check box, the field's
// enabled state, its text.
TEST_F(SettingsListPage, TheLinkedFieldIsMissingOnlyWhileCheckedEnabledAndEmpty) {
  RunPage(
      [&](HWND, HWND page) {
        PageContext context(page, WM_COMMAND);
        HWND field = GetDlgItem(page, SLIST_LINKED_EDIT);
        EXPECT_EQ(PG_LinkedTextMissing(&context.context), 1) << "the check box does not ask for a text";
        ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_LINKED_CHECK));
        EXPECT_EQ(PG_LinkedTextMissing(&context.context), 0);
        EnableWindow(field, FALSE);
        EXPECT_EQ(PG_LinkedTextMissing(&context.context), 1) << "a disabled field is never missing";
        EnableWindow(field, TRUE);
        // A single character is enough to count as a text.
        SetWindowTextW(field, W(u"A"));
        EXPECT_EQ(PG_LinkedTextMissing(&context.context), 1);
        // The warning is shown with both titles and texts, in that order.
        pt::ExpectMessageBox({IDOK, W(u"\"Overlay form\" is checked, but \"Overlay file\" is empty. Enter"),
                              std::nullopt, std::nullopt});
        // Called while the field holds "A": the function shows the warning without deciding itself
        // whether it is due.
        EXPECT_TRUE(PG_ShowLinkedTextWarning(&context.context));
      },
      ListPage());
}

// ---- the percentage field -------------------------------------------------------------

TEST_F(SettingsListPage, APercentageOutsideItsRangeBringsTheWarningAndWritesNothing) {
  Set(SLIST_SET_PERCENT_ENTRY, 1);
  struct Case {
    const char16_t* typed;
    bool warned;
    INT stored;
  };
  // One number above the range of 25 to 400, one below it and one inside. The first two leave the
  // stored 100 alone, the third is written as 250.
  const Case cases[] = {{u"500", true, 100}, {u"10", true, 100}, {u"250", false, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << WText(W(c.typed)).size() << " characters");
    RunPage(
        [&](HWND, HWND page) {
          // Makes the scale entry current, because the field is hidden for other entries and could
          // not take the focus.
          SelectSetting(page, SLIST_SET_PERCENT_ENTRY);
          HWND field = GetDlgItem(page, SLIST_PERCENT_EDIT);
          ASSERT_TRUE(pt::FocusControl(field));
          // Selects the old number so that the typed one replaces it and is not added to it.
          SendMessageW(field, EM_SETSEL, 0, -1);
          ASSERT_TRUE(pt::TypeText(field, W(c.typed)));
          if (c.warned)
            pt::ExpectMessageBox({IDOK, W(u"Scale must lie between 25 and 400."),
                                  ResourceText(SLIST_IDS_CAPTION), MB_OK | MB_ICONWARNING});
          // Moving the focus away is what starts the range check, so the warning had to be queued
          // before this line.
          ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, SLIST_LINKED_EDIT)));
          // Handles the messages still waiting before the focus is looked at.
          pt::PumpMessages();
          EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
          EXPECT_EQ(Current(SLIST_SET_SCALE), c.stored);
          if (c.warned) {
            EXPECT_EQ(GetFocus(), field) << "the field keeps the focus";
            // The user corrects the number before the sheet closes.
            SetWindowTextW(field, W(u"100"));
          }
        },
        ListPage());
  }
}

TEST_F(SettingsListPage, LeavingThePageWithAPercentageOutsideItsRangeKeepsThePage) {
  Set(SLIST_SET_PERCENT_ENTRY, 1);
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        // The linked field is filled: only the percentage holds the page.
        SetWindowTextW(GetDlgItem(page, SLIST_LINKED_EDIT), W(u"FORM1.OVL"));
        // Makes the percentage field visible and, with the entry set to 1 above, enabled.
        SelectSetting(page, SLIST_SET_PERCENT_ENTRY);
        HWND field = GetDlgItem(page, SLIST_PERCENT_EDIT);
        ASSERT_TRUE(pt::FocusControl(field));
        SendMessageW(field, EM_SETSEL, 0, -1);
        ASSERT_TRUE(pt::TypeText(field, W(u"999")));
        pt::ExpectMessageBox({IDOK, W(u"between 25 and 400"), std::nullopt, std::nullopt});
        // Sends the notice a property sheet gives a page it wants to leave, without pressing a
        // sheet button, so the page's answer can be read directly.
        NMHDR header = {GetParent(page), 0, static_cast<UINT>(PSN_KILLACTIVE)};
        SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        // A dialog answers this notice through DWLP_MSGRESULT; 1 means that the page must not be
        // left.
        EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 1);
        pt::PumpMessages();
        EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
        EXPECT_EQ(GetFocus(), field);
        // The refused 999 was not stored on the way.
        EXPECT_EQ(Current(SLIST_SET_SCALE), 100);
        EXPECT_TRUE(pt::ReadPropertySheet(sheetWindow));
        // A number inside the range lets the sheet close after the test.
        SetWindowTextW(field, W(u"100"));
      },
      ListPage());
}

// ---- restore defaults --------------------------------------------------------------------

TEST_F(SettingsListPage, RestoreDefaultsWithoutPermissionTouchesOnlyTheLinkedPair) {
  // Without permission the restore covers the linked check box and text field alone. Setting 1332
  // is stored as 1 to show that the settings beside them are left as they are.
  state.dwPermission = 0;
  Set(SLIST_SET_LINKED_CHECK, 1);
  Set(1332, 1);
  RunPage(
      [&](HWND, HWND page) {
        SetWindowTextW(GetDlgItem(page, SLIST_LINKED_EDIT), W(u"FORM1.OVL"));
        ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_DEFAULTS_BUTTON));
        EXPECT_EQ(Current(SLIST_SET_LINKED_CHECK), 0);
        // The box on the screen must follow the restored setting, not just the stored value.
        EXPECT_EQ(IsDlgButtonChecked(page, SLIST_LINKED_CHECK), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(Current(1332), 1) << "the rest of the page is not the user's";
      },
      ListPage());
}

// With permission the button is the page's whole restore: the next handler.
INT g_restoreRuns = 0;
// Counts its calls instead of restoring anything, and marks the message as handled through the
// dialog result, as a handler of the page would.
INT_PTR RecordRestore(ControlContext* pContext, UINT, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) {
  ++g_restoreRuns;
  PG_SetContextDialogResult(pContext, 1);
  return 0;
}

TEST_F(SettingsListPage, RestoreDefaultsWithPermissionIsThePagesWholeRestore) {
  RunPage(
      [&](HWND, HWND page) {
        const CtrlInfo* button = PG_FindItemByControlId(page, 13, SLIST_DEFAULTS_BUTTON);
        ASSERT_NE(button, nullptr);
        // The same click with and without permission: with it the next handler runs once, without
        // it not at all. The counter is cleared in each round.
        for (DWORD permission : {1u, 0u}) {
          SCOPED_TRACE(permission);
          g_restoreRuns = 0;
          PageContext context(page, WM_COMMAND);
          context.context.dwPermission = permission;
          context.context.pfnNext = &RecordRestore;
          PG_ListPageDefaultsButton(&context.context, WM_COMMAND,
                                    MAKEWPARAM(SLIST_DEFAULTS_BUTTON, BN_CLICKED), 0, button,
                                    button->pKindData);
          EXPECT_EQ(g_restoreRuns, permission == 1 ? 1 : 0);
        }
      },
      ListPage());
}

// ---- the font dialog --------------------------------------------------------------------

class FontDialog : public SettingsListPage {
 protected:
  // Opens window 4 from the page's button; `act` plays the dialog.
  void OpenFontDialog(const std::function<void(HWND dialog)>& act,
                      const std::function<void()>& afterwards = {}) {
    // The page is open around the dialog, so afterwards can still read what the dialog handed back
    // to it.
    RunPage(
        [&](HWND, HWND page) {
          pt::ExpectModal(pt::ModalScript{FONTD_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                            act(dialog);
                                            // Cancels a dialog that act left open, as otherwise
                                            // the click on the font button would not return. After
                                            // OK the dialog is gone or hidden and is not touched.
                                            // A failed ASSERT leaves act alone, so this step still
                                            // runs.
                                            if (IsWindow(dialog) && IsWindowVisible(dialog))
                                              pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, SLIST_FONT_BUTTON));
          EXPECT_EQ(pt::PendingModals(), 0u);
          if (afterwards) afterwards();
        },
        ListPage());
  }
};

TEST_F(FontDialog, TheExplanationHoldsBothTextsAndTheItemsWriteTheirSettings) {
  OpenFontDialog(
      [&](HWND dialog) {
        // The explanation is made of two resource strings joined by a line break, which holds as
        // long as both fit together.
        EXPECT_EQ(Text(dialog, FONTD_EXPLANATION), ResourceText(FONTD_IDS_EXPLANATION) + TEXT("\n") +
                                                       ResourceText(FONTD_IDS_EXPLANATION_MORE));
        EXPECT_TRUE(IsDlgButtonChecked(dialog, FONTD_FIRST_RADIO) == BST_CHECKED);
        EXPECT_EQ(SendDlgItemMessageW(dialog, FONTD_FIRST_COMBO, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(Text(dialog, FONTD_FIRST_COMBO), W(u"Courier"));
        EXPECT_TRUE(Picture(dialog, "font_dialog.png"));
        // Index 2 is the last of the three choices and is stored as 3 in setting 384, so the
        // stored number is not the row's index.
        ASSERT_TRUE(pt::PickComboItem(GetDlgItem(dialog, FONTD_FIRST_COMBO), 2));
        ASSERT_TRUE(pt::ClickDlgItem(dialog, FONTD_SUBSTITUTE_CHECK));
        ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK));
      },
      [&] {
        // OK hands the dialog's settings to the page.
        EXPECT_EQ(Current(384), 3);
        EXPECT_EQ(Current(1335), 1);
      });
}

// The same dialog over a resource file whose two explanation strings are too long to be shown
// together.
class FontDialogLongTexts : public FontDialog {
 protected:
  void SetUp() override {
    // Assigned before the inherited SetUp, like the template and the database in the base class.
    resourceFile = u"listtest.xrs";
    FontDialog::SetUp();
  }
};

TEST_F(FontDialogLongTexts, TextsThatDoNotFitTogetherLeaveTheFirstAlone) {
  OpenFontDialog([&](HWND dialog) {
    const WText first = ResourceText(FONTD_IDS_EXPLANATION);
    // Checks the premise first: with strings of 600 characters or fewer in total the test would
    // not reach the case it is about.
    ASSERT_GT(first.size() + ResourceText(FONTD_IDS_EXPLANATION_MORE).size(), 600u);
    EXPECT_EQ(Text(dialog, FONTD_EXPLANATION), first);
  });
}

}  // namespace settings_list_page_test
