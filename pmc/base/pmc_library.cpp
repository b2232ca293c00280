// pmc_load_library.
#include "base/pmc_library.h"

// Loads a module by its ANSI name; under the default strategy the altered search runs only after
// the standard one fails, so GetLastError then describes the second attempt.
HMODULE pmc_load_library(const char* name, NPmcLibrarySearchStrategy::EStrategy strategy) {
  if (name == nullptr) return nullptr;
  switch (strategy) {
    case NPmcLibrarySearchStrategy::kStandard:
      return LoadLibraryA(name);
    case NPmcLibrarySearchStrategy::kAlteredSearchPath:
      return LoadLibraryExA(name, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    default: {
      HMODULE module = LoadLibraryA(name);
      return module != nullptr ? module : LoadLibraryExA(name, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
  }
}
