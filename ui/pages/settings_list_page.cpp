// The settings-list page: its item table, the list's dependants, the value
// combo that follows the list, the linked check box and text field, the
// percentage field's range warning and the restore-defaults button.
#include "pages/settings_list_page.h"

#include <prsht.h>

#include "dialogs/font_dialog.h"
#include "dialogs/version_dialog.h"
#include "item_values.h"
#include "page_engine/button_actions.h"
#include "page_engine/choice_cache.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/list_box.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/setting_values.h"
#include "page_engine/slot_table.h"
#include "page_engine/statics.h"
#include "page_engine/text_services.h"
#include "page_engine/window_lifecycle.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "resource_ids.h"
#include "utilities.h"

namespace {

constexpr DWORD kListHelpTopic = 9999;
constexpr WORD kListShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
// Texts of the linked-text warning hold at most this many characters.
constexpr INT kLinkedPartChars = 127;
constexpr INT kNoValueChars = 256;
constexpr INT kNumberChars = 32;

// The list's settings in list order; the combo and the description share them.
constexpr ItemSetting kListSettings[SLIST_LIST_SETTINGS] = {
    {457, kListShown},  {1332, kListShown},
    {1324, kListShown}, {1333, kListShown},
    {440, kListShown},  {1321, kListShown},
    {1331, kListShown}, {1336, kListShown},
    {1341, kListShown}, {1350, kListShown},
    {1344, kListShown}, {1357, kListShown},
    {1854, kListShown}, {1318, kListShown},
    {1307, kListShown}, {1310, kListShown},
    {1316, kListShown}, {455, kListShown},
    {454, kListShown},  {1293, kListShown},
    {1294, kListShown}, {1284, kListShown},
    {1302, kListShown}, {330, kListShown},
    {1319, kListShown}, {443, kListShown},
    {345, kListShown},  {1325, kListShown},
    {386, kListShown},  {1342, kListShown},
    {464, kListShown},  {1343, kListShown},
    {1861, kListShown}, {1348, kListShown},
    {1345, kListShown}, {1862, kListShown},
    {1351, kListShown}, {SLIST_SET_PLACEHOLDER, kListShown},
};
constexpr ItemSetting kPageCheck[] = {{1334, kListShown}};
constexpr ItemSetting kSecondCheck[] = {{1320, kListShown}};
constexpr ItemSetting kFirstCombo[] = {{458, kListShown}};
constexpr ItemSetting kLinkedCheck[] = {{SLIST_SET_LINKED_CHECK, kListShown}};
constexpr ItemSetting kLinkedText[] = {{SLIST_SET_LINKED_TEXT, kListShown}};
constexpr ItemSetting kSecondCombo[] = {{456, kListShown}};
constexpr ItemSetting kScale[] = {{SLIST_SET_SCALE, kListShown}};
constexpr ItemSetting kVersionButton[] = {{SLIST_SET_VERSION_BUTTON, 0}};

// The list: a row per setting (title, tab, value); a double click steps the
// row's setting on. The combo: the choices of the list's setting.
constexpr WORD kListTabStop = 120;
const ListSpec kListSpec = {
    PG_LIST_SETTINGS, PG_ROW_TITLE | PG_ROW_VALUE, kListTabStop, PG_LIST_CYCLE, nullptr, nullptr, nullptr,
    nullptr};
const ListSpec kValueComboSpec = {PG_LIST_CHOICES, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
constexpr ChoiceDescriptionSpec kDescribeList = {SLIST_LIST};

// The percentage: up to three digits, checked when the field is left. The
// linked text: up to 127 characters, empty allowed (the page checks it).
NumberFormat g_percentFormat = {0, 0};
const EditSpec kPercentSpec = {
    PG_EDIT_NUMERIC, 3, nullptr, &g_percentFormat, PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_KILLACTIVE,
    nullptr};
const EditKindData kPercentData = {&kPercentSpec};
const EditSpec kLinkedTextSpec = {PG_EDIT_TEXT_STATE | PG_EDIT_EMPTY_OK,
                                  127,
                                  nullptr,
                                  nullptr,
                                  PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_KILLACTIVE,
                                  nullptr};
const EditKindData kLinkedTextData = {&kLinkedTextSpec};
constexpr INT kUnscaled = 0;

constexpr SubDialogSpec kFontDialog = {&FONTD_WindowRecord, 0, 0, PG_NONE, 0};
constexpr SubDialogSpec kVersionDialog = {&ABOUT_WindowRecord, 0, 0, PG_NONE, 0};
constexpr ButtonActionData kOpenFontDialog = {PG_ACTION_DIALOG, &kFontDialog};
constexpr ButtonActionData kOpenVersionDialog = {PG_ACTION_DIALOG, &kVersionDialog};
constexpr ButtonActionData kRestoreDefaults = {PG_ACTION_DEFAULTS, nullptr};

// Without change permission the restore touches only the linked pair.
constexpr WORD kUserResettable[] = {SLIST_SET_LINKED_CHECK, SLIST_SET_LINKED_TEXT, 0};

// The linked pair is the user's own, and the buttons open, show or reset
// only what the user may: they stay usable without change permission.
constexpr BYTE kUsersOwn = PG_ITEM_NO_PERMISSION_NEEDED;

constexpr CtrlInfo ListItem(INT nControlId, const ItemSetting* pSettings, INT cSettings, SHORT nKind,
                            PG_ItemHandler pfnHandler, LPCVOID pKindData, const BYTE* pbFlags = nullptr) {
  return CtrlInfo{nControlId, cSettings, pSettings, nKind, pfnHandler, pKindData, PG_NONE, PG_NONE, pbFlags};
}

// The list comes before the percentage items, so that their refresh sees
// the state the list's selection gave setting 11.
constexpr CtrlInfo kListItems[] = {
    ListItem(SLIST_PAGE_CHECK, kPageCheck, 1, PG_KIND_CHECK, nullptr, nullptr),
    ListItem(SLIST_SECOND_CHECK, kSecondCheck, 1, PG_KIND_CHECK, nullptr, nullptr),
    // The two combos' labels follow their settings' states, as every label
    // of an item does: a greyed combo beside a black label reads as live.
    PG_TableItem(SLIST_FIRST_COMBO, kFirstCombo, PG_KIND_COMBO, nullptr, nullptr, SLIST_FIRST_COMBO_LABEL,
                 IDS_KEY_TEXT_ENHANCEMENT),
    ListItem(SLIST_LINKED_CHECK, kLinkedCheck, 1, PG_KIND_CHECK, nullptr, nullptr, &kUsersOwn),
    ListItem(SLIST_LINKED_EDIT, kLinkedText, 1, PG_KIND_EDIT, &PG_LinkedTextEditHandler, &kLinkedTextData,
             &kUsersOwn),
    PG_TableItem(SLIST_SECOND_COMBO, kSecondCombo, PG_KIND_COMBO, nullptr, nullptr, SLIST_SECOND_COMBO_LABEL,
                 IDS_KEY_GRAPHICS_MODE),
    ListItem(SLIST_LIST, kListSettings, SLIST_LIST_SETTINGS, PG_KIND_LIST, &PG_SettingsListHandler,
             &kListSpec),
    // The combo's label is its handler's: it names the list's setting, or
    // says that there is no value.
    ListItem(SLIST_VALUE_COMBO, kListSettings, SLIST_LIST_SETTINGS, PG_KIND_COMBO,
             &PG_SettingValueComboHandler, &kValueComboSpec),
    ListItem(SLIST_DESCRIPTION, kListSettings, SLIST_LIST_SETTINGS, PG_KIND_DESCRIPTION, nullptr,
             &kDescribeList),
    ListItem(SLIST_PERCENT_EDIT, kScale, 1, PG_KIND_EDIT, &PG_ListPercentEditHandler, &kPercentData),
    ListItem(SLIST_PERCENT_UPDOWN, kScale, 1, PG_KIND_UPDOWN, nullptr, &kUnscaled),
    ListItem(SLIST_FONT_BUTTON, nullptr, 0, PG_KIND_BUTTON, &PG_FontDialogButton, &kOpenFontDialog,
             &kUsersOwn),
    ListItem(SLIST_VERSION_BUTTON, kVersionButton, 1, PG_KIND_BUTTON, &PG_InfoButtonHandler,
             &kOpenVersionDialog, &kUsersOwn),
    ListItem(SLIST_DEFAULTS_BUTTON, nullptr, 0, PG_KIND_BUTTON, &PG_ListPageDefaultsButton, &kRestoreDefaults,
             &kUsersOwn),
};

// Set while a warning of the page is up: the focus moves the box causes
// must not bring it again.
INT g_listWarningUp = 0;

BOOL HasPermission(const ControlContext* pContext) {
  DWORD permission = 0;
  return PG_GetContextPermission(pContext, &permission) && permission != 0;
}

BOOL IsActivation(UINT uMessage, LPARAM lParam) {
  return uMessage == PG_MSG_REFRESH ||
         (uMessage == WM_NOTIFY && PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE));
}

void ShowState(HWND hWindow, INT nControlId, WORD wCode) {
  CTL_ApplyVisibility(GetDlgItem(hWindow, nControlId), wCode);
}

// The item's binding index of setting wSetting; -1 when it has none.
INT BindingIndexOf(const CtrlInfo* pItem, WORD wSetting) {
  for (INT j = 0; j < pItem->cSettings; ++j)
    if (pItem->pSettings[j].wSettingId == wSetting) return j;
  return -1;
}

// Reads the field: TRUE with the number when its text fits the limit and
// parses as a decimal integer.
BOOL ReadPercentText(HWND hField, INT* pnValue) {
  CHAR text[kNumberChars] = {};
  const INT length = GetWindowTextLengthW(hField);
  if (length <= 0 || length > kPercentSpec.nMaxChars) return FALSE;
  WCHAR wide[kNumberChars] = {};
  GetWindowTextW(hField, wide, kNumberChars);
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, text, kNumberChars, nullptr, nullptr) == 0) return FALSE;
  DWORD value = 0;
  if (!CTL_ParseInteger(text, &value)) return FALSE;
  *pnValue = static_cast<INT>(value);
  return TRUE;
}

// Whether the field holds a number outside the item's range (*pnMin, *pnMax).
BOOL PercentOutOfRange(ControlContext* pContext, const CtrlInfo* pItem, INT* pnMin, INT* pnMax) {
  HWND field = GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId);
  INT typed = 0;
  if (field == nullptr || !ReadPercentText(field, &typed)) return FALSE;
  if (!PG_GetItemRange(pContext, pItem, pnMin, pnMax)) return FALSE;
  return typed < *pnMin || typed > *pnMax;
}

// The chain; then, at activation and refresh without change permission, the
// item's state applied to its control again.
INT_PTR ChainThenReapply(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData) {
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pItem != nullptr && IsActivation(uMessage, lParam) && !HasPermission(pContext))
    CTL_UpdateItemState(PG_GetContextWindow(pContext), pItem, nullptr);
  return answer;
}

// Warning 700: the title of setting 11 and the bounds written as "%ld".
void ShowPercentRangeWarning(ControlContext* pContext, INT nMin, INT nMax) {
  HWND window = PG_GetContextWindow(pContext);
  LPCWSTR title = nullptr;
  if (!PG_GetSettingTitle(pContext, SLIST_SET_SCALE, &title) || title == nullptr) title = TEXT("");
  WCHAR low[kNumberChars] = {};
  WCHAR high[kNumberChars] = {};
  wsprintfW(low, TEXT("%ld"), static_cast<LONG>(nMin));
  wsprintfW(high, TEXT("%ld"), static_cast<LONG>(nMax));
  LPWSTR text = nullptr;
  if (!PG_FormatResourceString(window, &text, 0, SLIST_IDS_RANGE_WARNING, title, low, high)) return;
  g_listWarningUp = 1;
  PG_ShowResourceMessage(window, SLIST_IDS_CAPTION, nullptr, MB_ICONWARNING | MB_OK, PG_NONE, text);
  g_listWarningUp = 0;
  GlobalFree(text);
}

}  // namespace

const WndInfo SLIST_PageInfo = {kListItems,     static_cast<WORD>(sizeof(kListItems) / sizeof(kListItems[0])),
                                kListHelpTopic, nullptr,
                                nullptr,        0};

BOOL PG_SelectedListSetting(ControlContext* pContext, WORD* pwSetting) {
  if (pContext == nullptr || pwSetting == nullptr) return FALSE;
  *pwSetting = 0;
  HWND window = PG_GetContextWindow(pContext);
  const CtrlInfo* list = PG_FindItemByControlId(window, pContext->nWindow, SLIST_LIST);
  if (list == nullptr) return TRUE;
  WORD id = 0;
  if (PG_GetBindingFields(PG_GetItemBinding(window, list), &id, nullptr, nullptr, nullptr)) *pwSetting = id;
  return TRUE;
}

INT_PTR PG_SettingsListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK && !HasPermission(pContext)) return 0;
  const BOOL activation = IsActivation(uMessage, lParam);
  if (activation) PG_SetSettingState(PG_GetContextWindow(pContext), SLIST_SET_FONT_ENTRY, PG_STATE_HIDDEN);
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (activation) PG_UpdateListDependants(pContext);
  return answer;
}

BOOL PG_UpdateListDependants(ControlContext* pContext) {
  WORD selected = 0;
  if (!PG_SelectedListSetting(pContext, &selected)) return FALSE;
  HWND window = PG_GetContextWindow(pContext);
  WORD code = PG_STATE_HIDDEN;
  if (selected == SLIST_SET_PERCENT_ENTRY) {
    ULONG_PTR value = 0;
    const BOOL on = PG_GetContextSettingValue(pContext, SLIST_SET_PERCENT_ENTRY, &value) && value != 0;
    code = on && HasPermission(pContext) ? static_cast<WORD>(PG_STATE_NORMAL)
                                         : static_cast<WORD>(PG_STATE_DISABLED);
  }
  PG_SetSettingState(window, SLIST_SET_SCALE, code);
  // The field and its up-down follow at once: their own refresh may have
  // run before the list's.
  for (INT id : {SLIST_PERCENT_LABEL, SLIST_PERCENT_SIGN, SLIST_PERCENT_EDIT, SLIST_PERCENT_UPDOWN})
    ShowState(window, id, code);
  ShowState(window, SLIST_FONT_NOTE, selected == SLIST_SET_FONT_ENTRY ? PG_STATE_NORMAL : PG_STATE_HIDDEN);
  ShowState(window, SLIST_DESCRIPTION_FRAME,
            selected == SLIST_SET_NO_VALUE_ENTRY ? PG_STATE_HIDDEN : PG_STATE_NORMAL);
  return TRUE;
}

INT_PTR PG_SettingValueComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr || !IsActivation(uMessage, lParam))
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  WORD selected = 0;
  PG_SelectedListSetting(pContext, &selected);
  const WORD shown =
      selected == SLIST_SET_NO_VALUE_ENTRY ? static_cast<WORD>(SLIST_SET_PLACEHOLDER) : selected;
  const INT index = BindingIndexOf(pItem, shown);
  // The combo can show the setting only when it is bound to it and has its
  // choices; the placeholder has none.
  const BOOL switched = index >= 0 && PG_SetItemBindingIndex(window, pItem, index) &&
                        PG_GetItemChoiceList(window, pItem) != nullptr;
  const TriggerSpec trigger = {SLIST_LIST, selected, 0, 0, SLIST_VALUE_LABEL};
  CTL_ShowByTrigger(pContext, window, pItem, &trigger);
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND combo = GetDlgItem(window, pItem->nControlId);
  HWND label = GetDlgItem(window, SLIST_VALUE_LABEL);
  WCHAR text[kNoValueChars + 1] = {};
  if (!switched) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    if (LoadStringW(UTIL_ResourceModule(), SLIST_IDS_NO_VALUE, text, kNoValueChars + 1) > 0)
      SetWindowTextW(label, text);
    CTL_ApplyVisibility(combo, PG_STATE_DISABLED);
    CTL_ApplyVisibility(label, PG_STATE_DISABLED);
    return answer;
  }
  // The label names the row's setting and keeps one access key whichever
  // row it names: its letter in the name, or after a name without it.
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  if (list->pszTitle != nullptr &&
      CTL_ComposeLabelText(UTIL_ResourceModule(), text, kNoValueChars + 1, list->pszTitle,
                           IDS_KEY_LISTED_VALUE, SLIST_IDS_LABEL_SUFFIX, nullptr))
    SetWindowTextW(label, text);
  if (!HasPermission(pContext) && shown != SLIST_SET_PLACEHOLDER) {
    CTL_ApplyVisibility(combo, PG_STATE_DISABLED);
    CTL_ApplyVisibility(label, PG_STATE_DISABLED);
  }
  return answer;
}

INT PG_LinkedTextMissing(ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  HWND field = GetDlgItem(window, SLIST_LINKED_EDIT);
  // The text is needed only while its check box asks for it: an unchecked
  // box must not hold the page, whatever the model says of the field.
  return field != nullptr && IsWindowEnabled(field) && GetWindowTextLengthW(field) == 0 &&
                 IsDlgButtonChecked(window, SLIST_LINKED_CHECK) == BST_CHECKED
             ? 0
             : 1;
}

BOOL PG_ShowLinkedTextWarning(ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  LPCWSTR checkTitle = nullptr;
  LPCWSTR textTitle = nullptr;
  if (!PG_GetSettingTitle(pContext, SLIST_SET_LINKED_CHECK, &checkTitle) ||
      !PG_GetSettingTitle(pContext, SLIST_SET_LINKED_TEXT, &textTitle) || checkTitle == nullptr ||
      textTitle == nullptr)
    return FALSE;
  WCHAR empty[kLinkedPartChars + 1] = {};
  WCHAR checked[kLinkedPartChars + 1] = {};
  LoadStringW(UTIL_ResourceModule(), SLIST_IDS_LINKED_EMPTY, empty, kLinkedPartChars + 1);
  LoadStringW(UTIL_ResourceModule(), SLIST_IDS_LINKED_CHECKED, checked, kLinkedPartChars + 1);
  LPWSTR text = nullptr;
  if (!PG_FormatResourceString(window, &text, 0, SLIST_IDS_LINKED_WARNING, checkTitle, checked, textTitle,
                               empty))
    return FALSE;
  g_listWarningUp = 1;
  PG_ShowResourceMessage(window, SLIST_IDS_CAPTION, nullptr, MB_ICONWARNING | MB_OK, PG_NONE, text);
  g_listWarningUp = 0;
  GlobalFree(text);
  return TRUE;
}

INT_PTR PG_LinkedTextEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem != nullptr && uMessage == WM_NOTIFY &&
      PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_KILLACTIVE) &&
      IsWindowEnabled(GetDlgItem(window, pItem->nControlId))) {
    SheetState* state = PG_GetSheetState(window);
    DWORD mark = 0;
    if (state != nullptr && PG_GetChangeMark(state, &mark) && mark != 0) {
      // Left through the version button: this once the field is not checked.
      PG_SetChangeMark(state, 0);
    } else if (PG_LinkedTextMissing(pContext) == 0) {
      PG_ShowLinkedTextWarning(pContext);
      CTL_ReleaseEditState(pContext, pItem);
      SetFocus(GetDlgItem(window, pItem->nControlId));
      return 1;
    }
  }
  return ChainThenReapply(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_FontDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    HWND window = PG_GetContextWindow(pContext);
    HWND field = GetDlgItem(window, SLIST_LINKED_EDIT);
    if (IsDlgButtonChecked(window, SLIST_LINKED_CHECK) == BST_CHECKED && field != nullptr &&
        GetWindowTextLengthW(field) == 0) {
      PG_ShowLinkedTextWarning(pContext);
      SetFocus(field);
      return 0;
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_InfoButtonHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  // The page is left for the dialog: that one kill-active is not checked.
  if (uMessage == WM_COMMAND && pItem != nullptr && state != nullptr &&
      GetFocus() == GetDlgItem(window, pItem->nControlId))
    PG_SetChangeMark(state, 1);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_ListPercentEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  INT minimum = 0;
  INT maximum = 0;
  if (pItem != nullptr && g_listWarningUp == 0) {
    HWND field = GetDlgItem(window, pItem->nControlId);
    if (uMessage == WM_NOTIFY && PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_KILLACTIVE) &&
        GetFocus() == field && PercentOutOfRange(pContext, pItem, &minimum, &maximum)) {
      // Moving the focus away brings the warning of EN_KILLFOCUS.
      SetFocus(GetDlgItem(window, SLIST_PERCENT_SIGN));
      return 1;
    }
    const EditTextState* text = CTL_FindEditTextState(window, pItem->nControlId);
    const BOOL stepping = text != nullptr && text->fInMessage == 1;
    if (uMessage == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && !stepping &&
        PercentOutOfRange(pContext, pItem, &minimum, &maximum)) {
      ShowPercentRangeWarning(pContext, minimum, maximum);
      // The focus is on its way elsewhere: it comes back once that is done.
      CTL_FocusAfterMove(window, pItem->nControlId);
      return 1;
    }
  }
  return ChainThenReapply(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_ListPageDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  const INT_PTR answer =
      PG_RestrictedResetButton(pContext, uMessage, wParam, lParam, pItem, pKindData, kUserResettable);
  INT restored = 0;
  if (uMessage == WM_COMMAND && HasPermission(pContext) && PG_GetContextDialogResult(pContext, &restored) &&
      restored == 1)
    PG_SyncResolution(pContext, SLIST_SET_RESOLUTION_FOLLOW);
  return answer;
}
