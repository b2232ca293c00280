// DocumentPropertiesW and AdvancedDocumentPropertiesW: the spooler hands the
// call to the printer's user-interface driver. A driver with property sheets
// ("DrvDocumentPropertySheets") is asked without a sheet for the size of its
// device mode and for merges and copies, and through the common property
// sheet when the caller prompts; an older driver's "DrvDocumentProperties"
// keeps its own contract; without either the printer's stored default
// device mode answers.
#include <windows.h>

#include <compstui.h>
#include <libloaderapi.h>
#include <winddiui.h>

#include <cstddef>
#include <cstring>
#include <mutex>

#include "../gdi_engine/printer_device.h"
#include "spooler_world.h"
#include "ui_driver.h"

namespace platform::spooler {
namespace {

using DrvDocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);

LONG ThroughSheets(PFNPROPSHEETUI sheets, UiDriver& ui, HWND hWnd, PDEVMODEW out, PDEVMODEW in, DWORD fMode) {
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, ui.printer(), ui.name(), (fMode & DM_IN_BUFFER) ? in : nullptr,
                                nullptr, 0, 0};
  // The size of the driver's whole device mode first.
  if (sheets(nullptr, reinterpret_cast<LPARAM>(&header)) <= 0 || header.cbOut < offsetof(DEVMODEW, dmFormName)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (fMode == 0) return static_cast<LONG>(header.cbOut);
  if ((fMode & DM_OUT_BUFFER) && out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The driver writes into a block of the size it asked for; the caller's
  // buffer gets it only when the caller wants it.
  std::vector<BYTE> block(header.cbOut);
  header.pdmOut = reinterpret_cast<PDEVMODEW>(block.data());
  header.fMode = fMode;
  LONG result = -1;
  if (fMode & DM_PROMPT) {
    DWORD sheetResult = 0;
    if (CommonPropertySheetUIW(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &sheetResult) < 0) return -1;
    result = sheetResult == CPSUI_OK ? IDOK : IDCANCEL;
  } else if (sheets(nullptr, reinterpret_cast<LPARAM>(&header)) > 0) {
    result = IDOK;
  }
  if (result > 0 && (fMode & DM_OUT_BUFFER)) std::memcpy(out, block.data(), block.size());
  return result;
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode) {
  UiDriver ui(hPrinter, pDeviceName);
  if (!ui.ok()) return -1;
  // An input device mode must be one before any driver reads it.
  if ((fMode & DM_IN_BUFFER) && pDevModeInput != nullptr &&
      platform::engine::CopyCheckedDevMode(pDevModeInput).empty())
    return -1;
  if (auto sheets = ui.Entry<PFNPROPSHEETUI>("DrvDocumentPropertySheets"))
    return ThroughSheets(sheets, ui, hWnd, pDevModeOutput, pDevModeInput, fMode);
  if (auto drv = ui.Entry<DrvDocumentPropertiesFn>("DrvDocumentProperties")) {
    // The driver keeps its own contract: result, last error and buffers.
    return drv(hWnd, ui.printer(), pDeviceName, pDevModeOutput, pDevModeInput, fMode);
  }
  std::vector<BYTE> stored;
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    if (const SpoolerPrinter* p = FindPrinter(w, ui.name()); p != nullptr) stored = p->defaultDevMode;
  }
  if (stored.size() < sizeof(DEVMODEW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // A size query: the stored device mode, private part included.
  if (fMode == 0) return static_cast<LONG>(stored.size());
  if ((fMode & DM_OUT_BUFFER) && pDevModeOutput == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (fMode & DM_OUT_BUFFER) std::memcpy(pDevModeOutput, stored.data(), stored.size());
  return IDOK;
}

LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                        PDEVMODEW pDevModeInput) {
  // Always a prompt; the answer is 1 after OK and 0 otherwise.
  const DWORD mode = DM_PROMPT | DM_ADVANCED | (pDevModeInput != nullptr ? DM_IN_BUFFER : 0) |
                     (pDevModeOutput != nullptr ? DM_OUT_BUFFER : 0);
  return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, mode) == IDOK ? 1 : 0;
}

// The printer's own sheets: DrvDevicePropertySheets through the common property sheet.
BOOL WINAPI PrinterPropertiesW(HWND hWnd, HANDLE hPrinter) {
  UiDriver ui(hPrinter, nullptr);
  if (!ui.ok()) return FALSE;
  auto sheets = ui.Entry<PFNPROPSHEETUI>("DrvDevicePropertySheets");
  if (sheets == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  DEVICEPROPERTYHEADER header{sizeof header, 0, ui.printer(), ui.name()};
  DWORD result = 0;
  return CommonPropertySheetUIW(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result) >= 0 ? TRUE : FALSE;
}

// DeviceCapabilitiesW: DrvDeviceCapabilities with its size-query protocol
// (a null output answers the count); -1 for an unknown printer or query.
int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                               const DEVMODEW* pDevMode) {
  (void)pPort;
  if (pDevice == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  UiDriver ui(nullptr, pDevice);
  if (!ui.ok()) return -1;
  std::vector<BYTE> devmode;
  if (pDevMode != nullptr) {
    devmode = platform::engine::CopyCheckedDevMode(pDevMode);
    if (devmode.empty()) return -1;
  }
  using DrvDeviceCapabilitiesFn = DWORD(WINAPI*)(HANDLE, PWSTR, WORD, VOID*, PDEVMODEW);
  auto drv = ui.Entry<DrvDeviceCapabilitiesFn>("DrvDeviceCapabilities");
  if (drv == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
  }
  const DWORD answer = drv(ui.printer(), ui.name(), fwCapability, pOutput,
                           devmode.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(devmode.data()));
  return static_cast<int>(answer);
}

}  // extern "C"
