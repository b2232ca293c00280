// The system's folders inside the drive mapping, the current directory and
// temporary file names.
#include <sys/stat.h>
#include <unistd.h>

#include <shlobj.h>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "../failure_injection.h"
#include "paths.h"

using namespace platform::storage;

namespace {

// Copies a folder by the convention of GetWindowsDirectoryW and friends.
UINT CopyFolder(const WString& folder, LPWSTR buffer, UINT size) {
  return CopyOutPath(folder, buffer, size);
}

// False also when the path cannot be mapped; the mapping error is dropped, so callers choose their
// own. stat follows links, so a link to a folder counts as one.
bool IsFolder(const WString& windowsPath) {
  DWORD error = 0;
  std::optional<std::string> linux = MapPath(windowsPath.c_str(), &error);
  struct stat st {};
  return linux && stat(linux->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Shared by all threads of the process; the atomic increment hands each attempt its own count.
std::atomic<unsigned> g_nextUnique{0};

}  // namespace

extern "C" {

UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return CopyFolder(WindowsDirectory(), lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return CopyFolder(SystemDirectory(), lpBuffer, uSize);
}

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  if (platform::ShouldFail("GetTempPathW")) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  // The added separator lets callers append a file name directly.
  return CopyOutPath(TempDirectory() + u"\\", lpBuffer, nBufferLength);
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return CopyOutPath(CurrentDirectory(), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  DWORD error = 0;
  if (lpPathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<WindowsPath> parsed = ParseWindowsPath(lpPathName, &error);
  if (!parsed) {
    SetLastError(error);
    return FALSE;
  }
  const WString full = parsed->Full();
  if (!IsFolder(full)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Reached only after the checks, so a failed call keeps the old directory. An empty rest is a
  // drive root and is stored as Full() gives it; otherwise root and rest are joined by one
  // backslash.
  SetCurrentDirectoryPath(parsed->rest.empty() ? full : parsed->root + u"\\" + parsed->rest);
  return TRUE;
}

// Works in two ways: a nonzero uUnique only builds the name, without creating or checking the
// file, while zero searches for a free number and creates the file to claim it. lpTempFileName has
// no size argument and must have room for MAX_PATH characters.
UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                             LPWSTR lpTempFileName) {
  if (lpPathName == nullptr || lpTempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::ShouldFail("GetTempFileNameW")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  WString folder(lpPathName);
  if (folder.empty() || !IsFolder(folder)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // back() needs a non-empty string, which the check above ensures.
  if (folder.back() != u'\\' && folder.back() != u'/') folder.push_back(u'\\');
  const WString prefix = WString(lpPrefixString != nullptr ? lpPrefixString : u"").substr(0, 3);
  auto nameOf = [&](UINT unique) {
    // The mask leaves at most four hex digits, so they fit with their terminator: 0x1ABCD gives
    // "ABCD".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", unique & 0xFFFFu);
    return folder + prefix + Widen(hex) + u".tmp";
  };
  // The 8 stands for four hex digits and ".tmp". A folder of 248 and a prefix of 3 give 259, which
  // still leaves room for the terminator; one more is refused.
  if (folder.size() + prefix.size() + 8 >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (uUnique != 0) {
    const WString name = nameOf(uUnique);
    std::copy(name.begin(), name.end(), lpTempFileName);
    lpTempFileName[name.size()] = 0;
    return uUnique & 0xFFFFu;
  }
  // Windows starts from its tick count; any start works as long as an existing
  // name is skipped and the file is created, so that the name stays ours.
  unsigned start = g_nextUnique.load();
  // Spreads the first number by process, so that processes sharing a folder tend not to try the
  // same names. Process 10 gives 79190, which the mask below cuts to 0x3556.
  if (start == 0) start = static_cast<unsigned>(getpid()) * 7919u;
  for (unsigned attempt = 0; attempt < 0xFFFFu; ++attempt) {
    const UINT unique = ((g_nextUnique.fetch_add(1) + start) & 0xFFFFu);
    // Zero is the failure result, so it cannot serve as a number.
    if (unique == 0) continue;
    const WString name = nameOf(unique);
    // CREATE_NEW makes the test for an existing file and the creation one request; a separate test
    // would let another process take the name in between.
    HANDLE h =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      // Only the handle goes; the empty file stays to hold the name, and removing it is up to the
      // caller.
      CloseHandle(h);
      std::copy(name.begin(), name.end(), lpTempFileName);
      lpTempFileName[name.size()] = 0;
      SetLastError(ERROR_SUCCESS);
      return unique;
    }
    // Only a taken name is worth another number. Other errors would likely repeat, so
    // CreateFileW's last error is left for the caller.
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

HRESULT WINAPI SHGetFolderPathW(HWND /*hwnd*/, int csidl, HANDLE /*hToken*/, DWORD /*dwFlags*/,
                                LPWSTR pszPath) {
  if (pszPath == nullptr) return E_INVALIDARG;
  if (platform::ShouldFail("SHGetFolderPathW")) return E_FAIL;
  WString folder;
  // Only the create flag is masked out; other flag bits stay in the value and end in the default
  // case.
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_PERSONAL:
      folder = PersonalDirectory();
      break;
    case CSIDL_APPDATA:
      folder = AppDataDirectory();
      break;
    case CSIDL_LOCAL_APPDATA:
      folder = LocalAppDataDirectory();
      break;
    case CSIDL_COMMON_APPDATA:
      folder = CommonAppDataDirectory();
      break;
    case CSIDL_WINDOWS:
      folder = WindowsDirectory();
      break;
    case CSIDL_SYSTEM:
      folder = SystemDirectory();
      break;
    case CSIDL_PROGRAM_FILES:
      folder = ProgramFilesDirectory();
      break;
    case CSIDL_COMMON_DOCUMENTS:
      folder = CommonDocumentsDirectory();
      break;
    default:
      return E_INVALIDARG;
  }
  if (!IsFolder(folder)) {
    if (!(csidl & CSIDL_FLAG_CREATE))
      return static_cast<HRESULT>(0x80070002u);  // the Win32 error as an HRESULT
    DWORD error = 0;
    std::optional<std::string> linux = MapPath(folder.c_str(), &error);
    std::error_code ec;
    if (!linux) return E_FAIL;
    // Creates missing parents too. The error_code form reports failure without throwing, and ec
    // can be ignored because the folder test that follows decides, even if another process made
    // the folder first.
    std::filesystem::create_directories(*linux, ec);
    if (!IsFolder(folder)) return E_FAIL;
  }
  // pszPath comes without a size, so the limit is the customary MAX_PATH buffer, terminator
  // included.
  if (folder.size() >= MAX_PATH) return E_FAIL;
  std::copy(folder.begin(), folder.end(), pszPath);
  pszPath[folder.size()] = 0;
  return S_OK;
}

}  // extern "C"
