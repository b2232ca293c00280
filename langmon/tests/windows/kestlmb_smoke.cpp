// kestlmb.dll loaded by name as the spooler loads a language monitor: without
// the spooler's start-up record it refuses to start.
#include <winsock2.h>
#include <windows.h>
#include <winsplp.h>

#include "smoke_report.h"

namespace {

using InitializePrintMonitor2Fn = LPMONITOR2(WINAPI*)(PMONITORINIT, PHANDLE);

}  // namespace

// Each early return still ends in Finish, whose value is the process exit code.
int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE lm = LoadLibraryW(TEXT("kestlmb.dll"));
  Check(lm != nullptr, "LoadLibraryW(kestlmb.dll)");
  if (lm == nullptr) return Finish();
  const auto initialize = Bind<InitializePrintMonitor2Fn>(lm, "InitializePrintMonitor2");
  Check(initialize != nullptr, "InitializePrintMonitor2 bound by name");
  if (initialize == nullptr) return Finish();
  HANDLE monitor = nullptr;
  // Cleared first, so that an ERROR_INVALID_PARAMETER left over from an earlier call cannot
  // satisfy the check below.
  SetLastError(ERROR_SUCCESS);
  const LPMONITOR2 table = initialize(nullptr, &monitor);
  // Read straight after the call, before Check or any other call can replace the thread's last
  // error.
  const DWORD error = GetLastError();
  // Both halves count: a null table with some other error would mean it failed for another reason.
  Check(table == nullptr && error == ERROR_INVALID_PARAMETER,
        "InitializePrintMonitor2 without MONITORINIT -> %s, last error %u", table == nullptr ? "null" : "a table",
        static_cast<unsigned>(error));
  Check(FreeLibrary(lm) != FALSE, "FreeLibrary(kestlmb.dll)");
  return Finish();
}
