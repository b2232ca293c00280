// The status monitor's link: the values a document sheet registers under the
// monitor's key, their release, reading one back, the program's start with
// its warning, and the link switch of a sheet.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "page_engine/sheet_state.h"
#include "status_monitor/status_monitor.h"
#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

// Model strings 8 and 20 name the data files; the second variant also keeps
// the model off the monitor.
constexpr const char16_t* kMonitorModel = u"F:\\UIMON.DDD";
constexpr const char16_t* kNoMonitorModel = u"F:\\UINOMON.DDD";
constexpr const char16_t* kHelpFile = u"C:\\Drivers\\x64\\3\\help\\KESTUI.CHM";

// Data stays as raw bytes next to its type, so texts and numbers are compared in the same way,
// terminators included.
struct KeyValue {
  WText name;
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

// The added 1 covers the terminator: "ZQM5530.SMD" has 11 characters and gives 2 * 12 = 24 bytes.
std::vector<BYTE> TextBytes(const char16_t* text) {
  const auto* p = reinterpret_cast<const BYTE*>(text);
  return std::vector<BYTE>(p, p + 2 * (std::char_traits<char16_t>::length(text) + 1));
}

// Bytes are in memory order, as the registry keeps a REG_DWORD: 5000 is 0x1388 and becomes 88 13
// 00 00.
std::vector<BYTE> NumberBytes(DWORD value) {
  std::vector<BYTE> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

class StatusMonitorLink : public UiEntryEnv {
 protected:
  HANDLE handle = nullptr;
  std::size_t heapBefore = 0;

  void SetUp() override {
    UiEntryEnv::SetUp();
    pt::ResetMessageBoxes();
    pt::ResetLaunches();
    UsePrinterOf(kMonitorModel);
    // The model keeps its record index once a first lookup has read it.
    LPWSTR base = nullptr;
    DDD_GetRegistryPath(context->main, 1, &base);
    DDD_FreeMemory(base);
    // Taken last, after the lookup above, so that the index the model keeps is part of the
    // baseline and does not look like a leak.
    heapBefore = pt::LiveHeapBlockCount();
  }

  void TearDown() override {
    // Injected failures go first so that they cannot hit the cleanup, and the pending boxes are
    // checked before the reset below would drop them.
    pt::ClearFailures();
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "a scripted box was not shown";
    if (handle != nullptr) ClosePrinter(handle);
    handle = nullptr;
    pt::ResetMessageBoxes();
    pt::ResetLaunches();
    UiEntryEnv::TearDown();
  }

  // The printer of a database, with the driver's help file, and the model's
  // context; no key base is stored yet.
  void UsePrinterOf(const char16_t* database) {
    // SetUp has already opened a printer, so a test that switches databases arrives here with a
    // live handle, which must be closed before it is overwritten.
    if (handle != nullptr) ClosePrinter(handle);
    pt::SpoolerDescription world = Describe(database);
    // A full path on purpose: the registered HelpFileID must contain only the file name,
    // "KESTUI.CHM,1300".
    world.drivers[0].helpFile = W(kHelpFile);
    pt::ConfigureSpooler(world);
    handle = OpenPrinter();
    Open(database);
  }

  void SetText(WORD id, const char16_t* text) {
    const WCHAR* value = W(text);
    // The size is in bytes and includes the terminator: "office" gives 2 * 7 = 14.
    const INT size = 2 * (lstrlenW(value) + 1);
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT, size, &value), DMA_OK) << id;
  }

  // Built anew on each call, because the PRNID in the path may only be made by the first
  // registration.
  WText KeyPath() { return WText(W(kUserBase)) + Hex(PrnId()) + TEXT("\\StatusMonitor"); }

  // The monitor key's values in the order the registry keeps them.
  std::vector<KeyValue> Values() {
    std::vector<KeyValue> values;
    HKEY key = nullptr;
    // A key that does not exist gives an empty list, so "nothing registered" needs no separate
    // answer.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
      WCHAR name[64] = {};
      // RegEnumValueW replaces both sizes with the lengths it found, so they must be set to the
      // full buffer sizes again for each value.
      DWORD cchName = 64;
      BYTE data[1024] = {};
      DWORD cb = sizeof(data);
      KeyValue value;
      // Any error ends the list, not just the end of the values. A name over 63 characters or data
      // over 1024 bytes would stop it early, so keep test values below that.
      if (RegEnumValueW(key, i, name, &cchName, nullptr, &value.type, data, &cb) != ERROR_SUCCESS) break;
      value.name = name;
      value.bytes.assign(data, data + cb);
      values.push_back(value);
    }
    RegCloseKey(key);
    return values;
  }

  // Uses the monitor's own writer, so the counter lands under the same key that the code under
  // test reads. The type is free so that counters of the wrong type can be stored.
  void StoreCounter(DWORD type, const std::vector<BYTE>& bytes) {
    ASSERT_TRUE(SMON_WriteMonitorValue(handle, context, bytes.data(), static_cast<DWORD>(bytes.size()), type,
                                       TEXT("ReferenceCounter")));
  }

  // Returns the bytes whatever their type; an empty vector means that there is no counter.
  std::vector<BYTE> Counter() {
    for (const KeyValue& v : Values())
      if (v.name == TEXT("ReferenceCounter")) return v.bytes;
    return {};
  }

  // What a document sheet does when it opens: collect, one more sheet, write.
  INT Register(StatusMonitorRegistration* collected) {
    EXPECT_TRUE(SMON_CollectRegistration(handle, context, settings.data(), printer.data(), collected));
    // Collecting returns the stored count unchanged and writing stores the number it is given, so
    // the caller adds its own sheet in between: nothing stored is collected as 0 and written as 1.
    collected->dwReferenceCounter += 1;
    const INT written = SMON_WriteRegistration(handle, context, collected);
    return written;
  }
};

TEST_F(StatusMonitorLink, RegistrationWritesEveryValueInOrderAndCountsTheSheets) {
  SetText(SMON_SET_DEVICE_ADDRESS, u"10.20.30.40");
  SetText(SMON_SET_COMMUNITY, u"office");
  struct Case {
    const char* name;
    std::vector<BYTE> stored;  // empty: nothing stored
    DWORD collected;
  };
  const Case cases[] = {{"none stored", {}, 0}, {"three stored", NumberBytes(3), 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with a fresh key; otherwise the order of the values would depend on the
    // case before.
    pt::ResetRegistry();
    if (!c.stored.empty()) StoreCounter(REG_DWORD, c.stored);
    StatusMonitorRegistration r{};
    ASSERT_TRUE(SMON_CollectRegistration(handle, context, settings.data(), printer.data(), &r));
    EXPECT_EQ(r.dwReferenceCounter, c.collected);
    r.dwReferenceCounter += 1;
    EXPECT_EQ(SMON_WriteRegistration(handle, context, &r), 1);
    SMON_FreeRegistration(&r);
    EXPECT_EQ(r.pszDeviceAddress, nullptr);

    const std::vector<KeyValue> values = Values();
    // Listed in writing order with the five texts first, which the type check below relies on when
    // it tests i < 5.
    const std::vector<std::pair<const char16_t*, std::vector<BYTE>>> expected = {
        {u"DeviceAddress", TextBytes(u"10.20.30.40")}, {u"SNMPCNString", TextBytes(u"office")},
        {u"DataFileName", TextBytes(u"ZQM5530.SMD")},  {u"HalvexFileName", TextBytes(u"ZQM5530.HLX")},
        {u"HelpFileID", TextBytes(u"KESTUI.CHM,1300")}, {u"PollingInterval", NumberBytes(5000)},
        {u"ReferenceCounter", NumberBytes(c.collected + 1)}};
    ASSERT_EQ(values.size(), expected.size());
    // A counter stored before keeps its place; a fresh key shows the order
    // of the writes.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // With a counter already stored, ReferenceCounter sits at position 0 and the others move up
      // by one: i = 0 is found at 1, i = 5 at 6, and the last, i = 6, at 0. On a fresh key the
      // position is simply i.
      const std::size_t at = c.stored.empty() ? i : (i == expected.size() - 1 ? 0 : i + 1);
      EXPECT_EQ(values[at].name, W(expected[i].first)) << i;
      EXPECT_EQ(values[at].type, static_cast<DWORD>(i < 5 ? REG_SZ : REG_DWORD)) << i;
      EXPECT_EQ(values[at].bytes, expected[i].second) << i;
    }
  }
}

TEST_F(StatusMonitorLink, TheFirstRegistrationMakesTheKeyBaseAndTheKey) {
  // Without this the test could pass on a key base left over from earlier, and nothing would show
  // that registering makes one.
  ASSERT_FALSE(Data(kKeyBaseValue).has_value());
  StatusMonitorRegistration r{};
  EXPECT_EQ(Register(&r), 1);
  SMON_FreeRegistration(&r);
  // The key base is the per-user store's base followed by the PRNID made now.
  ASSERT_EQ(PrnId().size(), 16u);
  EXPECT_EQ(TextOf(Data(kKeyBaseValue)), WText(W(kUserBase)) + Hex(PrnId()));
  EXPECT_EQ(Counter(), NumberBytes(1));
  EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u);
}

TEST_F(StatusMonitorLink, AMissingTextIsSkippedAndAFailedWriteEndsTheSequence) {
  // The default database has no model string 20: no data file name.
  UsePrinterOf(kDefaultDatabase);
  StatusMonitorRegistration r{};
  // The missing text does not count as a failure: the answer is still 1, and only DataFileName is
  // absent from the names.
  ASSERT_EQ(Register(&r), 1);
  std::vector<WText> names;
  for (const KeyValue& v : Values()) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<WText>{TEXT("DeviceAddress"), TEXT("SNMPCNString"), TEXT("HalvexFileName"),
                                       TEXT("HelpFileID"), TEXT("PollingInterval"), TEXT("ReferenceCounter")}));

  // Fresh key; the third write fails: the two before it stay, nothing after.
  pt::ResetRegistry();
  // The record has no data file name, so the first two writes are DeviceAddress and SNMPCNString
  // and the failing third is HalvexFileName. The answer turns to 0, and the values already written
  // are not taken back.
  pt::FailNthCall("RegSetValueExW", 3);
  EXPECT_EQ(SMON_WriteRegistration(handle, context, &r), 0);
  pt::ClearFailures();
  names.clear();
  for (const KeyValue& v : Values()) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<WText>{TEXT("DeviceAddress"), TEXT("SNMPCNString")}));
  SMON_FreeRegistration(&r);
}

TEST_F(StatusMonitorLink, ReleaseCountsDownAndNeverBelowZero) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> stored;  // empty: no counter stored
    std::vector<BYTE> after;
  };
  // Only a four-byte number counts as a counter. A missing one, a text or two bytes are taken as
  // 0, and the release then writes a proper 0 in their place.
  const Case cases[] = {
      {"1 -> 0", REG_DWORD, NumberBytes(1), NumberBytes(0)},
      {"0 -> 0", REG_DWORD, NumberBytes(0), NumberBytes(0)},
      {"3 -> 2", REG_DWORD, NumberBytes(3), NumberBytes(2)},
      {"missing -> 0", REG_DWORD, {}, NumberBytes(0)},
      {"a text -> 0", REG_SZ, TextBytes(u"7"), NumberBytes(0)},
      {"two bytes -> 0", REG_BINARY, {5, 0}, NumberBytes(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::ResetRegistry();
    if (!c.stored.empty()) StoreCounter(c.type, c.stored);
    // Answers 1 even when there was nothing to count down, so the result reports the write and not
    // whether a sheet was registered.
    EXPECT_EQ(SMON_ReleaseRegistration(handle, context), 1);
    EXPECT_EQ(Counter(), c.after);
  }
  // A counter of 1 released twice stays at 0.
  pt::ResetRegistry();
  StoreCounter(REG_DWORD, NumberBytes(1));
  EXPECT_EQ(SMON_ReleaseRegistration(handle, context), 1);
  EXPECT_EQ(SMON_ReleaseRegistration(handle, context), 1);
  EXPECT_EQ(Counter(), NumberBytes(0));
}

TEST_F(StatusMonitorLink, ReadingAValueAnswersFoundNoKeyBaseMissingOrNoMemory) {
  // Both start with values that cannot be results, so the checks show that a failing read clears
  // the pointer and the size.
  LPBYTE data = reinterpret_cast<LPBYTE>(1);
  DWORD cb = 99;
  // No key base in the printer's data.
  EXPECT_EQ(SMON_ReadMonitorValue(handle, &data, &cb, TEXT("BidiLink")), SMON_VALUE_NO_KEY_BASE);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(cb, 0u);

  // A key base that fills its 520 bytes without ending counts as none.
  std::vector<WCHAR> unterminated(260, 'A');
  ASSERT_EQ(SetPrinterDataW(handle, const_cast<LPWSTR>(W(kKeyBaseValue)), REG_SZ,
                            reinterpret_cast<LPBYTE>(unterminated.data()), 520),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(SMON_ReadMonitorValue(handle, &data, &cb, TEXT("BidiLink")), SMON_VALUE_NO_KEY_BASE);

  // A key base, but no key yet; then the key without the value.
  ASSERT_TRUE(SMON_MakeKeyBase(handle, context, nullptr));
  EXPECT_EQ(SMON_ReadMonitorValue(handle, &data, &cb, TEXT("BidiLink")), SMON_VALUE_MISSING);
  const DWORD link = 1;
  ASSERT_TRUE(SMON_WriteMonitorValue(handle, context, reinterpret_cast<const BYTE*>(&link), 4, REG_DWORD,
                                     TEXT("Other")));
  EXPECT_EQ(SMON_ReadMonitorValue(handle, &data, &cb, TEXT("BidiLink")), SMON_VALUE_MISSING);
  EXPECT_EQ(data, nullptr);

  // The 6 bytes are "on" plus its terminator, three characters of two bytes each.
  ASSERT_TRUE(SMON_WriteMonitorValue(handle, context, reinterpret_cast<const BYTE*>(TEXT("on")), 6, REG_SZ,
                                     TEXT("BidiLink")));
  EXPECT_EQ(SMON_ReadMonitorValue(handle, &data, &cb, TEXT("BidiLink")), SMON_VALUE_FOUND);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(cb, 6u);
  EXPECT_EQ(WText(reinterpret_cast<LPCWSTR>(data)), TEXT("on"));
  // The block holding a found value belongs to the caller.
  GlobalFree(data);

  // The block for the value cannot be had.
  pt::FailNthCall("GlobalAlloc", 1);
  data = reinterpret_cast<LPBYTE>(1);
  EXPECT_EQ(SMON_ReadMonitorValue(handle, &data, &cb, TEXT("BidiLink")), SMON_VALUE_NO_MEMORY);
  EXPECT_EQ(data, nullptr);
  pt::ClearFailures();
  EXPECT_EQ(pt::OpenRegistryKeyCount(), 0u);
  // TearDown makes no heap comparison in this fixture, so the test does it here, after the failed
  // read as well.
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
}

TEST_F(StatusMonitorLink, LaunchStartsTheDriverFoldersProgramWithTheQuotedPrinterName) {
  struct Case {
    BOOL unregister;
    const char16_t* parameters;
  };
  // The two cases differ only in the -u at the end. The quotes keep a printer name with a space
  // together as one argument.
  for (const Case& c : {Case{FALSE, u"\"Lumora UI\""}, Case{TRUE, u"\"Lumora UI\" -u"}}) {
    // Drops the launch of the previous case, so exactly one is expected each time.
    pt::ResetLaunches();
    EXPECT_EQ(SMON_LaunchStatusMonitor(handle, nullptr, c.unregister), 1);
    const std::vector<pt::ShellExecution> runs = pt::ShellExecutions();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].owner, nullptr);
    EXPECT_EQ(runs[0].verb, WText());
    EXPECT_EQ(runs[0].file, TEXT("C:\\Drivers\\x64\\3\\kestmon"));
    EXPECT_EQ(runs[0].parameters, W(c.parameters));
    EXPECT_EQ(runs[0].directory, WText());
    EXPECT_EQ(runs[0].show, SW_SHOW);
  }
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

TEST_F(StatusMonitorLink, AProgramThatDoesNotStartIsNamedInAWarningOnTheGivenWindow) {
  HWND owner = CreateWindowExW(0, TEXT("#32770"), TEXT("Sheet"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // ShellExecute reports success with a value above 32, so 32 is the highest failing result and
  // tests the limit, while 2 is an ordinary "file not found".
  for (INT_PTR result : {INT_PTR{2}, INT_PTR{32}}) {
    pt::ResetMessageBoxes();
    pt::SetShellExecuteResult(result);
    pt::ExpectMessageBox({IDOK, WText(TEXT("kestmon.exe")), WText(TEXT("Printer Settings")), UINT{MB_ICONWARNING}});
    EXPECT_EQ(SMON_LaunchStatusMonitor(handle, owner, FALSE), 0) << result;
    const auto shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    // The box must belong to the window passed in; the successful launches above passed null.
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text,
              TEXT("The status monitor could not be started. Check that kestmon.exe is in the printer driver's "
                   "folder."));
  }
  DestroyWindow(owner);
}

TEST_F(StatusMonitorLink, TheLinkIsOnWithSetting5199AndWithoutTheModelsNoMonitorCapability) {
  SheetState state{};
  SheetData sheet{};
  sheet.pState = &state;
  // The sheet points at the fixture's own buffers, so a later Set is seen through the page without
  // further steps.
  sheet.current.pSettings = settings.data();
  sheet.current.pPrinterSettings = printer.data();
  HWND page = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(page, nullptr);
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  struct Case {
    const char16_t* model;
    DWORD link;
    INT answer;
  };
  // Both conditions must hold, so only the first of the four combinations answers 1.
  const Case cases[] = {
      {kMonitorModel, 1, 1}, {kMonitorModel, 0, 0}, {kNoMonitorModel, 1, 0}, {kNoMonitorModel, 0, 0}};
  for (const Case& c : cases) {
    Open(c.model);
    // The features are kept in the sheet's state, so they must be loaded again after each Open;
    // otherwise the answer would still follow the previous model.
    ASSERT_TRUE(PG_LoadModelFeatures(&state, context->main));
    Set(SMON_SET_LINK, c.link);
    EXPECT_EQ(SMON_IsLinkEnabled(page), c.answer) << (c.model == kMonitorModel ? "monitor " : "no monitor ") << c.link;
  }
  // Setting 5199 cannot be read without the data manager.
  Open(kMonitorModel);
  ASSERT_TRUE(PG_LoadModelFeatures(&state, context->main));
  Set(SMON_SET_LINK, 1);
  // Confirms that the link is on at this point, so the 0 after the unload can only come from the
  // missing data manager.
  ASSERT_EQ(SMON_IsLinkEnabled(page), 1);
  DMAC_UnloadDataManager();
  dataManager = false;
  EXPECT_EQ(SMON_IsLinkEnabled(page), 0);
  // A window without a sheet.
  SetWindowLongPtrW(page, DWLP_USER, 0);
  EXPECT_EQ(SMON_IsLinkEnabled(page), 0);
  DestroyWindow(page);
}

}  // namespace
}  // namespace ui_entry_test
