// Loading libraries inside the activation context of a module's manifest, so
// that they bind to the same side-by-side assemblies as the driver itself.
#pragma once

#include <windows.h>

// Loads a library (LoadLibraryExW with the flags, or LoadLibraryW for 0) while
// the manifest context of hContextModule is active. Without a manifest the
// library is loaded in the current context. The load's last error is kept.
HMODULE ACTX_LoadLibrary(HINSTANCE hContextModule, LPCWSTR pszPath, DWORD dwFlags);
