// The spooler's other calls into a printer's user-interface driver: device
// modes it stores are converted to the driver's own form (DrvConvertDevMode),
// a printer that goes away hears PRINTER_EVENT_DELETE (DeletePrinter), a
// connection PRINTER_EVENT_ADD_CONNECTION or PRINTER_EVENT_DELETE_CONNECTION
// (AddPrinterConnectionW, DeletePrinterConnectionW), and the printers of a
// driver that is installed again DrvUpgradePrinter (AddPrinterDriverW).
#include <windows.h>

#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <mutex>

#include "../gdi_engine/printer_device.h"
#include "spooler_world.h"
#include "ui_driver.h"

namespace platform::spooler {
namespace {

using DrvPrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
using DrvConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
using DrvUpgradePrinterFn = BOOL(WINAPI*)(DWORD, LPBYTE);

// The largest device mode a driver may ask for.
constexpr LONG kMaxDriverDevMode = 0x100000;

// Tells a printer's user-interface driver of an event; a driver without
// DrvPrinterEvent takes every event. `eventName` is the printer's name as
// the event gives it (a connection's full name for connection events).
BOOL PrinterEvent(HANDLE printer, Text eventName, INT event) {
  UiDriver ui(printer, nullptr);
  if (!ui.ok()) return FALSE;
  auto call = ui.Entry<DrvPrinterEventFn>("DrvPrinterEvent");
  return call == nullptr || call(eventName.data(), event, 0, 0);
}

// Opens the printer a connection name ("\\server\printer") names on this
// machine, with the last error set when there is none.
HANDLE OpenConnected(Text connection) {
  HANDLE handle = nullptr;
  if (connection.size() < 3 || connection[0] != TEXT('\\') || connection[1] != TEXT('\\')) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  return OpenPrinterW(connection.data(), &handle, nullptr) ? handle : nullptr;
}

}  // namespace

std::vector<BYTE> DevModeForDriver(HANDLE printer, const DEVMODEW* devmode) {
  std::vector<BYTE> given = platform::engine::CopyCheckedDevMode(devmode);
  if (given.empty()) return given;
  UiDriver ui(printer, nullptr);
  auto convert = ui.ok() ? ui.Entry<DrvConvertDevModeFn>("DrvConvertDevMode") : nullptr;
  if (convert == nullptr) return given;
  // The driver's size: a conversion into no room answers it.
  auto* in = reinterpret_cast<PDEVMODEW>(given.data());
  LONG needed = 0;
  if (convert(ui.name(), in, nullptr, &needed, CDM_CONVERT) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed <= 0 || needed > kMaxDriverDevMode) {
    // A driver that cannot tell its size keeps the caller's block.
    return given;
  }
  if (static_cast<std::size_t>(needed) == given.size()) return given;
  std::vector<BYTE> converted(static_cast<std::size_t>(needed), 0);
  LONG size = needed;
  if (!convert(ui.name(), in, reinterpret_cast<PDEVMODEW>(converted.data()), &size, CDM_CONVERT)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  // What the driver wrote must itself be a whole device mode of that block.
  const auto* out = reinterpret_cast<const DEVMODEW*>(converted.data());
  if (std::size_t{out->dmSize} + out->dmDriverExtra > converted.size() ||
      platform::engine::CopyCheckedDevMode(out).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  converted.resize(std::size_t{out->dmSize} + out->dmDriverExtra);
  return converted;
}

}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  auto handle = HandleOf(hPrinter);
  if (!handle) return FALSE;
  if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The driver hears of it while the printer still exists; its answer does
  // not keep the printer.
  PrinterEvent(hPrinter, handle->printer, PRINTER_EVENT_DELETE);
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    const auto gone = std::remove_if(w.printers.begin(), w.printers.end(),
                                     [&](const SpoolerPrinter& p) { return SameName(p.name, handle->printer); });
    if (gone == w.printers.end()) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    w.printers.erase(gone, w.printers.end());
    // Its jobs go too; a port that despools one keeps only its own reference.
    std::erase_if(w.jobs, [&](const std::shared_ptr<Job>& job) { return SameName(job->printer, handle->printer); });
  }
  // The registry's Printers key goes with it.
  ForgetPrinterKey(handle->printer);
  return TRUE;
}

BOOL WINAPI AddPrinterConnectionW(LPWSTR pName) {
  const Text connection = TextOf(pName);
  HANDLE printer = OpenConnected(connection);
  if (printer == nullptr) return FALSE;
  const BOOL added = PrinterEvent(printer, connection, PRINTER_EVENT_ADD_CONNECTION);
  const DWORD error = GetLastError();
  ClosePrinter(printer);
  if (!added) {
    SetLastError(error == ERROR_SUCCESS ? ERROR_INVALID_PARAMETER : error);
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (std::none_of(w.connections.begin(), w.connections.end(),
                   [&](const Text& c) { return SameName(c, connection); }))
    w.connections.push_back(connection);
  return TRUE;
}

BOOL WINAPI DeletePrinterConnectionW(LPWSTR pName) {
  const Text connection = TextOf(pName);
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    const auto gone = std::remove_if(w.connections.begin(), w.connections.end(),
                                     [&](const Text& c) { return SameName(c, connection); });
    if (gone == w.connections.end()) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    w.connections.erase(gone, w.connections.end());
  }
  // The connection is gone whatever the driver answers.
  if (HANDLE printer = OpenConnected(connection); printer != nullptr) {
    PrinterEvent(printer, connection, PRINTER_EVENT_DELETE_CONNECTION);
    ClosePrinter(printer);
  }
  return TRUE;
}

BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  if (Level != 2 && Level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(pDriverInfo);
  if (info == nullptr || info->pName == nullptr || info->pName[0] == 0 || info->pDriverPath == nullptr ||
      info->pDataFile == nullptr || info->pConfigFile == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SpoolerDriver driver;
  driver.name = info->pName;
  driver.driverPath = info->pDriverPath;
  driver.dataFile = info->pDataFile;
  driver.configFile = info->pConfigFile;
  driver.version = info->cVersion;
  if (Level == 3) {
    const auto* more = reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
    driver.helpFile = TextOf(more->pHelpFile);
    driver.monitorName = TextOf(more->pMonitorName);
    if (more->pDefaultDataType != nullptr) driver.defaultDataType = more->pDefaultDataType;
    // Dependent files: a list of texts ending with an empty one.
    for (LPCWSTR file = more->pDependentFiles; file != nullptr && *file != 0; file += Text(file).size() + 1)
      driver.dependentFiles.push_back(file);
  }
  std::vector<Text> upgraded;
  Text oldDirectory;
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    if (!ServerIsThisMachine(w, pName)) return FALSE;
    SpoolerDriver* existing = FindDriver(w, driver.name);
    if (existing == nullptr) {
      w.drivers.push_back(driver);
      return TRUE;
    }
    // A driver installed again replaces the old one; its printers upgrade.
    *existing = driver;
    for (const SpoolerPrinter& p : w.printers)
      if (SameName(p.driver, driver.name)) upgraded.push_back(p.name);
    oldDirectory = w.driverDirectory;
  }
  for (Text& name : upgraded) {
    UiDriver ui(nullptr, name.c_str());
    auto upgrade = ui.ok() ? ui.Entry<DrvUpgradePrinterFn>("DrvUpgradePrinter") : nullptr;
    if (upgrade == nullptr) continue;
    // A printer the driver could not upgrade keeps working with its old settings.
    DRIVER_UPGRADE_INFO_1 record{name.data(), oldDirectory.data()};
    upgrade(1, reinterpret_cast<LPBYTE>(&record));
  }
  return TRUE;
}

}  // extern "C"
