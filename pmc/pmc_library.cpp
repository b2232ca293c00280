// pmc_load_library.
#include "pmc_library.h"

#include <string>

namespace {

// The name in the ANSI code page as a wide string; false when it does not convert.
bool ToWide(const char* text, std::basic_string<WCHAR>* out) {
  // With no output buffer the call only measures. The length of -1 makes the count include the
  // terminating zero, so an empty name gives 1 and 0 means failure.
  const int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (count <= 0) return false;
  out->assign(static_cast<std::size_t>(count), 0);
  // The terminator lands inside the string as its last element, which does no harm because the
  // callers below read it through c_str().
  return MultiByteToWideChar(CP_ACP, 0, text, -1, out->data(), count) == count;
}

}  // namespace

HMODULE pmc_load_library(const char* name, NPmcLibrarySearchStrategy::EStrategy strategy) {
  if (name == nullptr) return nullptr;
  std::basic_string<WCHAR> wide;
  // Growing the string can throw; running out of memory becomes a null module like other failures.
  try {
    if (!ToWide(name, &wide)) return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  switch (strategy) {
    case NPmcLibrarySearchStrategy::kStandard:
      return LoadLibraryW(wide.c_str());
    case NPmcLibrarySearchStrategy::kAlteredSearchPath:
      return LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    default: {
      // Other strategy values try the standard search first and the altered one only when that
      // fails.
      HMODULE module = LoadLibraryW(wide.c_str());
      return module != nullptr ? module
                               : LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
  }
}
