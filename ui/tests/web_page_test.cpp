// The printer's web page: the address the library finds opened as an http
// page, and for a local bidirectional printer the helper tool registered for
// its model, with the printer's name quoted on its command line.
#include <string>
#include <vector>

#include "dm_client.h"
#include "installed_options_env.h"

namespace {

using options_env::OptionEnv;
using options_env::W;
namespace pt = platform::testing;

class WebPageTest : public OptionEnv {
 protected:
  // A member, because state.pszPortName points into it and has to stay valid for the whole test.
  WCHAR port[16] = u"IP_10.1.2.3";

  void SetUp() override {
    OptionEnv::SetUp();
    // The launch records are shared between tests; leftovers from another test would upset the
    // exact counts expected here.
    pt::ResetLaunches();
    state.pszPortName = port;
    SetText(DEVOPT_SETTING_ADDRESS, u"10.1.2.3");
    // The same model name ends the Models key that RegisterTool creates; the two must match for
    // the tool to be found.
    SetText(259, u"ZQ Option Printer");
    SetText(1, u"Office");
  }

  void TearDown() override {
    pt::ResetLaunches();
    OptionEnv::TearDown();
  }

  void SetText(WORD id, const char16_t* text) {
    LPCWSTR value = W(text);
    // A text is passed as the address of its pointer, with its size in bytes including the
    // terminator: Office takes (6 + 1) * 2 = 14.
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }

  // The helper tool's registration: the model's key and the path value.
  static void RegisterTool(bool modelKey) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, W(u"Software\\Corvane\\ZQ Printer Tool"), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The space in the folder name is deliberate: it makes the quotes around the path on the
    // command line matter.
    const std::u16string path = u"C:\\Tools\\ZQ Tool\\zqtool.exe";
    ASSERT_EQ(RegSetValueExW(key, W(u"ToolPath"), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>((path.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    // Closed before key is used again for the model's key, which would otherwise overwrite the
    // open handle.
    RegCloseKey(key);
    // The path is written either way, so without the model's key the tool is installed but does
    // not know this printer.
    if (!modelKey) return;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, W(u"Software\\Corvane\\ZQ Printer Tool\\Models\\ZQ Option Printer"),
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  static std::u16string U(const pt::ShellText& text) { return std::u16string(text.begin(), text.end()); }
};

TEST_F(WebPageTest, ANetworkPrintersPageOpensAtTheAddressTheLibraryFinds) {
  fake->SetText("_ZQZADC_NetworkAddress", 0, "10.1.2.3");
  EXPECT_TRUE(DEVOPT_OpenPrinterWebPage(window));
  const std::vector<pt::ShellExecution> opened = pt::ShellExecutions();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].owner, nullptr);
  EXPECT_EQ(U(opened[0].verb), u"open");
  EXPECT_EQ(U(opened[0].file), u"http://10.1.2.3/");
  EXPECT_EQ(U(opened[0].parameters), u"");
  EXPECT_EQ(U(opened[0].directory), u"");
  EXPECT_EQ(opened[0].show, SW_SHOW);
  // The stored address went to the library as a hint, in mode 2.
  const auto attributes = fake->AttributesOf(reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(attributes.at("_ZQZADC_Mode"), "2");
  EXPECT_EQ(attributes.at("_ZQZADC_EWSTryAddress"), "10.1.2.3");
  // Whatever the call opened in the library has to be closed again, also when no page opens.
  EXPECT_TRUE(fake->OpenHandles().empty());
  EXPECT_TRUE(pt::LaunchedProcesses().empty());
}

TEST_F(WebPageTest, TheShellsAnswerAndAMissingAddressDecide) {
  struct Row {
    const char* what;
    const char* address;  // null: not given
    INT_PTR shell;
    BOOL opened;
    std::size_t executions;
  };
  // ShellExecute reports success with values above 32, so 33 and 32 test both sides of the limit.
  // The rows without an address use 42, a success, so that only the address can cause FALSE.
  const Row rows[] = {
      {"above 32", "printer.example", 33, TRUE, 1},
      {"32 is a failure", "printer.example", 32, FALSE, 1},
      {"no address", nullptr, 42, FALSE, 0},
      {"an empty address", "", 42, FALSE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The old fake is destroyed before the new one is built; assigning alone would have both alive
    // for a moment.
    fake.reset();
    fake = std::make_unique<device_env::FakeDeviceLibrary>();
    pt::ResetLaunches();
    pt::SetShellExecuteResult(row.shell);
    if (row.address != nullptr) fake->SetText("_ZQZADC_NetworkAddress", 0, row.address);
    EXPECT_EQ(DEVOPT_OpenPrinterWebPage(window), row.opened);
    EXPECT_EQ(pt::ShellExecutions().size(), row.executions);
    EXPECT_TRUE(fake->OpenHandles().empty());
  }
}

TEST_F(WebPageTest, ALocalBidirectionalPrinterStartsTheHelperToolWithItsNameQuoted) {
  OpenMonitorPrinter(u"USB001", u"Office Printer 2");
  // The page code sees the printer through state, so opening it in the fixture is not enough.
  state.hPrinter = hPrinter;
  RegisterTool(true);
  EXPECT_TRUE(DEVOPT_OpenPrinterWebPage(window));
  const std::vector<pt::ProcessLaunch> launched = pt::LaunchedProcesses();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(U(launched[0].application), u"");
  // Path and printer name both contain spaces and each needs its own quotes, or the tool would get
  // them in pieces.
  EXPECT_EQ(U(launched[0].commandLine), u"\"C:\\Tools\\ZQ Tool\\zqtool.exe\" /L:\"Office Printer 2\"");
  EXPECT_TRUE(pt::ShellExecutions().empty());
  // With the tool started, the library is not asked for an address at all.
  EXPECT_TRUE(fake->TakeCalls().empty());
}

TEST_F(WebPageTest, WithoutTheToolTheLocalPrintersWebPageOpens) {
  struct Row {
    const char* what;
    bool modelKey;
    BOOL started;
  };
  // Each row lets one thing fail: in the first the launch would succeed but the key is missing, in
  // the second the key is there but the launch fails.
  const Row rows[] = {
      {"the model's key is missing", false, TRUE},
      {"the tool does not start", true, FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // RegisterTool only adds keys, so the registry is emptied to keep one row's model key from
    // reaching another.
    pt::ResetRegistry();
    pt::ResetLaunches();
    RegisterTool(row.modelKey);
    pt::SetProcessLaunchResult(row.started);
    // The monitor printer is opened once and serves both rows.
    if (hPrinter == nullptr) OpenMonitorPrinter();
    state.hPrinter = hPrinter;
    fake->SetText("_ZQZADC_NetworkAddress", 0, "10.1.2.3");
    EXPECT_TRUE(DEVOPT_OpenPrinterWebPage(window));
    ASSERT_EQ(pt::ShellExecutions().size(), 1u);
    EXPECT_EQ(U(pt::ShellExecutions()[0].file), u"http://10.1.2.3/");
    // Asked directly, the tool launch reports FALSE, which shows that the web page above was the
    // fallback. It comes last so that it cannot affect the counts checked before it.
    EXPECT_EQ(DEVOPT_LaunchHelperTool(window), FALSE);
  }
}

}  // namespace
