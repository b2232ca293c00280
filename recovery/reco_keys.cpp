// kestreco: the keys it works on and the recursive copy of a key.
#include "reco_keys.h"

#include "kestreco.h"

namespace {

// The spooler of Windows 95 keeps each printer's key here.
const CHAR kPrintersKey[] = "System\\CurrentControlSet\\control\\Print\\Printers";
const CHAR kPrinterDataKey[] = "PrinterDriverData";
// Root and subkey fall back separately, so with selector 1 this path may also be opened under a
// root the caller gave.
const CHAR kDefaultBackupKey[] = "SOFTWARE\\Corvane\\ZQ KBN Printer Driver\\PrinterDriverData";

// A given subkey must stay below this length.
constexpr int kMaxSubkeyChars = 260;
// Value and subkey names are read into buffers of this many characters.
constexpr DWORD kMaxNameChars = 512;

// Copies by index until the registry reports no more items. A value of the same name in target is
// overwritten and others there stay, so target ends up equal to source only if it held nothing
// else.
LONG RECO_CopyValues(HKEY source, HKEY target, DWORD maxValueBytes) {
  HANDLE heap = GetProcessHeap();
  // A key with no values, or only empty ones, reports 0 bytes; one byte is requested then.
  LPBYTE data = static_cast<LPBYTE>(HeapAlloc(heap, 0, maxValueBytes != 0 ? maxValueBytes : 1));
  if (data == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  CHAR name[kMaxNameChars + 1];
  LONG status = ERROR_SUCCESS;
  for (DWORD index = 0;; ++index) {
    // The call overwrites both sizes with the lengths it found, so each round must set them
    // afresh. The 513 characters include the terminator: a name of 512 fits, a longer one ends the
    // copy with an error.
    DWORD nameChars = sizeof name;
    DWORD type = 0;
    DWORD size = maxValueBytes;
    status = RegEnumValueA(source, index, name, &nameChars, nullptr, &type, data, &size);
    if (status == ERROR_NO_MORE_ITEMS) {
      status = ERROR_SUCCESS;
      break;
    }
    if (status != ERROR_SUCCESS) break;
    status = RegSetValueExA(target, name, 0, type, data, size);
    if (status != ERROR_SUCCESS) break;
  }
  HeapFree(heap, 0, data);
  return status;
}

// Goes down the tree through RECO_CopyKey, so each level keeps its own name buffer and two open
// child handles while the levels below it are copied.
LONG RECO_CopySubkeys(HKEY source, HKEY target) {
  CHAR name[kMaxNameChars + 1];
  for (DWORD index = 0;; ++index) {
    DWORD nameChars = sizeof name;
    LONG status = RegEnumKeyExA(source, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    HKEY targetChild = nullptr;
    DWORD disposition = 0;
    status = RegCreateKeyExA(target, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &targetChild, &disposition);
    if (status != ERROR_SUCCESS) return status;
    HKEY sourceChild = nullptr;
    status = RegOpenKeyExA(source, name, 0, KEY_ALL_ACCESS, &sourceChild);
    if (status == ERROR_SUCCESS) {
      status = RECO_CopyKey(sourceChild, targetChild);
      RegCloseKey(sourceChild);
    }
    // Closed before status is looked at, so a failure deep in the tree leaves no handle open on
    // the way up.
    RegCloseKey(targetChild);
    if (status != ERROR_SUCCESS) return status;
  }
}

}  // namespace

WORD RECO_SystemClass() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return RECO_SYSTEM_OTHER;
  // The platform has to be tested first: Windows 95 and NT 4 both report version 4.0.
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    if (version.dwMinorVersion == 0) return RECO_SYSTEM_WINDOWS_95;
    if (version.dwMinorVersion == 10) return RECO_SYSTEM_WINDOWS_98;
    if (version.dwMinorVersion == 90) return RECO_SYSTEM_WINDOWS_ME;
  } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (version.dwMajorVersion == 4) return RECO_SYSTEM_NT_4;
    if (version.dwMajorVersion == 5 && version.dwMinorVersion == 0) return RECO_SYSTEM_WINDOWS_2000;
  }
  return RECO_SYSTEM_OTHER;
}

// Only the low word of selector counts: 0x00050001 allows the defaults, 0x00010002 does not. The
// base borrows the caller's subkey pointer, so that string must outlive it.
SHORT RECO_ResolveBase(DWORD selector, HKEY root, LPCSTR subkey, RecoBase* base) {
  const bool defaultsAllowed = LOWORD(selector) == RECO_SELECTOR_DEFAULTS;
  base->root = root;
  base->subkey = subkey;
  if (root == nullptr) {
    if (!defaultsAllowed) return RECO_BAD_SELECTOR;
    base->root = HKEY_LOCAL_MACHINE;
  }
  if (subkey == nullptr || subkey[0] == 0) {
    if (!defaultsAllowed) return RECO_BAD_SELECTOR;
    base->subkey = kDefaultBackupKey;
  } else if (lstrlenA(subkey) >= kMaxSubkeyChars) {
    return RECO_REGISTRY_ERROR;
  }
  return RECO_OK;
}

LONG RECO_OpenPrinterData(LPCSTR printerName, PHKEY key) {
  *key = nullptr;
  // Without a name the walk would stop at the list of printers itself.
  if (printerName == nullptr || printerName[0] == 0) return ERROR_INVALID_PARAMETER;
  HKEY printers = nullptr;
  LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_ALL_ACCESS, &printers);
  if (status != ERROR_SUCCESS) return status;
  HKEY printer = nullptr;
  status = RegOpenKeyExA(printers, printerName, 0, KEY_ALL_ACCESS, &printer);
  // An opened child key does not depend on its parent's handle, so the parent is closed at once,
  // on success and failure alike.
  RegCloseKey(printers);
  if (status != ERROR_SUCCESS) return status;
  status = RegOpenKeyExA(printer, kPrinterDataKey, 0, KEY_ALL_ACCESS, key);
  RegCloseKey(printer);
  return status;
}

// The number is written without leading zeros, so 7 becomes "7" and each number has exactly one
// key name.
void RECO_BackupName(WORD number, LPSTR name) {
  wsprintfA(name, "%u", static_cast<UINT>(number));
}

LONG RECO_OpenBackup(const RecoBase& base, WORD number, PHKEY key) {
  *key = nullptr;
  HKEY baseKey = nullptr;
  LONG status = RegOpenKeyExA(base.root, base.subkey, 0, KEY_ALL_ACCESS, &baseKey);
  if (status != ERROR_SUCCESS) return status;
  CHAR name[RECO_BACKUP_NAME_CHARS];
  RECO_BackupName(number, name);
  status = RegOpenKeyExA(baseKey, name, 0, KEY_ALL_ACCESS, key);
  RegCloseKey(baseKey);
  return status;
}

LONG RECO_DeleteBackup(const RecoBase& base, WORD number) {
  HKEY baseKey = nullptr;
  LONG status = RegOpenKeyExA(base.root, base.subkey, 0, KEY_ALL_ACCESS, &baseKey);
  // A missing base key and a missing backup key both give ERROR_FILE_NOT_FOUND, which the exports
  // turn into success.
  if (status != ERROR_SUCCESS) return status;
  CHAR name[RECO_BACKUP_NAME_CHARS];
  RECO_BackupName(number, name);
  // On Windows 95 this call removes the subkeys too; the NT family refuses a key that has any.
  status = RegDeleteKeyA(baseKey, name);
  RegCloseKey(baseKey);
  return status;
}

LONG RECO_CopyKey(HKEY source, HKEY target) {
  // The longest data among this key's own values. It is asked for again at every level, since a
  // subkey may hold larger ones.
  DWORD maxValueBytes = 0;
  LONG status = RegQueryInfoKeyA(source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &maxValueBytes, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RECO_CopyValues(source, target, maxValueBytes);
  if (status != ERROR_SUCCESS) return status;
  return RECO_CopySubkeys(source, target);
}
