// Entering and leaving a module's manifest context around a library load.
#include "activation_context.h"

namespace {

// The resource of a DLL's own manifest.
constexpr WORD kDllManifestResource = 2;

}  // namespace

HMODULE ACTX_LoadLibrary(HINSTANCE hContextModule, LPCWSTR pszPath, DWORD dwFlags) {
  if (pszPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE context = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie = 0;
  BOOL active = FALSE;
  WCHAR modulePath[MAX_PATH + 1] = {};
  if (hContextModule != nullptr && GetModuleFileNameW(hContextModule, modulePath, MAX_PATH + 1) != 0) {
    ACTCTXW description = {};
    description.cbSize = sizeof(description);
    description.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    description.lpSource = modulePath;
    description.lpResourceName = MAKEINTRESOURCEW(kDllManifestResource);
    description.hModule = hContextModule;
    context = CreateActCtxW(&description);
    if (context != INVALID_HANDLE_VALUE) active = ActivateActCtx(context, &cookie);
  }

  HMODULE module = dwFlags != 0 ? LoadLibraryExW(pszPath, nullptr, dwFlags) : LoadLibraryW(pszPath);
  const DWORD loadError = GetLastError();

  if (active) DeactivateActCtx(0, cookie);
  if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
  SetLastError(loadError);
  return module;
}
