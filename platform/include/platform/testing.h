// Test controls of the Win32 layer. Only tests and tools include this header;
// product code never does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// One entry of the ordinal table that the build embeds in every package library.
struct OrdinalExport {
  std::uint32_t ordinal;
  std::string name;
};

// Reads the ordinal table of a library loaded with dlopen. A library built
// without one, or an unknown handle, gives an empty list.
std::vector<OrdinalExport> ReadOrdinalTable(void* dlHandle);

}  // namespace platform::testing
