// The outside device-communication library: the signatures of its functions
// and the binding that reaches them. The library is never kept loaded: its
// path is recorded once per process, and every call loads it, looks up one
// function by name, calls it and unloads it again.
#pragma once

#include <windows.h>

// A device handle of the library; null when no device was opened.
typedef HANDLE DCL_DEVICE;

// The library's functions, as it exports them. Every function but the first
// two answers 0 when it did what was asked.
typedef DCL_DEVICE(WINAPI* PFN_ZQZADC_OpenDevice)(LPCSTR pszModelKey, LPCSTR pszFamily, DWORD dwReserved);
typedef INT(WINAPI* PFN_ZQZADC_CloseDevice)(DCL_DEVICE hDevice);
typedef INT(WINAPI* PFN_ZQZADC_SelectDevice)(DCL_DEVICE hDevice, HWND hWnd, LPCSTR pszPortName, LPCSTR pszModelName,
                                             LPCSTR pszSelectKey);
typedef INT(WINAPI* PFN_ZQZADC_SetAttribute)(DCL_DEVICE hDevice, LPCSTR pszName, LPVOID pValue);
typedef INT(WINAPI* PFN_ZQZADC_GetValueBoolean)(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, WORD* pwValue);
typedef INT(WINAPI* PFN_ZQZADC_GetValueInteger)(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, INT* pnValue);
typedef INT(WINAPI* PFN_ZQZADC_GetValueUInteger)(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, DWORD* pdwValue);
// The buffer's size is not passed: callers hand DCL_TEXT_BUFFER_BYTES.
typedef INT(WINAPI* PFN_ZQZADC_GetValueString)(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, LPSTR pszValue);

// Characters of the recorded path, without its terminator.
constexpr INT DCL_PATH_CHARS = 259;
// The buffer every caller hands to a text read. The library is not told its
// size, so the callers zero its last byte after the call and take no answer
// that reached it.
constexpr DWORD DCL_TEXT_BUFFER_BYTES = 4096;

// What a failed call answers: 0 from DCL_OpenDevice, DCL_FAILED from the others.
constexpr INT DCL_FAILED = 1;
constexpr INT DCL_OK = 0;

// Records the library's path (ANSI, read; cut to DCL_PATH_CHARS characters)
// when none is recorded yet. 1 then, and 1 when the path equals the recorded
// one exactly (case counts); 0 for a null or any other path, which leaves the
// recorded one.
BOOL DCL_SetLibraryPath(LPCSTR pszPath);

// One wrapper per library function, same arguments and result; a call that
// cannot reach the function answers 0 (DCL_OpenDevice) or DCL_FAILED.
DCL_DEVICE DCL_OpenDevice(LPCSTR pszModelKey, LPCSTR pszFamily, DWORD dwReserved);
INT DCL_CloseDevice(DCL_DEVICE hDevice);
INT DCL_SelectDevice(DCL_DEVICE hDevice, HWND hWnd, LPCSTR pszPortName, LPCSTR pszModelName, LPCSTR pszSelectKey);
INT DCL_SetAttribute(DCL_DEVICE hDevice, LPCSTR pszName, LPVOID pValue);
INT DCL_GetValueBoolean(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, WORD* pwValue);
INT DCL_GetValueInteger(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, INT* pnValue);
INT DCL_GetValueUInteger(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, DWORD* pdwValue);
INT DCL_GetValueString(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, LPSTR pszValue);

// Forgets the recorded path and the kernel functions, as in a new process
// (a host that starts over; the tests).
void DCL_ResetProcessState();
