// Test controls of the Win32 layer. Only tests and tools include this header;
// product code never does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <platform/testing_engine.h>
#include <platform/testing_gdi.h>
#include <platform/testing_kernel.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>
#include <platform/testing_sockets.h>
#include <platform/testing_spooler.h>
#include <platform/testing_user.h>

namespace platform::testing {

// One entry of the ordinal table that the build embeds in every package library.
struct OrdinalExport {
  std::uint32_t ordinal;
  std::string name;
};

// Reads the ordinal table of a library loaded with dlopen. A library built
// without one, or an unknown handle, gives an empty list.
std::vector<OrdinalExport> ReadOrdinalTable(void* dlHandle);

// Makes the n-th call from now (1 = the next) of the named layer function fail
// the way that function fails on Windows; with andAfter every later call fails
// too. n = 0 removes the plan for that function.
void FailNthCall(const char* function, unsigned n, bool andAfter = false);

// Removes every planned failure.
void ClearFailures();

// Number of open handles of the layer (files, events, threads, ...).
std::size_t LiveHandleCount();

}  // namespace platform::testing

#include <platform/testing_storage.h>
#include <platform/testing_thunk.h>
#include <platform/testing_comctl.h>
