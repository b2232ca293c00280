// The start of a 32-bit library that 16-bit driver code reaches through a flat
// thunk: the connection to its 16-bit partner is made (and dropped) by the
// system's thunk service whenever the library's entry point runs. The build
// names the two partners: KEST_THUNK_PARTNER16 (the 16-bit library) and
// KEST_THUNK_SELF32 (this one).
#pragma once

#include <windows.h>

extern "C" {
// The library's thunk data block. The system's thunk service fills it when the
// partners connect; the library itself never reads it.
extern BYTE thk_ThunkData32[];

// Connects or disconnects the partners with the entry point's reason. On
// failure (also where the service does not exist, as on NT) writes the
// library's start-up message to the debugger and answers FALSE, which fails
// the load.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
}
