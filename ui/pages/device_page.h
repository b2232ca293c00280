// The device settings page (window 5, or window 46 on models whose account
// fields live in the account dialog): the account fields of account mode 0
// or 1, each switching to the setting of the current mode, the user's own
// name shown read-only for one account kind, the scrambled account code,
// the restore-defaults button of a user without change permission, the DME
// check box and the buttons that open the font substitution and custom
// paper dialogs.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/edit_records.h"
#include "page_engine/window_catalogue.h"

// Controls of templates 501, 3580 and 3520.
enum : INT {
  DEVP_KIND_COMBO = 1061,  // the account kind of the mode
  DEVP_KIND_LABEL = 1298,
  DEVP_NAME_EDIT = 1343,
  DEVP_NAME_LABEL = 1299,
  DEVP_CODE_EDIT = 1347,
  DEVP_CODE_LABEL = 1300,
  DEVP_DEFAULTS_BUTTON = 1090,
  DEVP_ACCOUNT_BUTTON = 3581,  // window 46: opens window 47
  DEVP_DME_CHECK = 3480,
  DEVP_DME_COMBO = 3483,
  DEVP_ACCOUNT_CHECK = 3484,
  DEVP_POPUP_CHECK = 3479,  // window 46
  DEVP_MODE_COMBO = 3474,
  DEVP_MODE_LABEL = 3475,
  DEVP_LOCK_COMBO = 1063,
  DEVP_SPECIAL_CHECK = 3470,
  DEVP_USER_SIZE_CHECK = 3481,
  DEVP_FONT_TABLE_BUTTON = 1064,  // opens window 23
  DEVP_CUSTOM_PAPER_BUTTON = 1065,  // opens window 24
  // Window 47.
  ACCT_POPUP_FIRST = 3521,
  ACCT_POPUP_SECOND = 3524,
  ACCT_TEXT_EDIT = 3523,
  ACCT_TEXT_LABEL = 3522,
  ACCT_CHECK_FIRST = 3525,
  ACCT_CHECK_SECOND = 3526,
  ACCT_CHECK_THIRD = 3527,
  ACCT_FIELD_GROUP = 3528,
  ACCT_FIELD_FIRST = 3531,
  ACCT_FIELD_FIRST_LABEL = 3529,
  ACCT_FIELD_SECOND = 3532,
  ACCT_FIELD_SECOND_LABEL = 3530,
  ACCT_DEFAULTS_BUTTON = 3533,
  ACCT_OK_BUTTON = 3534,
};

// The access keys of the account fields' labels, which take their settings'
// names (resource strings; each letter free in windows 5 and 47).
enum : INT {
  DEVP_IDS_KEY_KIND = 9779,
  DEVP_IDS_KEY_NAME = 9780,
  DEVP_IDS_KEY_CODE = 9781,
  DEVP_IDS_KEY_MODE = 9785,
};

// Settings the pages show or read.
enum : WORD {
  DEVP_SET_MODE = 5163,  // account mode 0 or 1 (a byte)
  DEVP_SET_KIND_0 = 5127,
  DEVP_SET_KIND_1 = 5178,
  DEVP_SET_USER_NAME = 36887,  // the Windows user name, shown read-only
  DEVP_SET_PLACEHOLDER = 36914,
  DEVP_SET_NAME_0 = 5121,
  DEVP_SET_NAME_1 = 5150,
  DEVP_SET_CODE_0 = 5152,
  DEVP_SET_CODE_1 = 5148,
  DEVP_SET_SCRAMBLED_CODE_0 = 5160,
  DEVP_SET_SCRAMBLED_CODE_1 = 5161,
  DEVP_SET_POPUP_0 = 5164,
  DEVP_SET_POPUP_1 = 5165,
  DEVP_SET_TEXT_0 = 5166,
  DEVP_SET_TEXT_1 = 5167,
  DEVP_SET_FIELD_FIRST_0 = 5179,
  DEVP_SET_FIELD_FIRST_1 = 5180,
  DEVP_SET_FIELD_SECOND_0 = 5181,
  DEVP_SET_FIELD_SECOND_1 = 5182,
  DEVP_SET_DME = 5201,
  DEVP_SET_DME_MODE = 5202,
  DEVP_SET_ACCOUNT = 5203,
  DEVP_SET_POPUP_ENABLE = 5186,
  DEVP_SET_LOCK = 5138,
  DEVP_SET_SPECIAL = 5153,
  DEVP_SET_USER_SIZE = 5200,
};

// Model capabilities the pages test.
constexpr DWORD DEVP_CAP_ACCOUNT_DIALOG = 0x2000000;  // window 46 with dialog 47
constexpr DWORD DEVP_CAP_USER_NAME = 0x1000000;       // kind 0 shows the user's name
constexpr DWORD DEVP_CAP_SCRAMBLED_CODE = 0x40000000; // codes 5160/5161, stored scrambled
constexpr DWORD DEVP_CAP_NO_SECOND_FIELDS = 0xFFFF002C;  // bit 44

// Resource strings: the truncation question (one %s), its caption, the
// empty-name warning and the name shown for a user name the field refuses.
enum : INT { DEVP_IDS_TRUNCATE = 492, DEVP_IDS_CAPTION = 265, DEVP_IDS_EMPTY_NAME = 5191 };
#define DEVP_UNKNOWN_USER TEXT("UnknownUser")

// Switches a mode field to its mode's setting on PSN_SETACTIVE and the
// refresh; after the chain, without change permission, applies the popup
// states (account-dialog models) or disables a mode-0 field and its label.
INT_PTR PG_ModeFieldHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// The name field: the setting of the name table, the user's own name
// read-only, the empty-name warning on validation.
INT_PTR PG_AccountNameHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
// The code field: the setting of the code table, scrambled where 5160 and
// 5161 hold it, emptied when another item changed it.
INT_PTR PG_AccountCodeHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);

// The account fields, shared by window 5 and the account dialog.
extern const ItemSetting DEVP_KindSettings[2];
extern const ItemSetting DEVP_NameSettings[4];
extern const ItemSetting DEVP_CodeSettings[5];
extern const EditKindData DEVP_NameData;
extern const EditKindData DEVP_CodeData;
// The account fields decide themselves whether a user without change
// permission may use them (the mode-1 fields stay editable); their labels
// follow them.
extern const BYTE DEVP_SelfDecidedFlags;
inline constexpr CtrlInfo DEVP_KindItem = {DEVP_KIND_COMBO,       2,       DEVP_KindSettings,
                                           PG_KIND_COMBO,         &PG_ModeFieldHandler,
                                           nullptr,               DEVP_KIND_LABEL,
                                           DEVP_IDS_KEY_KIND,     &DEVP_SelfDecidedFlags};
inline constexpr CtrlInfo DEVP_NameItem = {DEVP_NAME_EDIT,         4,          DEVP_NameSettings,
                                           PG_KIND_EDIT,           &PG_AccountNameHandler,
                                           &DEVP_NameData,         DEVP_NAME_LABEL,
                                           DEVP_IDS_KEY_NAME,      &DEVP_SelfDecidedFlags};
inline constexpr CtrlInfo DEVP_CodeItem = {DEVP_CODE_EDIT,         5,          DEVP_CodeSettings,
                                           PG_KIND_EDIT,           &PG_AccountCodeHandler,
                                           &DEVP_CodeData,         DEVP_CODE_LABEL,
                                           DEVP_IDS_KEY_CODE,      &DEVP_SelfDecidedFlags};

// The pages' descriptors: window 5 (template 501) and window 46 (3580).
extern const WndInfo DEVP_PageInfo5;
extern const WndInfo DEVP_PageInfo46;


// The setting that field nControlId shows in account mode nMode (0 or 1);
// FALSE for a control or mode without a row.
BOOL PG_FindModeSetting(INT nControlId, INT nMode, WORD* pwSetting);
// The name (nName TRUE) or code field's setting for mode nMode and kind v,
// with the model's capability words; DEVP_SET_PLACEHOLDER where no row
// matches. *pfMatched (may be null): whether a row matched.
WORD PG_AccountFieldSetting(BOOL fName, INT nMode, INT nKind, const SheetState* pState, BOOL* pfMatched);

// The popup flag of the current mode: 5164 in mode 0, 5165 in mode 1.
BOOL PG_PopupFlag(ControlContext* pContext, BYTE* pbFlag);

// Restore defaults: the window's whole reset with change permission;
// without it only 5178, 5150, 5148 and 5161, and the button takes the focus.
INT_PTR PG_AccountDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
// Button 3581: enabled when 3484 is set and either the user-information
// probe answered 0 or 3479 is clear.
INT_PTR PG_AccountDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// Check box 3480: hidden unless the model's configuration file has its DME
// section.
INT_PTR PG_DmeItemHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);

// The Windows user name for a field of cbLimit ANSI bytes: "UnknownUser"
// when the name breaks the field's rules (pRules may be null), cut without
// splitting a double-byte character. A new text (GlobalFree) in *ppszText.
BOOL PG_UserNameText(INT cbLimit, const struct TextRules* pRules, LPWSTR* ppszText);
// The question before a name is cut to cbLimit bytes: OK cuts and writes
// it (3, or 1 when the write failed); Cancel puts the page's scratch value
// back into the kind combo's setting and refreshes (0, or 1 on failure).
INT PG_ConfirmNameTruncation(ControlContext* pContext, WORD wSettingId, INT cbLimit, const CtrlInfo* pItem);
