// pmc_load_library: the standard search, the altered search path that looks
// beside the named library for its dependencies, and both in turn.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include "pmc_library.h"

namespace {

class PmcLoadLibrary : public ::testing::Test {
 protected:
  // Drive E: holds the fixture library and its dependency, outside every
  // folder of the standard search.
  void SetUp() override { platform::testing::MapDrive('E', KEST_PMC_FIXTURE_DIR); }
};

using ValueFn = int(WINAPI*)();

TEST_F(PmcLoadLibrary, Strategies) {
  const char* path = "E:\\pmcfixuser.dll";
  EXPECT_EQ(pmc_load_library(path, NPmcLibrarySearchStrategy::kStandard), nullptr);
  const NPmcLibrarySearchStrategy::EStrategy finding[] = {
      NPmcLibrarySearchStrategy::kAlteredSearchPath, NPmcLibrarySearchStrategy::kStandardThenAltered,
      static_cast<NPmcLibrarySearchStrategy::EStrategy>(7)};
  for (NPmcLibrarySearchStrategy::EStrategy strategy : finding) {
    HMODULE module = pmc_load_library(path, strategy);
    ASSERT_NE(module, nullptr) << strategy;
    auto value =
        reinterpret_cast<ValueFn>(reinterpret_cast<void*>(GetProcAddress(module, "PmcFixUser_Value")));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    FreeLibrary(module);
  }
  EXPECT_EQ(pmc_load_library(nullptr, NPmcLibrarySearchStrategy::kAlteredSearchPath), nullptr);
  EXPECT_EQ(pmc_load_library("E:\\missing.dll", NPmcLibrarySearchStrategy::kStandardThenAltered), nullptr);
}

}  // namespace
