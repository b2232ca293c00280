// The registry: queries with the size protocol, enumeration, deletes in NT and
// Windows 95 manner, protected keys, and the hive text.
#include <vector>

#include "storage_test_util.h"

namespace {

// The tests share one registry and one delete mode, so both are put back before and after each
// test. Keys are made through Create, and the registry functions are then checked by their return
// codes and by what they write to the size arguments.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetRegistry();
    platform::testing::SetRegistryDeletesSubkeys(false);
  }
  // Running the set-up again keeps keys and the Windows 95 delete mode from reaching whatever test
  // runs next.
  void TearDown() override { SetUp(); }
  // Opens the key, creating it and missing parents if need be; the caller closes the handle. It
  // uses EXPECT because gtest's ASSERT returns without a value and so cannot stand in a function
  // that returns one.
  HKEY Create(HKEY root, const WCHAR* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
};

// Follows one string through the usual steps: ask for its size, fail with a short buffer, then
// read it whole. The text is 13 characters and a NUL, so each size is 14 * 2 = 28 bytes.
TEST_F(Registry, SizeProbeReadAndShortBuffer) {
  HKEY key = Create(HKEY_CURRENT_USER, TEXT("Software\\Corvane\\Printer"));
  const WCHAR text[] = TEXT("Favourite one");
  ASSERT_EQ(RegSetValueExW(key, TEXT("Name"), 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // With no data buffer the call only reports type and size. The lower-case name also shows that
  // value names match without case.
  ASSERT_EQ(RegQueryValueExW(key, TEXT("name"), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof text);

  WCHAR small[4];
  DWORD smallSize = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, TEXT("Name"), nullptr, nullptr, reinterpret_cast<BYTE*>(small), &smallSize),
            ERROR_MORE_DATA);
  // The failed read has replaced the 8 bytes passed in with the 28 needed, so a caller can
  // allocate from it and try again.
  EXPECT_EQ(smallSize, sizeof text);

  // Sizes are in bytes, the vector counts characters: 28 / 2 = 14, the NUL included.
  std::vector<WCHAR> buf(size / sizeof(WCHAR));
  ASSERT_EQ(RegQueryValueExW(key, TEXT("Name"), nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf.data()), u"Favourite one");
  EXPECT_EQ(RegQueryValueExW(key, TEXT("Missing"), nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // A string stored without its terminator comes back as stored.
  ASSERT_EQ(RegSetValueExW(key, TEXT("Raw"), 0, REG_SZ, reinterpret_cast<const BYTE*>(TEXT("0.01")), 8),
            ERROR_SUCCESS);
  size = 0;
  RegQueryValueExW(key, TEXT("Raw"), nullptr, nullptr, nullptr, &size);
  // Four characters of two bytes each: no terminator is added to the count, so readers cannot rely
  // on finding one.
  EXPECT_EQ(size, 8u);
  RegCloseKey(key);

  HKEY missing = nullptr;
  // Opening, unlike Create, does not make the missing key.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Nobody"), 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, EnumValuesRestartsCorrectlyAfterADeletion) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, TEXT("Software\\Enum"));
  for (DWORD i = 1; i <= 3; ++i) {
    // One digit is enough for the numbers 1 to 3; this sum gives no digit beyond 9.
    const std::u16string name = u"PrinterData" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), sizeof i);
  }
  // Delete while enumerating from index 0, as the chunked store clean-up does.
  std::vector<std::u16string> deleted;
  // The index stays 0 because the remaining values move down after a deletion. Counting up would
  // skip some: with PrinterData1 gone, index 1 is PrinterData3.
  for (;;) {
    WCHAR name[64];
    // The call takes the room in characters and gives back the name's length without its NUL, so
    // the count must be set again on each pass.
    DWORD cch = 64;
    if (RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    deleted.emplace_back(name, cch);
    // This has to stop the test: if the deletion failed, index 0 would give the same value again
    // and the loop would not end.
    ASSERT_EQ(RegDeleteValueW(key, name), ERROR_SUCCESS);
  }
  EXPECT_EQ(deleted, (std::vector<std::u16string>{u"PrinterData1", u"PrinterData2", u"PrinterData3"}));
  WCHAR tiny[4];
  DWORD cch = 4;
  DWORD v = 1;
  RegSetValueExW(key, TEXT("LongerName"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  // LongerName needs 11 characters with its NUL, and only 4 are offered.
  EXPECT_EQ(RegEnumValueW(key, 0, tiny, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 64;
  WCHAR name[64];
  // LongerName is the only value left, so index 1 is already past the end.
  EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  // A planned failure answers the call the way a denied read does, once.
  platform::testing::FailNthCall("RegEnumValueW", 1);
  cch = 64;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  cch = 64;
  // The same call now succeeds: the planned failure was used up and had not touched the value.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, SubkeysEnumerateInNameOrder) {
  HKEY key = Create(HKEY_CURRENT_USER, TEXT("Favorite"));
  // Created out of order and in mixed case, so that neither creation order nor a plain character
  // comparison, which puts "u" after "U", gives the expected list.
  for (const WCHAR* name : {TEXT("UserSel10"), TEXT("usersel02"), TEXT("UserSel01")})
    RegCloseKey(Create(key, name));
  std::vector<std::u16string> names;
  WCHAR name[32];
  // Nothing is deleted here, so the index can count up until the first call that fails.
  for (DWORD i = 0; RegEnumKeyW(key, i, name, 32) == ERROR_SUCCESS; ++i) names.emplace_back(name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"UserSel01", u"usersel02", u"UserSel10"}));
  DWORD subkeys = 0, values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 3u);
  EXPECT_EQ(values, 0u);
  RegCloseKey(key);
}

TEST_F(Registry, DeletingAKeyWithSubkeysFailsOnNtAndSucceedsOnWindows95) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Backup\\1\\Inner")));
  // Inner still lies below the key, which is enough for the NT manner to refuse.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Backup\\1")), ERROR_ACCESS_DENIED);
  HKEY open = nullptr;
  // The open shows that the refused delete left the subkey alone. The handle is kept so that the
  // next delete happens under it.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Backup\\1\\Inner"), 0, KEY_READ, &open),
            ERROR_SUCCESS);

  platform::testing::SetRegistryDeletesSubkeys(true);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Backup\\1")), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Backup\\1"), 0, KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
  DWORD size = 0;
  // A handle that outlives its key says the key was deleted, not that the value is missing; it
  // still has to be closed.
  EXPECT_EQ(RegQueryValueExW(open, TEXT("x"), nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(open);
  // Deleting subkeys along with a key does not make a missing key count as deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Backup\\1")), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ProtectedKeysAndReadOnlyHandlesRefuseWrites) {
  ASSERT_TRUE(platform::testing::SeedRegistry("[HKCU\\Software\\Locked]\n\"Kept\"=dword:7\n"));
  platform::testing::ProtectRegistryKey("HKCU\\Software\\Locked", true);
  HKEY key = nullptr;
  // Protection does not stop an open with full access; the refusals come from the writes that
  // follow.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Locked"), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExW(key, TEXT("New"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(key, TEXT("Kept")), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExW(key, TEXT("Deeper"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // Protection is lifted so that the next refusal can come only from the handle's KEY_READ access.
  platform::testing::ProtectRegistryKey("HKCU\\Software\\Locked", false);

  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Locked"), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, TEXT("New"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

TEST_F(Registry, SeededHiveSavedAndLoadedBackComparesEqual) {
  const char* seed =
      "; per-user store\n"
      "[HKCU\\Software\\Corvane\\ZQ KBN Printer Driver\\000102030405060708090A0B0C0D0E0F]\n"
      "\"UserSettingInfo\"=hex:03,00,01,02\n"
      "\"N_DevSize\"=dword:0x00000f30\n"
      "[HKCU\\Software\\Corvane\\ZQ KBN Printer Driver\\000102030405060708090A0B0C0D0E0F\\Stamps\\Others]\n"
      "\"Stamp Version\"=hex(1):30,00,2e,00,30,00,31,00\n"
      "[HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
      "\"DefaultUserName\"=sz:Kim \\\"K\\\" Lee\n"
      "@=expand:%SystemRoot%\n"
      "\"Paths\"=multi:one\\0two\n";
  ASSERT_TRUE(platform::testing::SeedRegistry(seed));
  // The text taken here is the yardstick for the reload and for the refused seed at the end.
  const std::string before = platform::testing::SnapshotRegistry();

  HKEY key = nullptr;
  // The path is all lower case while the seed has mixed case: key names match without case too.
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("software\\microsoft\\windows nt\\currentversion\\winlogon"), 0,
                    KEY_READ, &key),
      ERROR_SUCCESS);
  WCHAR name[32];
  DWORD size = sizeof name;
  ASSERT_EQ(
      RegQueryValueExW(key, TEXT("DefaultUserName"), nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Kim \"K\" Lee");
  // The last read left the string's 24 bytes in size, so the buffer's full size has to be set
  // again.
  size = sizeof name;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExW(key, TEXT("Paths"), nullptr, &type, reinterpret_cast<BYTE*>(name), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  // Nine characters: "one" and "two" with a NUL each, and one more NUL that closes the list, which
  // the seed does not spell out.
  EXPECT_EQ(std::u16string(name, size / 2), std::u16string(u"one\0two\0\0", 9));
  RegCloseKey(key);

  const std::string file = platform::testing::ResetFileSystem() + "/hive.txt";
  ASSERT_TRUE(platform::testing::SaveRegistry(file));
  platform::testing::ResetRegistry();
  // Without this check a reset that did nothing would let the comparison after the load pass.
  EXPECT_NE(platform::testing::SnapshotRegistry(), before);
  ASSERT_TRUE(platform::testing::LoadRegistry(file));
  EXPECT_EQ(platform::testing::SnapshotRegistry(), before);

  // A bad line adds nothing.
  EXPECT_FALSE(platform::testing::SeedRegistry("[HKLM\\Software\\New]\n\"x\"=dword:zz\n"));
  // The key line before the bad value was well formed, yet even that key is absent: the seed is
  // taken whole or not at all.
  EXPECT_EQ(platform::testing::SnapshotRegistry(), before);
}

TEST_F(Registry, AnsiFunctionsConvertNamesAndStrings) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\control\\Print\\Printers\\P1", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The last letter is a single byte here and becomes U+00E9 when the wide function reads it.
  const char text[] = "Caf\xe9";
  ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  WCHAR wide[8];
  DWORD size = sizeof wide;
  ASSERT_EQ(RegQueryValueExW(key, TEXT("Name"), nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(wide), u"Caf\u00e9");
  char back[8];
  DWORD backSize = 0;
  ASSERT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, &backSize), ERROR_SUCCESS);
  // The probe answers in ANSI bytes, four letters and a NUL, not the 10 bytes the wide text takes.
  EXPECT_EQ(backSize, 5u);
  backSize = sizeof back;
  ASSERT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &backSize),
            ERROR_SUCCESS);
  EXPECT_STREQ(back, text);
  RegCloseKey(key);
  // P1 has no subkeys, so the delete also works in the NT manner set by the fixture.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\control\\Print\\Printers\\P1"),
            ERROR_SUCCESS);
}

}  // namespace
