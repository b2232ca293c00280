// Registering temporary files per user and purging stale registrations.
#include "stores/temp_file_registry.h"

#include <cstring>
#include <string>

#include "le_bytes.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "utilities.h"

namespace {

using TfrText = std::basic_string<WCHAR>;

// Keeps a per-user registry list of temporary files, each tied to a window and its instance, and
// deletes files whose owner is gone once they are old enough. FAXR_RegisterTempFile first purges
// both lists, then adds its file to the second. The list lives in the registry alone, so a later
// run can clean up after an earlier one. The public functions return nothing, and failures pass
// silently.
constexpr WCHAR kTfrPrefix[] = TEXT("QrlnInfo_");
constexpr DWORD kTfrPrefixLength = 9;
constexpr DWORD kTfrNameMax = 260;
// Includes the NUL, so a path has at most 263 units. 264 units take 528 bytes, and the two 8-byte
// handles bring the record to 544.
constexpr DWORD kTfrPathUnits = 264;

// A name shorter than the prefix fails at its own NUL, before anything behind it is read.
bool TfrHasPrefix(const WCHAR* pszName) {
  for (DWORD i = 0; i < kTfrPrefixLength; ++i) {
    if (pszName[i] != kTfrPrefix[i]) return false;
  }
  return true;
}

// One registration as read from its value.
struct TfrRecord {
  TfrText path;
  // Handles are kept as 64 bits whatever the process's pointer size, so the record layout stays
  // the same.
  ULONGLONG qwWindow = 0;
  ULONGLONG qwInstance = 0;
};

// Decodes a value: 544 bytes whose path ends within its 264 units.
bool TfrDecode(const BYTE* p, DWORD cb, TfrRecord* pRecord) {
  if (cb != sizeof(FaxTempFileRecord)) return false;
  pRecord->path.clear();
  DWORD i = 0;
  for (; i < kTfrPathUnits; ++i) {
    const WCHAR c = static_cast<WCHAR>(LE_ReadWord(p + 2 * i));
    if (c == 0) break;
    pRecord->path.push_back(c);
  }
  // No NUL within the field: the value is rejected rather than taken as a cut-off path.
  if (i == kTfrPathUnits) return false;
  pRecord->qwWindow = LE_ReadQword(p + offsetof(FaxTempFileRecord, qwWindow));
  pRecord->qwInstance = LE_ReadQword(p + offsetof(FaxTempFileRecord, qwInstance));
  return true;
}

HWND TfrWindow(ULONGLONG qw) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(qw)); }

// The registration still belongs to a live window of the same instance.
bool TfrOwnerLives(const TfrRecord& record) {
  const HWND hWnd = TfrWindow(record.qwWindow);
  if (hWnd == nullptr || !IsWindow(hWnd)) return false;
  // Windows reuses window handles, so IsWindow alone could accept an unrelated newer window; the
  // instance has to match too.
  return static_cast<ULONGLONG>(static_cast<ULONG_PTR>(GetWindowLongPtrW(hWnd, GWLP_HINSTANCE))) ==
         record.qwInstance;
}

// Any failure to read the attributes counts as a missing file.
bool TfrFileExists(const TfrText& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A key under HKEY_CURRENT_USER: a base of the model database (selector) or
// the given one, followed by the leaf.
bool TfrBuildKey(ModelContext* pContext, LPCWSTR pszBase, WORD wSelector, LPCWSTR pszLeaf, TfrText* pKey) {
  if (pszBase != nullptr) {
    *pKey = pszBase;
  } else {
    if (pContext == nullptr || pContext->main == nullptr) return false;
    LPWSTR base = nullptr;
    if (DDD_GetRegistryPath(pContext->main, wSelector, &base) != DDD_OK || base == nullptr) return false;
    *pKey = base;
    DDD_FreeMemory(base);
  }
  // An empty base would put the leaf directly under HKEY_CURRENT_USER. The leaf is appended
  // without a separator, so the base must end in a backslash.
  if (pKey->empty()) return false;
  pKey->append(pszLeaf);
  return true;
}

// Ignores case, as Windows file names usually do, so another spelling of a path is not registered
// twice.
bool TfrSamePath(const TfrText& a, LPCWSTR b) { return lstrcmpiW(a.c_str(), b) == 0; }

}  // namespace

void FAXR_PurgeTempFileKey(LPCWSTR pszKey) {
  if (pszKey == nullptr) return;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, pszKey, 0, KEY_READ | KEY_WRITE, &hKey) != ERROR_SUCCESS) return;
  DWORD dwIndex = 0;
  for (;;) {
    WCHAR szName[kTfrNameMax + 1];
    DWORD cchName = kTfrNameMax + 1;
    BYTE value[sizeof(FaxTempFileRecord)];
    DWORD cbValue = sizeof(value);
    DWORD dwType = 0;
    const LONG lResult = RegEnumValueW(hKey, dwIndex, szName, &cchName, nullptr, &dwType, value, &cbValue);
    if (lResult == ERROR_NO_MORE_ITEMS) break;
    // Advanced before the tests, so each "continue" below moves on to the next value.
    ++dwIndex;
    // A longer name, or a value larger than a record, is someone else's.
    if (lResult != ERROR_SUCCESS || !TfrHasPrefix(szName)) continue;
    TfrRecord record;
    if (!TfrDecode(value, cbValue, &record)) continue;
    if (TfrFileExists(record.path)) {
      // A file goes only when its owner is gone and it has passed the age limit; either a live
      // owner or a recent file keeps it.
      if (TfrOwnerLives(record) || !UTIL_IsFileOlderThan(record.path.c_str(), FAXR_TEMP_FILE_AGE)) continue;
      // The registration goes first; if it cannot be removed, the file stays and the two still
      // agree.
      if (RegDeleteValueW(hKey, szName) != ERROR_SUCCESS) continue;
      DeleteFileW(record.path.c_str());
    } else if (RegDeleteValueW(hKey, szName) != ERROR_SUCCESS) {
      continue;
    }
    // A deletion renumbers what follows: start again from the first value.
    dwIndex = 0;
  }
  RegCloseKey(hKey);
}

void FAXR_AddTempFileValue(LPCWSTR pszKey, LPCWSTR pszPath, HWND hWnd, HINSTANCE hInstance) {
  // A path of 264 units or more would leave no room for the NUL and is not registered.
  if (pszKey == nullptr || pszPath == nullptr || lstrlenW(pszPath) >= static_cast<INT>(kTfrPathUnits)) return;
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, pszKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS)
    return;
  const ULONGLONG qwWindow = static_cast<ULONGLONG>(reinterpret_cast<ULONG_PTR>(hWnd));
  const ULONGLONG qwInstance = static_cast<ULONGLONG>(reinterpret_cast<ULONG_PTR>(hInstance));
  for (DWORD dwIndex = 0;; ++dwIndex) {
    WCHAR szName[kTfrNameMax + 1];
    DWORD cchName = kTfrNameMax + 1;
    BYTE value[sizeof(FaxTempFileRecord)];
    DWORD cbValue = sizeof(value);
    const LONG lResult = RegEnumValueW(hKey, dwIndex, szName, &cchName, nullptr, nullptr, value, &cbValue);
    if (lResult == ERROR_NO_MORE_ITEMS) break;
    TfrRecord record;
    // The same path, window and instance are already listed, so nothing is added.
    if (lResult == ERROR_SUCCESS && TfrHasPrefix(szName) && TfrDecode(value, cbValue, &record) &&
        record.qwWindow == qwWindow && record.qwInstance == qwInstance && TfrSamePath(record.path, pszPath)) {
      RegCloseKey(hKey);
      return;
    }
  }
  // Zeroed, which supplies the path's NUL and leaves no stray bytes behind it.
  BYTE record[sizeof(FaxTempFileRecord)] = {};
  for (INT i = 0; pszPath[i] != 0; ++i) LE_WriteWord(record + 2 * i, static_cast<WORD>(pszPath[i]));
  LE_WriteBytes(record + offsetof(FaxTempFileRecord, qwWindow), qwWindow, 8);
  LE_WriteBytes(record + offsetof(FaxTempFileRecord, qwInstance), qwInstance, 8);
  // Takes the lowest free number: with 1 and 3 in use, the new value gets 2. The loop ends when n
  // wraps to 0.
  for (DWORD n = 1; n != 0; ++n) {
    WCHAR szName[32];
    wsprintfW(szName, TEXT("%s%u"), kTfrPrefix, n);
    if (RegQueryValueExW(hKey, szName, nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND) {
      RegSetValueExW(hKey, szName, 0, REG_BINARY, record, sizeof(record));
      break;
    }
  }
  RegCloseKey(hKey);
}

void FAXR_PurgeStaleTempFiles(ModelContext* pContext, LPCWSTR pszFirstBase, LPCWSTR pszSecondBase) {
  TfrText first;
  TfrText second;
  // A first key that cannot be built ends the purge before the second is tried.
  if (!TfrBuildKey(pContext, pszFirstBase, 0, TEXT("Quorlin\\TempFile"), &first)) return;
  FAXR_PurgeTempFileKey(first.c_str());
  if (!TfrBuildKey(pContext, pszSecondBase, 1, TEXT("TempFile"), &second)) return;
  FAXR_PurgeTempFileKey(second.c_str());
}

void FAXR_RegisterTempFile(ModelContext* pContext, HWND hWnd, LPCWSTR pszPath) {
  FAXR_PurgeStaleTempFiles(pContext, nullptr, nullptr);
  if (pszPath == nullptr) return;
  TfrText key;
  if (!TfrBuildKey(pContext, nullptr, 1, TEXT("TempFile"), &key)) return;
  HWND hTop = hWnd;
  // Climbs to the topmost parent or owner, since a child window or dialog may close while the
  // application still uses the file.
  for (HWND hParent = hTop != nullptr ? GetParent(hTop) : nullptr; hParent != nullptr; hParent = GetParent(hTop))
    hTop = hParent;
  const HINSTANCE hInstance =
      hTop != nullptr ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hTop, GWLP_HINSTANCE)) : nullptr;
  // Without a window both handles are stored as 0; TfrOwnerLives then answers false, and just the
  // file's age protects it.
  FAXR_AddTempFileValue(key.c_str(), pszPath, hTop, hInstance);
}
