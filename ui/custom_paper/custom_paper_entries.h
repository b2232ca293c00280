// The custom paper dialog's slots and the lengths it shows and reads: a
// length is kept in 0.1 mm and shown and typed in 0.1 mm or, in inch mode,
// in 1/100 inch.
#pragma once

#include <windows.h>

// Display units of the dialog.
enum : WORD { CPAPER_UNIT_MM = 0, CPAPER_UNIT_INCH = 1 };

// Characters of a shown length ("65535.9" and the like) with its NUL.
constexpr INT CPAPER_LENGTH_CHARS = 16;

// A typed length in display units: digits, then optionally "." and at most one
// digit (millimetres, giving 0.1 mm) or two (inches, giving 1/100 inch); the
// whole part may be empty. -1 for anything else or a value too large to keep.
INT CPAPER_ParseLength(LPCWSTR pszText, WORD wUnit);

// A length in display units as an edit shows it: "210.0" (0.1 mm) or
// "8.50" (1/100 inch). pszText holds CPAPER_LENGTH_CHARS characters.
void CPAPER_FormatLength(INT nValue, WORD wUnit, LPWSTR pszText);

// A limit in 0.1 mm in display units: unchanged in millimetres; in inches
// converted and, with the one-decimal flag, rounded to tenths of an inch.
INT CPAPER_DisplayLimit(WORD wTenthsMm, WORD wUnit, BOOL fOneDecimal);

// The two numbers of a slot's line in the list (both in 0.1 mm), for text
// 9254 or 9255: millimetres as "%3d" (a length under 100 mm as "%2d"); inches
// as "%2d.%02d" or, with the one-decimal flag, "%2d.%d". Each text holds
// CPAPER_LENGTH_CHARS characters.
void CPAPER_FormatListSize(WORD wWidth, WORD wLength, WORD wUnit, BOOL fOneDecimal, LPWSTR pszWidth,
                           LPWSTR pszLength);
