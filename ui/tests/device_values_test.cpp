// The value reader over the library, and the values computed from others:
// the tray capacity level from either source and the extra-tray flags.
#include <string>
#include <vector>

#include "device_env.h"

namespace {

using device_env::DeviceEnv;
using device_env::FakeDeviceLibrary;
using device_env::Le16;
using device_env::TrayTable;
using device_env::W;

// Adds nothing to DeviceEnv but a suite name. Through it `fake` plays the device library and
// records its calls, while monitorValues holds what the printer's monitor reports. A test chooses
// the source by the printer or device handle it passes.
class DeviceValuesTest : public DeviceEnv {};

// The requested type decides which library function is called. The recorded call is compared as
// text, so function, handle, name and index are all checked.
TEST_F(DeviceValuesTest, LibraryValuesGoThroughTheFunctionOfTheirType) {
  DCL_DEVICE device = OpenFakeDevice();
  // The fake writes handles as "#" and a decimal number, which the expected calls have to match.
  const std::string h = "#" + std::to_string(reinterpret_cast<std::uintptr_t>(device));
  // The raw form of an answer: status 0 for success, then the bytes, here a 16-bit 1.
  fake->SetValue("DuplexModule", 0, {0, Le16(1)});
  fake->SetInteger("Offset", 1, -5);
  fake->SetInteger("MemorySizeInMByte", 0, 256);
  fake->SetText("SysName", 2, "Lumora M5530");
  struct Row {
    WORD type;
    const char16_t* name;
    WORD index;
    BOOL read;
    std::string call;
    std::int32_t number;
  };
  // The last two rows fail differently: a missing value is asked for and refused, whereas type 2
  // has no function and leads to no call.
  const Row rows[] = {
      {DEVOPT_TYPE_BOOLEAN, u"DuplexModule", 0, TRUE, "ZQZADC_GetValueBoolean(" + h + ", DuplexModule, 0)", 1},
      {DEVOPT_TYPE_INTEGER, u"Offset", 1, TRUE, "ZQZADC_GetValueInteger(" + h + ", Offset, 1)", -5},
      {DEVOPT_TYPE_UINTEGER, u"MemorySizeInMByte", 0, TRUE,
       "ZQZADC_GetValueUInteger(" + h + ", MemorySizeInMByte, 0)", 256},
      {DEVOPT_TYPE_TEXT, u"SysName", 2, TRUE, "ZQZADC_GetValueString(" + h + ", SysName, 2)", 0},
      {DEVOPT_TYPE_INTEGER, u"Missing", 0, FALSE, "ZQZADC_GetValueInteger(" + h + ", Missing, 0)", 0},
      {2, u"Offset", 1, FALSE, "", 0},
  };
  for (const Row& row : rows) {
    WCHAR out[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
    EXPECT_EQ(DEVOPT_GetDeviceValue(row.type, nullptr, device, W(row.name), row.index, out), row.read) << row.call;
    // Taking the calls also empties the record, so a row sees its own call alone.
    const std::vector<std::string> calls = fake->TakeCalls();
    EXPECT_EQ(calls, row.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.call});
    if (!row.read) continue;
    if (row.type == DEVOPT_TYPE_TEXT) {
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), u"Lumora M5530");
    } else if (row.type == DEVOPT_TYPE_BOOLEAN) {
      // A boolean fills one 16-bit unit of the output, so the first element holds it.
      EXPECT_EQ(out[0], static_cast<WCHAR>(row.number));
    } else {
      std::int32_t number = 0;
      // A 32-bit number lies across two elements of the WCHAR array; copying the bytes reads it
      // whole and keeps the sign of -5.
      std::memcpy(&number, out, sizeof number);
      EXPECT_EQ(number, row.number);
    }
  }
  DCL_CloseDevice(device);
}

// The output holds 512 bytes, that is 255 characters and the zero. A text of 256 characters would
// need 514 and is refused rather than cut.
TEST_F(DeviceValuesTest, ALibraryTextIsKeptOnlyBelow256CharactersAndWithinItsBuffer) {
  DCL_DEVICE device = OpenFakeDevice();
  struct Row {
    const char* what;
    FakeDeviceLibrary::Answer answer;
    BOOL read;
  };
  const Row rows[] = {
      {"255 characters", {0, std::string(255, 'a') + '\0'}, TRUE},
      {"256 characters", {0, std::string(256, 'b') + '\0'}, FALSE},
      {"an empty text", {0, std::string(1, '\0')}, TRUE},
      {"4,095 characters and the zero", {0, std::string(4095, 'c') + '\0'}, FALSE},
      // Fills the whole buffer: the library would have written past it had the
      // caller's buffer been any smaller, and the text has no end.
      {"4,096 bytes without a zero", {0, std::string(4096, 'd')}, FALSE},
      {"a refused read", {1, std::string("e") + '\0'}, FALSE},
  };
  for (const Row& row : rows) {
    fake->SetValue("Text", 0, row.answer);
    // One element more than the output needs. It keeps its 0x5555 unless the reader writes past
    // the end, which is checked last and for refused texts too.
    std::vector<WCHAR> out(DEVOPT_TEXT_BYTES / sizeof(WCHAR) + 1, 0x5555);
    EXPECT_EQ(DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, nullptr, device, W(u"Text"), 0, out.data()), row.read)
        << row.what;
    if (row.read) {
      // The answer's bytes include the zero, which is no part of the expected text.
      const std::string expected = row.answer.bytes.substr(0, row.answer.bytes.size() - 1);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.data())),
                std::u16string(expected.begin(), expected.end()))
          << row.what;
    }
    EXPECT_EQ(out.back(), 0x5555) << "written past the 512-byte output: " << row.what;
  }
  DCL_CloseDevice(device);
}

// The level is computed from the tray table and not read under its own name. Index 0 gives a
// level, index 1 a yes or no.
TEST_F(DeviceValuesTest, TheMonitorsCapacityLevelFollowsTheTraysKind) {
  OpenMonitorPrinter();
  struct Row {
    std::vector<std::int32_t> tray;  // number, kind, second word
    WORD index;
    std::int32_t level;
  };
  // Index 0 looks for tray number 1: kind 3 gives 4 or 3 by its second word, kind 4 gives 5, and
  // other kinds or a missing tray give 0. Index 1 looks for tray 2 and answers 0 only for kind 3
  // with word 0, so even a missing tray 2 gives 1.
  const Row rows[] = {
      {{1, 3, 1}, 0, 4}, {{1, 3, 0}, 0, 3}, {{1, 4, 0}, 0, 5}, {{1, 2, 1}, 0, 0}, {{2, 3, 1}, 0, 0},
      // The second tray answers whether it differs from a standard one.
      {{2, 3, 0}, 1, 0}, {{2, 3, 1}, 1, 1}, {{2, 4, 0}, 1, 1}, {{2, 2, 0}, 1, 1}, {{1, 3, 0}, 1, 1},
  };
  for (const Row& row : rows) {
    std::vector<std::int32_t> entry = row.tray;
    // A table entry has eight numbers; those the rows leave out are zero.
    entry.resize(8, 0);
    monitorValues[u"LM_InputTray"] = TrayTable(1, {entry});
    // Starts at -1 so that an expected 0 must have been written.
    INT level = -1;
    EXPECT_TRUE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, hPrinter, nullptr, W(u"EMU_InputTrayMaxCapacityLevel"),
                                      row.index, &level));
    EXPECT_EQ(level, row.level) << "tray " << row.tray[0] << " kind " << row.tray[1] << " word "
                                << row.tray[2] << " index " << row.index;
  }
  // No valid table: no level.
  monitorValues[u"LM_InputTray"] = TrayTable(-1, {});
  // A table with the count -1 is not valid, and the call fails instead of reporting level 0.
  INT level = 0;
  EXPECT_FALSE(DEVOPT_GetTrayCapacityLevel(hPrinter, nullptr, DEVOPT_TYPE_INTEGER, 0, &level));
  // The level takes the width of the type asked, and a text output none.
  monitorValues[u"LM_InputTray"] = TrayTable(1, {{1, 4, 0, 0, 0, 0, 0, 0}});
  // The second element is a guard: with the boolean type just one 16-bit unit may be written, so
  // it keeps 0x5555.
  std::vector<WORD> small = {0x5555, 0x5555};
  EXPECT_TRUE(DEVOPT_GetTrayCapacityLevel(hPrinter, nullptr, DEVOPT_TYPE_BOOLEAN, 0, small.data()));
  EXPECT_EQ(small, (std::vector<WORD>{5, 0x5555}));
  WCHAR text[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
  EXPECT_FALSE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, hPrinter, nullptr, W(u"EMU_InputTrayMaxCapacityLevel"), 0, text));
}

// The same value name answered from the library, where the sheet count and the tray's model name
// take the place of the table's kind and second word.
TEST_F(DeviceValuesTest, TheLibrarysCapacityLevelFollowsSheetsAndTrayModel) {
  DCL_DEVICE device = OpenFakeDevice();
  struct Row {
    std::int32_t sheets;
    const char* model;
    WORD index;
    std::int32_t level;
  };
  // 250 sheets give 3, or 4 when the model name ends in "(L)"; 500 give 5 and an unknown 300 gives
  // 0. At index 1, levels 4 and 5 turn into 1. The unknown tray stays 0 there, unlike in the
  // monitor's table, where it gives 1.
  const Row rows[] = {
      {250, "PF-250", 0, 3}, {250, "PF-250 (L)", 0, 4}, {500, "PF-500", 0, 5}, {300, "PF-300", 0, 0},
      {250, "PF-250", 1, 0}, {250, "PF-250 (L)", 1, 1}, {500, "PF-500", 1, 1}, {300, "PF-300", 1, 0},
  };
  for (const Row& row : rows) {
    fake->SetInteger("InputTrayMaxCapacityInSheets", row.index, row.sheets);
    fake->SetText("InputTrayModelName", row.index, row.model);
    INT level = -1;
    EXPECT_TRUE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, nullptr, device, W(u"EMU_InputTrayMaxCapacityLevel"),
                                      row.index, &level));
    EXPECT_EQ(level, row.level) << row.sheets << " " << row.model << " index " << row.index;
  }
  // Both values must be read.
  INT level = 0;
  // Nothing is set for index 2 yet. The sheets are added first and the name second, so the failure
  // in between shows that one value is not enough.
  EXPECT_FALSE(DEVOPT_GetTrayCapacityLevelFromDevice(device, 2, &level));
  fake->SetInteger("InputTrayMaxCapacityInSheets", 2, 250);
  EXPECT_FALSE(DEVOPT_GetTrayCapacityLevelFromDevice(device, 2, &level));
  fake->SetText("InputTrayModelName", 2, "PF-250");
  EXPECT_TRUE(DEVOPT_GetTrayCapacityLevelFromDevice(device, 2, &level));
  EXPECT_EQ(level, 3);
  DCL_CloseDevice(device);
}

// Both flags come from the number of trays, which either source can supply, so every count is
// tried through both.
TEST_F(DeviceValuesTest, ExtraTraysFollowTheTrayCountFromEitherSource) {
  OpenMonitorPrinter();
  DCL_DEVICE device = OpenFakeDevice();
  const std::vector<std::int32_t> tray = {1, 3, 0, 0, 0, 0, 0, 0};
  struct Row {
    std::int32_t count;
    WORD first;
    WORD second;
  };
  // Three trays set the first flag, four the second, five both. Six gives the same as four, so the
  // flags are not a plain count.
  const Row rows[] = {{1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 1}, {5, 1, 1}, {6, 0, 1}};
  for (const Row& row : rows) {
    monitorValues[u"LM_InputTray"] = TrayTable(row.count, std::vector<std::vector<std::int32_t>>(row.count, tray));
    fake->SetInteger("NumberOfInputTray", 0, row.count);
    // The device is passed both times; a null printer is what turns the reader to the library.
    for (HANDLE printerOrNull : {hPrinter, static_cast<HANDLE>(nullptr)}) {
      const char* source = printerOrNull != nullptr ? "monitor" : "library";
      // Starts at 7, a value no flag takes, so an expected 0 must have been written.
      WORD flag = 7;
      EXPECT_TRUE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_BOOLEAN, printerOrNull, device, W(u"EMU_InTrayEx1"), 0, &flag));
      EXPECT_EQ(flag, row.first) << source << " count " << row.count;
      flag = 7;
      EXPECT_TRUE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_BOOLEAN, printerOrNull, device, W(u"EMU_InTrayEx2"), 0, &flag));
      EXPECT_EQ(flag, row.second) << source << " count " << row.count;
    }
  }
  // A flag in a 32-bit output fills it; a text output takes none.
  DWORD wide = 0xFFFFFFFF;
  EXPECT_TRUE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, hPrinter, device, W(u"EMU_InTrayEx2"), 0, &wide));
  EXPECT_EQ(wide, 1u);  // six trays
  WCHAR text[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
  EXPECT_FALSE(DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, hPrinter, device, W(u"EMU_InTrayEx2"), 0, text));
  // Other names, and a count that cannot be read.
  WORD flag = 7;
  // The helper takes the names without the "EMU_" prefix. An unknown one fails but still sets the
  // output, from 7 to 0.
  EXPECT_FALSE(DEVOPT_GetExtraTrayFlag(hPrinter, device, W(u"InTrayEx3"), 0, &flag));
  EXPECT_EQ(flag, 0);
  monitorValues.erase(u"LM_InputTray");
  // The library still has its count of six, yet the call fails: given a printer handle, the reader
  // does not fall back on the device.
  EXPECT_FALSE(DEVOPT_GetExtraTrayFlag(hPrinter, device, W(u"InTrayEx1"), 0, &flag));
  DCL_CloseDevice(device);
}

}  // namespace
