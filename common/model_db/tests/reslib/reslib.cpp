// A resource library for the model database tests. The reader loads it without
// running its entry point; if the entry point ran, the load would fail.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return reason == DLL_PROCESS_DETACH;
}
