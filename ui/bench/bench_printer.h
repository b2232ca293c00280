// The printer the kestui benchmarks work on: one printer of the default
// database whose driver's configuration file is kestui.dll, the library
// loaded and the printer opened; both released when it goes.
#pragma once

#include <platform/testing.h>
#include <windows.h>
#include <winspool.h>

namespace ui_bench {

constexpr WCHAR kPrinter[] = TEXT("Bench Printer");

class KestuiPrinter {
 public:
  KestuiPrinter() {
    namespace pt = platform::testing;
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
    pt::SpoolerDescription world = pt::OnePrinterWorld(kPrinter, TEXT("Bench Driver"), TEXT("L:\\ZQM5530P.DDD"));
    world.driverDirectory = TEXT("C:\\Drivers\\x64\\3");
    world.drivers[0].configFile = TEXT("kestui.dll");
    pt::ConfigureSpooler(world);
    ui_ = LoadLibraryW(TEXT("kestui.dll"));
    OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, nullptr);
  }
  ~KestuiPrinter() {
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (ui_ != nullptr) FreeLibrary(ui_);
  }
  KestuiPrinter(const KestuiPrinter&) = delete;
  KestuiPrinter& operator=(const KestuiPrinter&) = delete;

  HANDLE printer() const { return printer_; }
  // kestui's export `name` as a function of type Fn; null when missing.
  template <typename Fn>
  Fn Export(const char* name) const {
    if (ui_ == nullptr) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(ui_, name)));
  }

 private:
  HMODULE ui_ = nullptr;
  HANDLE printer_ = nullptr;
};

}  // namespace ui_bench
