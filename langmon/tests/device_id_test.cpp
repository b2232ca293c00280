// The device identifier: the "STS:" record decoded and applied (status codes,
// supplies, memory, options, trays), maker, model and command sets, reading
// the text through the port monitor, the model test, and each port's own
// device information.
#include "device_id_fixture.h"
#include "device/lm_device.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

TEST_F(DeviceIdTest, StatusTextDecodesOnlyWhenEightyTwoCharactersFormWholeGroups) {
  Fields f;
  f.statusCode = 0x0C03;
  f.paperJam = 0x01020304;
  const std::string good = testsupport::StatusRecordText(f);
  ASSERT_EQ(good.size(), 82u);
  DeviceStatusBlock block{};
  ASSERT_TRUE(LM_DecodeStatusBlock((good + ";").c_str(), &block));
  EXPECT_EQ(block.statusCode, 0x0C03u);
  EXPECT_EQ(block.paperJam, 0x01020304u);
  EXPECT_EQ(block.supplyStateIndex, 255);

  // "=" decodes as 0: the last group "AAA=" and "====" give zero bytes.
  std::string padded = good;
  padded.replace(76, 4, "====");
  ASSERT_TRUE(LM_DecodeStatusBlock((padded + ";").c_str(), &block));
  EXPECT_EQ(block.freeUnits, 0);

  struct Refused {
    const char* why;
    std::string text;
  } refused[] = {
      {"82 alphabet characters: the last group runs into the ';'", good.substr(0, 80) + "AB;"},
      {"81 characters", good.substr(0, 81) + ";"},
      {"83 characters", good + " ;"},
      {"a group broken by a character outside the alphabet", good.substr(0, 41) + "*" + good.substr(42) + ";"},
      {"no ';' at all", good},
  };
  for (const Refused& r : refused) {
    DeviceStatusBlock untouched{};
    untouched.statusCode = 77;
    EXPECT_FALSE(LM_DecodeStatusBlock(r.text.c_str(), &untouched)) << r.why;
    EXPECT_EQ(untouched.statusCode, 77u) << r.why;
  }

  // A refused record in a whole identifier changes no variable.
  PortRecord* record = OpenUsb();
  Apply(record, f);
  const auto before = Value(record, "FWStatus");
  const std::string broken = "MFG:ZQ;MDL:" + std::string(kOwnModel) + ";STS:" + good.substr(0, 80) + "AB;";
  LM_ParseDeviceId(broken.c_str(), record);
  EXPECT_EQ(Value(record, "FWStatus"), before);
}

TEST_F(DeviceIdTest, StatusCodesGiveDeviceCodesPrinterStatusAndIcon) {
  struct Case {
    DWORD status;
    DWORD device;
    PrinterStatusValue words;
    DWORD icon;
  } cases[] = {
      {0x0F02, 0, {0, 0, 0}, 0},          {0x0000, 7, {0, 0x80, 0}, 1},  {0x0806, 19, {0, 0, 0x4000}, 1},
      {0x0B00, 31, {0, 0, 0x40000000}, 1}, {0x0C03, 36, {0, 0, 0x11}, 0}, {0x1000, 0, {0, 0, 0}, 0},
      {0x0510, 9, {0, 0, 0x8000000}, 1},   {0x071C, 0, {0, 0, 0}, 0},     {0x0E0F, 47, {0x100, 0, 1}, 2},
  };
  PortRecord* record = OpenUsb();
  for (const Case& c : cases) {
    EXPECT_EQ(LM_DeviceCodeOf(c.status), c.device) << std::hex << c.status;
    Fields f;
    f.statusCode = c.status;
    Apply(record, f);
    EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({c.words.bits, c.words.state, c.words.conditions}))
        << std::hex << c.status;
    EXPECT_EQ(Value(record, "IconState"), Bytes({c.icon})) << std::hex << c.status;
    EXPECT_EQ(Value(record, "FWStatus"), Bytes({c.status}));
  }
  Fields supply;
  supply.statusCode = 0x0806;
  Apply(record, supply);
  EXPECT_EQ(record->supplyStateIndex, 0);
}

TEST_F(DeviceIdTest, SupplyWordsGiveLevelsClassesAndForcedLevels) {
  PortRecord* record = OpenUsb();
  Fields f;
  f.statusCode = 0x0806;  // a supply state: class 2 stays 2 for toners
  f.toner[0] = 0x7703;    // level not known: 254, class 6
  f.toner[1] = 0x3203;    // level 0x32, bits 0-1 = 3: class 0
  f.toner[2] = 0x8A83;    // bit 7: class 5, then 8 for a toner; bit 7 of the level cleared
  f.toner[3] = 0x1003;
  f.units[0] = 0x7703;  // A: CRURemain byte 0 = 254, byte 2 keeps 0x77
  f.units[1] = 0x2043;  // B: bit 6: class 7 (weight 13)
  f.units[2] = 0x4003;  // C: class 0
  Apply(record, f);
  EXPECT_EQ(Value(record, "ErrSupplies"), (std::vector<BYTE>{6, 0, 8, 0}));
  EXPECT_EQ(Value(record, "ErrPeriodicChange"), (std::vector<BYTE>{0, 0, 7, 0}));  // C, A, B
  // Unit B weighs 13: its CRURemain byte (1) becomes 255; the toner classes
  // 6, 0 and 8 weigh more than 15 or nothing and keep their levels.
  EXPECT_EQ(Value(record, "TonerRemain"), (std::vector<BYTE>{254, 0x32, 0x0A, 0x10}));
  EXPECT_EQ(Value(record, "CRURemain"), (std::vector<BYTE>{254, 255, 0x77, 0}));

  // A toner class of weight 15 or less forces its level to 255.
  Fields low;
  low.statusCode = 0x0806;
  low.toner[0] = 0x3000;  // bits 0-1 = 0: class 1 (weight 12)
  low.toner[1] = 0x2003;
  low.toner[2] = low.toner[3] = 0x0003;
  low.units[0] = low.units[1] = low.units[2] = 0x1003;
  Apply(record, low);
  EXPECT_EQ(Value(record, "ErrSupplies"), (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(Value(record, "TonerRemain"), (std::vector<BYTE>{255, 0x20, 0, 0}));
  EXPECT_EQ(Value(record, "CRURemain"), (std::vector<BYTE>{0x10, 0x10, 0x10, 0}));

  // Without a supply state a toner of class 2 becomes 10, which never forces.
  Fields noState;
  noState.statusCode = 0x0C03;
  noState.toner[0] = 0x4001;
  Apply(record, noState);
  EXPECT_EQ(Value(record, "ErrSupplies")[0], 10);
  EXPECT_EQ(Value(record, "TonerRemain")[0], 0x40);
}

TEST_F(DeviceIdTest, MemoryOptionsEmulationsAndModelText) {
  PortRecord* record = OpenUsb();
  Fields f;
  f.memoryUnits = 2;
  f.optionBits = 0x4004;
  Apply(record, f, "NPDL,NMPS-C,NPDL");
  EXPECT_EQ(record->memoryMb, 64u);
  EXPECT_EQ(record->memoryKb, 65536u);
  EXPECT_EQ(Value(record, "PrinterMemory"), Bytes({65536}));
  EXPECT_EQ(Value(record, "EmulationInfo"), Bytes({3, 0, 0, 5}));
  EXPECT_EQ(Value(record, "PrinterOptConfig"), Bytes({1, 3001 | (3001u << 16), 1}));
  EXPECT_EQ(Info(record, u"LM_RamDisk"), (std::vector<BYTE>{1, 0}));
  EXPECT_EQ(Info(record, u"LM_HardDisk"), (std::vector<BYTE>{0, 0}));
  EXPECT_EQ(Info(record, u"LM_DuplexModule"), (std::vector<BYTE>{0, 0}));
  EXPECT_EQ(Info(record, u"LM_MemorySizeInKByte"), Bytes({65536}));
  EXPECT_EQ(Info(record, u"LM_MemorySizeInMByte"), Bytes({64}));

  // Memory byte 0 leaves PrinterMemory; option bit 2 gone removes 3001.
  Fields g;
  Apply(record, g);
  EXPECT_EQ(Value(record, "PrinterMemory"), Bytes({65536}));
  EXPECT_EQ(Info(record, u"LM_MemorySizeInMByte"), Bytes({0}));
  EXPECT_EQ(Value(record, "PrinterOptConfig"), Bytes({0}));
  EXPECT_EQ(Info(record, u"LM_RamDisk"), (std::vector<BYTE>{0, 0}));

  // A 40-character model stays whole in PrinterModel, 31 characters in
  // "LM_SysName"; a long maker is cut so the 32-byte value stays terminated.
  const std::string model(40, 'M');
  const std::string maker(50, 'K');
  LM_ParseDeviceId(testsupport::DeviceIdText(maker, model, "NPDL", g).c_str(), record);
  std::vector<BYTE> stored = Value(record, "PrinterModel");
  ASSERT_EQ(stored.size(), 64u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data())), model);
  std::vector<BYTE> sysName = Info(record, u"LM_SysName");
  ASSERT_EQ(sysName.size(), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sysName.data())), model.substr(0, 31));
  stored = Value(record, "PrinterManufacturer");
  ASSERT_EQ(stored.size(), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data())), maker.substr(0, 31));
}

TEST_F(DeviceIdTest, OptionListsKeepTheirOrderRuleAndReportChanges) {
  PortRecord* record = OpenUsb();
  // No value yet: removing makes {count 0} and counts as a change.
  EXPECT_TRUE(LM_RemoveOption(3001, 3001, record));
  EXPECT_EQ(Value(record, "PrinterOptConfig"), Bytes({0}));
  EXPECT_FALSE(LM_RemoveOption(3001, 3001, record));
  EXPECT_TRUE(LM_AddOption(1, 1, 0, record));
  EXPECT_TRUE(LM_AddOption(6001, 6001, 0, record));
  EXPECT_TRUE(LM_AddOption(3001, 3001, 1, record));
  EXPECT_FALSE(LM_AddOption(3001, 3001, 7, record));  // same number and value
  // Neither finds an element at least its own followed by a smaller one:
  // both are appended.
  EXPECT_EQ(Value(record, "PrinterOptConfig"),
            Bytes({3, 1 | (1u << 16), 0, 6001 | (6001u << 16), 0, 3001 | (3001u << 16), 1}));
  EXPECT_TRUE(LM_RemoveOption(6001, 6001, record));
  EXPECT_EQ(Value(record, "PrinterOptConfig"), Bytes({2, 1 | (1u << 16), 0, 3001 | (3001u << 16), 1}));
}

// The whole 28-byte PrinterBinConfig value, whatever its count says.
std::vector<BYTE> BinConfig(PortRecord* record) {
  const StatusVariable* row = LM_FindVariableNoAlloc("PrinterBinConfig", record->statusValues, record);
  if (row == nullptr || row->data == nullptr) return {};
  return std::vector<BYTE>(row->data, row->data + 28);
}

TEST_F(DeviceIdTest, TraysFillTheBinConfigAndTheInputTrayTable) {
  PortRecord* record = OpenUsb();
  // Tray words: kind bits 14-15, level bits 12-13, media bits 7-11, paper bits 0-4.
  const WORD secondOnly = static_cast<WORD>((2u << 14) | (1u << 12) | (3u << 7) | 2u);  // A4, media 3
  Fields f;
  f.secondTray = secondOnly;
  Apply(record, f);
  std::vector<BYTE> trays = Info(record, u"LM_InputTray");
  ASSERT_EQ(trays.size(), 36u);
  EXPECT_EQ(trays, Bytes({1, 1, 5, 0, 0, 0, 0, 0, 0}));  // count 1, slot 0 {1, 5, ...} only
  // The second tray's slot is filled, but the reader only gets slot 0.
  INT slot1[8];
  std::memcpy(slot1, record->inputTrays + 36, sizeof(slot1));
  EXPECT_EQ(std::vector<INT>(slot1, slot1 + 8), (std::vector<INT>{2, 3, 2, 3, 25, 2100, 2970, 3}));
  // PrinterBinConfig: a 28-byte value, one element {1, 1, 9, 254, 6}.
  std::vector<BYTE> bins = BinConfig(record);
  ASSERT_EQ(bins.size(), 28u);
  EXPECT_EQ(bins, (std::vector<BYTE>{1, 0, 0, 0, 1, 0, 1, 0, 9, 0, 254, 6, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  Fields both;
  both.firstTray = static_cast<WORD>((1u << 14) | (2u << 12) | (1u << 7) | 6u);  // kind 2001, level 2: 253
  both.secondTray = static_cast<WORD>((3u << 14) | (2u << 12) | 30u);  // kind 3, bit 12 clear: 0; paper not found
  Apply(record, both);
  trays = Info(record, u"LM_InputTray");
  ASSERT_EQ(trays.size(), 68u);
  bins = BinConfig(record);
  ASSERT_EQ(bins.size(), 28u);
  EXPECT_EQ(bins, (std::vector<BYTE>{2, 0, 0, 0, 0xD1, 0x07, 0xD1, 0x07, 1, 0, 253, 0, 0, 0, 0, 0,
                                     1, 0, 3, 0, 0xFF, 0xFF, 0, 15, 0, 0, 0, 0}));
  INT slot0[8];
  std::memcpy(slot0, trays.data() + 4, sizeof(slot0));
  EXPECT_EQ(std::vector<INT>(slot0, slot0 + 8), (std::vector<INT>{1, 5, 1, 1, 1, 2159, 2794, 3}));

  // Code 21 (no paper) while a job is queued and the feeding tray's level is
  // 0 becomes 32; the feeder's code and paper go to CurrentFeeder and ErrNoPaper2.
  Queue(record, 5, nullptr);
  Fields empty = both;
  empty.statusCode = 0x0B02;  // device code 21
  empty.feeder = static_cast<WORD>((1u << 13) | (2u << 8) | 2u);  // tray index 1, media 2, A4
  Apply(record, empty);
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, 0, 0x800000}));  // device code 32
  EXPECT_EQ(Value(record, "CurrentFeeder"), Bytes({1}));
  EXPECT_EQ(Value(record, "ErrNoPaper2"), (std::vector<BYTE>{1, 0, 9, 0, 2, 0, 0, 0}));
  empty.feeder = 0;  // tray index 0: level 253, the code stays 21
  Apply(record, empty);
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, 0, 0x4000000}));
  EXPECT_EQ(Value(record, "CurrentFeeder"), Bytes({2001}));
}

}  // namespace
}  // namespace lmtest
