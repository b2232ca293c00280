// Opening and closing ports: the PortRecord, the port list, the port kinds
// and the per-job port mode.
#include <cstring>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "network/lm_network.h"
#include "poller/lm_poller.h"
#include "ports/lm_ports.h"
#include "printers/lm_printers.h"
#include "replies/lm_replies.h"
#include "status/lm_status.h"

namespace {

constexpr const WCHAR* kPortModeKey = TEXT("SOFTWARE\\Corvane\\Tallyview-AP\\Printers");
constexpr const char* kTcpIpPortsKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
constexpr DWORD kCloseQueueWaitMs = 120000;
constexpr DWORD kPollerEndWaitMs = 4010;

BOOL IsComName(LPCWSTR name) {
  return lstrlenW(name) >= 4 && LM_HasPrefixNoCase(name, "COM") && name[3] >= '1' && name[3] <= '9';
}

BOOL IsShareName(LPCWSTR name) {
  if (name[0] != '\\' || name[1] != '\\') return FALSE;
  int more = 0;
  for (LPCWSTR p = name + 2; *p != 0; ++p) {
    if (*p == '\\') ++more;
  }
  return more == 1;
}

// Before Vista: a subkey of the Standard TCP/IP port monitor's port list
// with exactly this name, compared as ANSI bytes.
BOOL IsTcpIpPortByRegistry(LPCWSTR portName) {
  LPSTR ansi = LM_WideToAnsi(portName);
  if (ansi == nullptr) return FALSE;
  HKEY ports = nullptr;
  BOOL found = FALSE;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTcpIpPortsKey, 0, KEY_READ, &ports) == ERROR_SUCCESS) {
    char name[256];
    for (DWORD i = 0; !found; ++i) {
      DWORD size = sizeof(name);
      if (RegEnumKeyExA(ports, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      found = size == std::strlen(ansi) && std::memcmp(name, ansi, size) == 0;
    }
    RegCloseKey(ports);
  }
  LM_FreeA(ansi);
  return found;
}

// From Vista on: a level-2 port of exactly this name whose monitor name
// begins with "TCPMON.DLL".
BOOL IsTcpIpPortBySpooler(LPCWSTR portName) {
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return FALSE;
  auto* buffer = static_cast<LPBYTE>(LM_Alloc(needed));
  if (buffer == nullptr) return FALSE;
  BOOL found = FALSE;
  if (EnumPortsW(nullptr, 2, buffer, needed, &needed, &count)) {
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer);
    for (DWORD i = 0; i < count && !found; ++i) {
      found = ports[i].pPortName != nullptr && lstrcmpW(ports[i].pPortName, portName) == 0 &&
              LM_HasPrefixNoCase(ports[i].pMonitorName, "TCPMON.DLL");
    }
  }
  LM_Free(buffer);
  return found;
}

}  // namespace

BOOL LM_IsStandardTcpIpPort(LPCWSTR portName) {
  if (portName == nullptr) return FALSE;
  return g_lm.osMajor < 6 ? IsTcpIpPortByRegistry(portName) : IsTcpIpPortBySpooler(portName);
}

DWORD LM_ClassifyPort(LPCWSTR portName) {
  if (LM_IsStandardTcpIpPort(portName)) return LM_KIND_OPEN | LM_KIND_BIDI | LM_KIND_TCPIP;
  if (LM_IsUsbName(portName)) return LM_KIND_OPEN | LM_KIND_USB | LM_KIND_BIDI;
  if (IsComName(portName)) return LM_KIND_OPEN | LM_KIND_SERIAL;
  if (IsShareName(portName)) return LM_KIND_OPEN | LM_KIND_SHARE;
  return LM_KIND_OPEN | LM_KIND_OTHER;
}

void LM_ReadPortMode(PortRecord* record) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPortModeKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, value = 0, size = sizeof(value);
    // Only a 4-byte DWORD counts; anything else is taken as absent.
    if (RegQueryValueExW(key, TEXT("MyPortMode"), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(DWORD) && value != 0) {
      record->portMode = value;
      RegCloseKey(key);
      return;
    }
    RegCloseKey(key);
  }
  if (record->portMode == 0) record->portMode = 1;
}

PortRecord* LM_FindPortRecord(PortRecord* list, LPCWSTR name) {
  for (PortRecord* r = list; r != nullptr; r = r->next) {
    if (lstrcmpiW(r->portName, name) == 0) return r;
  }
  return nullptr;
}

BOOL LM_IsPortRecord(PortRecord* record) {
  for (PortRecord* r = g_lm.ports; r != nullptr; r = r->next) {
    if (r == record) return TRUE;
  }
  return FALSE;
}

PortRecord* LM_CreatePortRecord(LPCWSTR portName, LPCWSTR printerName) {
  const SIZE_T nameBytes = (static_cast<SIZE_T>(lstrlenW(portName)) + 1) * sizeof(WCHAR);
  const SIZE_T size = offsetof(PortRecord, name) + nameBytes;
  auto* record = static_cast<PortRecord*>(LM_Alloc(size));
  if (record == nullptr) return nullptr;
  record->signature = LM_PORT_SIGNATURE;
  record->pushJobRecord = LM_PushJobRecord;
  record->wakePoller = LM_WakeUp;
  record->size = static_cast<DWORD>(size);
  std::memcpy(record->name, portName, nameBytes);
  record->portName = record->name;
  if (printerName != nullptr && printerName[0] != 0) record->printerName = LM_DupStringW(printerName);
  record->busyMutex = CreateMutexW(nullptr, FALSE, nullptr);
  record->closeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  record->headerWriteTime = 0xFFFFFFFFu;
  record->lock = static_cast<CRITICAL_SECTION*>(LM_Alloc(sizeof(CRITICAL_SECTION)));
  record->pollerEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (record->busyMutex == nullptr || record->closeEvent == nullptr || record->lock == nullptr ||
      record->pollerEnded == nullptr || !LM_CreateStatusValues(record) || !LM_CreateReplyState(record)) {
    if (record->busyMutex != nullptr) CloseHandle(record->busyMutex);
    if (record->closeEvent != nullptr) CloseHandle(record->closeEvent);
    if (record->pollerEnded != nullptr) CloseHandle(record->pollerEnded);
    LM_Free(record->lock);
    LM_FreeW(record->printerName);
    LM_Free(record);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  InitializeCriticalSection(record->lock);
  PortRecord** tail = &g_lm.ports;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = record;
  LM_InitStatusValues(record);
  record->modelMaskLow = 0;
  record->modelMaskHigh = 0;
  record->jobLanguage = LM_LANG_UNKNOWN;
  return record;
}

void LM_DestroyPortRecord(PortRecord* record) {
  PortRecord** link = &g_lm.ports;
  while (*link != nullptr && *link != record) link = &(*link)->next;
  if (*link == nullptr) return;
  *link = record->next;
  LM_FreeStatusValues(record);
  LM_FreeReplyState(record);
  LM_FreePrinterNodes(record);
  LM_CloseToolSession(record);
  LM_FreeW(record->printerName);
  CloseHandle(record->busyMutex);
  CloseHandle(record->closeEvent);
  if (record->pollerThread != nullptr) {
    record->state &= ~LM_STATE_POLLER_KEEP;
    WaitForSingleObject(record->pollerThread, kPollerEndWaitMs);
    CloseHandle(record->pollerThread);
    record->pollerThread = nullptr;
  }
  for (DWORD i = 0; i < record->retiredCount; ++i) CloseHandle(record->retiredThreads[i]);
  LM_Free(record->retiredThreads);
  LM_Free(record->docInfo);
  LM_Free(record->pendingData);
  LM_FreeA(record->replyCarry);
  DeleteCriticalSection(record->lock);
  LM_Free(record->lock);
  CloseHandle(record->pollerEnded);
  LM_Free(record);
}

BOOL WINAPI LM_OpenPortEx(HANDLE, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                          LPMONITOR2 pMonitor2) {
  if (pPortName == nullptr || pHandle == nullptr || pMonitor2 == nullptr || pMonitor2->pfnOpenPort == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lstrcmpW(pPortName, TEXT("NExx:")) == 0) {
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    return FALSE;
  }
  LM_LockEnter(nullptr);
  if (LM_FindPortRecord(g_lm.ports, pPortName) != nullptr) {
    LM_LockLeave(nullptr);
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  PortRecord* record = LM_CreatePortRecord(pPortName, pPrinterName);
  if (record == nullptr) {
    LM_LockLeave(nullptr);
    return FALSE;
  }
  if (!pMonitor2->pfnOpenPort(hMonitorPort, pPortName, &record->portHandle)) {
    const DWORD error = GetLastError();
    LM_DestroyPortRecord(record);
    LM_LockLeave(nullptr);
    SetLastError(error);
    return FALSE;
  }
  *pHandle = record;
  // The table as far as this monitor knows it; newer members stay zero.
  std::memcpy(&record->below, pMonitor2, sizeof(MONITOR2) < 160 ? sizeof(MONITOR2) : 160);
  record->kind = LM_ClassifyPort(pPortName);
  LM_SetPrinterExtStatus(record);
  LM_SetPrinterStatusIdle(record, TRUE);
  LM_LockLeave(nullptr);
  return TRUE;
}

BOOL WINAPI LM_ClosePort(HANDLE hPort) {
  auto* record = static_cast<PortRecord*>(hPort);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LM_LockEnter(nullptr);
  const BOOL known = LM_IsPortRecord(record);
  LM_LockLeave(nullptr);
  if (!known) return TRUE;
  // Under the lock: a "Wake Up" arriving now starts no poller.
  LM_LockEnter(record);
  record->state |= LM_STATE_CLOSING;
  LM_LockLeave(record);
  const DWORD entry = GetTickCount();
  while (!LM_JobQueueEmpty(record) && GetTickCount() - entry < kCloseQueueWaitMs) Sleep(1000);
  LM_StopPoller(record);
  SetEvent(record->closeEvent);
  // Nodes and record are freed only once no notification thread can reach them.
  const BOOL threadsEnded = LM_AwaitNotificationThreads(record);
  LM_LockEnter(record);
  if (record->below.pfnClosePort != nullptr) record->below.pfnClosePort(record->portHandle);
  LM_LockLeave(record);
  LM_RefreshPortPrinters(record);
  LM_PublishPortClosed(record);
  record->kind &= ~LM_KIND_OPEN;
  LM_SetPrinterExtStatus(record);
  Sleep(300);
  LM_LockEnter(nullptr);
  if (threadsEnded) {
    LM_DestroyPortRecord(record);
  } else {
    // A thread still runs: the record leaves the list and is left to the heap's end.
    PortRecord** link = &g_lm.ports;
    while (*link != nullptr && *link != record) link = &(*link)->next;
    if (*link != nullptr) *link = record->next;
  }
  LM_LockLeave(nullptr);
  return TRUE;
}

VOID WINAPI LM_Shutdown(HANDLE hMonitor) {
  auto* handle = static_cast<MonitorHandle*>(hMonitor);
  if (handle == nullptr) return;
  if (g_lm.monitor == handle) g_lm.monitor = nullptr;
  LM_Free(handle);
}
