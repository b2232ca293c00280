// The name of the user a driver runs for. A service account tells nothing
// about who prints, so "SYSTEM" is replaced by the user Winlogon signs in.
#include <windows.h>

#include "../utilities.h"

namespace {

constexpr WCHAR kWinlogonKey[] = TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\");
constexpr WCHAR kDefaultUserName[] = TEXT("DefaultUserName");
constexpr WCHAR kUnknownUser[] = TEXT("UnknownUser");

BOOL IsSystemAccount(LPCWSTR pszName) {
  return lstrcmpW(pszName, TEXT("SYSTEM")) == 0 || lstrcmpW(pszName, TEXT("System")) == 0;
}

// Reads Winlogon's default user into the buffer; it must be a text that fits
// with its terminator.
BOOL ReadDefaultUser(LPWSTR pszName, DWORD cchName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0;
  DWORD cb = cchName * sizeof(WCHAR);
  const LONG status =
      RegQueryValueExW(key, kDefaultUserName, nullptr, &type, reinterpret_cast<LPBYTE>(pszName), &cb);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || cb < sizeof(WCHAR))
    return FALSE;
  // A stored value may lack its terminator: it must still fit with one.
  const DWORD chars = cb / sizeof(WCHAR);
  if (pszName[chars - 1] == 0) return TRUE;
  if (chars >= cchName) return FALSE;
  pszName[chars] = 0;
  return TRUE;
}

}  // namespace

BOOL UTIL_GetUserName(LPWSTR pszName, LPDWORD pcchName) {
  if (pszName == nullptr || pcchName == nullptr || *pcchName == 0) return FALSE;
  const DWORD capacity = *pcchName;
  DWORD size = capacity;
  if (GetUserNameW(pszName, &size) && !IsSystemAccount(pszName)) {
    *pcchName = size;
    return TRUE;
  }
  if (!ReadDefaultUser(pszName, capacity)) {
    const DWORD needed = sizeof(kUnknownUser) / sizeof(WCHAR);
    if (needed > capacity) {
      pszName[0] = 0;
      return FALSE;
    }
    lstrcpynW(pszName, kUnknownUser, static_cast<int>(capacity));
  }
  *pcchName = static_cast<DWORD>(lstrlenW(pszName)) + 1;
  return TRUE;
}
