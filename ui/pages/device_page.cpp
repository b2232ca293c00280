// The device settings page: the account fields that follow the account mode
// and kind, the user's name and the account code, the restricted restore
// defaults, the account dialog's button and the DME check box; the item
// tables of windows 5 and 46.
#include "pages/device_page.h"

#include <commctrl.h>
#include <prsht.h>

#include "dm_client.h"
#include "dme_policies.h"
#include "item_table.h"
#include "page_engine/button_actions.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "pages/account_dialog.h"
#include "resource_ids.h"
#include "utilities.h"

// Builds the item tables of the device settings pages and the handlers that keep their account
// fields in step with the account mode and kind. On activation or refresh, a field handler reads
// the mode from the settings and the kind from the kind combo's binding, looks both up in constant
// tables, and binds the control to the setting found. It does this before running the next handler
// in the chain; greying, the read-only user name and forced hiding come after the chain. The
// handlers share the sheet's state, a page scratch value holding the kind seen at activation, and
// one writable edit spec for the code field.
static_assert(DEVP_IDS_KEY_KIND == IDS_KEY_ACCOUNT_TYPE && DEVP_IDS_KEY_NAME == IDS_KEY_USER_NAME &&
              DEVP_IDS_KEY_CODE == IDS_KEY_ACCOUNT_CODE && DEVP_IDS_KEY_MODE == IDS_KEY_ACCOUNT_MODE &&
              DEVP_MODE_LABEL == IDC_DEVICE_MODE_LABEL);

namespace {

// ---- the tables of the account fields ----

struct DevpModeRow {
  INT nControlId;
  WORD awSettings[2];  // mode 0, mode 1
};
// PG_FindModeSetting picks the row by control and the column by mode, so ACCT_FIELD_FIRST in mode
// 1 gives 5180. Both popup controls share one pair of settings, because they show the same value.
constexpr DevpModeRow kDevpModeRows[] = {
    {ACCT_POPUP_FIRST, {DEVP_SET_POPUP_0, DEVP_SET_POPUP_1}},
    {ACCT_POPUP_SECOND, {DEVP_SET_POPUP_0, DEVP_SET_POPUP_1}},
    {DEVP_KIND_COMBO, {DEVP_SET_KIND_0, DEVP_SET_KIND_1}},
    {ACCT_TEXT_EDIT, {DEVP_SET_TEXT_0, DEVP_SET_TEXT_1}},
    {ACCT_FIELD_FIRST, {DEVP_SET_FIELD_FIRST_0, DEVP_SET_FIELD_FIRST_1}},
    {ACCT_FIELD_SECOND, {DEVP_SET_FIELD_SECOND_0, DEVP_SET_FIELD_SECOND_1}},
    {ACCT_CHECK_FIRST, {5168, 5169}},
    {ACCT_CHECK_SECOND, {5170, 5171}},
    {ACCT_CHECK_THIRD, {5172, 5173}},
};

// The name and code fields by (mode, kind).
struct DevpAccountRow {
  INT nMode;
  INT nKind;
  WORD wName;
  // The unscrambled id; PG_AccountFieldSetting swaps it for the scrambled one on models that have
  // that capability.
  WORD wCode;
};
constexpr INT kDevpKindUserName = 0;
// Kinds 0 and 7 are the ones with rows. Any other kind resolves to the placeholder, which hides
// the field. Kind 0 shares one name setting between the modes, but its code still differs by mode.
constexpr DevpAccountRow kDevpAccountRows[] = {
    {0, kDevpKindUserName, DEVP_SET_USER_NAME, DEVP_SET_CODE_0},
    {1, kDevpKindUserName, DEVP_SET_USER_NAME, DEVP_SET_CODE_1},
    {0, 7, DEVP_SET_NAME_0, DEVP_SET_CODE_0},
    {1, 7, DEVP_SET_NAME_1, DEVP_SET_CODE_1},
};
// The kinds whose name would lose room to a prefix; no row names them.
constexpr INT kDevpPrefixKindA = 4;
constexpr INT kDevpPrefixKindB = 6;
constexpr INT kDevpPrefixBytes = 9;

// What a user without change permission may reset.
constexpr WORD kDevpUserResets[] = {DEVP_SET_KIND_1, DEVP_SET_NAME_1, DEVP_SET_CODE_1, DEVP_SET_SCRAMBLED_CODE_1, 0};

// ---- items ----

constexpr WORD kDevpShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kDevpDme[] = {{DEVP_SET_DME, kDevpShown}};
constexpr ItemSetting kDevpAccount[] = {{DEVP_SET_ACCOUNT, kDevpShown}};
constexpr ItemSetting kDevpPopupEnable[] = {{DEVP_SET_POPUP_ENABLE, kDevpShown}};
constexpr ItemSetting kDevpMode[] = {{DEVP_SET_MODE, kDevpShown}};
constexpr ItemSetting kDevpLock[] = {{DEVP_SET_LOCK, kDevpShown}};
constexpr ItemSetting kDevpSpecial[] = {{DEVP_SET_SPECIAL, kDevpShown}};
constexpr ItemSetting kDevpUserSize[] = {{DEVP_SET_USER_SIZE, kDevpShown}};

// The name: printable single-byte characters and double-byte characters.
constexpr UINT kDevpNameSingle[] = {9219, 9220, 9221, 0};
constexpr UINT kDevpNameDouble[] = {9222, 0};
constexpr UINT kDevpCodeSingle[] = {9219, 9220, 9221, 0};
const TextRules kDevpNameRules = {kDevpNameSingle, kDevpNameDouble, nullptr, nullptr, 425};
const TextRules kDevpCodeRules = {kDevpCodeSingle, nullptr, nullptr, nullptr, 447};
constexpr BYTE kDevpCheckOn = PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_VALIDATE;
const EditSpec kDevpNameSpec = {PG_EDIT_EMPTY_OK, 32, &kDevpNameRules, nullptr, kDevpCheckOn, nullptr};
// The code's flags follow the code table: scrambled where 5160 and 5161 hold it.
EditSpec g_devpCodeSpec = {PG_EDIT_EMPTY_OK, 16, &kDevpCodeRules, nullptr, kDevpCheckOn, nullptr};

constexpr ButtonActionData kDevpDefaultsAction = {PG_ACTION_DEFAULTS, nullptr};
// The dialogs the page's buttons open; the catalogue's records are constant.
const SubDialogSpec kDevpAccountDialog = {PG_GetWindowRecord(47, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
// Like the account dialog above, this binds the button's action to a catalogue record, so the
// button items need no handler code of their own to name their window.
const SubDialogSpec kDevpFontTableDialog = {PG_GetWindowRecord(23, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const SubDialogSpec kDevpCustomPaperDialog = {PG_GetWindowRecord(24, PG_VARIANT_DEFAULT), 0, 0, PG_NONE, 0};
const ButtonActionData kDevpAccountAction = {PG_ACTION_DIALOG, &kDevpAccountDialog};
const ButtonActionData kDevpFontTableAction = {PG_ACTION_DIALOG, &kDevpFontTableDialog};
const ButtonActionData kDevpCustomPaperAction = {PG_ACTION_DIALOG, &kDevpCustomPaperDialog};

// Fills the access key slot with PG_NONE, which is why the mode item, whose label has a key, is
// written out in full. cSettings has to match the length of the array passed, since nothing here
// checks it.
constexpr CtrlInfo DevpItem(INT nControlId, const ItemSetting* pSettings, INT cSettings, SHORT nKind,
                            PG_ItemHandler pfnHandler, LPCVOID pKindData, INT nLabel = PG_NONE,
                            const BYTE* pbFlags = nullptr) {
  return CtrlInfo{nControlId, cSettings, pSettings, nKind, pfnHandler, pKindData, nLabel, PG_NONE, pbFlags};
}
// Restore defaults stays usable without change permission: it then resets
// the user's own settings only.
constexpr BYTE kDevpAnyUser = PG_ITEM_NO_PERMISSION_NEEDED;

const CtrlInfo kDevpDefaultsItem =
    DevpItem(DEVP_DEFAULTS_BUTTON, nullptr, 0, PG_KIND_BUTTON, &PG_AccountDefaultsButton, &kDevpDefaultsAction,
             PG_NONE, &kDevpAnyUser);
const CtrlInfo kDevpDmeItem = DevpItem(DEVP_DME_CHECK, kDevpDme, 1, PG_KIND_CHECK, &PG_DmeItemHandler, nullptr);
const CtrlInfo kDevpAccountItem = DevpItem(DEVP_ACCOUNT_CHECK, kDevpAccount, 1, PG_KIND_CHECK, nullptr, nullptr);
// The mode's label follows its combo's state (a model may grey both).
const CtrlInfo kDevpModeItem = CtrlInfo{DEVP_MODE_COMBO,   1,       kDevpMode, PG_KIND_COMBO, nullptr,
                                        nullptr,           DEVP_MODE_LABEL, DEVP_IDS_KEY_MODE, nullptr};
const CtrlInfo kDevpLockItem = DevpItem(DEVP_LOCK_COMBO, kDevpLock, 1, PG_KIND_COMBO, nullptr, nullptr);
const CtrlInfo kDevpSpecialItem = DevpItem(DEVP_SPECIAL_CHECK, kDevpSpecial, 1, PG_KIND_CHECK, nullptr, nullptr);
const CtrlInfo kDevpUserSizeItem = DevpItem(DEVP_USER_SIZE_CHECK, kDevpUserSize, 1, PG_KIND_CHECK, nullptr, nullptr);
const CtrlInfo kDevpFontTableItem =
    DevpItem(DEVP_FONT_TABLE_BUTTON, nullptr, 0, PG_KIND_BUTTON, nullptr, &kDevpFontTableAction);
const CtrlInfo kDevpCustomPaperItem =
    DevpItem(DEVP_CUSTOM_PAPER_BUTTON, nullptr, 0, PG_KIND_BUTTON, nullptr, &kDevpCustomPaperAction);

constexpr ItemSetting kDevpDmeMode[] = {{DEVP_SET_DME_MODE, kDevpShown}};
const CtrlInfo kDevpDmeModeItem = DevpItem(DEVP_DME_COMBO, kDevpDmeMode, 1, PG_KIND_COMBO, nullptr, nullptr);
// The name and code handlers look up the kind combo's item in their own window, so a table holding
// those two fields must also hold DEVP_KindItem. Without it they would find no kind and hide
// themselves.
const CtrlInfo kDevpItems5[] = {DEVP_KindItem, DEVP_NameItem, DEVP_CodeItem,   kDevpDefaultsItem, kDevpDmeItem,
                            kDevpDmeModeItem, kDevpAccountItem, kDevpModeItem, kDevpLockItem,     kDevpSpecialItem,
                            kDevpUserSizeItem, kDevpFontTableItem, kDevpCustomPaperItem};
// The kind, name and code items are absent here; the account button opens window 47 instead. The
// shared item constants keep the remaining controls identical in both windows.
const CtrlInfo kDevpItems46[] = {
    kDevpDefaultsItem,
    DevpItem(DEVP_ACCOUNT_BUTTON, nullptr, 0, PG_KIND_BUTTON, &PG_AccountDialogButton, &kDevpAccountAction),
    kDevpDmeItem,
    kDevpDmeModeItem,
    kDevpAccountItem,
    DevpItem(DEVP_POPUP_CHECK, kDevpPopupEnable, 1, PG_KIND_CHECK, nullptr, nullptr),
    kDevpModeItem,
    kDevpLockItem,
    kDevpSpecialItem,
    kDevpUserSizeItem,
    kDevpFontTableItem,
    kDevpCustomPaperItem};

constexpr DWORD kDevpHelpTopic = 9999;

// ---- helpers ----


// The account mode; -1 when it cannot be read.
INT DevpReadMode(const ControlContext* pContext) {
  DWORD mode = 0;
  // The value is not limited to 0 and 1 here. PG_FindModeSetting refuses anything else, and no
  // account row has mode -1, so an unreadable mode ends in the placeholder.
  return PG_ReadContextNumber(pContext, DEVP_SET_MODE, &mode) ? static_cast<INT>(mode) : -1;
}

// A permission that cannot be read counts as granted: the restrictions apply when the read
// succeeds and gives 0.
BOOL DevpMayChange(const ControlContext* pContext) {
  DWORD permission = 1;
  return !PG_GetContextPermission(pContext, &permission) || permission != 0;
}

// The control and its label enabled or disabled.
void DevpEnablePair(HWND hWindow, const CtrlInfo* pItem, BOOL fEnable) {
  // Changes the enabled state and leaves visibility alone, so a field hidden earlier stays hidden.
  EnableWindow(GetDlgItem(hWindow, pItem->nControlId), fEnable);
  if (pItem->nLabelControlId != PG_NONE) EnableWindow(GetDlgItem(hWindow, pItem->nLabelControlId), fEnable);
}

// The control and its label shown (and enabled) or hidden.
void DevpShowPair(HWND hWindow, const CtrlInfo* pItem, BOOL fShow) {
  // Control and label take the same state code, so a label never stays behind beside a hidden
  // field.
  const WORD code = fShow ? PG_STATE_NORMAL : PG_STATE_HIDDEN;
  CTL_ApplyVisibility(GetDlgItem(hWindow, pItem->nControlId), code);
  if (pItem->nLabelControlId != PG_NONE) CTL_ApplyVisibility(GetDlgItem(hWindow, pItem->nLabelControlId), code);
}

// Turns a setting id into its position in the item's own settings array and binds the item to that
// position. For DEVP_NameItem, 5150 is at index 2. An id missing from the array returns FALSE and
// leaves the old binding, so a new setting in the lookup tables must also be added to the item's
// array.
BOOL DevpSwitchItem(HWND hWindow, const CtrlInfo* pItem, WORD wSetting) {
  INT index = 0;
  return PG_FindItemSettingIndex(pItem, wSetting, &index) && PG_SetItemBindingIndex(hWindow, pItem, index);
}

// The list ends at the first 0, so 0 itself can never be found; a null list counts as empty.
BOOL DevpListHas(const WORD* pwIds, WORD wId) {
  for (const WORD* id = pwIds; id != nullptr && *id != 0; ++id)
    if (*id == wId) return TRUE;
  return FALSE;
}

// The kind combo's item and the kind it shows; FALSE when it has no binding.
BOOL DevpReadKind(const ControlContext* pContext, const CtrlInfo** ppKindItem, INT* pnKind) {
  // Takes the kind from the combo's binding rather than from the selected text, and keeps its low
  // 16 bits. Neither output is written when the function returns FALSE.
  HWND window = PG_GetContextWindow(pContext);
  const CtrlInfo* kind = PG_FindItemByControlId(window, pContext->nWindow, DEVP_KIND_COMBO);
  const BindingEntry* entry = kind != nullptr ? PG_GetItemBinding(window, kind) : nullptr;
  if (entry == nullptr) return FALSE;
  *ppKindItem = kind;
  *pnKind = static_cast<INT>(PG_GetBindingValue(entry) & 0xFFFF);
  return TRUE;
}

// What the name and code handlers start from: the window, its sheet, the
// kind the combo shows and whether the message shows values. FALSE (the
// field hidden with its label) when the kind combo has no binding.
struct DevpFieldStart {
  HWND hWindow;
  SheetState* pState;
  INT nKind;
  BOOL fShow;
};
BOOL DevpStartField(ControlContext* pContext, UINT uMessage, LPARAM lParam, const CtrlInfo* pItem,
                    DevpFieldStart* pStart);

// The field hidden with its label when the kind combo has no binding.
void DevpHideWithoutKind(ControlContext* pContext, const CtrlInfo* pItem) {
  DevpShowPair(PG_GetContextWindow(pContext), pItem, FALSE);
}

// The field's text limit: the range's maximum, else the edit's own.
INT DevpFieldLimit(const ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec) {
  INT minimum = 0;
  INT maximum = 0;
  // A range that is missing, or whose maximum is 0 or less, falls back to the spec: 32 for the
  // name and 16 for the code. With no spec either, the result is 0, which the name handler takes
  // as no limit to set.
  if (PG_GetItemRange(pContext, pItem, &minimum, &maximum) && maximum > 0) return maximum;
  return pSpec != nullptr ? pSpec->nMaxChars : 0;
}

// A copy of a text in global memory; null on no memory.
LPWSTR DevpCopyText(LPCWSTR pszText) {
  INT length = 0;
  while (pszText[length] != 0) ++length;
  // GPTR zero-fills the block, so the extra character is already the terminator and the loop
  // copies the text alone. The caller frees the block with GlobalFree; the source must not be
  // null.
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
  if (text != nullptr)
    for (INT i = 0; i < length; ++i) text[i] = pszText[i];
  return text;
}

BOOL DevpStartField(ControlContext* pContext, UINT uMessage, LPARAM lParam, const CtrlInfo* pItem,
                    DevpFieldStart* pStart) {
  // Window, sheet and show flag are filled in before the kind is looked up, so they are valid even
  // on FALSE. nKind then keeps the zero from the caller's initialiser and must not be used,
  // because 0 is a real kind.
  pStart->hWindow = PG_GetContextWindow(pContext);
  pStart->pState = PG_GetSheetState(pStart->hWindow);
  pStart->fShow = PG_IsShowMessage(uMessage, lParam);
  const CtrlInfo* kindItem = nullptr;
  if (DevpReadKind(pContext, &kindItem, &pStart->nKind)) return TRUE;
  DevpHideWithoutKind(pContext, pItem);
  return FALSE;
}

// The cast relies on the item's kind data being an EditKindData, as it is for DEVP_NameItem and
// DEVP_CodeItem.
const EditSpec* DevpSpecOf(LPCVOID pKindData) {
  return pKindData != nullptr ? static_cast<const EditKindData*>(pKindData)->pSpec : nullptr;
}

}  // namespace

// The item records in the header repeat the lengths of these three arrays as 2, 4 and 5, so an
// added entry needs the count there changed too. The order is free as far as DevpSwitchItem goes,
// because it searches by id.
const ItemSetting DEVP_KindSettings[2] = {{DEVP_SET_KIND_0, kDevpShown}, {DEVP_SET_KIND_1, kDevpShown}};
// Holds each name id that PG_AccountFieldSetting can return, including the placeholder, so the
// switch always finds its target.
const ItemSetting DEVP_NameSettings[4] = {
    {DEVP_SET_USER_NAME, 0}, {DEVP_SET_NAME_0, kDevpShown}, {DEVP_SET_NAME_1, kDevpShown}, {DEVP_SET_PLACEHOLDER, 0}};
// Plain and scrambled ids stand side by side because the model's capability picks between them at
// run time.
const ItemSetting DEVP_CodeSettings[5] = {{DEVP_SET_CODE_1, kDevpShown},
                                          {DEVP_SET_CODE_0, kDevpShown},
                                          {DEVP_SET_SCRAMBLED_CODE_1, kDevpShown},
                                          {DEVP_SET_SCRAMBLED_CODE_0, kDevpShown},
                                          {DEVP_SET_PLACEHOLDER, 0}};
const BYTE DEVP_SelfDecidedFlags = PG_ITEM_LABEL_FOLLOWS;
const EditKindData DEVP_NameData = {&kDevpNameSpec};
// Points to the writable spec, so a change the code handler makes to its flags shows through this
// constant record.
const EditKindData DEVP_CodeData = {&g_devpCodeSpec};

// The labels of the driver management's mode and the administrator lock,
// greyed with their combos on the read-only page of a user without
// permission.
constexpr INT kDevpReadOnlyLabels[] = {IDC_DEVICE_DME_MODE_LABEL, IDC_DEVICE_LOCK_LABEL, PG_NONE};

const WndInfo DEVP_PageInfo5 = {kDevpItems5, static_cast<WORD>(sizeof(kDevpItems5) / sizeof(kDevpItems5[0])), kDevpHelpTopic,
                                nullptr, kDevpReadOnlyLabels, 0};
const WndInfo DEVP_PageInfo46 = {kDevpItems46, static_cast<WORD>(sizeof(kDevpItems46) / sizeof(kDevpItems46[0])), kDevpHelpTopic,
                                 nullptr, kDevpReadOnlyLabels, 0};

BOOL PG_FindModeSetting(INT nControlId, INT nMode, WORD* pwSetting) {
  // Stops the -1 of an unreadable mode before it could index the two-element row. On FALSE
  // *pwSetting is not written, so callers set their own default.
  if (pwSetting == nullptr || nMode < 0 || nMode > 1) return FALSE;
  for (const DevpModeRow& row : kDevpModeRows) {
    if (row.nControlId != nControlId) continue;
    *pwSetting = row.awSettings[nMode];
    return TRUE;
  }
  return FALSE;
}

WORD PG_AccountFieldSetting(BOOL fName, INT nMode, INT nKind, const SheetState* pState, BOOL* pfMatched) {
  if (pfMatched != nullptr) *pfMatched = FALSE;
  // On a model without this capability, kind 0 counts as unmatched although the table has rows for
  // it. This check therefore has to come before the loop, and it covers the code field as well as
  // the name.
  if (nKind == kDevpKindUserName && !PG_HasModelFeature(pState, DEVP_CAP_USER_NAME)) return DEVP_SET_PLACEHOLDER;
  for (const DevpAccountRow& row : kDevpAccountRows) {
    if (row.nMode != nMode || row.nKind != nKind) continue;
    if (pfMatched != nullptr) *pfMatched = TRUE;
    if (fName) return row.wName;
    if (!PG_HasModelFeature(pState, DEVP_CAP_SCRAMBLED_CODE)) return row.wCode;
    // For kind 7 in mode 1 the row gives 5148, which becomes 5161; in mode 0, 5152 becomes 5160.
    return row.wCode == DEVP_SET_CODE_1 ? DEVP_SET_SCRAMBLED_CODE_1 : DEVP_SET_SCRAMBLED_CODE_0;
  }
  // The placeholder stands for no usable setting. Callers receive a real id rather than an error,
  // so they can still rebind the field and then hide it through *pfMatched.
  return DEVP_SET_PLACEHOLDER;
}

BOOL PG_PopupFlag(ControlContext* pContext, BYTE* pbFlag) {
  if (pContext == nullptr || pbFlag == nullptr) return FALSE;
  const INT mode = DevpReadMode(pContext);
  DWORD value = 0;
  // *pbFlag is written only when both the mode and the flag could be read. Callers must test the
  // result, because a 0 flag has a meaning of its own.
  if (mode < 0 || !PG_ReadContextNumber(pContext, mode == 0 ? DEVP_SET_POPUP_0 : DEVP_SET_POPUP_1, &value)) return FALSE;
  *pbFlag = static_cast<BYTE>(value);
  return TRUE;
}

INT_PTR PG_ModeFieldHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr) return 0;
  HWND window = PG_GetContextWindow(pContext);
  const BOOL show = PG_IsShowMessage(uMessage, lParam);
  const INT mode = DevpReadMode(pContext);
  WORD setting = 0;
  const BOOL found = PG_FindModeSetting(pItem->nControlId, mode, &setting);
  // The binding moves before the chain runs, so the next handlers work on the setting of the
  // current mode and not on the one shown before.
  if (show && found) DevpSwitchItem(window, pItem, setting);
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (!show || !found) return answer;
  // Comes after the chain so that these states are the ones that remain. Without the account
  // dialog a mode-1 field keeps what the chain gave it, and a mode-0 field is greyed with its
  // label.
  if (!DevpMayChange(pContext)) {
    if (PG_HasModelFeature(PG_GetSheetState(window), DEVP_CAP_ACCOUNT_DIALOG))
      PG_PopupUserStates(window, pContext, setting);
    else if (mode == 0)
      DevpEnablePair(window, pItem, FALSE);
  }
  // Both free fields keep the link: the second field's own state check
  // comes after the first field's.
  if (setting == DEVP_SET_FIELD_FIRST_0 || setting == DEVP_SET_FIELD_FIRST_1) PG_LinkSecondField(pContext, setting);
  // PG_LinkSecondField gets the first field's id in both cases. The ids of a mode lie two apart,
  // so 5181 gives 5179 and 5182 gives 5180; renumbering these settings would break the
  // subtraction.
  if (setting == DEVP_SET_FIELD_SECOND_0 || setting == DEVP_SET_FIELD_SECOND_1)
    PG_LinkSecondField(pContext, static_cast<WORD>(setting - 2));
  return answer;
}

BOOL PG_UserNameText(INT cbLimit, const TextRules* pRules, LPWSTR* ppszText) {
  if (ppszText == nullptr || cbLimit < 0) return FALSE;
  *ppszText = nullptr;
  // Windows user names have at most 256 characters, and one more is for the terminator.
  WCHAR name[257] = {};
  DWORD chars = 257;
  const BOOL named = UTIL_GetUserName(name, &chars);
  LPCWSTR shown = name;
  // A failed lookup, an empty name and a name with characters the field refuses all end in the
  // same substitute. Without rules, the character test is skipped.
  if (!named || name[0] == 0 ||
      (pRules != nullptr && !CTL_ValidateText(name, pRules->puAllowedSingle, pRules->puAllowedDouble,
                                              pRules->puForbiddenSingle, pRules->puForbiddenDouble, 0, 0)))
    shown = DEVP_UNKNOWN_USER;
  LPWSTR text = DevpCopyText(shown);
  if (text == nullptr) return FALSE;
  // The substitute is cut as well: with a limit of 8 bytes, UnknownUser becomes UnknownU.
  PG_TruncateAnsiBytes(cbLimit, text);
  *ppszText = text;
  return TRUE;
}

// The result tells the caller how to go on: 3 means the shortened name is stored and work can
// continue, while 0 and 1 mean it should stop and return that value.
INT PG_ConfirmNameTruncation(ControlContext* pContext, WORD wSettingId, INT cbLimit, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || pItem == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) ||
      settings == nullptr)
    return 1;
  WCHAR kindText[129] = {};
  GetDlgItemTextW(window, DEVP_KIND_COMBO, kindText, 129);
  LPWSTR question = nullptr;
  // The formatted question is allocated for this function, which frees it as soon as the message
  // box closes, before acting on the answer.
  if (!PG_FormatResourceString(window, &question, 0, DEVP_IDS_TRUNCATE, kindText)) return 1;
  const INT pressed = PG_ShowResourceMessage(window, DEVP_IDS_CAPTION, nullptr, MB_OKCANCEL | MB_ICONINFORMATION,
                                             PG_NONE, question);
  GlobalFree(question);
  if (pressed == IDOK) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    // The text is read from the settings rather than passed in, and anything other than a text
    // value ends here, because the value is used as a string pointer next.
    if (DMAC_GetValue(wSettingId, settings, printer, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT)
      return 1;
    // The cut is made in a copy, so the text behind the returned pointer is not altered in place;
    // the change reaches the settings through ITEM_SetValue.
    LPWSTR cut = value != 0 ? DevpCopyText(reinterpret_cast<LPCWSTR>(value)) : nullptr;
    if (cut == nullptr) return 1;
    PG_TruncateAnsiBytes(cbLimit, cut);
    ULONG_PTR written = reinterpret_cast<ULONG_PTR>(cut);
    const INT done = ITEM_SetValue(wSettingId, settings, printer, -1, DMA_TYPE_TEXT, &written);
    GlobalFree(cut);
    return done == 1 ? 3 : 1;
  }
  // Cancel: the kind the page opened with comes back.
  const CtrlInfo* kindItem = PG_FindItemByControlId(window, pContext->nWindow, DEVP_KIND_COMBO);
  const BindingEntry* kind = kindItem != nullptr ? PG_GetItemBinding(window, kindItem) : nullptr;
  SHORT scratch = 0;
  // The scratch value is the kind that PG_AccountNameHandler stored at PSN_SETACTIVE. Without it
  // there is nothing to go back to.
  if (kind == nullptr || !PG_GetPageScratchValue(state, &scratch)) return 1;
  const WORD kindSetting = PG_GetBindingSettingId(kind);
  // Going through WORD prevents sign extension. A kind of 40000 is held in the SHORT as -25536 and
  // comes back as 40000, not as a huge pointer-sized number.
  ULONG_PTR restored = static_cast<ULONG_PTR>(static_cast<WORD>(scratch));
  if (ITEM_SetValue(kindSetting, settings, printer, kind->nSize, PG_GetBindingType(kind), &restored) != 1) return 1;
  // Names the kind setting as the one changed, in the zero-terminated form the refresh takes, so
  // the items depending on it are brought up to date.
  const WORD changed[] = {kindSetting, 0};
  if (!PG_RefreshWindowItems(pContext, changed)) return 1;
  // Stored again after the refresh, so a later Cancel still returns to the same kind.
  return PG_SetPageScratchValue(state, scratch) ? 0 : 1;
}

INT_PTR PG_AccountNameHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  DevpFieldStart start{};
  if (pContext == nullptr || pItem == nullptr || !DevpStartField(pContext, uMessage, lParam, pItem, &start)) return 0;
  HWND window = start.hWindow;
  SheetState* state = start.pState;
  const INT kind = start.nKind;
  const BOOL show = start.fShow;
  // Recorded on activation and not on refresh. A refresh follows a changed kind, and storing it
  // then would lose the value that Cancel restores.
  if (show && PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE))
    PG_SetPageScratchValue(state, static_cast<SHORT>(kind));
  const INT mode = DevpReadMode(pContext);
  BOOL matched = FALSE;
  const WORD setting = PG_AccountFieldSetting(TRUE, mode, kind, state, &matched);
  const EditSpec* spec = DevpSpecOf(pKindData);
  INT limit = 0;
  if (show) {
    if (setting != DEVP_SET_PLACEHOLDER) {
      // The limit is worked out before the field is rebound and is kept for both the edit control
      // and the user name written after the chain.
      limit = DevpFieldLimit(pContext, pItem, spec);
      if (kind == kDevpPrefixKindA || kind == kDevpPrefixKindB) {
        limit -= kDevpPrefixBytes;
        LPVOID settings = nullptr;
        LPVOID printer = nullptr;
        WORD type = 0;
        INT size = 0;
        ULONG_PTR value = 0;
        if (PG_GetContextSettings(pContext, &settings, &printer) && settings != nullptr &&
            DMAC_GetValue(setting, settings, printer, &type, &size, &value) == DMA_OK && type == DMA_TYPE_TEXT &&
            PG_GetAnsiLength(reinterpret_cast<LPCWSTR>(value)) > limit) {
          const INT answer = PG_ConfirmNameTruncation(pContext, setting, limit, pItem);
          if (answer != 3) return answer;
        }
      }
    }
    // The field is rebound even when no row matched: it then holds the placeholder and is hidden,
    // so no earlier account setting stays bound to it.
    DevpSwitchItem(window, pItem, setting);
    DevpShowPair(window, pItem, matched);
    if (setting != DEVP_SET_PLACEHOLDER && limit > 0)
      SendDlgItemMessageW(window, pItem->nControlId, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  }
  BYTE popup = 0;
  const BOOL popupRead = PG_PopupFlag(pContext, &popup);
  // An empty name is refused on account-dialog models when the popup flag was read and is 0.
  // Returning 1 here keeps the message from the rest of the chain. An unreadable flag lets the
  // empty name pass.
  if (uMessage == PG_MSG_VALIDATE && PG_HasModelFeature(state, DEVP_CAP_ACCOUNT_DIALOG) && popupRead &&
      popup == 0) {
    // The buffer only has to show whether anything was typed, so a longer text being cut here does
    // not matter.
    WCHAR typed[34] = {};
    GetDlgItemTextW(window, pItem->nControlId, typed, 34);
    if (typed[0] == 0) {
      PG_ShowResourceMessage(window, DEVP_IDS_CAPTION, nullptr, MB_ICONWARNING, DEVP_IDS_EMPTY_NAME, nullptr);
      return 1;
    }
  }
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (!show || !matched) return answer;
  HWND field = GetDlgItem(window, pItem->nControlId);
  // The user's name goes into the control after the chain has run, so it is the text that remains.
  // It is not written to the settings here.
  if (setting == DEVP_SET_USER_NAME) {
    LPWSTR name = nullptr;
    if (PG_UserNameText(limit > 0 ? limit : DevpFieldLimit(pContext, pItem, spec), spec != nullptr ? spec->pRules : nullptr,
                        &name)) {
      SetWindowTextW(field, name);
      GlobalFree(name);
    }
  }
  DWORD account = 0;
  // The field is enabled when the account setting reads as non-zero and the popup flag is not 1.
  // With account 1 and popup 0 it is enabled; with popup 1 it is greyed. An unreadable popup flag
  // does not block it, but an unreadable account setting does.
  const BOOL enable = (!popupRead || popup != 1) && PG_ReadContextNumber(pContext, DEVP_SET_ACCOUNT, &account) && account != 0;
  EnableWindow(field, enable);
  // Set in both directions, because the same edit control serves every kind. Without the FALSE
  // case, a field that had shown the user's name would stay read-only after a change to kind 7.
  SendMessageW(field, EM_SETREADONLY, setting == DEVP_SET_USER_NAME ? TRUE : FALSE, 0);
  // Comes last so that it overrides the enabling above. Mode-1 fields pass through, which leaves
  // them editable without change permission.
  if (!DevpMayChange(pContext) && mode == 0) DevpEnablePair(window, pItem, FALSE);
  return answer;
}

INT_PTR PG_AccountCodeHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  DevpFieldStart start{};
  if (pContext == nullptr || pItem == nullptr || !DevpStartField(pContext, uMessage, lParam, pItem, &start)) return 0;
  HWND window = start.hWindow;
  SheetState* state = start.pState;
  const INT kind = start.nKind;
  const BOOL show = start.fShow;
  BOOL matched = FALSE;
  const WORD setting = PG_AccountFieldSetting(FALSE, DevpReadMode(pContext), kind, state, &matched);
  if (show) {
    // The address test limits the change to items that really use the shared spec. The flag is
    // both set and cleared, because the spec is global and keeps whatever an earlier activation
    // left in it.
    if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE) && pKindData == &DEVP_CodeData) {
      const BOOL scrambled = setting == DEVP_SET_SCRAMBLED_CODE_0 || setting == DEVP_SET_SCRAMBLED_CODE_1;
      g_devpCodeSpec.wFlags = static_cast<WORD>(scrambled ? g_devpCodeSpec.wFlags | PG_EDIT_SCRAMBLED
                                                      : g_devpCodeSpec.wFlags & ~PG_EDIT_SCRAMBLED);
    }
    DevpSwitchItem(window, pItem, setting);
    DevpShowPair(window, pItem, matched);
    // Another item changed the code (a reset, a rule): the field starts empty.
    // A code typed into this field itself is kept.
    if (uMessage == PG_MSG_REFRESH && setting != DEVP_SET_PLACEHOLDER &&
        DevpListHas(reinterpret_cast<const WORD*>(lParam), setting) && PG_GetContextItem(pContext) != pItem) {
      // On a refresh, lParam is the zero-terminated list of changed setting ids. This branch runs
      // when the code's setting is in that list and the context's item is a different one.
      const BindingEntry* entry = PG_GetItemBinding(window, pItem);
      static const WCHAR kEmpty[] = {0};
      WORD* changed = nullptr;
      const INT written =
          entry != nullptr ? PG_ApplyChoiceValue(pContext, pItem, entry, DMA_TYPE_TEXT,
                                                 reinterpret_cast<ULONG_PTR>(kEmpty), &changed)
                           : -1;
      // Freed before the result is tested, so the list is released on the failure path too. A
      // missing binding also gives -1 and ends the message with 1.
      if (changed != nullptr) GlobalFree(changed);
      if (written == -1) return 1;
      // Reloads the binding from the settings, so the chain that runs next shows the emptied text
      // and not the old value.
      PG_LoadItemBindingValues(pContext, pItem);
    }
  }
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (!show || DevpMayChange(pContext)) return answer;
  WORD code = PG_STATE_NORMAL;
  // Reached without change permission. A hidden setting hides the pair whatever the mode;
  // otherwise the mode-0 codes 5152 and 5160 are greyed, while 5148 and 5161 stay as the chain
  // left them.
  if (PG_GetSettingState(window, setting, &code, nullptr) && code == PG_STATE_HIDDEN)
    DevpShowPair(window, pItem, FALSE);
  else if (matched && setting != DEVP_SET_CODE_1 && setting != DEVP_SET_SCRAMBLED_CODE_1)
    DevpEnablePair(window, pItem, FALSE);
  return answer;
}

INT_PTR PG_AccountDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData) {
  // The restriction lives in the shared handler; this page contributes just its list of resettable
  // settings.
  return PG_RestrictedResetButton(pContext, uMessage, wParam, lParam, pItem, pKindData, kDevpUserResets);
}

INT_PTR PG_AccountDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  // The chain runs first for every message, so the enabling below is the last word on a show
  // message.
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pContext == nullptr || pItem == nullptr || !PG_IsShowMessage(uMessage, lParam)) return answer;
  HWND window = PG_GetContextWindow(pContext);
  DWORD account = 0;
  DWORD popupEnable = 0;
  INT probe = -1;
  // Starting at -1 keeps an untouched probe from looking like the answer 0; a failed call counts
  // as not zero.
  const BOOL probeZero = PG_GetUserInfoObjectState(PG_GetSheetState(window), &probe) && probe == 0;
  // An unreadable popup setting counts as clear, which leans towards enabling the button, whereas
  // an unreadable account setting disables it.
  const BOOL popupClear = !PG_ReadContextNumber(pContext, DEVP_SET_POPUP_ENABLE, &popupEnable) || popupEnable == 0;
  // With account 1 and the popup setting at 1, a probe of 0 enables the button and a probe of 2
  // greys it. With the popup setting clear, the probe does not matter.
  const BOOL enable = PG_ReadContextNumber(pContext, DEVP_SET_ACCOUNT, &account) && account != 0 && (probeZero || popupClear);
  EnableWindow(GetDlgItem(window, pItem->nControlId), enable);
  return answer;
}

INT_PTR PG_DmeItemHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  BOOL hide = FALSE;
  HWND window = pContext != nullptr ? PG_GetContextWindow(pContext) : nullptr;
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam)) {
    const ModelContext* model = PG_GetContextModel(pContext);
    // A missing model or missing policies count as no section, so the check box is hidden in those
    // cases too.
    const BOOL section = model != nullptr && model->policies != nullptr && CFG_HasDmeSection(model->policies) != 0;
    const WORD setting = static_cast<WORD>(PG_GetItemCurrentValue(window, pItem) & 0xFFFF);
    hide = !section;
    // The hidden state is recorded before the chain, so state checks made there can already see
    // it; an id of 0 is skipped.
    if (hide && setting != 0) PG_SetSettingState(window, setting, PG_STATE_HIDDEN);
  }
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The check box's own state check may have shown it again; a setting the
  // model lists no choices for has no state to keep.
  if (hide) CTL_ApplyVisibility(GetDlgItem(window, pItem->nControlId), PG_STATE_HIDDEN);
  return answer;
}
