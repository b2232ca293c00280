// DocumentPropertiesW: the spooler hands the call to the printer's
// user-interface driver (its "DrvDocumentProperties"); without one it answers
// from the printer's stored default device mode.
#include <libloaderapi.h>

#include <cstring>

#include "spooler_world.h"

namespace platform::spooler {
namespace {

using DrvDocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);

// The user-interface driver's path, or empty; the caller holds the lock.
Text ConfigFileOf(World& w, const SpoolerPrinter& p) {
  const SpoolerDriver* d = FindDriver(w, p.driver);
  return d == nullptr ? Text() : DriverFilePath(w, d->configFile);
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                           PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput, DWORD fMode) {
  // Without a handle the printer is opened by its name for the call.
  HANDLE opened = nullptr;
  if (hPrinter == nullptr) {
    if (!OpenPrinterW(pDeviceName, &opened, nullptr)) return -1;
    hPrinter = opened;
  }
  auto handle = HandleOf(hPrinter);
  if (!handle) return -1;
  Text configFile;
  std::vector<BYTE> stored;
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    const SpoolerPrinter* p = PrinterOf(w, *handle);
    if (p == nullptr) {
      if (opened != nullptr) ClosePrinter(opened);
      return -1;
    }
    configFile = ConfigFileOf(w, *p);
    stored = p->defaultDevMode;
  }
  LONG result = -1;
  HMODULE ui = configFile.empty() ? nullptr : LoadLibraryW(configFile.c_str());
  FARPROC entry = ui != nullptr ? GetProcAddress(ui, "DrvDocumentProperties") : nullptr;
  if (entry != nullptr) {
    // The driver keeps its own contract: result, last error and buffers.
    auto drv = reinterpret_cast<DrvDocumentPropertiesFn>(reinterpret_cast<void (*)()>(entry));
    result = drv(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode);
  } else if (stored.size() < sizeof(DEVMODEW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (fMode == 0) {
    // A size query: the stored device mode, private part included.
    result = static_cast<LONG>(stored.size());
  } else if ((fMode & DM_OUT_BUFFER) && pDevModeOutput == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    if (fMode & DM_OUT_BUFFER) std::memcpy(pDevModeOutput, stored.data(), stored.size());
    result = IDOK;
  }
  if (ui != nullptr) FreeLibrary(ui);
  if (opened != nullptr) ClosePrinter(opened);
  return result;
}
