// The per-user part of a load, the save that keeps users' values out of the
// shared record, the user-mode driver value, GetUpgradedPrinterData and the
// paths of files beside the driver.
#include <gtest/gtest.h>

#include "stores/user_store.h"
#include "upgrade_env.h"
#include "utilities.h"

namespace {

using namespace upgrade_env;

// Loads and saves a printer's shared settings record together with the per-user record that is
// laid over it. A test opens a printer with UsePrinter, puts a shared record in place, in some
// cases adds a user record, and then compares what Load returns with what is stored. The two
// records carry different texts, so the text that comes back tells which one was applied. The
// later tests cover the driver name value, the size rules of GetUpgradedPrinterData and the paths
// built from the driver's folder.
constexpr WORD kUserTextA = 5129;  // part A of the user record
constexpr WORD kUserTextB = 5150;  // part B

// Both helpers work on the printer that is open at the time, so UsePrinter must come first.
class PrinterSettingsStore : public UpgradeEnv {
 protected:
  bool HasPrnId() {
    BYTE id[USTORE_PRNID_SIZE] = {};
    return USTORE_ReadPrnId(hPrinter, id) != FALSE;
  }

  // A stored user record whose part A text is the given one.
  void SaveUserRecord(const char16_t* text) {
    // Only the part A text differs from the defaults, which makes it the mark of this user record
    // in a later load.
    Record source = Defaults();
    SetText(source, kUserTextA, text);
    UserSettingRecord user{};
    ASSERT_TRUE(USTORE_BuildUserRecord(hPrinter, context, source.data(), &user));
    ASSERT_TRUE(USTORE_SaveUserSettingInfo(hPrinter, context, &user, USTORE_SAVE_USER));
  }
};

TEST_F(PrinterSettingsStore, CurrentRecordsMakeAPrnIdUnlessTheOpenIsDenied) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "denied" : "allowed");
    // Without the reset, the identifier made in the allowed round would still be there in the
    // denied round and HasPrnId would be true.
    pt::ResetRegistry();
    UsePrinter(u"UPG31");
    const Record stored = Stored(0x2186, 0x5135, CurrentCode());
    // The first open serves to build the record; this one reopens the printer with the access
    // under test and that record in place.
    UsePrinter(u"UPG31", refuse ? PRINTER_ACCESS_USE : PRINTER_ALL_ACCESS, refuse,
               u"C:\\Drivers\\x64\\3\\kestgr.dll", &stored);
    // Makes sure the denied round lacks an identifier because of the access and not because there
    // was no record to load.
    ASSERT_TRUE(StoredRecord().has_value());
    Load();
    EXPECT_EQ(HasPrnId(), !refuse);
  }
}

TEST_F(PrinterSettingsStore, CurrentRecordsTakeTheUsersRecord) {
  UsePrinter(u"UPG31");
  Record stored = Stored(0x2186, 0x5135, CurrentCode());
  SetText(stored, kUserTextA, u"Shared");
  StoreRecord(stored);
  SaveUserRecord(u"Alice");
  Record out = Load();
  EXPECT_EQ(Text(out, kUserTextA), WText(W(u"Alice")));
}

TEST_F(PrinterSettingsStore, OlderRecordsApplyAnExistingUserRecordOrSaveOne) {
  UsePrinter(u"UPG31");
  Record stored = Stored(0x1800, 0x4004, CurrentCode(), 5312);
  SetText(stored, kUserTextA, u"Shared");
  StoreRecord(stored);
  // Without an identifier the user record is built from the stored one.
  ASSERT_FALSE(HasPrnId());
  // This load also has a lasting effect: it saves a user record, which the checks below read back.
  Record out = Load();
  EXPECT_EQ(Text(out, kUserTextA), WText(W(u"Shared")));
  ASSERT_TRUE(USTORE_UserSettingInfoExists(hPrinter, context));
  UserSettingRecord saved{};
  ASSERT_TRUE(USTORE_LoadUserSettingInfo(hPrinter, context, &saved, USTORE_SAVE_USER, FALSE));
  EXPECT_EQ(WText(saved.szSetting5129), WText(W(u"Shared")));
  // With an identifier and a per-user record, that record is applied.
  SaveUserRecord(u"Alice");
  // The test changes only the user record between the two loads, so the change from Shared to
  // Alice comes from it.
  out = Load();
  EXPECT_EQ(Text(out, kUserTextA), WText(W(u"Alice")));
}

TEST_F(PrinterSettingsStore, SavingKeepsTheUsersValuesOutOfTheSharedRecord) {
  for (ACCESS_MASK access : {static_cast<ACCESS_MASK>(PRINTER_ALL_ACCESS),
                             static_cast<ACCESS_MASK>(PRINTER_ACCESS_USE)}) {
    const bool writable = access == PRINTER_ALL_ACCESS;
    SCOPED_TRACE(writable ? "written" : "the write fails");
    // Clears the record written in the first round, since the second expects to find none.
    pt::ResetRegistry();
    UsePrinter(u"UPG31", access);
    Record record = Defaults();
    SetText(record, kUserTextA, u"Alice");
    SetText(record, kUserTextB, u"Bob");
    // A value that is not the user's: it must reach the shared record as 1234, so the save may not
    // simply reset everything.
    Set(record, 5889, 1234);
    EXPECT_EQ(UPG_SavePrinterSettings(hPrinter, record.data(), context, TRUE), writable ? TRUE : FALSE);
    // The caller's record keeps the user's values.
    EXPECT_EQ(Text(record, kUserTextA), WText(W(u"Alice")));
    EXPECT_EQ(Text(record, kUserTextB), WText(W(u"Bob")));
    EXPECT_EQ(Get(record, 5889), 1234u);
    const auto stored = StoredRecord();
    ASSERT_EQ(stored.has_value(), writable);
    if (writable) {
      Record shared = *stored;
      EXPECT_EQ(Text(shared, kUserTextA), WText());
      // Part A has to be empty in the shared record, but part B only has to differ from the user's
      // text.
      EXPECT_NE(Text(shared, kUserTextB), WText(W(u"Bob")));
      EXPECT_EQ(Get(shared, 5889), 1234u);
    }
  }
}

TEST_F(PrinterSettingsStore, TheUserModeDriverValueIsWrittenWithOrWithoutTheStoreFlag) {
  UsePrinter(u"UPG31", PRINTER_ACCESS_USE);
  Record record = Defaults();
  // The save returns FALSE here, yet the driver value is written all the same, so a FALSE result
  // does not mean that nothing was stored.
  EXPECT_FALSE(UPG_SavePrinterSettings(hPrinter, record.data(), context, FALSE));
  const auto value = pt::StoredPrinterData(W(kUpgPrinterName), W(u""), W(u"SPLUserModePrinterDriver"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  // The bare file name without its folder: ten characters and the terminator, 22 bytes in all.
  const char16_t expected[] = u"kestgr.dll";
  ASSERT_EQ(value->bytes.size(), sizeof expected) << "with its terminator";
  EXPECT_EQ(0, std::memcmp(value->bytes.data(), expected, sizeof expected));
  EXPECT_FALSE(StoredRecord().has_value());
  // Without administrator rights on the printer nothing is written.
  UsePrinter(u"UPG31", PRINTER_ACCESS_USE, true);
  EXPECT_FALSE(UPG_WriteUserModeDriverValue(hPrinter));
}

// Without a buffer, a size of 0 asks for the needed size and succeeds, while a size of 5312 fails,
// so a caller has to zero the size before asking.
TEST_F(PrinterSettingsStore, GetUpgradedPrinterDataSizes) {
  UsePrinter(u"UPG31");
  DWORD size = 0;
  EXPECT_FALSE(GetUpgradedPrinterData(hPrinter, nullptr, nullptr));
  EXPECT_TRUE(GetUpgradedPrinterData(hPrinter, nullptr, &size));
  EXPECT_EQ(size, 5312u);
  size = 5312;
  EXPECT_FALSE(GetUpgradedPrinterData(hPrinter, nullptr, &size));
  // The 0xEE fill would show even a partial write by the call that is one byte short.
  Record out(5312, 0xEE);
  size = 5311;
  EXPECT_FALSE(GetUpgradedPrinterData(hPrinter, out.data(), &size));
  EXPECT_EQ(out, Record(5312, 0xEE));
  // A full buffer loads through the printer's own context.
  Record stored = Stored(0x2100, 0x5040, CurrentCode());
  Set(stored, 5889, 1234);
  StoreRecord(stored);
  size = 5312;
  // The record was stored with driver version 0x2100 and comes back with 0x2186, so the caller
  // receives the converted record, with setting 5889 kept.
  EXPECT_TRUE(GetUpgradedPrinterData(hPrinter, out.data(), &size));
  EXPECT_EQ(Get(out, 5889), 1234u);
  EXPECT_EQ(Get(out, 8203), 0x2186u);
}

TEST_F(PrinterSettingsStore, DriverFolderAndFilesBesideTheDriver) {
  struct PathCase {
    const char16_t* driverPath;
    const char16_t* folder;  // null: none
  };
  // The extension matches in any letter case, and a .dll inside a folder name must not cut the
  // path short. A driver that is not a .dll gives neither a folder nor a file path.
  const PathCase cases[] = {
      {u"C:\\Drivers\\x64\\3\\kestgr.dll", u"C:\\Drivers\\x64\\3\\"},
      {u"C:\\Drivers\\x64\\3\\KESTGR.DLL", u"C:\\Drivers\\x64\\3\\"},
      {u"C:\\A.dll.d\\kestgr.Dll", u"C:\\A.dll.d\\"},
      {u"kestgr.dll", u"C:\\Drivers\\x64\\3\\"},  // the spooler names the driver folder
      {u"C:\\Drivers\\kestgr.exe", nullptr},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.driverPath)));
    UsePrinter(u"UPG31", PRINTER_ALL_ACCESS, false, c.driverPath);
    LPWSTR folder = UTIL_GetDriverDllFolder(hPrinter);
    LPWSTR tool = UTIL_BuildDriverFilePath(hPrinter, 23);
    if (c.folder == nullptr) {
      EXPECT_EQ(folder, nullptr);
      EXPECT_EQ(tool, nullptr);
    } else {
      ASSERT_NE(folder, nullptr);
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(WText(folder), WText(W(c.folder)));
      // The folder ends in a backslash, so the file name follows it directly.
      EXPECT_EQ(WText(tool), WText(W(c.folder)) + W(u"ZQOWNER.EXE"));
    }
    // The caller owns both strings and releases them here; in the .exe case both are null.
    UTIL_FreeIfSet(folder);
    UTIL_FreeIfSet(tool);
  }
  // A selector without a string gives no path.
  UsePrinter(u"UPG31");
  EXPECT_EQ(UTIL_BuildDriverFilePath(hPrinter, 12), nullptr);
  EXPECT_EQ(UPG_FirstCallHook(hPrinter, nullptr), 0);
}

}  // namespace
