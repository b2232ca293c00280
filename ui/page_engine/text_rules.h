// Typed text checked against character rules of the resource file: byte
// ranges and forbidden characters read from strings of hexadecimal bytes,
// the sign and decimal-point step of number texts, and the space count.
#pragma once

#include <windows.h>

// Validation flags.
enum : DWORD {
  CTL_TEXT_SIGN = 0x1,           // a sign may lead
  CTL_TEXT_STRIP_SIGN = 0x10,    // the sign is removed before the check
  CTL_TEXT_REFUSE_SIGN = 0x20,   // a leading sign refuses the text
  CTL_TEXT_DECIMAL = 0x40,       // one decimal point, at most the given digits after it
  CTL_TEXT_NOT_BLANK = 0x100,    // a text of spaces only is refused
  CTL_TEXT_EMPTY_OK = 0x200,     // an empty text is accepted (digits after the point unlimited)
};

// The strings of a zero-terminated id list joined with "," and followed by
// four zero values, read as hexadecimal bytes: a new array and its length.
// Null for no list or no memory.
BYTE* CTL_LoadHexByteList(const UINT* puIds, INT* pcBytes);
// The number of hexadecimal values in the text (separated by one character,
// spaces and tabs skipped, a trailing comma ending it); each value's low byte
// goes to pbOut when given.
INT CTL_ParseHexBytes(LPCWSTR pszText, BYTE* pbOut);
// The sign and decimal-point step on ANSI text: a new text without the
// stripped sign and the point. FALSE for a refused or empty result.
BOOL CTL_PrepareNumberText(DWORD dwFlags, INT nMaxDigits, LPCSTR pszText, INT* pcbLength, LPSTR* ppszOut);
// Whether the text obeys the rule lists (null lists check nothing) and flags.
BOOL CTL_ValidateText(LPCWSTR pszText, const UINT* puAllowedSingle, const UINT* puAllowedDouble,
                      const UINT* puForbiddenSingle, const UINT* puForbiddenDouble, DWORD dwFlags, INT nMaxDigits);
