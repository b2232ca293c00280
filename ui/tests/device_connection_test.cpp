// Device connections: the record made from the model, what the library is
// told in which order when a connection opens, every failure closing the
// handle it opened, and the address and community records.
#include <string>
#include <vector>

#include "device_env.h"
#include "dm_client.h"

namespace {

using device_env::DeviceEnv;
using device_env::FakeDeviceLibrary;
using device_env::kLibraryPath;
using device_env::W;
namespace pt = platform::testing;

// Checks the opening of a device connection by comparing the fake library's call log with exact
// text. The fixture makes one connection record from the plain model, and most tests hand it to
// DEVOPT_OpenDeviceConnection together with the window that carries the sheet's settings.
// TakeCalls returns the log and empties it, so each check sees just the calls made since the
// previous one. Tests that switch the model change the sheet's state and leave the record as it
// was.
class DeviceConnectionTest : public DeviceEnv {
 protected:
  DeviceConnectionRecord record{};

  void SetUp() override {
    // The base comes first: it opens plainModel, from which the record is made.
    DeviceEnv::SetUp();
    ASSERT_TRUE(DEVOPT_MakeConnectionRecord(plainModel->main, W(u"IP_10.0.0.5"), W(u"ZQ Device Printer"),
                                            W(u"Office"), &record));
  }

  void TearDown() override {
    // Freed before the base closes the model the record was made from.
    DEVOPT_FreeConnectionRecord(&record);
    DeviceEnv::TearDown();
  }

  void SetCommunity(const char16_t* text) {
    LPCWSTR value = W(text);
    // The size is in bytes and counts the terminator: "private7" gives (8 + 1) * 2 = 18. For text
    // the value argument is the address of the pointer, not the pointer itself.
    ASSERT_EQ(DMAC_SetValue(DEVOPT_SETTING_COMMUNITY, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }

  // Formats a handle the way the fake logs it, so handle 1 becomes "#1".
  static std::string H(DCL_DEVICE device) { return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(device)); }
};

TEST_F(DeviceConnectionTest, TheRecordHoldsTheNamesAndTheModelsStrings) {
  EXPECT_STREQ(record.pszPortName, "IP_10.0.0.5");
  EXPECT_STREQ(record.pszModelName, "ZQ Device Printer");
  EXPECT_STREQ(record.pszDeviceName, "Office");
  // kLibraryPath is a std::string, so EXPECT_EQ compares the characters here, not two addresses.
  EXPECT_EQ(record.pszLibraryPath, kLibraryPath);
  EXPECT_STREQ(record.pszModelKey, "ZQ-M5530");
  EXPECT_STREQ(record.pszFamily, "ZQ-LASER");
  EXPECT_STREQ(record.pszSelectKey, "ZQ-SELECT-5530");
  // Starts zeroed, so the null library path checked after both refusals shows that neither call
  // filled it in.
  DeviceConnectionRecord none{};
  EXPECT_FALSE(DEVOPT_MakeConnectionRecord(nullptr, W(u"p"), W(u"m"), W(u"d"), &none));
  EXPECT_FALSE(DEVOPT_MakeConnectionRecord(plainModel->main, nullptr, W(u"m"), W(u"d"), &none));
  EXPECT_EQ(none.pszLibraryPath, nullptr);
}

TEST_F(DeviceConnectionTest, OpeningTellsTheLibraryLanguageModeAddressAndCommunityInOrder) {
  struct Row {
    const char* what;
    bool communityModel;
    WORD mode;
    const char16_t* address;
    std::vector<std::string> between;  // after the mode, before the selection
  };
  const Row rows[] = {
      {"mode 2 with an address", false, 2, u"10.0.0.9", {"_ZQZADC_EWSTryAddress, 10.0.0.9"}},
      {"mode 2 without", false, 2, nullptr, {}},
      {"mode 1 with an address", false, 1, u"10.0.0.9", {}},
      {"the community model", true, 1, nullptr, {"_ZQZADC_CommunityName, private7"}},
      {"both", true, 2, u"10.0.0.9", {"_ZQZADC_EWSTryAddress, 10.0.0.9", "_ZQZADC_CommunityName, private7"}},
  };
  // Set once for all rows, yet it is expected only where the community model is in use: the
  // model's capability decides whether it is sent, not the presence of a value.
  SetCommunity(u"private7");
  for (const Row& row : rows) {
    // Changes only the model behind the window's sheet. The record still comes from plainModel,
    // which is why every row expects the same ZQ-M5530 and ZQ-SELECT-5530 strings.
    UseModel(row.communityModel ? capsModel : plainModel);
    DCL_DEVICE device = DEVOPT_OpenDeviceConnection(window, &record, row.mode, row.address ? W(row.address) : nullptr);
    ASSERT_NE(device, nullptr) << row.what;
    // Taken from the returned handle because one fake serves all rows and numbers its handles
    // onward.
    const std::string h = H(device);
    std::vector<std::string> expected = {
        "ZQZADC_OpenDevice(ZQ-M5530, ZQ-LASER, 0)",
        "ZQZADC_SetAttribute(" + h + ", _ZQZADC_LangId, 1033)",
        "ZQZADC_SetAttribute(" + h + ", _ZQZADC_Mode, " + std::to_string(row.mode) + ")",
    };
    for (const std::string& attribute : row.between) expected.push_back("ZQZADC_SetAttribute(" + h + ", " + attribute + ")");
    expected.push_back("ZQZADC_SelectDevice(" + h + ", window, IP_10.0.0.5, ZQ Device Printer, ZQ-SELECT-5530)");
    EXPECT_EQ(fake->TakeCalls(), expected) << row.what;
    EXPECT_EQ(DCL_CloseDevice(device), DCL_OK);
    // Drops the entry of the close above, which would otherwise lead the next row's log.
    fake->TakeCalls();
  }
}

TEST_F(DeviceConnectionTest, EveryFailureAfterOpeningClosesTheHandle) {
  // Same window class as the fixture's, but DWLP_USER is never set, so there is no SheetData to
  // find.
  HWND plainWindow =
      CreateWindowExW(0, TEXT("#32770"), TEXT("Plain"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  struct Row {
    const char* what;
    std::set<std::string> missing;
    const char* refused;
    // What the fake's ZQZADC_SelectDevice returns: 0 lets the opening succeed, 1 stands for no
    // device chosen.
    INT select;
    bool ownWindow;
  };
  const Row rows[] = {
      {"a window of no property sheet", {}, nullptr, 0, false},
      {"no ZQZADC_SelectDevice", {FakeDeviceLibrary::kSelect}, nullptr, 0, true},
      {"no device chosen", {}, nullptr, 1, true},
      {"the language refused", {}, "_ZQZADC_LangId", 0, true},
      {"the mode refused", {}, "_ZQZADC_Mode", 0, true},
      {"no ZQZADC_SetAttribute", {FakeDeviceLibrary::kSetAttribute}, nullptr, 0, true},
  };
  for (const Row& row : rows) {
    // The old fake must be gone before its successor for the same DLL is built; assigning alone
    // would construct the new one first. A new fake also numbers from 1 again, which the literal
    // "#1" below relies on.
    fake.reset();
    fake = std::make_unique<FakeDeviceLibrary>(u"zqzadc.dll", row.missing);
    if (row.refused != nullptr) fake->RefuseAttribute(row.refused);
    fake->SetSelectResult(row.select);
    EXPECT_EQ(DEVOPT_OpenDeviceConnection(row.ownWindow ? window : plainWindow, &record, 2, W(u"10.0.0.9")), nullptr)
        << row.what;
    const std::vector<std::string> calls = fake->TakeCalls();
    ASSERT_FALSE(calls.empty()) << row.what;
    // The close has to be the last call, so nothing may use the handle after the failure.
    EXPECT_EQ(calls.back(), "ZQZADC_CloseDevice(#1)") << row.what;
    EXPECT_TRUE(fake->OpenHandles().empty()) << row.what;
  }
  DestroyWindow(plainWindow);
  // The community model with settings that cannot be read.
  fake.reset();
  fake = std::make_unique<FakeDeviceLibrary>();
  UseModel(capsModel);
  const SettingsSet kept = sheet.current;
  // Mode 1 without an address leaves out the address hint, so the community is the step that meets
  // the empty settings.
  sheet.current = SettingsSet{};
  EXPECT_EQ(DEVOPT_OpenDeviceConnection(window, &record, 1, nullptr), nullptr);
  // Restored because the opening further down needs readable settings to succeed.
  sheet.current = kept;
  EXPECT_EQ(fake->TakeCalls().back(), "ZQZADC_CloseDevice(#1)");
  EXPECT_TRUE(fake->OpenHandles().empty());
  // Refused hints do not stop the opening.
  fake->RefuseAttribute("_ZQZADC_EWSTryAddress");
  fake->RefuseAttribute("_ZQZADC_CommunityName");
  // The community model is still in use, and mode 2 with an address adds the other hint, so the
  // conditions for both refused attributes are met.
  DCL_DEVICE device = DEVOPT_OpenDeviceConnection(window, &record, 2, W(u"10.0.0.9"));
  EXPECT_NE(device, nullptr);
  DCL_CloseDevice(device);
}

TEST_F(DeviceConnectionTest, NothingStaysOpenWhenTheDeviceOrThePathIsRefused) {
  fake->FailOpen(true);
  EXPECT_EQ(DEVOPT_OpenDeviceConnection(window, &record, 1, nullptr), nullptr);
  // The open is the whole log: without a handle there is nothing to close.
  EXPECT_EQ(fake->TakeCalls(), std::vector<std::string>{"ZQZADC_OpenDevice(ZQ-M5530, ZQ-LASER, 0)"});
  fake->FailOpen(false);
  // A second printer whose model names another library cannot open in this process.
  DeviceConnectionRecord other = record;
  std::string otherPath = "C:\\Drivers\\x64\\3\\otheradc.dll";
  other.pszLibraryPath = otherPath.data();
  // The process keeps the first path it was given, and the failed opening above already recorded
  // one. The empty log shows the refusal comes before any library call.
  EXPECT_EQ(DEVOPT_OpenDeviceConnection(window, &other, 1, nullptr), nullptr);
  EXPECT_TRUE(fake->TakeCalls().empty());
  EXPECT_EQ(DEVOPT_OpenDeviceConnection(window, nullptr, 1, nullptr), nullptr);
}

TEST_F(DeviceConnectionTest, AddressAndCommunityRecordsCarryTheirSettingAndTextSize) {
  DCL_DEVICE device = OpenFakeDevice();
  fake->SetText("_ZQZADC_NetworkAddress", 0, "192.168.3.40");
  fake->SetText("_ZQZADC_CommunityName", 0, "public");
  struct Row {
    const char* what;
    std::function<BOOL(OptionValueRecord**)> make;
    WORD setting;
    std::u16string text;
  };
  // Opens hPrinter as a bidirectional printer on USB001. The lambdas capture by reference and read
  // it when called.
  OpenMonitorPrinter();
  const Row rows[] = {
      {"address", [&](OptionValueRecord** r) { return DEVOPT_GetNetworkAddressRecord(device, r); },
       DEVOPT_SETTING_ADDRESS, u"192.168.3.40"},
      {"community of the library", [&](OptionValueRecord** r) { return DEVOPT_GetCommunityRecord(nullptr, device, r); },
       DEVOPT_SETTING_COMMUNITY, u"public"},
      {"community of a local printer",
       [&](OptionValueRecord** r) { return DEVOPT_GetCommunityRecord(hPrinter, device, r); }, DEVOPT_SETTING_COMMUNITY,
       u""},
  };
  for (const Row& row : rows) {
    OptionValueRecord* made = nullptr;
    ASSERT_TRUE(row.make(&made)) << row.what;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->wSettingId, row.setting) << row.what;
    EXPECT_EQ(made->wValueType, DEVOPT_TYPE_TEXT) << row.what;
    EXPECT_EQ(made->cbValue, (row.text.size() + 1) * sizeof(WCHAR)) << row.what;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(made->pszText)), row.text) << row.what;
    DEVOPT_FreeOptionValueRecord(made);
  }
  // The local printer's community asks the library nothing.
  fake->TakeCalls();
  OptionValueRecord* made = nullptr;
  ASSERT_TRUE(DEVOPT_GetCommunityRecord(hPrinter, device, &made));
  DEVOPT_FreeOptionValueRecord(made);
  EXPECT_TRUE(fake->TakeCalls().empty());
  // An address the library does not give: no record.
  fake->SetValue("_ZQZADC_NetworkAddress", 0, {1, ""});
  EXPECT_FALSE(DEVOPT_GetNetworkAddressRecord(device, &made));
  // made still held the pointer of the record freed above, so null here means the failing call
  // cleared it.
  EXPECT_EQ(made, nullptr);
  DCL_CloseDevice(device);
}

TEST_F(DeviceConnectionTest, TheAddressFromTheDeviceOpensInMode2ReadsAndCloses) {
  fake->SetText("_ZQZADC_NetworkAddress", 0, "192.168.3.41");
  WCHAR address[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
  // Takes the names directly, without the fixture's record. The last text is only the address
  // hint; the result is what the library reports after the selection.
  ASSERT_TRUE(DEVOPT_GetAddressFromDevice(window, plainModel->main, W(u"IP_printer"), W(u"ZQ Device Printer"),
                                          W(u"Office"), W(u"printer.local"), address));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(address)), u"192.168.3.41");
  EXPECT_EQ(fake->TakeCalls(), (std::vector<std::string>{
                                   "ZQZADC_OpenDevice(ZQ-M5530, ZQ-LASER, 0)",
                                   "ZQZADC_SetAttribute(#1, _ZQZADC_LangId, 1033)",
                                   "ZQZADC_SetAttribute(#1, _ZQZADC_Mode, 2)",
                                   "ZQZADC_SetAttribute(#1, _ZQZADC_EWSTryAddress, printer.local)",
                                   "ZQZADC_SelectDevice(#1, window, IP_printer, ZQ Device Printer, ZQ-SELECT-5530)",
                                   "ZQZADC_GetValueString(#1, _ZQZADC_NetworkAddress, 0)",
                                   "ZQZADC_CloseDevice(#1)",
                               }));
  EXPECT_TRUE(fake->OpenHandles().empty());
  // A failed read still closes.
  fake->SetValue("_ZQZADC_NetworkAddress", 0, {1, ""});
  EXPECT_FALSE(DEVOPT_GetAddressFromDevice(window, plainModel->main, W(u"IP_printer"), W(u"ZQ Device Printer"),
                                           W(u"Office"), W(u"printer.local"), address));
  // The same fake is still in place, so the second opening gets handle 2.
  EXPECT_EQ(fake->TakeCalls().back(), "ZQZADC_CloseDevice(#2)");
  EXPECT_TRUE(fake->OpenHandles().empty());
}

}  // namespace
