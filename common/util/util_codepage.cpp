// Code-page and UTF-8 conversions at the PJL, file and status boundaries.
// Sizes are the byte counts of the whole-text conversion, so a character
// outside the basic plane (a surrogate pair) counts its four UTF-8 bytes.
#include <windows.h>

#include "../utilities.h"

namespace {

// Bytes of the whole text in the page, without the terminator; -1 when the
// text cannot be converted.
INT MeasureBytes(UINT uCodePage, LPCWSTR pszText) {
  // Answered without the API, so an empty text measures 0 whatever the page.
  if (pszText[0] == 0) return 0;
  // A length of -1 makes the count include the terminator, which the next line takes off again:
  // "abc" gives 4 and is returned as 3.
  const INT cb = WideCharToMultiByte(uCodePage, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
  return cb > 0 ? cb - 1 : -1;
}

// Converts the whole text into a buffer that holds cbNeeded + 1 bytes.
BOOL ConvertInto(UINT uCodePage, LPCWSTR pszText, LPSTR pszOut, INT cbNeeded) {
  // With an explicit length the API writes no terminator, so it is added below. An empty text
  // skips the call, because the API rejects a length of 0.
  if (cbNeeded > 0 && WideCharToMultiByte(uCodePage, 0, pszText, lstrlenW(pszText), pszOut, cbNeeded, nullptr,
                                          nullptr) != cbNeeded)
    return FALSE;
  pszOut[cbNeeded] = 0;
  return TRUE;
}

// Returns bytes including the terminator, or 0 on failure. A cbSize of 0 asks for the size: "abc"
// answers 4, a buffer of 4 is filled, and a buffer of 3 gives 0 with nothing written.
INT WideToPage(UINT uCodePage, LPCWSTR pszText, LPSTR pszOut, INT cbSize) {
  if (pszText == nullptr || cbSize < 0 || (cbSize > 0 && pszOut == nullptr)) return 0;
  const INT needed = MeasureBytes(uCodePage, pszText);
  if (needed < 0) return 0;
  if (cbSize == 0) return needed + 1;
  if (needed + 1 > cbSize) return 0;  // never cut inside a character
  return ConvertInto(uCodePage, pszText, pszOut, needed) ? needed + 1 : 0;
}

// Unlike WideToPage, the length reported leaves out the terminator. It is zeroed first, so it
// stays 0 on every failure. The caller frees the block with GlobalFree.
LPSTR WideToPageAlloc(UINT uCodePage, LPCWSTR pszText, INT* pcbLength) {
  if (pcbLength != nullptr) *pcbLength = 0;
  if (pszText == nullptr) return nullptr;
  const INT needed = MeasureBytes(uCodePage, pszText);
  if (needed < 0) return nullptr;
  LPSTR out = static_cast<LPSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(needed) + 1));
  if (out == nullptr) return nullptr;
  if (!ConvertInto(uCodePage, pszText, out, needed)) {
    GlobalFree(out);
    return nullptr;
  }
  if (pcbLength != nullptr) *pcbLength = needed;
  return out;
}

// Characters of a byte text by the page's lead-byte rule.
INT CountCharacters(UINT uCodePage, LPCSTR pszText) {
  // The lead-byte rule does not cover UTF-8, so its characters are counted as UTF-16 units; one
  // outside the basic plane counts as two.
  if (uCodePage == CP_UTF8) {
    const INT chars = MultiByteToWideChar(CP_UTF8, 0, pszText, -1, nullptr, 0);
    return chars > 0 ? chars - 1 : 0;
  }
  INT count = 0;
  for (INT i = 0; pszText[i] != 0; ++count) {
    const BYTE lead = static_cast<BYTE>(pszText[i]);
    // A lead byte takes its follower along, unless the text ends there.
    i += IsDBCSLeadByteEx(uCodePage, lead) && pszText[i + 1] != 0 ? 2 : 1;
  }
  return count;
}

}  // namespace

UINT UTIL_ResolveCodePage(UINT uCodePage) {
  if (uCodePage == CP_UTF8) return CP_UTF8;
  // A page the system does not know falls back to the ANSI page instead of failing, so callers get
  // no sign of a wrong number.
  if (uCodePage == 0 || !IsValidCodePage(uCodePage)) return GetACP();
  return uCodePage;
}

BOOL UTIL_WideToBytesAlloc(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength, UINT uCodePage) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = WideToPageAlloc(UTIL_ResolveCodePage(uCodePage), pszText, pcbLength);
  return *ppszOut != nullptr;
}

// The length reported includes the terminator, so "abc" gives 4 here but 3 from
// UTIL_WideToBytesAlloc.
BOOL UTIL_BytesToWideAlloc(LPCSTR pszText, LPWSTR* ppszOut, INT* pcchLength, UINT uCodePage) {
  if (pcchLength != nullptr) *pcchLength = 0;
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if (pszText == nullptr) return FALSE;
  const UINT page = UTIL_ResolveCodePage(uCodePage);
  const INT chars = MultiByteToWideChar(page, 0, pszText, -1, nullptr, 0);
  if (chars <= 0) return FALSE;
  LPWSTR out = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
  if (out == nullptr) return FALSE;
  if (MultiByteToWideChar(page, 0, pszText, -1, out, chars) != chars) {
    GlobalFree(out);
    return FALSE;
  }
  *ppszOut = out;
  if (pcchLength != nullptr) *pcchLength = chars;
  return TRUE;
}

INT UTIL_WideToCodePage(UINT uCodePage, LPCWSTR pszText, LPSTR pszOut, INT cbSize) {
  return WideToPage(UTIL_ResolveCodePage(uCodePage), pszText, pszOut, cbSize);
}

LPSTR UTIL_WideToCodePageAlloc(UINT uCodePage, LPCWSTR pszText) {
  return WideToPageAlloc(UTIL_ResolveCodePage(uCodePage), pszText, nullptr);
}

INT UTIL_WideToUtf8(LPCWSTR pszText, LPSTR pszOut, INT cbSize) {
  return WideToPage(CP_UTF8, pszText, pszOut, cbSize);
}

LPSTR UTIL_WideToUtf8Alloc(LPCWSTR pszText, INT* pcbSize) {
  return WideToPageAlloc(CP_UTF8, pszText, pcbSize);
}

LPSTR UTIL_AnsiToUtf8Alloc(LPCSTR pszText, INT* pcbSize) {
  if (pcbSize != nullptr) *pcbSize = 0;
  LPWSTR wide = nullptr;
  // CP_ACP is 0, which UTIL_ResolveCodePage turns into the current ANSI page.
  if (!UTIL_BytesToWideAlloc(pszText, &wide, nullptr, CP_ACP)) return nullptr;
  LPSTR utf8 = UTIL_WideToUtf8Alloc(wide, pcbSize);
  // Freed whether or not the second conversion worked; its null result is passed on.
  GlobalFree(wide);
  return utf8;
}

INT UTIL_CodePageToWide(UINT uCodePage, LPWSTR pszOut, LPCSTR pszText, INT cchCapacity) {
  if (pszText == nullptr) return 0;
  const UINT page = UTIL_ResolveCodePage(uCodePage);
  const INT count = CountCharacters(page, pszText);
  if (cchCapacity <= 0) return count;
  // A capacity equal to the count is refused too, since the terminator needs a place: three
  // characters take a capacity of 4.
  if (pszOut == nullptr || cchCapacity <= count) return 0;
  INT written = 0;
  if (pszText[0] != 0) {
    // Holding back one unit leaves room for the terminator written at the end.
    written = MultiByteToWideChar(page, 0, pszText, lstrlenA(pszText), pszOut, cchCapacity - 1);
    if (written <= 0) return 0;
  }
  pszOut[written] = 0;
  return count;
}

LPWSTR UTIL_CodePageToWideAlloc(UINT uCodePage, LPCSTR pszText, INT* pcchCount) {
  if (pcchCount != nullptr) *pcchCount = 0;
  if (pszText == nullptr) return nullptr;
  const INT count = UTIL_CodePageToWide(uCodePage, nullptr, pszText, 0);
  LPWSTR out = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(count) + 1) * sizeof(WCHAR)));
  if (out == nullptr) return nullptr;
  // The block was sized from the first count, so another answer now means failure. An empty text
  // gives 0 both times and comes back as an empty string, not null.
  if (UTIL_CodePageToWide(uCodePage, out, pszText, count + 1) != count) {
    GlobalFree(out);
    return nullptr;
  }
  if (pcchCount != nullptr) *pcchCount = count;
  return out;
}
