// Win32 layer for Linux: read-only views of files.
#pragma once

#include <minwinbase.h>

// Protection for CreateFileMappingW; the view takes FILE_MAP_READ instead, from a separate set of
// numbers.
#define PAGE_READONLY 0x02
#define FILE_MAP_READ 0x0004

#ifdef UNICODE
#define CreateFileMapping CreateFileMappingW
#endif

extern "C" {
HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName);
// The offset is split into halves, high first. A length of 0 maps from there to the end of the
// mapping.
LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);
}
