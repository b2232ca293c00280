// The values under the status monitor's key: reading and writing one, the
// registration a document sheet writes when it opens, and its release when
// the sheet closes.
#include <windows.h>

#include <winspool.h>

#include <cstring>

#include "dm_client.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "page_engine/page_lists.h"
#include "status_monitor/status_monitor.h"
#include "utilities.h"

namespace {

// Characters of the polling interval's text, terminator excluded.
constexpr int kIntervalChars = 11;
// The help topic the monitor opens, written after the help file's name.
constexpr const WCHAR kHelpTopicSuffix[] = TEXT(",1300");

// A copy of pszText in new global memory; null for no text or no memory.
LPWSTR SmonCopyText(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  const SIZE_T cb = (static_cast<SIZE_T>(lstrlenW(pszText)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb));
  if (copy != nullptr) lstrcpyW(copy, pszText);
  return copy;
}

// The monitor's key path of the printer into pszPath (SMON_KEY_PATH_CHARS);
// with pContext a printer without a key base gets one made. 1/0.
INT SmonKeyPath(HANDLE hPrinter, ModelContext* pContext, LPWSTR pszPath) {
  WCHAR base[SMON_KEY_BASE_BYTES / sizeof(WCHAR)] = {};
  if (!SMON_GetKeyBase(hPrinter, base) && (pContext == nullptr || !SMON_MakeKeyBase(hPrinter, pContext, base)))
    return 0;
  return SMON_BuildKeyPath(base, pszPath);
}

// Opens the monitor's key for writing, creating it when it does not open.
HKEY SmonOpenKeyForWriting(LPCWSTR pszPath) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, pszPath, 0, KEY_WRITE | KEY_READ, &key) == ERROR_SUCCESS) return key;
  key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, pszPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

BOOL SmonSetText(HKEY hKey, LPCWSTR pszName, LPCWSTR pszText) {
  if (pszText == nullptr) return TRUE;  // not known: left as it is
  const DWORD cb = static_cast<DWORD>(lstrlenW(pszText) + 1) * sizeof(WCHAR);
  return RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszText), cb) == ERROR_SUCCESS;
}

BOOL SmonSetNumber(HKEY hKey, LPCWSTR pszName, DWORD dwValue) {
  return RegSetValueExW(hKey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue)) ==
         ERROR_SUCCESS;
}

// The stored "ReferenceCounter", or 0 when it cannot be read as a number.
DWORD SmonStoredCounter(HANDLE hPrinter) {
  WCHAR path[SMON_KEY_PATH_CHARS] = {};
  if (!SmonKeyPath(hPrinter, nullptr, path)) return 0;
  LPBYTE data = nullptr;
  DWORD cb = 0;
  DWORD type = REG_NONE;
  DWORD counter = 0;
  if (SMON_QueryUserValue(path, TEXT("ReferenceCounter"), &data, &cb, &type) == SMON_VALUE_FOUND &&
      type == REG_DWORD && cb == sizeof(DWORD))
    std::memcpy(&counter, data, sizeof(counter));
  UTIL_FreeIfSet(data);
  return counter;
}

// A text setting of the sheet's settings as a new text; null when it cannot
// be read.
LPWSTR SmonSettingText(LPVOID pSettings, LPVOID pPrinterSettings, WORD wSetting) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSetting, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK || type != 6 ||
      value == 0)
    return nullptr;
  // The text lies inside the caller's block, in a field of size bytes: a
  // field without its terminator is cut at its end.
  const auto* text = reinterpret_cast<LPCWSTR>(value);
  const INT cch = size > 0 ? size / static_cast<INT>(sizeof(WCHAR)) : 0;
  INT length = 0;
  while (length < cch && text[length] != 0) ++length;
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
  if (copy != nullptr) std::memcpy(copy, text, static_cast<SIZE_T>(length) * sizeof(WCHAR));
  return copy;
}

// A model-database string as a new text; null when the model has none.
LPWSTR SmonModelText(ModelContext* pContext, WORD wSelector) {
  LPWSTR text = nullptr;
  LPWSTR copy = nullptr;
  if (DDD_GetModelString(pContext->main, wSelector, &text) == DDD_OK) copy = SmonCopyText(text);
  DDD_FreeMemory(text);
  return copy;
}

// The number of string 5325; 0 when it is missing or no number.
DWORD SmonPollingInterval() {
  HMODULE resources = UTIL_GetResourceModule();
  WCHAR text[kIntervalChars + 1] = {};
  DWORD value = 0;
  if (resources == nullptr || LoadStringW(resources, SMON_IDS_POLLING_INTERVAL, text, kIntervalChars + 1) <= 0 ||
      !UTIL_ParseNumber(text, &value))
    return 0;
  return value;
}

}  // namespace

INT SMON_QueryUserValue(LPCWSTR pszKeyPath, LPCWSTR pszName, LPBYTE* ppData, DWORD* pcbData, DWORD* pdwType) {
  if (ppData != nullptr) *ppData = nullptr;
  if (pcbData != nullptr) *pcbData = 0;
  if (pszKeyPath == nullptr || pszName == nullptr || ppData == nullptr) return SMON_VALUE_MISSING;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, pszKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return SMON_VALUE_MISSING;
  DWORD type = 0;
  DWORD cb = 0;
  INT answer = SMON_VALUE_MISSING;
  if (RegQueryValueExW(key, pszName, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
    // One block even for an empty value, so a found value always has data.
    auto* data = static_cast<LPBYTE>(GlobalAlloc(GPTR, cb > 0 ? cb : 1));
    if (data == nullptr) {
      answer = SMON_VALUE_NO_MEMORY;
    } else if (RegQueryValueExW(key, pszName, nullptr, &type, data, &cb) != ERROR_SUCCESS) {
      GlobalFree(data);
    } else {
      *ppData = data;
      if (pcbData != nullptr) *pcbData = cb;
      if (pdwType != nullptr) *pdwType = type;
      answer = SMON_VALUE_FOUND;
    }
  }
  RegCloseKey(key);
  return answer;
}

INT SMON_ReadMonitorValue(HANDLE hPrinter, LPBYTE* ppData, DWORD* pcbData, LPCWSTR pszName) {
  if (ppData != nullptr) *ppData = nullptr;
  if (pcbData != nullptr) *pcbData = 0;
  WCHAR path[SMON_KEY_PATH_CHARS] = {};
  if (!SmonKeyPath(hPrinter, nullptr, path)) return SMON_VALUE_NO_KEY_BASE;
  return SMON_QueryUserValue(path, pszName, ppData, pcbData, nullptr);
}

INT SMON_WriteMonitorValue(HANDLE hPrinter, ModelContext* pContext, const BYTE* pData, DWORD cbData, DWORD dwType,
                           LPCWSTR pszName) {
  if (hPrinter == nullptr || pszName == nullptr || (pData == nullptr && cbData > 0)) return 0;
  WCHAR path[SMON_KEY_PATH_CHARS] = {};
  if (!SmonKeyPath(hPrinter, pContext, path)) return 0;
  HKEY key = SmonOpenKeyForWriting(path);
  if (key == nullptr) return 0;
  const BOOL written = RegSetValueExW(key, pszName, 0, dwType, pData, cbData) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written ? 1 : 0;
}

LPWSTR SMON_BuildHelpFileId(HANDLE hPrinter) {
  LPWSTR help = PG_GetDriverHelpFile(hPrinter);
  if (help == nullptr) return nullptr;
  LPCWSTR name = help;
  for (LPCWSTR p = help; *p != 0; ++p)
    if (*p == '\\') name = p + 1;
  const SIZE_T cch = static_cast<SIZE_T>(lstrlenW(name)) + lstrlenW(kHelpTopicSuffix) + 1;
  auto* id = static_cast<LPWSTR>(GlobalAlloc(GPTR, cch * sizeof(WCHAR)));
  if (id != nullptr) {
    lstrcpyW(id, name);
    lstrcatW(id, kHelpTopicSuffix);
  }
  UTIL_FreeIfSet(help);
  return id;
}

INT SMON_CollectRegistration(HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                             StatusMonitorRegistration* pOut) {
  if (pOut == nullptr) return 0;
  *pOut = StatusMonitorRegistration{};
  if (hPrinter == nullptr || pContext == nullptr || pSettings == nullptr) return 0;
  StatusMonitorRegistration made{};
  made.dwReferenceCounter = SmonStoredCounter(hPrinter);
  made.pszDeviceAddress = SmonSettingText(pSettings, pPrinterSettings, SMON_SET_DEVICE_ADDRESS);
  made.pszCommunity = SmonSettingText(pSettings, pPrinterSettings, SMON_SET_COMMUNITY);
  made.pszDataFile = SmonModelText(pContext, SMON_MODEL_DATA_FILE);
  made.pszHalvexFile = SmonModelText(pContext, SMON_MODEL_HALVEX_FILE);
  made.dwPollingInterval = SmonPollingInterval();
  made.pszHelpFileId = SMON_BuildHelpFileId(hPrinter);
  *pOut = made;
  return 1;
}

INT SMON_WriteRegistration(HANDLE hPrinter, ModelContext* pContext, const StatusMonitorRegistration* pRegistration) {
  if (hPrinter == nullptr || pRegistration == nullptr) return 0;
  WCHAR path[SMON_KEY_PATH_CHARS] = {};
  if (!SmonKeyPath(hPrinter, pContext, path)) return 0;
  HKEY key = SmonOpenKeyForWriting(path);
  if (key == nullptr) return 0;
  const StatusMonitorRegistration& r = *pRegistration;
  // The monitor reads the values in this order; the first that fails ends it.
  const BOOL written = SmonSetText(key, TEXT("DeviceAddress"), r.pszDeviceAddress) &&
                       SmonSetText(key, TEXT("SNMPCNString"), r.pszCommunity) &&
                       SmonSetText(key, TEXT("DataFileName"), r.pszDataFile) &&
                       SmonSetText(key, TEXT("HalvexFileName"), r.pszHalvexFile) &&
                       SmonSetText(key, TEXT("HelpFileID"), r.pszHelpFileId) &&
                       SmonSetNumber(key, TEXT("PollingInterval"), r.dwPollingInterval) &&
                       SmonSetNumber(key, TEXT("ReferenceCounter"), r.dwReferenceCounter);
  RegCloseKey(key);
  return written ? 1 : 0;
}

void SMON_FreeRegistration(StatusMonitorRegistration* pRegistration) {
  if (pRegistration == nullptr) return;
  UTIL_FreeIfSet(pRegistration->pszDeviceAddress);
  UTIL_FreeIfSet(pRegistration->pszCommunity);
  UTIL_FreeIfSet(pRegistration->pszDataFile);
  UTIL_FreeIfSet(pRegistration->pszHalvexFile);
  UTIL_FreeIfSet(pRegistration->pszHelpFileId);
  *pRegistration = StatusMonitorRegistration{};
}

INT SMON_ReleaseRegistration(HANDLE hPrinter, ModelContext* pContext) {
  if (hPrinter == nullptr) return 0;
  const DWORD stored = SmonStoredCounter(hPrinter);
  const DWORD counter = stored < 2 ? 0 : stored - 1;
  return SMON_WriteMonitorValue(hPrinter, pContext, reinterpret_cast<const BYTE*>(&counter), sizeof(counter),
                                REG_DWORD, TEXT("ReferenceCounter"));
}
