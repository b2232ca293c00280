// Directory creation and tests on drive C: of the layer, and the
// administrator test in the layer's registry.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_storage.h>

#include <string>

#include "driver_env.h"
#include "page_engine/file_helpers.h"

namespace file_helpers_test {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

class FileHelpersTest : public driver_env::DriverEnv {
 protected:
  void TearDown() override {
    // The protection is lifted before the reset, so that neither the reset nor a later test meets
    // a key it cannot write.
    pt::ProtectRegistryKey("HKLM\\SOFTWARE", false);
    pt::ResetRegistry();
    DriverEnv::TearDown();
  }
  WText CurrentDirectory() {
    WCHAR path[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, path);
    return WText(path);
  }
};

TEST_F(FileHelpersTest, ADirectoryPathIsBuiltParentsFirst) {
  const WText path = W(u"C:\\Shared\\Forms\\Sorted");
  EXPECT_FALSE(PG_IsDirectory(path.c_str()));
  ASSERT_TRUE(PG_CreateDirectoryPath(path.c_str()));
  EXPECT_TRUE(PG_IsDirectory(W(u"C:\\Shared")));
  EXPECT_TRUE(PG_IsDirectory(W(u"C:\\Shared\\Forms")));
  EXPECT_TRUE(PG_IsDirectory(path.c_str()));
  // Again: nothing changes; a file inside stays.
  const WText file = path + W(u"\\kept.txt");
  driver_env::WriteText(file, "kept");
  ASSERT_TRUE(PG_CreateDirectoryPath(path.c_str()));
  EXPECT_EQ(driver_env::ReadText(file), "kept");
  // 268 characters or more: nothing is made.
  const WText tooLong = WText(W(u"C:\\Long\\")) + WText(260, u'd');
  // "C:\\Long\\" has 8 characters and the name 260, exactly the 268 at which the call refuses. The
  // parent must be missing too: the length is judged before the first directory is made.
  ASSERT_GE(tooLong.size(), 268u);
  EXPECT_FALSE(PG_CreateDirectoryPath(tooLong.c_str()));
  EXPECT_FALSE(PG_IsDirectory(W(u"C:\\Long")));
}

TEST_F(FileHelpersTest, TheDirectoryTestLeavesTheCurrentDirectory) {
  ASSERT_TRUE(PG_CreateDirectoryPath(W(u"C:\\Work\\Here")));
  ASSERT_TRUE(SetCurrentDirectoryW(W(u"C:\\Work")));
  const WText before = CurrentDirectory();
  EXPECT_TRUE(PG_IsDirectory(W(u"C:\\Work\\Here")));
  // Compared after a hit and again after a miss, so a test that enters the directory to try it has
  // to find its way back in both cases.
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_FALSE(PG_IsDirectory(W(u"C:\\Work\\Missing")));
  EXPECT_EQ(CurrentDirectory(), before);
  driver_env::WriteText(W(u"C:\\Work\\file.txt"), "x");
  EXPECT_FALSE(PG_IsDirectory(W(u"C:\\Work\\file.txt")));
  EXPECT_FALSE(PG_IsDirectory(nullptr));
}

TEST_F(FileHelpersTest, TheAdministratorTestLeavesNoValueBehind) {
  // Starts from a known registry, so the snapshot below holds no trace of earlier tests.
  pt::ResetRegistry();
  ASSERT_TRUE(PG_CanWriteMachineRegistry());
  const std::string after = pt::SnapshotRegistry();
  EXPECT_EQ(after.find("WriteCheck"), std::string::npos);
  EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u);
  pt::ProtectRegistryKey("HKLM\\SOFTWARE", true);
  EXPECT_FALSE(PG_CanWriteMachineRegistry());
  // A refused write must leave the same registry as a successful trial, and no open key either.
  EXPECT_EQ(pt::SnapshotRegistry(), after);
  EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u);
}

TEST_F(FileHelpersTest, TheDefaultsWorkBlockHoldsEverySlot) {
  DefaultSetSlot* work = PG_AllocDefaultsWork();
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(GlobalSize(work), 800u);
  // Reading the last slot shows that the 800 bytes reach that far and are zero there.
  EXPECT_EQ(work[DEVM_DEFAULT_SET_SLOTS - 1].wId, 0);
  GlobalFree(work);
}

}  // namespace file_helpers_test
