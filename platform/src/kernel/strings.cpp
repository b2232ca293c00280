// The classic string functions (lstr*), case mapping and locale-aware
// comparison of wide strings.
#include <windows.h>

#include <cstring>

#include "text.h"

namespace platform {

// Provides case mapping, copying and ordering of wide and ANSI strings without keeping state
// between calls. Everything rests on two mappers that turn one UTF-16 unit into one unit by code
// range, so text never changes length and surrogates pass through unchanged. Comparison lowers
// units with them to build weights, then settles ties by accent and case; ANSI strings are widened
// first and take the same path. The Char functions apply the mappers to the caller's text in
// place.
WCHAR ToUpperUnit(WCHAR c) {
  if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - 0x20);
  if (c < 0x80) return c;
  // 0xF7 is the division sign, which sits among the small letters but has no capital.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<WCHAR>(c - 0x20);
  // The capital of this letter lies outside the Latin-1 block, so the fixed distance of 0x20 does
  // not apply.
  if (c == 0xFF) return 0x178;
  // In these ranges capitals are even and their small letters are the next odd code, so clearing
  // the low bit gives the capital: 0x101 becomes 0x100.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return c == 0x131 ? c : static_cast<WCHAR>(c & ~1u);  // dotless i has no simple partner
  }
  // Here the parity is reversed, capitals being odd: 0x13A becomes 0x139.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c & 1) == 0 ? static_cast<WCHAR>(c - 1) : c;
  }
  // Final sigma (0x3C2) shares its capital with ordinary sigma; subtracting 0x20 would give 0x3A2,
  // which is no letter.
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : static_cast<WCHAR>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<WCHAR>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<WCHAR>(c - 0x50);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<WCHAR>(c - 0x20);
  return c;
}

// Not an exact inverse of ToUpperUnit: final sigma goes up to 0x3A3 and comes back as ordinary
// sigma, 0x3C3.
WCHAR ToLowerUnit(WCHAR c) {
  if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c + 0x20);
  if (c < 0x80) return c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<WCHAR>(c + 0x20);
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    // Setting the low bit of 0x130 would give 0x131, the dotless i, which is a different letter.
    return c == 0x130 ? c : static_cast<WCHAR>(c | 1u);  // capital I with dot has no simple partner
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c & 1) != 0 ? static_cast<WCHAR>(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<WCHAR>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<WCHAR>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<WCHAR>(c + 0x50);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<WCHAR>(c + 0x20);
  return c;
}

namespace {

// Windows sorts words, not code units: symbols before digits before letters,
// then accents, then case (lower before upper). These are the three levels.
std::uint32_t PrimaryWeight(WCHAR c) {
  WCHAR lower = ToLowerUnit(c);
  // A letter with a base takes that letter's weight, so accented forms tie with the plain one here
  // and are separated only at the accent level.
  const char base = BaseLetter(lower);
  if (base != 0) lower = ToLowerUnit(static_cast<WCHAR>(base));
  // The class for what is left: units beyond ASCII without a base letter, which therefore sort
  // after the Latin letters.
  std::uint32_t cls = 4;
  if (lower >= u'a' && lower <= u'z')
    cls = 3;
  else if (lower >= u'0' && lower <= u'9')
    cls = 2;
  else if (lower < 0x80)
    cls = 1;
  // The class sits above the 16 bits of the unit, so it outranks any code: '_' weighs 0x1005F, '9'
  // 0x20039 and 'a' 0x30061.
  return cls << 16 | lower;
}

int Sign(long long v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// -1, 0 or 1 as a's order against b's.
int CompareWide(const WCHAR* a, std::size_t na, const WCHAR* b, std::size_t nb, bool ignoreCase,
                bool ignoreAccents) {
  const std::size_t n = na < nb ? na : nb;
  for (std::size_t i = 0; i < n; ++i) {
    // The first level runs over the whole common length before accents or case are looked at: "aB"
    // sorts before "Ac" because b comes before c. The weights are unsigned, so the subtraction is
    // done in a wider signed type to keep its sign.
    const int d = Sign(static_cast<long long>(PrimaryWeight(a[i])) - PrimaryWeight(b[i]));
    if (d != 0) return d;
  }
  // A string that is a prefix of the other sorts first, whatever its accents or case. Past this
  // point the lengths are equal, so n covers both strings.
  if (na != nb) return na < nb ? -1 : 1;
  if (!ignoreAccents) {
    for (std::size_t i = 0; i < n; ++i) {
      // The primary weights are equal here, so a difference left after lowering is one of accent;
      // it is ordered by code value.
      const int d = Sign(static_cast<long long>(ToLowerUnit(a[i])) - ToLowerUnit(b[i]));
      if (d != 0) return d;
    }
  }
  if (!ignoreCase) {
    for (std::size_t i = 0; i < n; ++i) {
      // A unit counts as a capital when lowering changes it. The first position where only one
      // side is a capital decides, so "ab" comes before "aB".
      const bool upperA = a[i] != ToLowerUnit(a[i]);
      const bool upperB = b[i] != ToLowerUnit(b[i]);
      if (upperA != upperB) return upperA ? 1 : -1;
    }
  }
  return 0;
}

// Null sorts before every string, even an empty one, and equals only null.
int CompareNulTerminated(const WCHAR* a, const WCHAR* b, bool ignoreCase) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  return CompareWide(a, WideLength(a), b, WideLength(b), ignoreCase, false);
}

template <class Char>
std::size_t Length(const Char* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

template <class Char>
Char* Copy(Char* dst, const Char* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  // The extra unit is the terminator. memmove allows the two strings to overlap; the room in dst
  // is the caller's responsibility.
  std::memmove(dst, src, (Length(src) + 1) * sizeof(Char));
  return dst;
}

// max counts the terminator, so "hello" with a max of 4 gives "hel". A max of 1 leaves an empty
// string, and zero or less writes nothing.
template <class Char>
Char* CopyN(Char* dst, const Char* src, int max) {
  if (dst == nullptr || src == nullptr) return nullptr;
  if (max <= 0) return dst;
  std::size_t n = 0;
  while (n + 1 < static_cast<std::size_t>(max) && src[n] != 0) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
  return dst;
}

template <class Char>
Char* Append(Char* dst, const Char* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  // Starts on dst's terminator. Copy measures src before writing, so appending a string to itself
  // works: "ab" becomes "abab".
  Copy(dst + Length(dst), src);
  return dst;
}

// Maps one ANSI byte string in place through a wide case mapping, leaving
// double-byte characters and unmappable results alone.
void MapAnsiCase(char* s, std::size_t n, WCHAR (*map)(WCHAR)) {
  for (std::size_t i = 0; i < n; ++i) {
    const BYTE b = static_cast<BYTE>(s[i]);
    if (b < 0x80) {
      // ASCII units map to ASCII units, so narrowing the result loses nothing.
      s[i] = static_cast<char>(map(b));
      continue;
    }
    // The trail byte is skipped along with its lead byte: it can have the value of an ASCII
    // letter, and mapping it would turn the pair into another character.
    if (IsLeadByteOf(CP_ACP, b)) {
      if (i + 1 < n) ++i;
      continue;
    }
    const WideString w = AnsiToWide(&s[i], 1);
    if (w.size() != 1) continue;
    const WCHAR mapped = map(w[0]);
    int bytes = 0;
    BOOL usedDefault = FALSE;
    char out[2];
    // The flag stops the conversion from substituting a similar-looking character, and usedDefault
    // reports one that has no equivalent. Only a one-byte result is stored, so the string keeps
    // its length. In code page 1252, 0xFF maps to 0x178 and is stored as 0x9F.
    bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &mapped, 1, out, sizeof out, nullptr, &usedDefault);
    if (bytes == 1 && !usedDefault) s[i] = out[0];
  }
}

}  // namespace
}  // namespace platform

using platform::WideString;

extern "C" {

int WINAPI lstrlenW(LPCWSTR lpString) {
  return lpString == nullptr ? 0 : static_cast<int>(platform::Length(lpString));
}
// Counts bytes, so a double-byte character counts as two.
int WINAPI lstrlenA(LPCSTR lpString) {
  return lpString == nullptr ? 0 : static_cast<int>(platform::Length(lpString));
}
LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  return platform::Copy(lpString1, lpString2);
}
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
  return platform::Copy(lpString1, lpString2);
}
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return platform::CopyN(lpString1, lpString2, iMaxLength);
}
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  return platform::CopyN(lpString1, lpString2, iMaxLength);
}
LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  return platform::Append(lpString1, lpString2);
}
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
  return platform::Append(lpString1, lpString2);
}

// Case still matters here, but only as the last tie-breaker: "a" comes before "A", and both come
// before "b".
int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return platform::CompareNulTerminated(lpString1, lpString2, false);
}
// Ignores case only; strings that differ in an accent are still unequal.
int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return platform::CompareNulTerminated(lpString1, lpString2, true);
}
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
  // Nulls are settled before the conversion, because the converted strings' c_str() is what
  // CompareNulTerminated gets and its own null check would no longer see them.
  if (lpString1 == nullptr || lpString2 == nullptr) return lpString1 == lpString2 ? 0 : (lpString1 ? 1 : -1);
  const WideString a = platform::AnsiToWide(lpString1), b = platform::AnsiToWide(lpString2);
  return platform::CompareNulTerminated(a.c_str(), b.c_str(), false);
}
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  if (lpString1 == nullptr || lpString2 == nullptr) return lpString1 == lpString2 ? 0 : (lpString1 ? 1 : -1);
  const WideString a = platform::AnsiToWide(lpString1), b = platform::AnsiToWide(lpString2);
  return platform::CompareNulTerminated(a.c_str(), b.c_str(), true);
}

int WINAPI CompareStringW(LCID, DWORD dwCmpFlags, PCNZWCH lpString1, int cchCount1, PCNZWCH lpString2,
                          int cchCount2) {
  const DWORD known = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | NORM_IGNOREKANATYPE |
                      NORM_IGNOREWIDTH | SORT_STRINGSORT;
  if (lpString1 == nullptr || lpString2 == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((dwCmpFlags & ~known) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // A negative count means the string ends at its terminator. With an explicit count, zeros inside
  // the string are compared like other units.
  const std::size_t n1 =
      cchCount1 < 0 ? platform::WideLength(lpString1) : static_cast<std::size_t>(cchCount1);
  const std::size_t n2 =
      cchCount2 < 0 ? platform::WideLength(lpString2) : static_cast<std::size_t>(cchCount2);
  // CSTR_EQUAL is 2, so the order -1, 0 or 1 becomes 1, 2 or 3, and 0 is left to mean failure.
  return CSTR_EQUAL + platform::CompareWide(lpString1, n1, lpString2, n2, (dwCmpFlags & NORM_IGNORECASE) != 0,
                                            (dwCmpFlags & NORM_IGNORENONSPACE) != 0);
}

int WINAPI CompareStringA(LCID Locale, DWORD dwCmpFlags, PCNZCH lpString1, int cchCount1, PCNZCH lpString2,
                          int cchCount2) {
  if (lpString1 == nullptr || lpString2 == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WideString a = platform::AnsiToWide(lpString1, cchCount1);
  const WideString b = platform::AnsiToWide(lpString2, cchCount2);
  // The converted lengths are passed explicitly, as they can differ from the byte counts given.
  // Flags are checked by the wide function.
  return CompareStringW(Locale, dwCmpFlags, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size()));
}

LPWSTR WINAPI CharUpperW(LPWSTR lpsz) {
  const auto v = reinterpret_cast<std::uintptr_t>(lpsz);
  // A value below 0x10000 is taken as a character, not an address: 0x61 returns 0x41. Null also
  // ends here and comes back as null, so it is never dereferenced.
  if ((v >> 16) == 0) {
    // A single character passed in the low word of the pointer.
    return reinterpret_cast<LPWSTR>(
        static_cast<std::uintptr_t>(platform::ToUpperUnit(static_cast<WCHAR>(v))));
  }
  for (LPWSTR p = lpsz; *p != 0; ++p) *p = platform::ToUpperUnit(*p);
  return lpsz;
}

LPWSTR WINAPI CharLowerW(LPWSTR lpsz) {
  const auto v = reinterpret_cast<std::uintptr_t>(lpsz);
  if ((v >> 16) == 0) {
    return reinterpret_cast<LPWSTR>(
        static_cast<std::uintptr_t>(platform::ToLowerUnit(static_cast<WCHAR>(v))));
  }
  for (LPWSTR p = lpsz; *p != 0; ++p) *p = platform::ToLowerUnit(*p);
  return lpsz;
}

// Works by count and not by terminator, so zeros inside the buffer do not stop it.
DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (lpsz == nullptr) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = platform::ToUpperUnit(lpsz[i]);
  return cchLength;
}

DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (lpsz == nullptr) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = platform::ToLowerUnit(lpsz[i]);
  return cchLength;
}

LPSTR WINAPI CharUpperA(LPSTR lpsz) {
  const auto v = reinterpret_cast<std::uintptr_t>(lpsz);
  if ((v >> 16) == 0) {
    char c = static_cast<char>(v);
    platform::MapAnsiCase(&c, 1, platform::ToUpperUnit);
    // Going through BYTE keeps a character of 0x80 or more from being sign-extended into the upper
    // bits of the result.
    return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<BYTE>(c)));
  }
  platform::MapAnsiCase(lpsz, std::strlen(lpsz), platform::ToUpperUnit);
  return lpsz;
}

LPSTR WINAPI CharLowerA(LPSTR lpsz) {
  const auto v = reinterpret_cast<std::uintptr_t>(lpsz);
  if ((v >> 16) == 0) {
    char c = static_cast<char>(v);
    platform::MapAnsiCase(&c, 1, platform::ToLowerUnit);
    return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<BYTE>(c)));
  }
  platform::MapAnsiCase(lpsz, std::strlen(lpsz), platform::ToLowerUnit);
  return lpsz;
}

// Stays put on the terminator, so a loop that steps with it cannot run past the end. It moves by
// one unit, so a surrogate pair takes two steps.
LPWSTR WINAPI CharNextW(LPCWSTR lpsz) {
  if (lpsz == nullptr || *lpsz == 0) return const_cast<LPWSTR>(lpsz);
  return const_cast<LPWSTR>(lpsz + 1);
}

// Never goes back beyond the start: a current position at or before it returns the start.
LPWSTR WINAPI CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent) {
  if (lpszStart == nullptr || lpszCurrent == nullptr || lpszCurrent <= lpszStart) {
    return const_cast<LPWSTR>(lpszStart);
  }
  return const_cast<LPWSTR>(lpszCurrent - 1);
}

}  // extern "C"
