// The settings-list page (window 13, template 504): a list of further
// settings with a combo box that edits the selected one, the percentage
// field only one entry uses, the check box and text field that belong
// together, and the buttons to the font dialog, the version dialog and the
// restore-defaults action.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls of template 504.
enum : INT {
  SLIST_PAGE_CHECK = 3290,
  SLIST_SECOND_CHECK = 1044,
  SLIST_FIRST_COMBO = 3295,
  SLIST_FIRST_COMBO_LABEL = 3296,
  SLIST_LINKED_CHECK = 3292,
  SLIST_LINKED_EDIT = 3294,
  SLIST_SECOND_COMBO = 3297,
  SLIST_SECOND_COMBO_LABEL = 3298,
  SLIST_LIST = 3300,
  SLIST_FONT_NOTE = 3302,
  SLIST_VALUE_COMBO = 3303,
  SLIST_VALUE_LABEL = 3304,
  SLIST_PERCENT_LABEL = 3305,
  SLIST_DESCRIPTION_FRAME = 3309,
  SLIST_DESCRIPTION = 3310,
  SLIST_FONT_BUTTON = 3311,
  SLIST_VERSION_BUTTON = 3312,
  SLIST_PERCENT_EDIT = 1010,
  SLIST_PERCENT_SIGN = 1185,
  SLIST_PERCENT_UPDOWN = 1760,
  SLIST_DEFAULTS_BUTTON = 1090,
};

// Settings the page reads or writes besides the list.
enum : WORD {
  SLIST_SET_SCALE = 11,
  SLIST_SET_PERCENT_ENTRY = 1324,   // the only entry that uses the percentage field
  SLIST_SET_FONT_ENTRY = 1321,      // shows the font note; hidden from the list
  SLIST_SET_NO_VALUE_ENTRY = 1854,  // shown in the value combo as the placeholder
  SLIST_SET_RESOLUTION_FOLLOW = 443,
  SLIST_SET_LINKED_CHECK = 5146,
  SLIST_SET_LINKED_TEXT = 5147,
  SLIST_SET_PLACEHOLDER = 0x9032,  // stands for no setting
  SLIST_SET_VERSION_BUTTON = 0x9024,
};

// The number of settings the list names (the placeholder last).
constexpr INT SLIST_LIST_SETTINGS = 38;

// Strings of the page.
enum : INT {
  SLIST_IDS_NO_VALUE = 392,
  SLIST_IDS_LINKED_WARNING = 739,
  SLIST_IDS_LINKED_EMPTY = 740,
  SLIST_IDS_LINKED_CHECKED = 742,
  SLIST_IDS_CAPTION = 265,
  SLIST_IDS_RANGE_WARNING = 700,
  SLIST_IDS_LABEL_SUFFIX = 466,
};

// The page's descriptor and its template.
extern const WndInfo SLIST_PageInfo;
constexpr INT SLIST_TEMPLATE = 504;

// The setting of the binding at list 3300's current entry (*pwSetting); 0
// when the list item or its binding is missing. FALSE only for a missing
// argument.
BOOL PG_SelectedListSetting(ControlContext* pContext, WORD* pwSetting);

// List 3300: without change permission a double click answers 0 and goes no
// further; on PSN_SETACTIVE and the refresh setting 1321 is hidden before
// the chain and the dependants follow the selection after it.
INT_PTR PG_SettingsListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);

// The percentage field's state (setting 11, controls 3305 and 1185), the
// font note 3302 and the description frame 3309 after the list's selection.
BOOL PG_UpdateListDependants(ControlContext* pContext);

// Combo 3303: follows the list's setting (1854 as the placeholder), shown
// only while the list is bound to it; a setting it cannot show leaves it
// empty with label text 392, shown disabled. Label 3304 is the handler's:
// the setting's title, or text 392.
INT_PTR PG_SettingValueComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData);

// Edit 3294 (setting 5147): an enabled empty field keeps the page on
// PSN_KILLACTIVE with the warning, unless the change mark lets it pass once.
INT_PTR PG_LinkedTextEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
// 0 when control 3294 is enabled and empty while check box 3292 is
// checked, else 1.
INT PG_LinkedTextMissing(ControlContext* pContext);
// Warning 739 with the titles of settings 5146 and 5147 and texts 742 and
// 740; nothing when either choice list is not cached. TRUE when shown.
BOOL PG_ShowLinkedTextWarning(ControlContext* pContext);

// Button 3311: with 3292 checked and 3294 empty the warning instead of
// window 4.
INT_PTR PG_FontDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// Button 3312: sets the change mark when it holds the focus, then window 8.
INT_PTR PG_InfoButtonHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// Edit 1010 (setting 11): a number outside the item's range brings warning
// 700 and keeps the focus; anything else is the generic edit's.
INT_PTR PG_ListPercentEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1090: the restricted reset of {5146, 5147}; with permission the
// page's whole restore and then the resolution follow-up of setting 443.
INT_PTR PG_ListPageDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
