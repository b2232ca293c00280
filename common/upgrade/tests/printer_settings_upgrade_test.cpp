// Stored printer settings of older drivers: the decision between copy,
// migration and defaults, the migration's fix-ups, the two steps of the oldest
// layouts with their custom papers, and the load around them.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "stores/user_store.h"
#include "upgrade_env.h"

namespace {

using namespace upgrade_env;

// Checks what a stored printer-settings record becomes, by calling UPG_ConvertPrinterSettings on
// records built in memory and UPG_LoadPrinterSettings on records kept by the spooler. A test calls
// UsePrinter first, because Defaults, Stored and CurrentCode read the model context it opens.
// Records begin as that fixture's defaults with other version words, and a test then changes the
// values it is about. Two tables drive the fix-ups and the choice between copy, migration and
// defaults; the other tests write old layouts at raw offsets or go through the load.
constexpr WORD kOlderDriver = 0x2100;
// In the decision table a record with this pair of versions and the model's own code is copied
// whole, and migrated records must end up carrying the pair. The expectations fail if the driver's
// own versions move without these constants.
constexpr WORD kCurrentDriver = 0x2186;
constexpr WORD kCurrentData = 0x5135;
// Expected values that are whatever the model's default is.
constexpr DWORD kDefault = 0xDEFA017u;

using Values = std::vector<std::pair<WORD, DWORD>>;

class PrinterSettingsUpgrade : public UpgradeEnv {};

// Rows run with kOlderDriver and the fixture's own model code, so the result depends on the
// fixture, the data version and the stored values alone.
struct FixUpCase {
  const char* what;
  // Name of a database on drive F:, without the ".DDD" that UsePrinter appends.
  const char16_t* fixture;
  WORD dataVersion;
  // Written over the defaults; an id left out keeps the model's default, which need not be 0.
  Values stored;
  INT result;
  // Ids not listed here are not checked. A value of kDefault stands for whatever the same id holds
  // in a fresh default record.
  Values expected;
};

// Each row: a record of an older driver of the same model with some stored
// values, and what the conversion makes of them.
const FixUpCase kFixUpCases[] = {
    {"0x5003: bytes kept, versions current, 4129 and 5153 defaulted, 4362 follows 4097", u"UPG31", 0x5003,
     {{4097, 1}, {4129, 1}, {5153, 9}, {5889, 1234}},
     UPG_MIGRATED,
     {{8203, kCurrentDriver}, {8204, kCurrentData}, {8202, 5312}, {4129, kDefault}, {5153, kDefault}, {4362, 1},
      {5889, 1234}}},
    {"4362 without 4097 is 0", u"UPG31", 0x5003, {{4097, 0}, {4362, 1}}, UPG_MIGRATED, {{4362, 0}}},
    {"from 0x5040 on 4362 is kept", u"UPG31", 0x5040, {{4097, 1}, {4362, 0}}, UPG_MIGRATED, {{4362, 0}}},
    {"4359 for class 0x20", u"UPG21", 0x5010, {{4101, 1}}, UPG_MIGRATED, {{4359, 4}}},
    {"4359 for class 0x30", u"UPG31", 0x5010, {{4101, 1}}, UPG_MIGRATED, {{4359, 1}}},
    {"4359 for class 0x190", u"UPG191", 0x5010, {{4101, 1}}, UPG_MIGRATED, {{4359, 2}}},
    {"4359 untouched without 4101", u"UPG21", 0x5010, {{4101, 0}, {4359, 7}}, UPG_MIGRATED, {{4359, 7}}},
    {"4359 untouched from 0x5011", u"UPG21", 0x5011, {{4101, 1}, {4359, 7}}, UPG_MIGRATED, {{4359, 7}}},
    {"a class without a 4359 gives the defaults", u"UPG50", 0x5010, {{4101, 1}, {5889, 1234}}, UPG_DEFAULTS,
     {{5889, kDefault}, {8203, kCurrentDriver}}},
    {"4355 option 1", u"UPG31", 0x5004, {{4104, 0}, {4117, 0}}, UPG_MIGRATED, {{4355, 11}}},
    {"4355 option 2", u"UPG31", 0x5004, {{4104, 1}, {4117, 0}}, UPG_MIGRATED, {{4355, 22}}},
    {"4355 option 3", u"UPG31", 0x5004, {{4104, 1}, {4117, 1}}, UPG_MIGRATED, {{4355, 33}}},
    {"4355 on model 55 counts 4104 once", u"UPG55", 0x5004, {{4104, 1}, {4117, 1}}, UPG_MIGRATED, {{4355, 22}}},
    {"4355 kept from 0x5005", u"UPG31", 0x5005, {{4104, 1}, {4355, 99}}, UPG_MIGRATED, {{4355, 99}}},
    {"4357 from 4107", u"UPG31", 0x500F, {{4105, 1}, {4106, 1}, {4107, 1}}, UPG_MIGRATED, {{4357, 3}}},
    {"4357 from 4106", u"UPG31", 0x500F, {{4105, 1}, {4106, 1}}, UPG_MIGRATED, {{4357, 2}}},
    {"4357 from 4105", u"UPG31", 0x500F, {{4105, 1}}, UPG_MIGRATED, {{4357, 1}}},
    {"4357 without any", u"UPG31", 0x500F, {{4357, 9}}, UPG_MIGRATED, {{4357, 0}}},
    {"4357 on model 55", u"UPG55", 0x500F, {{4107, 1}}, UPG_MIGRATED, {{4357, 2}}},
    {"4357 only for class 0x30", u"UPG21", 0x500F, {{4107, 1}, {4357, 9}}, UPG_MIGRATED, {{4357, 9}}},
    {"5127 of 5: account mode, default kind, 5178 = 7", u"UPG21", 0x500F, {{5127, 5}, {5178, 0}}, UPG_MIGRATED,
     {{5163, 1}, {5127, kDefault}, {5178, 7}}},
    {"5127 of 6: account mode", u"UPG21", 0x500F, {{5127, 6}}, UPG_MIGRATED, {{5163, 1}, {5127, 6}}},
    {"5127 of 1 becomes 7", u"UPG21", 0x500F, {{5127, 1}, {5163, 1}}, UPG_MIGRATED, {{5163, 0}, {5127, 7}}},
    {"5127 kept from 0x5010", u"UPG21", 0x5010, {{5127, 1}, {5163, 1}}, UPG_MIGRATED, {{5163, 1}, {5127, 1}}},
};

// The 4355 rows show how table and loop fit: with 4104 and 4117 both 0 the result must be 11, with
// one of them set 22, with both set 33, while model 55 stays at 22 for both.
TEST_F(PrinterSettingsUpgrade, MigrationFixUps) {
  for (const FixUpCase& c : kFixUpCases) {
    SCOPED_TRACE(c.what);
    UsePrinter(c.fixture);
    // Taken anew for each row, since the defaults belong to the fixture just opened.
    Record defaults = Defaults();
    Record stored = Stored(kOlderDriver, c.dataVersion, CurrentCode());
    for (const auto& [id, value] : c.stored) Set(stored, id, value);
    // Copied after the row's values are in, so the comparison at the end covers them too.
    const Record before = stored;
    // The 0xEE fill makes a field the conversion leaves unwritten differ from a plausible 0.
    Record out(DMA_PRINTER_SETTINGS_SIZE, 0xEE);
    EXPECT_EQ(UPG_ConvertPrinterSettings(stored.data(), out.data(), context), c.result);
    // The marker is compared by value, so no row can expect a literal 0xDEFA017.
    for (const auto& [id, value] : c.expected)
      EXPECT_EQ(Get(out, id), value == kDefault ? Get(defaults, id) : value) << id;
    EXPECT_EQ(stored, before) << "the stored record is only read";
  }
}

TEST_F(PrinterSettingsUpgrade, MigratedRecordKeepsItsBytes) {
  UsePrinter(u"UPG31");
  Record stored = Stored(kOlderDriver, 0x5040, CurrentCode());
  // Bytes no fix-up touches: a custom paper name and a raw run far in.
  SetText(stored, 5930, u"Old paper");
  // The cast keeps the low byte: 5000 is 0x1388, so the run goes from 0x88 to 0x91. Ten different
  // values also reveal a copy that is shifted by a byte, which a constant fill would hide.
  for (DWORD i = 5000; i < 5010; ++i) stored[i] = static_cast<BYTE>(i);
  Record out(DMA_PRINTER_SETTINGS_SIZE, 0);
  ASSERT_EQ(UPG_ConvertPrinterSettings(stored.data(), out.data(), context), UPG_MIGRATED);
  EXPECT_EQ(Text(out, 5930), WText(W(u"Old paper")));
  EXPECT_EQ(0, std::memcmp(out.data() + 5000, stored.data() + 5000, 10));
  // Read at fixed offsets instead of by id, which also pins where the version words lie in the
  // record.
  EXPECT_EQ(LE_ReadWord(out.data() + kOffDriverVersion), kCurrentDriver);
  EXPECT_EQ(LE_ReadWord(out.data() + kOffDataVersion), kCurrentData);
}

// Unlike the fix-up rows, these also choose the driver version, the model code and the length
// word, the inputs that decide between the three results.
struct DecisionCase {
  const char* what;
  const char16_t* fixture;
  WORD driverVersion;
  WORD dataVersion;
  bool foreignCode;  // a stored model code other than the current one
  // Goes into the length word only; the buffer keeps its full size, so 6000 merely claims more
  // than the 5,312 bytes of a record.
  WORD length;
  INT result;
};

// Slot 11 counted from 5889. The old layouts fill five slots (5889 to 5893) or ten (5889 to 5898),
// so a migration from any of them must leave this one as stored.
constexpr WORD kUntouchedSlot = 5900;

// The exceptions for a foreign code at 0x4005 and 0x5100 come in pairs: one row on the model or
// class that has the exception, one on UPG31, which must fall back to defaults. Keep both halves
// when changing a rule.
const DecisionCase kDecisionCases[] = {
    {"current: copied", u"UPG31", kCurrentDriver, kCurrentData, false, 5312, UPG_COPIED},
    {"same driver, other data version", u"UPG31", kCurrentDriver, 0x5134, false, 5312, UPG_DEFAULTS},
    {"a newer driver", u"UPG31", 0x2187, kCurrentData, false, 5312, UPG_DEFAULTS},
    {"another model", u"UPG31", kOlderDriver, 0x5040, true, 5312, UPG_DEFAULTS},
    {"0x4005 of another code on model 115 is the same model", u"UPG115", kOlderDriver, 0x4005, true, 5312,
     UPG_MIGRATED},
    {"0x4005 of another code elsewhere is another model", u"UPG31", kOlderDriver, 0x4005, true, 5312,
     UPG_DEFAULTS},
    {"0x5100 of another code in class 0x350 is the same model", u"UPG351", kOlderDriver, 0x5100, true, 5312,
     UPG_MIGRATED},
    {"0x5100 of another code elsewhere is another model", u"UPG31", kOlderDriver, 0x5100, true, 5312,
     UPG_DEFAULTS},
    {"below 0x4003 the code is not compared", u"UPG31", kOlderDriver, 0x4002, true, 5312, UPG_MIGRATED},
    {"a stored length above the record gives the defaults", u"UPG31", kOlderDriver, 0x5040, false, 6000,
     UPG_DEFAULTS},
};

TEST_F(PrinterSettingsUpgrade, Decisions) {
  for (const DecisionCase& c : kDecisionCases) {
    SCOPED_TRACE(c.what);
    UsePrinter(c.fixture);
    // One more than the current code is enough to differ from it; even 0xFFFF, which wraps to 0 in
    // the cast, gives another code.
    const WORD code = static_cast<WORD>(CurrentCode() + (c.foreignCode ? 1 : 0));
    Record stored = Stored(c.driverVersion, c.dataVersion, code, c.length);
    // A custom paper slot that the old layouts' papers do not reach.
    Set(stored, kUntouchedSlot, 1234);
    Record out(DMA_PRINTER_SETTINGS_SIZE, 0xEE);
    EXPECT_EQ(UPG_ConvertPrinterSettings(stored.data(), out.data(), context), c.result);
    if (c.result == UPG_COPIED) {
      EXPECT_EQ(out, stored);
    }
    if (c.result == UPG_DEFAULTS) {
      // Comparing whole records catches stored values that leak into the defaults as well as
      // leftovers of the 0xEE fill.
      EXPECT_EQ(out, Defaults());
    }
    if (c.result == UPG_MIGRATED) {
      EXPECT_EQ(Get(out, kUntouchedSlot), 1234u);
      // The stored code may be the foreign one, yet the migrated record has to name the current
      // model.
      EXPECT_EQ(LE_ReadWord(out.data() + kOffModelCode), CurrentCode());
    }
  }
}

// The five custom papers of records up to 0x4005, fields apart.
void PutOlderPapers(Record& r) {
  // Three arrays lie back to back: five words at 896, five at 906 and five 30-byte names at 916,
  // ending at 1066. Paper 3 thus puts 1003 at 902, 2003 at 912 and "P3" at 1006.
  for (DWORD i = 0; i < 5; ++i) {
    LE_WriteWord(r.data() + 896 + 2 * i, static_cast<WORD>(1000 + i));
    LE_WriteWord(r.data() + 906 + 2 * i, static_cast<WORD>(2000 + i));
    BYTE* name = r.data() + 916 + 30 * i;
    // Clears the default bytes underneath, which also terminates the two-character name.
    std::memset(name, 0, 30);
    LE_WriteWord(name, 'P');
    LE_WriteWord(name + 2, static_cast<WORD>('0' + i));
  }
}

TEST_F(PrinterSettingsUpgrade, A4004RecordTakesTwoStepsWithItsPapers) {
  UsePrinter(u"UPG31");
  Record defaults = Defaults();
  // The length word says 2000 while the buffer is whole, so the test can plant bytes past the
  // stated end and see whether they are taken.
  Record stored = Stored(0x1800, 0x4004, CurrentCode(), 2000);
  Set(stored, 4097, 1);
  // Flipping a bit guarantees a value other than the default, so the later check passes only if
  // the conversion resets 8206.
  Set(stored, 8206, Get(defaults, 8206) ^ 1u);
  PutOlderPapers(stored);
  for (DWORD i = 3000; i < 3010; ++i) stored[i] = 0x5A;  // beyond its own length
  Record out(DMA_PRINTER_SETTINGS_SIZE, 0);
  ASSERT_EQ(UPG_ConvertPrinterSettings(stored.data(), out.data(), context), UPG_MIGRATED);
  // The arrays must land in three id ranges twenty apart: paper 3 becomes 5892 = 1003, 5912 = 2003
  // and 5932 = "P3".
  for (WORD i = 0; i < 5; ++i) {
    EXPECT_EQ(Get(out, static_cast<WORD>(5889 + i)), 1000u + i);
    EXPECT_EQ(Get(out, static_cast<WORD>(5909 + i)), 2000u + i);
    const char16_t name[3] = {u'P', static_cast<char16_t>(u'0' + i), 0};
    EXPECT_EQ(Text(out, static_cast<WORD>(5929 + i)), WText(W(name)));
  }
  EXPECT_EQ(Get(out, 8206), Get(defaults, 8206));
  // 4097 was stored as 1, and 4362 follows it at 0x5003 but not from 0x5040 on, so this shows that
  // the older fix-ups ran after the layout step.
  EXPECT_EQ(Get(out, 4362), 1u) << "the migration ran as 0x5000";
  EXPECT_EQ(Get(out, 8204), kCurrentData);
  EXPECT_EQ(Get(out, 8202), 5312u);
  // Offset 3000 is past the stored length of 2000, so the defaults must stand here, not the
  // planted 0x5A.
  EXPECT_EQ(0, std::memcmp(out.data() + 3000, defaults.data() + 3000, 10));
}

TEST_F(PrinterSettingsUpgrade, A4006RecordReadsTenPapersAfterItsFirstBytes) {
  UsePrinter(u"UPG31");
  Record defaults = Defaults();
  Record stored = Stored(0x1900, 0x4006, CurrentCode(), 5312);
  for (DWORD i = 0; i < 10; ++i) {
    // In this layout a paper is one block of 34 bytes, two words and a 30-byte name. Paper 9
    // starts at 1608 + 306 = 1914 and the last block ends at 1948.
    BYTE* paper = stored.data() + 1608 + 34 * i;
    std::memset(paper, 0, 34);
    LE_WriteWord(paper, static_cast<WORD>(300 + i));
    LE_WriteWord(paper + 2, static_cast<WORD>(400 + i));
    // A name of all fifteen code units: the slot still ends it.
    for (DWORD k = 0; k < 15; ++k) LE_WriteWord(paper + 4 + 2 * k, static_cast<WORD>('a' + i));
  }
  // These bytes are inside the stated length of 5312, so it is the layout and not the length word
  // that must keep them out.
  for (DWORD i = 5000; i < 5010; ++i) stored[i] = 0x5A;
  Record out(DMA_PRINTER_SETTINGS_SIZE, 0);
  ASSERT_EQ(UPG_ConvertPrinterSettings(stored.data(), out.data(), context), UPG_MIGRATED);
  for (WORD i = 0; i < 10; ++i) {
    EXPECT_EQ(Get(out, static_cast<WORD>(5889 + i)), 300u + i);
    EXPECT_EQ(Get(out, static_cast<WORD>(5909 + i)), 400u + i);
    // Text reads up to a zero, so exactly fifteen characters prove that a terminator follows and
    // the next name does not run on.
    EXPECT_EQ(Text(out, static_cast<WORD>(5929 + i)), WText(15, static_cast<WCHAR>('a' + i)));
  }
  EXPECT_EQ(0, std::memcmp(out.data() + 5000, defaults.data() + 5000, 10)) << "only the first 1,608 bytes";
}

TEST_F(PrinterSettingsUpgrade, OldestLayoutsTakeTheOptionWordAndTheFinishingWord) {
  // 0x0100: the model's option word has the bit of 4103.
  UsePrinter(u"UPG31");
  // A model code of 0 does no harm here, as codes are not compared below 0x4003.
  Record stored = Stored(0x1000, 0x0100, 0, 5312);
  // Cleared so that the 1 expected below can come only from the option word.
  Set(stored, 4103, 0);
  Record out(DMA_PRINTER_SETTINGS_SIZE, 0);
  ASSERT_EQ(UPG_ConvertPrinterSettings(stored.data(), out.data(), context), UPG_MIGRATED);
  EXPECT_EQ(Get(out, 4103), 1u);
  // Up to 0x3000 in class 0x10: 8205 from 4365.
  UsePrinter(u"UPG11");
  for (const auto& [choice, word] : {std::pair<DWORD, DWORD>{0, 0x01010501}, {1, 0x01010702}}) {
    Record old = Stored(0x1000, 0x3000, 0, 5312);
    Set(old, 4365, choice);
    ASSERT_EQ(UPG_ConvertPrinterSettings(old.data(), out.data(), context), UPG_MIGRATED);
    EXPECT_EQ(Get(out, 8205), word) << choice;
  }
  // Choice 2 has no finishing word of its own, so the stored 8205 has to survive; the value set
  // differs from both words above.
  Record old = Stored(0x1000, 0x3000, 0, 5312);
  Set(old, 4365, 2);
  Set(old, 8205, 0x12345678);
  ASSERT_EQ(UPG_ConvertPrinterSettings(old.data(), out.data(), context), UPG_MIGRATED);
  EXPECT_EQ(Get(out, 8205), 0x12345678u);
}

// ---- loading ------------------------------------------------------------------

TEST_F(PrinterSettingsUpgrade, ACurrentRecordIsTakenAsItIsThenTheEnforcedOverrides) {
  driver_env::WriteText(driver_env::DriverFile(u"UPG31.cfg"), "[default]\r\nOption_Finisher.enforced=FinisherA\r\n");
  UsePrinter(u"UPG31");
  Record stored = Stored(kCurrentDriver, kCurrentData, CurrentCode());
  Set(stored, 5889, 1234);
  // Differs from the 10 that the enforced FinisherA gives, so the override is visible in the
  // result.
  Set(stored, 4359, 3);
  for (DWORD i = 5000; i < 5010; ++i) stored[i] = static_cast<BYTE>(i);
  StoreRecord(stored);
  // The user's own record says what the stored one says.
  UserSettingRecord user{};
  ASSERT_TRUE(USTORE_BuildUserRecord(hPrinter, context, stored.data(), &user));
  ASSERT_TRUE(USTORE_SaveUserSettingInfo(hPrinter, context, &user, USTORE_SAVE_USER));
  Record out = Load();
  Record expected = stored;
  Set(expected, 4359, 10);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(StoredRecord(), stored) << "loading never writes the record";
}

TEST_F(PrinterSettingsUpgrade, ForeignOrNewerRecordsLoadAsDefaultsAndStayStored) {
  UsePrinter(u"UPG31");
  // The second number is added to the model code: 1 makes the record foreign, while 0 keeps the
  // own code and leaves the newer driver 0x2200 as the only reason for defaults.
  for (const auto& [driver, code] : {std::pair<WORD, WORD>{kOlderDriver, 1}, {0x2200, 0}}) {
    Record stored = Stored(driver, 0x5040, static_cast<WORD>(CurrentCode() + code));
    Set(stored, 5889, 1234);
    StoreRecord(stored);
    Record out = Load();
    Record defaults = Defaults();
    EXPECT_EQ(Get(out, 5889), Get(defaults, 5889));
    EXPECT_EQ(StoredRecord(), stored);
  }
}

TEST_F(PrinterSettingsUpgrade, WithoutStoredDataTheDefaultsOfDummyNameLoad) {
  driver_env::WriteText(driver_env::DriverFile(u"UPG31.cfg"), "[default]\r\nOption_Finisher.enforced=FinisherA\r\n");
  UsePrinter(u"UPG31");
  Record expected = Defaults();
  // Enforced overrides apply on top of defaults too, not just on top of a stored record.
  Set(expected, 4359, 10);
  EXPECT_EQ(Load(), expected);
  // A load that finds nothing must not leave a record behind.
  EXPECT_FALSE(StoredRecord().has_value());
}

TEST_F(PrinterSettingsUpgrade, AShortStoredRecordIsReadIntoAWholeOne) {
  UsePrinter(u"UPG31");
  Record stored = Stored(kCurrentDriver, kCurrentData, CurrentCode());
  // The cut keeps the length and both version words in bytes 0 to 5 but drops the model code at
  // 1188, so the load has to supply the rest of the record.
  stored.resize(100);
  StoreRecord(stored);
  Record out = Load();
  EXPECT_EQ(0, std::memcmp(out.data(), stored.data(), 6));
  EXPECT_EQ(Get(out, 8204), kCurrentData);
}

TEST_F(PrinterSettingsUpgrade, AnOlderStoredRecordIsMigratedByTheLoad) {
  UsePrinter(u"UPG31");
  Record stored = Stored(kOlderDriver, 0x5003, CurrentCode());
  Set(stored, 5889, 1234);
  Set(stored, 4097, 1);
  StoreRecord(stored);
  Record out = Load();
  EXPECT_EQ(Get(out, 5889), 1234u);
  EXPECT_EQ(Get(out, 4362), 1u);
  EXPECT_EQ(Get(out, 8203), kCurrentDriver);
  // The result goes to the caller only; the stored record keeps its old versions.
  EXPECT_EQ(StoredRecord(), stored);
}

}  // namespace
