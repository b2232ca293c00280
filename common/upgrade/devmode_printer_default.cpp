// The worker of the device-mode conversion entry point and the printer's
// default device mode that runs through it.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "config_file.h"
#include "devmode/paper_resolve.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/settings_upgrade.h"
#include "upgrade/upgrade_internal.h"
#include "utilities.h"

namespace {

// The size rule both modes share: FALSE (and -1 for the caller) below 1,568.
BOOL DpdCheckSize(LPDWORD pcbSize) {
  // On a short size the needed size is stored before the failure is reported, so a caller can pass
  // 0, get 1,568 back and call again with a large enough buffer. A larger size, say 5,456, is
  // lowered to 1,568, the bytes the output takes.
  if (*pcbSize < DMA_DEVMODE_SIZE) {
    *pcbSize = DMA_DEVMODE_SIZE;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *pcbSize = DMA_DEVMODE_SIZE;
  return TRUE;
}

// Mode 4: every default for the printer, with its printer settings and the
// form name resolved. The device mode reaches the output in every case.
INT DpdDriverDefault(LPCWSTR pszPrinterName, ModelContext* pContext, LPVOID pOutput) {
  // The defaults need the full settings buffer, though only its leading 1,568 bytes go out. GPTR
  // zeroes both blocks, so a build that stops early leaves zeros rather than stray heap bytes to
  // be copied.
  BYTE* settings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  BYTE* printerSettings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  BOOL ok = settings != nullptr && printerSettings != nullptr &&
            UPG_BuildAllDefaults(pContext, pszPrinterName, settings, printerSettings);
  HANDLE printer = nullptr;
  // From here each step runs only if the one before it succeeded. The form name comes last because
  // it is resolved against the printer settings just loaded.
  if (ok) ok = OpenPrinterW(const_cast<LPWSTR>(pszPrinterName), &printer, nullptr);
  if (ok) ok = UPG_LoadPrinterSettings(printer, printerSettings, pContext);
  if (ok) ok = DEVM_SyncFormName(pContext, printer, settings, printerSettings) != 0;
  if (printer != nullptr) ClosePrinter(printer);
  // Not tied to ok: after a failed step the output still receives what was built so far, while the
  // result is -2.
  if (settings != nullptr) std::memcpy(pOutput, settings, DMA_DEVMODE_SIZE);
  UTIL_FreeIfSet(settings);
  UTIL_FreeIfSet(printerSettings);
  return ok ? 3 : -2;
}

}  // namespace

INT UIDRV_ConvertDevMode(LPCWSTR pszPrinterName, ModelContext* pContext, LPCVOID pInput, LPVOID pOutput,
                         LPDWORD pcbSize, DWORD dwMode) {
  if (pcbSize == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -2;
  }
  if (pContext == nullptr) return -2;
  if (dwMode == UIDRV_CDM_CONVERT) {
    if (!DpdCheckSize(pcbSize)) return -1;
    // The pointers are checked after the size, so a size query may pass a null output and still
    // get -1 with the size stored.
    if (pInput == nullptr || pOutput == nullptr) return -2;
    const INT converted = UPG_ConvertDevmode(pInput, pOutput, pszPrinterName, pContext);
    // Moves the upgrade result up by one, so UPG_DEFAULTS leaves as 3; anything outside the range,
    // such as UPG_FAILED, becomes -2.
    return converted >= UPG_MIGRATED && converted <= UPG_DEFAULTS ? converted + 1 : -2;
  }
  if (dwMode == UIDRV_CDM_DRIVER_DEFAULT) {
    if (!DpdCheckSize(pcbSize)) return -1;
    if (pOutput == nullptr) return -2;
    return DpdDriverDefault(pszPrinterName, pContext, pOutput);
  }
  return -2;
}

PRINTER_INFO_2W* DEVM_LoadPrinterDevmode(HANDLE hPrinter, ModelContext* pContext, LPVOID pDevmode,
                                         LPDWORD pcbSize, BOOL* pfOk) {
  if (pfOk != nullptr) *pfOk = FALSE;
  if (pContext == nullptr || pDevmode == nullptr || pcbSize == nullptr) return nullptr;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return nullptr;
  LPCVOID source = info->pDevMode;
  BYTE* built = nullptr;
  // A printer without a device mode gets built defaults as the source, which then take the same
  // conversion path as a stored one.
  if (source == nullptr) {
    built = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
    if (built != nullptr && UPG_BuildAllDefaults(pContext, info->pPrinterName, built, nullptr)) source = built;
  }
  const INT result = source != nullptr ? UIDRV_ConvertDevMode(info->pPrinterName, pContext, source, pDevmode,
                                                              pcbSize, UIDRV_CDM_CONVERT)
                                       : -2;
  // Freed only now because source may point at it until the conversion is done.
  UTIL_FreeIfSet(built);
  if (result < 1 || result > 3) {
    GlobalFree(info);
    return nullptr;
  }
  // Applied after the conversion, which would otherwise overwrite the enforced values.
  CFG_ApplyOverrides(pContext->overrides, pDevmode, nullptr, CFG_MODE_ENFORCED);
  // The returned block now points into the caller's buffer, so that buffer must outlive it;
  // GlobalFree on the block does not release the buffer.
  info->pDevMode = static_cast<LPDEVMODEW>(pDevmode);
  if (pfOk != nullptr) *pfOk = TRUE;
  return info;
}
