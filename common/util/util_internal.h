// What the utilities' own files share.
#pragma once

#include <windows.h>

// Forget the kept answers of the locale helpers.
void UTIL_ResetLocaleCaches();

// Winlogon's "DefaultUserName" under HKEY_LOCAL_MACHINE: the user a service
// account prints for.
enum : INT {
  UTIL_DEFAULT_USER_READ = 0,
  UTIL_DEFAULT_USER_MISSING = -1,    // no key or no text value
  UTIL_DEFAULT_USER_NO_MEMORY = -2,  // the read buffer could not be allocated
};

// Reads the value into pszName of cchName characters (written). Without
// fKeepFirst the value must fit there with its terminator. With it, the value
// is read through a buffer of the size the registry reports, and its first
// cchName - 1 characters are kept. pszName is empty unless the value was read.
INT UTIL_ReadDefaultUserName(LPWSTR pszName, DWORD cchName, BOOL fKeepFirst);
