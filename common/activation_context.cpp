// Entering and leaving a module's manifest context around a library load.
#include "activation_context.h"

namespace {

// The resource of a DLL's own manifest.
constexpr WORD kDllManifestResource = 2;

}  // namespace

// The state is preset to "nothing entered" before the first step that can fail, so after every
// later return, early or not, ACTX_Leave can be given the same struct and undoes only what
// succeeded.
void ACTX_Enter(HINSTANCE hContextModule, ActxEntered* pEntered) {
  if (pEntered == nullptr) return;
  *pEntered = ActxEntered{INVALID_HANDLE_VALUE, 0, FALSE};
  WCHAR modulePath[MAX_PATH + 1] = {};
  if (hContextModule == nullptr || GetModuleFileNameW(hContextModule, modulePath, MAX_PATH + 1) == 0) return;
  ACTCTXW description = {};
  description.cbSize = sizeof(description);
  description.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  description.lpSource = modulePath;
  description.lpResourceName = MAKEINTRESOURCEW(kDllManifestResource);
  description.hModule = hContextModule;
  // CreateActCtxW reports failure as INVALID_HANDLE_VALUE, not null, which is why that value marks
  // "no context" here and in ACTX_Leave.
  pEntered->hContext = CreateActCtxW(&description);
  if (pEntered->hContext != INVALID_HANDLE_VALUE)
    pEntered->fActive = ActivateActCtx(pEntered->hContext, &pEntered->ulCookie);
}

void ACTX_Leave(ActxEntered* pEntered) {
  if (pEntered == nullptr) return;
  const DWORD error = GetLastError();
  // Undone in reverse order: the cookie is deactivated first, then the handle's reference is
  // released. A context that was created but not activated is only released.
  if (pEntered->fActive) DeactivateActCtx(0, pEntered->ulCookie);
  if (pEntered->hContext != INVALID_HANDLE_VALUE) ReleaseActCtx(pEntered->hContext);
  *pEntered = ActxEntered{INVALID_HANDLE_VALUE, 0, FALSE};
  SetLastError(error);
}

HMODULE ACTX_LoadLibrary(HINSTANCE hContextModule, LPCWSTR pszPath, DWORD dwFlags) {
  if (pszPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ActxEntered entered{};
  ACTX_Enter(hContextModule, &entered);
  // The load's result is held in a local because the context must be left before returning,
  // whether or not the load succeeded.
  HMODULE module = dwFlags != 0 ? LoadLibraryExW(pszPath, nullptr, dwFlags) : LoadLibraryW(pszPath);
  ACTX_Leave(&entered);
  return module;
}
