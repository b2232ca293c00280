// The user-information prompt at document start: whether the model's account
// mode asks, the object or the dialog that asks, and the user record kept
// after the dialog.
#include <cstring>

#include "devmode/devmode.h"
#include "dm_client.h"
#include "events/user_info/user_info.h"
#include "events/user_info/user_info_dialog.h"
#include "events/user_info/user_info_fields.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

using namespace user_info;

constexpr UINT kIdUserInfoDialog = 3550;

// Keeps the user record after an answered dialog: none in a protected-mode
// process, else the record of the printer settings. Where the mode's keep
// switch is off, the record keeps the five texts at their defaults, so the
// secrets do not outlive the job.
void SaveUserRecord(HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                    bool fKeep) {
  if (UTIL_IsProtectedModeProcess()) {
    USTORE_DeleteUserSettingInfo(hPrinter, pContext);
    return;
  }
  LPVOID source = pPrinterSettings;
  BYTE* scratch = nullptr;
  if (!fKeep) {
    scratch = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE + DMA_SETTINGS_BUFFER_SIZE));
    if (scratch == nullptr) return;
    std::memcpy(scratch, pPrinterSettings, DMA_PRINTER_SETTINGS_SIZE);
    std::memcpy(scratch + DMA_PRINTER_SETTINGS_SIZE, pSettings, DMA_SETTINGS_BUFFER_SIZE);
    for (WORD id : kUserTexts) DEVM_ResetItem(pContext, scratch + DMA_PRINTER_SETTINGS_SIZE, id, scratch);
    source = scratch;
  }
  UserSettingRecord record{};
  if (USTORE_BuildUserRecord(hPrinter, pContext, source, &record))
    USTORE_SaveUserSettingInfo(hPrinter, pContext, &record, 0);
  if (scratch != nullptr) GlobalFree(scratch);
}

// Runs dialog 3550 over copies of both settings records; OK copies them
// back. 1 answered, -1 cancelled or failed.
INT RunDialog(HANDLE hPrinter, HMODULE hResource, LPVOID pSettings, LPVOID pPrinterSettings, ModelContext* pContext,
              bool fAdmin) {
  BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE + DMA_PRINTER_SETTINGS_SIZE));
  if (copy == nullptr) return -1;
  BYTE* printerCopy = copy + DMA_SETTINGS_BUFFER_SIZE;
  std::memcpy(copy, pSettings, DMA_SETTINGS_BUFFER_SIZE);
  std::memcpy(printerCopy, pPrinterSettings, DMA_PRINTER_SETTINGS_SIZE);
  UserInfoDialogRecord record{};
  record.hPrinter = hPrinter;
  record.pSettings = copy;
  record.pPrinterSettings = printerCopy;
  record.pContext = pContext;
  record.dwFaxJob = DMAC_IsFaxJob(pContext != nullptr ? pContext->main : nullptr, copy) &&
                            ReadSettingNumber(kSetFaxPage, copy, printerCopy) != 1
                        ? 1
                        : 0;
  record.dwAdminMode = fAdmin ? 1 : 0;
  const INT_PTR result = DialogBoxParamW(hResource, MAKEINTRESOURCEW(kIdUserInfoDialog), GetActiveWindow(),
                                         DOCEV_UserInfoDialogProc, reinterpret_cast<LPARAM>(&record));
  INT answer = -1;
  if (result == 1) {
    std::memcpy(pSettings, copy, DMA_SETTINGS_BUFFER_SIZE);
    std::memcpy(pPrinterSettings, printerCopy, DMA_PRINTER_SETTINGS_SIZE);
    const bool keep = ReadSettingNumber(fAdmin ? kSetKeepAdmin : kSetKeepUser, pSettings, pPrinterSettings) != 0;
    SaveUserRecord(hPrinter, pContext, pSettings, pPrinterSettings, keep);
    answer = 1;
  }
  GlobalFree(copy);
  return answer;
}

}  // namespace

INT DOCEV_RunUserInfoPrompt(HANDLE hPrinter, HDC hdc, LPVOID pSettings, LPVOID pPrinterSettings,
                            ModelContext* pContext) {
  (void)hdc;
  const HWND owner = GetActiveWindow();
  const HMODULE resource = UTIL_ResourceModule();
  if (resource == nullptr || pSettings == nullptr || pPrinterSettings == nullptr) return -1;
  if (ReadSettingNumber(kSetPromptEnabled, pSettings, pPrinterSettings) == 0) return 1;
  const bool admin = ReadSettingNumber(kSetAccountMode, pSettings, pPrinterSettings) == 0;
  const WORD promptSwitch = admin ? kSetPromptAdmin : kSetPromptUser;
  const INT prompt = ReadSettingNumber(promptSwitch, pSettings, pPrinterSettings);
  if (ReadSettingNumber(kSetUseObject, pSettings, pPrinterSettings) != 0) {
    BOOL present = FALSE;
    if (pContext == nullptr || !UTIL_ProbeComComponent(pContext->main, &present)) return -1;
    if (present) {
      const INT answer = DOCEV_QueryUserInfoObject(owner, pSettings, pPrinterSettings, pContext->main);
      if (answer != 1) return answer;
      if (!DEVM_WriteNumber(promptSwitch, pSettings, pPrinterSettings, 1) ||
          !DEVM_WriteNumber(kSetChosenSet, pSettings, pPrinterSettings, 0))
        return -1;
      return 1;
    }
  }
  if (prompt != 1) return 1;
  return RunDialog(hPrinter, resource, pSettings, pPrinterSettings, pContext, admin);
}
