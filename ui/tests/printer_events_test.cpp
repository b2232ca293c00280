// The printer events and upgrades of the user-interface driver, as the
// spooler delivers them: what each leaves in the printer's data and forms,
// and that the renderer then prints on every paper of the model.
#include <gtest/gtest.h>
#include <platform/testing_engine.h>

#include "entry/ui_entry.h"
#include "model_db/model_db.h"
#include "settings/event_settings_block.h"
#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

using DrvPrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
using DrvUpgradePrinterFn = BOOL(WINAPI*)(DWORD, LPBYTE);

// Every value a printer's creation may write, and the prefixes of the chunked ones.
constexpr const char16_t* kCreationValues[] = {u"SPLUserModePrinterDriver", u"PRNID", kKeyBaseValue,
                                               u"PrinterDataSize", u"N_DevSize", u"SupportJobOwnerTool",
                                               u"FontSubTableSize"};

struct EventCase {
  const char* name;
  const char16_t* database;
  INT event;  // -1: the printer is added with AddPrinterW; -2: AddPrinterConnectionW
  std::vector<const char16_t*> written;
  DWORD jobOwnerTool;
};

class PrinterEvents : public UiEntryEnv, public ::testing::WithParamInterface<EventCase> {};

TEST_P(PrinterEvents, WriteWhatTheEventOwns) {
  const EventCase& c = GetParam();
  if (c.event == -1) {
    ASSERT_NO_FATAL_FAILURE(AddPrinter(c.database));
  } else if (c.event == -2) {
    World(c.database);
    WText connection = WText(TEXT("\\\\KESTHOST\\")) + W(kPrinterName);
    ASSERT_TRUE(AddPrinterConnectionW(connection.data())) << GetLastError();
  } else {
    World(c.database);
    WText name(W(kPrinterName));
    EXPECT_TRUE(Fn<DrvPrinterEventFn>("DrvPrinterEvent")(name.data(), c.event, 0, 0));
  }
  for (const char16_t* value : kCreationValues) {
    const bool expected = std::find_if(c.written.begin(), c.written.end(), [&](const char16_t* w) {
                            return std::u16string_view(w) == value;
                          }) != c.written.end();
    EXPECT_EQ(Data(value).has_value(), expected) << reinterpret_cast<const char*>(value);
  }
  if (auto owner = Data(u"SupportJobOwnerTool")) {
    ASSERT_EQ(owner->bytes.size(), 4u);
    EXPECT_EQ(owner->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(owner->bytes[0], c.jobOwnerTool);
  }
  // Only the creation of a printer with a database adds the model's slot form.
  std::vector<BYTE> storage;
  const auto forms = Forms(storage);
  const bool slotForm = std::any_of(forms.begin(), forms.end(),
                                    [](const FORM_INFO_1W& f) { return WText(f.pName) == TEXT("Custom Paper1"); });
  EXPECT_EQ(slotForm, c.event == -1 && c.database != kMissingDatabase);
}

const std::vector<const char16_t*> kAllValues(std::begin(kCreationValues), std::end(kCreationValues));

INSTANTIATE_TEST_SUITE_P(
    Table, PrinterEvents,
    ::testing::Values(EventCase{"AddPrinter", kDefaultDatabase, -1, kAllValues, 0},
                      EventCase{"AddPrinterJobOwnerTool", kOwnerVariant, -1, kAllValues, 1},
                      EventCase{"AddPrinterWithoutDatabase", kMissingDatabase, -1, {}, 0},
                      EventCase{"AddConnection", kDefaultDatabase, -2, {u"SPLUserModePrinterDriver"}, 0},
                      EventCase{"Delete", kDefaultDatabase, PRINTER_EVENT_DELETE, {}, 0},
                      EventCase{"ConfigurationChange", kDefaultDatabase, PRINTER_EVENT_CONFIGURATION_CHANGE, {}, 0},
                      EventCase{"CacheRefresh", kDefaultDatabase, PRINTER_EVENT_CACHE_REFRESH, {}, 0},
                      EventCase{"AttributesChanged", kDefaultDatabase, PRINTER_EVENT_ATTRIBUTES_CHANGED, {}, 0}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

// The key base is the per-user store's base and the PRNID's digits; a second
// initialisation keeps the PRNID and writes the base of the one stored.
TEST_F(UiEntryEnv, InitializeKeepsThePrnIdAndBasesTheMonitorKeyOnIt) {
  ASSERT_NO_FATAL_FAILURE(AddPrinter(kDefaultDatabase));
  const std::vector<BYTE> made = PrnId();
  ASSERT_EQ(made.size(), 16u);
  EXPECT_EQ(TextOf(Data(kKeyBaseValue)), WText(W(kUserBase)) + Hex(made));
  EXPECT_EQ(Data(kKeyBaseValue)->type, static_cast<DWORD>(REG_SZ));

  std::vector<BYTE> planted(16);
  for (BYTE i = 0; i < 16; ++i) planted[i] = i;
  HANDLE printer = OpenPrinter();
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(TEXT("PRNID")), REG_BINARY, planted.data(), 16),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(printer);
  WText name(W(kPrinterName));
  EXPECT_TRUE(Fn<DrvPrinterEventFn>("DrvPrinterEvent")(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(PrnId(), planted);
  const WText base = TextOf(Data(kKeyBaseValue));
  EXPECT_EQ(base, WText(W(kUserBase)) + TEXT("000102030405060708090A0B0C0D0E0F"));
}

// Each model paper that is no built-in form becomes one printer form, sized
// and trimmed by its record; the user-defined size and built-in forms do not.
TEST_F(UiEntryEnv, InitializeAddsEachMissingPaperOnce) {
  ASSERT_NO_FATAL_FAILURE(AddPrinter(kPlainVariant));
  std::vector<BYTE> storage;
  auto forms = Forms(storage);
  ASSERT_EQ(forms.size(), pt::BuiltinFormCount() + 2);
  struct Expected {
    const WCHAR* name;
    LONG width, length;
    RECTL area;
  } expected[] = {
      // The slot at the fixed size, less the 4.2 mm margins of every paper.
      {TEXT("Custom Paper1"), 210000, 297000, {4200, 4200, 205800, 292800}},
      // The card: left 5 mm, top 6 mm, right 3 mm, bottom 7 mm.
      {TEXT("Index card 4x6"), 101600, 152400, {5000, 6000, 98600, 145400}},
  };
  for (const Expected& e : expected) {
    const auto found =
        std::find_if(forms.begin(), forms.end(), [&](const FORM_INFO_1W& f) { return WText(f.pName) == e.name; });
    ASSERT_NE(found, forms.end());
    EXPECT_EQ(found->Flags, static_cast<DWORD>(FORM_PRINTER));
    EXPECT_EQ(found->Size.cx, e.width);
    EXPECT_EQ(found->Size.cy, e.length);
    EXPECT_EQ(found->ImageableArea.left, e.area.left);
    EXPECT_EQ(found->ImageableArea.top, e.area.top);
    EXPECT_EQ(found->ImageableArea.right, e.area.right);
    EXPECT_EQ(found->ImageableArea.bottom, e.area.bottom);
  }
  // A second initialisation and an upgrade add nothing.
  WText name(W(kPrinterName));
  EXPECT_TRUE(Fn<DrvPrinterEventFn>("DrvPrinterEvent")(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  DRIVER_UPGRADE_INFO_1 upgrade{name.data(), nullptr};
  EXPECT_TRUE(Fn<DrvUpgradePrinterFn>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(&upgrade)));
  EXPECT_EQ(Forms(storage).size(), pt::BuiltinFormCount() + 2);
}

// After installation the renderer enables on every paper of the model: the
// forms it looks its papers up by exist.
TEST_F(UiEntryEnv, RendererEnablesOnEveryModelPaperAfterInstallation) {
  ASSERT_NO_FATAL_FAILURE(AddPrinter(kDefaultDatabase));
  const WORD count = DDD_GetRecordCount(context->main, DDD_REC_PAPER);
  ASSERT_GT(count, 0);
  int enabled = 0;
  for (WORD i = 1; i <= count; ++i) {
    ModelRecord* record = nullptr;
    ASSERT_EQ(DDD_ReadRecordByIndex(FALSE, context->main, context->companion, DDD_REC_PAPER, i, &record), DDD_OK);
    const WORD code = record->wId;
    const WText recordName = DDD_GetRecordName(record);
    DDD_ReleaseRecord(record);
    if (code == 256) continue;
    const WText formName = code == 262 ? WText(TEXT("Custom Paper1")) : recordName;
    kest_test::EventSettingsSpec spec;
    spec.overrides = {{7, 1}, {8, code}, {20, 600}, {15, 2}, {11, 100}, {384, 1}, {385, 120}};
    spec.texts = {{19, formName}};
    spec.printerName = W(kPrinterName);
    std::vector<BYTE> block = kest_test::BuildEventSettingsBlock(context, spec);
    ASSERT_EQ(block.size(), kest_test::kEventBlockSize) << code;
    HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(block.data()));
    EXPECT_NE(dc, nullptr) << "paper " << code << ", last error " << GetLastError();
    if (dc == nullptr) continue;
    ++enabled;
    EXPECT_GT(GetDeviceCaps(dc, PHYSICALWIDTH), 0);
    EXPECT_TRUE(DeleteDC(dc));
  }
  EXPECT_EQ(enabled, count - 1);
}

// An upgrade takes level 1 with a record of a printer it may administer.
TEST_F(UiEntryEnv, UpgradeRefusesOtherLevelsAndPrintersItMayNotAdminister) {
  pt::SpoolerDescription world = Describe(kDefaultDatabase);
  world.printers[0].refuseAdministerAccess = true;
  pt::ConfigureSpooler(world);
  WText name(W(kPrinterName));
  DRIVER_UPGRADE_INFO_1 upgrade{name.data(), nullptr};
  auto drvUpgrade = Fn<DrvUpgradePrinterFn>("DrvUpgradePrinter");
  struct Case {
    DWORD level;
    LPBYTE info;
  } refused[] = {{2, reinterpret_cast<LPBYTE>(&upgrade)}, {1, nullptr}, {1, reinterpret_cast<LPBYTE>(&upgrade)}};
  for (const Case& c : refused) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(drvUpgrade(c.level, c.info)) << c.level;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.level;
  }
  EXPECT_FALSE(Data(u"PRNID").has_value());
}

// Level 1, also as the spooler sends it when the driver is installed again,
// makes a missing PRNID and stores the settings.
TEST_F(UiEntryEnv, UpgradeMakesAMissingPrnId) {
  World(kDefaultDatabase);
  WText name(W(kPrinterName));
  DRIVER_UPGRADE_INFO_1 upgrade{name.data(), nullptr};
  EXPECT_TRUE(Fn<DrvUpgradePrinterFn>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(&upgrade)));
  EXPECT_EQ(PrnId().size(), 16u);
  EXPECT_TRUE(Data(u"PrinterDataSize").has_value());
  EXPECT_TRUE(Data(u"SupportJobOwnerTool").has_value());

  World(kDefaultDatabase);
  ASSERT_FALSE(Data(u"PRNID").has_value());
  DRIVER_INFO_3W driver{};
  WText driverName(W(kDriverName));
  driver.cVersion = 3;
  driver.pName = driverName.data();
  driver.pDriverPath = const_cast<LPWSTR>(TEXT("kestgr.dll"));
  driver.pDataFile = const_cast<LPWSTR>(W(kDefaultDatabase));
  driver.pConfigFile = const_cast<LPWSTR>(TEXT("kestui.dll"));
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(PrnId().size(), 16u);
}

// The stored settings when the caller asks for the font table alone.
TEST_F(UiEntryEnv, NotFullInitialisationWritesTheFontTableOnly) {
  World(kDefaultDatabase);
  HANDLE printer = OpenPrinter();
  ModelContext* printerContext = DDD_OpenModelContext(printer);
  ASSERT_NE(printerContext, nullptr);
  EXPECT_TRUE(UIDRV_InitStoredSettings(printer, printerContext, FALSE));
  DDD_CloseModelContext(printerContext);
  ClosePrinter(printer);
  EXPECT_EQ(DataNames().size(), 2u);  // "FontSubTableSize" and its one chunk
  EXPECT_TRUE(Data(u"FontSubTableSize").has_value());
}

}  // namespace
}  // namespace ui_entry_test
