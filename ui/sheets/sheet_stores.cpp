// Where a confirmed sheet keeps its settings. A document sheet hands its
// device mode back and stores its extension block where the owner window
// says: a settings exchange file for an application's print dialog, the
// per-user store for printing preferences, printer data otherwise. The
// device sheet saves the printer's settings unless someone saved newer ones
// while it was open.
#include <winspool.h>

#include <cstring>

#include "devmode/devmode_internal.h"
#include "entry/ui_entry.h"
#include "event_settings.h"
#include "fax/fax_list.h"
#include "page_engine/owner_window.h"
#include "page_engine/text_services.h"
#include "settings_ids.h"
#include "sheets/sheets.h"
#include "stores/chunked_data.h"
#include "stores/settings_blocks.h"
#include "stores/temp_file_registry.h"
#include "stores/user_store.h"
#include "upgrade/settings_upgrade.h"
#include "utilities.h"

namespace {

constexpr WCHAR kExchangePrefix[] = TEXT("ZQF");
constexpr WCHAR kFallbackExchangeFile[] = TEXT("c:\\zqfdp.tmp");

// The printer's PRINTER_INFO_2 (GlobalFree), null when it cannot be read.
PRINTER_INFO_2W* ReadPrinterInfo(HANDLE hPrinter) {
  DWORD needed = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return nullptr;
  auto* info = static_cast<PRINTER_INFO_2W*>(GlobalAlloc(GPTR, needed));
  if (info != nullptr && !GetPrinterW(hPrinter, 2, reinterpret_cast<LPBYTE>(info), needed, &needed)) {
    GlobalFree(info);
    info = nullptr;
  }
  return info;
}

// The printer opened again by its name; null when it will not open.
HANDLE OpenByName(const PRINTER_INFO_2W* pInfo, ACCESS_MASK access) {
  if (pInfo == nullptr || pInfo->pPrinterName == nullptr) return nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(pInfo->pPrinterName, &printer, access != 0 ? &defaults : nullptr) ? printer : nullptr;
}

// The exchange file a document sheet of an application writes: the one the
// settings name when the write rule lets it be written, else a new one.
void ChooseExchangeFile(const SettingsSet* pSet, LPWSTR pszPath) {
  DOCEV_ReadText(UIDRV_SET_EXCHANGE_FILE, pSet->pSettings, pSet->pPrinterSettings, pszPath, MAX_PATH);
  // A file that may not be written (someone else's, or not on a local
  // drive) would lose the settings: it counts as none.
  if (pszPath[0] != 0 && PRND_MayWriteExchangeFile(pszPath)) return;
  if (!UTIL_MakeTempFileName(pszPath, kExchangePrefix)) lstrcpynW(pszPath, kFallbackExchangeFile, MAX_PATH);
  const WCHAR* text = pszPath;
  DMAC_SetValue(UIDRV_SET_EXCHANGE_FILE, pSet->pSettings, pSet->pPrinterSettings, DMA_TYPE_TEXT,
                (lstrlenW(pszPath) + 1) * sizeof(WCHAR), &text);
}

// The user record of the printer settings saved with the mode.
void SaveUserRecord(HANDLE hPrinter, ModelContext* pContext, LPVOID pPrinterSettings, INT nMode) {
  UserSettingRecord record{};
  if (USTORE_BuildUserRecord(hPrinter, pContext, pPrinterSettings, &record))
    USTORE_SaveUserSettingInfo(hPrinter, pContext, &record, nMode);
}

// Whether the printer's stored settings were written by a newer version of
// the settings than the sheet holds.
bool StoredSettingsNewer(HANDLE hPrinter, LPVOID pSheetPrinterSettings) {
  DWORD stored = 0;
  if (!PRND_ReadIndexedData(hPrinter, PRND_PRINTER_SETTINGS, nullptr, &stored) || stored == 0) return false;
  const DWORD capacity = stored > DMA_PRINTER_SETTINGS_SIZE ? stored : DMA_PRINTER_SETTINGS_SIZE;
  auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, capacity));
  if (block == nullptr) return false;
  DWORD read = capacity;
  INT storedVersion = 0;
  INT sheetVersion = 0;
  const bool newer = PRND_ReadIndexedData(hPrinter, PRND_PRINTER_SETTINGS, block, &read) &&
                     DEVM_ReadNumber(UIDRV_SET_DRIVER_VERSION, nullptr, block, &storedVersion) &&
                     DEVM_ReadNumber(UIDRV_SET_DRIVER_VERSION, nullptr, pSheetPrinterSettings, &sheetVersion) &&
                     storedVersion > sheetVersion;
  GlobalFree(block);
  return newer;
}

}  // namespace

LONG UIDRV_StoreDocumentSheet(SheetData* pData, DOCUMENTPROPERTYHEADER* pHeader) {
  if (pData == nullptr || pData->pState == nullptr || pHeader == nullptr || pHeader->pdmOut == nullptr) return -1;
  SheetState* state = pData->pState;
  SettingsSet* set = &pData->current;
  std::memcpy(pHeader->pdmOut, set->pSettings, UIDRV_SHEET_DEVMODE_SIZE);
  PRINTER_INFO_2W* info = ReadPrinterInfo(state->hPrinter);
  if (info == nullptr) return -1;

  WCHAR path[MAX_PATH] = {};
  INT store = 0;
  INT mode = USTORE_SAVE_KEEP_PART_B;
  BYTE perUser = 1;
  switch (UIDRV_ClassifyOwnerWindow(pData->hOwner, state->pszPrinterName, state->nSheetKind)) {
    case UIDRV_OWNER_APPLICATION:
      ChooseExchangeFile(set, path);
      break;
    case UIDRV_OWNER_FOLDER_OTHER:
      store = PRND_STORE_PRINTER_DATA;
      mode = USTORE_SAVE_ALL_USERS;
      perUser = 0;
      break;
    default:
      store = PRND_STORE_USER;
      break;
  }
  DMAC_SetValue(UIDRV_SET_PER_USER_STORE, set->pSettings, set->pPrinterSettings, DMA_TYPE_BYTE, 1, &perUser);

  HANDLE printer = OpenByName(info, store == PRND_STORE_PRINTER_DATA ? PRINTER_ALL_ACCESS : 0);
  GlobalFree(info);
  if (printer == nullptr) return -1;
  const BYTE* block = static_cast<const BYTE*>(set->pSettings) + DMA_DEVMODE_SIZE;
  FAXL_SaveSettingsBlocks(printer, state->pModelContext, path[0] != 0 ? path : nullptr, store, nullptr, block,
                          static_cast<const BYTE*>(set->pAttached), set->cbAttached);
  if (path[0] != 0) FAXR_RegisterTempFile(state->pModelContext, pData->hOwner, path);
  SaveUserRecord(printer, state->pModelContext, set->pPrinterSettings, mode);
  ClosePrinter(printer);
  std::memcpy(pHeader->pdmOut, set->pSettings, UIDRV_SHEET_DEVMODE_SIZE);
  return 1;
}

LRESULT UIDRV_SaveDeviceSheet(SheetData* pData, LRESULT lResult) {
  if (pData == nullptr || pData->pState == nullptr) return lResult;
  SheetState* state = pData->pState;
  PRINTER_INFO_2W* info = ReadPrinterInfo(state->hPrinter);
  HANDLE opened = OpenByName(info, PRINTER_ALL_ACCESS);
  if (info != nullptr) GlobalFree(info);
  HANDLE printer = opened != nullptr ? opened : state->hPrinter;
  LPVOID printerSettings = pData->current.pPrinterSettings;
  if (StoredSettingsNewer(printer, printerSettings)) {
    // Saving would drop what was stored meanwhile; the user hears of it
    // and the sheet does not count as confirmed.
    if (opened != nullptr) ClosePrinter(opened);
    PG_ShowResourceMessage(pData->hOwner, UIDRV_IDS_WARNING_CAPTION, nullptr, MB_OK | MB_ICONWARNING,
                           UIDRV_IDS_SETTINGS_CHANGED_ELSEWHERE, nullptr);
    return CPSUI_CANCEL;
  }
  SaveUserRecord(printer, state->pModelContext, printerSettings, USTORE_SAVE_KEEP_PART_A);
  UPG_SavePrinterSettings(printer, printerSettings, state->pModelContext, state->dwPermission != 0);
  if (opened != nullptr) ClosePrinter(opened);
  UIDRV_PublishDsData(state->hPrinter, printerSettings);
  return lResult;
}
