// Win32 layer for Linux: conversions between code pages and UTF-16, and
// locale-aware comparison.
#pragma once

#include <minwindef.h>

// Declares conversion and comparison of counted strings, whose pointer types promise no
// terminator.
typedef const WCHAR* PCNZWCH;
typedef const CHAR* PCNZCH;

extern "C" {
// A count of -1 means terminated input; an output size of 0 only asks for the needed length.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);
// Success gives 1, 2 or 3, and 0 means failure, so subtract 2 for a strcmp-like sign.
int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, PCNZWCH lpString1, int cchCount1, PCNZWCH lpString2,
                          int cchCount2);
}
