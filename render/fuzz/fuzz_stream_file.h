// What a fuzz target's output channel wrote into its file on the test drive.
#pragma once

#include <windows.h>

#include <platform/testing.h>

#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<BYTE> FuzzReadStreamFile(const WCHAR* windowsPath) {
  std::ifstream file(platform::testing::LinuxPathOf(windowsPath), std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
