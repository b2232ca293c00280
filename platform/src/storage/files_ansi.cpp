// ANSI entry of CreateFile: the name is taken in the process's ANSI code page
// and opened exactly like a wide name, as Windows does for the A functions.
#include <windows.h>

#include <string>

#include "../failure_injection.h"

extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (platform::ShouldFail("CreateFileA")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, lpFileName, -1, nullptr, 0);
  if (length <= 0) {
    return INVALID_HANDLE_VALUE;  // MultiByteToWideChar set the last error
  }
  std::basic_string<WCHAR> wide(static_cast<std::size_t>(length), 0);
  if (MultiByteToWideChar(CP_ACP, 0, lpFileName, -1, wide.data(), length) != length) {
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}
