// Folder creation before a form file is written.
#include "output/create_directory.h"

namespace {

constexpr int kFolderTextCapacity = 512;
constexpr WCHAR kYenSign = 0x00A5;

bool IsFolderSeparator(WCHAR c) {
  return c == TEXT('\\') || c == TEXT('/') || c == kYenSign;
}

bool IsDriveLetter(WCHAR c) {
  return (c >= TEXT('A') && c <= TEXT('Z')) || (c >= TEXT('a') && c <= TEXT('z'));
}

// Tells the user that a folder could not be made. True for OK; false for any
// other answer and when the texts cannot be loaded (no box then).
bool ShowFolderRefused(HMODULE module) {
  if (module == nullptr) {
    return false;
  }
  WCHAR text[kFolderTextCapacity];
  WCHAR caption[kFolderTextCapacity];
  if (LoadStringW(module, UTIL_IDS_FOLDER_FAILED_TEXT, text, kFolderTextCapacity) <= 0 ||
      LoadStringW(module, UTIL_IDS_FOLDER_FAILED_CAPTION, caption, kFolderTextCapacity) <= 0) {
    return false;
  }
  return MessageBoxW(GetActiveWindow(), text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) == IDOK;
}

// Where the first level of `path` begins: behind a leading separator, a drive
// prefix with its separator, or a network path's server and share.
DWORD FirstLevelStart(LPCWSTR path) {
  if (IsDriveLetter(path[0]) && path[1] == TEXT(':')) {
    return IsFolderSeparator(path[2]) ? 3 : 2;
  }
  if (IsFolderSeparator(path[0]) && IsFolderSeparator(path[1])) {
    DWORD at = 2;
    for (int part = 0; part < 2; ++part) {
      while (path[at] != 0 && !IsFolderSeparator(path[at])) {
        ++at;
      }
      if (path[at] != 0) {
        ++at;
      }
    }
    return at;
  }
  return IsFolderSeparator(path[0]) ? 1 : 0;
}

}  // namespace

INT UTIL_CreateDirectory(HMODULE module, LPCWSTR path) {
  if (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
    return 0;
  }
  return ShowFolderRefused(module) ? UTIL_FOLDER_REFUSED_OK : UTIL_FOLDER_REFUSED_CANCEL;
}

INT UTIL_CreateDirectoryPath(HMODULE module, LPCWSTR path) {
  if (path == nullptr || path[0] == 0) {
    return 0;
  }
  const int length = lstrlenW(path);
  auto* work = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
  if (work == nullptr) {
    return UTIL_CreateDirectory(module, path);
  }
  lstrcpynW(work, path, length + 1);
  const DWORD start = FirstLevelStart(work);
  INT answer = 0;
  for (DWORD at = start; answer == 0 && work[at] != 0; ++at) {
    if (!IsFolderSeparator(work[at])) {
      continue;
    }
    // The path up to this separator.
    const WCHAR separator = work[at];
    work[at] = 0;
    answer = UTIL_CreateDirectory(module, work);
    work[at] = separator;
  }
  // A path that does not end with a separator names a folder too, unless the
  // prefix was all there was.
  if (answer == 0 && start < static_cast<DWORD>(length) && !IsFolderSeparator(work[length - 1])) {
    answer = UTIL_CreateDirectory(module, work);
  }
  GlobalFree(work);
  return answer;
}
