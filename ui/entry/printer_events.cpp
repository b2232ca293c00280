// What a printer gets from its driver when it is created, connected to or
// upgraded: the user-mode driver value, its PRNID, the status monitor's key
// base, its stored settings brought to the current layout and its forms.
#include "ui_driver_abi.h"

#include "entry/ui_entry.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "status_monitor/status_monitor.h"
#include "stores/fax_list_layout.h"
#include "stores/font_substitution.h"
#include "stores/settings_blocks.h"
#include "stores/user_store.h"
#include "trace_log.h"
#include "upgrade/settings_upgrade.h"
#include "utilities.h"

namespace {

// A printer opened by name with all access; null when it does not open.
HANDLE OpenWithAllAccess(LPWSTR pszPrinter) {
  if (pszPrinter == nullptr) return nullptr;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(pszPrinter, &printer, &defaults) ? printer : nullptr;
}

// Makes and stores a PRNID when none can be read.
void EnsurePrnId(HANDLE hPrinter) {
  BYTE id[USTORE_PRNID_SIZE] = {};
  if (USTORE_ReadPrnId(hPrinter, id)) return;
  if (USTORE_MakePrnId(hPrinter, id)) USTORE_StorePrnId(hPrinter, id);
}

// The bytes of a stored fax list: its header and its entries.
WORD FaxListLength(const BYTE* pFaxList) {
  if (pFaxList == nullptr) return 0;
  const WORD count = static_cast<WORD>(pFaxList[offsetof(FaxListHeader, wCount)] |
                                       (pFaxList[offsetof(FaxListHeader, wCount) + 1] << 8));
  const DWORD length = sizeof(FaxListHeader) + static_cast<DWORD>(count) * sizeof(FaxListEntry);
  return length <= 0xFFFF ? static_cast<WORD>(length) : 0;
}

// The extension block, fax list and TMBINFO data of printer data stored
// again (the model's defaults when none can be loaded).
BOOL RestoreSettingsBlocks(HANDLE hPrinter, ModelContext* pContext) {
  BYTE block[DMA_EXTENSION_SIZE] = {};
  BYTE* faxList = nullptr;
  BYTE* tmbData = nullptr;
  DWORD cbTmbData = 0;
  if (!PRND_LoadSettingsBlocks(hPrinter, pContext, nullptr, PRND_STORE_PRINTER_DATA, &faxList, block, &tmbData,
                               &cbTmbData) &&
      !PRND_GetDefaultExtensionBlock(hPrinter, block))
    return FALSE;
  const WORD faxLength = FaxListLength(faxList);
  const BOOL saved = (faxList == nullptr || faxLength != 0) &&
                     PRND_SaveSettingsBlocks(hPrinter, pContext, nullptr, PRND_STORE_PRINTER_DATA,
                                             faxLength != 0 ? faxList : nullptr, faxLength, block, tmbData,
                                             cbTmbData);
  UTIL_FreeIfSet(faxList);
  UTIL_FreeIfSet(tmbData);
  return saved;
}

void PrinterInitialize(LPWSTR pszPrinter) {
  HANDLE printer = OpenWithAllAccess(pszPrinter);
  if (printer == nullptr) return;
  // A printer whose model database does not open gets nothing of its own.
  ModelContext* context = DDD_OpenModelContext(printer);
  if (context != nullptr) {
    SMON_MakeKeyBase(printer, context, nullptr);
    UPG_WriteUserModeDriverValue(printer);
    EnsurePrnId(printer);
    UIDRV_InitStoredSettings(printer, context, TRUE);
    UIDRV_AddMissingForms(printer, context);
    DDD_CloseModelContext(context);
  }
  ClosePrinter(printer);
}

void PrinterAddConnection(LPWSTR pszPrinter) {
  HANDLE printer = OpenWithAllAccess(pszPrinter);
  if (printer == nullptr) return;
  UPG_WriteUserModeDriverValue(printer);
  ClosePrinter(printer);
}

BOOL UpgradePrinter(DWORD dwLevel, LPBYTE pInfo) {
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(pInfo);
  HANDLE printer = dwLevel == 1 && upgrade != nullptr ? OpenWithAllAccess(upgrade->pPrinterName) : nullptr;
  if (printer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL result = FALSE;
  if (ModelContext* context = DDD_OpenModelContext(printer); context != nullptr) {
    EnsurePrnId(printer);
    UIDRV_AddMissingForms(printer, context);
    result = UIDRV_InitStoredSettings(printer, context, TRUE);
    DDD_CloseModelContext(context);
  }
  ClosePrinter(printer);
  return result;
}

}  // namespace

BOOL UIDRV_InitStoredSettings(HANDLE hPrinter, ModelContext* pContext, BOOL fFull) {
  if (hPrinter == nullptr || pContext == nullptr) return FALSE;
  if (!fFull) {
    PRND_InitFontSubstitutionTable(hPrinter, pContext);
    return TRUE;
  }
  BYTE* printerSettings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  if (printerSettings == nullptr) return FALSE;
  const BOOL stored = UPG_LoadPrinterSettings(hPrinter, printerSettings, pContext) &&
                      UPG_SavePrinterSettings(hPrinter, printerSettings, pContext, TRUE);
  GlobalFree(printerSettings);
  if (!stored || !RestoreSettingsBlocks(hPrinter, pContext)) return FALSE;
  DWORD jobOwnerTool = DDD_HasCapability(pContext->main, UIDRV_CAP_JOB_OWNER_TOOL) ? 1 : 0;
  if (SetPrinterDataW(hPrinter, const_cast<LPWSTR>(TEXT("SupportJobOwnerTool")), REG_DWORD,
                      reinterpret_cast<LPBYTE>(&jobOwnerTool), sizeof jobOwnerTool) != ERROR_SUCCESS)
    return FALSE;
  PRND_InitFontSubstitutionTable(hPrinter, pContext);
  return TRUE;
}

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) {
  (void)Flags;
  (void)lParam;
  TRACE_LogEnter(TEXT("DrvPrinterEvent"));
  if (DriverEvent == PRINTER_EVENT_INITIALIZE) {
    PrinterInitialize(pPrinterName);
  } else if (DriverEvent == PRINTER_EVENT_ADD_CONNECTION) {
    PrinterAddConnection(pPrinterName);
  }
  TRACE_LogExit(TEXT("DrvPrinterEvent"));
  return TRUE;
}

extern "C" BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  TRACE_LogEnter(TEXT("DrvUpgradePrinter"));
  const BOOL result = UpgradePrinter(Level, pDriverUpgradeInfo);
  const DWORD error = GetLastError();
  TRACE_LogExit(TEXT("DrvUpgradePrinter RetValue = %d"), result);
  SetLastError(error);
  return result;
}
