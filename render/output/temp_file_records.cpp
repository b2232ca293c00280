// The registry records of the temporary print files and the clean-up that
// removes the files a dead job left behind.
//
// Every file has a key under HKEY_LOCAL_MACHINE: the registry base, then
// "TempFile\", then the file's path with "\" written as "/". The base is
// process-wide; it is replaced and read under one lock, and each file keeps a
// copy of the base it registered under.
//
// The key is shared by every process and user on the machine, so the clean-up
// trusts no name in it: it deletes only a file whose name GetTempFileNameW
// makes with our prefix, in an absolute drive path that Windows takes as
// written. Any other key is removed and its path left alone.
#include <windows.h>

#include <cstring>

#include "output/temp_file_records.h"
#include "output/temp_print_file.h"
#include "process_lock.h"

namespace {

// Key texts: the base, a separator, "TempFile\" and a path.
constexpr DWORD kKeyCapacity = OUT_REGISTRY_BASE_MAX + 1 + 9 + MAX_PATH + 1;
// A registry key name holds at most 255 characters.
constexpr DWORD kKeyNameCapacity = 256;

ProcessLock g_baseLock;
WCHAR g_registryBase[OUT_REGISTRY_BASE_MAX + 1] = OUT_DEFAULT_REGISTRY_BASE;

// Appends `text` to `out` at *used, keeping room for the terminator; false when
// it does not fit.
bool Append(LPWSTR out, DWORD* used, LPCWSTR text) {
  const DWORD length = static_cast<DWORD>(lstrlenW(text));
  if (*used + length >= kKeyCapacity) return false;
  std::memcpy(out + *used, text, length * sizeof(WCHAR));
  *used += length;
  out[*used] = 0;
  return true;
}

// base + "TempFile" into `out`, a separator put in when the base lacks one.
// Answers the length, 0 when it does not fit.
DWORD ComposeListKey(LPCWSTR base, LPWSTR out) {
  DWORD used = 0;
  out[0] = 0;
  if (!Append(out, &used, base)) return 0;
  if (used > 0 && out[used - 1] != TEXT('\\') && !Append(out, &used, TEXT("\\"))) return 0;
  if (!Append(out, &used, OUT_TEMP_FILE_SUBKEY)) return 0;
  out[--used] = 0;  // the list key itself, without the trailing separator
  return used;
}

// The key of one file: the list key, "\" and the path with "/" for "\".
bool ComposeFileKey(LPCWSTR base, LPCWSTR path, LPWSTR out) {
  if (path == nullptr || path[0] == 0) return false;
  DWORD used = ComposeListKey(base, out);
  if (used == 0 || !Append(out, &used, TEXT("\\"))) return false;
  const DWORD start = used;
  if (!Append(out, &used, path)) return false;
  for (DWORD i = start; i < used; ++i) {
    if (out[i] == TEXT('\\')) out[i] = TEXT('/');
  }
  return true;
}

bool IsLetter(WCHAR c) {
  return (c >= TEXT('A') && c <= TEXT('Z')) || (c >= TEXT('a') && c <= TEXT('z'));
}

bool IsHexDigit(WCHAR c) {
  return (c >= TEXT('0') && c <= TEXT('9')) || (c >= TEXT('A') && c <= TEXT('F')) ||
         (c >= TEXT('a') && c <= TEXT('f'));
}

// Compares `count` characters, ASCII letters without case.
bool SameAscii(LPCWSTR text, LPCWSTR expected, int count) {
  for (int i = 0; i < count; ++i) {
    WCHAR a = text[i];
    WCHAR b = expected[i];
    if (a >= TEXT('a') && a <= TEXT('z')) a = static_cast<WCHAR>(a - 32);
    if (b >= TEXT('a') && b <= TEXT('z')) b = static_cast<WCHAR>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// "ZQP", one to four hexadecimal digits and ".tmp": what GetTempFileNameW
// makes with the prefix.
bool IsOwnFileName(LPCWSTR name, int length) {
  if (length < 8 || length > 11) return false;
  if (!SameAscii(name, TEXT("ZQP"), 3) || !SameAscii(name + length - 4, TEXT(".tmp"), 4)) return false;
  for (int i = 3; i < length - 4; ++i) {
    if (!IsHexDigit(name[i])) return false;
  }
  return true;
}

// A folder component Windows takes as written: not empty, not "." or "..",
// no trailing dot or blank (Windows drops those), no stream or wildcard
// characters.
bool IsPlainComponent(LPCWSTR part, int length) {
  if (length == 0) return false;
  const WCHAR last = part[length - 1];
  if (last == TEXT('.') || last == TEXT(' ')) return false;
  for (int i = 0; i < length; ++i) {
    const WCHAR c = part[i];
    if (c < 0x20 || c == TEXT(':') || c == TEXT('*') || c == TEXT('?') || c == TEXT('"') || c == TEXT('<') ||
        c == TEXT('>') || c == TEXT('|')) {
      return false;
    }
  }
  return true;
}

// An absolute drive path ("X:\...") of plain folder components ending in a
// name of our own.
bool IsOwnTempFilePath(LPCWSTR path) {
  if (!IsLetter(path[0]) || path[1] != TEXT(':') || path[2] != TEXT('\\')) return false;
  int start = 3;
  for (int i = 3;; ++i) {
    if (path[i] != TEXT('\\') && path[i] != 0) continue;
    const int length = i - start;
    if (path[i] == 0) return IsOwnFileName(path + start, length);
    if (!IsPlainComponent(path + start, length)) return false;
    start = i + 1;
  }
}

// Whether the record of `keyName` goes: its file is gone, held by someone
// else, or deleted now; or the name is not one of our files at all (the path
// is left alone then). A file that opens but cannot be deleted keeps it.
bool RecordIsStale(LPCWSTR keyName) {
  WCHAR path[MAX_PATH];
  const int length = lstrlenW(keyName);
  if (length >= static_cast<int>(MAX_PATH)) return true;
  for (int i = 0; i <= length; ++i) {
    path[i] = keyName[i] == TEXT('/') ? TEXT('\\') : keyName[i];
  }
  if (!IsOwnTempFilePath(path)) return true;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  const HANDLE probe =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return true;
  // The probe must be closed first: a file open without delete sharing
  // cannot be deleted, not even by the handle's owner.
  CloseHandle(probe);
  return DeleteFileW(path) != FALSE;
}

// Deletes a key with everything below it (a seeded name with "\" in it is a
// key with subkeys, which RegDeleteKeyW alone refuses). The depth is capped so
// that a hostile tree cannot exhaust the stack.
bool DeleteKeyTree(HKEY parent, LPCWSTR name, int depth) {
  if (RegDeleteKeyW(parent, name) == ERROR_SUCCESS) return true;
  if (depth == 0) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, name, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return false;
  bool emptied = true;
  WCHAR child[kKeyNameCapacity];
  while (emptied && RegEnumKeyW(key, 0, child, kKeyNameCapacity) == ERROR_SUCCESS) {
    emptied = DeleteKeyTree(key, child, depth - 1);
  }
  RegCloseKey(key);
  return emptied && RegDeleteKeyW(parent, name) == ERROR_SUCCESS;
}

constexpr int kKeyTreeDepth = 16;

}  // namespace

void OutCopyRegistryBase(LPWSTR base) {
  ProcessLockGuard lock(g_baseLock);
  lstrcpynW(base, g_registryBase, OUT_REGISTRY_BASE_MAX + 1);
}

INT OUT_SetRegistryBase(LPCWSTR base) {
  if (base == nullptr || lstrlenW(base) > static_cast<int>(OUT_REGISTRY_BASE_MAX)) return -1;
  ProcessLockGuard lock(g_baseLock);
  lstrcpynW(g_registryBase, base, OUT_REGISTRY_BASE_MAX + 1);
  return 0;
}

INT OutRegisterTempFileUnder(LPCWSTR base, LPCWSTR path) {
  WCHAR key[kKeyCapacity];
  if (!ComposeFileKey(base, path, key)) return -1;
  HKEY record = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, key, &record) != ERROR_SUCCESS) return -1;
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  WCHAR stamp[32];
  const int length = wsprintfW(stamp, TEXT("[%04d,%02d/%02d,%02d:%02d:%02d]"), now.wYear, now.wMonth, now.wDay,
                               now.wHour, now.wMinute, now.wSecond);
  const LSTATUS status = RegSetValueExW(record, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(stamp),
                                        static_cast<DWORD>((length + 1) * sizeof(WCHAR)));
  RegCloseKey(record);
  if (status != ERROR_SUCCESS) {
    // A key without its time is no record: take it back.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
    return -1;
  }
  return 0;
}

INT OutUnregisterTempFileUnder(LPCWSTR base, LPCWSTR path) {
  WCHAR key[kKeyCapacity];
  if (!ComposeFileKey(base, path, key)) return -1;
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, key) == ERROR_SUCCESS ? 0 : -1;
}

INT OUT_RegisterTempFile(LPCWSTR path) {
  WCHAR base[OUT_REGISTRY_BASE_MAX + 1];
  OutCopyRegistryBase(base);
  return OutRegisterTempFileUnder(base, path);
}

INT OUT_UnregisterTempFile(LPCWSTR path) {
  WCHAR base[OUT_REGISTRY_BASE_MAX + 1];
  OutCopyRegistryBase(base);
  return OutUnregisterTempFileUnder(base, path);
}

INT OUT_CleanStaleTempFiles() {
  WCHAR base[OUT_REGISTRY_BASE_MAX + 1];
  OutCopyRegistryBase(base);
  WCHAR listKey[kKeyCapacity];
  if (ComposeListKey(base, listKey) == 0) return -1;
  HKEY list = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, listKey, 0, KEY_READ | KEY_WRITE, &list) != ERROR_SUCCESS) return -1;
  INT result = -1;
  DWORD index = 0;
  for (;;) {
    WCHAR name[kKeyNameCapacity];
    const LSTATUS status = RegEnumKeyW(list, index, name, kKeyNameCapacity);
    if (status == ERROR_NO_MORE_ITEMS) {
      result = 0;
      break;
    }
    if (status != ERROR_SUCCESS) break;
    if (!RecordIsStale(name)) {
      ++index;
      continue;
    }
    if (!DeleteKeyTree(list, name, kKeyTreeDepth)) break;
    index = 0;  // the enumeration moved under us: start again
  }
  RegCloseKey(list);
  return result;
}
