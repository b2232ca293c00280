// Typed numbers with decimal places: "12.5" with one place is 125.
#pragma once

#include <windows.h>

// Parses ANSI text with at most one point into sign x (whole x 10^nDecimals +
// fraction). More fraction digits than nDecimals fail unless dwFlags has
// 0x0200, which drops them; 0x1000 lowers the first decimal digit to 0 or 5.
// Computed in 64 bits: a result outside the signed 32-bit range fails.
BOOL CTL_ParseDecimal(LPCSTR pszText, INT* pnValue, INT nDecimals, DWORD dwFlags);
