// The status monitor's key base: made when a printer is created, kept in the
// printer's data under the name of string 5323, and read back to find the
// monitor's key under HKEY_CURRENT_USER.
#include "status_monitor/status_monitor.h"

#include <winspool.h>

#include "module_paths.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

// A string of the resource file (at most SMON_NAME_CHARS characters) into
// pszOut (SMON_NAME_CHARS + 1); FALSE when it cannot be loaded or is empty.
BOOL SmonLoadName(UINT uId, LPWSTR pszOut) {
  HMODULE resources = UTIL_GetResourceModule();
  return resources != nullptr && LoadStringW(resources, uId, pszOut, SMON_NAME_CHARS + 1) > 0;
}

// Opens the printer behind a handle again, by its name, with all access.
HANDLE SmonOpenWithAllAccess(HANDLE hPrinter) {
  auto* info = reinterpret_cast<PRINTER_INFO_5W*>(UTIL_GetPrinterInfo(hPrinter, 5));
  if (info == nullptr) return nullptr;
  HANDLE opened = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (info->pPrinterName == nullptr || !OpenPrinterW(info->pPrinterName, &opened, &defaults)) opened = nullptr;
  UTIL_FreeIfSet(info);
  return opened;
}

}  // namespace

INT SMON_GetPrinterIdText(HANDLE hPrinter, LPWSTR pszOut) {
  if (hPrinter == nullptr || pszOut == nullptr) return 0;
  BYTE id[USTORE_PRNID_SIZE] = {};
  if (!USTORE_ReadPrnId(hPrinter, id)) {
    if (!USTORE_MakePrnId(hPrinter, id) || !USTORE_StorePrnId(hPrinter, id)) return 0;
    // Another process may have stored its own first: the stored one counts.
    if (!USTORE_ReadPrnId(hPrinter, id)) return 0;
  }
  USTORE_FormatPrnId(id, pszOut);
  return 1;
}

INT SMON_MakeKeyBase(HANDLE hPrinter, ModelContext* pContext, LPWSTR pszOut) {
  if (hPrinter == nullptr || pContext == nullptr) return 0;
  HANDLE printer = SmonOpenWithAllAccess(hPrinter);
  if (printer == nullptr) return 0;
  WCHAR idText[SMON_PRNID_TEXT_CHARS] = {};
  WCHAR valueName[SMON_NAME_CHARS + 1] = {};
  INT stored = 0;
  // The per-user store's key path is the registry base followed by the
  // PRNID's digits: the same text names the monitor's key base.
  LPWSTR base = SMON_GetPrinterIdText(printer, idText) ? USTORE_GetUserKeyPath(printer, pContext, nullptr, TRUE)
                                                        : nullptr;
  if (base != nullptr && SmonLoadName(SMON_IDS_KEY_VALUE, valueName)) {
    const DWORD bytes = static_cast<DWORD>(lstrlenW(base) + 1) * sizeof(WCHAR);
    if (bytes <= SMON_KEY_BASE_BYTES &&
        SetPrinterDataW(printer, valueName, REG_SZ, reinterpret_cast<LPBYTE>(base), bytes) == ERROR_SUCCESS) {
      stored = 1;
      if (pszOut != nullptr) lstrcpynW(pszOut, base, SMON_KEY_BASE_BYTES / sizeof(WCHAR));
    }
  }
  UTIL_FreeIfSet(base);
  ClosePrinter(printer);
  return stored;
}

INT SMON_GetKeyBase(HANDLE hPrinter, LPWSTR pszOut) {
  if (hPrinter == nullptr || pszOut == nullptr) return 0;
  WCHAR valueName[SMON_NAME_CHARS + 1] = {};
  if (!SmonLoadName(SMON_IDS_KEY_VALUE, valueName)) return 0;
  WCHAR base[SMON_KEY_BASE_BYTES / sizeof(WCHAR)] = {};
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(hPrinter, valueName, &type, reinterpret_cast<LPBYTE>(base), SMON_KEY_BASE_BYTES, &needed) !=
          ERROR_SUCCESS ||
      type != REG_SZ || base[0] == 0)
    return 0;
  // The value comes from outside the driver: a text that does not end within
  // the bytes stored counts as no key base, never as a shortened one.
  const DWORD stored = (needed < SMON_KEY_BASE_BYTES ? needed : SMON_KEY_BASE_BYTES) / sizeof(WCHAR);
  DWORD end = 0;
  while (end < stored && base[end] != 0) ++end;
  if (end == stored) return 0;
  lstrcpynW(pszOut, base, SMON_KEY_BASE_BYTES / sizeof(WCHAR));
  return 1;
}

INT SMON_BuildKeyPath(LPCWSTR pszKeyBase, LPWSTR pszOut) {
  if (pszKeyBase == nullptr || pszOut == nullptr || pszKeyBase[0] == 0) return 0;
  WCHAR subkey[SMON_NAME_CHARS + 1] = {};
  if (!SmonLoadName(SMON_IDS_SUBKEY, subkey)) return 0;
  const int baseLength = lstrlenW(pszKeyBase);
  if (static_cast<DWORD>(baseLength) > SMON_KEY_BASE_BYTES / sizeof(WCHAR) - 1) return 0;
  wsprintfW(pszOut, TEXT("%s\\%s"), pszKeyBase, subkey);
  return 1;
}
