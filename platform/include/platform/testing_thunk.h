// Test controls of the flat-thunk service of Windows 95-family systems: the
// layer's ThunkConnect32 (reached through GetProcAddress on KERNEL32.DLL)
// records every call and answers what the test decided. Only tests include
// this header (through platform/testing.h).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

// One call of ThunkConnect32, with the names as the 32-bit library passed them.
struct ThunkConnectCall {
  const void* thunkData = nullptr;  // the 32-bit library's own thunk data block
  std::string thunkData16;          // name of the 16-bit partner's thunk data
  std::string module16;             // the 16-bit partner library
  std::string module32;             // the 32-bit library itself
  HMODULE module = nullptr;
  DWORD reason = 0;  // DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH, ...
};

// Decides the answer of every later call; without one (or after a null
// function) every call answers TRUE.
void SetThunkConnectAnswer(std::function<BOOL(const ThunkConnectCall&)> answer);
// The calls made since the last take, oldest first.
std::vector<ThunkConnectCall> TakeThunkConnectCalls();

}  // namespace platform::testing
