// AddPrinterW: a printer joins the world, and its user-interface driver
// hears PRINTER_EVENT_INITIALIZE before the caller gets the handle; a driver
// refusing the event takes the printer back out.
#include <windows.h>

#include <winddiui.h>

#include <algorithm>
#include <mutex>

#include "../gdi_engine/printer_device.h"
#include "spooler_world.h"
#include "ui_driver.h"

namespace platform::spooler {
namespace {

// Adds a printer in stages and undoes them when a later one fails. The request is checked and
// copied, then the record enters the shared world under its lock, the registry key is recorded, a
// handle is opened and the driver's event runs. Failures after the insertion go through the
// removal helper, which drops the key and then the record. That helper takes the world's
// non-recursive mutex itself, so it must be called with the lock released.
void RemovePrinter(const Text& name) {
  ForgetPrinterKey(name);
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  w.printers.erase(std::remove_if(w.printers.begin(), w.printers.end(),
                                  [&](const SpoolerPrinter& p) { return SameName(p.name, name); }),
                   w.printers.end());
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
  if (info == nullptr || info->pPrinterName == nullptr || info->pPrinterName[0] == 0 ||
      info->pPortName == nullptr || info->pDriverName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SpoolerPrinter printer;
  printer.name = info->pPrinterName;
  printer.port = info->pPortName;
  printer.driver = info->pDriverName;
  printer.attributes = info->Attributes;
  printer.shareName = TextOf(info->pShareName);
  printer.comment = TextOf(info->pComment);
  printer.location = TextOf(info->pLocation);
  if (info->pDevMode != nullptr) {
    printer.defaultDevMode = platform::engine::CopyCheckedDevMode(info->pDevMode);
    if (printer.defaultDevMode.empty()) return nullptr;
  }
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    // A null or empty server name means the local machine; another name must match this machine's
    // own.
    if (pName != nullptr && pName[0] != 0 && !SameName(pName, w.machineName)) {
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    }
    if (FindPrinter(w, printer.name) != nullptr) {
      SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
      return nullptr;
    }
    if (FindDriver(w, printer.driver) == nullptr) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return nullptr;
    }
    const bool portKnown = std::any_of(w.ports.begin(), w.ports.end(),
                                       [&](const SpoolerPort& p) { return SameName(p.name, printer.port); });
    if (!portKnown) {
      SetLastError(ERROR_UNKNOWN_PORT);
      return nullptr;
    }
    // The duplicate check and this insertion share one lock, so two concurrent calls cannot both
    // add the same name. From here other threads can find the printer, even before its driver has
    // accepted it.
    w.printers.push_back(printer);
  }
  RecordPrinterKey(printer.name, printer.driver);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.name.data(), &handle, nullptr)) {
    RemovePrinter(printer.name);
    return nullptr;
  }
  using DrvPrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
  // Stays TRUE when the driver exports no DrvPrinterEvent, so such a driver counts as accepting.
  BOOL initialized = TRUE;
  {
    UiDriver ui(handle, nullptr);
    if (auto event = ui.Entry<DrvPrinterEventFn>("DrvPrinterEvent"))
      initialized = event(printer.name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
  }
  if (!initialized) {
    // Read before the cleanup calls, which may overwrite the thread's last error.
    const DWORD error = GetLastError();
    ClosePrinter(handle);
    RemovePrinter(printer.name);
    // A driver may refuse without setting an error; the substitute keeps the null handle from
    // being paired with ERROR_SUCCESS.
    SetLastError(error == ERROR_SUCCESS ? ERROR_INVALID_PARAMETER : error);
    return nullptr;
  }
  return handle;
}
