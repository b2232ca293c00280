// CreateFileA: ANSI names in the process's code page reach the same files as
// their wide forms.
#include <vector>

#include "storage_test_util.h"

namespace {

// Adds nothing to the base fixture; its tests reach drive C: from the Linux side through `root_`.
class FilesAnsi : public storage_test::FreshDrive {};

TEST_F(FilesAnsi, AnsiNameInCodePage1252OpensTheWideNamedFile) {
  // Set before the open, because a byte above 0x7F names a character only within a code page.
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(1252));
  // 0xE9 is e-acute in 1252; on Linux the file carries its UTF-8 name.
  storage_test::WriteLinuxFile(root_ + "/Windows/Temp/caf\xC3\xA9.icc", "abc");
  // 0xC9 is the capital E-acute in 1252 while the stored name has the small one, so the open needs
  // both the conversion and a case match beyond ASCII.
  HANDLE h = CreateFileA("C:\\WINDOWS\\Temp\\CAF\xC9.icc", GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, buffer, sizeof(buffer), &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "abc");
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(FilesAnsi, FailuresKeepTheirLastError) {
  // Cleared first, so that the code checked below has to come from the failing call.
  SetLastError(0);
  EXPECT_EQ(CreateFileA("C:\\Windows\\Temp\\absent.icc", GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  storage_test::WriteLinuxFile(root_ + "/Windows/Temp/there.icc", "x");
  // The file exists and would open, which leaves the injected failure as the only cause of the
  // error.
  platform::testing::FailNthCall("CreateFileA", 1);
  EXPECT_EQ(CreateFileA("C:\\Windows\\Temp\\there.icc", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
