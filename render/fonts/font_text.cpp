// Names and identifiers of the device-font records.
#include "font_text.h"

#include <vector>

// Turns raw font-record text into usable values: a character set into its code page, ANSI bytes
// into a terminated wide string, hex digits into a number. The functions share no state, and the
// code page from the first can feed the second. Unusable input gives a fallback (1252, an empty
// string or 0) rather than an error.
UINT FONT_CodePageOfCharset(BYTE charset) {
  const BYTE looked = charset == DEFAULT_CHARSET || charset == SYMBOL_CHARSET ? ANSI_CHARSET : charset;
  CHARSETINFO info{};
  if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(looked)), &info, TCI_SRCCHARSET))
    return 1252;
  return info.ciACP;
}

DWORD FONT_WidenName(UINT codePage, const CHAR* text, DWORD length, WCHAR* out, DWORD capacity) {
  if (out == nullptr || capacity == 0) return 0;
  out[0] = 0;
  if (text == nullptr || length == 0 || length > 0x7FFFFFFF) return 0;
  const INT needed = MultiByteToWideChar(codePage, 0, text, static_cast<INT>(length), nullptr, 0);
  if (needed <= 0) return 0;
  // MultiByteToWideChar fails on a short buffer instead of truncating, so the whole text is
  // converted here and cut to capacity below.
  std::vector<WCHAR> wide(static_cast<size_t>(needed));
  MultiByteToWideChar(codePage, 0, text, static_cast<INT>(length), wide.data(), needed);
  DWORD count = 0;
  while (count + 1 < capacity && count < static_cast<DWORD>(needed)) {
    out[count] = wide[count];
    ++count;
  }
  out[count] = 0;
  return count;
}

DWORD FONT_ParseHexId(const CHAR* text, DWORD length) {
  DWORD value = 0;
  for (DWORD i = 0; i < length && i < 8; ++i) {
    const CHAR c = text[i];
    DWORD digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<DWORD>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<DWORD>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<DWORD>(c - 'A' + 10);
    } else {
      break;
    }
    // Eight digits fill the 32 bits; "1F" gives 1, then 0x1F.
    value = (value << 4) | digit;
  }
  return value;
}
