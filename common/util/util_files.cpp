// Memory hand-outs, temporary names, small file helpers and the spooler's
// information buffers.
#include <windows.h>
#include <winspool.h>

#include "../utilities.h"

namespace {

// Releases and measures global memory blocks, creates temporary files, answers size and age
// questions about files, and fetches printer and driver information. The two spooler getters share
// QueryInfo, which learns the size and returns a GlobalAlloc block that the caller releases, for
// instance with UTIL_FreeIfSet. UTIL_MakeTempFileName offers folders to TryFolder one by one until
// a file is created. No state is kept between calls.
constexpr WCHAR kDefaultPrefix[] = TEXT("ZQP");

// File-time units (100 ns) in a second.
constexpr ULONGLONG kFileTimePerSecond = 10000000ull;

ULONGLONG AsQuad(const FILETIME& ft) {
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Tries one folder: GetTempFileNameW creates the file, so the name is ours.
BOOL TryFolder(LPCWSTR pszFolder, LPCWSTR pszPrefix, LPWSTR pszPath) {
  return pszFolder[0] != 0 && GetTempFileNameW(pszFolder, pszPrefix, 0, pszPath) != 0;
}

// Learns the size of a spooler information buffer, then fills a new one.
template <typename Query>
LPBYTE QueryInfo(Query query) {
  DWORD needed = 0;
  // The sizing call is meant to fail with ERROR_INSUFFICIENT_BUFFER; any other outcome leaves no
  // size to allocate.
  if (query(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
    return nullptr;
  LPBYTE buffer = static_cast<LPBYTE>(GlobalAlloc(GPTR, needed));
  if (buffer == nullptr) return nullptr;
  DWORD written = 0;
  // If the information has grown since the sizing call, this fails and the caller gets null; there
  // is no second try.
  if (!query(buffer, needed, &written)) {
    GlobalFree(buffer);
    return nullptr;
  }
  return buffer;
}

}  // namespace

void UTIL_FreeIfSet(LPVOID pMemory) {
  if (pMemory != nullptr) GlobalFree(pMemory);
}

SIZE_T UTIL_GetBufferSize(LPCVOID pMemory) {
  if (pMemory == nullptr) return 0;
  HGLOBAL block = GlobalHandle(pMemory);
  // The size of the block as allocated, which can be more than was asked for.
  return block != nullptr ? GlobalSize(block) : 0;
}

// The buffer must hold MAX_PATH characters, as GetTempFileNameW requires. On failure it holds an
// empty string.
BOOL UTIL_MakeTempFileName(LPWSTR pszPath, LPCWSTR pszPrefix) {
  if (pszPath == nullptr) return FALSE;
  pszPath[0] = 0;
  LPCWSTR prefix = pszPrefix != nullptr ? pszPrefix : kDefaultPrefix;
  WCHAR folder[MAX_PATH + 1] = {};
  const DWORD temp = GetTempPathW(MAX_PATH + 1, folder);
  // A result above MAX_PATH is the size the API would have needed, not a folder it filled in.
  if (temp != 0 && temp <= MAX_PATH && TryFolder(folder, prefix, pszPath)) return TRUE;
  folder[0] = 0;
  const UINT windows = GetWindowsDirectoryW(folder, MAX_PATH + 1);
  if (windows != 0 && windows <= MAX_PATH && TryFolder(folder, prefix, pszPath)) return TRUE;
  folder[0] = 0;
  const UINT system = GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (system != 0 && system <= MAX_PATH && TryFolder(folder, prefix, pszPath)) return TRUE;
  folder[0] = 0;
  const DWORD current = GetCurrentDirectoryW(MAX_PATH + 1, folder);
  if (current != 0 && current <= MAX_PATH && TryFolder(folder, prefix, pszPath)) return TRUE;
  // No fixed fallback name: a name nobody created could be taken by anyone.
  pszPath[0] = 0;
  return FALSE;
}

// 0 means an empty file as well as a null name or a file that cannot be opened.
DWORD UTIL_GetFileSize(LPCWSTR pszFile) {
  if (pszFile == nullptr) return 0;
  HANDLE file = CreateFileW(pszFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size == INVALID_FILE_SIZE ? 0 : size;
}

BOOL UTIL_IsFileOlderThan(LPCWSTR pszFile, DWORD dwSeconds) {
  if (pszFile == nullptr) return FALSE;
  // The file itself, never a search: a name with wildcards matches nothing.
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(pszFile, GetFileExInfoStandard, &data)) return FALSE;
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG written = AsQuad(data.ftLastWriteTime);
  const ULONGLONG current = AsQuad(now);
  // A write time in the future would wrap the unsigned subtraction below into a huge age.
  if (written >= current) return FALSE;
  // Widened before multiplying: 500 seconds are already 5,000,000,000 units, beyond 32 bits. A
  // file of exactly the given age counts as older.
  return current - written >= static_cast<ULONGLONG>(dwSeconds) * kFileTimePerSecond;
}

DWORD UTIL_SeekFileEnd(HANDLE hFile, LONG lDistance) {
  if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE) return INVALID_SET_FILE_POINTER;
  // The distance counts from the end, so a negative value moves back into the file.
  return SetFilePointer(hFile, lDistance, nullptr, FILE_END);
}

LPBYTE UTIL_GetPrinterInfo(HANDLE hPrinter, DWORD dwLevel) {
  if (hPrinter == nullptr) return nullptr;
  return QueryInfo([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(hPrinter, dwLevel, buffer, size, needed);
  });
}

LPBYTE UTIL_GetPrinterDriverInfo(HANDLE hPrinter, DWORD dwLevel) {
  if (hPrinter == nullptr) return nullptr;
  return QueryInfo([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(hPrinter, nullptr, dwLevel, buffer, size, needed);
  });
}
