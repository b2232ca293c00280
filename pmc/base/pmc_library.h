// Loading a library by name with a choice of search order.
#pragma once

#include <windows.h>

#include <cstdint>

namespace NPmcLibrarySearchStrategy {

enum EStrategy : std::int32_t {
  // Any value other than the two below: the standard search, then the altered one.
  kStandardThenAltered = 0,
  kStandard = 1,
  // The directory of the named file is searched first for its own dependencies.
  kAlteredSearchPath = 2,
};

}  // namespace NPmcLibrarySearchStrategy

// The module handle, or null for a null name or a library that cannot be loaded.
HMODULE pmc_load_library(const char* name, NPmcLibrarySearchStrategy::EStrategy strategy);
