// Both language monitors, kestlmb.dll and kestlma.dll, loaded by name as the
// spooler loads a language monitor: without the spooler's start-up record
// each refuses to start.
#include <winsock2.h>
#include <windows.h>
#include <winsplp.h>

#include "smoke_report.h"

namespace {

using InitializePrintMonitor2Fn = LPMONITOR2(WINAPI*)(PMONITORINIT, PHANDLE);

// The same DLL twice: the wide file name goes to LoadLibraryW, the narrow one to the %s of the
// messages, so the two must agree.
struct SmokeMonitor {
  LPCWSTR file;
  const char* name;
};

constexpr SmokeMonitor kSmokeMonitors[] = {
    {TEXT("kestlmb.dll"), "kestlmb.dll"},
    {TEXT("kestlma.dll"), "kestlma.dll"},
};

void SmokeOne(const SmokeMonitor& m) {
  using namespace kest_smoke;
  HMODULE lm = LoadLibraryW(m.file);
  Check(lm != nullptr, "LoadLibraryW(%s)", m.name);
  // Gives up on this monitor only; the loop in main goes on to the next one.
  if (lm == nullptr) return;
  const auto initialize = Bind<InitializePrintMonitor2Fn>(lm, "InitializePrintMonitor2");
  Check(initialize != nullptr, "%s: InitializePrintMonitor2 bound by name", m.name);
  // A missing export skips the call but not FreeLibrary, so each successful load is paired with a
  // release.
  if (initialize != nullptr) {
    HANDLE monitor = nullptr;
    // Cleared so that the error read after the call cannot be one left by the previous monitor's
    // checks.
    SetLastError(ERROR_SUCCESS);
    const LPMONITOR2 table = initialize(nullptr, &monitor);
    const DWORD error = GetLastError();
    Check(table == nullptr && error == ERROR_INVALID_PARAMETER,
          "%s: InitializePrintMonitor2 without MONITORINIT -> %s, last error %u", m.name,
          table == nullptr ? "null" : "a table", static_cast<unsigned>(error));
  }
  Check(FreeLibrary(lm) != FALSE, "FreeLibrary(%s)", m.name);
}

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  for (const SmokeMonitor& m : kSmokeMonitors) SmokeOne(m);
  return Finish();
}
