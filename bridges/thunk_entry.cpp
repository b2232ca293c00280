// Flat-thunk connection at the entry point, shared by kestnie and kestrcv.
#include "thunk_entry.h"

// Opaque to the library: sized for the largest block a thunk script produces.
extern "C" {
BYTE thk_ThunkData32[64] = {};
}

namespace {

// ThunkConnect32(thunk data, 16-bit thunk data name, 16-bit module, 32-bit
// module, 32-bit module handle, reason).
typedef BOOL(WINAPI* ThunkConnect32Proc)(LPVOID, LPSTR, LPSTR, LPSTR, HMODULE, DWORD);

// Only Windows 95-family kernels offer the service and no SDK header declares
// it, so it is bound by name. The ANSI lookup: on Windows 95 the wide
// GetModuleHandleW is a stub that always fails.
ThunkConnect32Proc BindThunkConnect32() {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<ThunkConnect32Proc>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "ThunkConnect32")));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  // The service takes the names as writable strings but never writes them.
  static CHAR thunkData16[] = "thk_ThunkData16";
  static CHAR partner16[] = KEST_THUNK_PARTNER16;
  static CHAR self32[] = KEST_THUNK_SELF32;
  const ThunkConnect32Proc connect = BindThunkConnect32();
  if (connect == nullptr || !connect(thk_ThunkData32, thunkData16, partner16, self32,
                                     reinterpret_cast<HMODULE>(instance), reason)) {
    OutputDebugStringA("\n\rIn DllEntryPoint: thk_ThunkConnect32 ret FALSE\r\n");
    return FALSE;
  }
  return TRUE;
}
