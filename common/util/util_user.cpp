// The name of the user a driver runs for. A service account tells nothing
// about who prints, so "SYSTEM" is replaced by the user Winlogon signs in.
#include <windows.h>

#include "../utilities.h"
#include "util_internal.h"

namespace {

constexpr WCHAR kWinlogonKey[] = TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\");
constexpr WCHAR kDefaultUserName[] = TEXT("DefaultUserName");
constexpr WCHAR kUnknownUser[] = TEXT("UnknownUser");

BOOL IsSystemAccount(LPCWSTR pszName) {
  return lstrcmpW(pszName, TEXT("SYSTEM")) == 0 || lstrcmpW(pszName, TEXT("System")) == 0;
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
  if (UTIL_ReadDefaultUserName(pszName, capacity, FALSE) != UTIL_DEFAULT_USER_READ) {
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

namespace {

// Whether the bytes of a stored text hold at least one character; *pcch gets
// its characters without a stored terminator.
BOOL TextLength(LPCWSTR pszText, DWORD cb, DWORD* pcch) {
  DWORD chars = cb / sizeof(WCHAR);
  if (chars == 0) return FALSE;
  if (pszText[chars - 1] == 0) --chars;
  *pcch = chars;
  return TRUE;
}

}  // namespace

INT UTIL_ReadDefaultUserName(LPWSTR pszName, DWORD cchName, BOOL fKeepFirst, DWORD cbLimit) {
  if (pszName == nullptr || cchName == 0) return UTIL_DEFAULT_USER_MISSING;
  pszName[0] = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return UTIL_DEFAULT_USER_MISSING;
  DWORD type = 0;
  DWORD cb = 0;
  INT result = UTIL_DEFAULT_USER_MISSING;
  if (!fKeepFirst) {
    // Straight into the caller's buffer: the value must fit with a terminator.
    cb = cchName * sizeof(WCHAR);
    DWORD chars = 0;
    if (RegQueryValueExW(key, kDefaultUserName, nullptr, &type, reinterpret_cast<LPBYTE>(pszName), &cb) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && TextLength(pszName, cb, &chars) && chars < cchName) {
      pszName[chars] = 0;
      result = UTIL_DEFAULT_USER_READ;
    }
  } else if (RegQueryValueExW(key, kDefaultUserName, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS &&
             (type == REG_SZ || type == REG_EXPAND_SZ) && cb >= sizeof(WCHAR) && (cbLimit == 0 || cb <= cbLimit)) {
    // A buffer of the size reported, with room for a terminator the stored
    // text may lack.
    LPWSTR buffer = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb + sizeof(WCHAR)));
    if (buffer == nullptr) {
      result = UTIL_DEFAULT_USER_NO_MEMORY;
    } else {
      DWORD read = cb;
      DWORD chars = 0;
      if (RegQueryValueExW(key, kDefaultUserName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &read) ==
              ERROR_SUCCESS &&
          (type == REG_SZ || type == REG_EXPAND_SZ) && TextLength(buffer, read, &chars)) {
        buffer[chars] = 0;
        UTIL_CopyWideBounded(pszName, buffer, static_cast<INT>(cchName));
        result = UTIL_DEFAULT_USER_READ;
      }
      GlobalFree(buffer);
    }
  }
  RegCloseKey(key);
  if (result != UTIL_DEFAULT_USER_READ) pszName[0] = 0;
  return result;
}
