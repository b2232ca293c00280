// What the kernel's text functions share: the code page tables behind
// MultiByteToWideChar and friends, and ANSI <-> UTF-16 helpers that follow
// the process's ANSI code page.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

using WideString = std::basic_string<WCHAR>;

// CP_ACP, CP_OEMCP and CP_THREAD_ACP resolved to the process's pages.
UINT ResolveCodePage(UINT codePage);

// True when `b` starts a double-byte character in `codePage` (resolved).
bool IsLeadByteOf(UINT codePage, BYTE b);

// Conversions through the ANSI code page; characters that do not convert
// become the page's default character. `length` < 0 means up to the NUL.
WideString AnsiToWide(const char* text, int length = -1);
std::string WideToAnsi(const WCHAR* text, int length = -1);

// Length of a NUL-terminated wide string.
inline std::size_t WideLength(const WCHAR* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// The ASCII character a Latin letter with diacritics or a full-width ASCII
// character falls back to (Windows' best fit); 0 when there is none.
char BaseLetter(WCHAR c);

// Simple one-to-one case mapping of a UTF-16 unit (Latin, Greek, Cyrillic,
// full-width Latin), as the Windows case functions do.
WCHAR ToUpperUnit(WCHAR c);
WCHAR ToLowerUnit(WCHAR c);

}  // namespace platform
