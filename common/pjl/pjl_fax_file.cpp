// The fax information file: which paths may be read and deleted, and the read.
#include "pjl/pjl_fax_file.h"

#include <string>

#include "pjl/pjl_internal.h"
#include "stores/settings_blocks.h"

namespace {

// Folds only a to z, so other letters must match exactly. The folder, prefix and extension
// comparisons all go through it.
WCHAR FaxPathUpper(WCHAR c) {
  return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c;
}

// Trailing backslashes go from both sides first, because GetTempPathW returns its folder with one
// while FaxPathSplit cuts it off. Both texts are copies, so the callers' strings stay as they
// were.
bool FaxPathSameFolder(PjlWideText a, PjlWideText b) {
  while (!a.empty() && a.back() == '\\') a.pop_back();
  while (!b.empty() && b.back() == '\\') b.pop_back();
  // An empty text matches nothing, not even another empty one. A folder query that fails returns
  // an empty text, so it can never approve a path.
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FaxPathUpper(a[i]) != FaxPathUpper(b[i])) return false;
  return true;
}

bool FaxNameHexDigit(WCHAR c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A local drive path without parent parts or a second drive or stream colon;
// its folder (without the last backslash) and file name.
bool FaxPathSplit(LPCWSTR pszPath, PjlWideText* pFolder, PjlWideText* pName) {
  if (!PRND_IsLocalDrivePath(pszPath)) return false;
  const PjlWideText path(pszPath);
  // The colon search starts at index 2 to pass over the drive's own colon at index 1, so
  // "C:\T\a.tmp:x" is refused for its second colon.
  if (path.size() >= MAX_PATH || path.find(TEXT("..")) != PjlWideText::npos ||
      path.find(TEXT("\\\\")) != PjlWideText::npos || path.find(':', 2) != PjlWideText::npos ||
      path.find('/') != PjlWideText::npos)
    return false;
  const size_t slash = path.rfind('\\');
  *pFolder = path.substr(0, slash);
  *pName = path.substr(slash + 1);
  return !pName->empty();
}

using FaxFolderQuery = PjlWideText (*)();

// A length of 0 is a failure and one above MAX_PATH means the folder did not fit. Both give an
// empty text, which matches no path; the Windows, system and current folder queries keep the same
// rule.
PjlWideText FaxTempFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText FaxWindowsFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH + 1);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText FaxSystemFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText FaxCurrentFolder() {
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, folder);
  return length != 0 && length <= MAX_PATH ? PjlWideText(folder) : PjlWideText();
}
PjlWideText FaxSystemTempFolder() {
  PjlWideText folder = FaxWindowsFolder();
  // A failed Windows folder query stays empty here, since adding the suffix would turn it into a
  // text that can be compared.
  return folder.empty() ? folder : folder + TEXT("\\Temp");
}

// The folders are asked for anew on each call, so a changed current or temporary folder counts at
// once. The search ends at the first match.
bool FaxInFolders(const PjlWideText& folder, const FaxFolderQuery* pQueries, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (FaxPathSameFolder(folder, pQueries[i]())) return true;
  return false;
}

// Reads at most PJL_FAX_FILE_LIMIT bytes of the file, then closes and deletes it.
bool FaxReadAndDelete(LPCWSTR pszPath, std::string* pText) {
  // Share mode 0 keeps other openers out for as long as the text is being read.
  HANDLE file = PJL_OpenRegularFile(pszPath, GENERIC_READ, 0, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return false;
  pText->assign(PJL_FAX_FILE_LIMIT, '\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, pText->data(), PJL_FAX_FILE_LIMIT, &read, nullptr);
  CloseHandle(file);
  pText->resize(ok ? read : 0);
  // The text ends at its first zero byte, because PJL_AppendAnsi later receives it as a C string.
  const size_t zero = pText->find('\0');
  if (zero != std::string::npos) pText->resize(zero);
  // Deleting has to follow CloseHandle, as the handle was opened without delete sharing. The file
  // also goes when the read failed or it was longer than the limit: of 12000 bytes the first 9600
  // are kept and the rest are lost.
  DeleteFileW(pszPath);
  return ok != FALSE;
}

}  // namespace

BOOL PJL_IsDriverTempPath(LPCWSTR pszPath, LPCWSTR pszPrefix) {
  PjlWideText folder;
  PjlWideText name;
  if (pszPrefix == nullptr || !FaxPathSplit(pszPath, &folder, &name)) return FALSE;
  const PjlWideText prefix(pszPrefix);
  // The shortest name is the prefix, one digit and four characters of extension: "ZQF1.tmp" has 3
  // + 5 = 8. This check also keeps the unsigned subtraction for the digit count from wrapping.
  if (name.size() < prefix.size() + 5) return FALSE;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FaxPathUpper(name[i]) != FaxPathUpper(prefix[i])) return FALSE;
  // For "ZQF1A.tmp" this gives 9 - 3 - 4 = 2 digits.
  const size_t digits = name.size() - prefix.size() - 4;
  if (digits < 1 || digits > 4) return FALSE;
  for (size_t i = 0; i < digits; ++i)
    if (!FaxNameHexDigit(name[prefix.size() + i])) return FALSE;
  const PjlWideText extension = name.substr(name.size() - 4);
  if (!FaxPathSameFolder(extension, TEXT(".tmp"))) return FALSE;
  static constexpr FaxFolderQuery kTempNameFolders[] = {FaxTempFolder, FaxWindowsFolder, FaxSystemFolder, FaxCurrentFolder};
  return FaxInFolders(folder, kTempNameFolders, 4);
}

BOOL PJL_IsTemporaryFolderPath(LPCWSTR pszPath) {
  PjlWideText folder;
  PjlWideText name;
  if (!FaxPathSplit(pszPath, &folder, &name)) return FALSE;
  static constexpr FaxFolderQuery kTempFolders[] = {FaxTempFolder, FaxSystemTempFolder};
  return FaxInFolders(folder, kTempFolders, 2);
}

BOOL PJL_IsRegularFile(LPCWSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  const DWORD attributes = GetFileAttributesW(pszPath);
  constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotAFile) == 0;
}

HANDLE PJL_OpenRegularFile(LPCWSTR pszPath, DWORD dwAccess, DWORD dwShare, DWORD dwFlags) {
  if (!PJL_IsRegularFile(pszPath)) return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileW(pszPath, dwAccess, dwShare, nullptr, OPEN_EXISTING, dwFlags, nullptr);
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

INT PJL_AppendFaxInfoFile(const PjlHeaderContext* pJob, char* pOut, INT cbRoom) {
  LPCWSTR oneTime = PjlSettingText(pJob, PJLSET_FAX_INFO_ONCE);
  bool allowed = false;
  LPCWSTR path = nullptr;
  // A one-time path that is not empty decides alone: when it is refused, the other setting is not
  // tried.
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
  // A file that cannot be read or has no text adds nothing and does not fail the header.
  if (!FaxReadAndDelete(copy.c_str(), &text) || text.empty()) return 0;
  return PJL_AppendAnsi(text.c_str(), pOut, cbRoom);
}
