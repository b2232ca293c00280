// The library's life in a process: at attach it records its module and paths,
// opens the "system" process's trace file and loads the data manager; at
// detach it lets go of the resource file and the data manager and closes
// that trace file. Threads are of no concern to it.
#include "ui_driver_abi.h"

#include "dm_client.h"
#include "events/document_events.h"
#include "module_paths.h"
#include "trace_log.h"

namespace {

// Whether this process opened the "system" trace file at attach.
bool g_systemLog = false;

}  // namespace

extern "C" BOOL WINAPI DllInitialize(HINSTANCE hModule, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    UTIL_InitModulePaths(hModule, nullptr);
    if (TRACE_IsEnabled() && TRACE_GetProcessUserKind() == 1) g_systemLog = TRACE_OpenSystemLog() != FALSE;
    TRACE_LogEnter(TEXT("DllInitialize_ATTACH"));
    DMAC_LoadDataManager(hModule);
    DOCEV_InitRecordList();
    TRACE_LogExit(TEXT("DllInitialize_ATTACH"));
  } else if (dwReason == DLL_PROCESS_DETACH) {
    TRACE_LogEnter(TEXT("DllInitialize_DETACH"));
    DOCEV_TermRecordList();
    UTIL_UnloadResourceModule();
    DMAC_UnloadDataManager();
    TRACE_LogExit(TEXT("DllInitialize_DETACH"));
    if (g_systemLog) TRACE_CloseLog();
    g_systemLog = false;
  }
  return TRUE;
}

// The C runtime's start-up calls DllMain on Windows and the layer's loader
// looks for it first; the work is DllInitialize's either way.
extern "C" BOOL WINAPI DllMain(HINSTANCE hModule, DWORD dwReason, LPVOID pReserved) {
  return DllInitialize(hModule, dwReason, pReserved);
}
