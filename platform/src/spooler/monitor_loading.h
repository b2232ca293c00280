// Loading one installed print monitor: its DLL, InitializePrintMonitor2 with a
// MONITORINIT rooted at the monitor's key under HKLM
// "SYSTEM\CurrentControlSet\Control\Print\Monitors", and registry callbacks
// over the layer's registry; and unloading it again.
#pragma once

#include <windows.h>
#include <winsplp.h>

#include <memory>
#include <string>

namespace platform::spooler::monitors {

struct LoadedMonitor {
  std::basic_string<WCHAR> name;
  HMODULE module = nullptr;
  HANDLE handle = nullptr;  // the monitor's own handle from InitializePrintMonitor2
  MONITOR2 table{};         // the first 160 bytes of the table it returned
  HKEY root = nullptr;      // its registry root
  std::unique_ptr<MONITORINIT> init;  // kept for the monitor's lifetime
};

// Loads and initialises a monitor; null with the last error set when the DLL
// is missing, exports no InitializePrintMonitor2, or that returns null.
std::unique_ptr<LoadedMonitor> LoadMonitor(const std::basic_string<WCHAR>& name,
                                           const std::basic_string<WCHAR>& dll);

// Calls the monitor's pfnShutdown, closes its root and frees its DLL.
void UnloadMonitor(LoadedMonitor& monitor);

}  // namespace platform::spooler::monitors
