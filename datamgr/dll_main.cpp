// The data manager keeps no state and needs no start-up: its entry point only
// agrees to every attach and detach.
#include <windows.h>

EXTERN_C BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
  UNREFERENCED_PARAMETER(hInstance);
  UNREFERENCED_PARAMETER(dwReason);
  UNREFERENCED_PARAMETER(pReserved);
  return TRUE;
}
