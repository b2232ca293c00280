// Device modes of older drivers and layouts: the decision, the migration's
// fix-ups, the two steps of a hand-built old image with the settings moved
// into "N_Dev", the bounds of device modes shorter than they claim, the
// conversion worker and the printer's default device mode. Old images are
// built from documented offsets, each in a block of exactly its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "config_file.h"
#include "stores/settings_blocks.h"
#include "upgrade/devmode_convert.h"
#include "fax_list_fixture.h"
#include "upgrade_env.h"

namespace {

using namespace upgrade_env;

// Converts device modes in memory and compares the result with the printer's own defaults, setting
// by setting or byte by byte. One fixture does the shared work: its helpers build the defaults,
// read and change settings by number, assemble old images and run the conversion, and the later
// suites derive from it. UsePrinter comes first in each test, because the helpers work on the
// context and printer record it selects. Inputs count as old through their version words: 0x2100
// here is below the current driver version 0x2186, so it leads to migration instead of a copy.
constexpr WORD kDcOlderDriver = 0x2100;

// Offsets patched by the tests: 68 is dmSize, 70 dmDriverExtra, 220 the data version, 222 the
// driver version and 224 the model name, so the private part starts right after the 220 public
// bytes.
class DevmodeConvert : public UpgradeEnv {
 protected:
  // The defaults of the printer's whole settings buffer.
  Record Buffer() {
    Record buffer(DMA_SETTINGS_BUFFER_SIZE, 0);
    // ITEM_BuildDefaults fills a printer record as well as the settings buffer; this one is
    // scratch and is dropped on return.
    Record record(DMA_PRINTER_SETTINGS_SIZE, 0);
    EXPECT_EQ(ITEM_BuildDefaults(context, buffer.data(), record.data(), W(kUpgPrinterName)), 1);
    return buffer;
  }
  Record DefaultDevmode() {
    Record buffer = Buffer();
    // The device mode is the head of the settings buffer, so cutting the tail leaves exactly its
    // bytes.
    buffer.resize(DMA_DEVMODE_SIZE);
    return buffer;
  }
  // Fits numeric settings only, since a text value comes back as a pointer that a DWORD cannot
  // hold. Settings stored behind the device mode, such as 1793 and 1859, need a whole settings
  // buffer as the first argument.
  DWORD Dm(Record& devmode, WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, devmode.data(), printer.data(), &type, &size, &value), DMA_OK) << wId;
    return static_cast<DWORD>(value);
  }
  // The current value is read first only to learn the setting's type and size, so the write uses
  // the width the data manager expects. A failed ASSERT leaves this helper but not the calling
  // test, which goes on with the setting unchanged.
  void SetDm(Record& devmode, WORD wId, DWORD value) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(wId, devmode.data(), printer.data(), &type, &size, &current), DMA_OK) << wId;
    ASSERT_EQ(DMAC_SetValue(wId, devmode.data(), printer.data(), type, size, &value), DMA_OK) << wId;
  }
  INT Convert(const Record& input, Record& output) {
    // The 0xEE fill makes leftover bytes visible: a comparison of the whole output fails if the
    // conversion leaves part of it unwritten.
    output.assign(DMA_DEVMODE_SIZE, 0xEE);
    return UPG_ConvertDevmode(input.data(), output.data(), W(kUpgPrinterName), context);
  }
  // An old image of dmSize 220 with the given private part, versions and the
  // model's name, in a block of exactly its bytes.
  Record OldImage(WORD wExtra, WORD wDataVersion, WORD wDriverVersion) {
    // wExtra must be at least 40: the name's 18 characters take 36 bytes from offset 224 and end
    // at 260, which is 220 + 40. The zero fill supplies the terminator when there is room behind
    // them.
    Record image(220u + wExtra, 0);
    LE_WriteWord(image.data() + 64, 0x0401);  // dmSpecVersion
    LE_WriteWord(image.data() + 68, 220);     // dmSize
    LE_WriteWord(image.data() + 70, wExtra);  // dmDriverExtra
    LE_WriteWord(image.data() + 220, wDataVersion);
    LE_WriteWord(image.data() + 222, wDriverVersion);
    const char16_t name[] = u"ZQ Upgrade Printer";
    for (DWORD i = 0; name[i] != 0; ++i) LE_WriteWord(image.data() + 224 + 2 * i, name[i]);
    return image;
  }
};

TEST_F(DevmodeConvert, Decisions) {
  UsePrinter(u"UPG31");
  const Record defaults = DefaultDevmode();
  Record output;
  Record current = defaults;
  // Seven copies set this input apart from the defaults, so a copied result and a default one
  // cannot be mistaken for each other.
  SetDm(current, SETID_COPIES, 7);
  EXPECT_EQ(Convert(current, output), UPG_COPIED);
  EXPECT_EQ(output, current);

  // Each row spoils one word of an otherwise current device mode. The version rows sit right
  // beside the current values: 0x5134 is one below 0x5135, and 0x2187 one above 0x2186.
  struct Case {
    const char* what;
    DWORD offset;
    WORD value;
  } const cases[] = {
      {"dmSize 212", 68, 212},
      {"same driver, other data version", 220, 0x5134},
      {"a newer driver", 222, 0x2187},
      {"another model", 224, 'X'},
      {"a private part below 69 bytes", 70, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record input = current;
    LE_WriteWord(input.data() + c.offset, c.value);
    // The block shrinks along with its claim, so the row tests the minimum private size and not a
    // mismatch between claim and block.
    if (c.offset == 70) input.resize(220 + 24);
    EXPECT_EQ(Convert(input, output), UPG_DEFAULTS);
    EXPECT_EQ(output, defaults);
  }
  // The model name compares without case.
  Record lower = current;
  LE_WriteWord(lower.data() + 224, 'z');
  EXPECT_EQ(Convert(lower, output), UPG_COPIED);
}

// Three fix-ups are told apart here: 350 goes back to its default when it is 0, the colour submode
// 9 survives for class 0x30 but is reset for class 0x20, and both version words are raised to the
// current ones.
TEST_F(DevmodeConvert, A5040DevmodeIsMigrated) {
  for (const char16_t* fixture : {u"UPG31", u"UPG21"}) {
    const bool class20 = std::u16string(fixture) == u"UPG21";
    SCOPED_TRACE(class20 ? "class 0x20" : "class 0x30");
    UsePrinter(fixture);
    Record defaults = DefaultDevmode();
    Record input = defaults;
    SetDm(input, SETID_COPIES, 7);
    SetDm(input, 350, 0);
    SetDm(input, SETID_COLOR_SUBMODE, 9);
    LE_WriteWord(input.data() + 220, 0x5040);
    LE_WriteWord(input.data() + 222, kDcOlderDriver);
    Record output;
    ASSERT_EQ(Convert(input, output), UPG_MIGRATED);
    EXPECT_EQ(Dm(output, SETID_COPIES), 7u);
    EXPECT_EQ(Dm(output, 350), Dm(defaults, 350));
    EXPECT_EQ(Dm(output, 257), 0x5135u);
    EXPECT_EQ(Dm(output, 258), 0x2186u);
    EXPECT_EQ(Dm(output, SETID_COLOR_SUBMODE), class20 ? Dm(defaults, SETID_COLOR_SUBMODE) : 9u);
  }
}

TEST_F(DevmodeConvert, AnOld4004ImageIsRebuiltAndMovesSettingsIntoNDev) {
  UsePrinter(u"UPG31");
  // The printer record itself is current; only the device mode is old. Its settings 5651 and 5653
  // are the source of the values that end up in 456 and 1859.
  Record stored = Stored(0x2186, 0x5135, CurrentCode());
  Set(stored, 5651, 3);   // moves to 456
  Set(stored, 5653, 1);   // moves to 1859
  StoreRecord(stored);
  // The printer's block as stored before, with a fax list of two entries.
  const std::vector<BYTE> fax = MakeFaxList(2);
  // The block lies behind the device mode in the settings buffer, hence the offset in the save
  // below. Saving it with a fax list first lets the test show that the conversion, which rewrites
  // the block, keeps that list.
  Record before = Buffer();
  ASSERT_TRUE(PRND_SaveSettingsBlocks(hPrinter, context, nullptr, PRND_STORE_PRINTER_DATA, fax.data(),
                                      static_cast<WORD>(fax.size()), before.data() + DMA_DEVMODE_SIZE, nullptr, 0));
  // 220 + 4700 gives 4,920 bytes, so the word at 4918, read for 387, is the very last one of the
  // image.
  Record image = OldImage(4700, 0x4004, 0x1900);
  LE_WriteWord(image.data() + 86, 4);             // dmCopies
  LE_WriteDword(image.data() + 304, 1);           // collate
  LE_WriteWord(image.data() + 312, 12);           // 444's old value: 15
  LE_WriteDword(image.data() + 1348, 1);          // 446 = 2
  LE_WriteWord(image.data() + 1352, 50);          // old copies: 323 capped at 20
  LE_WriteWord(image.data() + 4918, 5);           // 387
  Record output;
  ASSERT_EQ(Convert(image, output), UPG_MIGRATED);
  EXPECT_EQ(Dm(output, SETID_COPIES), 4u);
  EXPECT_EQ(Dm(output, SETID_COLLATE), 1u);
  EXPECT_EQ(Dm(output, 444), 15u);
  EXPECT_EQ(Dm(output, 446), 2u);
  EXPECT_EQ(Dm(output, 323), 20u);
  EXPECT_EQ(Dm(output, 387), 5u);
  EXPECT_EQ(Dm(output, 456), 3u);
  EXPECT_EQ(Dm(output, 257), 0x5135u);
  // 456 belongs to the device mode and was read from the output, but 1859 belongs to the printer's
  // stored block, so it has to be loaded back from the printer.
  Record block(PRND_EXTENSION_BLOCK_SIZE, 0);
  BYTE* faxList = nullptr;
  ASSERT_TRUE(PRND_LoadSettingsBlocks(hPrinter, context, nullptr, PRND_STORE_PRINTER_DATA, &faxList, block.data(),
                                      nullptr, nullptr));
  ASSERT_NE(faxList, nullptr) << "the fax list stored with the block stays with it";
  EXPECT_EQ(0, std::memcmp(faxList, fax.data(), fax.size()));
  GlobalFree(faxList);
  // The loaded block goes to its usual place behind a zeroed device mode, because the data manager
  // finds 1859 by its position in the whole buffer.
  Record buffer(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::memcpy(buffer.data() + DMA_DEVMODE_SIZE, block.data(), block.size());
  EXPECT_EQ(Dm(buffer, 1859), 1u);
  // Without administrator access the printer's block cannot be written.
  UsePrinter(u"UPG31", PRINTER_ACCESS_USE, true);
  EXPECT_EQ(Convert(image, output), UPG_DEFAULTS);
}

// The values at 324 and 326 are rounded to the nearest ten with halves going up: 44 gives 40 and
// 45 gives 50. At 344, 1 stands for 150.
TEST_F(DevmodeConvert, KindOneConversions) {
  UsePrinter(u"UPG31");
  Record image = OldImage(1220, 0x3000, 0x1000);
  LE_WriteWord(image.data() + 344, 1);   // 348 = 150
  LE_WriteWord(image.data() + 324, 44);  // 268 to tens
  LE_WriteWord(image.data() + 326, 45);  // 269
  LE_WriteWord(image.data() + 1364, 6);  // 324
  LE_WriteWord(image.data() + 346, 3);   // 390 = 0
  Record output;
  ASSERT_EQ(Convert(image, output), UPG_MIGRATED);
  EXPECT_EQ(Dm(output, 348), 150u);
  EXPECT_EQ(Dm(output, 268), 40u);
  EXPECT_EQ(Dm(output, 269), 50u);
  EXPECT_EQ(Dm(output, 324), 10u);
  EXPECT_EQ(Dm(output, 390), 0u);
  // Any other value at 344 fails the step.
  LE_WriteWord(image.data() + 344, 2);
  EXPECT_EQ(Convert(image, output), UPG_DEFAULTS);
  // One refused value discards the whole migration: the settings already converted from this image
  // must not show up in the output.
  EXPECT_EQ(output, DefaultDevmode());
}

TEST_F(DevmodeConvert, DevmodesShorterThanTheyClaimGetTheDefaults) {
  UsePrinter(u"UPG31");
  const Record defaults = DefaultDevmode();
  Record output;
  // This image is as long as it claims, 1,220 bytes, but the 0x4004 layout has fields far beyond
  // that, such as 387 at 4918.
  EXPECT_EQ(Convert(OldImage(1000, 0x4004, 0x1900), output), UPG_DEFAULTS);
  EXPECT_EQ(output, defaults);
  // 320 bytes match the claimed 220 + 100, and 100 passes the minimum of 69, yet the current
  // layout needs 1,568. The current driver version would lead to a copy and the older one to a
  // migration, so both paths have to check the length.
  for (WORD driver : {WORD{0x2186}, kDcOlderDriver}) {
    Record shortOne(defaults.begin(), defaults.begin() + 320);
    LE_WriteWord(shortOne.data() + 70, 100);
    LE_WriteWord(shortOne.data() + 222, driver);
    EXPECT_EQ(Convert(shortOne, output), UPG_DEFAULTS) << driver;
  }
}

TEST_F(DevmodeConvert, TheWorker) {
  UsePrinter(u"UPG31");
  const Record defaults = DefaultDevmode();
  Record output(DMA_DEVMODE_SIZE, 0);
  SetLastError(0);
  // The last argument is the mode: 1 converts the given device mode, 4 asks for the driver
  // default, and 2 is refused with -2. A missing size pointer is refused too, while a size too
  // small gives -1 and reports the bytes needed.
  EXPECT_EQ(UIDRV_ConvertDevMode(W(kUpgPrinterName), context, defaults.data(), output.data(), nullptr, 1), -2);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD size = 100;
  EXPECT_EQ(UIDRV_ConvertDevMode(W(kUpgPrinterName), context, defaults.data(), output.data(), &size, 1), -1);
  EXPECT_EQ(size, 1568u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  Record migrated = defaults;
  LE_WriteWord(migrated.data() + 222, kDcOlderDriver);
  Record foreign = defaults;
  LE_WriteWord(foreign.data() + 68, 212);
  // The worker's answers lie one above those of the conversion: UPG_MIGRATED 0 becomes 1,
  // UPG_COPIED 1 becomes 2 and UPG_DEFAULTS 2 becomes 3.
  for (const auto& [input, answer] : {std::pair<const Record*, INT>{&migrated, 1}, {&defaults, 2}, {&foreign, 3}}) {
    // Set again in each round, because the call overwrites it with the 1,568 bytes it used.
    size = 2000;
    EXPECT_EQ(UIDRV_ConvertDevMode(W(kUpgPrinterName), context, input->data(), output.data(), &size, 1), answer);
    EXPECT_EQ(size, 1568u);
  }
  EXPECT_EQ(UIDRV_ConvertDevMode(W(kUpgPrinterName), context, defaults.data(), output.data(), &size, 2), -2);
  EXPECT_EQ(UIDRV_ConvertDevMode(W(kUpgPrinterName), nullptr, defaults.data(), output.data(), &size, 1), -2);
}

// The driver default runs on the package's database, whose papers give the
// form name.
TEST_F(DevmodeConvert, TheWorkersDriverDefault) {
  UsePrinter(u"L:\\ZQM5530P.DDD");
  Record expected = DefaultDevmode();
  Record output(DMA_DEVMODE_SIZE, 0);
  DWORD size = 1568;
  // Mode 4 takes no input device mode, and a size of exactly 1,568 is enough.
  EXPECT_EQ(UIDRV_ConvertDevMode(W(kUpgPrinterName), context, nullptr, output.data(), &size, 4), 3);
  EXPECT_NE(LE_ReadWord(output.data() + 102), 0) << "dmFormName is set";
  EXPECT_EQ(Dm(output, SETID_PAPER_SIZE), Dm(expected, SETID_PAPER_SIZE));
  // Zeroed so that the dmSize of 220 checked below can only come from the failing call.
  output.assign(DMA_DEVMODE_SIZE, 0);
  EXPECT_EQ(UIDRV_ConvertDevMode(W(u"Nope"), context, nullptr, output.data(), &size, 4), -2);
  EXPECT_EQ(Dm(output, SETID_DM_SIZE), 220u) << "the defaults still reach the output";
}

TEST_F(DevmodeConvert, ThePrintersDefaultDevmode) {
  // Written before UsePrinter, so the enforced setting is in place when the printer and its
  // context are set up.
  driver_env::WriteText(driver_env::DriverFile(u"UPG31.cfg"), "[default]\r\nColorMode.enforced=gray\r\n");
  UsePrinter(u"UPG31");
  Record output(DMA_DEVMODE_SIZE, 0);
  DWORD size = DMA_DEVMODE_SIZE;
  BOOL ok = FALSE;
  PRINTER_INFO_2W* info = DEVM_LoadPrinterDevmode(hPrinter, context, output.data(), &size, &ok);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(ok);
  // The returned structure points at the caller's buffer for its device mode, so freeing it leaves
  // the output intact.
  EXPECT_EQ(static_cast<void*>(info->pDevMode), static_cast<void*>(output.data()));
  EXPECT_EQ(Dm(output, SETID_COLOR_MODE), 1u) << "the enforced override";
  GlobalFree(info);
  EXPECT_EQ(DEVM_LoadPrinterDevmode(nullptr, context, output.data(), &size, &ok), nullptr);
  // ok still held TRUE from the first call, so this shows that the failing call clears it.
  EXPECT_FALSE(ok);
}

}  // namespace

namespace {

class SettingsBufferConvert : public DevmodeConvert {};

TEST_F(SettingsBufferConvert, CopiedMigratedShortAndForeign) {
  UsePrinter(u"UPG31");
  Record stored = Buffer();
  LPCWSTR share = W(u"Share");
  // 12 is the text's size in bytes with its terminator: six characters of two bytes. The data
  // manager takes the address of the text pointer, not the text itself.
  ASSERT_EQ(DMAC_SetValue(1831, stored.data(), printer.data(), DMA_TYPE_TEXT, 12, &share), DMA_OK);
  Record output(DMA_SETTINGS_BUFFER_SIZE, 0xEE);
  // Current: the stored block as it is.
  EXPECT_EQ(UPG_ConvertSettingsBuffer(hPrinter, stored.data(), static_cast<DWORD>(stored.size()), output.data()),
            UPG_COPIED);
  EXPECT_EQ(output, stored);
  // Older driver: the stored bytes over the defaults, the block's version reset.
  Record older = stored;
  LE_WriteWord(older.data() + 222, kDcOlderDriver);
  // 1793 is the block's own version, separate from the device mode's words at 220 and 222; it is
  // lowered so that its reset can be seen.
  SetDm(older, 1793, 0x5000);
  EXPECT_EQ(UPG_ConvertSettingsBuffer(hPrinter, older.data(), static_cast<DWORD>(older.size()), output.data()),
            UPG_MIGRATED);
  EXPECT_EQ(Dm(output, 1793), 0x5135u);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // Read directly and not through Dm, since the value is a pointer to the text.
  ASSERT_EQ(DMAC_GetValue(1831, output.data(), printer.data(), &type, &size, &value), DMA_OK);
  EXPECT_EQ(WText(reinterpret_cast<LPCWSTR>(value)), WText(W(u"Share")));
  // Only what was stored after the device mode is taken; the rest are defaults.
  Record defaults = Buffer();
  Record brief(older.begin(), older.begin() + DMA_DEVMODE_SIZE + 10);
  EXPECT_EQ(UPG_ConvertSettingsBuffer(hPrinter, brief.data(), static_cast<DWORD>(brief.size()), output.data()),
            UPG_MIGRATED);
  EXPECT_EQ(0, std::memcmp(output.data() + DMA_DEVMODE_SIZE + 10, defaults.data() + DMA_DEVMODE_SIZE + 10,
                           DMA_EXTENSION_SIZE - 10));
  // A favourite shorter than its device mode: the defaults, no underflow.
  Record shortOne(stored.begin(), stored.begin() + 1000);
  // 1,000 bytes do not even cover the 1,568 of the device mode, so subtracting that from the size
  // to get the block's length would wrap around.
  EXPECT_EQ(UPG_ConvertSettingsBuffer(hPrinter, shortOne.data(), 1000, output.data()), UPG_DEFAULTS);
  EXPECT_EQ(output, defaults);
  EXPECT_EQ(UPG_ConvertSettingsBuffer(nullptr, stored.data(), 5456, output.data()), UPG_FAILED);
}

}  // namespace

namespace {

class StapleFixUp : public DevmodeConvert {};

// Below 0x5040, with capability 45, the staple settings follow 321 and 1328.
TEST_F(StapleFixUp, Table) {
  // Where changed is false, the zeros for 320, 448 and 465 are only fillers and are not compared;
  // those rows check 320 and 448 against the input instead. 1328 is compared in every row.
  const struct {
    const char* what;
    const char16_t* fixture;
    WORD dataVersion;
    DWORD mode;    // 321
    DWORD staple;  // 1328
    DWORD expected1328, expected320, expected448, expected465;
    bool changed;  // 320, 448 and 465 set
  } cases[] = {
      {"mode not 2: 1328 cleared", u"UPG45", 0x5010, 1, 1, 0, 0, 0, 0, false},
      {"mode 2 with 1328: staple settings", u"UPG45", 0x5010, 2, 1, 0, 11, 5, 2, true},
      {"mode 2 without 1328: untouched", u"UPG45", 0x5010, 2, 0, 0, 0, 0, 0, false},
      {"from 0x5040 on: untouched", u"UPG45", 0x5040, 1, 1, 1, 0, 0, 0, false},
      {"without the capability: untouched", u"UPG31", 0x5010, 1, 1, 1, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UsePrinter(c.fixture);
    Record defaults = DefaultDevmode();
    Record input = defaults;
    SetDm(input, 321, c.mode);
    SetDm(input, 1328, c.staple);
    LE_WriteWord(input.data() + 220, c.dataVersion);
    LE_WriteWord(input.data() + 222, kDcOlderDriver);
    Record output;
    ASSERT_EQ(Convert(input, output), UPG_MIGRATED);
    EXPECT_EQ(Dm(output, 1328), c.expected1328);
    if (c.changed) {
      EXPECT_EQ(Dm(output, SETID_STAPLE), c.expected320);
      EXPECT_EQ(Dm(output, 448), c.expected448);
      EXPECT_EQ(Dm(output, 465), c.expected465);
    } else {
      EXPECT_EQ(Dm(output, SETID_STAPLE), Dm(input, SETID_STAPLE));
      EXPECT_EQ(Dm(output, 448), Dm(input, 448));
    }
  }
}

}  // namespace

namespace {

class OldLayoutSteps : public DevmodeConvert {};

// One little-endian value put into an old image at a byte offset from its start, before the
// conversion runs.
struct RawWrite {
  DWORD offset;
  DWORD width;  // 1, 2 or 4 bytes
  DWORD value;
};

// The expected pairs hold a setting number and the value Dm must read from the migrated output.
struct StepCase {
  const char* what;
  WORD dataVersion;
  std::vector<RawWrite> old;
  std::vector<std::pair<WORD, DWORD>> expected;
};

// Kind-1 value conversions and the finishing steps of both kinds, each on an
// old image (offsets as documented) that the whole walk fits in.
TEST_F(OldLayoutSteps, ConversionsAndFinishing) {
  // Rows from 0x0100 to 0x3000 also set 344 to 1 or 8, giving 150 or 200 for 348, because a value
  // the conversion does not know there would fail the step and hide the result under test. The two
  // last rows mark a boundary: bit 9 of 288 (0x200) gives 446 = 2 at 0x5001 but leaves it 0 at
  // 0x5002.
  const StepCase cases[] = {
      {"0x0100: edge 0 gives 1", 0x0100, {{344, 2, 8}, {308, 2, 0}}, {{295, 1}, {348, 200}}},
      {"0x0100: edge 2 gives 2", 0x0100, {{344, 2, 8}, {308, 2, 2}}, {{295, 2}}},
      {"0x0100: edge 5 gives 4", 0x0100, {{344, 2, 8}, {308, 2, 5}}, {{295, 4}}},
      {"0x0100: edge 9 gives 1", 0x0100, {{344, 2, 8}, {308, 2, 9}}, {{295, 1}}},
      {"0x0100: colour 2 gives 270 = 0", 0x0100, {{344, 2, 1}, {342, 2, 2}}, {{270, 0}}},
      {"0x2000: 1014 zero", 0x2000, {{344, 2, 1}, {1014, 2, 0}}, {{296, 514}, {321, 0}}},
      {"0x2000: 1014 set", 0x2000, {{344, 2, 1}, {1014, 2, 7}}, {{296, 7}, {321, 1}}},
      {"0x3000: gloss 5 gives 0, word 316 gives 331", 0x3000, {{344, 2, 1}, {346, 2, 5}, {316, 4, 9}},
       {{390, 0}, {331, 1}, {291, 0}}},
      {"0x3000: gloss 4 kept", 0x3000, {{344, 2, 1}, {346, 2, 4}}, {{390, 4}, {331, 0}}},
      {"0x4001: source 263 becomes 15", 0x4001, {{88, 2, 263}}, {{SETID_DEFAULT_SOURCE, 15}}},
      {"0x4002: colour 3 gives 0", 0x4002, {{342, 2, 3}, {1332, 4, 1}}, {{270, 0}, {1289, 0}}},
      {"collate from its old word", 0x4004, {{304, 4, 0}}, {{SETID_COLLATE, 0}}},
      {"copies up to 20 kept", 0x4004, {{1352, 2, 20}, {1348, 4, 0}}, {{446, 0}}},
      {"444: 19 gives 1", 0x4004, {{312, 2, 19}}, {{444, 1}}},
      {"444: 15 gives 2", 0x4004, {{312, 2, 15}}, {{444, 2}}},
      {"kind 2: bit 9 of 288, copies at 1203, 444 at 304", 0x5001,
       {{288, 4, 0x200}, {1203, 1, 30}, {304, 2, 18}}, {{446, 2}, {323, 20}, {444, 17}}},
      {"kind 2 from 0x5002: no finishing", 0x5002, {{288, 4, 0x200}, {2622, 1, 0}}, {{446, 0}}},
  };
  UsePrinter(u"UPG31");
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh zeroed image for each row keeps the raw writes of one case out of the next. Its
    // 4,920 bytes hold the largest layout walked, and driver version 0x1000 makes each row a
    // migration.
    Record image = OldImage(4700, c.dataVersion, 0x1000);
    for (const RawWrite& w : c.old) LE_WriteBytes(image.data() + w.offset, w.value, w.width);
    Record output;
    ASSERT_EQ(Convert(image, output), UPG_MIGRATED);
    for (const auto& [id, value] : c.expected) EXPECT_EQ(Dm(output, id), value) << id;
  }
}

}  // namespace
