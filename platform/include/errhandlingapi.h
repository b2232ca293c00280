// Win32 layer for Linux: the thread's last error.
#pragma once

#include <minwindef.h>

extern "C" {
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);
}
