// Reader of the resource section of a PE image (32-bit PE32 or 64-bit PE32+)
// held in memory. Only the headers, the section table and the resource
// directory are read; every offset and length is checked against the buffer
// before use, so a truncated or hostile file fails with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "resource_set.h"

namespace platform::storage {

struct PeParseResult {
  bool ok = false;
  std::string error;  // what was wrong, for diagnostics
};

// Adds every resource of the image to `out`; the entries point into `image`,
// which must outlive the set.
PeParseResult ReadPeResources(const std::uint8_t* image, std::size_t size, ResourceSet& out);

}  // namespace platform::storage
