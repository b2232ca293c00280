// File-system and registry tests of the pages.
#include "page_engine/file_helpers.h"

namespace {

// Answers its questions by trying the operation itself: a path counts as a directory if it can be
// made current, and machine-wide registry access exists if a value can be written there. It also
// creates chains of directories and allocates a zeroed block. The directory test briefly changes
// the current directory, which the whole process shares.
constexpr WCHAR kWriteCheckValue[] = TEXT("WriteCheck");
constexpr WCHAR kMachineSoftwareKey[] = TEXT("SOFTWARE");

}  // namespace

BOOL PG_IsDirectory(LPCWSTR pszPath) {
  if (pszPath == nullptr || pszPath[0] == 0) return FALSE;
  WCHAR saved[MAX_PATH + 1] = {};
  const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, saved);
  if (n == 0 || n > MAX_PATH) return FALSE;
  if (!SetCurrentDirectoryW(pszPath)) return FALSE;
  SetCurrentDirectoryW(saved);
  return TRUE;
}

BOOL PG_CreateDirectoryPath(LPCWSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  const INT length = lstrlenW(pszPath);
  if (length == 0 || length >= PG_DIRECTORY_PATH_CHARS) return FALSE;
  WCHAR parent[PG_DIRECTORY_PATH_CHARS] = {};
  INT first = 0;
  while (first < length && pszPath[first] != u'\\') ++first;
  // For C:\a\b the scan starts behind the backslash at index 2, so C:\a is the first parent
  // created and the drive root is not attempted.
  for (INT i = first + 1; i < length; ++i) {
    if (pszPath[i] != u'\\') continue;
    // The count includes the terminator, so exactly the i characters before this backslash are
    // copied.
    lstrcpynW(parent, pszPath, i + 1);
    CreateDirectoryW(parent, nullptr);  // an existing directory is fine
  }
  CreateDirectoryW(pszPath, nullptr);
  return TRUE;
}

BOOL PG_CanWriteMachineRegistry() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMachineSoftwareKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  const DWORD one = 1;
  const BOOL written = RegSetValueExW(key, kWriteCheckValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                                     sizeof(one)) == ERROR_SUCCESS;
  if (written) RegDeleteValueW(key, kWriteCheckValue);
  RegCloseKey(key);
  return written;
}

DefaultSetSlot* PG_AllocDefaultsWork() {
  return static_cast<DefaultSetSlot*>(GlobalAlloc(GPTR, sizeof(DefaultSetSlot) * DEVM_DEFAULT_SET_SLOTS));
}
