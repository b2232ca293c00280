// Loading print monitors the way the spooler does: LoadLibraryW of the
// installed DLL, then InitializePrintMonitor2 with the spooler's registry
// callbacks, which here work on the layer's registry (the spooler handle is
// passed back and not otherwise used).
#include "monitor_loading.h"

#include <cstring>

namespace platform::spooler::monitors {
namespace {

using InitializeFn = LPMONITOR2(WINAPI*)(PMONITORINIT, PHANDLE);

// Ends in a backslash, so LoadMonitor can append the monitor's name directly.
constexpr const WCHAR* kMonitorsKey = TEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\");
// The part of MONITOR2 every monitor of the package fills.
constexpr std::size_t kMonitor2Bytes = 160;

// Monitors receive registry keys as plain HANDLEs; each callback turns them back into the HKEY
// they were opened as.
HKEY KeyOf(HANDLE h) {
  return static_cast<HKEY>(h);
}

// The callbacks from here on forward to the registry function of the same purpose and return its
// error code unchanged. Their last parameter, the spooler handle, is ignored.
LONG WINAPI CreateKey(HANDLE hcKey, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM samDesired,
                      PSECURITY_ATTRIBUTES pSecurityAttributes, PHANDLE phckResult, PDWORD pdwDisposition,
                      HANDLE) {
  HKEY result = nullptr;
  const LONG rc = RegCreateKeyExW(KeyOf(hcKey), pszSubKey, 0, nullptr, dwOptions, samDesired, pSecurityAttributes,
                                  &result, pdwDisposition);
  // The key comes back through a local because the two handle types differ; on failure the monitor
  // gets null rather than a leftover value.
  if (phckResult != nullptr) *phckResult = rc == ERROR_SUCCESS ? result : nullptr;
  return rc;
}

LONG WINAPI OpenKey(HANDLE hcKey, LPCWSTR pszSubKey, REGSAM samDesired, PHANDLE phkResult, HANDLE) {
  HKEY result = nullptr;
  const LONG rc = RegOpenKeyExW(KeyOf(hcKey), pszSubKey, 0, samDesired, &result);
  if (phkResult != nullptr) *phkResult = rc == ERROR_SUCCESS ? result : nullptr;
  return rc;
}

LONG WINAPI CloseKey(HANDLE hcKey, HANDLE) {
  return RegCloseKey(KeyOf(hcKey));
}

LONG WINAPI DeleteKey(HANDLE hcKey, LPCWSTR pszSubKey, HANDLE) {
  return RegDeleteKeyW(KeyOf(hcKey), pszSubKey);
}

LONG WINAPI EnumKey(HANDLE hcKey, DWORD dwIndex, LPWSTR pszName, PDWORD pcchName, PFILETIME pftLastWriteTime,
                    HANDLE) {
  return RegEnumKeyExW(KeyOf(hcKey), dwIndex, pszName, pcchName, nullptr, nullptr, nullptr, pftLastWriteTime);
}

// The class name and the longest class length have no place in this callback, so nulls fill their
// slots. They sit between the other arguments, so the order matters.
LONG WINAPI QueryInfoKey(HANDLE hcKey, PDWORD pcSubKeys, PDWORD pcbKey, PDWORD pcValues, PDWORD pcbValue,
                         PDWORD pcbData, PDWORD pcbSecurityDescriptor, PFILETIME pftLastWriteTime, HANDLE) {
  return RegQueryInfoKeyW(KeyOf(hcKey), nullptr, nullptr, nullptr, pcSubKeys, pcbKey, nullptr, pcValues, pcbValue,
                          pcbData, pcbSecurityDescriptor, pftLastWriteTime);
}

LONG WINAPI SetValue(HANDLE hcKey, LPCWSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData, HANDLE) {
  return RegSetValueExW(KeyOf(hcKey), pszValue, 0, dwType, pData, cbData);
}

LONG WINAPI DeleteValue(HANDLE hcKey, LPCWSTR pszValue, HANDLE) {
  return RegDeleteValueW(KeyOf(hcKey), pszValue);
}

LONG WINAPI EnumValue(HANDLE hcKey, DWORD dwIndex, LPWSTR pszValue, PDWORD pcbValue, PDWORD pType, PBYTE pData,
                      PDWORD pcbData, HANDLE) {
  return RegEnumValueW(KeyOf(hcKey), dwIndex, pszValue, pcbValue, nullptr, pType, pData, pcbData);
}

LONG WINAPI QueryValue(HANDLE hcKey, LPCWSTR pszValue, PDWORD pType, PBYTE pData, PDWORD pcbData, HANDLE) {
  return RegQueryValueExW(KeyOf(hcKey), pszValue, nullptr, pType, pData, pcbData);
}

// Filled by position, so the entries must follow the member order of MONITORREG. One table serves
// all loaded monitors.
MONITORREG g_registry = {sizeof(MONITORREG), CreateKey,   OpenKey,  CloseKey,  DeleteKey, EnumKey,
                         QueryInfoKey,       SetValue,    DeleteValue, EnumValue, QueryValue};

// What the spooler passes as its own handle: only ever handed back.
int g_spoolerToken;

}  // namespace

// Takes the DLL, then the registry key, then the monitor's own initialisation. LoadedMonitor has
// no destructor to release them, so each failure path gives back by hand what was taken so far.
std::unique_ptr<LoadedMonitor> LoadMonitor(const std::basic_string<WCHAR>& name,
                                           const std::basic_string<WCHAR>& dll) {
  auto m = std::make_unique<LoadedMonitor>();
  m->name = name;
  m->module = LoadLibraryW(dll.c_str());
  if (m->module == nullptr) return nullptr;
  auto init = reinterpret_cast<InitializeFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(m->module, "InitializePrintMonitor2")));
  const std::basic_string<WCHAR> keyPath = std::basic_string<WCHAR>(kMonitorsKey) + name;
  // The key is opened, or created if absent, only once the export has been found. Whichever test
  // fails, no key is open yet and only the DLL has to be freed.
  if (init == nullptr ||
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m->root,
                      nullptr) != ERROR_SUCCESS) {
    FreeLibrary(m->module);
    // Set after FreeLibrary, which may change the last error itself.
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    return nullptr;
  }
  // The record lives as long as the monitor: monitors keep the pointer.
  m->init = std::make_unique<MONITORINIT>();
  MONITORINIT* monitorInit = m->init.get();
  monitorInit->cbSize = sizeof(MONITORINIT);
  monitorInit->hSpooler = &g_spoolerToken;
  // The monitor hands this key back to the callbacks as hcKey, so it stays open until
  // UnloadMonitor.
  monitorInit->hckRegistryRoot = m->root;
  monitorInit->pMonitorReg = &g_registry;
  monitorInit->bLocal = TRUE;
  monitorInit->pszServerName = nullptr;
  HANDLE handle = nullptr;
  LPMONITOR2 table = init(monitorInit, &handle);
  if (table == nullptr) {
    // Saved before the cleanup calls can overwrite it. A monitor that fails without setting an
    // error is reported as ERROR_INVALID_PRINT_MONITOR, so the caller does not see a failure with
    // code 0.
    const DWORD error = GetLastError();
    RegCloseKey(m->root);
    FreeLibrary(m->module);
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_INVALID_PRINT_MONITOR);
    return nullptr;
  }
  m->handle = handle;
  // Copies the smaller of the two sizes, so neither a shorter nor a longer MONITOR2 in the headers
  // overruns the destination. Entries beyond the copied part stay null from the table's
  // initialiser, and callers test optional entries for null before using them.
  std::memcpy(&m->table, table, kMonitor2Bytes < sizeof(MONITOR2) ? kMonitor2Bytes : sizeof(MONITOR2));
  return m;
}

// The order matters: pfnShutdown is code inside the DLL and may still use its registry root and
// init record, so all of these outlive the call.
void UnloadMonitor(LoadedMonitor& monitor) {
  if (monitor.table.pfnShutdown != nullptr) monitor.table.pfnShutdown(monitor.handle);
  if (monitor.root != nullptr) RegCloseKey(monitor.root);
  if (monitor.module != nullptr) FreeLibrary(monitor.module);
  monitor.init.reset();
  // A null module marks the monitor as unloaded. ShutDownAll relies on this to skip, in its second
  // pass, those it unloaded in the first. The function table is not cleared, so test the module
  // before calling this again.
  monitor.module = nullptr;
  monitor.root = nullptr;
  monitor.handle = nullptr;
}

}  // namespace platform::spooler::monitors
