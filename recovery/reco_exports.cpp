// kestreco's exports: backup, recovery and deletion of a printer's driver
// data, each a no-op with success on any system but Windows 95.
#include "kestreco.h"
#include "reco_keys.h"

namespace {

bool RECO_Acts() {
  return RECO_SystemClass() == RECO_SYSTEM_WINDOWS_95;
}

// A missing key means there is nothing to do.
SHORT RECO_ResultOf(LONG status) {
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? RECO_OK : RECO_REGISTRY_ERROR;
}

// The smallest backup number from 1 upward that has no key yet; 0 when the
// registry fails otherwise or every number is taken.
WORD RECO_FreeNumber(HKEY baseKey) {
  for (DWORD number = 1; number <= 0xFFFF; ++number) {
    CHAR name[RECO_BACKUP_NAME_CHARS];
    RECO_BackupName(static_cast<WORD>(number), name);
    HKEY existing = nullptr;
    const LONG status = RegOpenKeyExA(baseKey, name, 0, KEY_ALL_ACCESS, &existing);
    if (status == ERROR_FILE_NOT_FOUND) return static_cast<WORD>(number);
    if (status != ERROR_SUCCESS) return 0;
    RegCloseKey(existing);
  }
  return 0;
}

// Copies the printer data into backup key number (0: the next free one) under
// the base; answers the number used, 0 on failure.
WORD RECO_Backup(HKEY printerData, const RecoBase& base, WORD number) {
  HKEY baseKey = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(base.root, base.subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &baseKey, &disposition) != ERROR_SUCCESS) {
    return 0;
  }
  if (number == 0) number = RECO_FreeNumber(baseKey);
  HKEY backup = nullptr;
  if (number != 0) {
    CHAR name[RECO_BACKUP_NAME_CHARS];
    RECO_BackupName(number, name);
    if (RegCreateKeyExA(baseKey, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &backup,
                        &disposition) != ERROR_SUCCESS) {
      number = 0;
    }
  }
  RegCloseKey(baseKey);
  if (backup == nullptr) return 0;
  if (RECO_CopyKey(printerData, backup) != ERROR_SUCCESS) number = 0;
  RegCloseKey(backup);
  return number;
}

// The data counts as intact when the selector allows the test and the
// spooler's size marker is still there.
bool RECO_IsIntact(DWORD selector, LPCSTR printerName) {
  if (LOWORD(selector) != RECO_SELECTOR_DEFAULTS) return false;
  HKEY printerData = nullptr;
  if (RECO_OpenPrinterData(printerName, &printerData) != ERROR_SUCCESS) return false;
  const LONG status = RegQueryValueExA(printerData, "PrinterDataSize", nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(printerData);
  return status == ERROR_SUCCESS;
}

}  // namespace

extern "C" {

SHORT WINAPI PDRecover_CopyToBackupReg(DWORD selector, HKEY root, LPCSTR subkey, LPWORD number,
                                       LPCSTR printerName) {
  if (!RECO_Acts()) return RECO_OK;
  if (number == nullptr) return RECO_REGISTRY_ERROR;
  HKEY printerData = nullptr;
  if (RECO_OpenPrinterData(printerName, &printerData) != ERROR_SUCCESS) return RECO_REGISTRY_ERROR;
  RecoBase base;
  const SHORT resolved = RECO_ResolveBase(selector, root, subkey, &base);
  if (resolved != RECO_OK) {
    RegCloseKey(printerData);
    return resolved;
  }
  // A given number replaces its old backup; whether that one could be
  // deleted does not matter.
  if (*number != 0) RECO_DeleteBackup(base, *number);
  const WORD used = RECO_Backup(printerData, base, *number);
  RegCloseKey(printerData);
  if (used == 0) return RECO_REGISTRY_ERROR;
  *number = used;
  return RECO_OK;
}

SHORT WINAPI PDRecover_CheckAndRecover(DWORD selector, HKEY root, LPCSTR subkey, WORD number,
                                       LPCSTR printerName) {
  if (!RECO_Acts()) return RECO_OK;
  if (RECO_IsIntact(selector, printerName)) return RECO_OK;
  RecoBase base;
  const SHORT resolved = RECO_ResolveBase(selector, root, subkey, &base);
  if (resolved != RECO_OK) return resolved;
  HKEY backup = nullptr;
  const LONG opened = RECO_OpenBackup(base, number, &backup);
  if (opened != ERROR_SUCCESS) return RECO_ResultOf(opened);
  HKEY printerData = nullptr;
  LONG status = RECO_OpenPrinterData(printerName, &printerData);
  if (status == ERROR_SUCCESS) {
    status = RECO_CopyKey(backup, printerData);
    RegCloseKey(printerData);
  }
  RegCloseKey(backup);
  return status == ERROR_SUCCESS ? RECO_OK : RECO_REGISTRY_ERROR;
}

SHORT WINAPI PDRecover_DeleteBackupReg(DWORD selector, HKEY root, LPCSTR subkey, WORD number) {
  if (!RECO_Acts()) return RECO_OK;
  RecoBase base;
  const SHORT resolved = RECO_ResolveBase(selector, root, subkey, &base);
  if (resolved != RECO_OK) return resolved;
  return RECO_ResultOf(RECO_DeleteBackup(base, number));
}

}  // extern "C"
