// The clean-up of temporary print files a dead job left behind, over a seeded
// "TempFile" key: what goes, what stays, and that no name in the shared key
// makes it delete anything but a print file of ours.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <string>
#include <vector>

#include "output/temp_print_file.h"

namespace pt = platform::testing;

namespace {

using WText = std::basic_string<WCHAR>;

// Seeds registry keys whose names are file paths written with slashes, makes some of the files,
// runs OUT_CleanStaleTempFiles and compares which keys and files remain. Seed writes the list as
// hive text and KeyExists reads it back through the Win32 calls, as MakeFile and Contents do for
// files. The walk answers 0 when it reaches the end of the list, even if a record had to stay, and
// -1 when the list is missing or a key cannot be removed. The registry and its base outlive a
// test, so the fixture resets them around each one.
constexpr char kList[] = "HKLM\\Software\\Corvane\\ZQ KBN Printer Driver\\TempFile";

bool KeyExists(const std::string& name) {
  // Skips the five characters of "HKLM\", because the root is passed to RegOpenKeyExW as a handle.
  // Slashes are ordinary characters in a key name, so a whole path is one key.
  const std::string key = std::string(kList + 5) + "\\" + name;
  // Widens character by character, which is right for the ASCII names used here.
  const WText wide(key.begin(), key.end());
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Writes a file with some bytes; answers false when it cannot.
bool MakeFile(const WCHAR* path, const char* text) {
  const HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // The length leaves out the terminating zero, so the file's bytes equal the text exactly.
  const BOOL ok = WriteFile(h, text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
  CloseHandle(h);
  return ok != FALSE;
}

// Also answers "(missing)" for a file that another handle holds without sharing. It reads at most
// 63 bytes; the longest text stored by the table below has 32.
std::string Contents(const WCHAR* path) {
  const HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(missing)";
  char buffer[64] = {};
  DWORD read = 0;
  ReadFile(h, buffer, sizeof(buffer) - 1, &read, nullptr);
  CloseHandle(h);
  return std::string(buffer, read);
}

class TempFileCleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ResetRegistry();
    OUT_SetRegistryBase(OUT_DEFAULT_REGISTRY_BASE);
  }
  void TearDown() override {
    pt::ResetRegistry();
    // A planted failure must not reach the next test.
    pt::ClearFailures();
  }
  // Seeds one key per name under the list key.
  static void Seed(const std::vector<std::string>& names) {
    // The list key gets a section of its own, so an empty name list still makes an empty key
    // rather than none.
    std::string hive = std::string("[") + kList + "]\n";
    for (const std::string& name : names) hive += std::string("[") + kList + "\\" + name + "]\n@=sz:[2007,08/20,02:32:28]\n";
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(pt::SeedRegistry(hive));
  }
};

TEST_F(TempFileCleanup, RemovesStaleRecordsAndOnlyItsOwnFiles) {
  enum Setup { kNone, kFile, kHeld, kReadOnly, kFolder };
  struct Case {
    const char* key;
    const char16_t* path;  // the file the case makes, when it makes one
    Setup setup;
    bool keyStays;
    bool fileStays;
  };
  // The files that go have ZQP and one to four hexadecimal digits in either case, directly in the
  // temporary folder. XY is not hexadecimal, 12345 is a digit too long, and dot parts, a doubled
  // slash or a missing drive also keep the file.
  const Case cases[] = {
      {"C:/Windows/Temp/ZQP1.tmp", nullptr, kNone, false, false},
      {"C:/Windows/Temp/ZQP2.tmp", nullptr, kNone, false, false},
      {"C:/Windows/Temp/ZQPA3.tmp", u"C:\\Windows\\Temp\\ZQPA3.tmp", kFile, false, false},
      {"C:/Windows/Temp/zqpb4.TMP", u"C:\\Windows\\Temp\\ZQPB4.tmp", kFile, false, false},
      {"C:/Windows/Temp/ZQPE.tmp", u"C:\\Windows\\Temp\\ZQPE.tmp", kFile, false, false},
      {"C:/Windows/Temp/ZQPFFFF.tmp", u"C:\\Windows\\Temp\\ZQPFFFF.tmp", kFile, false, false},
      // Another handle holds it without sharing: the record goes, the data stays.
      {"C:/Windows/Temp/ZQPC5.tmp", u"C:\\Windows\\Temp\\ZQPC5.tmp", kHeld, false, true},
      // It opens but cannot be deleted: the record stays, the walk goes on.
      {"C:/Windows/Temp/ZQPD6.tmp", u"C:\\Windows\\Temp\\ZQPD6.tmp", kReadOnly, true, true},
      // Names that are not print files of ours lose their record only.
      {"C:/Windows/win.ini", u"C:\\Windows\\win.ini", kFile, false, true},
      {"C:/Windows/Temp/../Temp/ZQP7.tmp", u"C:\\Windows\\Temp\\ZQP7.tmp", kFile, false, true},
      {"C:/Windows/Temp/./ZQP8.tmp", u"C:\\Windows\\Temp\\ZQP8.tmp", kFile, false, true},
      {"C:/Windows//Temp/ZQP9.tmp", u"C:\\Windows\\Temp\\ZQP9.tmp", kFile, false, true},
      {"Windows/Temp/ZQPAA.tmp", u"C:\\Windows\\Temp\\ZQPAA.tmp", kFile, false, true},
      {"C:/Windows/Temp/ZQPXY.tmp", u"C:\\Windows\\Temp\\ZQPXY.tmp", kFile, false, true},
      {"C:/Windows/Temp/ZQP12345.tmp", u"C:\\Windows\\Temp\\ZQP12345.tmp", kFile, false, true},
      {"C:/Windows/Temp/ZQPBB.tmp", u"C:\\Windows\\Temp\\ZQPBB.tmp", kFolder, false, true},
  };
  std::vector<std::string> keys;
  // Stays open across the walk, so that the walk meets a file it cannot open.
  HANDLE held = INVALID_HANDLE_VALUE;
  for (const Case& c : cases) {
    keys.push_back(c.key);
    if (c.setup == kNone) continue;
    const WCHAR* path = reinterpret_cast<const WCHAR*>(c.path);
    if (c.setup == kFolder) {
      ASSERT_TRUE(CreateDirectoryW(path, nullptr));
      continue;
    }
    // The file holds its own key name, which later proves that a file left in place was not
    // rewritten.
    ASSERT_TRUE(MakeFile(path, c.key));
    if (c.setup == kHeld) {
      held = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    if (c.setup == kReadOnly) {
      ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
    }
  }
  Seed(keys);

  // Answers 0 although the read-only file's record is still there.
  EXPECT_EQ(OUT_CleanStaleTempFiles(), 0);
  // Closed before the checks, since Contents could not open the file while this handle holds it
  // unshared.
  CloseHandle(held);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(KeyExists(c.key), c.keyStays);
    if (c.path == nullptr) continue;
    const WCHAR* path = reinterpret_cast<const WCHAR*>(c.path);
    const DWORD attributes = GetFileAttributesW(path);
    EXPECT_EQ(attributes != INVALID_FILE_ATTRIBUTES, c.fileStays);
    // CreateFileW does not open a folder with these flags, so its contents are not compared.
    if (c.fileStays && c.setup != kFolder) {
      EXPECT_EQ(Contents(path), c.key) << "untouched";
    }
  }
  // Without the read-only attribute the file can be deleted, and its surviving record leads the
  // second walk to it.
  SetFileAttributesW(TEXT("C:\\Windows\\Temp\\ZQPD6.tmp"), FILE_ATTRIBUTE_NORMAL);

  // Once the file can go, the next walk takes it.
  EXPECT_EQ(OUT_CleanStaleTempFiles(), 0);
  EXPECT_FALSE(KeyExists("C:/Windows/Temp/ZQPD6.tmp"));
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\Windows\\Temp\\ZQPD6.tmp")), INVALID_FILE_ATTRIBUTES);
  // These files lost their records in the first walk, so no later walk finds them and the test
  // deletes them itself.
  for (const char16_t* left : {u"C:\\Windows\\win.ini", u"C:\\Windows\\Temp\\ZQPC5.tmp", u"C:\\Windows\\Temp\\ZQP7.tmp",
                               u"C:\\Windows\\Temp\\ZQP8.tmp", u"C:\\Windows\\Temp\\ZQP9.tmp",
                               u"C:\\Windows\\Temp\\ZQPAA.tmp", u"C:\\Windows\\Temp\\ZQPXY.tmp",
                               u"C:\\Windows\\Temp\\ZQP12345.tmp"}) {
    DeleteFileW(reinterpret_cast<const WCHAR*>(left));
  }
  RemoveDirectoryW(TEXT("C:\\Windows\\Temp\\ZQPBB.tmp"));
}

TEST_F(TempFileCleanup, KeysWithSubkeysGoWholeAndFailuresEndTheWalk) {
  // RegDeleteKeyW refuses a key that has subkeys, so "nested" can go only after the two levels
  // below it.
  Seed({"nested", "nested\\deeper\\deepest", "C:/Windows/Temp/ZQP1.tmp"});
  EXPECT_EQ(OUT_CleanStaleTempFiles(), 0);
  EXPECT_FALSE(KeyExists("nested"));
  EXPECT_FALSE(KeyExists("C:/Windows/Temp/ZQP1.tmp"));

  // A key that cannot be removed ends the walk with -1.
  Seed({"C:/Windows/Temp/ZQP1.tmp", "C:/Windows/Temp/ZQP2.tmp"});
  // The last argument keeps the call failing after the first time, so neither key can go.
  pt::FailNthCall("RegDeleteKeyW", 1, true);
  EXPECT_EQ(OUT_CleanStaleTempFiles(), -1);
  pt::ClearFailures();
  EXPECT_TRUE(KeyExists("C:/Windows/Temp/ZQP1.tmp"));
  EXPECT_TRUE(KeyExists("C:/Windows/Temp/ZQP2.tmp"));
  EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u) << "the list key is closed";

  // No list at all: -1; an empty list: 0.
  pt::ResetRegistry();
  // A missing list is a failure, while a list with nothing in it is a finished walk.
  EXPECT_EQ(OUT_CleanStaleTempFiles(), -1);
  Seed({});
  EXPECT_EQ(OUT_CleanStaleTempFiles(), 0);
  EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u);
}

TEST_F(TempFileCleanup, AResetWithCleanUpWalksTheListOfTheCurrentBase) {
  Seed({"C:/Windows/Temp/ZQP1.tmp"});
  ASSERT_EQ(OUT_SetRegistryBase(TEXT("Software\\Other\\")), 0);
  ASSERT_TRUE(pt::SeedRegistry("[HKLM\\Software\\Other\\TempFile\\C:/Windows/Temp/ZQP2.tmp]\n"));
  TempPrintFile file{};
  // A made-up handle: the test only checks that the reset stores it.
  const HMODULE module = reinterpret_cast<HMODULE>(0x1000);
  // With 0 the reset leaves the lists alone; with 1, below, it also walks the one under the
  // current base.
  EXPECT_EQ(OUT_ResetTempFile(&file, 0, module), 0);
  EXPECT_TRUE(KeyExists("C:/Windows/Temp/ZQP1.tmp"));
  EXPECT_EQ(OUT_ResetTempFile(&file, 1, module), 0);
  EXPECT_EQ(file.module, module);
  // A reset prepares the structure but creates no file.
  EXPECT_EQ(OUT_IsTempFileUsable(&file), -1);
  EXPECT_TRUE(KeyExists("C:/Windows/Temp/ZQP1.tmp")) << "another base's list";
  HKEY other = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Other\\TempFile\\C:/Windows/Temp/ZQP2.tmp"), 0,
                          KEY_READ, &other),
            ERROR_SUCCESS);
  OUT_SetRegistryBase(OUT_DEFAULT_REGISTRY_BASE);
}

}  // namespace
