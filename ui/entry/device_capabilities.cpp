// DrvDeviceCapabilities: the printer's stored device mode and settings with
// the application's device mode merged in, handed to the capability queries.
#include "ui_driver_abi.h"

#include <cstddef>
#include <cstring>

#include "devcaps/device_caps.h"
#include "devmode/devmode.h"
#include "dm_client.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "trace_log.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/settings_upgrade.h"

namespace {

// Settings of the public part that follow the caller's device mode whatever
// the merge did, in the order they are written: width, length, size.
struct PaperField {
  WORD wSetting;
  std::size_t offset;
};
constexpr PaperField kCallerPaperFields[] = {
    {10, offsetof(DEVMODEW, dmPaperWidth)},
    {9, offsetof(DEVMODEW, dmPaperLength)},
    {8, offsetof(DEVMODEW, dmPaperSize)},
};

// Bytes a device mode declares: its public and private parts.
DWORD DeclaredSize(const DEVMODEW* pDevMode) {
  return static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
}

// Copies the caller's paper width, length and size into the buffer, each
// only when the caller's public part holds it.
void CopyCallerPaper(LPVOID pSettings, LPVOID pPrinterSettings, const DEVMODEW* pDevMode) {
  for (const PaperField& field : kCallerPaperFields) {
    if (field.offset + sizeof(SHORT) > pDevMode->dmSize) continue;
    SHORT value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pDevMode) + field.offset, sizeof value);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    if (DMAC_GetValue(field.wSetting, pSettings, pPrinterSettings, &type, &size, &current) != DMA_OK) continue;
    DWORD wide = static_cast<DWORD>(static_cast<INT>(value));
    DMAC_SetValue(field.wSetting, pSettings, pPrinterSettings, type, size, &wide);
  }
}

DWORD DeviceCapabilities(HANDLE hPrinter, WORD iDevCap, VOID* pvOutput, PDEVMODEW pDevMode) {
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  WORD sources = context != nullptr ? DCAP_SOURCE_CONTEXT : 0;
  BYTE* settings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  BYTE* stored = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  BYTE* printerSettings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  // A device mode shorter than its own header is none.
  if (pDevMode != nullptr && (pDevMode->dmSize < offsetof(DEVMODEW, dmFields) || DeclaredSize(pDevMode) < 72))
    pDevMode = nullptr;
  if (context != nullptr && settings != nullptr && stored != nullptr && printerSettings != nullptr) {
    DWORD size = DMA_DEVMODE_SIZE;
    BOOL loaded = FALSE;
    PRINTER_INFO_2W* info = DEVM_LoadPrinterDevmode(hPrinter, context, settings, &size, &loaded);
    if (info != nullptr) GlobalFree(info);
    if (loaded && UPG_LoadPrinterSettings(hPrinter, printerSettings, context)) {
      sources |= DCAP_SOURCE_DEVMODE | DCAP_SOURCE_PRINTER;
      // A device mode that does not merge leaves the stored settings as they
      // were, so the queries still answer from them.
      std::memcpy(stored, settings, DMA_SETTINGS_BUFFER_SIZE);
      if (pDevMode != nullptr &&
          DEVM_MergeDevMode(context, settings, pDevMode, printerSettings, hPrinter, DEVM_CHECK_OUTSIDE) != 1)
        std::memcpy(settings, stored, DMA_SETTINGS_BUFFER_SIZE);
    }
    if (pDevMode != nullptr) CopyCallerPaper(settings, printerSettings, pDevMode);
  }
  const INT answer = DCAP_Dispatch(hPrinter, iDevCap, pvOutput, sources, settings, printerSettings, context);
  if (printerSettings != nullptr) GlobalFree(printerSettings);
  if (stored != nullptr) GlobalFree(stored);
  if (settings != nullptr) GlobalFree(settings);
  if (context != nullptr) DDD_CloseModelContext(context);
  return static_cast<DWORD>(answer);
}

}  // namespace

extern "C" DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, VOID* pvOutput,
                                              PDEVMODEW pDevMode) {
  (void)pDeviceName;
  TRACE_LogEnter(TEXT("DrvDeviceCapabilities"));
  const DWORD answer = DeviceCapabilities(hPrinter, iDevCap, pvOutput, pDevMode);
  TRACE_LogExit(TEXT("DrvDeviceCapabilities RetValue = 0x%08lX"), answer);
  return answer;
}
