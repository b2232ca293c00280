// Win32 layer for Linux: closing handles.
#pragma once

#include <minwindef.h>

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

extern "C" {
BOOL WINAPI CloseHandle(HANDLE hObject);
}
