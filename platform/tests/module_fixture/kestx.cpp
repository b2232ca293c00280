// A package-style library for the loader tests. Its entry point notes every
// attach and detach in C:\kestx.log through the layer's own file functions,
// and refuses to attach while C:\kestx.refuse exists.
#include <windows.h>

namespace {

void Note(char event) {
  HANDLE log = CreateFileW(TEXT("C:\\kestx.log"), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return;
  SetFilePointer(log, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(log, &event, 1, &written, nullptr);
  CloseHandle(log);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    Note('A');
    if (GetFileAttributesW(TEXT("C:\\kestx.refuse")) != INVALID_FILE_ATTRIBUTES) return FALSE;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    Note('D');
  }
  return TRUE;
}

extern "C" const char* WINAPI KestX_Name() {
  return "kestx";
}
extern "C" int WINAPI KestX_Twice(int v) {
  return v * 2;
}
