// Text of the device-font records: ANSI names in the code page of a font's
// character set, and the hexadecimal font identifier.
#pragma once

#include <windows.h>

// The ANSI code page of a Windows character set; charsets 1 and 2 (default
// and symbol) count as 0, and one without a code page gives 1252.
UINT FONT_CodePageOfCharset(BYTE charset);

// Converts `length` ANSI bytes in a code page to at most `capacity` - 1 wide
// characters and a terminator; answers the characters written.
DWORD FONT_WidenName(UINT codePage, const CHAR* text, DWORD length, WCHAR* out, DWORD capacity);

// The value of a hexadecimal text: up to 8 digits, ending at the first other byte.
DWORD FONT_ParseHexId(const CHAR* text, DWORD length);

// The character sets whose single-byte codes are half-width (Shift-JIS,
// Hangul, GB 2312, Big5).
inline bool FONT_IsDbcsCharset(BYTE charset) {
  return charset == 0x80 || charset == 0x81 || charset == 0x86 || charset == 0x88;
}
