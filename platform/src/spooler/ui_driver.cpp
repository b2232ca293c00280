// Opening a printer's user-interface driver for one spooler call.
#include "ui_driver.h"

#include <mutex>

#include "spooler_world.h"

namespace platform::spooler {

// Turns a printer handle or name into an open printer, its stored name and its driver's loaded
// library. printer_ is set only once the printer's record is found, so ok() stays false on every
// earlier exit. The destructor frees the library, then closes the handle only if it was opened
// here.
UiDriver::UiDriver(HANDLE printer, LPCWSTR printerName) {
  if (printer == nullptr) {
    std::basic_string<WCHAR> name = TextOf(printerName);
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return;
    opened_ = true;
  }
  auto handle = HandleOf(printer);
  if (!handle) {
    if (opened_) ClosePrinter(printer);
    opened_ = false;
    return;
  }
  Text configFile;
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    const SpoolerPrinter* p = PrinterOf(w, *handle);
    if (p == nullptr) {
      if (opened_) ClosePrinter(printer);
      opened_ = false;
      return;
    }
    name_ = p->name;
    if (const SpoolerDriver* d = FindDriver(w, p->driver); d != nullptr && !d->configFile.empty())
      configFile = DriverFilePath(w, d->configFile);
  }
  printer_ = printer;
  // Loaded after the guard's scope ends, so the library's own startup code runs without the world
  // lock held.
  if (!configFile.empty()) module_ = LoadLibraryW(configFile.c_str());
}

UiDriver::~UiDriver() {
  if (module_ != nullptr) FreeLibrary(module_);
  if (opened_) ClosePrinter(printer_);
}

}  // namespace platform::spooler
