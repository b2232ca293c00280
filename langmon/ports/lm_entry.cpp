// Library start-up and shut-down, and the MONITOR2 table the spooler gets
// from InitializePrintMonitor2.
#include <winsock2.h>

#include "lm_helpers.h"
#include "ports/lm_ports.h"
#include "requests/lm_requests.h"

LmGlobals g_lm;

namespace {

// The monitor table's size as the spooler expects it from this monitor: the
// table up to and including pfnSendRecvBidiDataFromPort.
constexpr DWORD kMonitor2Size = 160;

MONITOR2 MakeTable() {
  MONITOR2 table{};
  table.cbSize = kMonitor2Size;
  table.pfnOpenPortEx = LM_OpenPortEx;
  table.pfnStartDocPort = LM_StartDocPort;
  table.pfnWritePort = LM_WritePort;
  table.pfnReadPort = LM_ReadPort;
  table.pfnEndDocPort = LM_EndDocPort;
  table.pfnClosePort = LM_ClosePort;
  table.pfnGetPrinterDataFromPort = LM_GetPrinterDataFromPort;
  table.pfnShutdown = LM_Shutdown;
  return table;
}

MONITOR2 g_table = MakeTable();

}  // namespace

BOOL LM_ProcessAttach(HMODULE module) {
  g_lm.module = module;
  g_lm.heap = HeapCreate(0, 0x8000, 0);
  WSADATA data;
  WSAStartup(MAKEWORD(1, 1), &data);
  InitializeCriticalSection(&g_lm.lock);
  g_lm.lockDepth = 0;
  g_lm.ports = nullptr;
  g_lm.monitor = nullptr;
  if (module != nullptr) DisableThreadLibraryCalls(module);
  return TRUE;
}

void LM_ProcessDetach() {
  DeleteCriticalSection(&g_lm.lock);
  if (g_lm.heap != nullptr) HeapDestroy(g_lm.heap);
  g_lm.heap = nullptr;
  g_lm.monitor = nullptr;
  g_lm.ports = nullptr;
  WSACleanup();
}

extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    LM_ProcessAttach(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    LM_ProcessDetach();
  }
  return TRUE;
}

#ifdef _WIN32
// The C runtime's own start-up runs first on Windows and then calls DllMain;
// the monitor's work is the same whichever name the loader uses. The layer's
// loader finds DllEntryPoint itself, so the Linux build exports only the two
// names of the .def.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return DllEntryPoint(module, reason, reserved);
}
#endif

extern "C" LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  if (pMonitorInit == nullptr || pMonitorInit->pMonitorReg == nullptr || pMonitorInit->hckRegistryRoot == nullptr ||
      pMonitorInit->hSpooler == nullptr || phMonitor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* handle = static_cast<MonitorHandle*>(LM_Alloc(sizeof(MonitorHandle)));
  if (handle == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (GetVersionExW(&version)) {
    g_lm.osMajor = version.dwMajorVersion;
    g_lm.osMinor = version.dwMinorVersion;
  } else {
    g_lm.osMajor = 0;
    g_lm.osMinor = 0;
  }
  handle->init = pMonitorInit;
  // Paused, deleting, printing, printed, deleted and, from Windows XP on, complete.
  g_lm.finishedJobMask = LM_IsWindowsXpOrLater() ? 0x1195u : 0x195u;
  g_lm.monitor = handle;
  *phMonitor = handle;
  return &g_table;
}
