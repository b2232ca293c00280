// The engine's memory services of a user-mode driver on Windows: the
// system's graphics library does not export them, so the driver takes them
// from its process heap. The Win32 layer has its own, which count the
// engine's blocks for the tests.
#ifdef _WIN32
#include <windows.h>
#include <winddi.h>

extern "C" PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG) {
  return HeapAlloc(GetProcessHeap(), (Flags & FL_ZERO_MEMORY) != 0 ? HEAP_ZERO_MEMORY : 0, MemSize);
}

extern "C" VOID APIENTRY EngFreeMem(PVOID Mem) {
  if (Mem != nullptr) HeapFree(GetProcessHeap(), 0, Mem);
}
#endif
