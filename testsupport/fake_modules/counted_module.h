// An outside library stood in by a fake module of the layer: the functions
// the test did not name missing are exported, and each load of the library
// is counted, so a test can see that a caller loads it per call and lets go.
#pragma once

#include <platform/testing.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace testsupport {

inline void RegisterCountedModule(const std::u16string& fileName, const std::map<std::string, FARPROC>& all,
                                  const std::set<std::string>& missing, unsigned* loads) {
  platform::testing::FakeModule module;
  for (const auto& [name, proc] : all)
    if (missing.count(name) == 0) module.exports[name] = proc;
  module.entry = [loads](HMODULE, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH) ++*loads;
    return TRUE;
  };
  platform::testing::RegisterFakeModule(fileName, std::move(module));
}

}  // namespace testsupport
