// Profile (INI) files with the rules of the Windows profile functions:
// section and key names compared without case, names and values trimmed,
// one pair of enclosing quotes removed, the first of duplicate sections or
// keys wins, lists NUL-separated and ended by an empty string, and the
// buffer-size truncation and return values Windows gives.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "../failure_injection.h"
#include "ansi.h"
#include "paths.h"

namespace platform::storage {
namespace {

// Answers each profile call from a fresh read of the file, with nothing cached between calls.
// ProfilePath turns the Windows name into a Linux path, Load decodes the bytes into lines,
// FindSection and PairOf search those lines, and CopyList or CopyText fits the answer to the
// caller's buffer. A write loads the same way, edits the line vector and saves the whole file in
// the encoding it was found in. The integer, section-name and ANSI calls go through
// GetPrivateProfileStringW and so share its injected failures.
enum class Encoding { kAnsi, kUtf16, kUtf8 };

// `exists` tells a missing file from an empty one. `encoding` is what Load found, so Save can
// write the same form back; for a missing file it stays kAnsi, so a new file is ANSI.
struct ProfileFile {
  Encoding encoding = Encoding::kAnsi;
  std::vector<WString> lines;
  bool exists = false;
};

// Readers hold it too while they load, because Save truncates the file before writing and a reader
// in between would see it empty or cut short.
std::mutex g_profileLock;  // one writer at a time per process

WString Trim(WStringView s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r')) --e;
  return WString(s.substr(b, e - b));
}

// The Linux path of a profile file: a bare name lives in the Windows folder.
std::optional<std::string> ProfilePath(LPCWSTR fileName) {
  if (fileName == nullptr || *fileName == 0) return std::nullopt;
  WString name(fileName);
  // A name with a separator or colon is used as it stands: "app.ini" is looked up in the Windows
  // folder, ".\app.ini" goes to MapPath unchanged.
  if (name.find_first_of(u"\\/:") == WString::npos) name = WindowsDirectory() + u"\\" + name;
  DWORD error = 0;
  return MapPath(name.c_str(), &error);
}

ProfileFile Load(const std::string& path) {
  ProfileFile f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  f.exists = true;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WString text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    f.encoding = Encoding::kUtf16;
    // Low byte first: 42 04 gives 0x0442. The `i + 1` bound drops an odd last byte instead of
    // reading past the end.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<WCHAR>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    f.encoding = Encoding::kUtf8;
    text = FromUtf8(std::string_view(bytes).substr(3));
  } else {
    text = FromAnsiBytes(bytes.data(), bytes.size());
  }
  std::size_t pos = 0;
  // "a\r\nb\r\n" gives "a" and "b". After the last LF an empty rest remains and is dropped, or
  // each load and save would add a blank line; blank lines inside the file are kept.
  while (pos <= text.size()) {
    std::size_t end = text.find(u'\n', pos);
    if (end == WString::npos) end = text.size();
    WString line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (!(end == text.size() && line.empty())) f.lines.push_back(line);
    pos = end + 1;
  }
  return f;
}

// Line ends become CR LF even if the file had bare LF. The byte order mark is not part of the
// lines and must be put back here, or the next Load would take the text for ANSI.
bool Save(const std::string& path, const ProfileFile& f) {
  WString text;
  for (const WString& line : f.lines) text += line + u"\r\n";
  std::string bytes;
  if (f.encoding == Encoding::kUtf16) {
    bytes = "\xFF\xFE";
    for (WCHAR c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
  } else if (f.encoding == Encoding::kUtf8) {
    bytes = "\xEF\xBB\xBF" + ToUtf8(text);
  } else {
    bytes = ToAnsi(text);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The section name of a "[name]" line, or nothing.
std::optional<WString> SectionOf(const WString& line) {
  const WString t = Trim(line);
  if (t.size() < 2 || t[0] != u'[') return std::nullopt;
  // The first closing bracket ends the name and the rest is ignored: "[ Fonts ] x" gives "Fonts".
  // "[]" is a header too, with an empty name.
  const std::size_t close = t.find(u']');
  if (close == WString::npos) return std::nullopt;
  return Trim(WStringView(t).substr(1, close - 1));
}

bool IsComment(const WString& line) {
  const WString t = Trim(line);
  return t.empty() || t[0] == u';';
}

// Splits "key=value" into trimmed parts; a line without '=' is no pair.
bool PairOf(const WString& line, WString& key, WString& value) {
  // Only the first equals sign splits: "a = b=c" gives "a" and "b=c". Quotes stay in the value
  // until a caller uses Unquote.
  const std::size_t eq = line.find(u'=');
  if (eq == WString::npos) return false;
  key = Trim(WStringView(line).substr(0, eq));
  value = Trim(WStringView(line).substr(eq + 1));
  return true;
}

// Both ends must carry the same quote character, and the size test keeps a lone quote from passing
// as a pair.
WString Unquote(const WString& v) {
  if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

// Line range [begin, end) of the first section of that name (end = next header).
bool FindSection(const ProfileFile& f, const WString& name, std::size_t& begin, std::size_t& end) {
  const WString wanted = Trim(name);
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    std::optional<WString> s = SectionOf(f.lines[i]);
    if (!s || !EqualNoCase(*s, wanted)) continue;
    // The header itself is at begin - 1, which the section delete relies on. Two headers in a row
    // give begin == end, an empty range.
    begin = i + 1;
    end = begin;
    while (end < f.lines.size() && !SectionOf(f.lines[end])) ++end;
    return true;
  }
  return false;
}

// Copies a list of strings as NUL-separated text ended by an empty string.
// When it does not fit, the list is cut and ends in two NULs; the answer is
// then the buffer size less two, as Windows answers.
DWORD CopyList(const std::vector<WString>& items, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  WString joined;
  for (const WString& item : items) {
    joined += item;
    joined.push_back(0);
  }
  joined.push_back(0);
  // With "a" and "bc", joined is a, NUL, b, c, NUL, NUL. Size 6 fits and answers 5, the last NUL
  // not counted. Size 5 copies a, NUL, b, adds two NULs and answers 3.
  if (joined.size() <= size) {
    std::copy(joined.begin(), joined.end(), buffer);
    return static_cast<DWORD>(joined.size() - 1);
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::copy(joined.begin(), joined.begin() + (size - 2), buffer);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

// Copies one string, cut to the buffer; answers the characters copied.
DWORD CopyText(const WString& text, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  // Size 0 was turned away above, so size - 1 cannot wrap. "hello" into a buffer of 4 copies "hel"
  // plus the NUL and answers 3.
  const DWORD n = text.size() < size - 1 ? static_cast<DWORD>(text.size()) : size - 1;
  std::copy(text.begin(), text.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

}  // namespace
}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

// A null section lists the sections, a null key lists the section's keys, otherwise one value is
// read. A missing file sets the last error but the lookup goes on, ending in an empty list or the
// default.
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  if (platform::ShouldFail("GetPrivateProfileStringW")) {
    if (lpReturnedString != nullptr && nSize > 0) lpReturnedString[0] = 0;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The default loses its trailing blanks, as on Windows.
  WString fallback = lpDefault != nullptr ? WString(lpDefault) : WString();
  while (!fallback.empty() && fallback.back() == u' ') fallback.pop_back();
  std::optional<std::string> path = ProfilePath(lpFileName);
  ProfileFile f;
  {
    std::lock_guard<std::mutex> guard(g_profileLock);
    if (path) f = Load(*path);
  }
  if (!f.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  if (lpAppName == nullptr) {
    std::vector<WString> names;
    for (const WString& line : f.lines) {
      if (std::optional<WString> s = SectionOf(line)) names.push_back(*s);
    }
    return CopyList(names, lpReturnedString, nSize);
  }
  std::size_t begin = 0, end = 0;
  const bool found = FindSection(f, lpAppName, begin, end);
  if (lpKeyName == nullptr) {
    std::vector<WString> keys;
    if (found) {
      for (std::size_t i = begin; i < end; ++i) {
        WString key, value;
        if (!IsComment(f.lines[i]) && PairOf(f.lines[i], key, value)) keys.push_back(key);
      }
    }
    return CopyList(keys, lpReturnedString, nSize);
  }
  if (found) {
    const WString wanted = Trim(lpKeyName);
    for (std::size_t i = begin; i < end; ++i) {
      WString key, value;
      if (!IsComment(f.lines[i]) && PairOf(f.lines[i], key, value) && EqualNoCase(key, wanted)) {
        // A key present with an empty value answers the empty string, not the default.
        return CopyText(Unquote(value), lpReturnedString, nSize);
      }
    }
  }
  return CopyText(fallback, lpReturnedString, nSize);
}

// nDefault is for null names and for a missing file, section or key. A value that is there but
// holds no number gives 0, and "12abc" gives 12.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  if (lpAppName == nullptr || lpKeyName == nullptr) return static_cast<UINT>(nDefault);
  WCHAR buffer[64];
  const WCHAR marker[] = u"\x01";  // a default no file can hold tells "missing" apart
  GetPrivateProfileStringW(lpAppName, lpKeyName, marker, buffer, 64, lpFileName);
  if (buffer[0] == 0x01 && buffer[1] == 0) return static_cast<UINT>(nDefault);
  // Leading blanks, an optional sign, then decimal digits or "0x" and hex digits.
  std::string ascii;
  for (const WCHAR* p = buffer; *p != 0; ++p) ascii.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  const char* s = ascii.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  unsigned long long value = 0;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    value = std::strtoull(s + 2, nullptr, 16);
  } else {
    value = std::strtoull(s, nullptr, 10);
  }
  // Only the low 32 bits are kept. "-0x10" parses to 16 and returns 0xFFFFFFF0, which reads as -16
  // once cast to INT.
  const UINT v = static_cast<UINT>(value);
  return negative ? 0u - v : v;
}

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                       LPCWSTR lpFileName) {
  if (lpAppName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::string> path = ProfilePath(lpFileName);
  ProfileFile f;
  {
    std::lock_guard<std::mutex> guard(g_profileLock);
    if (path) f = Load(*path);
  }
  std::vector<WString> lines;
  std::size_t begin = 0, end = 0;
  if (FindSection(f, lpAppName, begin, end)) {
    for (std::size_t i = begin; i < end; ++i) {
      if (IsComment(f.lines[i])) continue;
      WString key, value;
      // Pairs lose the blanks around the equals sign but keep their quotes; a line without an
      // equals sign is returned trimmed.
      lines.push_back(PairOf(f.lines[i], key, value) ? key + u"=" + value : Trim(f.lines[i]));
    }
  }
  return CopyList(lines, lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                       LPCWSTR lpFileName) {
  if (platform::ShouldFail("WritePrivateProfileStringW")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (lpAppName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::string> path = ProfilePath(lpFileName);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Held from Load to Save: otherwise two threads could load the same lines and the later Save
  // would undo the other's change.
  std::lock_guard<std::mutex> guard(g_profileLock);
  ProfileFile f = Load(*path);
  std::size_t begin = 0, end = 0;
  const bool found = FindSection(f, lpAppName, begin, end);
  // Only the first section of that name goes; a later duplicate then becomes the one lookups find.
  if (lpKeyName == nullptr) {
    // No key: the whole section goes.
    if (found)
      f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(begin - 1),
                    f.lines.begin() + static_cast<std::ptrdiff_t>(end));
  } else {
    const WString wanted = Trim(lpKeyName);
    std::optional<std::size_t> at;
    if (found) {
      for (std::size_t i = begin; i < end; ++i) {
        WString key, value;
        if (!IsComment(f.lines[i]) && PairOf(f.lines[i], key, value) && EqualNoCase(key, wanted)) {
          at = i;
          break;
        }
      }
    }
    if (lpString == nullptr) {
      if (at) f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(*at));
    } else {
      const WString line = wanted + u"=" + WString(lpString);
      if (at) {
        // The whole line is replaced, so the key takes the caller's spelling.
        f.lines[*at] = line;
      } else if (found) {
        // After the section's last pair, before trailing blank lines.
        std::size_t insert = end;
        while (insert > begin && Trim(f.lines[insert - 1]).empty()) --insert;
        // With the header, "a=1" and a blank line at 0 to 2, end is 3; the scan steps back to 2
        // and the pair lands directly under "a=1".
        f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
      } else {
        f.lines.push_back(u"[" + Trim(lpAppName) + u"]");
        f.lines.push_back(line);
      }
    }
  }
  if (!Save(*path, f)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (lpReturnedString == nullptr || nSize == 0) return 0;
  std::vector<WCHAR> wide(nSize + 2);
  const DWORD n =
      GetPrivateProfileStringW(Ptr(FromAnsi(lpAppName)), Ptr(FromAnsi(lpKeyName)), Ptr(FromAnsi(lpDefault)),
                               wide.data(), nSize, Ptr(FromAnsi(lpFileName)));
  // Lists keep their inner NULs: convert the n characters and the terminator.
  const std::string ansi = ToAnsi(WStringView(wide.data(), n));
  // A wide character may need more than one ANSI byte, so the converted text is measured again.
  const DWORD copied = ansi.size() < nSize ? static_cast<DWORD>(ansi.size()) : nSize - 1;
  std::copy(ansi.begin(), ansi.begin() + copied, lpReturnedString);
  lpReturnedString[copied] = 0;
  // A cut list needs its second NUL: with nSize 5 and the names "a" and "bc" the wide call answers
  // 3, so the NULs go to index 3 and 4.
  if ((lpAppName == nullptr || lpKeyName == nullptr) && copied + 1 < nSize) lpReturnedString[copied + 1] = 0;
  return copied;
}

}  // extern "C"
