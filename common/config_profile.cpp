// Profile readers shared by the override table, the device-mode policies and
// the trace log: whole sections read once, then searched line by line.
#include "config_file.h"

namespace {

// Largest file the readers take: its size in characters, plus the list's
// terminators, must stay far from overflowing the buffer size.
constexpr DWORD kMaxFileBytes = 0x10000000;

// The file's size in bytes; FALSE when it does not exist, is a folder or is
// too large to read.
BOOL GetProfileFileSize(LPCWSTR pszPath, DWORD* pcbFile) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (pszPath == nullptr || !GetFileAttributesExW(pszPath, GetFileExInfoStandard, &data)) return FALSE;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FALSE;
  if (data.nFileSizeHigh != 0 || data.nFileSizeLow >= kMaxFileBytes) return FALSE;
  *pcbFile = data.nFileSizeLow;
  return TRUE;
}

// Reads a list from the file into a buffer of as many characters as the file
// has bytes, with room for the terminators a last line without a line break
// needs: the section names (no section given) or one section's lines. Null
// when the file is missing or the list is empty.
LPWSTR ReadList(LPCWSTR pszPath, LPCWSTR pszSection) {
  DWORD cbFile = 0;
  if (!GetProfileFileSize(pszPath, &cbFile)) return nullptr;
  const DWORD chars = cbFile + 2;
  auto* list = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
  if (list == nullptr) return nullptr;
  const DWORD read = pszSection == nullptr ? GetPrivateProfileSectionNamesW(list, chars, pszPath)
                                           : GetPrivateProfileSectionW(pszSection, list, chars, pszPath);
  if (read == 0) {
    GlobalFree(list);
    return nullptr;
  }
  return list;
}

// TRUE when the line starts with the key, compared without case.
BOOL StartsWithKey(LPCWSTR pszLine, int cchLine, LPCWSTR pszKey, int cchKey) {
  if (cchLine <= cchKey) return FALSE;
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, pszLine, cchKey, pszKey, cchKey) == CSTR_EQUAL;
}

LPWSTR NewCopy(LPCWSTR pszText) {
  const int chars = lstrlenW(pszText);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(chars) + 1) * sizeof(WCHAR)));
  if (copy != nullptr) lstrcpynW(copy, pszText, chars + 1);
  return copy;
}

}  // namespace

BOOL CFG_FileExists(LPCWSTR pszPath) {
  DWORD cb = 0;
  return GetProfileFileSize(pszPath, &cb);
}

BOOL CFG_HasSection(LPCWSTR pszPath, LPCWSTR pszSection) {
  if (pszSection == nullptr) return FALSE;
  LPWSTR names = ReadList(pszPath, nullptr);
  if (names == nullptr) return FALSE;
  BOOL found = FALSE;
  for (LPCWSTR name = names; *name != 0 && !found; name += lstrlenW(name) + 1) {
    found = lstrcmpiW(name, pszSection) == 0;
  }
  GlobalFree(names);
  return found;
}

LPWSTR CFG_ReadSection(LPCWSTR pszPath, LPCWSTR pszSection) {
  return pszSection != nullptr ? ReadList(pszPath, pszSection) : nullptr;
}

INT CFG_FindKeyOccurrence(INT nFirstLine, BOOL fLastWins, LPCWSTR pszSectionText, LPCWSTR pszKey,
                          LPWSTR* ppszValue) {
  if (nFirstLine <= 0 || pszSectionText == nullptr || pszKey == nullptr || ppszValue == nullptr ||
      *ppszValue != nullptr)
    return 0;
  const int cchKey = lstrlenW(pszKey);
  if (cchKey == 0 || cchKey > CFG_MAX_KEY) return 0;
  INT found = 0;
  LPCWSTR value = nullptr;
  INT number = 1;
  for (LPCWSTR line = pszSectionText; *line != 0; ++number) {
    const int cchLine = lstrlenW(line);
    if (number >= nFirstLine && StartsWithKey(line, cchLine, pszKey, cchKey)) {
      found = number;
      value = line + cchKey;
      if (!fLastWins) break;
    }
    line += cchLine + 1;
  }
  if (found == 0) return 0;
  *ppszValue = NewCopy(value);
  return *ppszValue != nullptr ? found : 0;
}

BOOL CFG_FindKeyValue(LPCWSTR pszSectionText, LPCWSTR pszKey, LPWSTR pszValue) {
  if (pszValue == nullptr) return FALSE;
  pszValue[0] = 0;
  LPWSTR value = nullptr;
  if (CFG_FindKeyOccurrence(1, FALSE, pszSectionText, pszKey, &value) == 0) return FALSE;
  const int chars = lstrlenW(value);
  lstrcpynW(pszValue, value, (chars <= CFG_MAX_VALUE ? chars : CFG_CUT_VALUE) + 1);
  GlobalFree(value);
  return TRUE;
}
