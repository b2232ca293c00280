// Loading and saving a printer's PrinterSettings: the stored "PrinterData"
// taken, converted or replaced by defaults, the per-user part kept apart, the
// enforced overrides re-applied; the save that keeps every user's values out
// of the shared record; the value that declares the driver a user-mode
// driver; and the exported GetUpgradedPrinterData.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "config_file.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "stores/chunked_data.h"
#include "stores/user_store.h"
#include "upgrade/settings_upgrade.h"
#include "upgrade/upgrade_internal.h"
#include "utilities.h"

namespace {

constexpr WCHAR kUpgUserModeValue[] = TEXT("SPLUserModePrinterDriver");
constexpr WORD kUpgUserModeSelector = 2;
constexpr WORD kUpgAccountModeSetting = 5163;
// From this data version on the user record lives per user beside "PRNID".
constexpr WORD kUpgPerUserVersion = 0x4005;
// Capability under which the default user record leaves the user names empty.
constexpr DWORD kUpgNoUserNameCapability = 0x2000000;
// Applies every part of a user record.
constexpr INT kUpgAllParts = 0;

// Reads "PrinterData" whole into a zero-filled buffer of at least the record's
// size (GlobalFree); null when there is none or it cannot be read.
BYTE* UpgReadStoredRecord(HANDLE hPrinter) {
  DWORD stored = 0;
  if (!PRND_ReadIndexedData(hPrinter, PRND_PRINTER_SETTINGS, nullptr, &stored) || stored == 0) return nullptr;
  const DWORD capacity = stored > DMA_PRINTER_SETTINGS_SIZE ? stored : DMA_PRINTER_SETTINGS_SIZE;
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, capacity));
  if (buffer == nullptr) return nullptr;
  DWORD read = capacity;
  if (!PRND_ReadIndexedData(hPrinter, PRND_PRINTER_SETTINGS, buffer, &read)) {
    GlobalFree(buffer);
    return nullptr;
  }
  return buffer;
}

// Keeps the per-user part of the stored record (read and written) apart: the
// user's own record is applied to it, or, for records of drivers that had
// none, built from it and saved.
void UpgKeepUserPart(HANDLE hPrinter, ModelContext* pContext, LPVOID pStored, WORD wDataVersion) {
  BOOL denied = FALSE;
  HANDLE opened = UPG_OpenPrinterForAdmin(hPrinter, &denied);
  HANDLE work = opened != nullptr ? opened : hPrinter;
  DWORD accountMode = 0;
  const BOOL accountFlag = wDataVersion == DMA_DATA_VERSION &&
                           UPG_GetNumber(pStored, kUpgAccountModeSetting, &accountMode) && accountMode == 1;
  UserSettingRecord record{};
  BYTE id[USTORE_PRNID_SIZE] = {};
  if (wDataVersion >= kUpgPerUserVersion) {
    // A user without rights to the printer cannot store an identifier.
    if (!USTORE_ReadPrnId(work, id) && !denied && USTORE_MakePrnId(work, id)) USTORE_StorePrnId(work, id);
    if (USTORE_LoadUserSettingInfo(work, pContext, &record, USTORE_SAVE_USER, accountFlag))
      USTORE_ApplyUserRecord(pStored, &record, kUpgAllParts);
  } else if (USTORE_ReadPrnId(work, id) && USTORE_UserSettingInfoExists(work, pContext)) {
    if (USTORE_LoadUserSettingInfo(work, pContext, &record, USTORE_SAVE_USER, accountFlag))
      USTORE_ApplyUserRecord(pStored, &record, kUpgAllParts);
  } else if (USTORE_BuildUserRecord(work, pContext, pStored, &record)) {
    USTORE_SaveUserSettingInfo(work, pContext, &record, USTORE_SAVE_USER);
  }
  if (opened != nullptr) ClosePrinter(opened);
}

// Without a usable stored record: every default for "DummyName", then the
// enforced overrides.
BOOL UpgLoadDefaults(ModelContext* pContext, LPVOID pPrinterSettings) {
  if (!UPG_BuildPrinterDefaults(pContext, pPrinterSettings)) return FALSE;
  CFG_ApplyOverrides(pContext->overrides, nullptr, pPrinterSettings, CFG_MODE_ENFORCED);
  return TRUE;
}

}  // namespace

HANDLE UPG_OpenPrinterForAdmin(HANDLE hPrinter, BOOL* pfDenied) {
  if (pfDenied != nullptr) *pfDenied = FALSE;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return nullptr;
  HANDLE opened = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (info->pPrinterName == nullptr || !OpenPrinterW(info->pPrinterName, &opened, &access)) {
    if (pfDenied != nullptr) *pfDenied = GetLastError() == ERROR_ACCESS_DENIED;
    opened = nullptr;
  }
  UTIL_FreeIfSet(info);
  return opened;
}

BOOL UPG_LoadPrinterSettings(HANDLE hPrinter, LPVOID pPrinterSettings, ModelContext* pContext) {
  if (hPrinter == nullptr || pPrinterSettings == nullptr || pContext == nullptr) return FALSE;
  BYTE* stored = UpgReadStoredRecord(hPrinter);
  if (stored == nullptr) return UpgLoadDefaults(pContext, pPrinterSettings);
  BOOL loaded = FALSE;
  DWORD dataVersion = 0;
  DWORD driverVersion = 0;
  if (UPG_GetNumber(stored, SETID_PRINTER_DATA_VERSION, &dataVersion)) {
    UpgKeepUserPart(hPrinter, pContext, stored, static_cast<WORD>(dataVersion));
    if (UPG_GetNumber(stored, SETID_PRINTER_DRIVER_VERSION, &driverVersion)) {
      if (driverVersion == DMA_DRIVER_VERSION) {
        std::memcpy(pPrinterSettings, stored, DMA_PRINTER_SETTINGS_SIZE);
        loaded = TRUE;
      } else {
        loaded = UPG_ConvertPrinterSettings(stored, pPrinterSettings, pContext) != UPG_FAILED;
      }
    }
  }
  GlobalFree(stored);
  // Versions that cannot be read mean the data manager is gone: no record.
  if (!loaded) {
    std::memset(pPrinterSettings, 0, DMA_PRINTER_SETTINGS_SIZE);
    return FALSE;
  }
  CFG_ApplyOverrides(pContext->overrides, nullptr, pPrinterSettings, CFG_MODE_ENFORCED);
  return TRUE;
}

BOOL UPG_SavePrinterSettings(HANDLE hPrinter, LPVOID pPrinterSettings, ModelContext* pContext, BOOL fStore) {
  UPG_WriteUserModeDriverValue(hPrinter);
  if (!fStore || hPrinter == nullptr || pPrinterSettings == nullptr) return FALSE;
  UserSettingRecord user{};
  if (!USTORE_BuildUserRecord(hPrinter, pContext, pPrinterSettings, &user)) return FALSE;
  UserSettingRecord shared{};
  USTORE_SetUserRecordDefaults(&shared, pContext != nullptr &&
                                            DDD_HasCapability(pContext->main, kUpgNoUserNameCapability));
  // Once the defaults were applied, the user's values go back on every path:
  // the caller's record must not come back holding the shared defaults.
  const BOOL cleared = USTORE_ApplyUserRecord(pPrinterSettings, &shared, kUpgAllParts);
  const BOOL written = cleared && PRND_WriteIndexedData(hPrinter, static_cast<const BYTE*>(pPrinterSettings),
                                                        DMA_PRINTER_SETTINGS_SIZE, PRND_PRINTER_SETTINGS);
  const BOOL restored = USTORE_ApplyUserRecord(pPrinterSettings, &user, kUpgAllParts);
  return written && restored;
}

BOOL UPG_WriteUserModeDriverValue(HANDLE hPrinter) {
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return FALSE;
  LPWSTR text = nullptr;
  const WORD status = DDD_GetModelString(context->main, kUpgUserModeSelector, &text);
  DDD_CloseModelContext(context);
  BOOL written = FALSE;
  if (status == DDD_OK && text != nullptr) {
    HANDLE admin = UPG_OpenPrinterForAdmin(hPrinter, nullptr);
    if (admin != nullptr) {
      const DWORD cb = static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR));
      written = SetPrinterDataW(admin, const_cast<LPWSTR>(kUpgUserModeValue), REG_SZ,
                                reinterpret_cast<LPBYTE>(text), cb) == ERROR_SUCCESS;
      ClosePrinter(admin);
    }
  }
  DDD_FreeMemory(text);
  return written;
}

extern "C" BOOL WINAPI GetUpgradedPrinterData(HANDLE hPrinter, LPBYTE pBuffer, LPDWORD pcbSize) {
  if (pcbSize == nullptr) return FALSE;
  if (pBuffer == nullptr) {
    if (*pcbSize != 0) return FALSE;
    *pcbSize = UPG_PRINTER_SETTINGS_SIZE;
    return TRUE;
  }
  if (*pcbSize < UPG_PRINTER_SETTINGS_SIZE) return FALSE;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return FALSE;
  const BOOL loaded = UPG_LoadPrinterSettings(hPrinter, pBuffer, context);
  DDD_CloseModelContext(context);
  return loaded;
}

INT UPG_FirstCallHook(HANDLE /*hPrinter*/, HMODULE /*hResource*/) {
  return 0;
}
