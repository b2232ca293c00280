// The temporary print file: creation in the temporary folder with its registry
// record, positioned reads and writes against the high-water mark, the
// disk-space box, and failures of the file functions underneath.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "output/temp_print_file.h"

namespace pt = platform::testing;

namespace {

using Bytes = std::vector<BYTE>;
using WText = std::basic_string<WCHAR>;

// Takes one temporary print file through its life: reset, creation with a registry record, seeks,
// reads and writes, and deletion. The fixture fixes the clock, registry and base beforehand;
// afterwards it deletes the file and checks that no print file, handle or expected message box is
// left, so each test is also a leak check. The helpers work out names and keys on their own and
// read them back through Win32. Failures and box answers are planted just before the call they are
// meant for. DiskSpaceBox adds a cap on free space, and the last test runs many files while the
// base changes.
WText W(const char16_t* text) {
  return WText(reinterpret_cast<const WCHAR*>(text));
}

WText TempFolder() {
  WCHAR folder[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  // GetTempPathW returns the length without the terminator, and the path ends in a backslash, so a
  // file name can be appended directly.
  return WText(folder, n);
}

// Files in the temporary folder whose names start with the file's prefix.
std::vector<WText> PrintFilesLeft() {
  std::vector<WText> names;
  WIN32_FIND_DATAW found;
  const WText pattern = TempFolder() + TEXT("ZQP*.tmp");
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  // No match is reported as an invalid handle, which here means an empty list.
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  // FindFirstFileW has already filled in the first match, so it is taken before asking for the
  // next.
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The key of a file's record under a base.
WText RecordKey(const WText& base, const WText& path) {
  // A backslash would split the path into nested keys, so C:\Windows\Temp\ZQP12.tmp becomes the
  // single key C:/Windows/Temp/ZQP12.tmp under TempFile. The base must bring its own final
  // backslash.
  WText key = base + TEXT("TempFile\\");
  for (WCHAR c : path) {
    key.push_back(c == TEXT('\\') ? TEXT('/') : c);
  }
  return key;
}

// The default value of an HKEY_LOCAL_MACHINE key; nothing when the key is
// missing.
std::optional<WText> RecordTime(const WText& key) {
  HKEY record = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &record) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  WCHAR value[64] = {};
  DWORD type = 0;
  // Holds back one character of the zeroed buffer, so the text stays terminated even if the stored
  // value is not.
  DWORD size = sizeof(value) - sizeof(WCHAR);
  const LSTATUS status = RegQueryValueExW(record, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(record);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    // Tells a record without a usable time from a missing record, which answers nothing.
    return WText(TEXT("(no text)"));
  }
  return WText(value);
}

// Subkeys of HKLM\<base>TempFile; -1 when that key is missing.
int RecordCount(const WText& base) {
  // -1 and 0 mean different things to the tests: no record was ever attempted under the base, or
  // the list key exists and is empty.
  HKEY list = nullptr;
  const WText key = base + TEXT("TempFile");
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &list) != ERROR_SUCCESS) {
    return -1;
  }
  DWORD count = 0;
  RegQueryInfoKeyW(list, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(list);
  return static_cast<int>(count);
}

// Has to match the default base that SetUp selects, final backslash included, because RecordKey
// appends to it directly.
const WText kBase = W(u"Software\\Corvane\\ZQ KBN Printer Driver\\");

class TempPrintFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ClearFailures();
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    ASSERT_EQ(OUT_SetRegistryBase(OUT_DEFAULT_REGISTRY_BASE), 0);
    // A fixed local time makes the record's text predictable: [2007,08/20,02:32:28], with two
    // digits for month, day and time.
    SYSTEMTIME at = {};
    at.wYear = 2007;
    at.wMonth = 8;
    at.wDay = 20;
    at.wHour = 2;
    at.wMinute = 32;
    at.wSecond = 28;
    pt::SetLocalTime(at);
    // Taken before any file or library is opened; TearDown expects the same count again.
    handlesBefore_ = pt::LiveHandleCount();
    ASSERT_EQ(OUT_ResetTempFile(&file_, 0, nullptr), 0);
  }
  void TearDown() override {
    // Planted failures and the space cap are lifted first, or they could hit the clean-up itself.
    pt::ClearFailures();
    pt::ClearFreeSpaceCap();
    // The result is ignored, since a test may have deleted the file or not created one.
    OUT_DeleteTempFile(&file_);
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
    EXPECT_TRUE(PrintFilesLeft().empty());
    EXPECT_EQ(pt::LiveHandleCount(), handlesBefore_);
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    pt::ResetMessageBoxes();
    pt::ResetClock();
    pt::ResetRegistry();
    OUT_SetRegistryBase(OUT_DEFAULT_REGISTRY_BASE);
  }

  // A resource file of the build's library folder, loaded as a data file.
  HMODULE LoadResources(const WCHAR* fileName) {
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_LIBRARY_DIR);
    // Loaded for its resources only; no code in it runs. A caller that loads a second module frees
    // the first, as this overwrites module_.
    module_ = LoadLibraryExW((W(u"C:\\Drivers\\") + fileName).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(module_, nullptr);
    return module_;
  }

  Bytes ReadAt(INT position, DWORD length) {
    Bytes out(length);
    EXPECT_EQ(OUT_SeekTempFile(&file_, position), position);
    // A failed read answers -1, which is clamped to 0 and gives an empty result, so it shows up as
    // a mismatch instead of a huge resize.
    out.resize(static_cast<std::size_t>(std::max(0, OUT_ReadTempFile(&file_, out.data(), length))));
    return out;
  }

  TempPrintFile file_{};
  HMODULE module_ = nullptr;
  std::size_t handlesBefore_ = 0;
};

TEST_F(TempPrintFileTest, CreatesAFreshRegisteredFileInTheTemporaryFolder) {
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);
  // Set before creation to show that creating the file keeps the chosen mode while size and
  // position start at 0.
  file_.compressionMode = OUT_COMPRESS_JPEG;
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), 1);
  // Copied now, because the second creation below overwrites file_.name.
  const WText name(file_.name);
  // rfind with position 0 tests for a prefix: it can match at the start or not at all.
  EXPECT_EQ(name.rfind(TempFolder() + TEXT("ZQP"), 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), TEXT(".tmp"));
  EXPECT_NE(GetFileAttributesW(file_.name), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(file_.size, 0);
  EXPECT_EQ(file_.position, 0);
  EXPECT_EQ(file_.compressionMode, static_cast<DWORD>(OUT_COMPRESS_JPEG));
  EXPECT_EQ(RecordTime(RecordKey(kBase, name)), W(u"[2007,08/20,02:32:28]"));

  // Not shared: nobody else opens it while the job holds it.
  EXPECT_EQ(CreateFileW(file_.name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);

  // A second creation replaces the first file and its record.
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  EXPECT_NE(WText(file_.name), name);
  EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(RecordTime(RecordKey(kBase, name)), std::nullopt);
  EXPECT_EQ(PrintFilesLeft().size(), 1u);
  EXPECT_EQ(RecordCount(kBase), 1);

  const WText second(file_.name);
  EXPECT_EQ(OUT_DeleteTempFile(&file_), 0);
  EXPECT_EQ(GetFileAttributesW(second.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(RecordCount(kBase), 0) << "the record goes with the file";
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);
  // An empty name marks a structure without a file.
  EXPECT_EQ(file_.name[0], 0);
}

TEST_F(TempPrintFileTest, TheRecordNamesThePathWithSlashesUnderTheBase) {
  // No such file exists here; registering works on the path's text alone.
  const WText path = W(u"C:\\Windows\\Temp\\ZQP12.tmp");
  ASSERT_EQ(OUT_RegisterTempFile(path.c_str()), 0);
  EXPECT_EQ(RecordTime(kBase + W(u"TempFile\\C:/Windows/Temp/ZQP12.tmp")), W(u"[2007,08/20,02:32:28]"));
  EXPECT_EQ(OUT_UnregisterTempFile(path.c_str()), 0);
  EXPECT_EQ(RecordCount(kBase), 0);
  EXPECT_EQ(OUT_UnregisterTempFile(path.c_str()), -1) << "no record left";
  EXPECT_EQ(OUT_RegisterTempFile(nullptr), -1);
  EXPECT_EQ(OUT_RegisterTempFile(TEXT("")), -1);

  // The base: at most 127 characters, replaced only by a good text; a base
  // without a final backslash still gets its own key.
  const WText longest(127, TEXT('b'));
  // 127 characters are accepted and 128 refused. After the two refusals the 127-character base is
  // still in force, as the record found below shows.
  EXPECT_EQ(OUT_SetRegistryBase(longest.c_str()), 0);
  EXPECT_EQ(OUT_SetRegistryBase((longest + TEXT("b")).c_str()), -1);
  EXPECT_EQ(OUT_SetRegistryBase(nullptr), -1);
  ASSERT_EQ(OUT_RegisterTempFile(path.c_str()), 0);
  // The base has no final backslash, so the expected key puts one before TempFile.
  EXPECT_TRUE(RecordTime(longest + W(u"\\TempFile\\C:/Windows/Temp/ZQP12.tmp")).has_value());
  EXPECT_EQ(OUT_SetRegistryBase(TEXT("Software\\Other\\")), 0);
  ASSERT_EQ(OUT_RegisterTempFile(path.c_str()), 0);
  EXPECT_TRUE(RecordTime(W(u"Software\\Other\\TempFile\\C:/Windows/Temp/ZQP12.tmp")).has_value());
}

TEST_F(TempPrintFileTest, ARefusedRegistryWriteLeavesAUsableFile) {
  // Refuses at two depths: nothing can be made under Software, or only the list key itself is
  // closed to new records.
  for (const char* refused : {"HKLM\\Software", "HKLM\\Software\\Corvane\\ZQ KBN Printer Driver\\TempFile"}) {
    SCOPED_TRACE(refused);
    pt::ProtectRegistryKey(refused, true);
    ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
    EXPECT_EQ(OUT_IsTempFileUsable(&file_), 1);
    // The file's own copy of the base is left empty, which is how a later deletion knows that it
    // has no record.
    EXPECT_EQ(file_.registryBase[0], 0) << "no record to remove later";
    const Bytes bytes = {1, 2, 3};
    EXPECT_EQ(OUT_WriteTempFile(&file_, bytes.data(), 3), 3);
    EXPECT_EQ(ReadAt(0, 3), bytes);
    // Protection is lifted before looking, so a missing record is not mistaken for one that cannot
    // be read.
    pt::ProtectRegistryKey(refused, false);
    EXPECT_EQ(RecordTime(RecordKey(kBase, file_.name)), std::nullopt);
    EXPECT_EQ(OUT_DeleteTempFile(&file_), 0);
  }
  // The key is made, its value refused: no half record stays behind.
  pt::FailNthCall("RegSetValueExW", 1);
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  // 0, not -1: the list key exists, but the record whose value was refused has been taken out
  // again.
  EXPECT_EQ(RecordCount(kBase), 0);
}

TEST_F(TempPrintFileTest, PositionsStayWithinTheHighWaterMark) {
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  Bytes twenty(20);
  for (BYTE i = 0; i < 20; ++i) twenty[i] = i;
  ASSERT_EQ(OUT_WriteTempFile(&file_, twenty.data(), 20), 20);
  const INT size = 20;

  struct Case {
    const char* what;
    // The rows share one file and run in order, so a row without a seek starts where the last one
    // stopped: the zero-byte read relies on position 20 from the row above it.
    INT seek;      // -100: no seek
    DWORD read;    // 0xFFFFFFFF: no read
    INT expected;  // of the last call
    INT position;  // afterwards
  };
  Bytes buffer(32, 0xEE);
  const Case cases[] = {
      {"seek to the size", size, 0xFFFFFFFF, size, size},
      {"seek to size + 1", size + 1, 0xFFFFFFFF, -1, size},
      {"seek to -1", -1, 0xFFFFFFFF, -1, size},
      {"seek to 0", 0, 0xFFFFFFFF, 0, 0},
      {"10 bytes at size - 5", size - 5, 10, -1, size - 5},
      {"5 bytes at size - 5", size - 5, 5, 5, size},
      {"zero bytes at the end", -100, 0, 0, size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INT last = 0;
    if (c.seek != -100) last = OUT_SeekTempFile(&file_, c.seek);
    // When a row seeks and reads, the read's answer replaces the seek's. At 15 of 20, ten bytes
    // would reach 25, so the whole read is refused and the position stays at 15; five bytes reach
    // 20 exactly.
    if (c.read != 0xFFFFFFFF) last = OUT_ReadTempFile(&file_, buffer.data(), c.read);
    EXPECT_EQ(last, c.expected);
    EXPECT_EQ(file_.position, c.position);
  }
  // The first five bytes are 15 to 19 from the five-byte read; the zero-byte read after it changed
  // nothing.
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), Bytes(twenty.end() - 5, twenty.end()));

  // Rewinding and rewriting keeps the size; the end is the high-water mark.
  ASSERT_EQ(OUT_SeekTempFile(&file_, 0), 0);
  const Bytes two = {0xAA, 0xBB};
  // Two bytes at 0 move the position to 2, but the size stays at 20, since it grows only when a
  // write passes the old end.
  ASSERT_EQ(OUT_WriteTempFile(&file_, two.data(), 2), 2);
  EXPECT_EQ(OUT_GetTempFileSize(&file_), size);
  EXPECT_EQ(file_.position, 2);
  EXPECT_EQ(OUT_SeekTempFileEnd(&file_), size);
  EXPECT_EQ(ReadAt(0, 4), (Bytes{0xAA, 0xBB, 2, 3}));
  EXPECT_EQ(OUT_WriteTempFile(&file_, two.data(), 0), 0);
  EXPECT_EQ(OUT_WriteTempFile(&file_, nullptr, 3), -1);
  EXPECT_EQ(OUT_ReadTempFile(&file_, nullptr, 3), -1);

  // Size and position are 32-bit: a write that would pass 2,147,483,647 is
  // refused before anything is written.
  file_.position = INT_MAX - 2;
  // The fields are set by hand to reach the limit without a file that large: 2,147,483,645 + 3 is
  // one more than an INT can hold.
  file_.size = INT_MAX - 2;
  EXPECT_EQ(OUT_WriteTempFile(&file_, twenty.data(), 3), -1);
  EXPECT_EQ(file_.size, INT_MAX - 2);
  EXPECT_EQ(file_.position, INT_MAX - 2);
}

TEST_F(TempPrintFileTest, AFileNotCreatedRefusesEverything) {
  BYTE byte = 1;
  EXPECT_EQ(OUT_WriteTempFile(&file_, &byte, 1), -1);
  // Even a zero-byte read is refused without a file, while on a created file it answers 0.
  EXPECT_EQ(OUT_ReadTempFile(&file_, &byte, 0), -1);
  EXPECT_EQ(OUT_SeekTempFile(&file_, 0), -1);
  EXPECT_EQ(OUT_SeekTempFileEnd(&file_), -1);
  EXPECT_EQ(OUT_GetTempFileSize(&file_), -1);
  EXPECT_EQ(OUT_IsTempFileUsable(nullptr), -1);
  EXPECT_EQ(OUT_CreateTempFile(nullptr), -1);
  EXPECT_EQ(OUT_DeleteTempFile(nullptr), -1);
  EXPECT_EQ(OUT_ResetTempFile(nullptr, 0, nullptr), -1);
  EXPECT_EQ(OUT_GetTempFileSize(nullptr), -1);
}

TEST_F(TempPrintFileTest, CreationFailuresLeaveNoFileNameOrRecord) {
  struct Case {
    const char* function;
    unsigned nth;
    // Creation tries further folders when one gives no name, so GetTempFileNameW has to keep
    // failing; the second CreateFileW needs to fail just once.
    bool andAfter;
  };
  // GetTempFileNameW in every folder; the file's own CreateFileW (the first
  // is the one that reserves the name).
  const Case cases[] = {{"GetTempFileNameW", 1, true}, {"CreateFileW", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    pt::FailNthCall(c.function, c.nth, c.andAfter);
    EXPECT_EQ(OUT_CreateTempFile(&file_), -1);
    pt::ClearFailures();
    EXPECT_EQ(file_.name[0], 0);
    EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);
    EXPECT_TRUE(PrintFilesLeft().empty());
    // -1 means that not even the list key was made: the failure comes before the file is
    // registered.
    EXPECT_EQ(RecordCount(kBase), -1);
  }
  // Without the temporary folder the name comes from the next folder.
  pt::FailNthCall("GetTempPathW", 1);
  // With GetTempPathW failing once, the file lands in C:\Windows and is registered as usual.
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  EXPECT_EQ(WText(file_.name).rfind(TEXT("C:\\Windows\\ZQP"), 0), 0u);
  EXPECT_TRUE(RecordTime(RecordKey(kBase, file_.name)).has_value());
}

TEST_F(TempPrintFileTest, FailedFileCallsAnswerMinusOne) {
  ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
  const Bytes bytes(100, 0x42);
  ASSERT_EQ(OUT_WriteTempFile(&file_, bytes.data(), 100), 100);

  platform::testing::FailNthCall("SetFilePointer", 1);
  EXPECT_EQ(OUT_SeekTempFile(&file_, 0), -1);
  // A refused seek leaves the recorded position at 100, where the write ended.
  EXPECT_EQ(file_.position, 100);

  ASSERT_EQ(OUT_SeekTempFile(&file_, 0), 0);
  Bytes back(100);
  platform::testing::FailNthCall("ReadFile", 1);
  EXPECT_EQ(OUT_ReadTempFile(&file_, back.data(), 100), -1);
  // A failed read does not spoil the file: ReadAt seeks to 0 and gets all 100 bytes.
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), 1);
  EXPECT_EQ(ReadAt(0, 100), bytes);

  // A failed write asks; OK tries again, and the retry that works answers the
  // whole length.
  ASSERT_EQ(OUT_SeekTempFileEnd(&file_), 100);
  // The box is answered with OK; the empty fields are details this test does not compare.
  pt::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, std::nullopt});
  platform::testing::FailNthCall("WriteFile", 1);
  // The first WriteFile fails, OK repeats it, and the ten bytes are counted once: 100 + 10 = 110.
  EXPECT_EQ(OUT_WriteTempFile(&file_, bytes.data(), 10), 10);
  EXPECT_EQ(file_.size, 110);

  // OK, but the file cannot be put back where the write stopped: -1.
  pt::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, std::nullopt});
  platform::testing::FailNthCall("WriteFile", 1);
  // The retry first moves the file back to where the write stopped. If that move fails the call
  // gives up, and the size stays at 110.
  platform::testing::FailNthCall("SetFilePointer", 1);
  EXPECT_EQ(OUT_WriteTempFile(&file_, bytes.data(), 10), -1);
  EXPECT_EQ(file_.size, 110);
}

// The disk-space box: 10,000 bytes where only 4,000 fit.
class DiskSpaceBox : public TempPrintFileTest {
 protected:
  void SetUp() override {
    TempPrintFileTest::SetUp();
    // The i / 256 term shifts each block of 256 by one (byte 0 is 0, byte 256 is 1), so
    // neighbouring blocks differ and data written at the wrong offset shows.
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] = static_cast<BYTE>(i * 7 + i / 256);
  }
  // Creates the file with `module` and leaves room for 4,000 bytes.
  void CreateWithRoomFor4000(HMODULE module) {
    // The module, which supplies the box's texts, goes in through the reset, so this has to come
    // before the creation.
    ASSERT_EQ(OUT_ResetTempFile(&file_, 0, module), 0);
    ASSERT_EQ(OUT_CreateTempFile(&file_), 0);
    // Set after the creation, so that the cap bears on the write and not on making the file.
    pt::SetFreeSpaceCap(4000);
  }
  static UINT Style() { return MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND; }

  Bytes data_ = Bytes(10000);
};

TEST_F(DiskSpaceBox, OkAfterSpaceWasFreedWritesTheRest) {
  CreateWithRoomFor4000(LoadResources(TEXT("kestres.xrs")));
  // The callback raises the cap to 1 MiB while the box is up, so the retry after OK finds room for
  // the remaining 6,000 bytes.
  pt::ExpectMessageBox({IDOK, std::nullopt, W(u"Printer Driver"), Style()},
                       [] { pt::SetFreeSpaceCap(1u << 20); });
  EXPECT_EQ(OUT_WriteTempFile(&file_, data_.data(), 10000), 10000);
  const auto shown = pt::ShownMessageBoxes();
  // One box is enough: the retry must not ask again.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].owner, GetActiveWindow());
  EXPECT_EQ(shown[0].text, W(u"The print file could not be written.\nThere is not enough free space on drive C.\n\n"
                             u"Click OK to try again or Cancel to stop printing."));
  EXPECT_EQ(OUT_GetTempFileSize(&file_), 10000);
  EXPECT_EQ(ReadAt(0, 10000), data_) << "the missing 6,000 follow the first 4,000";
}

TEST_F(DiskSpaceBox, CancelLeavesTheFileUnusable) {
  CreateWithRoomFor4000(LoadResources(TEXT("kestres.xrs")));
  pt::ExpectMessageBox({IDCANCEL, std::nullopt, std::nullopt, Style()});
  EXPECT_EQ(OUT_WriteTempFile(&file_, data_.data(), 10000), -1);
  // With the cap gone, the refusals below come from the cancelled state of the file and not from a
  // lack of space.
  pt::ClearFreeSpaceCap();
  BYTE byte = 0;
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);
  EXPECT_EQ(OUT_WriteTempFile(&file_, &byte, 1), -1);
  EXPECT_EQ(OUT_ReadTempFile(&file_, &byte, 0), -1);
  EXPECT_EQ(OUT_SeekTempFile(&file_, 0), -1);
  EXPECT_EQ(OUT_SeekTempFileEnd(&file_), -1);
  EXPECT_EQ(OUT_GetTempFileSize(&file_), -1);
  EXPECT_EQ(OUT_DeleteTempFile(&file_), 0) << "the file still goes";
}

TEST_F(DiskSpaceBox, TextsWithoutAModuleOrAStringAndTheDriveLetter) {
  // The # is the place of the drive letter. This text appears when there is no module, or when its
  // resources lack the string.
  const WText builtIn = W(u"Unable to write to print file. \nCheck that you have sufficient disk space on # drive. \n\n"
                          u"Click \"OK\" to try again or \n\"Cancel\" to stop printing.");
  struct Case {
    const WCHAR* resources;  // null: no module
    // Gives the box a different drive: a lower-case c: is shown as C, and a network path, having
    // no drive, as a space.
    const char16_t* name;    // null: the file's own name
    const char16_t* caption;
    WCHAR letter;
  };
  const Case cases[] = {
      {nullptr, nullptr, u"Error", TEXT('C')},
      {TEXT("kesttempbox.xrs"), nullptr, u"Box Test", TEXT('C')},  // caption only, no string 5
      {nullptr, u"c:\\Windows\\Temp\\ZQP1.tmp", u"Error", TEXT('C')},
      {nullptr, u"\\\\server\\share\\ZQP1.tmp", u"Error", TEXT(' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "letter '" << static_cast<char>(c.letter) << "'");
    CreateWithRoomFor4000(c.resources != nullptr ? LoadResources(c.resources) : nullptr);
    // Only the text takes the name; the file stays where it is.
    const WText own(file_.name);
    // Changes the name alone; the open handle still writes to the real file, so the write fails
    // for space as before.
    if (c.name != nullptr) lstrcpyW(file_.name, reinterpret_cast<const WCHAR*>(c.name));
    WText expected = builtIn;
    expected[expected.find(TEXT('#'))] = c.letter;
    // Clears the boxes of earlier rows, so that exactly one is counted for this row.
    pt::ResetMessageBoxes();
    pt::ExpectMessageBox({IDCANCEL, std::nullopt, W(c.caption), Style()});
    EXPECT_EQ(OUT_WriteTempFile(&file_, data_.data(), 10000), -1);
    const auto shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, expected);
    // The real path has to be back before the deletion, which finds the file and its record by
    // name.
    lstrcpyW(file_.name, own.c_str());
    pt::ClearFreeSpaceCap();
    EXPECT_EQ(OUT_DeleteTempFile(&file_), 0);
    if (module_ != nullptr) {
      FreeLibrary(module_);
      // Freed and cleared within the row, as the next LoadResources overwrites the field and
      // TearDown frees whatever is still set.
      module_ = nullptr;
    }
  }
}

TEST_F(TempPrintFileTest, EachRecordStaysUnderItsOwnBaseWhileTheBaseChanges) {
  const WText bases[] = {W(u"Software\\Corvane\\Model A\\"), W(u"Software\\Corvane\\Model B\\")};
  std::atomic<bool> done{false};
  // Atomic because all the job threads add to the counters; they are compared after the threads
  // have joined.
  std::atomic<int> misplaced{0};
  std::atomic<int> created{0};
  ASSERT_EQ(OUT_SetRegistryBase(bases[0].c_str()), 0);
  std::thread changer([&] {
    // Switches between the two bases without pause, so a switch can fall between a file's creation
    // and its deletion.
    for (unsigned i = 0; !done.load(); ++i) OUT_SetRegistryBase(bases[i % 2].c_str());
  });
  std::vector<std::thread> jobs;
  for (int t = 0; t < 8; ++t) {
    jobs.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        // Each round has a structure of its own, which leaves the registry base as the state the
        // threads contend for.
        TempPrintFile file{};
        OUT_ResetTempFile(&file, 0, nullptr);
        if (OUT_CreateTempFile(&file) != 0) {
          // A failed creation counts as misplaced too, so it cannot pass unnoticed.
          ++misplaced;
          continue;
        }
        ++created;
        // Base and name are copied before the deletion, which clears the name, so that the record
        // can still be looked up afterwards.
        const WText base(file.registryBase);
        const WText name(file.name);
        // The record must lie under the base noted in the file itself, whichever base is current
        // by now.
        if ((base != bases[0] && base != bases[1]) || !RecordTime(RecordKey(base, name)).has_value()) ++misplaced;
        if (OUT_DeleteTempFile(&file) != 0 || RecordTime(RecordKey(base, name)).has_value()) ++misplaced;
      }
    });
  }
  // The jobs are joined before done is set, so the base keeps changing until the last deletion.
  for (std::thread& job : jobs) job.join();
  done = true;
  changer.join();
  // 8 threads with 25 files each make 200.
  EXPECT_EQ(created.load(), 200);
  EXPECT_EQ(misplaced.load(), 0);
  // At most 0: a base under which no file happened to be registered has no list key and answers
  // -1.
  for (const WText& base : bases) EXPECT_LE(RecordCount(base), 0) << "no record is left behind";
}

}  // namespace
