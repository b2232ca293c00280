// The device-mode exports: DrvConvertDevMode, through which the spooler and
// applications turn any device mode into the driver's own, and
// DevQueryPrintEx, the spooler's check of a job's device mode before it
// prints.
#include "ui_driver_abi.h"

#include <cstddef>

#include "devmode/devmode.h"
#include "entry/ui_entry.h"
#include "model_db/model_db.h"
#include "module_paths.h"
#include "settings_ids.h"
#include "trace_log.h"
#include "upgrade/devmode_convert.h"

namespace {

BOOL ConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  if (pPrinterName == nullptr || pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size is settled before anything is opened: the spooler asks it first.
  if (*pcbNeeded < static_cast<LONG>(DMA_DEVMODE_SIZE)) {
    *pcbNeeded = static_cast<LONG>(DMA_DEVMODE_SIZE);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  HANDLE printer = nullptr;
  ModelContext* context = nullptr;
  if (OpenPrinterW(pPrinterName, &printer, nullptr)) {
    context = DDD_OpenModelContext(printer);
    ClosePrinter(printer);
  }
  if (context == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = static_cast<DWORD>(*pcbNeeded);
  const INT result = UIDRV_ConvertDevMode(pPrinterName, context, pdmIn, pdmOut, &size, fMode);
  *pcbNeeded = static_cast<LONG>(size);
  DDD_CloseModelContext(context);
  return result == -1 || result == -2 ? FALSE : TRUE;
}

// Whether a device mode is the driver's own and valid; one too short to hold
// what the check reads is not.
bool IsDriverDevMode(const DEVMODEW* pDevMode) {
  if (pDevMode->dmSize < offsetof(DEVMODEW, dmFields)) return false;
  const DWORD declared = static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
  return declared >= DEVM_PUBLIC_SIZE + 4 && DEVM_IsDriverDevmode(const_cast<DEVMODEW*>(pDevMode)) == 1;
}

BOOL QueryPrint(PDEVQUERYPRINT_INFO pInfo) {
  if (pInfo == nullptr) return FALSE;
  if (pInfo->pDevMode == nullptr || IsDriverDevMode(pInfo->pDevMode)) return TRUE;
  DWORD needed = 0;
  UIDRV_FormatText(UTIL_GetDriverInstance(), pInfo->pszErrorStr, pInfo->cchErrorStr, &needed,
                   TEXT("Invalid DEVMODE structure."));
  pInfo->cchNeeded = needed;
  return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                         DWORD fMode) {
  TRACE_LogEnter(TEXT("DrvConvertDevMode"));
  const BOOL result = ConvertDevMode(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
  const DWORD error = GetLastError();
  TRACE_LogExit(TEXT("DrvConvertDevMode RetValue = %d"), result);
  SetLastError(error);
  return result;
}

extern "C" BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
  TRACE_LogEnter(TEXT("DevQueryPrintEx"));
  const BOOL result = QueryPrint(pDQPInfo);
  TRACE_LogExit(TEXT("DevQueryPrintEx RetValue = %d"), result);
  return result;
}
