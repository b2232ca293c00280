// The account dialog: its item table, the states of its controls and the
// link between its two free fields.
#include "pages/account_dialog.h"

#include <prsht.h>

#include "dm_client.h"
#include "item_table.h"
#include "page_engine/button_actions.h"
#include "page_engine/check_radio.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "pages/device_page.h"
#include "resource_ids.h"

namespace {

// Binds the dialog's controls to pairs of settings and decides which of them can be used. The item
// table feeds the page engine; one entry without a control carries PG_AccountDialogStates, which
// locks or hides controls when the dialog is shown. PG_PopupUserStates switches between the fields
// and the check boxes by the popup's value, and PG_LinkSecondField opens or empties the second
// free field by the text of the first. They change control states through AcctSetControlState, so
// the state applied last is the one that stands.
constexpr WORD kAcctShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kAcctPopup[] = {{DEVP_SET_POPUP_0, kAcctShown}, {DEVP_SET_POPUP_1, kAcctShown}};
constexpr ItemSetting kAcctText[] = {{DEVP_SET_TEXT_0, kAcctShown}, {DEVP_SET_TEXT_1, kAcctShown}};
constexpr ItemSetting kAcctFirstField[] = {{DEVP_SET_FIELD_FIRST_0, kAcctShown}, {DEVP_SET_FIELD_FIRST_1, kAcctShown}};
constexpr ItemSetting kAcctSecondField[] = {{DEVP_SET_FIELD_SECOND_0, kAcctShown}, {DEVP_SET_FIELD_SECOND_1, kAcctShown}};
constexpr ItemSetting kAcctCheckFirst[] = {{5168, kAcctShown}, {5169, kAcctShown}};
constexpr ItemSetting kAcctCheckSecond[] = {{5170, kAcctShown}, {5171, kAcctShown}};
constexpr ItemSetting kAcctCheckThird[] = {{5172, kAcctShown}, {5173, kAcctShown}};

constexpr INT kAcctPopupIds[] = {ACCT_POPUP_FIRST, ACCT_POPUP_SECOND};
// The count has to match the id list; both radio items point to this one group and share the same
// settings, so they act as one choice.
constexpr RadioGroupSpec kAcctPopupGroup = {2, kAcctPopupIds};
constexpr UINT kAcctPrintable[] = {9219, 9220, 9221, 0};
const TextRules kAcctFieldRules = {kAcctPrintable, nullptr, nullptr, nullptr, 447};
constexpr BYTE kAcctCheckOn = PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_VALIDATE;
const EditSpec kAcctTextSpec = {PG_EDIT_EMPTY_OK, 32, &kAcctFieldRules, nullptr, kAcctCheckOn, nullptr};
const EditSpec kAcctFirstSpec = {PG_EDIT_EMPTY_OK, 24, &kAcctFieldRules, nullptr, kAcctCheckOn, nullptr};
const EditSpec kAcctSecondSpec = {PG_EDIT_EMPTY_OK, 16, &kAcctFieldRules, nullptr, kAcctCheckOn, nullptr};
const EditKindData kAcctTextData = {&kAcctTextSpec};
const EditKindData kAcctFirstData = {&kAcctFirstSpec};
const EditKindData kAcctSecondData = {&kAcctSecondSpec};
constexpr ButtonActionData kAcctDefaultsAction = {PG_ACTION_DEFAULTS, nullptr};
constexpr ButtonActionData kAcctOkAction = {PG_ACTION_OK, nullptr};

// Every control of the dialog decides for itself (through the mode fields'
// handlers and the dialog's states) what a user without change permission
// may use.
constexpr CtrlInfo AcctItem(INT nControlId, const ItemSetting* pSettings, INT cSettings, SHORT nKind,
                            PG_ItemHandler pfnHandler, LPCVOID pKindData, INT nLabel = PG_NONE,
                            INT nLabelString = PG_NONE) {
  return CtrlInfo{nControlId, cSettings,    pSettings,
                  nKind,      pfnHandler,   pKindData,
                  nLabel,     nLabelString, &DEVP_SelfDecidedFlags};
}

constexpr CtrlInfo kAcctItems[] = {
    DEVP_KindItem,
    DEVP_NameItem,
    DEVP_CodeItem,
    AcctItem(ACCT_POPUP_FIRST, kAcctPopup, 2, PG_KIND_RADIO, &PG_ModeFieldHandler, &kAcctPopupGroup),
    AcctItem(ACCT_POPUP_SECOND, kAcctPopup, 2, PG_KIND_RADIO, &PG_ModeFieldHandler, &kAcctPopupGroup),
    AcctItem(ACCT_TEXT_EDIT, kAcctText, 2, PG_KIND_EDIT, &PG_ModeFieldHandler, &kAcctTextData,
             ACCT_TEXT_LABEL, IDS_KEY_DEPARTMENT),
    AcctItem(ACCT_FIELD_FIRST, kAcctFirstField, 2, PG_KIND_EDIT, &PG_ModeFieldHandler, &kAcctFirstData,
             ACCT_FIELD_FIRST_LABEL, IDS_KEY_PROJECT),
    AcctItem(ACCT_FIELD_SECOND, kAcctSecondField, 2, PG_KIND_EDIT, &PG_ModeFieldHandler, &kAcctSecondData,
             ACCT_FIELD_SECOND_LABEL, IDS_KEY_PROJECT_CODE),
    AcctItem(ACCT_CHECK_FIRST, kAcctCheckFirst, 2, PG_KIND_CHECK, &PG_ModeFieldHandler, nullptr),
    AcctItem(ACCT_CHECK_SECOND, kAcctCheckSecond, 2, PG_KIND_CHECK, &PG_ModeFieldHandler, nullptr),
    AcctItem(ACCT_CHECK_THIRD, kAcctCheckThird, 2, PG_KIND_CHECK, &PG_ModeFieldHandler, nullptr),
    AcctItem(PG_NONE, nullptr, 0, PG_KIND_NONE, &PG_AccountDialogStates, nullptr),
    AcctItem(ACCT_DEFAULTS_BUTTON, nullptr, 0, PG_KIND_BUTTON, nullptr, &kAcctDefaultsAction),
    AcctItem(ACCT_OK_BUTTON, nullptr, 0, PG_KIND_BUTTON, nullptr, &kAcctOkAction),
};

constexpr DWORD kAcctHelpTopic = 42570;

// What a user without change permission in mode 0 cannot touch.
constexpr INT kAcctLockedControls[] = {DEVP_KIND_COMBO,  DEVP_NAME_EDIT,    DEVP_CODE_EDIT,    ACCT_TEXT_EDIT,
                                   ACCT_FIELD_FIRST, ACCT_FIELD_SECOND, ACCT_CHECK_FIRST,  ACCT_CHECK_SECOND,
                                   ACCT_CHECK_THIRD, ACCT_POPUP_FIRST,  ACCT_POPUP_SECOND, ACCT_DEFAULTS_BUTTON,
                                   ACCT_OK_BUTTON};
// The second free field is left out on purpose: its state also depends on the text of the first,
// so it cannot simply follow the popup.
constexpr INT kAcctFieldControls[] = {DEVP_KIND_COMBO, DEVP_NAME_EDIT, DEVP_CODE_EDIT, ACCT_TEXT_EDIT, ACCT_FIELD_FIRST};
constexpr INT kAcctCheckControls[] = {ACCT_CHECK_FIRST, ACCT_CHECK_SECOND, ACCT_CHECK_THIRD};
// Both modes' settings are listed, so hiding does not depend on which mode is current.
constexpr WORD kAcctFreeFieldSettings[] = {DEVP_SET_FIELD_FIRST_0, DEVP_SET_FIELD_FIRST_1, DEVP_SET_FIELD_SECOND_0,
                                       DEVP_SET_FIELD_SECOND_1};
constexpr INT kAcctFreeFieldChars = 25;

// A control that the template lacks is skipped, so the id lists can be walked without checking
// each one first.
void AcctSetControlState(HWND hWindow, INT nControlId, WORD wState) {
  HWND control = GetDlgItem(hWindow, nControlId);
  if (control != nullptr) CTL_ApplyVisibility(control, wState);
}


}  // namespace

const WndInfo ACCT_WindowInfo = {kAcctItems, static_cast<WORD>(sizeof(kAcctItems) / sizeof(kAcctItems[0])), kAcctHelpTopic,
                                 nullptr, nullptr, 0};

// Returns FALSE, with no control touched, for another setting or when the value cannot be read.
// With value 0 the fields become normal and the check boxes disabled; with value 1 it is the other
// way round.
BOOL PG_PopupUserStates(HWND hWindow, ControlContext* pContext, WORD wSettingId) {
  if (wSettingId != DEVP_SET_POPUP_1) return FALSE;
  DWORD value = 0;
  if (!PG_ReadContextNumber(pContext, wSettingId, &value)) return FALSE;
  const WORD fields = value == 0 ? PG_STATE_NORMAL : PG_STATE_DISABLED;
  const WORD checks = value == 0 ? PG_STATE_DISABLED : PG_STATE_NORMAL;
  for (INT id : kAcctFieldControls) AcctSetControlState(hWindow, id, fields);
  // The second free field is closed here but not opened: at value 0 its state is left as it was,
  // because opening it is up to PG_LinkSecondField.
  if (value != 0) AcctSetControlState(hWindow, ACCT_FIELD_SECOND, PG_STATE_DISABLED);
  for (INT id : kAcctCheckControls) AcctSetControlState(hWindow, id, checks);
  return TRUE;
}

// TRUE means the link was handled. That includes a first field with text whose second field stays
// closed because the first is disabled. For an empty first field the answer is TRUE only if the
// second setting was really emptied.
BOOL PG_LinkSecondField(ControlContext* pContext, WORD wSettingId) {
  if (pContext == nullptr || (wSettingId != DEVP_SET_FIELD_FIRST_0 && wSettingId != DEVP_SET_FIELD_FIRST_1))
    return FALSE;
  HWND window = PG_GetContextWindow(pContext);
  WCHAR text[kAcctFreeFieldChars + 1] = {};
  // The text comes from the control, not from the stored setting. The buffer holds 25 characters
  // and the terminator, and it starts zeroed, so a missing control counts as an empty field.
  GetDlgItemTextW(window, ACCT_FIELD_FIRST, text, kAcctFreeFieldChars + 1);
  if (text[0] != 0) {
    // A first field the user cannot change does not open the second.
    if (IsWindowEnabled(GetDlgItem(window, ACCT_FIELD_FIRST)))
      AcctSetControlState(window, ACCT_FIELD_SECOND, PG_STATE_NORMAL);
    return TRUE;
  }
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // The settings are needed only for the emptying, so they are fetched this late; if they are not
  // available, the second field keeps its text and state.
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  static const WCHAR kEmpty[] = {0};
  // ITEM_SetValue gets the address of a variable that holds the text pointer, not the text itself.
  ULONG_PTR empty = reinterpret_cast<ULONG_PTR>(kEmpty);
  // The second field is emptied in the same mode as the first: DEVP_SET_FIELD_FIRST_1 leads to
  // DEVP_SET_FIELD_SECOND_1.
  const WORD second = wSettingId == DEVP_SET_FIELD_FIRST_0 ? DEVP_SET_FIELD_SECOND_0 : DEVP_SET_FIELD_SECOND_1;
  const BOOL emptied = ITEM_SetValue(second, settings, printer, -1, DMA_TYPE_TEXT, &empty) == 1;
  // The control is cleared and closed even when the setting could not be written; the failure
  // shows only in the return value.
  SetDlgItemTextW(window, ACCT_FIELD_SECOND, kEmpty);
  AcctSetControlState(window, ACCT_FIELD_SECOND, PG_STATE_DISABLED);
  return emptied;
}

INT_PTR PG_AccountDialogStates(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo*,
                               LPCVOID) {
  if (pContext == nullptr || !PG_IsShowMessage(uMessage, lParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  // The permission lock is applied on activation only, while the hiding further down also runs on
  // a refresh.
  if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE)) {
    DWORD permission = 1;
    DWORD mode = 0;
    // Both reads must succeed before anything is locked; a permission or mode that cannot be read
    // leaves the controls as they are.
    if (PG_GetContextPermission(pContext, &permission) && permission == 0 &&
        PG_ReadContextNumber(pContext, DEVP_SET_MODE, &mode) && mode == 0)
      for (INT id : kAcctLockedControls) AcctSetControlState(window, id, PG_STATE_DISABLED);
  }
  // This comes after the lock, so a free field that was just disabled still ends up hidden.
  if (PG_HasModelFeature(PG_GetSheetState(window), DEVP_CAP_NO_SECOND_FIELDS)) {
    AcctSetControlState(window, ACCT_FIELD_GROUP, PG_STATE_HIDDEN);
    // The settings are hidden along with the controls, so that code asking for the setting's state
    // gets the same answer as the screen shows.
    for (WORD setting : kAcctFreeFieldSettings) PG_SetSettingState(window, setting, PG_STATE_HIDDEN);
    AcctSetControlState(window, ACCT_FIELD_FIRST, PG_STATE_HIDDEN);
    AcctSetControlState(window, ACCT_FIELD_SECOND, PG_STATE_HIDDEN);
  }
  return 0;
}
