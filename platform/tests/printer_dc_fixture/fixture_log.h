// The fixture drivers' shared log: one debugger-output line per call, which
// the tests read back in order with TakeDebugOutput, so the calls of both
// drivers interleave as they happened.
#pragma once

#include <windows.h>

#include <string>

inline void FixtureLog(const std::string& line) {
  OutputDebugStringA(line.c_str());
}
