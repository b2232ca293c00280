// Device-option records: each reading rule over the printer's answers, the
// records that cannot be read left out while the rest are kept, and the
// database level below which the records carry no flag word.
#include <string>
#include <vector>

#include "installed_options_env.h"

namespace {

using options_env::Le16;
using options_env::OptionEnv;
using options_env::Rec;
using options_env::ToRecs;
using options_env::W;
using device_env::FakeDeviceLibrary;
namespace pt = platform::testing;

class OptionRecordsTest : public OptionEnv {
 protected:
  // Reads the model's records through the library.
  void Read(ModelContext* model, std::vector<Rec>* installed, std::vector<Rec>* other) {
    DCL_DEVICE device = OpenFakeDevice();
    OptionRecordList a{}, b{};
    ASSERT_TRUE(DEVOPT_ReadOptionRecords(nullptr, device, model, &a, &b));
    *installed = ToRecs(a.cRecords, a.pRecords);
    *other = ToRecs(b.cRecords, b.pRecords);
    DEVOPT_FreeOptionBlocks(&a);
    DEVOPT_FreeOptionBlocks(&b);
    EXPECT_EQ(a.pRecords, nullptr);
    DCL_CloseDevice(device);
  }

  // The record of a setting in either list; type 0 when it was left out.
  Rec ReadOne(WORD setting) {
    std::vector<Rec> installed, other;
    Read(optPlain, &installed, &other);
    for (const auto* list : {&installed, &other})
      for (const Rec& r : *list)
        if (r.setting == setting) return r;
    return Rec{};
  }
};

TEST_F(OptionRecordsTest, EachRuleGivesItsRecordInItsListAndUnreadableRecordsAreLeftOut) {
  ScriptLibraryOptions();
  const std::size_t before = pt::LiveHeapBlockCount();
  std::vector<Rec> installed, other;
  Read(optPlain, &installed, &other);
  // Target 3 goes to the installed list, anything else to the other list, in
  // record order; the odd pair list (8300), the 12-byte number (8301), the
  // mapped record without a rule flag (8302), the value not given (8303) and
  // the 33 booleans (8304) are left out.
  EXPECT_EQ(installed, ScriptedInstalled());
  EXPECT_EQ(other, ScriptedOther());
  EXPECT_EQ(pt::LiveHeapBlockCount(), before);
  // Flag 0x1 passes the record's index; the others ask index 0.
  bool indexed = false;
  for (const std::string& call : fake->TakeCalls()) {
    if (call.find("InputTrayMaxCapacityInSheets") != std::string::npos) {
      EXPECT_NE(call.find(", 2)"), std::string::npos) << call;
      indexed = true;
    } else if (call.find("GetValue") != std::string::npos) {
      EXPECT_NE(call.find(", 0)"), std::string::npos) << call;
    }
  }
  EXPECT_TRUE(indexed);
}

TEST_F(OptionRecordsTest, ReadingRulesOverTheDevicesAnswers) {
  struct Answer {
    const char* name;
    std::int32_t value;
    bool boolean = false;
  };
  struct Row {
    const char* what;
    std::vector<Answer> answers;
    WORD setting;
    Rec expected;  // type 0: left out
  };
  auto u16 = [](WORD setting, ULONGLONG value) { return Rec{setting, 3, 2, value, {}}; };
  auto byte = [](WORD setting, ULONGLONG value) { return Rec{setting, 8, 1, value, {}}; };
  const Row rows[] = {
      // Version key (a << 16 | b << 8 | c): the first pair greater, else the last.
      {"1.1.255 is below 1.2.0", {{"FirmwareMajor", 1}, {"FirmwareMinor", 1}, {"FirmwareRevision", 255}}, 4098,
       u16(4098, 1)},
      {"1.2.0 equals the first key: the next is greater",
       {{"FirmwareMajor", 1}, {"FirmwareMinor", 2}, {"FirmwareRevision", 0}}, 4098, u16(4098, 2)},
      {"2.0.0", {{"FirmwareMajor", 2}, {"FirmwareMinor", 0}, {"FirmwareRevision", 0}}, 4098, u16(4098, 3)},
      {"above every key: the last", {{"FirmwareMajor", 40000}, {"FirmwareMinor", 0}, {"FirmwareRevision", 0}}, 4098,
       u16(4098, 3)},
      {"a version part not given", {{"FirmwareMajor", 1}, {"FirmwareMinor", 2}}, 4098, Rec{}},
      // Exact integer: u16 (0x80) or byte (0x200); no pair: not read.
      {"three trays: extra tray 1", {{"NumberOfInputTray", 3}}, 4359, u16(4359, 1)},
      {"two trays: none", {{"NumberOfInputTray", 2}}, 4359, u16(4359, 0)},
      {"toner 7", {{"TonerKind", 7}}, 8201, byte(8201, 2)},
      {"toner 9", {{"TonerKind", 9}}, 8201, byte(8201, 4)},
      {"toner 8: no pair", {{"TonerKind", 8}}, 8201, Rec{}},
      // Threshold (0x100): the first key at least the value, else the last.
      {"128 MB equals the first key", {{"MemorySizeInMByte", 128}}, 4097, u16(4097, 1)},
      {"129 MB", {{"MemorySizeInMByte", 129}}, 4097, u16(4097, 2)},
      {"-5 MB", {{"MemorySizeInMByte", -5}}, 4097, u16(4097, 1)},
      {"600 MB: the last", {{"MemorySizeInMByte", 600}}, 4097, u16(4097, 3)},
      // Booleans (0x400): bit n from name n + 1; no pair: 0.
      {"duplex only: bits 1", {{"DuplexUnitInstalled", 1, true}, {"StaplerInstalled", 0, true}}, 4099, byte(4099, 1)},
      {"both: bits 3", {{"DuplexUnitInstalled", 1, true}, {"StaplerInstalled", 1, true}}, 4099, byte(4099, 2)},
      {"stapler only: bits 2, no pair", {{"DuplexUnitInstalled", 0, true}, {"StaplerInstalled", 1, true}}, 4099,
       byte(4099, 0)},
      {"a boolean not given", {{"DuplexUnitInstalled", 1, true}}, 4099, Rec{}},
      // Typed compare (0x800) by the first key's type (5, unsigned).
      {"level 10", {{"HandlingLevel", 10}}, 8202, Rec{8202, 5, 4, 100, {}}},
      {"level 20", {{"HandlingLevel", 20}}, 8202, Rec{8202, 5, 4, 200, {}}},
      {"level 30: no key", {{"HandlingLevel", 30}}, 8202, Rec{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fake.reset();
    fake = std::make_unique<FakeDeviceLibrary>();
    for (const Answer& a : row.answers) {
      if (a.boolean)
        fake->SetValue(a.name, 0, {0, Le16(static_cast<std::uint16_t>(a.value))});
      else
        fake->SetInteger(a.name, 0, a.value);
    }
    EXPECT_EQ(ReadOne(row.setting), row.expected);
  }
}

// The model the package ships reports each installable option the
// configuration page shows, in the choice values of its settings.
TEST_F(OptionRecordsTest, TheShippedModelReportsEveryInstallableOption) {
  pt::MapDrive('S', KEST_SHIPPED_MODEL_DIR);
  ModelContext* shipped = Open(u"S:\\ZQM5530P.DDD");
  ASSERT_NE(shipped, nullptr);
  auto flag = [](WORD setting, ULONGLONG value) { return Rec{setting, 1, 4, value, {}}; };
  auto byte = [](WORD setting, ULONGLONG value) { return Rec{setting, 8, 1, value, {}}; };
  struct Row {
    const char* what;
    int trays;
    bool finisher, punch;
    std::vector<Rec> installed;
  };
  const Row rows[] = {
      {"the printer alone", 2, false, false, {flag(4097, 0), byte(4359, 0), byte(4363, 0)}},
      {"everything installed", 3, true, true, {flag(4097, 1), byte(4359, 1), byte(4363, 1)}},
      {"the finisher without the punch unit", 2, true, false, {flag(4097, 0), byte(4359, 1), byte(4363, 0)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fake.reset();
    fake = std::make_unique<FakeDeviceLibrary>();
    fake->SetInteger("NumberOfInputTray", 0, row.trays);
    fake->SetValue("FinisherInstalled", 0, {0, Le16(row.finisher ? 1 : 0)});
    fake->SetValue("PunchUnitInstalled", 0, {0, Le16(row.punch ? 1 : 0)});
    std::vector<Rec> installed, other;
    Read(shipped, &installed, &other);
    EXPECT_EQ(installed, row.installed);
    EXPECT_TRUE(other.empty());
  }
  DDD_CloseModelContext(shipped);
}

TEST_F(OptionRecordsTest, TheMonitorAnswersTheSameRecords) {
  OpenMonitorPrinter();
  monitorValues[u"LM_MemorySizeInMByte"] = options_env::Le32(256);
  monitorValues[u"LM_HardDiskInstalled"] = Le16(1);
  monitorValues[u"LM_SerialNumber"] = options_env::WideBytes(u"ZQ9") + std::string(512 - 8, '\0');
  OptionRecordList installed{}, other{};
  ASSERT_TRUE(DEVOPT_ReadOptionRecords(hPrinter, nullptr, optPlain, &installed, &other));
  EXPECT_EQ(ToRecs(installed.cRecords, installed.pRecords),
            (std::vector<Rec>{{4097, 3, 2, 2, {}}, {4363, 1, 4, 1, {}}}));
  EXPECT_EQ(ToRecs(other.cRecords, other.pRecords), (std::vector<Rec>{{8200, 6, 8, 0, u"ZQ9"}}));
  DEVOPT_FreeOptionBlocks(&installed);
  DEVOPT_FreeOptionBlocks(&other);
}

TEST_F(OptionRecordsTest, BelowLevel4096TheRecordsHaveNoFlagWordAndAreSkipped) {
  ScriptLibraryOptions();
  // The flag word is read by the level of the database opened last.
  ModelContext* low = Open(u"F:\\OPTLOW.DDD");
  ASSERT_NE(low, nullptr);
  std::vector<Rec> installed, other;
  Read(low, &installed, &other);
  EXPECT_TRUE(installed.empty());
  EXPECT_TRUE(other.empty());
  DDD_CloseModelContext(low);
  // The same records at level 5632 once that database is opened again.
  ModelContext* again = Open(u"F:\\OPTPLAIN.DDD");
  Read(again, &installed, &other);
  EXPECT_EQ(installed, ScriptedInstalled());
  DDD_CloseModelContext(again);
}

}  // namespace
