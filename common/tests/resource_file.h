// Tests that need the driver's resource file: a fake driver module whose string
// 32767 names a resource file of the build's library folder, recorded as the
// module paths for the life of the object.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <string>

#include "dm_client.h"
#include "module_paths.h"

namespace kest_test {

class ScopedResourceFile {
 public:
  // A null name records paths whose resource file cannot be loaded.
  explicit ScopedResourceFile(const char16_t* fileName) {
    namespace pt = platform::testing;
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_LIBRARY_DIR);
    pt::FakeModule module;
    module.strings[DMAC_IDS_RESOURCE_FILE] = fileName != nullptr ? fileName : u"missing.xrs";
    pt::RegisterFakeModule(u"kestrestest.dll", module);
    driver_ = LoadLibraryW(TEXT("kestrestest.dll"));
    EXPECT_NE(driver_, nullptr);
    // Earlier paths are forgotten so that this driver's are recorded.
    UTIL_UnloadResourceModule();
    UTIL_InitModulePaths(driver_, nullptr);
  }
  ~ScopedResourceFile() {
    UTIL_UnloadResourceModule();
    if (driver_ != nullptr) FreeLibrary(driver_);
    platform::testing::UnregisterFakeModule(u"kestrestest.dll");
  }
  ScopedResourceFile(const ScopedResourceFile&) = delete;
  ScopedResourceFile& operator=(const ScopedResourceFile&) = delete;

 private:
  HMODULE driver_ = nullptr;
};

}  // namespace kest_test
