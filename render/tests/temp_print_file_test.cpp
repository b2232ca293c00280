// The temporary print file: creation in the temporary folder, positioned
// reads and writes against the high-water mark, and failures of the file
// functions underneath.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <string>
#include <vector>

#include "output/temp_print_file.h"

namespace {

using Bytes = std::vector<BYTE>;

std::u16string TempFolder() {
  WCHAR folder[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  return std::u16string(folder, n);
}

// Files in the temporary folder whose names start with the file's prefix.
std::vector<std::u16string> PrintFilesLeft() {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  const std::u16string pattern = TempFolder() + TEXT("ZQP*.tmp");
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

class TempPrintFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ClearFailures();
    handlesBefore_ = platform::testing::LiveHandleCount();
  }
  void TearDown() override {
    platform::testing::ClearFailures();
    OUT_DeleteTempFile(&file_);
    EXPECT_TRUE(PrintFilesLeft().empty());
    EXPECT_EQ(platform::testing::LiveHandleCount(), handlesBefore_);
  }

  Bytes ReadAt(INT position, DWORD length) {
    Bytes out(length);
    EXPECT_EQ(OUT_SeekTempFile(&file_, position), position);
    out.resize(static_cast<std::size_t>(std::max(0, OUT_ReadTempFile(&file_, out.data(), length))));
    return out;
  }

  TempPrintFile file_{};
  std::size_t handlesBefore_ = 0;
};

TEST_F(TempPrintFileTest, CreatesAFreshFileInTheTemporaryFolder) {
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);
  file_.compressionMode = OUT_COMPRESS_JPEG;
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), 1);
  const std::u16string name(file_.name);
  EXPECT_EQ(name.rfind(TempFolder() + TEXT("ZQP"), 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), TEXT(".tmp"));
  EXPECT_NE(GetFileAttributesW(file_.name), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(file_.size, 0);
  EXPECT_EQ(file_.position, 0);
  EXPECT_EQ(file_.compressionMode, static_cast<DWORD>(OUT_COMPRESS_JPEG));

  // Not shared: nobody else opens it while the job holds it.
  EXPECT_EQ(CreateFileW(file_.name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);

  // A second creation replaces the first file.
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  EXPECT_NE(std::u16string(file_.name), name);
  EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(PrintFilesLeft().size(), 1u);

  const std::u16string second(file_.name);
  EXPECT_EQ(OUT_DeleteTempFile(&file_), 0);
  EXPECT_EQ(GetFileAttributesW(second.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);
  EXPECT_EQ(file_.name[0], 0);
}

TEST_F(TempPrintFileTest, ReadsAndWritesAtThePositionWithinTheSize) {
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(OUT_WriteTempFile(&file_, ten.data(), 10), 10);
  EXPECT_EQ(file_.size, 10);
  EXPECT_EQ(file_.position, 10);
  EXPECT_EQ(OUT_WriteTempFile(&file_, ten.data(), 0), 0);

  // Rewriting the start keeps the high-water mark.
  ASSERT_EQ(OUT_SeekTempFile(&file_, 0), 0);
  const Bytes two = {0xAA, 0xBB};
  ASSERT_EQ(OUT_WriteTempFile(&file_, two.data(), 2), 2);
  EXPECT_EQ(file_.size, 10);
  EXPECT_EQ(file_.position, 2);
  EXPECT_EQ(ReadAt(0, 10), (Bytes{0xAA, 0xBB, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(file_.position, 10);

  // Nothing is read past the size, and a refused read moves nothing.
  Bytes buffer(10, 0xEE);
  ASSERT_EQ(OUT_SeekTempFile(&file_, 5), 5);
  EXPECT_EQ(OUT_ReadTempFile(&file_, buffer.data(), 10), -1);
  EXPECT_EQ(file_.position, 5);
  EXPECT_EQ(buffer, Bytes(10, 0xEE));
  EXPECT_EQ(OUT_ReadTempFile(&file_, buffer.data(), 5), 5);
  EXPECT_EQ(OUT_ReadTempFile(&file_, buffer.data(), 0), 0);

  EXPECT_EQ(OUT_SeekTempFile(&file_, 10), 10);
  EXPECT_EQ(OUT_SeekTempFile(&file_, 11), -1);
  EXPECT_EQ(OUT_SeekTempFile(&file_, -1), -1);
  EXPECT_EQ(file_.position, 10);
  EXPECT_EQ(OUT_WriteTempFile(&file_, nullptr, 3), -1);
  EXPECT_EQ(OUT_ReadTempFile(&file_, nullptr, 3), -1);
}

TEST_F(TempPrintFileTest, AFileNotCreatedRefusesEverything) {
  BYTE byte = 1;
  EXPECT_EQ(OUT_WriteTempFile(&file_, &byte, 1), -1);
  EXPECT_EQ(OUT_ReadTempFile(&file_, &byte, 0), -1);
  EXPECT_EQ(OUT_SeekTempFile(&file_, 0), -1);
  EXPECT_EQ(OUT_IsTempFileUsable(nullptr), -1);
  EXPECT_EQ(OUT_CreateTempFile(nullptr), -1);
  EXPECT_EQ(OUT_DeleteTempFile(nullptr), -1);
}

TEST_F(TempPrintFileTest, CreationFailuresLeaveNoFileAndNoName) {
  for (const char* function : {"GetTempPathW", "GetTempFileNameW", "CreateFileW"}) {
    SCOPED_TRACE(function);
    platform::testing::FailNthCall(function, 1);
    EXPECT_EQ(OUT_CreateTempFile(&file_), -1);
    platform::testing::ClearFailures();
    EXPECT_EQ(file_.name[0], 0);
    EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);
    EXPECT_TRUE(PrintFilesLeft().empty());
  }
}

TEST_F(TempPrintFileTest, FailedFileCallsAnswerMinusOne) {
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  const Bytes bytes(100, 0x42);
  ASSERT_EQ(OUT_WriteTempFile(&file_, bytes.data(), 100), 100);

  platform::testing::FailNthCall("WriteFile", 1);
  EXPECT_EQ(OUT_WriteTempFile(&file_, bytes.data(), 10), -1);
  EXPECT_EQ(file_.size, 100);

  platform::testing::FailNthCall("SetFilePointer", 1);
  EXPECT_EQ(OUT_SeekTempFile(&file_, 0), -1);
  EXPECT_EQ(file_.position, 100);

  ASSERT_EQ(OUT_SeekTempFile(&file_, 0), 0);
  Bytes back(100);
  platform::testing::FailNthCall("ReadFile", 1);
  EXPECT_EQ(OUT_ReadTempFile(&file_, back.data(), 100), -1);

  // A full disk takes part of a write: the part counts, the call fails.
  ASSERT_EQ(OUT_SeekTempFile(&file_, 100), 100);
  platform::testing::SetFreeSpaceCap(30);
  EXPECT_EQ(OUT_WriteTempFile(&file_, bytes.data(), 100), -1);
  platform::testing::ClearFreeSpaceCap();
  EXPECT_EQ(file_.size, 130);
  EXPECT_EQ(file_.position, 130);

  // Without the failures the file works on.
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), 1);
  EXPECT_EQ(ReadAt(0, 100), bytes);
}

}  // namespace
