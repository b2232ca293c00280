// The Windows version, the browser's protected mode and the optional COM
// component that some models use.
#include <windows.h>
#include <objbase.h>

#include "../activation_context.h"
#include "../module_paths.h"
#include "../utilities.h"
#include "util_internal.h"

namespace {

constexpr SHORT kLevelAboveNt4 = 512;
// A bit number, not a mask: UTIL_CAPABILITY_BIT turns it into the form that DDD_HasCapability
// takes.
constexpr DWORD kComComponentBit = 43;

// The optional component, asked for as an in-process object.
constexpr CLSID kComponentClass = {
    0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
constexpr IID kComponentInterface = {
    0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};

// Kept answers: 0 not asked yet, 1 no, 2 yes.
INT g_nXPOrLater = 0;
INT g_nVistaOrLater = 0;

// Zero has to stay apart from "no", or a negative answer would be asked for again on each call.
// There is no lock; two threads that both find 0 store the same answer.
BOOL KeptAnswer(INT* pnKept, DWORD dwMajor, DWORD dwMinor) {
  if (*pnKept == 0) *pnKept = UTIL_IsOsAtLeast(dwMajor, dwMinor) ? 2 : 1;
  return *pnKept == 2;
}

using ProtectedModeQuery = HRESULT(WINAPI*)(BOOL*);

}  // namespace

// Returns 1 with the code stored, or -1 with *pwCode untouched. A platform id that is neither of
// the two tested yields code 0 and still returns 1.
INT UTIL_GetPlatformCode(WORD* pwCode) {
  if (pwCode == nullptr) return -1;
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExW(&version)) return -1;
  WORD code = 0;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    if (version.dwMajorVersion < 4) {
      code = UTIL_PLATFORM_WIN95;
    } else if (version.dwMajorVersion == 4 && version.dwMinorVersion == 0) {
      code = UTIL_PLATFORM_WIN95_4;
    } else {
      code = UTIL_PLATFORM_WIN98;
    }
  } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    // Each major version from 5 up shares one code, so 5.1 and 6.0 both give UTIL_PLATFORM_NT5.
    code = version.dwMajorVersion < 4    ? UTIL_PLATFORM_NT
           : version.dwMajorVersion == 4 ? UTIL_PLATFORM_NT4
                                         : UTIL_PLATFORM_NT5;
  }
  *pwCode = code;
  return 1;
}

// Three outcomes: -1 when the platform cannot be read, 0 for the four older codes, 1 otherwise.
// *pnLevel is written only with 1.
INT UTIL_CheckPlatformLevel(SHORT* pnLevel) {
  WORD code = 0;
  if (pnLevel == nullptr || UTIL_GetPlatformCode(&code) != 1) return -1;
  if (code == UTIL_PLATFORM_WIN95 || code == UTIL_PLATFORM_WIN95_4 || code == UTIL_PLATFORM_NT ||
      code == UTIL_PLATFORM_NT4)
    return 0;
  *pnLevel = kLevelAboveNt4;
  return 1;
}

// The minor version decides only when the major versions are equal, so a 6.0 system satisfies a
// request for 5.1.
BOOL UTIL_IsOsAtLeast(DWORD dwMajor, DWORD dwMinor) {
  OSVERSIONINFOEXW wanted = {};
  wanted.dwOSVersionInfoSize = sizeof(wanted);
  wanted.dwMajorVersion = dwMajor;
  wanted.dwMinorVersion = dwMinor;
  ULONGLONG condition = 0;
  condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
  condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, condition);
}

BOOL UTIL_IsWinXPOrLater() {
  return KeptAnswer(&g_nXPOrLater, 5, 1);
}

BOOL UTIL_IsVistaOrLater() {
  return KeptAnswer(&g_nVistaOrLater, 6, 0);
}

BOOL UTIL_IsProtectedModeProcess() {
  if (!UTIL_IsVistaOrLater()) return FALSE;
  HMODULE frame = ACTX_LoadLibrary(UTIL_GetDriverInstance(), TEXT("ieframe.dll"), 0);
  if (frame == nullptr) return FALSE;
  BOOL isProtected = FALSE;
  auto query = reinterpret_cast<ProtectedModeQuery>(
      reinterpret_cast<void (*)()>(GetProcAddress(frame, "IEIsProtectedModeProcess")));
  // A missing export leaves the answer FALSE, and a failed call discards whatever it may have
  // stored.
  if (query != nullptr && FAILED(query(&isProtected))) isProtected = FALSE;
  FreeLibrary(frame);
  return isProtected != FALSE;
}

// The return value says whether the question could be answered; *pfPresent holds the answer.
// Without the capability bit, COM is never touched.
BOOL UTIL_ProbeComComponent(ModelDatabase* pDatabase, BOOL* pfPresent) {
  if (pDatabase == nullptr || pfPresent == nullptr) return FALSE;
  *pfPresent = FALSE;
  if (!DDD_HasCapability(pDatabase, UTIL_CAPABILITY_BIT(kComComponentBit))) return TRUE;
  const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IUnknown* object = nullptr;
  if (SUCCEEDED(CoCreateInstance(kComponentClass, nullptr, CLSCTX_INPROC_SERVER, kComponentInterface,
                                 reinterpret_cast<void**>(&object))) &&
      object != nullptr) {
    object->Release();
    *pfPresent = TRUE;
  }
  // S_FALSE counts as success and needs its own CoUninitialize, while RPC_E_CHANGED_MODE must not
  // be balanced. The object is released before this point, while COM is still initialised.
  if (SUCCEEDED(initialised)) CoUninitialize();
  return TRUE;
}

void UTIL_ResetProcessCaches() {
  g_nXPOrLater = 0;
  g_nVistaOrLater = 0;
  UTIL_ResetLocaleCaches();
}
