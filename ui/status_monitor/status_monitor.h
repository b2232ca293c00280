// The status monitor's link to a printer: the key base kept in the printer's
// data (the per-user store's base followed by the printer's PRNID), from
// which the monitor's key under HKEY_CURRENT_USER is made.
#pragma once

#include <windows.h>

struct ModelContext;

// Strings of the resource file: the printer-data value name of the key base
// and the subkey of the monitor's key.
constexpr UINT SMON_IDS_KEY_VALUE = 5323;
constexpr UINT SMON_IDS_SUBKEY = 5324;

// Bytes of a key base as printer data holds it, terminator included.
constexpr DWORD SMON_KEY_BASE_BYTES = 520;
// Characters of the value name (string 5323) and of the subkey (string 5324).
constexpr int SMON_NAME_CHARS = 32;
// Characters of a PRNID text with its terminator.
constexpr DWORD SMON_PRNID_TEXT_CHARS = 33;
// Characters of a key path: base, backslash, subkey and terminator.
constexpr DWORD SMON_KEY_PATH_CHARS = SMON_KEY_BASE_BYTES / sizeof(WCHAR) + 1 + SMON_NAME_CHARS;

// Makes the key base of the printer (its name through GetPrinterW level 5,
// opened again with PRINTER_ALL_ACCESS) and stores it under the name of
// string 5323. pszOut (SMON_KEY_BASE_BYTES, may be null) gets the base. 1/0.
INT SMON_MakeKeyBase(HANDLE hPrinter, ModelContext* pContext, LPWSTR pszOut);

// The printer's PRNID as 32 upper-case hexadecimal digits into pszOut
// (SMON_PRNID_TEXT_CHARS); a printer without one gets one made and stored. 1/0.
INT SMON_GetPrinterIdText(HANDLE hPrinter, LPWSTR pszOut);

// The stored key base into pszOut (SMON_KEY_BASE_BYTES). 1/0.
INT SMON_GetKeyBase(HANDLE hPrinter, LPWSTR pszOut);

// The monitor's key path: the base, a backslash and string 5324, into pszOut
// (SMON_KEY_PATH_CHARS). 1/0.
INT SMON_BuildKeyPath(LPCWSTR pszKeyBase, LPWSTR pszOut);
