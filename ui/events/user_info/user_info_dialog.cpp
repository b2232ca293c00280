// Dialog 3550: two sets of text fields (identifier, secret and second text,
// or account name and code), each checked as it is typed and when it is
// left, with its character rules and the model's length limits.
#include "events/user_info/user_info_dialog.h"

#include <htmlhelp.h>

#include "devmode/devmode.h"
#include "dm_client.h"
#include "events/user_info/user_info_fields.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/edit_box.h"
#include "page_engine/page_lists.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_engine/window_catalogue.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

using namespace user_info;

constexpr INT kIdOk = 1092;
constexpr INT kIdCancel = 1091;
constexpr INT kIdHelp = 1341;
constexpr INT kIdSetGroup = 3551;
constexpr INT kIdSetUser = 3552;
constexpr INT kIdSetAccount = 3553;
constexpr INT kIdCodeLabel = 3530;
constexpr INT kIdCode = 3532;
// Indexed by the result of ChosenSet: set 0 has its main field in control 1343, set 1 in control
// 3531.
constexpr INT kIdMainOfSet[2] = {1343, 3531};
constexpr INT kIdSecondText = 3523;

constexpr UINT kIdsWarningCaption = 265;
constexpr UINT kIdsCancelled = 5192;
// ShowFieldMessage compares a field's message with this id, because this string is formatted with
// more arguments than the others.
constexpr UINT kIdsLengthMessage = 425;
constexpr INT kHelpButtonContext = 42730;
// The buffers hold this many characters plus the NUL, so a text a little over its field's limit
// still reads as too long instead of being cut to a length that passes.
constexpr INT kTextChars = 64;  // more than any field's limit

// Help identifiers by control; the list ends with a zero pair, as WinHelpW
// reads it.
constexpr HelpPair kHelpIds[] = {
    {3552, 42710}, {3553, 42720}, {1299, 40080}, {1343, 40080}, {1300, 40090}, {1347, 40090},
    {3522, 42530}, {3523, 42530}, {3529, 42580}, {3531, 42580}, {3530, 42590}, {3532, 42590},
    {1092, 1520},  {1091, 1530},  {1090, 1540},  {1341, 7777},  {0, 0},
};

// Null until WM_INITDIALOG has stored the record, so the dialog procedure has to test it for
// messages that arrive earlier.
UserInfoDialogRecord* RecordOf(HWND hDlg) {
  return reinterpret_cast<UserInfoDialogRecord*>(GetWindowLongPtrW(hDlg, DWLP_USER));
}

// Null for a control that is no text field; OnCommand relies on that to ignore the notifications
// of other controls.
const TextField* FieldOf(INT nControl) {
  for (const TextField& field : kTextFields)
    if (field.nControl == nControl) return &field;
  return nullptr;
}

INT RecordNumber(const UserInfoDialogRecord* pRecord, WORD wSetting) {
  return ReadSettingNumber(wSetting, pRecord->pSettings, pRecord->pPrinterSettings);
}

// Any value other than 1 counts as set 0, so the result can index kIdMainOfSet directly.
INT ChosenSet(const UserInfoDialogRecord* pRecord) {
  return RecordNumber(pRecord, kSetChosenSet) == 1 ? 1 : 0;
}

// Without a model context each capability reads as absent, so ShowSet and InitDialog then hide
// nothing on its account.
bool HasCapability(const UserInfoDialogRecord* pRecord, DWORD dwTest) {
  return pRecord->pContext != nullptr && DDD_HasCapability(pRecord->pContext->main, dwTest);
}

// A number of the setting's choice wChoice in the model (1 the minimum, 2
// the maximum length of a text); fallback when the model has none.
INT ModelLimit(const UserInfoDialogRecord* pRecord, WORD wSetting, WORD wChoice, INT nFallback) {
  if (pRecord->pContext == nullptr) return nFallback;
  LPWSTR name = nullptr;
  LPVOID value = nullptr;
  WORD type = 0;
  INT limit = nFallback;
  if (DDD_GetItemChoice(pRecord->pContext->main, pRecord->pContext->companion, wSetting, wChoice, &name, &value,
                        &type) == DDD_OK &&
      value != nullptr) {
    const auto* bytes = static_cast<const BYTE*>(value);
    switch (SETID_TypeWidth(type)) {
      case 1: limit = bytes[0]; break;
      // The bytes are put together low byte first, so the pointer needs no alignment: 0x2C, 0x01
      // gives 300.
      case 2: limit = bytes[0] | bytes[1] << 8; break;
      // The top byte is widened to DWORD before the shift, since shifting a value of 0x80 or more
      // by 24 would overflow an int.
      case 4: limit = static_cast<INT>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24); break;
      // A type of any other width is not read as a number and leaves the fallback in force.
      default: break;
    }
  }
  if (name != nullptr) DDD_FreeMemory(name);
  if (value != nullptr) DDD_FreeMemory(value);
  return limit;
}

// The text a field shows for its setting (unscrambled when the setting
// holds it scrambled); empty when it cannot be read.
void FillField(HWND hDlg, const UserInfoDialogRecord* pRecord, const TextField& field) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  LPCWSTR text = TEXT("");
  // For a text setting the returned value is the address of the text, so the type is checked
  // before it is used as a pointer.
  if (DMAC_GetValue(field.wSetting, pRecord->pSettings, pRecord->pPrinterSettings, &type, &size, &value) == DMA_OK &&
      type == DMA_TYPE_TEXT && value != 0)
    text = reinterpret_cast<LPCWSTR>(value);
  LPWSTR plain = nullptr;
  if ((field.dwFlags & kFieldScrambled) != 0 && text[0] != 0) {
    if (!CODEC_TransformText(CODEC_TRANSFORM_DECODE, text, &plain)) plain = nullptr;
    // A text that cannot be unscrambled is shown as empty, never in its scrambled form.
    text = plain != nullptr ? plain : TEXT("");
  }
  // EM_LIMITTEXT restrains only what the user enters, not a text set by the program, so
  // CheckTyping and CommitField still measure the length themselves.
  SendDlgItemMessageW(hDlg, field.nControl, EM_LIMITTEXT, static_cast<WPARAM>(field.nLimit), 0);
  SetDlgItemTextW(hDlg, field.nControl, text);
  if (plain != nullptr) GlobalFree(plain);
}

void FillFields(HWND hDlg, const UserInfoDialogRecord* pRecord) {
  for (const TextField& field : kTextFields) FillField(hDlg, pRecord, field);
}

// Hiding alone is not enough: the keyboard mnemonic of a hidden but enabled control still works,
// so the control is disabled as well.
void ShowControl(HWND hDlg, INT nId, bool fShown) {
  HWND control = GetDlgItem(hDlg, nId);
  ShowWindow(control, fShown ? SW_SHOW : SW_HIDE);
  EnableWindow(control, fShown ? TRUE : FALSE);
}

bool HasText(HWND hDlg, INT nId) {
  return GetWindowTextLengthW(GetDlgItem(hDlg, nId)) > 0;
}

// OK needs the main field of the chosen set; the account code follows its
// account name.
void UpdateButtons(HWND hDlg, const UserInfoDialogRecord* pRecord) {
  const INT set = ChosenSet(pRecord);
  EnableWindow(GetDlgItem(hDlg, kIdOk), HasText(hDlg, kIdMainOfSet[set]) ? TRUE : FALSE);
  // With set 0 chosen the code field and its label are disabled whatever the account name holds.
  const BOOL code = set == 1 && HasText(hDlg, kIdMainOfSet[1]) ? TRUE : FALSE;
  EnableWindow(GetDlgItem(hDlg, kIdCodeLabel), code);
  EnableWindow(GetDlgItem(hDlg, kIdCode), code);
}

// Shows the fields and labels of the chosen set and hides the other set's. The set is read from
// the settings, not from the radio buttons, so a change of choice must be written there before
// this is called.
void ShowSet(HWND hDlg, const UserInfoDialogRecord* pRecord) {
  const INT set = ChosenSet(pRecord);
  const bool noSecondText = HasCapability(pRecord, kCapHideSecondText);
  for (const TextField& field : kTextFields) {
    const bool shown = field.nSet == set && !(field.nControl == kIdSecondText && noSecondText);
    ShowControl(hDlg, field.nControl, shown);
    ShowControl(hDlg, field.nLabel, shown);
  }
  // This comes last because ShowControl enables whatever it shows; UpdateButtons then disables the
  // account code again while the account name is empty.
  UpdateButtons(hDlg, pRecord);
}

// The field's warning with the setting's name and the model's lengths.
void ShowFieldMessage(HWND hDlg, UserInfoDialogRecord* pRecord, const TextField& field, INT nMin, INT nMax) {
  // The message box takes the focus from the edit field, and the EN_KILLFOCUS this raises would
  // check the field again and open a second message. The flag stops that here and in OnCommand
  // until the box is closed.
  if (pRecord->dwMessageShown != 0) return;
  pRecord->dwMessageShown = 1;
  LPCWSTR name = nullptr;
  ModelRecord* feature = nullptr;
  WORD status = 0;
  if (pRecord->pContext != nullptr &&
      !DDD_GetFeature(pRecord->pContext, field.wSetting, nullptr, nullptr, &name, &feature, &status))
    name = nullptr;
  if (name == nullptr) name = TEXT("");
  LPWSTR text = nullptr;
  // The length message takes the maximum twice and then half of it, so a minimum of 1 and a
  // maximum of 32 pass 1, 32, 32, 16. Other messages get only the name, the minimum and the
  // maximum.
  const BOOL formatted =
      field.uMessage == kIdsLengthMessage
          ? PG_FormatResourceString(hDlg, &text, 0, field.uMessage, name, nMin, nMax, nMax, nMax / 2)
          : PG_FormatResourceString(hDlg, &text, 0, field.uMessage, name, nMin, nMax);
  if (formatted)
    PG_ShowResourceMessage(hDlg, static_cast<INT>(kIdsWarningCaption), nullptr, MB_ICONWARNING, PG_NONE, text);
  else
    PG_ShowResourceMessage(hDlg, static_cast<INT>(kIdsWarningCaption), nullptr, MB_ICONWARNING,
                           static_cast<INT>(field.uMessage), nullptr);
  if (text != nullptr) GlobalFree(text);
  // Released only now, after the name obtained with it has gone into the text.
  if (feature != nullptr) DDD_FreeRecord(&feature, -1);
  pRecord->dwMessageShown = 0;
}

// Checks the field's text and writes it into its setting. A text that
// fails shows the field's message, takes the focus back and shows the
// setting's text again. TRUE when written.
bool CommitField(HWND hDlg, UserInfoDialogRecord* pRecord, const TextField& field) {
  const INT minimum = ModelLimit(pRecord, field.wSetting, 1, 0);
  const INT maximum = ModelLimit(pRecord, field.wSetting, 2, field.nLimit);
  WCHAR text[kTextChars + 1] = {};
  const INT length = GetDlgItemTextW(hDlg, field.nControl, text, kTextChars + 1);
  bool ok = false;
  if (length <= field.nLimit) {
    LPSTR ansi = nullptr;
    INT cbAnsi = 0;
    // An empty text skips the conversion and keeps cbAnsi at 0, so the length test below decides
    // whether it may stay empty.
    const bool strict = text[0] == 0 || PG_WideToAnsiStrict(text, &ansi, &cbAnsi);
    if (ansi != nullptr) GlobalFree(ansi);
    // The model's limits count ANSI bytes, not characters: three double-byte characters measure 6
    // and fail a maximum of 5. An empty text passes with kFieldEmptyOk even when the minimum is 1.
    const bool lengthOk =
        (cbAnsi >= minimum && cbAnsi <= maximum) || (cbAnsi == 0 && (field.dwFlags & kFieldEmptyOk) != 0);
    if (strict && lengthOk &&
        CTL_ValidateText(text, field.listA, field.listB, nullptr, nullptr, field.dwFlags, 0)) {
      LPWSTR scrambled = nullptr;
      if ((field.dwFlags & kFieldScrambled) != 0 && text[0] != 0 &&
          !CODEC_TransformText(CODEC_TRANSFORM_ENCODE, text, &scrambled))
        scrambled = nullptr;
      // When the scrambling fails nothing is stored, so a scrambled setting never receives the
      // plain text.
      if ((field.dwFlags & kFieldScrambled) == 0 || text[0] == 0 || scrambled != nullptr) {
        LPCWSTR stored = scrambled != nullptr ? scrambled : text;
        // The size is in bytes and includes the NUL: a text of 3 characters gives 8.
        const INT size = (lstrlenW(stored) + 1) * static_cast<INT>(sizeof(WCHAR));
        // For a text the setter is given the address of the pointer, not the text itself.
        ok = DMAC_SetValue(field.wSetting, pRecord->pSettings, pRecord->pPrinterSettings, DMA_TYPE_TEXT, size,
                           &stored) == DMA_OK;
      }
      if (scrambled != nullptr) GlobalFree(scrambled);
    }
  }
  if (!ok) {
    ShowFieldMessage(hDlg, pRecord, field, minimum, maximum);
    // A field left for another control gets the focus back only once the
    // focus change under way has ended.
    CTL_FocusAfterMove(hDlg, field.nControl);
    FillField(hDlg, pRecord, field);
  }
  return ok;
}

// While a field is typed: an edit whose ANSI form cannot be made or is too
// long is undone, the caret at the field's end.
void CheckTyping(HWND hDlg, const UserInfoDialogRecord* pRecord, const TextField& field) {
  HWND edit = GetDlgItem(hDlg, field.nControl);
  WCHAR text[kTextChars + 1] = {};
  const INT length = GetWindowTextW(edit, text, kTextChars + 1);
  LPSTR ansi = nullptr;
  INT cbAnsi = 0;
  const bool strict = text[0] == 0 || PG_WideToAnsiStrict(text, &ansi, &cbAnsi);
  if (ansi != nullptr) GlobalFree(ansi);
  const INT maximum = ModelLimit(pRecord, field.wSetting, 2, field.nLimit);
  // The minimum length and the character rules are left to CommitField, because a half-typed text
  // may not meet them yet. With a model maximum of 8, a fifth double-byte character makes 10 bytes
  // and is undone even though the field has only 5 characters.
  if (!strict || length > field.nLimit || cbAnsi > maximum || cbAnsi > field.nLimit) {
    SendMessageW(edit, EM_UNDO, 0, 0);
    // An undo can itself be undone, so the buffer is emptied to keep the refused edit from coming
    // back.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    // A position past the text is taken as its end, so the limit serves without measuring the
    // restored text.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(field.nLimit), static_cast<LPARAM>(field.nLimit));
  } else {
    // The accepted text becomes the new starting point; a later EM_UNDO then takes back only the
    // edit that was refused, not earlier typing with it.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  }
}

// Opens the driver's help file: a WinHelp file with the dialog's id list
// (or a context), an HTML Help file at the control's context. Other files
// open nothing.
void OpenHelp(HWND hDlg, const UserInfoDialogRecord* pRecord, HWND hControl, UINT uWinHelpCommand, INT nContext) {
  LPWSTR file = PG_GetDriverHelpFile(pRecord->hPrinter);
  if (file == nullptr) return;
  const INT length = lstrlenW(file);
  const LPCWSTR extension = length >= 4 ? file + length - 4 : TEXT("");
  if (lstrcmpiW(extension, TEXT(".hlp")) == 0) {
    // HELP_CONTEXT takes a single number and the dialog as its window; the other commands take the
    // control and the id list, in which WinHelp looks up the control.
    if (uWinHelpCommand == HELP_CONTEXT)
      WinHelpW(hDlg, file, HELP_CONTEXT, static_cast<ULONG_PTR>(nContext));
    else
      WinHelpW(hControl, file, uWinHelpCommand, reinterpret_cast<ULONG_PTR>(kHelpIds));
  } else if (lstrcmpiW(extension, TEXT(".chm")) == 0 && nContext != 0) {
    using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    HMODULE library = LoadLibraryW(TEXT("hhctrl.ocx"));
    if (library != nullptr) {
      // The entry is fetched by number: ordinal 15 is the wide-character HtmlHelp function.
      auto entry = reinterpret_cast<HtmlHelpFn>(
          reinterpret_cast<void (*)()>(GetProcAddress(library, MAKEINTRESOURCEA(15))));
      if (entry != nullptr) entry(hDlg, file, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(nContext));
      FreeLibrary(library);
    }
  }
  GlobalFree(file);
}

// A control without an entry in kHelpIds gets context 0 and opens nothing.
void HelpForControl(HWND hDlg, const UserInfoDialogRecord* pRecord, HWND hControl, UINT uCommand) {
  const INT context = PG_FindHelpIdOfControl(hDlg, hControl, kHelpIds);
  if (context != 0) OpenHelp(hDlg, pRecord, hControl, uCommand, context);
}

// Prepares the settings first and the controls after them: texts that are not to be kept are reset
// and the set is fixed before FillFields and ShowSet read them. Administrator mode has its own
// settings for keeping and masking.
void InitDialog(HWND hDlg, UserInfoDialogRecord* pRecord) {
  const bool admin = pRecord->dwAdminMode != 0;
  if (RecordNumber(pRecord, admin ? kSetKeepAdmin : kSetKeepUser) == 0)
    for (WORD id : kUserTexts) DEVM_ResetItem(pRecord->pContext, pRecord->pSettings, id, pRecord->pPrinterSettings);
  if (RecordNumber(pRecord, admin ? kSetMaskIdAdmin : kSetMaskIdUser) != 0) {
    SendDlgItemMessageW(hDlg, kIdMainOfSet[0], EM_SETPASSWORDCHAR, u'*', 0);
    SendDlgItemMessageW(hDlg, kIdMainOfSet[1], EM_SETPASSWORDCHAR, u'*', 0);
  }
  if (RecordNumber(pRecord, admin ? kSetMaskTextAdmin : kSetMaskTextUser) != 0)
    SendDlgItemMessageW(hDlg, kIdSecondText, EM_SETPASSWORDCHAR, u'*', 0);
  if (pRecord->dwFaxJob != 0) {
    // A fax job is bound to set 0. The setting is written as well as the button, because ChosenSet
    // looks only at the setting.
    DEVM_WriteNumber(kSetChosenSet, pRecord->pSettings, pRecord->pPrinterSettings, 0);
    CheckRadioButton(hDlg, kIdSetUser, kIdSetAccount, kIdSetUser);
    EnableWindow(GetDlgItem(hDlg, kIdSetUser), FALSE);
    EnableWindow(GetDlgItem(hDlg, kIdSetAccount), FALSE);
  } else {
    CheckRadioButton(hDlg, kIdSetUser, kIdSetAccount, ChosenSet(pRecord) == 1 ? kIdSetAccount : kIdSetUser);
  }
  // Only the choice disappears; the set already in the settings stays in force.
  if (HasCapability(pRecord, kCapHideSetChoice)) {
    ShowControl(hDlg, kIdSetUser, false);
    ShowControl(hDlg, kIdSetAccount, false);
    ShowWindow(GetDlgItem(hDlg, kIdSetGroup), SW_HIDE);
  }
  FillFields(hDlg, pRecord);
  ShowSet(hDlg, pRecord);
}

// Commits the fields of both sets and stops at the first that fails, leaving the dialog open with
// that field's message shown. Then the texts of the set not chosen are reset, so the job carries
// one set only.
void OnOk(HWND hDlg, UserInfoDialogRecord* pRecord) {
  for (const TextField& field : kTextFields)
    if (!CommitField(hDlg, pRecord, field)) return;
  static constexpr WORD kSetZeroTexts[] = {kSetUserId, kSetUserPin, kSetUserText};
  static constexpr WORD kSetOneTexts[] = {kSetAccountId, kSetAccountCode};
  if (ChosenSet(pRecord) == 1)
    for (WORD id : kSetZeroTexts) DEVM_ResetItem(pRecord->pContext, pRecord->pSettings, id, pRecord->pPrinterSettings);
  else
    for (WORD id : kSetOneTexts) DEVM_ResetItem(pRecord->pContext, pRecord->pSettings, id, pRecord->pPrinterSettings);
  pRecord->dwMessageShown = 1;  // closing: a field losing the focus now says nothing
  EndDialog(hDlg, 1);
}

void OnCancel(HWND hDlg, UserInfoDialogRecord* pRecord) {
  // Set before the message, since the box takes the focus from a field and its EN_KILLFOCUS would
  // otherwise commit the text and could raise a warning during the cancel.
  pRecord->dwMessageShown = 1;
  PG_ShowResourceMessage(hDlg, static_cast<INT>(kIdsWarningCaption), nullptr, MB_ICONWARNING,
                         static_cast<INT>(kIdsCancelled), nullptr);
  // The result 0 tells a cancel from the 1 of OnOk.
  EndDialog(hDlg, 0);
}

// Buttons are handled in the switch; whatever remains is looked up as a text field, where
// EN_CHANGE gets the light check and EN_KILLFOCUS the full one that writes the setting.
void OnCommand(HWND hDlg, UserInfoDialogRecord* pRecord, INT nId, UINT uCode) {
  switch (nId) {
    case IDOK:
    case kIdOk:
      if (uCode == BN_CLICKED) OnOk(hDlg, pRecord);
      return;
    // The Escape key arrives as IDCANCEL with code 0, which equals BN_CLICKED, so it takes the
    // same path as the button.
    case IDCANCEL:
    case kIdCancel:
      if (uCode == BN_CLICKED) OnCancel(hDlg, pRecord);
      return;
    case kIdHelp:
      if (uCode == BN_CLICKED) OpenHelp(hDlg, pRecord, GetDlgItem(hDlg, kIdHelp), HELP_CONTEXT, kHelpButtonContext);
      return;
    case kIdSetUser:
    case kIdSetAccount:
      if (uCode == BN_CLICKED) {
        // The choice must be stored before the two calls below, as ShowSet reads it back from the
        // settings.
        DEVM_WriteNumber(kSetChosenSet, pRecord->pSettings, pRecord->pPrinterSettings, nId == kIdSetAccount ? 1 : 0);
        FillFields(hDlg, pRecord);
        ShowSet(hDlg, pRecord);
      }
      return;
    default:
      break;
  }
  const TextField* field = FieldOf(nId);
  if (field == nullptr) return;
  if (uCode == EN_CHANGE) CheckTyping(hDlg, pRecord, *field);
  // Skipped while a message is open or the dialog is closing, when the focus moves without the
  // user having finished the field.
  if (uCode == EN_KILLFOCUS && pRecord->dwMessageShown == 0) CommitField(hDlg, pRecord, *field);
  // Runs after CheckTyping, which may have undone the edit, so the buttons follow the text that is
  // really left in the field.
  if (nId == kIdMainOfSet[0] || nId == kIdMainOfSet[1]) UpdateButtons(hDlg, pRecord);
}

}  // namespace

INT_PTR CALLBACK DOCEV_UserInfoDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* record = reinterpret_cast<UserInfoDialogRecord*>(lParam);
    // Stored before InitDialog, because filling the edit fields sends EN_CHANGE back to this
    // procedure at once and that path needs the record.
    SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
    if (record != nullptr) InitDialog(hDlg, record);
    // TRUE lets the system give the focus to the first control that can take it.
    return TRUE;
  }
  UserInfoDialogRecord* record = RecordOf(hDlg);
  if (record == nullptr) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      OnCommand(hDlg, record, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // Help asked for a menu item carries no window handle in hItemHandle, so only window
      // requests are followed.
      if (info != nullptr && info->iContextType == HELPINFO_WINDOW)
        HelpForControl(hDlg, record, static_cast<HWND>(info->hItemHandle), HELP_WM_HELP);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      // For WM_CONTEXTMENU, wParam is the window that was right-clicked, which may be a control of
      // the dialog.
      HelpForControl(hDlg, record, reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU);
      return TRUE;
    default:
      return FALSE;
  }
}
