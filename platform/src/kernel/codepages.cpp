// Code pages: the process's ANSI and OEM pages, conversion to and from UTF-16,
// and DBCS lead bytes. Each page's table is built once from glibc's iconv and
// then used without iconv, so conversions are thread-safe and never map a
// character that would not convert back (no silent best fit beyond the small
// table Windows also applies).
#include <iconv.h>
#include <platform/testing.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "text.h"

namespace platform {
namespace {

struct PageInfo {
  UINT id;
  const char* iconvName;
  // Lead-byte ranges of a double-byte page, as Windows defines them (pairs
  // of first and last byte); empty for single-byte pages.
  std::vector<std::pair<BYTE, BYTE>> leadRanges;
  WCHAR unicodeDefault;  // what an undefined byte sequence becomes
};

const std::vector<PageInfo>& KnownPages() {
  static const std::vector<PageInfo> pages = {
      {437, "CP437", {}, u'?'},
      {850, "CP850", {}, u'?'},
      {852, "CP852", {}, u'?'},
      {866, "CP866", {}, u'?'},
      {874, "CP874", {}, u'?'},
      {932, "CP932", {{0x81, 0x9F}, {0xE0, 0xFC}}, 0x30FB},
      {936, "CP936", {{0x81, 0xFE}}, 0x003F},
      {949, "CP949", {{0x81, 0xFE}}, 0x003F},
      {950, "CP950", {{0x81, 0xFE}}, 0x003F},
      {1250, "CP1250", {}, u'?'},
      {1251, "CP1251", {}, u'?'},
      {1252, "CP1252", {}, u'?'},
      {1253, "CP1253", {}, u'?'},
      {1254, "CP1254", {}, u'?'},
      {1255, "CP1255", {}, u'?'},
      {1256, "CP1256", {}, u'?'},
      {1257, "CP1257", {}, u'?'},
      {1258, "CP1258", {}, u'?'},
      {20127, "ASCII", {}, u'?'},
      {28591, "ISO-8859-1", {}, u'?'},
  };
  return pages;
}

const PageInfo* FindPage(UINT id) {
  for (const PageInfo& p : KnownPages()) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The conversion table of one page. Entries of 0 mean "undefined" except for
// byte 0 itself.
struct PageTable {
  const PageInfo* info = nullptr;
  std::array<bool, 256> lead{};
  std::array<WCHAR, 256> single{};
  std::vector<WCHAR> pairs;                       // lead << 8 | trail, for DBCS pages
  std::unordered_map<WCHAR, std::uint16_t> back;  // unit -> byte or lead << 8 | trail
};

// Converts one to two bytes with iconv; 0 when they do not form exactly one
// UTF-16 unit.
WCHAR ConvertWithIconv(iconv_t cd, const char* bytes, std::size_t n) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2];
  std::memcpy(in, bytes, n);
  char out[8];
  char* inp = in;
  char* outp = out;
  std::size_t inLeft = n, outLeft = sizeof out;
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
  if (sizeof out - outLeft != 2) return 0;
  return static_cast<WCHAR>(static_cast<BYTE>(out[0]) | (static_cast<BYTE>(out[1]) << 8));
}

std::unique_ptr<PageTable> BuildTable(const PageInfo& info) {
  iconv_t cd = iconv_open("UTF-16LE", info.iconvName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto t = std::make_unique<PageTable>();
  t->info = &info;
  for (auto [first, last] : info.leadRanges) {
    for (unsigned b = first; b <= last; ++b) t->lead[b] = true;
  }
  for (unsigned b = 0; b < 256; ++b) {
    if (t->lead[b]) continue;
    const char c = static_cast<char>(b);
    t->single[b] = b == 0 ? 0 : ConvertWithIconv(cd, &c, 1);
  }
  if (info.id == 1252) {
    // Windows passes the five bytes 1252 leaves undefined through as C1 controls.
    for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) t->single[b] = static_cast<WCHAR>(b);
  }
  if (info.id == 932) {
    // Windows' 932 maps the bytes outside JIS X 0208 to these fixed units.
    t->single[0x80] = 0x0080;
    t->single[0xA0] = 0xF8F0;
    t->single[0xFD] = 0xF8F1;
    t->single[0xFE] = 0xF8F2;
    t->single[0xFF] = 0xF8F3;
  }
  if (!info.leadRanges.empty()) {
    t->pairs.assign(65536, 0);
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (!t->lead[lead]) continue;
      for (unsigned trail = 0x40; trail < 0x100; ++trail) {
        const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        t->pairs[lead << 8 | trail] = ConvertWithIconv(cd, two, 2);
      }
    }
  }
  iconv_close(cd);
  // The reverse table keeps the first (lowest) byte sequence of each unit, so
  // that duplicates in a page (932 has a few) encode as Windows encodes them.
  for (unsigned b = 0; b < 256; ++b) {
    if (t->single[b] != 0 || b == 0) t->back.emplace(t->single[b], static_cast<std::uint16_t>(b));
  }
  for (unsigned v = 0; v < t->pairs.size(); ++v) {
    if (t->pairs[v] != 0) t->back.emplace(t->pairs[v], static_cast<std::uint16_t>(v));
  }
  return t;
}

struct CodePageState {
  std::mutex lock;
  std::map<UINT, std::unique_ptr<PageTable>> tables;
  std::atomic<UINT> acp{1252};
  std::atomic<UINT> oem{437};
};

CodePageState& TheCodePages() {
  static CodePageState* s = new CodePageState;
  return *s;
}

// Tables once built, by the page's place in KnownPages(): every conversion
// asks, so a built table is found with one load instead of a lock.
constexpr std::size_t kMaxKnownPages = 32;
std::array<std::atomic<const PageTable*>, kMaxKnownPages> g_builtTables{};

// The table of a page, built on first use; null for a page the layer lacks.
const PageTable* Table(UINT id) {
  const PageInfo* info = FindPage(id);
  if (info == nullptr) return nullptr;
  const std::size_t place = static_cast<std::size_t>(info - KnownPages().data());
  if (place < kMaxKnownPages) {
    if (const PageTable* built = g_builtTables[place].load(std::memory_order_acquire)) return built;
  }
  CodePageState& s = TheCodePages();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.tables.find(id);
  if (it == s.tables.end()) it = s.tables.emplace(id, BuildTable(*info)).first;
  // Tables live as long as the process: the map never lets one go.
  if (place < kMaxKnownPages) g_builtTables[place].store(it->second.get(), std::memory_order_release);
  return it->second.get();
}

// Best fit for characters a page lacks: Latin letters lose their accents and
// full-width ASCII becomes ASCII, as Windows' best-fit tables do.
}  // namespace

char BaseLetter(WCHAR c) {
  static const char latin1[] = "AAAAAA CEEEEIIIIDNOOOOO OUUUUY  aaaaaa ceeeeiiiidnooooo ouuuuy y";
  static const char latinA[] =
      "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi  JjKk LlLlLlLlLlNnNnNn   OoOoOo  "
      "RrRrRrSsSsSsSsTtTtTt"
      "UuUuUuUuUuUuWwYyYZzZzZz ";
  static_assert(sizeof latin1 == 65 && sizeof latinA == 129);
  char r = ' ';
  if (c >= 0xC0 && c <= 0xFF) r = latin1[c - 0xC0];
  if (c >= 0x100 && c <= 0x17F) r = latinA[c - 0x100];
  if (c >= 0xFF01 && c <= 0xFF5E) r = static_cast<char>(c - 0xFF01 + 0x21);
  return r == ' ' ? 0 : r;
}

namespace {

bool IsHighSurrogate(WCHAR c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(WCHAR c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// UTF-8 -> UTF-16. Each invalid byte becomes U+FFFD; false when strict and
// something was invalid.
bool DecodeUtf8(const BYTE* s, std::size_t n, bool strict, WideString& out) {
  std::size_t i = 0;
  while (i < n) {
    const BYTE b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF)
      extra = 1, cp = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
      extra = 2, cp = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
      extra = 3, cp = b & 0x07, min = 0x10000;
    bool ok = extra > 0;
    std::size_t used = 1;  // the lead byte and the continuation bytes that fit it
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = cp << 6 | (s[i + k] & 0x3F);
      used = static_cast<std::size_t>(k) + 1;
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      ok = false;
      used = 1;  // an overlong form or an encoded surrogate: only the lead is spent
    }
    if (!ok) {
      // One U+FFFD for the broken sequence, then decoding resumes after it.
      if (strict) return false;
      out.push_back(0xFFFD);
      i += used;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<WCHAR>(0xD800 | (cp >> 10)));
      out.push_back(static_cast<WCHAR>(0xDC00 | (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<WCHAR>(cp));
    }
    i += used;
  }
  return true;
}

// UTF-16 -> UTF-8. A lone surrogate becomes U+FFFD; false when strict.
bool EncodeUtf8(const WCHAR* s, std::size_t n, bool strict, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t cp = s[i];
    if (IsHighSurrogate(s[i]) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(s[i]) || IsLowSurrogate(s[i])) {
      if (strict) return false;
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// Page bytes -> UTF-16 through a table; false when strict and a sequence is
// undefined.
bool DecodeTable(const PageTable& t, const BYTE* s, std::size_t n, bool strict, WideString& out) {
  out.reserve(out.size() + n);  // never more characters than bytes
  for (std::size_t i = 0; i < n; ++i) {
    const BYTE b = s[i];
    if (t.lead[b]) {
      const WCHAR c = i + 1 < n ? t.pairs[b << 8 | s[i + 1]] : 0;
      if (c == 0) {
        if (strict) return false;
        out.push_back(t.info->unicodeDefault);
        if (i + 1 < n && s[i + 1] >= 0x40) ++i;  // a trail byte belongs to the bad pair
        continue;
      }
      out.push_back(c);
      ++i;
      continue;
    }
    const WCHAR c = t.single[b];
    if (c == 0 && b != 0) {
      if (strict) return false;
      out.push_back(t.info->unicodeDefault);
      continue;
    }
    out.push_back(c);
  }
  return true;
}

// UTF-16 -> page bytes through a table.
void EncodeTable(const PageTable& t, const WCHAR* s, std::size_t n, bool bestFit,
                 const std::string& defaultChar, bool& usedDefault, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    auto it = t.back.find(s[i]);
    if (it == t.back.end() && bestFit) {
      const char fit = BaseLetter(s[i]);
      if (fit != 0) it = t.back.find(static_cast<WCHAR>(fit));
    }
    if (it == t.back.end()) {
      // A surrogate pair is one character and gets one default character.
      if (IsHighSurrogate(s[i]) && i + 1 < n && IsLowSurrogate(s[i + 1])) ++i;
      out += defaultChar;
      usedDefault = true;
      continue;
    }
    const std::uint16_t v = it->second;
    if (v > 0xFF) out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
  }
}

}  // namespace

UINT ResolveCodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return TheCodePages().acp.load();
    case CP_OEMCP:
      return TheCodePages().oem.load();
    default:
      return codePage;
  }
}

bool IsLeadByteOf(UINT codePage, BYTE b) {
  const PageInfo* info = FindPage(ResolveCodePage(codePage));
  if (info == nullptr) return false;
  for (auto [first, last] : info->leadRanges) {
    if (b >= first && b <= last) return true;
  }
  return false;
}

WideString AnsiToWide(const char* text, int length) {
  if (text == nullptr) return {};
  const std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
  WideString out;
  const UINT cp = ResolveCodePage(CP_ACP);
  if (cp == CP_UTF8) {
    DecodeUtf8(reinterpret_cast<const BYTE*>(text), n, false, out);
  } else if (const PageTable* t = Table(cp)) {
    DecodeTable(*t, reinterpret_cast<const BYTE*>(text), n, false, out);
  }
  return out;
}

std::string WideToAnsi(const WCHAR* text, int length) {
  if (text == nullptr) return {};
  const std::size_t n = length < 0 ? WideLength(text) : static_cast<std::size_t>(length);
  std::string out;
  const UINT cp = ResolveCodePage(CP_ACP);
  bool used = false;
  if (cp == CP_UTF8) {
    EncodeUtf8(text, n, false, out);
  } else if (const PageTable* t = Table(cp)) {
    EncodeTable(*t, text, n, true, "?", used, out);
  }
  return out;
}

namespace testing {

bool SetAnsiCodePage(UINT acp, UINT oem) {
  if (acp != CP_UTF8 && Table(acp) == nullptr) return false;
  if (oem == 0) {
    oem = FindPage(acp) != nullptr && !FindPage(acp)->leadRanges.empty() ? acp : 437;
  }
  if (oem != CP_UTF8 && Table(oem) == nullptr) return false;
  TheCodePages().acp = acp;
  TheCodePages().oem = oem;
  return true;
}

}  // namespace testing
}  // namespace platform

using platform::WideString;

extern "C" {

UINT WINAPI GetACP(void) {
  return platform::ResolveCodePage(CP_ACP);
}
UINT WINAPI GetOEMCP(void) {
  return platform::ResolveCodePage(CP_OEMCP);
}

BOOL WINAPI IsValidCodePage(UINT CodePage) {
  if (CodePage == CP_UTF8) return TRUE;
  return platform::Table(CodePage) != nullptr;
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  return platform::IsLeadByteOf(CodePage, TestChar) ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) {
  return IsDBCSLeadByteEx(CP_ACP, TestChar);
}

BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
  const UINT cp = platform::ResolveCodePage(CodePage);
  if (lpCPInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(lpCPInfo, 0, sizeof *lpCPInfo);
  if (cp == CP_UTF8) {
    lpCPInfo->MaxCharSize = 4;
    lpCPInfo->DefaultChar[0] = '?';
    return TRUE;
  }
  const platform::PageInfo* info = platform::FindPage(cp);
  if (info == nullptr || platform::Table(cp) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpCPInfo->MaxCharSize = info->leadRanges.empty() ? 1 : 2;
  lpCPInfo->DefaultChar[0] = '?';
  std::size_t k = 0;
  for (auto [first, last] : info->leadRanges) {
    if (k + 2 > MAX_LEADBYTES - 2) break;  // the list ends with a pair of zeros
    lpCPInfo->LeadByte[k++] = first;
    lpCPInfo->LeadByte[k++] = last;
  }
  return TRUE;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cchWideChar < 0 ||
      (lpWideCharStr == nullptr && cchWideChar != 0) ||
      (lpWideCharStr != nullptr && static_cast<const void*>(lpWideCharStr) == lpMultiByteStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT cp = platform::ResolveCodePage(CodePage);
  const bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
  const DWORD allowed = cp == CP_UTF8
                            ? MB_ERR_INVALID_CHARS
                            : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
  if ((dwFlags & ~allowed) != 0 || ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::size_t n =
      cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
  const auto* bytes = reinterpret_cast<const BYTE*>(lpMultiByteStr);
  WideString out;
  bool ok;
  if (cp == CP_UTF8) {
    ok = platform::DecodeUtf8(bytes, n, strict, out);
  } else {
    const platform::PageTable* t = platform::Table(cp);
    if (t == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    ok = platform::DecodeTable(*t, bytes, n, strict, out);
  }
  if (!ok) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (out.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cchWideChar == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<std::size_t>(cchWideChar)) {
    std::memcpy(lpWideCharStr, out.data(), static_cast<std::size_t>(cchWideChar) * sizeof(WCHAR));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(WCHAR));
  return static_cast<int>(out.size());
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  if (lpWideCharStr == nullptr || cchWideChar == 0 || cbMultiByte < 0 ||
      (lpMultiByteStr == nullptr && cbMultiByte != 0) ||
      (lpMultiByteStr != nullptr && static_cast<const void*>(lpMultiByteStr) == lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT cp = platform::ResolveCodePage(CodePage);
  const std::size_t n =
      cchWideChar < 0 ? platform::WideLength(lpWideCharStr) + 1 : static_cast<std::size_t>(cchWideChar);
  std::string out;
  bool usedDefault = false;
  if (cp == CP_UTF8) {
    if (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if ((dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    if (!platform::EncodeUtf8(lpWideCharStr, n, (dwFlags & WC_ERR_INVALID_CHARS) != 0, out)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    const DWORD allowed =
        WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
    if ((dwFlags & ~allowed) != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    const platform::PageTable* t = platform::Table(cp);
    if (t == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The default character is one character of the page: one byte, or a
    // lead byte with its trail.
    std::string defaultChar = "?";
    if (lpDefaultChar != nullptr && lpDefaultChar[0] != 0) {
      const bool twoBytes = t->lead[static_cast<BYTE>(lpDefaultChar[0])] && lpDefaultChar[1] != 0;
      defaultChar =
          twoBytes ? std::string{lpDefaultChar[0], lpDefaultChar[1]} : std::string(1, lpDefaultChar[0]);
    }
    platform::EncodeTable(*t, lpWideCharStr, n, (dwFlags & WC_NO_BEST_FIT_CHARS) == 0, defaultChar,
                          usedDefault, out);
  }
  if (out.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<std::size_t>(cbMultiByte)) {
    std::memcpy(lpMultiByteStr, out.data(), static_cast<std::size_t>(cbMultiByte));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpMultiByteStr, out.data(), out.size());
  return static_cast<int>(out.size());
}

LPSTR WINAPI CharNextExA(WORD CodePage, LPCSTR lpCurrentChar, DWORD) {
  if (lpCurrentChar == nullptr || *lpCurrentChar == 0) return const_cast<LPSTR>(lpCurrentChar);
  if (platform::IsLeadByteOf(CodePage, static_cast<BYTE>(*lpCurrentChar)) && lpCurrentChar[1] != 0) {
    return const_cast<LPSTR>(lpCurrentChar + 2);
  }
  return const_cast<LPSTR>(lpCurrentChar + 1);
}

LPSTR WINAPI CharNextA(LPCSTR lpsz) {
  return CharNextExA(CP_ACP, lpsz, 0);
}

LPSTR WINAPI CharPrevExA(WORD CodePage, LPCSTR lpStart, LPCSTR lpCurrentChar, DWORD) {
  if (lpStart == nullptr || lpCurrentChar == nullptr || lpCurrentChar <= lpStart) {
    return const_cast<LPSTR>(lpStart);
  }
  // Only a walk from the start knows whether a byte is a trail byte.
  LPCSTR p = lpStart;
  for (;;) {
    LPCSTR next = CharNextExA(CodePage, p, 0);
    if (next >= lpCurrentChar || next == p) return const_cast<LPSTR>(p);
    p = next;
  }
}

LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  return CharPrevExA(CP_ACP, lpszStart, lpszCurrent, 0);
}

}  // extern "C"
