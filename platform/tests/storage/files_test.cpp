// Files over the drive mapping: where they land, how shares and deletes
// behave, the free-space cap, searches, temporary names and read-only views.
#include <dirent.h>
#include <fcntl.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage_test_util.h"

namespace {

using storage_test::ReadLinuxFile;
using storage_test::WriteLinuxFile;

// Short forms of the open and write calls for the tests below, which otherwise call the API
// directly.
class Files : public storage_test::FreshDrive {
 protected:
  // Passes null for the security attributes and the template. Nothing runs after CreateFileW, so a
  // test can read GetLastError straight after this returns.
  HANDLE Create(const WCHAR* name, DWORD access, DWORD share, DWORD disposition,
                DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
  }
  // True only when the call succeeds and takes every byte; a short write counts as failure.
  static bool WriteAll(HANDLE h, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }
};

// A path finds its file whatever the case of each component, whether the
// whole path, only its folder or neither is spelled as stored; a new file
// lands in the folder as stored.
TEST_F(Files, APathFindsItsFileInAnyCaseAtEveryDepth) {
  // Creates the levels that are not there yet, with the mixed case the spellings below are
  // measured against.
  std::filesystem::create_directories(root_ + "/Windows/Temp/Deep");
  WriteLinuxFile(root_ + "/Windows/Temp/Deep/Name.Txt", "found");
  const WCHAR* spellings[] = {
      TEXT("C:\\Windows\\Temp\\Deep\\Name.Txt"),  // as stored
      TEXT("C:\\Windows\\Temp\\Deep\\NAME.TXT"),  // the folder as stored
      TEXT("c:\\WINDOWS\\temp\\dEEP\\name.txt"),  // nothing as stored
      TEXT("C:\\Windows\\TEMP\\Deep\\Name.Txt"),  // one folder in between
  };
  // The loop variable is a reference to the array element, so `&path - spellings` is its index, 0
  // to 3, in a failure message. A copy would have an address outside the array.
  for (const WCHAR* const& path : spellings) {
    SCOPED_TRACE(&path - spellings);
    HANDLE h = Create(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char text[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, text, sizeof text, &read, nullptr));
    EXPECT_EQ(std::string(text, read), "found");
    CloseHandle(h);
  }
  // The folders are misspelled but exist, and the file is new. The file keeps the case given here,
  // New.txt, while the folder stays Deep instead of gaining a second one named deep.
  HANDLE h = Create(TEXT("C:\\WINDOWS\\TEMP\\deep\\New.txt"), GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteAll(h, "new"));
  CloseHandle(h);
  EXPECT_EQ(ReadLinuxFile(root_ + "/Windows/Temp/Deep/New.txt"), "new");
  // The folder exists and only the file is missing, hence "file not found" and not "path not
  // found".
  EXPECT_EQ(Create(TEXT("C:\\Windows\\Temp\\Deep\\Other.txt"), GENERIC_READ, 0, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, WindowsPathLandsUnderTheMappedRootAndIsFoundByWildcard) {
  HANDLE h = Create(TEXT("C:\\Windows\\Temp\\a.tmp"), GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteAll(h, "hello"));
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(ReadLinuxFile(root_ + "/Windows/Temp/a.tmp"), "hello");

  // Names compare without case, and a second file with another extension is not listed.
  h = Create(TEXT("c:/WINDOWS/temp/B.TMP"), GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Made on the Linux side, in the searched folder, so that the pattern has something to leave
  // out.
  WriteLinuxFile(root_ + "/Windows/Temp/c.txt", "x");

  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(TEXT("C:\\Windows\\Temp\\*.tmp"), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // FindFirstFileW already delivers the first match, so the list starts with it before
  // FindNextFileW is asked for more.
  std::vector<std::u16string> names{data.cFileName};
  while (FindNextFileW(find, &data)) names.emplace_back(data.cFileName);
  // FindNextFileW returns FALSE both at the end and on a failure; the last error tells them apart,
  // and it is read before FindClose can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  // The order is part of the check: it ignores case. By byte value `B` (0x42) would come before
  // `a` (0x61).
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a.tmp", u"B.TMP"}));

  // A folder without a match and a folder that does not exist give different errors: "file not
  // found" here, "path not found" for C:\Nowhere.
  EXPECT_EQ(FindFirstFileW(TEXT("C:\\Windows\\Temp\\*.doc"), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(TEXT("C:\\Nowhere\\*.*"), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, UncSharesAndOtherDrivesMapToTheirFolders) {
  const std::string share = root_ + "/share";
  ASSERT_EQ(mkdir(share.c_str(), 0777), 0);
  // Registered in lower case and used below as PrintSrv\Drivers, so server and share names match
  // without regard to case.
  platform::testing::MapUncShare("printsrv", "drivers", share);
  // The mapping is made before its folder exists; the folder only has to be there when the drive
  // is first used.
  platform::testing::MapDrive('D', root_ + "/d");
  ASSERT_EQ(mkdir((root_ + "/d").c_str(), 0777), 0);

  HANDLE h = Create(TEXT("\\\\PrintSrv\\Drivers\\x.bin"), GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Looks up x.bin as X.BIN. The comparison is exact, so an ordinary file carries the archive bit
  // and no other.
  EXPECT_EQ(GetFileAttributesW(TEXT("\\\\printsrv\\drivers\\X.BIN")),
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  struct stat st {};
  // Checks on the Linux side that the file went into the share's folder under the case it was
  // created with.
  EXPECT_EQ(stat((share + "/x.bin").c_str(), &st), 0);

  EXPECT_TRUE(CreateDirectoryW(TEXT("D:\\logs"), nullptr));
  EXPECT_EQ(stat((root_ + "/d/logs").c_str(), &st), 0);
  // A drive nobody mapped has no path.
  EXPECT_EQ(Create(TEXT("Q:\\x"), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Links, FIFOs and devices made on the Linux side, as the attribute calls,
// a search and a handle's type show them.
TEST_F(Files, LinksFifosAndDevicesAreToldFromRegularFiles) {
  WriteLinuxFile(root_ + "/plain.txt", "x");
  ASSERT_EQ(mkdir((root_ + "/folder").c_str(), 0777), 0);
  ASSERT_EQ(symlink((root_ + "/plain.txt").c_str(), (root_ + "/to_file").c_str()), 0);
  ASSERT_EQ(symlink((root_ + "/folder").c_str(), (root_ + "/to_folder").c_str()), 0);
  // The target is never created, so this link stays broken throughout the test.
  ASSERT_EQ(symlink((root_ + "/missing").c_str(), (root_ + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (root_ + "/to_device").c_str()), 0);
  ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0666), 0);
  // With /dev as a drive, the device node is reached without a link: D:\null shows the device bit
  // alone, while C:\to_device, a link to the same node, shows the reparse bit as well.
  platform::testing::MapDrive('D', "/dev");

  // One name with what both attribute calls must report, and the type its handle must have.
  struct Case {
    const WCHAR* path;
    DWORD attributes;
    DWORD type;  // of a handle opened on the name; 0 where none opens
  };
  // A link shows its target's kind plus the reparse bit: to_folder is directory plus reparse
  // point. The dangling link has no target to take a kind from and is shown as a device.
  const Case cases[] = {
      {TEXT("C:\\plain.txt"), FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK},
      {TEXT("C:\\folder"), FILE_ATTRIBUTE_DIRECTORY, 0},
      {TEXT("C:\\to_file"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK},
      {TEXT("C:\\to_folder"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0},
      {TEXT("C:\\dangling"), FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT, 0},
      {TEXT("C:\\to_device"), FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_CHAR},
      {TEXT("C:\\fifo"), FILE_ATTRIBUTE_DEVICE, FILE_TYPE_PIPE},
      {TEXT("D:\\null"), FILE_ATTRIBUTE_DEVICE, FILE_TYPE_CHAR},
  };
  for (const Case& c : cases) {
    // `c` is a reference into `cases`, so the difference is the index of the failing row.
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(GetFileAttributesW(c.path), c.attributes);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    // The second way to ask must agree with the first. ASSERT is used because `info` has no
    // meaning after a failure.
    ASSERT_TRUE(GetFileAttributesExW(c.path, GetFileExInfoStandard, &info));
    EXPECT_EQ(info.dwFileAttributes, c.attributes);
    // Folders and the dangling link have no type to check, so they are not opened.
    if (c.type == 0) continue;
    // Opening a FIFO nobody writes to answers at once, as on Windows.
    HANDLE h = Create(c.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(h), c.type);
    CloseHandle(h);
  }

  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(TEXT("C:\\to_*"), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::vector<DWORD> found{data.dwFileAttributes};
  while (FindNextFileW(find, &data)) found.push_back(data.dwFileAttributes);
  FindClose(find);
  // The search gives each link the same attributes as the direct calls, in name order: to_device,
  // to_file, to_folder. The names `dangling` and `fifo` do not match the pattern.
  EXPECT_EQ(found, (std::vector<DWORD>{FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT,
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT,
                                       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT}));

  // A null handle is reported through the last error, because the returned type alone does not say
  // that the handle was bad.
  EXPECT_EQ(GetFileType(nullptr), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // An event is a valid handle but no file, and so it gets the same "unknown" type as the null
  // handle above.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(GetFileType(event), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  CloseHandle(event);
}

TEST_F(Files, OpenWithoutSharingRefusesSecondOpenAndDeleteUntilClosed) {
  const WCHAR* name = TEXT("C:\\Windows\\Temp\\locked.dat");
  // A share mode of 0 lets nobody else in for reading, writing or deleting while this handle is
  // open.
  HANDLE first = Create(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);

  // The second open shares reading and writing, yet it is refused: what the first handle allows
  // counts as well.
  EXPECT_EQ(Create(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Deleting is checked against the open handle's share mode like another open, and fails with the
  // same error.
  EXPECT_FALSE(DeleteFileW(name));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  ASSERT_TRUE(CloseHandle(first));
  // The same name opens once the first handle is gone, so closing has to release its share entry.
  HANDLE second = Create(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  CloseHandle(second);
  // No handle is left at this point, so the delete takes effect at once and the name is gone on
  // the next line.
  EXPECT_TRUE(DeleteFileW(name));
  EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, ShareModesFollowWindowsRules) {
  // Two opens of one file. The second succeeds only if each side's access is covered by the other
  // side's share mode.
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  const Case cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},  // first does not share writing
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ,
       false},  // second does not share the first's write
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ, 0, FILE_READ_ATTRIBUTES, 0, true},  // attributes only never clash
  };
  const WCHAR* name = TEXT("C:\\share.dat");
  for (const Case& c : cases) {
    // OPEN_ALWAYS creates the file in the first round and finds it in the later ones.
    HANDLE a = Create(name, c.firstAccess, c.firstShare, OPEN_ALWAYS);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = Create(name, c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOpens)
        << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    // Both handles must go before the next round. A reader left over from the first case shares
    // only reading, and would refuse the writer that opens the third case.
    if (b != INVALID_HANDLE_VALUE) CloseHandle(b);
    CloseHandle(a);
  }
}

TEST_F(Files, DeleteOnCloseRemovesTheFileAtTheLastClose) {
  const WCHAR* name = TEXT("C:\\Windows\\Temp\\scratch.tmp");
  // The flag belongs to this handle, but the deletion waits for the last handle on the file.
  // Sharing read and delete is what lets `b` in below.
  HANDLE a = Create(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                    FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  // Has to share writing, because `a` has write access, and deleting, because `a` was opened to
  // delete the file.
  HANDLE b =
      Create(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  CloseHandle(a);
  EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // b still holds it
  // `b` was opened without the flag, yet its close removes the file, so the pending deletion is
  // kept with the file and not with the handle.
  CloseHandle(b);
  EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Files, CappedFreeSpaceShortensAWriteAndRaisingItLetsTheRestThrough) {
  std::string data(10000, '\0');
  // Fills the data with a pattern that repeats every 256 bytes. 4000 is 15 * 256 + 160, so a
  // second write that started again from the beginning of the data would not match.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  HANDLE h = Create(TEXT("C:\\Windows\\Temp\\big.prn"), GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Set after the file is open, so the cap meets the write and not the creation.
  platform::testing::SetFreeSpaceCap(4000);
  ULARGE_INTEGER freeBytes{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(TEXT("C:\\"), &freeBytes, nullptr, nullptr));
  EXPECT_EQ(freeBytes.QuadPart, 4000u);

  DWORD written = 0;
  // The call fails and still stores what fits: `written` is 4000 and the file has that size. A
  // caller must look at the count even when the result is FALSE.
  EXPECT_FALSE(WriteFile(h, data.data(), 10000, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 4000u);
  EXPECT_EQ(GetFileSize(h, nullptr), 4000u);

  // 1 << 20 is 1048576 bytes, well above the 6000 still to come.
  platform::testing::SetFreeSpaceCap(1u << 20);
  // No seek is needed: the shortened write left the file pointer at 4000, which is where the
  // remaining 6000 bytes belong.
  ASSERT_TRUE(WriteFile(h, data.data() + 4000, 6000, &written, nullptr));
  EXPECT_EQ(written, 6000u);
  CloseHandle(h);
  // Compared with == inside EXPECT_TRUE, so a mismatch does not print two strings of 10000 bytes.
  EXPECT_TRUE(ReadLinuxFile(root_ + "/Windows/Temp/big.prn") == data);
}

TEST_F(Files, CreationDispositionsAndTheirErrors) {
  const WCHAR* name = TEXT("C:\\disp.txt");
  // One open of the same file. `error` is checked after a success too.
  struct Step {
    DWORD disposition;
    bool succeeds;
    DWORD error;
  };
  // The order matters, since each row relies on the file left by the rows before it: the first two
  // need it absent, and the third creates it. OPEN_ALWAYS and CREATE_ALWAYS succeed with
  // ERROR_ALREADY_EXISTS, so success is judged by the handle and not by the last error.
  const Step steps[] = {
      {OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {CREATE_NEW, true, ERROR_SUCCESS},
      {CREATE_NEW, false, ERROR_FILE_EXISTS},
      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {OPEN_EXISTING, true, ERROR_SUCCESS},
  };
  for (const Step& s : steps) {
    HANDLE h = Create(name, GENERIC_READ | GENERIC_WRITE, 0, s.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, s.succeeds) << s.disposition;
    // Read before CloseHandle, which could change it. The last row expects ERROR_SUCCESS although
    // the row before it ended with ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), s.error) << s.disposition;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // CREATE_ALWAYS creates the file but not a missing folder on the way to it.
  EXPECT_EQ(Create(TEXT("C:\\missing\\x.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, ReadSeekTruncateAndSize) {
  HANDLE h = Create(TEXT("C:\\rw.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteAll(h, "0123456789"));
  // Four bytes back from the end of ten is offset 6, so the next read returns "6789".
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buf[8] = {};
  DWORD got = 0;
  // Asks for 8 bytes with 4 left. A short read is a success, and `got` gives the true count.
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "6789");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));  // end of file: success, nothing read
  EXPECT_EQ(got, 0u);

  // The reads left the pointer at 10, so this would land at -10. The returned value can also be
  // the low half of a valid offset, so the last error is what proves the failure.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  LARGE_INTEGER to{}, now{};
  to.QuadPart = 3;
  ASSERT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
  // Cuts the file at the current pointer, which is why the seek to 3 comes first; seven of the ten
  // bytes go.
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 3);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);

  // A handle opened for reading refuses writes.
  h = Create(TEXT("C:\\rw.bin"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
}

TEST_F(Files, DirectoriesMovesAndCopies) {
  EXPECT_TRUE(CreateDirectoryW(TEXT("C:\\DEBUG_LOG"), nullptr));
  EXPECT_FALSE(CreateDirectoryW(TEXT("c:\\debug_log"), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last component is created; C:\a does not exist, so the path fails.
  EXPECT_FALSE(CreateDirectoryW(TEXT("C:\\a\\b"), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryW(TEXT("C:\\DEBUG_LOG\\WIN2000"), nullptr));
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\debug_log\\win2000")), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

  HANDLE h = Create(TEXT("C:\\DEBUG_LOG\\WIN2000\\log.txt"), GENERIC_WRITE, 0, CREATE_NEW);
  WriteAll(h, "abc");
  CloseHandle(h);
  // The log file written above keeps the folder from being removed; the same call succeeds further
  // down, once the file has been moved out.
  EXPECT_FALSE(RemoveDirectoryW(TEXT("C:\\DEBUG_LOG\\WIN2000")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));

  // The last argument, TRUE, means fail if the target exists, so the first call copies and the
  // identical second one is refused.
  EXPECT_TRUE(CopyFileW(TEXT("C:\\DEBUG_LOG\\WIN2000\\log.txt"), TEXT("C:\\copy.txt"), TRUE));
  EXPECT_FALSE(CopyFileW(TEXT("C:\\DEBUG_LOG\\WIN2000\\log.txt"), TEXT("C:\\copy.txt"), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // Moving onto an existing name reports ERROR_ALREADY_EXISTS, where the copy above reports
  // ERROR_FILE_EXISTS. Callers that test for the code need the right one.
  EXPECT_FALSE(MoveFileW(TEXT("C:\\DEBUG_LOG\\WIN2000\\log.txt"), TEXT("C:\\copy.txt")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The refused move left its source in place, so the same move can be repeated here with
  // permission to replace the target.
  EXPECT_TRUE(
      MoveFileExW(TEXT("C:\\DEBUG_LOG\\WIN2000\\log.txt"), TEXT("C:\\copy.txt"), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(RemoveDirectoryW(TEXT("C:\\DEBUG_LOG\\WIN2000")));
  EXPECT_EQ(ReadLinuxFile(root_ + "/copy.txt"), "abc");

  WIN32_FILE_ATTRIBUTE_DATA info{};
  ASSERT_TRUE(GetFileAttributesExW(TEXT("C:\\copy.txt"), GetFileExInfoStandard, &info));
  EXPECT_EQ(info.nFileSizeLow, 3u);
  // The read-only attribute is enough to refuse the delete, with no handle open on the file.
  ASSERT_TRUE(SetFileAttributesW(TEXT("C:\\copy.txt"), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFileW(TEXT("C:\\copy.txt")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, TempNamesAreCreatedAndFoldersAnswerWindowsPaths) {
  WCHAR temp[MAX_PATH];
  const DWORD len = GetTempPathW(MAX_PATH, temp);
  // The length leaves out the terminator: 16 characters, including the trailing backslash.
  EXPECT_EQ(std::u16string(temp, len), u"C:\\Windows\\Temp\\");
  // Returns 17 for this path. The buffer serves as the folder argument below, so the refused call
  // must leave its text alone.
  EXPECT_EQ(GetTempPathW(3, temp), len + 1);  // too small: the size needed with the terminator

  WCHAR name[MAX_PATH];
  // A unique number of 0 asks the call to choose one and create the file. Windows uses at most
  // three characters of the prefix, so the check below looks for ZQP although ZQPX is passed.
  const UINT unique = GetTempFileNameW(temp, TEXT("ZQPX"), 0, name);
  ASSERT_NE(unique, 0u);
  const std::u16string made(name);
  // rfind with position 0 can only match at the start, which makes this a "begins with" test.
  EXPECT_EQ(made.rfind(u"C:\\Windows\\Temp\\ZQP", 0), 0u);
  EXPECT_EQ(made.substr(made.size() - 4), u".tmp");
  EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // created, as Windows does
  WCHAR second[MAX_PATH];
  // The first file still exists, so the same folder and prefix must lead to another name.
  ASSERT_NE(GetTempFileNameW(temp, TEXT("ZQP"), 0, second), 0u);
  EXPECT_NE(std::u16string(second), made);
  // A missing folder is reported as ERROR_DIRECTORY here, not as the ERROR_PATH_NOT_FOUND that
  // CreateFileW gives.
  EXPECT_EQ(GetTempFileNameW(TEXT("C:\\NoSuchFolder"), TEXT("ZQP"), 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  WCHAR folder[MAX_PATH];
  // Ten characters: unlike the temporary path, this one has no trailing backslash.
  ASSERT_EQ(GetWindowsDirectoryW(folder, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(folder), u"C:\\Windows");
  ASSERT_GT(GetSystemDirectoryW(folder, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(folder), u"C:\\Windows\\System32");
  // Takes no buffer size, so the caller must provide MAX_PATH characters. The result is an
  // HRESULT, and the folder it names has to exist on the drive.
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, folder), S_OK);
  EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);

  // The current directory belongs to the whole process; the relative name opened below is resolved
  // against it.
  ASSERT_TRUE(SetCurrentDirectoryW(TEXT("C:\\Windows\\Temp")));
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, folder), 0u);
  EXPECT_EQ(std::u16string(folder), u"C:\\Windows\\Temp");
  HANDLE h = Create(TEXT("relative.txt"), GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\Windows\\Temp\\relative.txt")), INVALID_FILE_ATTRIBUTES);
}

// Names have no 8.3 alias here: the short form of an existing file or
// folder is the path as given; the size protocol is GetTempPathW's.
TEST_F(Files, ShortPathOfAnExistingNameIsTheNameItself) {
  HANDLE h = Create(TEXT("C:\\Forms\\Letter Head.frm"), GENERIC_WRITE, 0, CREATE_NEW);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);  // the folder comes first
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Forms"), nullptr));
  h = Create(TEXT("C:\\Forms\\Letter Head.frm"), GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  WCHAR out[MAX_PATH];
  const std::u16string file = u"C:\\Forms\\Letter Head.frm";
  EXPECT_EQ(GetShortPathNameW(TEXT("C:\\Forms\\Letter Head.frm"), out, MAX_PATH), file.size());
  EXPECT_EQ(std::u16string(out), file);
  // "C:\Forms" has 8 characters, and on success the terminator is not counted.
  EXPECT_EQ(GetShortPathNameW(TEXT("C:\\Forms"), out, MAX_PATH), 8u);
  EXPECT_EQ(std::u16string(out), u"C:\\Forms");
  // Too small, or no buffer: the size needed with the terminator, nothing written.
  out[0] = u'x';
  // A size of 8 is one short, since the 8 characters need a ninth place for the terminator.
  EXPECT_EQ(GetShortPathNameW(TEXT("C:\\Forms"), out, 8), 9u);
  EXPECT_EQ(out[0], u'x');
  EXPECT_EQ(GetShortPathNameW(TEXT("C:\\Forms"), nullptr, 0), 9u);
  // One buffer for both.
  WCHAR same[MAX_PATH] = u"C:\\Forms";
  // Source and target are the same memory, so the name must survive being written over its own
  // input.
  EXPECT_EQ(GetShortPathNameW(same, same, MAX_PATH), 8u);
  EXPECT_EQ(std::u16string(same), u"C:\\Forms");

  SetLastError(0);
  // The existing folder makes this "file not found"; the missing folder two lines below makes it
  // "path not found".
  EXPECT_EQ(GetShortPathNameW(TEXT("C:\\Forms\\missing.frm"), out, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetShortPathNameW(TEXT("C:\\NoFolder\\missing.frm"), out, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetShortPathNameW(nullptr, out, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Files, InjectedFailuresFailTheNamedCall) {
  // Counts calls from here on: the first CreateFileW goes through and the second fails.
  platform::testing::FailNthCall("CreateFileW", 2);
  HANDLE a = Create(TEXT("C:\\one.txt"), GENERIC_WRITE, 0, CREATE_NEW);
  EXPECT_NE(a, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Create(TEXT("C:\\two.txt"), GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  platform::testing::FailNthCall("WriteFile", 1);
  // Starts at 5, so the 0 checked below proves that the failing call itself resets the count.
  DWORD written = 5;
  EXPECT_FALSE(WriteFile(a, "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 0u);
  CloseHandle(a);
}

TEST_F(Files, ReadOnlyViewShowsTheFileAndKeepsItOpenUntilUnmapped) {
  WriteLinuxFile(root_ + "/model.ddd", "DATABASE-CONTENT");
  HANDLE h = Create(TEXT("C:\\model.ddd"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A maximum size of 0 in both halves takes the size of the file.
  HANDLE mapping = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // A length of 0 maps from the offset to the end of the mapping, here all 16 bytes.
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  // Both handles are closed before the view is read, so the view must keep the mapped data alive
  // by itself.
  CloseHandle(mapping);
  CloseHandle(h);
  // The length is given because a view of a file has no terminating zero of its own.
  EXPECT_EQ(std::string(static_cast<const char*>(view), 16), "DATABASE-CONTENT");
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The first call ended the view, so the same address is no longer one and the second call is
  // refused.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));

  WriteLinuxFile(root_ + "/empty.ddd", "");
  h = Create(TEXT("C:\\empty.ddd"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // An empty file cannot be mapped. This call reports failure with null, not with
  // INVALID_HANDLE_VALUE as CreateFileW does.
  EXPECT_EQ(CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  CloseHandle(h);
}

// The drive C: of a process is its own folder. These tests run this test
// program again as a child with another $TMPDIR; the child's part is the
// first test, which does nothing in the parent.
TEST(PrivateRoot, ChildWritesOnItsDrive) {
  if (std::getenv("KEST_ROOT_CHILD") == nullptr) GTEST_SKIP() << "runs only as the child of the tests below";
  // Opens through the API directly, as there is no fixture here. It succeeds only if the process's
  // own drive already has its Windows\Temp folder.
  HANDLE h = CreateFileW(TEXT("C:\\Windows\\Temp\\child.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

// `status` stays -1 unless the child exited normally, so a failed pipe or a child ended by a
// signal cannot look like an exit code.
struct ChildRun {
  int status = -1;
  std::string errors;
};

// Runs the child test with $TMPDIR set to `tmpdir`, and what it wrote to stderr.
ChildRun RunChild(const std::string& tmpdir) {
  int pipe_ends[2];
  ChildRun run;
  if (pipe(pipe_ends) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only stderr goes into the pipe; stdout, where the test framework reports, is sent to
    // /dev/null below.
    dup2(pipe_ends[1], 2);
    close(pipe_ends[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, 1);
    // Set between fork and exec, so the new program image sees both variables and the parent's
    // environment stays as it was.
    setenv("TMPDIR", tmpdir.c_str(), 1);
    setenv("KEST_ROOT_CHILD", "1", 1);
    // /proc/self/exe is this same program, and the filter limits it to the one child test. The
    // null is cast because execl takes variable arguments and needs a real pointer to end them.
    execl("/proc/self/exe", "child", "--gtest_filter=PrivateRoot.ChildWritesOnItsDrive", static_cast<char*>(nullptr));
    // Reached only if exec failed. _exit skips the exit handlers and buffered output inherited
    // from the parent.
    _exit(127);
  }
  // The parent must give up its copy of the write end, or the read loop would never see the end of
  // the data.
  close(pipe_ends[1]);
  char buf[512];
  ssize_t n = 0;
  while ((n = read(pipe_ends[0], buf, sizeof buf)) > 0) run.errors.append(buf, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  // Waits only after the pipe is drained: a child with more output than the pipe holds would block
  // in its write while the parent waited for it.
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

TEST(PrivateRoot, AFolderThatCannotHoldTheDriveStopsTheProcessWithOneLine) {
  const ChildRun run = RunChild("/nonexistent/kest");
  // A failing test in the child would give status 1 as well, so the message is checked to show
  // that the drive was the cause.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("platform: cannot make a private drive C: under /nonexistent/kest"), std::string::npos)
      << run.errors;
}

TEST(PrivateRoot, RootsOfEndedProcessesGoAndTheChildLeavesNone) {
  // A writable array and not a literal, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/kest-roots-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string base = pattern;
  // A process that has ended, and this one, which lives.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  // Collects the child, so that its process id no longer belongs to a process; until then it would
  // linger as a zombie.
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  // The folder name carries the id of its owner. The two folders differ only in that id, so it has
  // to decide which one goes.
  const std::string orphan = base + "/kest-root-" + std::to_string(ended) + "-abcdef";
  const std::string live = base + "/kest-root-" + std::to_string(getpid()) + "-abcdef";
  // Each folder gets a file, so removing the orphan takes more than a plain rmdir.
  for (const std::string& folder : {orphan, live}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    storage_test::WriteLinuxFile(folder + "/left.txt", "x");
  }

  // The child makes its own root under `base` and has to clear out the orphan during its run.
  const ChildRun run = RunChild(base);
  EXPECT_EQ(run.status, 0) << run.errors;
  struct stat st {};
  EXPECT_NE(stat(orphan.c_str(), &st), 0);
  EXPECT_EQ(stat(live.c_str(), &st), 0);
  std::vector<std::string> left;
  if (DIR* dir = opendir(base.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') left.emplace_back(entry->d_name);
    closedir(dir);
  }
  // The live folder must be the only entry left. The list would also show a root that the child
  // had failed to remove for itself.
  EXPECT_EQ(left, std::vector<std::string>{"kest-root-" + std::to_string(getpid()) + "-abcdef"});
  std::error_code ec;
  // The error_code form does not throw, so trouble during the cleanup does not fail the test.
  std::filesystem::remove_all(base, ec);
}

}  // namespace
