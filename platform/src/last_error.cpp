// The thread's last error and CloseHandle over the handle table.
#include <windows.h>

#include "failure_injection.h"
#include "kernel_objects.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

extern "C" {

DWORD WINAPI GetLastError(void) { return t_lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

BOOL WINAPI CloseHandle(HANDLE hObject) {
  // An injected failure leaves the handle open, as a refused close does.
  if (platform::ShouldFail("CloseHandle") || !platform::RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
