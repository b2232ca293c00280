// A sheet's life through the sheet callback: what INIT makes (kind,
// permission, paper list, pages, slot table), the title header, what DESTROY
// frees, every failure while the sheet is made, and what the creation reads
// (custom paper sizes, the extension block's store).
#include <gtest/gtest.h>

#include <cstring>

#include "dm_client.h"
#include "page_engine/slot_table.h"
#include "paper/paper_list.h"
#include "property_sheets_env.h"
#include "setting_names.h"
#include "stores/settings_blocks.h"
#include "utilities.h"

namespace ui_entry_test {
namespace {

class SheetLifecycle : public PropertySheetsEnv {
 protected:
  // INIT through the stand-in: the callback's answer and its SheetData.
  LONG Init(FakeCompstui& fake, PROPSHEETUI_INFO& info, INT sheetType, LPARAM header) {
    info = fake.Info(header);
    info.Reason = PROPSHEETUI_REASON_INIT;
    return UIDRV_SheetCallback(sheetType, &info, header);
  }

  LONG Destroy(FakeCompstui& fake, PROPSHEETUI_INFO& info, INT sheetType) {
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    const LONG answer = UIDRV_SheetCallback(sheetType, &info, 0);
    fake.DestroyPages();
    return answer;
  }

  // A document sheet's INIT with `function` failing at call n (and after,
  // when asked): its answer; a sheet made is destroyed again, and either way
  // the counters are back at `before`.
  LONG InitFailing(const char* function, unsigned n, bool andAfter, LPARAM header, const SheetCounters& before) {
    pt::FailNthCall(function, n, andAfter);
    FakeCompstui fake;
    PROPSHEETUI_INFO info{};
    const LONG answer = Init(fake, info, UIDRV_SHEET_DOCUMENT, header);
    pt::ClearFailures();
    if (answer == 1) {
      EXPECT_EQ(Destroy(fake, info, UIDRV_SHEET_DOCUMENT), 1);
    } else {
      EXPECT_EQ(answer, -1) << function << " call " << n;
      EXPECT_EQ(info.UserData, 0u) << function << " call " << n;
      fake.DestroyPages();
    }
    EXPECT_EQ(SheetCounters::Now(), before) << function << " call " << n;
    return answer;
  }

  // How many calls of `function` INIT makes: the sheet is made only when
  // the failures start past them.
  unsigned CallsOfInit(const char* function, LPARAM header, const SheetCounters& before) {
    unsigned low = 0, high = 1;
    while (InitFailing(function, high, true, header, before) != 1) {
      low = high;
      high *= 2;
      if (high >= 1u << 20) {
        ADD_FAILURE() << function << " fails INIT at any count";
        return 0;
      }
    }
    while (high - low > 1) {
      const unsigned middle = (low + high) / 2;
      (InitFailing(function, middle, true, header, before) == 1 ? high : low) = middle;
    }
    return high - 1;
  }

  // INIT with each of those calls failing alone (an even spread of them and
  // the last ten when there are many): how many failed the sheet.
  unsigned FailuresOfInit(const char* function, unsigned calls, LPARAM header, const SheetCounters& before) {
    std::vector<unsigned> ns;
    const unsigned stride = calls <= 60 ? 1 : calls / 40;
    for (unsigned n = 1; n <= calls; n += stride) ns.push_back(n);
    for (unsigned n = calls > 10 ? calls - 9 : 1; n <= calls; ++n) ns.push_back(n);
    unsigned failures = 0;
    for (unsigned n : ns) failures += InitFailing(function, n, false, header, before) == -1 ? 1 : 0;
    return failures;
  }
};

TEST_F(SheetLifecycle, InitMakesTheSheetAndDestroyFreesAllOfIt) {
  struct Case {
    const char* name;
    INT type;
    DWORD fMode;
    WORD deviceFlags;
    SHORT kind;
    DWORD permission;
  };
  const Case cases[] = {
      {"application document", UIDRV_SHEET_DOCUMENT, DM_COPY | DM_PROMPT, 0, PG_SHEET_DOCUMENT, 1},
      {"user default", UIDRV_SHEET_DOCUMENT, DM_COPY | DM_PROMPT | DM_USER_DEFAULT, 0, PG_SHEET_USER_DEFAULT, 1},
      {"document without permission", UIDRV_SHEET_DOCUMENT, DM_COPY | DM_NOPERMISSION, 0, PG_SHEET_DOCUMENT, 0},
      {"device", UIDRV_SHEET_DEVICE, 0, 0, PG_SHEET_DEVICE, 1},
      {"device without permission", UIDRV_SHEET_DEVICE, 0, DPS_NOPERMISSION, PG_SHEET_DEVICE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DOCUMENTPROPERTYHEADER document = DocumentHeader(c.fMode);
    DEVICEPROPERTYHEADER device{sizeof device, c.deviceFlags, handle, const_cast<LPWSTR>(W(kPrinterName))};
    const LPARAM header = c.type == UIDRV_SHEET_DOCUMENT ? reinterpret_cast<LPARAM>(&document)
                                                         : reinterpret_cast<LPARAM>(&device);
    const SheetCounters before = SheetCounters::Now();
    FakeCompstui fake;
    PROPSHEETUI_INFO info{};
    ASSERT_EQ(Init(fake, info, c.type, header), 1);
    EXPECT_EQ(info.Result, 0u);
    auto* data = reinterpret_cast<SheetData*>(info.UserData);
    ASSERT_NE(data, nullptr);
    SheetState* state = data->pState;
    EXPECT_EQ(state->nSheetKind, c.kind);
    EXPECT_EQ(state->dwPermission, c.permission);
    EXPECT_EQ(state->hPrinter, handle);
    EXPECT_EQ(WText(state->pszPrinterName), WText(W(kPrinterName)));
    EXPECT_EQ(WText(state->pszRegistryBase), WText(u"Software\\Corvane\\ZQ KBN Printer Driver\\"));
    ASSERT_NE(state->pModelContext, nullptr);
    EXPECT_EQ(state->pfnSheetCallback, reinterpret_cast<LPVOID>(&FakeCompstui::Function));
    EXPECT_EQ(state->hSheetCallback, info.hComPropSheet);
    ASSERT_NE(state->pSlotTable, nullptr);
    // Every page of the sheet's list was added, and the state keeps their handles in order.
    ASSERT_FALSE(fake.pages.empty());
    const auto* handles = static_cast<const HPROPSHEETPAGE*>(state->phPages);
    ASSERT_NE(handles, nullptr);
    for (std::size_t i = 0; i < fake.pages.size(); ++i) EXPECT_EQ(handles[i], fake.pages[i]) << i;
    // The title header.
    PROPSHEETUI_INFO_HEADER title{};
    title.cbSize = sizeof title;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(UIDRV_SheetCallback(c.type, &info, reinterpret_cast<LPARAM>(&title)), 1);
    EXPECT_EQ(title.Flags, PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW);
    EXPECT_EQ(WText(title.pTitle), WText(W(kPrinterName)));
    EXPECT_EQ(title.hInst, reinterpret_cast<HINSTANCE>(UTIL_ResourceModule()));
    EXPECT_EQ(title.IconID, 64082u);
    EXPECT_NE(FindResourceW(UTIL_ResourceModule(), MAKEINTRESOURCEW(64082), RT_GROUP_ICON), nullptr);
    // SET_RESULT is the export's; other reasons are not known.
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(UIDRV_SheetCallback(c.type, &info, 0), 0);
    info.Reason = PROPSHEETUI_REASON_GET_ICON;
    EXPECT_EQ(UIDRV_SheetCallback(c.type, &info, 0), -1);
    EXPECT_EQ(Destroy(fake, info, c.type), 1);
    EXPECT_EQ(info.UserData, 0u);
    EXPECT_EQ(SheetCounters::Now(), before);
  }
}

// The pages go to the sheet as the property-sheet interface wants them: a
// refused or uncreatable page fails the sheet, and a failure of any
// allocation, printer-data read or form lookup while it is made leaves
// nothing behind.
TEST_F(SheetLifecycle, EveryFailureWhileTheSheetIsMadeAnswersMinusOneAndLeavesNothing) {
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_COPY | DM_PROMPT);
  const LPARAM header = reinterpret_cast<LPARAM>(&document);
  const SheetCounters before = SheetCounters::Now();
  {
    SCOPED_TRACE("a refused page");
    FakeCompstui fake;
    fake.refuseAt = 2;
    PROPSHEETUI_INFO info{};
    EXPECT_EQ(Init(fake, info, UIDRV_SHEET_DOCUMENT, header), -1);
    EXPECT_EQ(info.UserData, 0u);
    EXPECT_EQ(fake.pages.size(), 1u);  // the first stays the sheet's
    fake.DestroyPages();
    EXPECT_EQ(SheetCounters::Now(), before);
  }
  // The model database of the state's context, the pages, and memory.
  for (const char* function : {"CreateFileW", "CreatePropertySheetPageW", "GlobalAlloc"}) {
    SCOPED_TRACE(function);
    const unsigned calls = CallsOfInit(function, header, before);
    ASSERT_GT(calls, 0u);
    EXPECT_GT(FailuresOfInit(function, calls, header, before), 0u);
    if (HasFatalFailure()) return;
  }
}

// With the form-database mode on and the paper-list switch set, the document
// sheet builds its paper list from the spooler's forms at INIT and keeps it
// while it lives; a failing enumeration of the forms there fails the sheet
// and leaves nothing behind.
TEST_F(SheetLifecycle, ThePaperListOfTheFormDatabaseModeIsMadeAtInitAndItsFailureFailsTheSheet) {
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_COPY | DM_PROMPT);
  const LPARAM header = reinterpret_cast<LPARAM>(&document);
  const SheetCounters listOff = SheetCounters::Now();
  const unsigned callsWithout = CallsOfInit("EnumFormsW", header, listOff);
  EXPECT_EQ(FailuresOfInit("EnumFormsW", callsWithout, header, listOff), 0u)
      << "without the list no enumeration of the forms is needed";

  driver_env::WriteText(driver_env::DriverFile(u"ZQM5530P.cfg"), "[DME,1]\r\nformdb.mode=1\r\n");
  StorePrinterSetting(SETID_PAPER_LIST_SWITCH, 1);
  UIDRV_FreeSheet(UIDRV_CreateSheet(handle, nullptr, 0));
  const SheetCounters before = SheetCounters::Now();
  {
    FakeCompstui fake;
    PROPSHEETUI_INFO info{};
    ASSERT_EQ(Init(fake, info, UIDRV_SHEET_DOCUMENT, header), 1);
    const auto* data = reinterpret_cast<SheetData*>(info.UserData);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(PAPER_HasPaperList(data->pState->pModelContext));
    EXPECT_EQ(Destroy(fake, info, UIDRV_SHEET_DOCUMENT), 1);
    EXPECT_EQ(SheetCounters::Now(), before);
  }
  const unsigned calls = CallsOfInit("EnumFormsW", header, before);
  EXPECT_GT(calls, callsWithout) << "the list enumerates the forms";
  EXPECT_GT(FailuresOfInit("EnumFormsW", calls, header, before), 0u);
}

TEST_F(SheetLifecycle, CustomSlotsTakeTheSpoolersFormSizesElseA4) {
  WCHAR name[64] = {};
  ASSERT_TRUE(PAPER_GetCustomPaperName(3, name));
  FORM_INFO_1W form{};
  form.Flags = FORM_USER;
  form.pName = name;
  form.Size = {123400, 234500};
  form.ImageableArea = {0, 0, 123400, 234500};
  ASSERT_TRUE(AddFormW(handle, 1, reinterpret_cast<LPBYTE>(&form)));
  SheetData* data = UIDRV_CreateSheet(handle, nullptr, 0);
  ASSERT_NE(data, nullptr);
  for (WORD slot = 0; slot < UIDRV_CUSTOM_SLOTS; ++slot) {
    const bool named = slot == 3;
    EXPECT_EQ(Number(UIDRV_SET_CUSTOM_WIDTH + slot, data->current.pSettings, data->current.pPrinterSettings),
              named ? 1234 : 2100)
        << slot;
    EXPECT_EQ(Number(UIDRV_SET_CUSTOM_LENGTH + slot, data->current.pSettings, data->current.pPrinterSettings),
              named ? 2345 : 2970)
        << slot;
  }
  // The work context is closed before the sheet shows.
  EXPECT_EQ(data->pState->pModelContext, nullptr);
  UIDRV_FreeSheet(data);
}

// The extension block comes from the exchange file the settings name, else
// from the store setting 439 selects, else the model's defaults.
TEST_F(SheetLifecycle, TheExtensionBlockComesFromWhereTheSettingsKeepIt) {
  BYTE defaults[DMA_EXTENSION_SIZE] = {};
  ASSERT_TRUE(PRND_GetDefaultExtensionBlock(handle, defaults));
  BYTE fromFile[DMA_EXTENSION_SIZE];
  std::memcpy(fromFile, defaults, sizeof fromFile);
  fromFile[100] ^= 0x5A;
  BYTE fromStore[DMA_EXTENSION_SIZE];
  std::memcpy(fromStore, defaults, sizeof fromStore);
  fromStore[200] ^= 0xA5;
  const WText path = WText(u"C:\\exchange.zqf");
  struct Case {
    const char* name;
    bool fileHolds;      // the file is an exchange file with fromFile
    bool printerStore;   // printer data "N_Dev" holds fromStore
    const BYTE* expected;
    bool pathKept;
  };
  const Case cases[] = {
      {"the file", true, true, fromFile, true},
      {"a file that fails: the printer's store", false, true, fromStore, false},
      {"nothing stored: the model's defaults", false, false, defaults, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::ResetRegistry();
    UsePrinterOf(kDefaultDatabase);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    if (c.fileHolds) {
      ASSERT_TRUE(PRND_WriteExchangeFile(path.c_str(), fromFile, nullptr, 0, nullptr, 0));
    }
    if (c.printerStore) {
      ASSERT_TRUE(PRND_SaveSettingsBlocks(handle, context, nullptr, PRND_STORE_PRINTER_DATA, nullptr, 0, fromStore,
                                          nullptr, 0));
    }
    // The application's device mode names the file.
    SheetData* base = UIDRV_CreateSheet(handle, nullptr, 0);
    ASSERT_NE(base, nullptr);
    std::vector<BYTE> app(static_cast<const BYTE*>(base->current.pSettings),
                          static_cast<const BYTE*>(base->current.pSettings) + DMA_DEVMODE_SIZE);
    UIDRV_FreeSheet(base);
    const WCHAR* text = path.c_str();
    std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
    ASSERT_EQ(DMAC_SetValue(UIDRV_SET_EXCHANGE_FILE, app.data(), printerSettings.data(), DMA_TYPE_TEXT,
                            (lstrlenW(text) + 1) * 2, &text),
              DMA_OK);
    const BYTE printerData = 0;
    ASSERT_EQ(DMAC_SetValue(UIDRV_SET_PER_USER_STORE, app.data(), printerSettings.data(), DMA_TYPE_BYTE, 1,
                            &printerData),
              DMA_OK);
    SheetData* data = UIDRV_CreateSheet(handle, reinterpret_cast<const DEVMODEW*>(app.data()), DM_COPY);
    ASSERT_NE(data, nullptr);
    const BYTE* block = static_cast<const BYTE*>(data->current.pSettings) + DMA_DEVMODE_SIZE;
    EXPECT_EQ(std::memcmp(block, c.expected, DMA_EXTENSION_SIZE), 0);
    EXPECT_EQ(TextSetting(UIDRV_SET_EXCHANGE_FILE, data->current.pSettings, data->current.pPrinterSettings),
              c.pathKept ? path : WText());
    UIDRV_FreeSheet(data);
    DeleteFileW(path.c_str());
  }
}

}  // namespace
}  // namespace ui_entry_test
