// pmc_load_library: the standard search, the altered search path that looks
// beside the named library for its dependencies, and both in turn.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include "base/pmc_library.h"

namespace {

using NPmcLibrarySearchStrategy::EStrategy;

class PmcLoadLibrary : public ::testing::Test {
 protected:
  // Drive E: holds the fixture library and its dependency, outside every
  // folder of the standard search.
  void SetUp() override { platform::testing::MapDrive('E', KEST_PMC_FIXTURE_DIR); }
  void TearDown() override {
    platform::testing::ClearFailures();
    platform::testing::ClearFakeModules();
  }

  static constexpr char kUser[] = "E:\\pmcfixuser.dll";
  static constexpr EStrategy kOther = static_cast<EStrategy>(7);
};

using ValueFn = int(WINAPI*)();

TEST_F(PmcLoadLibrary, NothingToLoad) {
  for (EStrategy strategy :
       {NPmcLibrarySearchStrategy::kStandardThenAltered, NPmcLibrarySearchStrategy::kStandard,
        NPmcLibrarySearchStrategy::kAlteredSearchPath, kOther}) {
    EXPECT_EQ(pmc_load_library(nullptr, strategy), nullptr) << strategy;
    EXPECT_EQ(pmc_load_library("E:\\missing.dll", strategy), nullptr) << strategy;
  }
}

TEST_F(PmcLoadLibrary, TheStandardSearchDoesNotLookBesideTheLibrary) {
  EXPECT_EQ(pmc_load_library(kUser, NPmcLibrarySearchStrategy::kStandard), nullptr);
  // With its dependency already loaded the same search succeeds: the library
  // itself was found, only its dependency was not.
  HMODULE dependency = LoadLibraryA("E:\\pmcfixdep.dll");
  ASSERT_NE(dependency, nullptr);
  HMODULE user = pmc_load_library(kUser, NPmcLibrarySearchStrategy::kStandard);
  EXPECT_NE(user, nullptr);
  if (user != nullptr) FreeLibrary(user);
  FreeLibrary(dependency);
}

TEST_F(PmcLoadLibrary, OnlyTheCombinedStrategyTriesASecondTime) {
  platform::testing::RegisterFakeModule(u"pmcfake.dll", {});
  const struct {
    EStrategy strategy;
    bool loads;
  } cases[] = {{NPmcLibrarySearchStrategy::kStandard, false},
               {NPmcLibrarySearchStrategy::kAlteredSearchPath, false},
               {NPmcLibrarySearchStrategy::kStandardThenAltered, true},
               {kOther, true}};
  for (const auto& c : cases) {
    // The first attempt fails whatever the search.
    platform::testing::FailNthCall("LoadLibraryExW", 1);
    HMODULE module = pmc_load_library("pmcfake.dll", c.strategy);
    platform::testing::ClearFailures();
    EXPECT_EQ(module != nullptr, c.loads) << c.strategy;
    if (module != nullptr) FreeLibrary(module);
  }
}

TEST_F(PmcLoadLibrary, TheAlteredSearchFindsTheDependencyBesideTheLibrary) {
  for (EStrategy strategy : {NPmcLibrarySearchStrategy::kAlteredSearchPath,
                             NPmcLibrarySearchStrategy::kStandardThenAltered, kOther}) {
    HMODULE module = pmc_load_library(kUser, strategy);
    ASSERT_NE(module, nullptr) << strategy;
    auto value =
        reinterpret_cast<ValueFn>(reinterpret_cast<void*>(GetProcAddress(module, "PmcFixUser_Value")));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    FreeLibrary(module);
  }
}

}  // namespace
