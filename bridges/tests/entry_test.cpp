// Both bridges connect to their 16-bit partner whenever their entry point
// runs, and fail to load when the connection fails.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <string>

namespace {

using platform::testing::ThunkConnectCall;

// Runs the same two load checks on each bridge, with its DLL and the module names it must report
// as parameters. The platform's test hooks script the answer to the thunk connection and record
// the calls and debug output, which the tests take and compare after loading or unloading.
struct BridgeNames {
  const char* file;
  const char* self;
  const char* partner;
};

class BridgeEntry : public ::testing::TestWithParam<BridgeNames> {
 protected:
  void SetUp() override {
    platform::testing::TakeThunkConnectCalls();
    platform::testing::TakeDebugOutput();
  }
  // The scripted answer outlives a test, so a refusal left in place would reach the next one.
  void TearDown() override { platform::testing::SetThunkConnectAnswer(nullptr); }
};

TEST_P(BridgeEntry, RefusedConnectionFailsTheLoadWithItsMessage) {
  platform::testing::SetThunkConnectAnswer(
      [](const ThunkConnectCall& call) { return call.reason == DLL_PROCESS_ATTACH ? FALSE : TRUE; });
  EXPECT_EQ(LoadLibraryA(GetParam().file), nullptr);
  EXPECT_EQ(platform::testing::TakeDebugOutput(),
            std::vector<std::u16string>{u"\n\rIn DllEntryPoint: thk_ThunkConnect32 ret FALSE\r\n"});
  // Both file names are 11 characters long, so this range widens the whole name; a parameter of
  // another length needs a different bound.
  EXPECT_EQ(platform::testing::ModuleUseCount(std::u16string(GetParam().file, GetParam().file + 11)), 0u);
}

TEST_P(BridgeEntry, ConnectsAtAttachAndDisconnectsAtDetach) {
  HMODULE module = LoadLibraryA(GetParam().file);
  ASSERT_NE(module, nullptr);
  const void* thunkData = reinterpret_cast<const void*>(GetProcAddress(module, "thk_ThunkData32"));
  ASSERT_NE(thunkData, nullptr);
  ASSERT_TRUE(FreeLibrary(module));

  const std::vector<ThunkConnectCall> calls = platform::testing::TakeThunkConnectCalls();
  // The loop indexes reasons by call, so any count above two must stop the test here.
  ASSERT_EQ(calls.size(), 2u);
  const DWORD reasons[] = {DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The module is unloaded by now: the address is only compared, never read.
    EXPECT_EQ(calls[i].thunkData, thunkData);
    EXPECT_EQ(calls[i].thunkData16, "thk_ThunkData16");
    EXPECT_EQ(calls[i].module16, GetParam().partner);
    EXPECT_EQ(calls[i].module32, GetParam().self);
    EXPECT_EQ(calls[i].module, module);
    EXPECT_EQ(calls[i].reason, reasons[i]);
  }
  EXPECT_TRUE(platform::testing::TakeDebugOutput().empty());
}

// Test names take the bare module name because GoogleTest does not allow the dot in the file name.
INSTANTIATE_TEST_SUITE_P(Bridges, BridgeEntry,
                         ::testing::Values(BridgeNames{"kestnie.dll", "kestnie", "kestniif"},
                                           BridgeNames{"kestrcv.dll", "kestrcv", "kestrvif"}),
                         [](const auto& info) { return std::string(info.param.self); });

}  // namespace
