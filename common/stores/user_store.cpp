// The printer identifier, the per-user key and its values.
#include "stores/user_store.h"

#include <winspool.h>

#include <cstring>

#include "le_bytes.h"
#include "md5.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "utilities.h"

namespace {

// Gives each printer an identifier kept in its printer data and uses it to name a registry key
// under HKEY_CURRENT_USER. A key path is the model's base, the identifier as hex digits and an
// optional subkey. Opening for writing may create both the identifier and the key, while reading
// and deleting work with what exists. The value functions build on these paths, and sized values
// add a companion value holding the byte count. A separate routine copies whole key trees between
// open keys.
constexpr WCHAR kPrnIdValue[] = TEXT("PRNID");
// Registry key names have at most 255 characters, so they fit. A value name can be longer, and
// then the enumeration in the tree copy fails and so does the copy.
constexpr DWORD kKeyNameChars = 260;
constexpr int kCopyDepth = 16;
constexpr DWORD kMaxSizedValue = 1024 * 1024;
// Seconds between 1601 (FILETIME) and 1970, and FILETIME units per second.
constexpr ULONGLONG kPrnIdEpochSeconds = 11644473600ULL;
constexpr ULONGLONG kPrnIdTicksPerSecond = 10000000ULL;

DWORD KeyTextLength(LPCWSTR psz) {
  DWORD n = 0;
  while (psz[n] != 0) ++n;
  return n;
}

// The per-user base of the model (selector 1), in the reader's memory.
LPWSTR UserBase(ModelContext* pContext) {
  if (pContext == nullptr || pContext->main == nullptr) return nullptr;
  LPWSTR base = nullptr;
  if (DDD_GetRegistryPath(pContext->main, 1, &base) != DDD_OK) return nullptr;
  if (base != nullptr && base[0] == 0) {
    DDD_FreeMemory(base);
    return nullptr;
  }
  return base;
}

// The identifier of the printer, made and stored first when asked to.
BOOL GetIdentifier(HANDLE hPrinter, BOOL fMakeId, BYTE* pId) {
  if (USTORE_ReadPrnId(hPrinter, pId)) return TRUE;
  if (!fMakeId) return FALSE;
  BYTE made[USTORE_PRNID_SIZE];
  // Storing also succeeds when a value is already present, without writing the new one.
  if (!USTORE_MakePrnId(hPrinter, made) || !USTORE_StorePrnId(hPrinter, made)) return FALSE;
  // Another writer may have stored one first: the stored one counts.
  return USTORE_ReadPrnId(hPrinter, pId);
}

// Access follows the purpose: a created key is opened with full access for writing, an existing
// one with KEY_READ alone. Null stands for any failure.
HKEY OpenPath(LPCWSTR pszPath, BOOL fCreate) {
  HKEY key = nullptr;
  const LSTATUS status = fCreate ? RegCreateKeyExW(HKEY_CURRENT_USER, pszPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &key, nullptr)
                                 : RegOpenKeyExW(HKEY_CURRENT_USER, pszPath, 0, KEY_READ, &key);
  return status == ERROR_SUCCESS ? key : nullptr;
}

// Reads a value whole into new memory: ERROR_SUCCESS, or the failure.
LSTATUS QueryWhole(HKEY hKey, LPCWSTR pszName, BYTE** ppData, DWORD* pcbData) {
  *ppData = nullptr;
  *pcbData = 0;
  DWORD type = 0, cb = 0;
  LSTATUS status = RegQueryValueExW(hKey, pszName, nullptr, &type, nullptr, &cb);
  if (status != ERROR_SUCCESS) return status;
  // An empty value still gets one byte, so that success comes with a usable block.
  BYTE* data = static_cast<BYTE*>(GlobalAlloc(GPTR, cb == 0 ? 1 : cb));
  if (data == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  status = RegQueryValueExW(hKey, pszName, nullptr, &type, data, &cb);
  if (status != ERROR_SUCCESS) {
    GlobalFree(data);
    return status;
  }
  *ppData = data;
  *pcbData = cb;
  return ERROR_SUCCESS;
}

// Copies the values of a key first and then goes down into its subkeys. It stops at the first
// failure and leaves what was copied so far. Values and subkeys that exist in the target alone are
// not removed.
BOOL CopyTree(HKEY hFrom, HKEY hTo, int nDepth) {
  // The starting key has depth 0, so up to 16 levels below it are copied; a deeper key makes the
  // whole copy fail. This also bounds the recursion and its stack use.
  if (nDepth > kCopyDepth) return FALSE;
  WCHAR name[kKeyNameChars + 1];
  for (DWORD i = 0;; ++i) {
    // The enumeration replaces this count with the length of the name found, so it must be set
    // again on each round.
    DWORD cch = kKeyNameChars + 1;
    DWORD type = 0, cb = 0;
    LSTATUS status = RegEnumValueW(hFrom, i, name, &cch, nullptr, &type, nullptr, &cb);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return FALSE;
    BYTE* data = nullptr;
    DWORD size = 0;
    if (QueryWhole(hFrom, name, &data, &size) != ERROR_SUCCESS) return FALSE;
    status = RegSetValueExW(hTo, name, 0, type, data, size);
    GlobalFree(data);
    if (status != ERROR_SUCCESS) return FALSE;
  }
  for (DWORD i = 0;; ++i) {
    DWORD cch = kKeyNameChars + 1;
    LSTATUS status = RegEnumKeyExW(hFrom, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return FALSE;
    HKEY from = nullptr, to = nullptr;
    if (RegOpenKeyExW(hFrom, name, 0, KEY_READ, &from) != ERROR_SUCCESS) return FALSE;
    if (RegCreateKeyExW(hTo, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) != ERROR_SUCCESS) {
      RegCloseKey(from);
      return FALSE;
    }
    const BOOL copied = CopyTree(from, to, nDepth + 1);
    // Both handles are closed before the result is looked at, so a failure deeper down leaves none
    // open.
    RegCloseKey(to);
    RegCloseKey(from);
    if (!copied) return FALSE;
  }
  return TRUE;
}

}  // namespace

// ---- printer identifier ----------------------------------------------------------

BOOL USTORE_MakePrnId(HANDLE hPrinter, BYTE* pId) {
  if (hPrinter == nullptr || pId == nullptr) return FALSE;
  auto* info = reinterpret_cast<PRINTER_INFO_1W*>(UTIL_GetPrinterInfo(hPrinter, 1));
  if (info == nullptr || info->pName == nullptr) {
    UTIL_FreeIfSet(info);
    return FALSE;
  }
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // FILETIME counts units of 100 ns from 1601. For example, 116444736010000000 ticks are
  // 11644473601 seconds, which gives 1 after the subtraction.
  const ULONGLONG seconds = ticks / kPrnIdTicksPerSecond - kPrnIdEpochSeconds;
  BYTE time[8];
  // The lowest byte goes first, so the hashed bytes do not depend on the machine's byte order: a
  // value of 1 becomes 01 followed by seven zero bytes.
  for (int i = 0; i < 8; ++i) time[i] = static_cast<BYTE>(seconds >> (8 * i));
  Md5State state;
  MD5_Init(&state);
  MD5_Update(&state, time, sizeof time);
  // The name is hashed as UTF-16 with the low byte first and without its NUL, so "A" adds the
  // bytes 41 00.
  for (LPCWSTR p = info->pName; *p != 0; ++p) {
    const BYTE unit[2] = {static_cast<BYTE>(*p & 0xFF), static_cast<BYTE>((*p >> 8) & 0xFF)};
    MD5_Update(&state, unit, 2);
  }
  MD5_Final(&state, pId);
  UTIL_FreeIfSet(info);
  return TRUE;
}

BOOL USTORE_ReadPrnId(HANDLE hPrinter, BYTE* pId) {
  if (hPrinter == nullptr || pId == nullptr) return FALSE;
  // Read into a local buffer, so that pId stays untouched unless a value of exactly the right size
  // was found.
  BYTE id[USTORE_PRNID_SIZE] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(kPrnIdValue), &type, id, sizeof id, &needed) !=
          ERROR_SUCCESS ||
      needed != USTORE_PRNID_SIZE)
    return FALSE;
  std::memcpy(pId, id, sizeof id);
  return TRUE;
}

BOOL USTORE_StorePrnId(HANDLE hPrinter, const BYTE* pId) {
  if (hPrinter == nullptr || pId == nullptr) return FALSE;
  DWORD type = 0, needed = 0;
  const DWORD probe = GetPrinterDataW(hPrinter, const_cast<LPWSTR>(kPrnIdValue), &type, nullptr, 0, &needed);
  // The probe offers no buffer, so ERROR_MORE_DATA is the usual sign that a value exists. It is
  // left alone, because keys already named after it would no longer be found. TRUE therefore does
  // not mean that pId was stored.
  if (probe == ERROR_SUCCESS || probe == ERROR_MORE_DATA) return TRUE;
  return SetPrinterDataW(hPrinter, const_cast<LPWSTR>(kPrnIdValue), REG_BINARY, const_cast<BYTE*>(pId),
                         USTORE_PRNID_SIZE) == ERROR_SUCCESS;
}

// Writes two digits for each byte, the high half first: 3F becomes "3F" and 0A becomes "0A". The
// buffer must hold USTORE_PRNID_DIGITS characters and the NUL.
void USTORE_FormatPrnId(const BYTE* pId, LPWSTR pszText) {
  if (pId == nullptr || pszText == nullptr) return;
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (DWORD i = 0; i < USTORE_PRNID_SIZE; ++i) {
    pszText[2 * i] = static_cast<WCHAR>(kDigits[pId[i] >> 4]);
    pszText[2 * i + 1] = static_cast<WCHAR>(kDigits[pId[i] & 0x0F]);
  }
  pszText[USTORE_PRNID_DIGITS] = 0;
}

// ---- key and values --------------------------------------------------------------

LPWSTR USTORE_GetUserKeyPath(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszSubkey, BOOL fMakeId) {
  LPWSTR base = UserBase(pContext);
  if (base == nullptr) return nullptr;
  BYTE id[USTORE_PRNID_SIZE];
  if (!GetIdentifier(hPrinter, fMakeId, id)) {
    DDD_FreeMemory(base);
    return nullptr;
  }
  const DWORD cchBase = KeyTextLength(base);
  const DWORD cchSub = pszSubkey != nullptr && pszSubkey[0] != 0 ? KeyTextLength(pszSubkey) : 0;
  // The identifier follows the base directly, so any backslash between them has to come from the
  // base. A subkey "Ab" adds three characters, the backslash and its two letters.
  const DWORD cchPath = cchBase + USTORE_PRNID_DIGITS + (cchSub > 0 ? 1 + cchSub : 0);
  // The block comes zeroed, which supplies the NUL when there is a subkey.
  auto* path = static_cast<LPWSTR>(GlobalAlloc(GPTR, (cchPath + 1) * sizeof(WCHAR)));
  if (path != nullptr) {
    std::memcpy(path, base, cchBase * sizeof(WCHAR));
    USTORE_FormatPrnId(id, path + cchBase);
    if (cchSub > 0) {
      path[cchBase + USTORE_PRNID_DIGITS] = u'\\';
      std::memcpy(path + cchBase + USTORE_PRNID_DIGITS + 1, pszSubkey, cchSub * sizeof(WCHAR));
    }
  }
  DDD_FreeMemory(base);
  return path;
}

// Creates what is missing, the printer's identifier included, so it belongs to writing. The caller
// closes the key.
BOOL USTORE_OpenUserKey(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszSubkey, HKEY* phKey) {
  if (phKey == nullptr) return FALSE;
  *phKey = nullptr;
  LPWSTR path = USTORE_GetUserKeyPath(hPrinter, pContext, pszSubkey, TRUE);
  if (path == nullptr) return FALSE;
  *phKey = OpenPath(path, TRUE);
  GlobalFree(path);
  return *phKey != nullptr;
}

BOOL USTORE_WriteUserValue(HANDLE hPrinter, ModelContext* pContext, const BYTE* pData, DWORD cbData,
                           DWORD dwType, LPCWSTR pszSubkey, LPCWSTR pszValueName) {
  if (pData == nullptr && cbData > 0) return FALSE;
  HKEY key = nullptr;
  if (!USTORE_OpenUserKey(hPrinter, pContext, pszSubkey, &key)) return FALSE;
  const LSTATUS status = RegSetValueExW(key, pszValueName, 0, dwType, pData, cbData);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// The type argument is ignored, and the stored type is not compared with it. A value larger than
// the destination counts as not found and nothing is copied. Running out of memory is reported as
// a bad argument, which lets callers tell it from a missing value.
INT USTORE_ReadUserValue(HANDLE hPrinter, ModelContext* pContext, LPVOID pDestination, DWORD cbDestination,
                         DWORD /*dwType*/, LPCWSTR pszSubkey, LPCWSTR pszValueName, DWORD* pcbRead) {
  if (pcbRead != nullptr) *pcbRead = 0;
  if (pDestination == nullptr) return USTORE_READ_BAD_ARGUMENT;
  // A read does not make an identifier; a printer without one simply has no stored value.
  LPWSTR path = USTORE_GetUserKeyPath(hPrinter, pContext, pszSubkey, FALSE);
  if (path == nullptr) return USTORE_READ_NOT_FOUND;
  HKEY key = OpenPath(path, FALSE);
  GlobalFree(path);
  if (key == nullptr) return USTORE_READ_NOT_FOUND;
  BYTE* data = nullptr;
  DWORD cb = 0;
  const LSTATUS status = QueryWhole(key, pszValueName, &data, &cb);
  RegCloseKey(key);
  if (status == ERROR_NOT_ENOUGH_MEMORY) return USTORE_READ_BAD_ARGUMENT;
  if (status != ERROR_SUCCESS) return USTORE_READ_NOT_FOUND;
  INT result = USTORE_READ_NOT_FOUND;
  if (cb <= cbDestination) {
    std::memcpy(pDestination, data, cb);
    if (pcbRead != nullptr) *pcbRead = cb;
    result = USTORE_READ_OK;
  }
  GlobalFree(data);
  return result;
}

BOOL USTORE_WriteSizedValue(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszName, const BYTE* pData,
                            DWORD cbData) {
  // Names of up to 255 characters pass; with "Size" and the NUL that makes 260, which fits the
  // buffer of 261.
  if (pszName == nullptr || pData == nullptr || KeyTextLength(pszName) >= kKeyNameChars - 4) return FALSE;
  WCHAR sizeName[kKeyNameChars + 1];
  lstrcpyW(sizeName, pszName);
  lstrcatW(sizeName, TEXT("Size"));
  HKEY key = nullptr;
  if (!USTORE_OpenUserKey(hPrinter, pContext, nullptr, &key)) return FALSE;
  BYTE size[4];
  LE_WriteDword(size, cbData);
  // The size goes first, and the data is not written if that fails. If the data fails instead, the
  // new size stays behind although the call returns FALSE.
  BOOL ok = RegSetValueExW(key, sizeName, 0, REG_DWORD, size, sizeof size) == ERROR_SUCCESS &&
            RegSetValueExW(key, pszName, 0, REG_BINARY, pData, cbData) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// Reads the size value first and uses it to allocate the block, which the caller frees with
// GlobalFree. On failure the outputs are null and 0.
BOOL USTORE_ReadSizedValue(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszName, BYTE** ppData,
                           DWORD* pcbData) {
  if (ppData == nullptr || pcbData == nullptr) return FALSE;
  *ppData = nullptr;
  *pcbData = 0;
  if (pszName == nullptr || KeyTextLength(pszName) >= kKeyNameChars - 4) return FALSE;
  WCHAR sizeName[kKeyNameChars + 1];
  lstrcpyW(sizeName, pszName);
  lstrcatW(sizeName, TEXT("Size"));
  BYTE size[4] = {};
  DWORD cbSize = 0;
  if (USTORE_ReadUserValue(hPrinter, pContext, size, sizeof size, REG_DWORD, nullptr, sizeName, &cbSize) !=
          USTORE_READ_OK ||
      cbSize != sizeof size)
    return FALSE;
  const DWORD total = LE_ReadDword(size);
  // The stored number decides an allocation, so it is limited to 1 MiB here; zero counts as no
  // value.
  if (total == 0 || total > kMaxSizedValue) return FALSE;
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
  if (block == nullptr) return FALSE;
  // Data longer than the recorded size fails. Shorter data is accepted: the rest of the block
  // stays zero and the recorded size is still what is returned.
  if (USTORE_ReadUserValue(hPrinter, pContext, block, total, REG_BINARY, nullptr, pszName) != USTORE_READ_OK) {
    GlobalFree(block);
    return FALSE;
  }
  *ppData = block;
  *pcbData = total;
  return TRUE;
}

BOOL USTORE_DeleteUserSubkey(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszSubkey) {
  // Without a subkey the path would name the printer's own key, and the deletion would hit that
  // instead.
  if (pszSubkey == nullptr || pszSubkey[0] == 0) return FALSE;
  LPWSTR path = USTORE_GetUserKeyPath(hPrinter, pContext, pszSubkey, FALSE);
  if (path == nullptr) return FALSE;
  // RegDeleteKeyW refuses a key that still has subkeys, so this removes a key without children,
  // along with its values.
  const BOOL deleted = RegDeleteKeyW(HKEY_CURRENT_USER, path) == ERROR_SUCCESS;
  GlobalFree(path);
  return deleted;
}

// Both keys stay open and remain the caller's to close. The target needs rights to set values and
// create subkeys.
BOOL USTORE_CopyKeyTree(HKEY hFrom, HKEY hTo) {
  if (hFrom == nullptr || hTo == nullptr) return FALSE;
  return CopyTree(hFrom, hTo, 0);
}
