// What every smoke program of the Windows build shares: the same program runs
// as a Windows executable under Wine and as a Linux program over the layer,
// and both must print the same text, line for line, as the checked-in golden.
// Lines name what was called and the values that came back, so that a
// difference between the two runs shows where they part; each check also
// counts as passed or failed, and the last line gives the counts.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include "platform/testing_storage.h"
#endif

namespace kest_smoke {

struct Counts {
  int passed = 0;
  int failed = 0;
};

inline Counts& TheCounts() {
  static Counts counts;
  return counts;
}

// Prints one line of the report.
inline void Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fputc('\n', stdout);
}

// Counts one check and prints it with what it showed.
inline void Check(bool ok, const char* format, ...) {
  std::fputs(ok ? "ok   " : "FAIL ", stdout);
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fputc('\n', stdout);
  ++(ok ? TheCounts().passed : TheCounts().failed);
}

// The program's package libraries load by file name: from the executable's
// folder and the search path on Windows, from the build's library folder over
// the layer.
inline void UsePackageLibraries() {
#ifndef _WIN32
  platform::testing::SetLibraryDirectory(KEST_SMOKE_LIBRARY_DIR);
#endif
}

// Binds one export of a loaded library, by name or by MAKEINTRESOURCEA(ordinal).
template <class Fn>
Fn Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// FNV-1a over the bytes: one number that differs when any byte does.
inline DWORD Checksum(const BYTE* bytes, DWORD length) {
  DWORD hash = 2166136261u;
  for (DWORD i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

// Bytes as hex text, a space between each two.
inline std::string Hex(const BYTE* bytes, DWORD length) {
  std::string text;
  char part[4];
  for (DWORD i = 0; i < length; ++i) {
    std::snprintf(part, sizeof part, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += part;
  }
  return text;
}

// The last line; the program's exit code.
inline int Finish() {
  Line("%d passed, %d failed", TheCounts().passed, TheCounts().failed);
  std::fflush(stdout);
  return TheCounts().failed == 0 ? 0 : 1;
}

}  // namespace kest_smoke
