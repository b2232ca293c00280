// kestreco over the layer's registry: backups of a printer's driver data, its
// recovery and deletion on Windows 95, and nothing anywhere else.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "kestreco.h"

namespace {

// Ends in a backslash so that a printer's name can be appended directly; kBackups has none, and
// its users add their own.
const char kPrinters[] = "HKLM\\System\\CurrentControlSet\\control\\Print\\Printers\\";
const char kBackups[] = "HKLM\\SOFTWARE\\Corvane\\ZQ KBN Printer Driver\\PrinterDriverData";
// The same key as kBackups without the root, in the form the exports take it. Both must match the
// default path in reco_keys.cpp, or Backup() would look in the wrong place.
const char kBackupSubkey[] = "SOFTWARE\\Corvane\\ZQ KBN Printer Driver\\PrinterDriverData";

// Builds count comma-separated bytes, byte i having the high digit 7i mod 16 and the low digit i
// mod 16: Hex(3) gives "00,71,e2". The changing pattern makes shifted or cut data show up in a
// comparison.
std::string Hex(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    static const char digits[] = "0123456789abcdef";
    if (i != 0) text += ',';
    text += digits[(i * 7) % 16];
    text += digits[i % 16];
  }
  return text;
}

// The driver data of one printer, with or without the spooler's size marker.
std::string PrinterData(const std::string& printer, bool intact) {
  const std::string key = std::string(kPrinters) + printer + "\\PrinterDriverData";
  std::string text = "[" + key + "]\n";
  if (intact) text += "\"PrinterDataSize\"=dword:0x400\n";
  text += "\"Blob\"=hex:" + Hex(1024) + "\n";
  // The printer's name goes into the data, so the trees of P1 and P2 differ even apart from the
  // marker and a restore from one to the other is visible.
  text += "\"Model\"=sz:" + printer + " colour\n";
  text += "[" + key + "\\Trays]\n\"Count\"=dword:0x2\n";
  // Two levels of subkeys, so that copying and deleting have to go deeper than the direct
  // children.
  text += "[" + key + "\\Trays\\Upper]\n\"Size\"=sz:A4\n\"Flags\"=multi:a\\0b\n";
  return text;
}

// The part of a snapshot at and below a key, with that key's path cut off and
// each key's values in name order, so that two trees compare equal when they
// hold the same keys and values (a restore appends what it adds).
std::string Subtree(const std::string& snapshot, const std::string& key) {
  // Gathers the lines of one key at a time and writes them sorted when the next header or the end
  // comes. A key that does not exist gives an empty string, while one without values still gives
  // its "[~]" header.
  std::istringstream in(snapshot);
  std::string line, out;
  std::vector<std::string> values;
  auto flush = [&] {
    std::sort(values.begin(), values.end());
    for (const std::string& v : values) out += v + "\n";
    values.clear();
  };
  bool inside = false;
  for (; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      // The gathered values belong to the header already written, so they have to go out before
      // the next one is added.
      flush();
      const std::string path = line.substr(1, line.size() - 2);
      // The added backslash keeps a key from matching a sibling that merely begins with the same
      // text: "...\1" takes in "...\1\Trays" but not "...\10".
      inside = path == key || path.rfind(key + "\\", 0) == 0;
      if (inside) out += "[~" + path.substr(key.size()) + "]\n";
    } else if (inside) {
      values.push_back(line);
    }
  }
  // No header follows the last key, so its values are still waiting here.
  flush();
  return out;
}

std::string Tree(const std::string& key) {
  return Subtree(platform::testing::SnapshotRegistry(), key);
}

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A library that did not load or an export that was not found stops the test here, before a
    // null pointer is called.
    ASSERT_NE(module_, nullptr);
    ASSERT_NE(Copy, nullptr);
    ASSERT_NE(Recover, nullptr);
    ASSERT_NE(Delete, nullptr);
    platform::testing::ResetRegistry();
    // Deletion has to behave as on Windows 95, where RegDeleteKey takes the subkeys along;
    // RECO_DeleteBackup makes just that one call.
    platform::testing::SetRegistryDeletesSubkeys(true);
    platform::testing::SetWindowsVersion(platform::testing::WindowsVersion::Win95);
    ASSERT_TRUE(platform::testing::SeedRegistry(PrinterData("P1", true) + PrinterData("P2", false)));
  }
  void TearDown() override {
    platform::testing::SetWindowsVersion(platform::testing::WindowsVersion::XP);
    platform::testing::SetRegistryDeletesSubkeys(false);
    platform::testing::ResetRegistry();
    // Applies to every test of the fixture: whatever path an export took, it must have closed the
    // keys it opened.
    EXPECT_EQ(platform::testing::OpenRegistryKeyCount(), 0u);
  }
  ~RecoveryTest() override { FreeLibrary(module_); }

  static std::string Data(const std::string& printer) {
    return Tree(std::string(kPrinters) + printer + "\\PrinterDriverData");
  }
  static std::string Backup(int number) {
    return Tree(std::string(kBackups) + "\\" + std::to_string(number));
  }

  template <typename F>
  F* Bind(const char* name) {
    return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  // Members are initialized in the order they are declared, so module_ must stay above the three
  // pointers, whose Bind calls use it.
  HMODULE module_ = LoadLibraryA("kestreco.dll");
  decltype(&PDRecover_CopyToBackupReg) Copy =
      Bind<decltype(PDRecover_CopyToBackupReg)>("PDRecover_CopyToBackupReg");
  decltype(&PDRecover_CheckAndRecover) Recover =
      Bind<decltype(PDRecover_CheckAndRecover)>("PDRecover_CheckAndRecover");
  decltype(&PDRecover_DeleteBackupReg) Delete =
      Bind<decltype(PDRecover_DeleteBackupReg)>("PDRecover_DeleteBackupReg");
};

TEST_F(RecoveryTest, NewBackupsTakeTheSmallestFreeNumbers) {
  WORD number = 0;
  EXPECT_EQ(Copy(1, nullptr, nullptr, &number, "P1"), RECO_OK);
  EXPECT_EQ(number, 1);
  number = 0;
  // An empty subkey counts as a missing one, so this goes to the same default key and finds number
  // 1 taken.
  EXPECT_EQ(Copy(1, nullptr, "", &number, "P1"), RECO_OK);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(Backup(1), Data("P1"));
  EXPECT_EQ(Backup(2), Data("P1"));
  // Guards the two comparisons above, which would also hold if all the trees were empty.
  EXPECT_NE(Data("P1").find("\"Blob\"=hex:"), std::string::npos);

  // Gaps are filled first.
  ASSERT_EQ(Delete(1, nullptr, nullptr, 1), RECO_OK);
  // An empty key is enough to occupy a number. With 2 and 3 taken, the next two backups get 1 and
  // then 4.
  ASSERT_TRUE(platform::testing::SeedRegistry("[" + std::string(kBackups) + "\\3]\n"));
  const WORD expected[] = {1, 4};
  for (WORD want : expected) {
    number = 0;
    EXPECT_EQ(Copy(1, nullptr, nullptr, &number, "P1"), RECO_OK);
    EXPECT_EQ(number, want);
  }
}

TEST_F(RecoveryTest, GivenNumberReplacesItsOldBackupWhole) {
  // The old backup holds a value and a subkey that P2's data lacks. Copying merges into an
  // existing key, so both would survive if the old key were not deleted first.
  ASSERT_TRUE(platform::testing::SeedRegistry("[" + std::string(kBackups) + "\\5\\Stale]\n\"Old\"=sz:x\n[" +
                                              std::string(kBackups) + "\\5]\n\"Old\"=dword:0x1\n"));
  WORD number = 5;
  EXPECT_EQ(Copy(1, nullptr, nullptr, &number, "P2"), RECO_OK);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(Backup(5), Data("P2"));
}

TEST_F(RecoveryTest, LostDataIsRestoredWithTypesAndSubkeys) {
  WORD number = 0;
  ASSERT_EQ(Copy(1, nullptr, nullptr, &number, "P1"), RECO_OK);
  // P2's data lost its marker: it is rebuilt from P1's backup.
  EXPECT_EQ(Recover(1, nullptr, nullptr, number, "P2"), RECO_OK);
  // Equality holds because every name in P2's data also occurs in P1's: the restore overwrites and
  // adds but removes nothing.
  EXPECT_EQ(Data("P2"), Data("P1"));
}

TEST_F(RecoveryTest, IntactDataAndMissingBackupsChangeNothing) {
  WORD number = 0;
  ASSERT_EQ(Copy(1, nullptr, nullptr, &number, "P2"), RECO_OK);
  const std::string before = platform::testing::SnapshotRegistry();
  // The backup holds P2's data, so restoring it here would change P1's "Model" and show in the
  // snapshot.
  EXPECT_EQ(Recover(1, nullptr, nullptr, number, "P1"), RECO_OK);                   // P1 still has its marker
  EXPECT_EQ(Recover(1, nullptr, nullptr, 9, "P2"), RECO_OK);                        // no backup 9
  EXPECT_EQ(Recover(1, HKEY_CURRENT_USER, "Software\\Nothing", 1, "P2"), RECO_OK);  // no base key
  EXPECT_EQ(Delete(1, nullptr, nullptr, 9), RECO_OK);
  EXPECT_EQ(platform::testing::SnapshotRegistry(), before);
}

TEST_F(RecoveryTest, SelectorOtherThanOneForcesTheRestoreButAllowsNoDefaults) {
  WORD number = 0;
  // The first backup under a new base, so number becomes 1; the last line of this test relies on
  // that.
  ASSERT_EQ(Copy(1, HKEY_CURRENT_USER, "Software\\Saved", &number, "P1"), RECO_OK);
  ASSERT_TRUE(platform::testing::SeedRegistry(std::string("[") + kPrinters +
                                              "P1\\PrinterDriverData]\n\"Model\"=sz:changed\n"));
  const std::string changed = Data("P1");
  // Without a root or a subkey a default is needed, which only selector 1 allows.
  EXPECT_EQ(Recover(2, nullptr, "Software\\Saved", number, "P1"), RECO_BAD_SELECTOR);
  EXPECT_EQ(Recover(2, HKEY_CURRENT_USER, nullptr, number, "P1"), RECO_BAD_SELECTOR);
  EXPECT_EQ(Delete(2, nullptr, nullptr, number), RECO_BAD_SELECTOR);
  WORD other = 0;
  // The printer's data is opened before the base is resolved, so the printer must exist for this
  // answer; an unknown one would give RECO_REGISTRY_ERROR.
  EXPECT_EQ(Copy(2, nullptr, nullptr, &other, "P1"), RECO_BAD_SELECTOR);
  EXPECT_EQ(Data("P1"), changed);
  // With both given, selector 2 counts the data as lost even with its marker.
  EXPECT_EQ(Recover(2, HKEY_CURRENT_USER, "Software\\Saved", number, "P1"), RECO_OK);
  EXPECT_NE(Data("P1"), changed);
  EXPECT_EQ(Data("P1"), Tree("HKCU\\Software\\Saved\\1"));
}

TEST_F(RecoveryTest, SubkeyMustStayBelow260Characters) {
  for (std::size_t length : {259u, 260u}) {
    const std::string subkey(length, 'k');
    WORD number = 0;
    const SHORT want = length < 260 ? RECO_OK : RECO_REGISTRY_ERROR;
    EXPECT_EQ(Copy(1, nullptr, subkey.c_str(), &number, "P1"), want) << length;
    // Selector 2 skips the marker test but needs the root spelled out; it is the same root the
    // other two calls get by default. At 259 this restores the backup just made.
    EXPECT_EQ(Recover(2, HKEY_LOCAL_MACHINE, subkey.c_str(), 1, "P2"), want) << length;
    // A key that is merely missing would be answered with RECO_OK, so the error at 260 shows that
    // the length itself was refused.
    EXPECT_EQ(Delete(1, nullptr, subkey.c_str(), 1), want) << length;
  }
}

TEST_F(RecoveryTest, ValueNamesAreCopiedUpTo512Characters) {
  for (std::size_t length : {512u, 513u}) {
    // The long name sits in a subkey, so the failure at 513 has to come back up through the
    // recursive copy.
    ASSERT_TRUE(platform::testing::SeedRegistry(std::string("[") + kPrinters +
                                                "P3\\PrinterDriverData\\Deep]\n\"" +
                                                std::string(length, 'v') + "\"=dword:0x1\n"));
    WORD number = 0;
    EXPECT_EQ(Copy(1, nullptr, nullptr, &number, "P3"), length <= 512 ? RECO_OK : RECO_REGISTRY_ERROR)
        << length;
    EXPECT_EQ(platform::testing::OpenRegistryKeyCount(), 0u) << length;
    // After the failed copy number is still 0, but the partial backup stays under key 1 and has to
    // be removed by that number.
    ASSERT_EQ(Delete(1, nullptr, nullptr, number == 0 ? 1 : number), RECO_OK);
  }
}

TEST_F(RecoveryTest, MissingPrinterOrNumberIsARegistryError) {
  WORD number = 0;
  EXPECT_EQ(Copy(1, nullptr, nullptr, &number, "P9"), RECO_REGISTRY_ERROR);
  EXPECT_EQ(Copy(1, nullptr, nullptr, &number, nullptr), RECO_REGISTRY_ERROR);
  EXPECT_EQ(Copy(1, nullptr, nullptr, nullptr, "P1"), RECO_REGISTRY_ERROR);
  // The number is written back only after a complete backup, so the failed calls left it alone.
  EXPECT_EQ(number, 0);
  // A backup to restore, but no printer key to restore it into.
  ASSERT_EQ(Copy(1, nullptr, nullptr, &number, "P1"), RECO_OK);
  EXPECT_EQ(Recover(1, nullptr, nullptr, number, "P9"), RECO_REGISTRY_ERROR);
  // The printer's key is only opened, not created, so the failed restore leaves no trace of P9.
  EXPECT_EQ(Tree(std::string(kPrinters) + "P9"), "");
}

TEST_F(RecoveryTest, DeletionRemovesTheBackupWithItsSubkeys) {
  WORD number = 0;
  // Passing the default location explicitly leads to the same key, which is why Backup() can look
  // it up.
  ASSERT_EQ(Copy(1, HKEY_LOCAL_MACHINE, kBackupSubkey, &number, "P1"), RECO_OK);
  EXPECT_NE(Backup(1), "");
  EXPECT_EQ(Delete(1, HKEY_LOCAL_MACHINE, kBackupSubkey, number), RECO_OK);
  EXPECT_EQ(Backup(1), "");
  // Deleting it a second time finds no key, which counts as success.
  EXPECT_EQ(Delete(1, HKEY_LOCAL_MACHINE, kBackupSubkey, number), RECO_OK);
}

TEST_F(RecoveryTest, RegistryFailuresAreReported) {
  platform::testing::ProtectRegistryKey(kBackups, true);
  WORD number = 0;
  EXPECT_EQ(Copy(1, nullptr, nullptr, &number, "P1"), RECO_REGISTRY_ERROR);
  WORD given = 1;
  // With a given number the old backup is deleted first and that result is ignored; the error
  // comes from the backup that follows.
  EXPECT_EQ(Copy(1, nullptr, nullptr, &given, "P1"), RECO_REGISTRY_ERROR);
  platform::testing::ProtectRegistryKey(kBackups, false);
  ASSERT_EQ(Copy(1, nullptr, nullptr, &number, "P1"), RECO_OK);
  platform::testing::ProtectRegistryKey(kBackups, true);
  // Unlike a missing key, a refused deletion is not taken as success.
  EXPECT_EQ(Delete(1, nullptr, nullptr, number), RECO_REGISTRY_ERROR);
  platform::testing::ProtectRegistryKey(kBackups, false);
}

// Every system but Windows 95 gets success and an untouched registry.
class RecoveryGate : public RecoveryTest, public ::testing::WithParamInterface<int> {};

TEST_P(RecoveryGate, EveryExportAnswersSuccessAndTouchesNothing) {
  struct Version {
    DWORD major, minor, platformId;
  };
  // The third entry has the same 4.0 as Windows 95 and differs only in its platform, so a check of
  // the version numbers alone would let it through.
  const Version versions[] = {{4, 10, VER_PLATFORM_WIN32_WINDOWS},
                              {4, 90, VER_PLATFORM_WIN32_WINDOWS},
                              {4, 0, VER_PLATFORM_WIN32_NT},
                              {5, 0, VER_PLATFORM_WIN32_NT},
                              {5, 1, VER_PLATFORM_WIN32_NT}};
  const Version& v = versions[GetParam()];
  platform::testing::SetWindowsVersion(v.major, v.minor, 1000, v.platformId, u"", 0, 0);
  const std::string before = platform::testing::SnapshotRegistry();
  WORD number = 0;
  EXPECT_EQ(Copy(1, nullptr, nullptr, &number, "P1"), RECO_OK);
  // On Windows 95 the same call would have made backup 1 and written that number back.
  EXPECT_EQ(number, 0);
  EXPECT_EQ(Recover(2, HKEY_LOCAL_MACHINE, kBackupSubkey, 1, "P2"), RECO_OK);
  // Selector 7 without root or subkey gives RECO_BAD_SELECTOR on Windows 95, so success here shows
  // that the system is checked before the arguments.
  EXPECT_EQ(Delete(7, nullptr, nullptr, 1), RECO_OK);
  EXPECT_EQ(platform::testing::SnapshotRegistry(), before);
}

// Must keep the order and length of versions above: the same parameter, 0 to 4, picks the system
// and its name in the test's title.
const char* const kSystemNames[] = {"Windows98", "WindowsMe", "NT4", "Windows2000", "WindowsXP"};

INSTANTIATE_TEST_SUITE_P(Systems, RecoveryGate, ::testing::Range(0, 5),
                         [](const auto& info) { return std::string(kSystemNames[info.param]); });

}  // namespace
