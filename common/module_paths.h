// The driver module's own paths: its instance, its file, the driver directory
// (ending in a backslash) and the resource file named by its string 32767.
// Recorded at the first UTIL_InitModulePaths and kept until the last release.
#pragma once

#include <windows.h>

// Adds one use. The first use records the instance; while no driver directory
// is recorded the module's own file name gives the paths, else the fallback
// path (when one is given) does.
void UTIL_InitModulePaths(HINSTANCE hInstance, LPCWSTR pszFallbackPath);

HINSTANCE UTIL_GetDriverInstance();

// The module's full path, empty before the paths are recorded.
LPCWSTR UTIL_GetModulePath();

// Copies the driver directory into a buffer of cbOut bytes (at least 520);
// FALSE for a smaller or missing buffer.
BOOL UTIL_GetDriverDirectory(LPWSTR pszOut, DWORD cbOut);

// The resource file's path, or null when none was recorded.
LPCWSTR UTIL_GetResourceFilePath();

// The resource file, mapped as a data file on first use; null when it cannot be
// loaded.
HMODULE UTIL_GetResourceModule();

// Removes one use; the last one frees the resource file and forgets the paths.
void UTIL_ReleaseResourceModule();

// At process detach: releases whatever uses are left.
void UTIL_UnloadResourceModule();
