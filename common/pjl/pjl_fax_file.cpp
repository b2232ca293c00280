// The fax information file: which paths may be read and deleted, and the read.
#include "pjl/pjl_fax_file.h"

#include <string>

#include "pjl/pjl_internal.h"
#include "stores/settings_blocks.h"

namespace {

WCHAR UpperAscii(WCHAR c) {
  return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c;
}

bool SameFolder(PjlWideText a, PjlWideText b) {
  while (!a.empty() && a.back() == '\\') a.pop_back();
  while (!b.empty() && b.back() == '\\') b.pop_back();
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool IsHexDigit(WCHAR c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A local drive path without parent parts or a second drive or stream colon;
// its folder (without the last backslash) and file name.
bool SplitLocalPath(LPCWSTR pszPath, PjlWideText* pFolder, PjlWideText* pName) {
  if (!PRND_IsLocalDrivePath(pszPath)) return false;
  const PjlWideText path(pszPath);
  if (path.size() >= MAX_PATH || path.find(TEXT("..")) != PjlWideText::npos ||
      path.find(TEXT("\\\\")) != PjlWideText::npos || path.find(':', 2) != PjlWideText::npos ||
      path.find('/') != PjlWideText::npos)
    return false;
  const size_t slash = path.rfind('\\');
  *pFolder = path.substr(0, slash);
  *pName = path.substr(slash + 1);
  return !pName->empty();
}

using FolderQuery = PjlWideText (*)();

PjlWideText TempFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText WindowsFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH + 1);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText SystemFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText CurrentFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, folder);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText SystemTempFolder() {
  PjlWideText folder = WindowsFolder();
  return folder.empty() ? folder : folder + TEXT("\\Temp");
}

bool InFolders(const PjlWideText& folder, const FolderQuery* pQueries, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (SameFolder(folder, pQueries[i]())) return true;
  return false;
}

// Reads at most PJL_FAX_FILE_LIMIT bytes of the file, then closes and deletes it.
bool ReadAndDelete(LPCWSTR pszPath, std::string* pText) {
  HANDLE file = CreateFileW(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  pText->assign(PJL_FAX_FILE_LIMIT, '\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, pText->data(), PJL_FAX_FILE_LIMIT, &read, nullptr);
  CloseHandle(file);
  pText->resize(ok ? read : 0);
  const size_t zero = pText->find('\0');
  if (zero != std::string::npos) pText->resize(zero);
  DeleteFileW(pszPath);
  return ok != FALSE;
}

}  // namespace

BOOL PJL_IsDriverTempPath(LPCWSTR pszPath, LPCWSTR pszPrefix) {
  PjlWideText folder;
  PjlWideText name;
  if (pszPrefix == nullptr || !SplitLocalPath(pszPath, &folder, &name)) return FALSE;
  const PjlWideText prefix(pszPrefix);
  if (name.size() < prefix.size() + 5) return FALSE;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (UpperAscii(name[i]) != UpperAscii(prefix[i])) return FALSE;
  const size_t digits = name.size() - prefix.size() - 4;
  if (digits < 1 || digits > 4) return FALSE;
  for (size_t i = 0; i < digits; ++i)
    if (!IsHexDigit(name[prefix.size() + i])) return FALSE;
  const PjlWideText extension = name.substr(name.size() - 4);
  if (!SameFolder(extension, TEXT(".tmp"))) return FALSE;
  static constexpr FolderQuery kTempNameFolders[] = {TempFolder, WindowsFolder, SystemFolder, CurrentFolder};
  return InFolders(folder, kTempNameFolders, 4);
}

BOOL PJL_IsTemporaryFolderPath(LPCWSTR pszPath) {
  PjlWideText folder;
  PjlWideText name;
  if (!SplitLocalPath(pszPath, &folder, &name)) return FALSE;
  static constexpr FolderQuery kTempFolders[] = {TempFolder, SystemTempFolder};
  return InFolders(folder, kTempFolders, 2);
}

BOOL PJL_IsRegularFile(LPCWSTR pszPath) {
  const DWORD attributes = GetFileAttributesW(pszPath);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

INT PJL_AppendFaxInfoFile(const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  LPCWSTR oneTime = PjlSettingText(pJob, PJLSET_FAX_INFO_ONCE);
  bool allowed = false;
  LPCWSTR path = nullptr;
  if (oneTime != nullptr && oneTime[0] != 0) {
    path = oneTime;
    allowed = PJL_IsTemporaryFolderPath(path);
  } else {
    path = PjlSettingText(pJob, PJLSET_FAX_INFO_FILE);
    allowed = path != nullptr && PJL_IsDriverTempPath(path, TEXT("ZQF"));
  }
  if (!allowed || !PJL_IsRegularFile(path)) return 0;
  // The path lives in the settings buffer: keep a copy, deleting comes last.
  const PjlWideText copy(path);
  std::string text;
  if (!ReadAndDelete(copy.c_str(), &text) || text.empty()) return 0;
  return PJL_AppendAnsi(text.c_str(), pOut, cbRoom);
}
