// The printer's user-interface driver as the spooler calls it: opened by the
// printer's name or handle, its library (the driver's configuration file)
// loaded for the call and freed after it.
#pragma once

#include <windows.h>

#include <winspool.h>

#include <string>
#include <vector>

namespace platform::spooler {

class UiDriver {
 public:
  // Opens the printer by name when no handle is given. ok() tells whether a
  // printer was found; the last error is set when not.
  UiDriver(HANDLE printer, LPCWSTR printerName);
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  bool ok() const { return printer_ != nullptr; }
  HANDLE printer() const { return printer_; }
  LPWSTR name() { return name_.data(); }
  // The driver's entry point, or null (no user-interface driver, or it lacks it).
  template <class F>
  F Entry(const char* export_name) const {
    FARPROC p = module_ != nullptr ? GetProcAddress(module_, export_name) : nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
  }

 private:
  HANDLE printer_ = nullptr;
  bool opened_ = false;
  HMODULE module_ = nullptr;
  std::basic_string<WCHAR> name_;
};

// A device mode the spooler stores for a printer, in its driver's own form:
// converted by the user-interface driver's DrvConvertDevMode where its size
// differs, as given where the driver has no conversion. Empty with the last
// error set when it is no device mode or the driver refuses it.
std::vector<BYTE> DevModeForDriver(HANDLE printer, const DEVMODEW* devmode);

}  // namespace platform::spooler
