// Loading libraries inside the activation context of a module's manifest, so
// that they bind to the same side-by-side assemblies as the driver itself.
#pragma once

#include <windows.h>

// Loads a library (LoadLibraryExW with the flags, or LoadLibraryW for 0) while
// the manifest context of hContextModule is active. Without a manifest the
// library is loaded in the current context. The load's last error is kept.
HMODULE ACTX_LoadLibrary(HINSTANCE hContextModule, LPCWSTR pszPath, DWORD dwFlags);

// A module's manifest context entered: the context and the activation
// cookie, for ACTX_Leave. Without a manifest nothing is entered.
struct ActxEntered {
  HANDLE hContext;
  ULONG_PTR ulCookie;
  BOOL fActive;
};
// Enters hContextModule's manifest context (the state goes to *pEntered).
void ACTX_Enter(HINSTANCE hContextModule, ActxEntered* pEntered);
// Leaves and releases what ACTX_Enter entered; the last error is kept.
void ACTX_Leave(ActxEntered* pEntered);
