// What the user-information prompt, object and dialog share: the settings
// they read and write, and the rules of each text field of dialog 3550.
#pragma once

#include <windows.h>

#include <string>

#include "devmode/devmode_internal.h"

namespace user_info {

// Settings of the account mode (printer settings; bytes unless said).
constexpr WORD kSetPromptEnabled = 5203;  // flag: the model asks for user information
constexpr WORD kSetAccountMode = 5163;    // 0 administrator mode, else user mode
constexpr WORD kSetPromptAdmin = 5164;    // prompt switch of the administrator mode
constexpr WORD kSetPromptUser = 5165;     // prompt switch of the user mode
constexpr WORD kSetKeepAdmin = 5168;      // flag: keep the texts (administrator mode)
constexpr WORD kSetKeepUser = 5169;       // flag: keep the texts (user mode)
constexpr WORD kSetMaskIdAdmin = 5170;    // flags: mask the identifiers (1343, 3531)
constexpr WORD kSetMaskIdUser = 5171;
constexpr WORD kSetMaskTextAdmin = 5172;  // flags: mask the second text (3523)
constexpr WORD kSetMaskTextUser = 5173;
constexpr WORD kSetUserId = 5174;      // text
constexpr WORD kSetUserPin = 5175;     // text, scrambled
constexpr WORD kSetUserText = 5176;    // text
constexpr WORD kSetChosenSet = 5183;   // 0 identifier set, 1 account set
constexpr WORD kSetAccountId = 5184;   // text
constexpr WORD kSetAccountCode = 5185; // text, scrambled
constexpr WORD kSetUseObject = 5186;   // flag: the model provides the object
constexpr WORD kSetFaxPage = 381;      // byte: 1 leaves a fax job its set choice

// Capabilities.
constexpr DWORD kCapScrambleObjectPin = 0x40000000;  // a mask on the first word
constexpr DWORD kCapHideSetChoice = 0xFFFF0000u + 44;
constexpr DWORD kCapHideSecondText = 0xFFFF0000u + 58;

// Field flags beside the typed-text check's own.
constexpr DWORD kFieldScrambled = 0x2000;  // the setting holds the text scrambled
constexpr DWORD kFieldEmptyOk = 0x200;     // an empty text passes whatever the model's minimum

// One text field of the dialog: its control, label, setting, set, length
// limit, flags, the two rule lists (single-byte ranges, double-byte ranges)
// and the message shown when the text fails.
struct TextField {
  INT nControl;
  INT nLabel;
  WORD wSetting;
  INT nSet;
  INT nLimit;
  DWORD dwFlags;
  UINT listA[4];
  UINT listB[2];
  UINT uMessage;
};

// In the order OK commits them.
inline constexpr TextField kTextFields[] = {
    {1343, 1299, kSetUserId, 0, 32, 0x0202, {9235, 9220, 9221, 0}, {9222, 0}, 425},
    {1347, 1300, kSetUserPin, 0, 12, 0x2202, {9235, 9220, 0, 0}, {9233, 0}, 738},
    {3523, 3522, kSetUserText, 0, 32, 0x0202, {9235, 9220, 0, 0}, {9233, 0}, 738},
    {3531, 3529, kSetAccountId, 1, 24, 0x0302, {9235, 9220, 9221, 0}, {9222, 0}, 425},
    {3532, 3530, kSetAccountCode, 1, 12, 0x2602, {9219, 0, 0, 0}, {9233, 0}, 743},
};

// The five texts the dialog resets.
inline constexpr WORD kUserTexts[] = {kSetUserId, kSetUserPin, kSetUserText, kSetAccountId, kSetAccountCode};

// A number setting; 0 when it cannot be read.
inline INT ReadSettingNumber(WORD wSetting, LPVOID pSettings, LPVOID pPrinterSettings) {
  INT value = 0;
  return DEVM_ReadNumber(wSetting, pSettings, pPrinterSettings, &value) ? value : 0;
}

// The ANSI form of resource string uId of hResource; false when it is missing.
bool LoadAnsiString(HMODULE hResource, UINT uId, std::string& out);

}  // namespace user_info
