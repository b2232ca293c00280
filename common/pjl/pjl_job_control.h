// The job-control string library: an outside library, named by the model
// database, whose functions answer the texts of four attribute lines of the
// job header (N-up, host address, job owner, host name). It is bound by name
// while one header is built and freed when that header is done.
#pragma once

#include <windows.h>

#include "pjl/pjl_header.h"

// The function's address, loading the library on first use within the build;
// null when the library name is missing or not a plain file name, the library
// cannot be loaded (the next attribute tries again) or lacks the export.
FARPROC PJL_BindJobControlFunction(PjlBuildContext* pBuild, LPCSTR pszFunction);
// Frees the library when the build loaded it.
void PJL_ReleaseJobControl(PjlBuildContext* pBuild);

// The attribute lines: bytes written, 0 for nothing, or PJL_ERR_LIBRARY (or a
// text output code). No line end.
INT PJL_WriteNupAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom);
INT PJL_WriteHostAddressAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom);
INT PJL_WriteJobOwnerAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom);
INT PJL_WriteHostNameAttribute(PjlBuildContext* pBuild, char* pOut, INT cbRoom);

// The tray code passed with the job owner (0-11), or the failure of reading
// setting 265 or 13 (PJL_ERR_UNKNOWN_SETTING, PJL_ERR_DATA_MANAGER).
INT PJL_GetOwnerTrayCode(PjlBuildContext* pBuild);

// The library's functions as the drivers call them: a non-zero answer leaves a
// terminated ANSI text in the buffer, whose size travels by pointer.
typedef INT(WINAPI* PFN_JCL_NUP)(DWORD dwCode, LPSTR pszOut, WORD* pwSize, DWORD* pdwExtra);
typedef INT(WINAPI* PFN_JCL_HOST_ADDRESS)(LPSTR pszOut, WORD* pwSize, DWORD* pdwExtra);
typedef INT(WINAPI* PFN_JCL_OWNER_FROM_INPUT)(DWORD dwMode, LPCSTR pszOwner, DWORD dwLayout, DWORD dwTray,
                                              LPSTR pszOut, WORD* pwSize, DWORD* pdwExtra);
typedef INT(WINAPI* PFN_JCL_OWNER_FROM_USER_HOST)(DWORD dwMode, DWORD dwLayout, DWORD dwTray, LPSTR pszOut,
                                                  WORD* pwSize, DWORD* pdwExtra);
typedef INT(WINAPI* PFN_JCL_HOST_NAME)(DWORD dwValue, LPSTR pszOut, WORD* pwSize, LPVOID pReserved,
                                       DWORD* pdwExtra);

constexpr char PJL_JCL_NUP[] = "DHGetTJCLStringOfNup";
constexpr char PJL_JCL_HOST_ADDRESS[] = "DHGetTJCLStringOfHostAddress";
constexpr char PJL_JCL_OWNER_FROM_INPUT[] = "DHGetTJCLStringOfJobOwnerFromInputA";
constexpr char PJL_JCL_OWNER_FROM_USER_HOST[] = "DHGetTJCLStringOfJobOwnerStringFromUserHostName";
constexpr char PJL_JCL_HOST_NAME[] = "DHGetTJCLStringOfHostNameEx";

// The sizes given to each function.
constexpr WORD PJL_JCL_NUP_SIZE = 18;
constexpr WORD PJL_JCL_HOST_ADDRESS_SIZE = 28;
constexpr WORD PJL_JCL_OWNER_SIZE = 47;
constexpr WORD PJL_JCL_HOST_NAME_SIZE = 47;
