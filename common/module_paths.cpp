// The module paths of the driver that this common library is compiled into.
#include "module_paths.h"

#include "activation_context.h"
#include "dm_client.h"

namespace {

// Process-wide, unlocked: set while the driver attaches and cleared when it
// detaches.
INT g_nPathUses = 0;
HINSTANCE g_hInstance = nullptr;
WCHAR g_szModulePath[MAX_PATH + 1] = {};
WCHAR g_szDriverDirectory[MAX_PATH + 1] = {};
WCHAR g_szResourcePath[MAX_PATH + 1] = {};
HMODULE g_hResourceModule = nullptr;

void ForgetPaths() {
  g_hInstance = nullptr;
  g_szModulePath[0] = 0;
  g_szDriverDirectory[0] = 0;
  g_szResourcePath[0] = 0;
}

// Records the module path, the directory up to and including its last
// backslash, and the resource file beside it when its name fits.
void RecordPaths(HINSTANCE hInstance, LPCWSTR pszPath) {
  const int length = lstrlenW(pszPath);
  if (length <= 0 || length > MAX_PATH) return;
  lstrcpynW(g_szModulePath, pszPath, MAX_PATH + 1);
  int directoryLength = 0;
  for (int i = 0; i < length; ++i) {
    if (pszPath[i] == TEXT('\\')) directoryLength = i + 1;
  }
  lstrcpynW(g_szDriverDirectory, pszPath, directoryLength + 1);

  g_szResourcePath[0] = 0;
  WCHAR name[MAX_PATH + 1] = {};
  const int nameLength =
      hInstance != nullptr ? LoadStringW(hInstance, DMAC_IDS_RESOURCE_FILE, name, MAX_PATH + 1) : 0;
  if (nameLength > 0 && nameLength + length <= MAX_PATH) {
    lstrcpynW(g_szResourcePath, g_szDriverDirectory, MAX_PATH + 1);
    lstrcpynW(g_szResourcePath + directoryLength, name, MAX_PATH + 1 - directoryLength);
  }
}

}  // namespace

void UTIL_InitModulePaths(HINSTANCE hInstance, LPCWSTR pszFallbackPath) {
  if (g_nPathUses++ == 0) g_hInstance = hInstance;
  WCHAR modulePath[MAX_PATH + 1] = {};
  LPCWSTR path = pszFallbackPath;
  if (g_szDriverDirectory[0] == 0 && hInstance != nullptr) {
    const DWORD length = GetModuleFileNameW(hInstance, modulePath, MAX_PATH + 1);
    if (length != 0 && length <= MAX_PATH) path = modulePath;
  }
  if (path != nullptr) RecordPaths(g_hInstance, path);
}

HINSTANCE UTIL_GetDriverInstance() {
  return g_hInstance;
}

LPCWSTR UTIL_GetModulePath() {
  return g_szModulePath;
}

BOOL UTIL_GetDriverDirectory(LPWSTR pszOut, DWORD cbOut) {
  if (pszOut == nullptr || cbOut < 2 * MAX_PATH) return FALSE;
  const DWORD characters = cbOut / 2 > MAX_PATH + 1 ? MAX_PATH + 1 : cbOut / 2;
  lstrcpynW(pszOut, g_szDriverDirectory, static_cast<int>(characters));
  return TRUE;
}

LPCWSTR UTIL_GetResourceFilePath() {
  return g_szResourcePath[0] != 0 ? g_szResourcePath : nullptr;
}

HMODULE UTIL_GetResourceModule() {
  if (g_hResourceModule == nullptr && g_szResourcePath[0] != 0) {
    // Mapped for its resources only: its entry point does not run and its
    // imports are not resolved.
    g_hResourceModule = ACTX_LoadLibrary(g_hInstance, g_szResourcePath, LOAD_LIBRARY_AS_DATAFILE);
  }
  return g_hResourceModule;
}

void UTIL_ReleaseResourceModule() {
  if (g_nPathUses == 0) return;
  if (--g_nPathUses != 0) return;
  if (g_hResourceModule != nullptr) FreeLibrary(g_hResourceModule);
  g_hResourceModule = nullptr;
  ForgetPaths();
}

void UTIL_UnloadResourceModule() {
  g_nPathUses = 1;
  UTIL_ReleaseResourceModule();
}
