// Printer-driver information: GetPrinterDriverW and GetPrinterDriverDirectoryW.
#include <cstddef>
#include <cstring>

#include "info_packer.h"
#include "spooler_world.h"

namespace platform::spooler {
namespace {

// Answers two queries from the shared World while holding its lock: the record of a printer's
// driver, and the driver directory. A record is gathered field by field in an InfoRecord and laid
// out by InfoPacker, while the directory is one string copied straight out. Both store the needed
// size before testing the buffer, so a caller can ask with no buffer, allocate, and call again.
static_assert(offsetof(DRIVER_INFO_2W, pConfigFile) == offsetof(DRIVER_INFO_3W, pConfigFile));

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                              DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = QueryHandle(hPrinter, pcbNeeded, Level == 2 || Level == 3);
  if (!handle) return FALSE;
  World& w = TheWorld();
  // Held until the record is delivered: p and d point into the World's own data, which
  // AddPrinterDriverW and DeletePrinter change under this same lock.
  std::lock_guard<std::mutex> guard(w.lock);
  const SpoolerPrinter* p = PrinterOf(w, *handle);
  if (p == nullptr) return FALSE;
  const SpoolerDriver* d = FindDriver(w, p->driver);
  // Only this world's environment has drivers installed.
  if (d == nullptr || (pEnvironment != nullptr && !SameName(pEnvironment, w.environment))) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  // Level 3 begins with the fields of level 2, at the same places.
  InfoRecord r(Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
  r.Dword(offsetof(DRIVER_INFO_2W, cVersion), d->version)
      .Text(offsetof(DRIVER_INFO_2W, pName), d->name)
      .Text(offsetof(DRIVER_INFO_2W, pEnvironment), w.environment)
      .Text(offsetof(DRIVER_INFO_2W, pDriverPath), DriverFilePath(w, d->driverPath))
      .Text(offsetof(DRIVER_INFO_2W, pDataFile), DriverFilePath(w, d->dataFile))
      .Text(offsetof(DRIVER_INFO_2W, pConfigFile), DriverFilePath(w, d->configFile));
  if (Level == 3) {
    std::vector<Text> dependents;
    for (const Text& f : d->dependentFiles) dependents.push_back(DriverFilePath(w, f));
    // The last argument tells a missing text from an empty one: false leaves a null pointer in the
    // record. The dependent files are passed without it, so a driver with none still gets a
    // pointer to an empty list.
    r.Text(offsetof(DRIVER_INFO_3W, pHelpFile), DriverFilePath(w, d->helpFile), !d->helpFile.empty())
        .TextList(offsetof(DRIVER_INFO_3W, pDependentFiles), dependents)
        .Text(offsetof(DRIVER_INFO_3W, pMonitorName), d->monitorName, !d->monitorName.empty())
        .Text(offsetof(DRIVER_INFO_3W, pDefaultDataType), d->defaultDataType, !d->defaultDataType.empty());
  }
  InfoPacker packer;
  packer.Add(std::move(r));
  return packer.Deliver(pDriverInfo, cbBuf, pcbNeeded);
}

BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                       LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  if (!ServerIsThisMachine(w, pName)) return FALSE;
  if (pEnvironment != nullptr && !SameName(pEnvironment, w.environment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  // Counted in bytes with the terminator: a directory of 10 characters needs (10 + 1) * 2 = 22.
  // The copy below takes the terminator from c_str().
  const DWORD needed = static_cast<DWORD>((w.driverDirectory.size() + 1) * sizeof(WCHAR));
  *pcbNeeded = needed;
  if (pDriverDirectory == nullptr || cbBuf < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pDriverDirectory, w.driverDirectory.c_str(), needed);
  return TRUE;
}

}  // extern "C"
