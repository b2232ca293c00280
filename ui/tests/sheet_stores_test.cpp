// Where a confirmed sheet keeps its settings: the document sheet by the
// class of the window that owns it (an exchange file for an application,
// the per-user store for printing preferences, printer data otherwise), and
// the device sheet's save of the printer settings.
#include <gtest/gtest.h>

#include <cstring>

#include "dm_client.h"
#include "stores/chunked_data.h"
#include "stores/settings_blocks.h"
#include "stores/user_record.h"
#include "stores/user_store.h"
#include "property_sheets_env.h"
#include "upgrade/settings_upgrade.h"

namespace ui_entry_test {
namespace {

// Drives the SET_RESULT step of the document and device sheet exports without showing a sheet.
// MakeSheet builds the sheet by hand, SetResult hands it to the export as UserData, and Stored,
// KeptPart, Registered and the indexed printer data then show where the settings landed. The
// fixture's one sheet pointer is shared by the helpers, so MakeSheet must run before SetResult or
// SheetBlocks. The tests that run through several cases reset the registry for each one, so that
// nothing an earlier case stored can satisfy a later check.
constexpr BYTE kMarkA = 0x41;
constexpr BYTE kMarkB = 0x42;

class SheetStores : public PropertySheetsEnv {
 protected:
  // Owned by the fixture: MakeSheet frees the previous sheet and TearDown the last. A test that
  // frees it itself must set it to null, or it is freed twice.
  SheetData* data = nullptr;

  void TearDown() override {
    // The sheet was built on the base fixture's printer handle, so it goes before the base tears
    // down.
    UIDRV_FreeSheet(data);
    data = nullptr;
    PropertySheetsEnv::TearDown();
  }

  // A sheet as INIT leaves it, owned by `owner`.
  void MakeSheet(SHORT kind, HWND owner, DWORD permission = 1) {
    // Lets a test call this once per case without leaking the sheet before; on the first call the
    // pointer is still null.
    UIDRV_FreeSheet(data);
    data = UIDRV_CreateSheet(handle, nullptr, 0);
    ASSERT_NE(data, nullptr);
    data->pState->pModelContext = DDD_OpenModelContext(handle);
    data->pState->nSheetKind = kind;
    data->pState->dwPermission = permission;
    data->hOwner = owner;
    // The sheet's extension block and TMBINFO data, told apart from the defaults.
    BYTE* block = static_cast<BYTE*>(data->current.pSettings) + DMA_DEVMODE_SIZE;
    // Flipping bits with a non-zero mask changes the byte whatever it held, where assigning a
    // fixed value could happen to match the default.
    block[300] ^= 0x3C;
    data->current.pAttached = GlobalAlloc(GPTR, 16);
    std::memset(data->current.pAttached, 0x77, 16);
    data->current.cbAttached = 16;
  }

  // SET_RESULT through an export with the stand-in's record.
  LONG SetResult(LONG (*exported)(PPROPSHEETUI_INFO, LPARAM), LPARAM header, LRESULT result,
                 PROPSHEETUI_INFO* pInfo) {
    FakeCompstui fake;
    *pInfo = fake.Info(header);
    pInfo->Reason = PROPSHEETUI_REASON_SET_RESULT;
    pInfo->UserData = reinterpret_cast<ULONG_PTR>(data);
    // A value that is neither CPSUI_OK nor CPSUI_CANCEL, so a handler that forgets to write Result
    // cannot pass.
    pInfo->Result = 0xDEAD;
    // The user's answer travels in this structure through lParam; pInfo->Result is the handler's
    // reply and is checked separately.
    SETRESULT_INFO set{sizeof set, 0, nullptr, result};
    return exported(pInfo, reinterpret_cast<LPARAM>(&set));
  }

  // The user's record stored before, with parts A and B marked.
  void StoreMarkedUserRecord() {
    // Starts from a genuine record built from the printer's settings, then overwrites the first
    // eight bytes of parts A and B. A later save that rebuilds one part and keeps the other leaves
    // just one mark.
    std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
    ASSERT_TRUE(UPG_LoadPrinterSettings(handle, printerSettings.data(), context));
    UserSettingRecord record{};
    ASSERT_TRUE(USTORE_BuildUserRecord(handle, context, printerSettings.data(), &record));
    BYTE* bytes = reinterpret_cast<BYTE*>(&record);
    std::memset(bytes + USTORE_PART_A_OFFSET, kMarkA, 8);
    std::memset(bytes + USTORE_PART_B_OFFSET, kMarkB, 8);
    ASSERT_TRUE(USTORE_SaveUserSettingInfo(handle, context, &record, USTORE_SAVE_USER));
  }

  // Which marked part the per-user record kept: 'A', 'B', 0 none, '?' unreadable.
  char KeptPart() {
    BYTE stored[USTORE_USER_RECORD_SIZE] = {};
    if (USTORE_ReadUserValue(handle, context, stored, sizeof stored, REG_BINARY, nullptr, TEXT("UserSettingInfo")) !=
        USTORE_READ_OK)
      return '?';
    const bool a = stored[USTORE_PART_A_OFFSET] == kMarkA;
    const bool b = stored[USTORE_PART_B_OFFSET] == kMarkB;
    // Both marks give '2': the record is still the one StoreMarkedUserRecord wrote, so no save has
    // replaced it since. One mark names the part a save carried over.
    return a && b ? '2' : a ? 'A' : b ? 'B' : 0;
  }

  // The block and TMBINFO data a store holds; empty when it holds none.
  std::vector<BYTE> Stored(const WCHAR* path, INT store) {
    BYTE block[DMA_EXTENSION_SIZE] = {};
    BYTE* tmb = nullptr;
    DWORD cbTmb = 0;
    // A failed load counts as an empty store. On success the TMBINFO data comes back in a buffer
    // that this method must free with GlobalFree.
    if (!PRND_LoadSettingsBlocks(handle, context, path, store, nullptr, block, &tmb, &cbTmb)) return {};
    std::vector<BYTE> bytes(block, block + sizeof block);
    if (tmb != nullptr) {
      bytes.insert(bytes.end(), tmb, tmb + cbTmb);
      GlobalFree(tmb);
    }
    return bytes;
  }

  // Joins the block and the attached data in the same order as Stored, so one comparison covers
  // both: DMA_EXTENSION_SIZE bytes, then the 16 that MakeSheet attached.
  std::vector<BYTE> SheetBlocks() {
    const BYTE* block = static_cast<const BYTE*>(data->current.pSettings) + DMA_DEVMODE_SIZE;
    std::vector<BYTE> bytes(block, block + DMA_EXTENSION_SIZE);
    const auto* tmb = static_cast<const BYTE*>(data->current.pAttached);
    bytes.insert(bytes.end(), tmb, tmb + data->current.cbAttached);
    return bytes;
  }

  // The registration of an exchange file with its window's top window.
  std::pair<WText, ULONGLONG> Registered() {
    HKEY key = nullptr;
    const WText name = WText(W(kUserBase)) + TEXT("TempFile");
    if (RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    BYTE value[544] = {};
    DWORD cb = sizeof value;
    const LONG read = RegQueryValueExW(key, TEXT("QrlnInfo_1"), nullptr, nullptr, value, &cb);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return {};
    ULONGLONG window = 0;
    // The path stands at the start of the value and the window at byte 528, read as eight bytes
    // whatever the pointer size. The buffer is zeroed, so a shorter value gives window 0.
    std::memcpy(&window, value + 528, 8);
    return {WText(reinterpret_cast<const WCHAR*>(value)), window};
  }
};

TEST_F(SheetStores, TheDocumentSheetStoresWhereItsOwnerWindowSays) {
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const WText foreign = WText(u"C:\\notes.txt");
  struct Case {
    const char* name;
    SHORT kind;
    const char16_t* title;
    const char16_t* exchangeFile;  // setting 374 before; null: empty
    INT store;                     // 0 a new exchange file
    INT perUser;                   // setting 439 after
    char keptPart;                 // of the per-user record; 0: the record went to printer data
  };
  // The three application cases differ only in the exchange file set beforehand, and each must end
  // with a new file in the temporary folder rather than reuse the one named.
  const Case cases[] = {
      {"application, no file yet", PG_SHEET_DOCUMENT, u"Document - Print", nullptr, 0, 1, 'B'},
      {"application, someone else's file", PG_SHEET_DOCUMENT, u"Document - Print", u"C:\\notes.txt", 0, 1, 'B'},
      {"application, a share's file", PG_SHEET_DOCUMENT, u"Document - Print", u"\\\\server\\share\\a.zqf", 0, 1,
       'B'},
      {"printing preferences", PG_SHEET_USER_DEFAULT, u"Lumora UI Printing Preferences", nullptr,
       PRND_STORE_USER, 1, 'B'},
      {"another printer-folder window", PG_SHEET_USER_DEFAULT, u"Lumora UI Properties", nullptr,
       PRND_STORE_PRINTER_DATA, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::ResetRegistry();
    UsePrinterOf(kDefaultDatabase);
    StoreMarkedUserRecord();
    HANDLE file = CreateFileW(foreign.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, "hello", 5, &written, nullptr);
    CloseHandle(file);
    HWND owner = OwnerUnder(c.title);
    MakeSheet(c.kind, owner);
    if (c.exchangeFile != nullptr) {
      const WCHAR* text = W(c.exchangeFile);
      // A text setting is passed as the address of the pointer, with its size in bytes including
      // the terminator: "C:\notes.txt" has 12 characters, so (12 + 1) * 2 = 26.
      ASSERT_EQ(DMAC_SetValue(UIDRV_SET_EXCHANGE_FILE, data->current.pSettings, data->current.pPrinterSettings,
                              DMA_TYPE_TEXT, (lstrlenW(text) + 1) * 2, &text),
                DMA_OK);
    }
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
    PROPSHEETUI_INFO info{};
    ASSERT_EQ(SetResult(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), CPSUI_OK, &info), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    // The sheet's device mode, with where its block went, is the caller's.
    EXPECT_EQ(std::memcmp(output.data(), data->current.pSettings, UIDRV_SHEET_DEVMODE_SIZE), 0);
    EXPECT_EQ(Number(UIDRV_SET_PER_USER_STORE, output.data(), data->current.pPrinterSettings), c.perUser);
    const WText path = TextSetting(UIDRV_SET_EXCHANGE_FILE, output.data(), data->current.pPrinterSettings);
    if (c.store == 0) {
      // Searching backwards from position 0 can match only at the start, so this tests a prefix.
      // It has to be an ASSERT: the path is deleted below, and a wrong one must stop the test
      // first.
      ASSERT_EQ(path.rfind(WText(temp) + TEXT("ZQF"), 0), 0u) << std::string(path.begin(), path.end());
      EXPECT_EQ(Stored(path.c_str(), 0), SheetBlocks());
      EXPECT_EQ(Registered(), std::make_pair(path, static_cast<ULONGLONG>(reinterpret_cast<UINT_PTR>(windows[0]))));
      DeleteFileW(path.c_str());
    } else {
      EXPECT_EQ(path, WText());
      EXPECT_EQ(Stored(nullptr, c.store), SheetBlocks());
      // The settings must land in exactly one of the two stores, so the other is checked to be
      // empty.
      EXPECT_TRUE(Stored(nullptr, c.store == PRND_STORE_USER ? PRND_STORE_PRINTER_DATA : PRND_STORE_USER).empty());
      EXPECT_EQ(Registered().first, WText());
    }
    // Nobody else's file is touched.
    HANDLE check = CreateFileW(foreign.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    char text[8] = {};
    DWORD read = 0;
    ReadFile(check, text, sizeof text, &read, nullptr);
    CloseHandle(check);
    EXPECT_EQ(std::string(text, read), "hello");
    // The user record: per user keeping the stored part B, or for all users in printer data.
    EXPECT_EQ(KeptPart(), c.keptPart != 0 ? c.keptPart : '2');
    // With a size of 0 and no buffer the read below only probes whether the record for all users
    // exists. It must exist just when the per-user record was left with both marks.
    DWORD allUsers = 0;
    EXPECT_EQ(PRND_ReadIndexedData(handle, PRND_USER_SETTINGS, nullptr, &allUsers) != FALSE, c.keptPart == 0);
    for (HWND w : windows) DestroyWindow(w);
    // The next case expects its own top window at windows[0], so the destroyed handles must not
    // stay in the list.
    windows.clear();
  }
}

// Windows XP's printing preferences are titled "<printer> Printing
// Preferences"; a printer named like the title needs it twice.
TEST_F(SheetStores, PrintingPreferencesOnXpGoToThePerUserStore) {
  struct Case {
    const char16_t* printerName;
    const char16_t* title;
    INT perUser;
  };
  // In the second case the title is only the printer's name with nothing after it, so it does not
  // count as printing preferences; the third has the name, a space and then the suffix.
  const Case cases[] = {
      {u"Lumora UI", u"Lumora UI Printing Preferences", 1},
      {u"Printing Preferences", u"Printing Preferences", 0},
      {u"Printing Preferences", u"Printing Preferences Printing Preferences", 1},
  };
  pt::SetWindowsVersion(pt::WindowsVersion::XP);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title, c.title + std::char_traits<char16_t>::length(c.title)));
    pt::ResetRegistry();
    UsePrinterOf(kDefaultDatabase);
    MakeSheet(PG_SHEET_USER_DEFAULT, OwnerUnder(c.title));
    GlobalFree(data->pState->pszPrinterName);
    // Counts the terminator, as lstrcpynW does: "Lumora UI" has 9 characters, so 10 are allocated
    // and copied. Passing 9 would drop the last letter.
    const INT chars = lstrlenW(W(c.printerName)) + 1;
    data->pState->pszPrinterName = static_cast<LPWSTR>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
    lstrcpynW(data->pState->pszPrinterName, W(c.printerName), chars);
    // DM_UPDATE without DM_COPY must still fill the output, which the setting is read from below.
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_UPDATE);
    PROPSHEETUI_INFO info{};
    ASSERT_EQ(SetResult(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), CPSUI_OK, &info), 1);
    EXPECT_EQ(Number(UIDRV_SET_PER_USER_STORE, output.data(), data->current.pPrinterSettings), c.perUser);
    EXPECT_EQ(Stored(nullptr, PRND_STORE_USER).empty(), c.perUser == 0);
    EXPECT_EQ(Stored(nullptr, PRND_STORE_PRINTER_DATA).empty(), c.perUser == 1);
  }
}

TEST_F(SheetStores, OnlyAConfirmedCopyOrUpdateIsStored) {
  // One sheet serves all the cases. The only case that stores comes last, so the others run on a
  // sheet no save has touched.
  MakeSheet(PG_SHEET_USER_DEFAULT, OwnerUnder(u"Lumora UI Printing Preferences"));
  struct Case {
    const char* name;
    DWORD fMode;
    bool output;
    LRESULT result;
    LONG answer;
    bool stored;
  };
  const Case cases[] = {
      {"cancelled", DM_COPY | DM_PROMPT, true, CPSUI_CANCEL, 1, false},
      {"restart asked", DM_COPY | DM_PROMPT, true, CPSUI_RESTARTWINDOWS, 1, false},
      {"neither copy nor update", DM_PROMPT, true, CPSUI_OK, 1, false},
      {"no output", DM_COPY | DM_PROMPT, false, CPSUI_OK, -1, false},
      {"update", DM_UPDATE | DM_PROMPT, true, CPSUI_OK, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::ResetRegistry();
    // Cleared so that a non-zero first byte, where the device name begins, proves that this case
    // wrote the device mode.
    std::fill(output.begin(), output.end(), 0);
    DOCUMENTPROPERTYHEADER header = DocumentHeader(c.fMode);
    if (!c.output) header.pdmOut = nullptr;
    PROPSHEETUI_INFO info{};
    EXPECT_EQ(SetResult(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), c.result, &info), c.answer);
    // Result is compared only when the export answers 1; after -1 the test expects nothing of it.
    if (c.answer == 1) {
      EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(c.result));
    }
    EXPECT_EQ(!Stored(nullptr, PRND_STORE_USER).empty(), c.stored);
    EXPECT_EQ(output[0] != 0, c.stored);
  }
  // A sheet that was never made.
  UIDRV_FreeSheet(data);
  // SetResult passes this pointer as UserData, so null stands for the missing sheet, and it also
  // keeps TearDown from freeing the sheet again.
  data = nullptr;
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY);
  PROPSHEETUI_INFO info{};
  EXPECT_EQ(SetResult(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), CPSUI_OK, &info), -1);
  DEVICEPROPERTYHEADER device{sizeof device, 0, handle, nullptr};
  EXPECT_EQ(SetResult(&DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&device), CPSUI_OK, &info), -1);
}

TEST_F(SheetStores, TheDeviceSheetSavesThePrinterSettingsUnlessNewerOnesWereStored) {
  struct Case {
    const char* name;
    bool newerStored;
    DWORD permission;
    bool openFails;  // the printer will not open again with all access
  };
  const Case cases[] = {
      {"saved", false, 1, false},
      {"without permission", false, 0, false},
      {"reopening fails", false, 1, true},
      {"newer settings stored meanwhile", true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::ResetRegistry();
    UsePrinterOf(kDefaultDatabase);
    StoreMarkedUserRecord();
    HWND owner = OwnerUnder(u"Lumora UI Properties");
    MakeSheet(PG_SHEET_DEVICE, owner, c.permission);
    // What is stored: the printer's settings, newer by one version when asked.
    std::vector<BYTE> stored(DMA_PRINTER_SETTINGS_SIZE, 0);
    ASSERT_TRUE(UPG_LoadPrinterSettings(handle, stored.data(), context));
    const INT version = Number(UIDRV_SET_DRIVER_VERSION, nullptr, stored.data());
    if (c.newerStored) {
      const WORD newer = static_cast<WORD>(version + 1);
      ASSERT_EQ(DMAC_SetValue(UIDRV_SET_DRIVER_VERSION, nullptr, stored.data(), DMA_TYPE_WORD, 2, &newer), DMA_OK);
    }
    // Written after MakeSheet, so the sheet in memory keeps the version it was made with while the
    // store may hold version + 1. That difference is what the save must notice.
    ASSERT_TRUE(PRND_WriteIndexedData(handle, stored.data(), DMA_PRINTER_SETTINGS_SIZE, PRND_PRINTER_SETTINGS));
    // The sheet changed a printer setting.
    const WORD width = 1500;
    ASSERT_EQ(DMAC_SetValue(UIDRV_SET_CUSTOM_WIDTH, nullptr, data->current.pPrinterSettings, DMA_TYPE_WORD, 2, &width),
              DMA_OK);
    if (c.newerStored)
      pt::ExpectMessageBox({IDOK, WText(u"changed elsewhere"), WText(u"Printer Settings"),
                            static_cast<UINT>(MB_OK | MB_ICONWARNING)});
    // Armed just before the export runs, so the first open inside it is the one that fails, and
    // cleared before the results are read back.
    if (c.openFails) pt::FailNthCall("OpenPrinterW", 1);
    DEVICEPROPERTYHEADER device{sizeof device, 0, handle, nullptr};
    PROPSHEETUI_INFO info{};
    ASSERT_EQ(SetResult(&DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&device), CPSUI_OK, &info), 1);
    pt::ClearFailures();
    // Refusing to overwrite newer settings is not an error: the export still answers 1 and reports
    // the refusal as CPSUI_CANCEL.
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(c.newerStored ? CPSUI_CANCEL : CPSUI_OK));
    if (c.newerStored) {
      ASSERT_EQ(pt::ShownMessageBoxes().size(), 1u);
      EXPECT_EQ(pt::ShownMessageBoxes()[0].owner, owner);
    }
    // The printer settings: stored with permission only, and never over newer ones.
    std::vector<BYTE> after(DMA_PRINTER_SETTINGS_SIZE, 0);
    DWORD cb = static_cast<DWORD>(after.size());
    ASSERT_TRUE(PRND_ReadIndexedData(handle, PRND_PRINTER_SETTINGS, after.data(), &cb));
    // A failed reopening does not appear here, because the save must succeed all the same. Without
    // permission only this write is skipped: the user record and the directory-service values are
    // still expected.
    const bool saved = !c.newerStored && c.permission != 0;
    EXPECT_EQ(Number(UIDRV_SET_CUSTOM_WIDTH, nullptr, after.data()) == 1500, saved);
    // The user record keeps the stored part A; nothing when newer settings were stored.
    EXPECT_EQ(KeptPart(), c.newerStored ? '2' : 'A');
    // The directory-service values.
    EXPECT_EQ(Data(u"printDuplexSupported", u"DsDriver").has_value(), !c.newerStored);
    EXPECT_EQ(Data(u"printStaplingSupported", u"DsDriver").has_value(), !c.newerStored);
    // The check for exactly one message box counts those shown so far, so each case must start
    // with none.
    pt::ResetMessageBoxes();
    for (HWND w : windows) DestroyWindow(w);
    windows.clear();
  }
}

}  // namespace
}  // namespace ui_entry_test
