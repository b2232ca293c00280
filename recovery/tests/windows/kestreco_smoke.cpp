// kestreco's sources in a 64-bit program: on the NT-family system that Wine
// (and the layer) reports, every export answers success at once and touches
// no key.
#include <windows.h>

#include "kestreco.h"
#include "reco_keys.h"
#include "smoke_report.h"

namespace {

// The key a backup would make.
constexpr char kRecoSmokeBackupKey[] = "SOFTWARE\\Corvane\\ZQ KBN Printer Driver\\PrinterDriverData";

bool RecoSmokeBackupKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecoSmokeBackupKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

int main() {
  using namespace kest_smoke;
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  Check(GetVersionExA(&version) != FALSE && version.dwPlatformId == VER_PLATFORM_WIN32_NT,
        "the system is of the NT family");
  const WORD systemClass = RECO_SystemClass();
  Check(systemClass != RECO_SYSTEM_WINDOWS_95, "RECO_SystemClass -> %u, not Windows 95", systemClass);

  WORD number = 0;
  const SHORT copied = PDRecover_CopyToBackupReg(RECO_SELECTOR_DEFAULTS, nullptr, nullptr, &number, "Smoke");
  Check(copied == RECO_OK && number == 0, "PDRecover_CopyToBackupReg -> %d, number %u", copied, number);
  const SHORT checked = PDRecover_CheckAndRecover(RECO_SELECTOR_DEFAULTS, nullptr, nullptr, 1, "Smoke");
  Check(checked == RECO_OK, "PDRecover_CheckAndRecover -> %d", checked);
  const SHORT deleted = PDRecover_DeleteBackupReg(RECO_SELECTOR_DEFAULTS, nullptr, nullptr, 1);
  Check(deleted == RECO_OK, "PDRecover_DeleteBackupReg -> %d", deleted);
  // Even a selector that Windows 95 would refuse is answered at once.
  const SHORT refused = PDRecover_CheckAndRecover(0x7777, nullptr, nullptr, 1, nullptr);
  Check(refused == RECO_OK, "PDRecover_CheckAndRecover with an unknown selector -> %d", refused);
  Check(!RecoSmokeBackupKeyExists(), "no backup key was made");
  return Finish();
}
