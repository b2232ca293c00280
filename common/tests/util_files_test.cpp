// Temporary names, file helpers and the spooler's information buffers.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "one_printer.h"
#include "utilities.h"
#include "wide_text.h"

namespace pt = platform::testing;

namespace {

using wide_text::W;
using wide_text::WText;

// The folder part of a path, up to its last backslash.
WText FolderOf(const WCHAR* path) {
  // Without a backslash rfind gives npos, and the whole text is returned. A path that ends in a
  // backslash, as GetTempPathW gives it, loses just that character.
  const WText p(path);
  return p.substr(0, p.rfind(TEXT('\\')));
}

// Without a backslash npos + 1 wraps to 0, so the whole text counts as the name.
WText NameOf(const WCHAR* path) {
  const WText p(path);
  return p.substr(p.rfind(TEXT('\\')) + 1);
}

class UtilFiles : public ::testing::Test {
 protected:
  // The file system is reset before and after each test, because the tests delete folders, the
  // Windows folder among them, that others depend on.
  void SetUp() override { pt::ResetFileSystem(); }
  void TearDown() override {
    pt::ClearFailures();
    pt::ResetClock();
    pt::ResetSpooler();
    pt::ResetFileSystem();
  }
  static void RemoveFolder(const WCHAR* folder) { std::filesystem::remove_all(pt::LinuxPathOf(folder)); }
  // Takes the Windows and system folder queries, which share the order buffer, size. GetTempPathW
  // has the size first and does not fit, so the test calls it directly.
  static WText Folder(UINT(WINAPI* query)(LPWSTR, UINT)) {
    WCHAR folder[MAX_PATH + 1] = {};
    query(folder, MAX_PATH + 1);
    return WText(folder);
  }
};

TEST_F(UtilFiles, TemporaryNamesFallBackFolderByFolder) {
  WCHAR temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const WText tempFolder = FolderOf(temp);
  const WText windows = Folder(GetWindowsDirectoryW);
  const WText system = Folder(GetSystemDirectoryW);
  WCHAR path[MAX_PATH] = {};

  ASSERT_TRUE(UTIL_MakeTempFileName(path, nullptr));
  EXPECT_EQ(FolderOf(path), tempFolder);
  EXPECT_EQ(NameOf(path).substr(0, 3), W(u"ZQP"));
  EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << "the file is created";
  ASSERT_TRUE(UTIL_MakeTempFileName(path, TEXT("ABCD")));
  // Only the first three characters of a prefix are used, so "ABCD" gives a name starting with
  // "ABC".
  EXPECT_EQ(NameOf(path).substr(0, 3), W(u"ABC"));

  // The temporary folder gone: the Windows folder.
  RemoveFolder(temp);
  ASSERT_TRUE(UTIL_MakeTempFileName(path, nullptr));
  EXPECT_EQ(FolderOf(path), windows);

  // No temporary folder and the Windows folder refusing: the system folder.
  pt::FailNthCall("GetTempPathW", 1);
  // With the temporary path unavailable, the first name asked for is the one in the Windows
  // folder. Failing just that call lets the next one, for the system folder, succeed.
  pt::FailNthCall("GetTempFileNameW", 1);
  ASSERT_TRUE(UTIL_MakeTempFileName(path, nullptr));
  EXPECT_EQ(FolderOf(path), system);

  // Without the Windows folder at all: the current folder.
  CreateDirectoryW(TEXT("C:\\Work"), nullptr);
  ASSERT_TRUE(SetCurrentDirectoryW(TEXT("C:\\Work")));
  // The removal is recursive, so the system folder below the Windows folder goes with it and only
  // the current folder is left to try.
  RemoveFolder(windows.c_str());
  ASSERT_TRUE(UTIL_MakeTempFileName(path, nullptr));
  EXPECT_EQ(FolderOf(path), W(u"C:\\Work"));

  // When no folder yields a name the answer is FALSE and no name is made up.
  pt::FailNthCall("GetTempFileNameW", 1, true);
  EXPECT_FALSE(UTIL_MakeTempFileName(path, nullptr));
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(GetFileAttributesW(TEXT("c:\\zqkbn.tmp")), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(UTIL_MakeTempFileName(nullptr, nullptr));
}

TEST_F(UtilFiles, SizesAgesAndEnds) {
  const WCHAR* file = TEXT("C:\\data.bin");
  {
    // The inner block closes the stream, which puts all ten bytes into the file before its size is
    // asked.
    std::ofstream out(pt::LinuxPathOf(file), std::ios::binary);
    out << "0123456789";
  }
  EXPECT_EQ(UTIL_GetFileSize(file), 10u);
  EXPECT_EQ(UTIL_GetFileSize(TEXT("C:\\missing.bin")), 0u);
  EXPECT_EQ(UTIL_GetFileSize(nullptr), 0u);

  // Ages by the layer's clock.
  EXPECT_FALSE(UTIL_IsFileOlderThan(file, 60)) << "just written";
  // The clock counts milliseconds, so the file is now 120 seconds old: past the limits of 60 and
  // 110, but not of 600. Moving the clock avoids a real wait.
  pt::AdvanceClock(120 * 1000);
  EXPECT_TRUE(UTIL_IsFileOlderThan(file, 60));
  EXPECT_TRUE(UTIL_IsFileOlderThan(file, 110));
  EXPECT_FALSE(UTIL_IsFileOlderThan(file, 600));
  EXPECT_FALSE(UTIL_IsFileOlderThan(TEXT("C:\\missing.bin"), 0));
  EXPECT_FALSE(UTIL_IsFileOlderThan(TEXT("C:\\data.*"), 0)) << "a name, not a pattern";

  HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // The offset counts from the end: 10 - 3 = 7. The result is the new position from the start of
  // the file, so an offset of 0 also yields the size.
  EXPECT_EQ(UTIL_SeekFileEnd(handle, -3), 7u);
  EXPECT_EQ(UTIL_SeekFileEnd(handle, 0), 10u);
  CloseHandle(handle);
  EXPECT_EQ(UTIL_SeekFileEnd(INVALID_HANDLE_VALUE, 0), INVALID_SET_FILE_POINTER);

  LPVOID block = GlobalAlloc(GPTR, 37);
  EXPECT_EQ(UTIL_GetBufferSize(block), 37u);
  EXPECT_EQ(UTIL_GetBufferSize(nullptr), 0u);
  UTIL_FreeIfSet(block);
  UTIL_FreeIfSet(nullptr);
}

TEST_F(UtilFiles, SpoolerInformationBuffers) {
  HANDLE handle = kest_test::OpenOnePrinter(TEXT("Info"), TEXT("INFO.DDD"));
  ASSERT_NE(handle, nullptr);

  // The strings in the structure point into the same block, so they have to be compared before the
  // block is freed.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(handle, 2));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(WText(info->pPrinterName), W(u"Info"));
  EXPECT_EQ(WText(info->pDriverName), W(u"Info Driver"));
  UTIL_FreeIfSet(info);
  auto* driverInfo = reinterpret_cast<DRIVER_INFO_2W*>(UTIL_GetPrinterDriverInfo(handle, 2));
  ASSERT_NE(driverInfo, nullptr);
  EXPECT_EQ(NameOf(driverInfo->pDataFile), W(u"INFO.DDD"));
  UTIL_FreeIfSet(driverInfo);
  EXPECT_EQ(UTIL_GetPrinterDriverInfo(handle, 99), nullptr) << "a level the spooler refuses";
  ClosePrinter(handle);
  // The handle has been closed but is not null, so this checks that the spooler's refusal also
  // ends in a null result.
  EXPECT_EQ(UTIL_GetPrinterInfo(handle, 2), nullptr);
  EXPECT_EQ(UTIL_GetPrinterInfo(nullptr, 2), nullptr);
}

}  // namespace
