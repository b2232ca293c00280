// The device-communication library binding: the recorded path, the kernel's
// loader functions looked up once, and one load, lookup, call and unload per
// wrapper call.
#include "device/device_library.h"

#include <cstring>

namespace {

typedef HMODULE(WINAPI* PFN_LoadLibraryExA)(LPCSTR pszFileName, HANDLE hFile, DWORD dwFlags);
typedef BOOL(WINAPI* PFN_FreeLibrary)(HMODULE hModule);
typedef FARPROC(WINAPI* PFN_GetProcAddress)(HMODULE hModule, LPCSTR pszName);

// Process-wide and unlocked: every caller runs on a property sheet's thread.
struct DclProcessState {
  CHAR szPath[DCL_PATH_CHARS + 1];
  PFN_LoadLibraryExA pfnLoadLibraryExA;
  PFN_FreeLibrary pfnFreeLibrary;
  PFN_GetProcAddress pfnGetProcAddress;
};

DclProcessState g_dcl = {};

template <typename Fn>
Fn DclAsFunction(FARPROC proc) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// The kernel's three loader functions, looked up by name on first use; all
// cleared again when one of them is missing, so the next call tries anew.
BOOL DclBindKernel() {
  if (g_dcl.pfnLoadLibraryExA != nullptr) return TRUE;
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  if (kernel != nullptr) {
    g_dcl.pfnLoadLibraryExA = DclAsFunction<PFN_LoadLibraryExA>(GetProcAddress(kernel, "LoadLibraryExA"));
    g_dcl.pfnFreeLibrary = DclAsFunction<PFN_FreeLibrary>(GetProcAddress(kernel, "FreeLibrary"));
    g_dcl.pfnGetProcAddress = DclAsFunction<PFN_GetProcAddress>(GetProcAddress(kernel, "GetProcAddress"));
  }
  if (kernel == nullptr || g_dcl.pfnLoadLibraryExA == nullptr || g_dcl.pfnFreeLibrary == nullptr ||
      g_dcl.pfnGetProcAddress == nullptr) {
    g_dcl.pfnLoadLibraryExA = nullptr;
    g_dcl.pfnFreeLibrary = nullptr;
    g_dcl.pfnGetProcAddress = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Loads the library, calls its function `pszName` with the arguments and
// unloads it; `failed` when the kernel, the library or the function is
// missing. No path recorded loads nothing.
template <typename Fn, typename Result, typename... Args>
Result DclCall(LPCSTR pszName, Result failed, Args... args) {
  if (!DclBindKernel() || g_dcl.szPath[0] == '\0') return failed;
  HMODULE library = g_dcl.pfnLoadLibraryExA(g_dcl.szPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) return failed;
  const Fn function = DclAsFunction<Fn>(g_dcl.pfnGetProcAddress(library, pszName));
  if (function == nullptr) {
    g_dcl.pfnFreeLibrary(library);
    return failed;
  }
  const Result result = function(args...);
  g_dcl.pfnFreeLibrary(library);
  return result;
}

}  // namespace

BOOL DCL_SetLibraryPath(LPCSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  if (g_dcl.szPath[0] == '\0') {
    lstrcpynA(g_dcl.szPath, pszPath, DCL_PATH_CHARS + 1);
    return g_dcl.szPath[0] != '\0';
  }
  return std::strcmp(g_dcl.szPath, pszPath) == 0;
}

DCL_DEVICE DCL_OpenDevice(LPCSTR pszModelKey, LPCSTR pszFamily, DWORD dwReserved) {
  return DclCall<PFN_ZQZADC_OpenDevice>("ZQZADC_OpenDevice", static_cast<DCL_DEVICE>(nullptr), pszModelKey, pszFamily,
                                        dwReserved);
}

INT DCL_CloseDevice(DCL_DEVICE hDevice) {
  return DclCall<PFN_ZQZADC_CloseDevice>("ZQZADC_CloseDevice", DCL_FAILED, hDevice);
}

INT DCL_SelectDevice(DCL_DEVICE hDevice, HWND hWnd, LPCSTR pszPortName, LPCSTR pszModelName, LPCSTR pszSelectKey) {
  return DclCall<PFN_ZQZADC_SelectDevice>("ZQZADC_SelectDevice", DCL_FAILED, hDevice, hWnd, pszPortName,
                                          pszModelName, pszSelectKey);
}

INT DCL_SetAttribute(DCL_DEVICE hDevice, LPCSTR pszName, LPVOID pValue) {
  return DclCall<PFN_ZQZADC_SetAttribute>("ZQZADC_SetAttribute", DCL_FAILED, hDevice, pszName, pValue);
}

INT DCL_GetValueBoolean(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, WORD* pwValue) {
  return DclCall<PFN_ZQZADC_GetValueBoolean>("ZQZADC_GetValueBoolean", DCL_FAILED, hDevice, pszName, wIndex, pwValue);
}

INT DCL_GetValueInteger(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, INT* pnValue) {
  return DclCall<PFN_ZQZADC_GetValueInteger>("ZQZADC_GetValueInteger", DCL_FAILED, hDevice, pszName, wIndex, pnValue);
}

INT DCL_GetValueUInteger(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, DWORD* pdwValue) {
  return DclCall<PFN_ZQZADC_GetValueUInteger>("ZQZADC_GetValueUInteger", DCL_FAILED, hDevice, pszName, wIndex,
                                              pdwValue);
}

INT DCL_GetValueString(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, LPSTR pszValue) {
  return DclCall<PFN_ZQZADC_GetValueString>("ZQZADC_GetValueString", DCL_FAILED, hDevice, pszName, wIndex, pszValue);
}

void DCL_ResetProcessState() {
  g_dcl = DclProcessState{};
}
