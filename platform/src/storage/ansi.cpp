// ANSI <-> wide conversions for the storage A functions, and those functions
// whose only work is the conversion.
#include "ansi.h"

#include "../kernel/text.h"

#include <vector>

namespace platform::storage {

WString FromAnsiBytes(const char* bytes, std::size_t length) {
  if (length == 0) return WString();
  return platform::AnsiToWide(bytes, static_cast<int>(length));
}

std::optional<WString> FromAnsi(LPCSTR text) {
  if (text == nullptr) return std::nullopt;
  return platform::AnsiToWide(text);
}

std::string ToAnsi(WStringView text) {
  if (text.empty()) return std::string();
  return platform::WideToAnsi(text.data(), static_cast<int>(text.size()));
}

}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  return CreateFileW(Ptr(FromAnsi(lpFileName)), dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                     dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  return DeleteFileW(Ptr(FromAnsi(lpFileName)));
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return CreateDirectoryW(Ptr(FromAnsi(lpPathName)), lpSecurityAttributes);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  return LoadLibraryExW(Ptr(FromAnsi(lpLibFileName)), hFile, dwFlags);
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  return LoadLibraryExA(lpLibFileName, nullptr, 0);
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* text = nullptr;
  const int length = LoadStringW(hInstance, uID, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0) {
    lpBuffer[0] = 0;
    return 0;
  }
  // Cut on whole characters: a double-byte character that does not fit is left out.
  std::string ansi;
  for (int i = 0; i < length; ++i) {
    const std::string piece = ToAnsi(WStringView(text + i, 1));
    if (ansi.size() + piece.size() > static_cast<std::size_t>(cchBufferMax - 1)) break;
    ansi += piece;
  }
  std::copy(ansi.begin(), ansi.end(), lpBuffer);
  lpBuffer[ansi.size()] = 0;
  return static_cast<int>(ansi.size());
}

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult) {
  return RegOpenKeyExW(hKey, Ptr(FromAnsi(lpSubKey)), ulOptions, samDesired, phkResult);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR /*lpClass*/, DWORD dwOptions,
                               REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                               PHKEY phkResult, LPDWORD lpdwDisposition) {
  return RegCreateKeyExW(hKey, Ptr(FromAnsi(lpSubKey)), Reserved, nullptr, dwOptions, samDesired,
                         lpSecurityAttributes, phkResult, lpdwDisposition);
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return RegDeleteValueW(hKey, Ptr(FromAnsi(lpValueName)));
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  return RegDeleteKeyW(hKey, Ptr(FromAnsi(lpSubKey)));
}

static bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
  if (!IsStringType(dwType) || lpData == nullptr) {
    return RegSetValueExW(hKey, Ptr(FromAnsi(lpValueName)), Reserved, dwType, lpData, cbData);
  }
  // Strings are kept wide, as NT keeps them; the byte count follows the text.
  const WString wide = FromAnsiBytes(reinterpret_cast<const char*>(lpData), cbData);
  return RegSetValueExW(hKey, Ptr(FromAnsi(lpValueName)), Reserved, dwType,
                        reinterpret_cast<const BYTE*>(wide.data()),
                        static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
  const std::optional<WString> name = FromAnsi(lpValueName);
  DWORD type = 0, size = 0;
  LSTATUS status = RegQueryValueExW(hKey, Ptr(name), lpReserved, &type, nullptr, &size);
  if (status != ERROR_SUCCESS) return status;
  if (lpType != nullptr) *lpType = type;
  std::vector<BYTE> raw(size);
  status = RegQueryValueExW(hKey, Ptr(name), lpReserved, nullptr, raw.data(), &size);
  if (status != ERROR_SUCCESS) return status;
  std::string bytes(raw.begin(), raw.end());
  if (IsStringType(type)) {
    WString wide;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
      wide.push_back(static_cast<WCHAR>(raw[i] | (raw[i + 1] << 8)));
    bytes = ToAnsi(wide);
  }
  const DWORD needed = static_cast<DWORD>(bytes.size());
  if (lpData == nullptr) {
    if (lpcbData != nullptr) *lpcbData = needed;
    return ERROR_SUCCESS;
  }
  if (lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  if (*lpcbData < needed) {
    *lpcbData = needed;
    return ERROR_MORE_DATA;
  }
  std::copy(bytes.begin(), bytes.end(), lpData);
  *lpcbData = needed;
  return ERROR_SUCCESS;
}

}  // extern "C"
