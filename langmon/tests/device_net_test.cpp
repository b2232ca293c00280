// Standard TCP/IP ports: the printer's address from the port monitor's Xcv
// face (Vista on) or the port's registry key (before), the identifier by one
// SNMP get from the fake agent and from snmpd's pass script, and a printer
// that does not answer.
#include <snmpd_process.h>

#include <cstring>
#include <fstream>

#include "tcp_port_fixture.h"
#include "device/lm_device.h"
#include "lm_helpers.h"
#include "lm_model_table.h"
#include "network/lm_network.h"

#ifndef LM_TEST_SOURCE_DIR
#error "LM_TEST_SOURCE_DIR names the folder of the pass script"
#endif

namespace lmtest {
namespace {

namespace t = platform::testing;

std::string AddressOf(LPCWSTR port) {
  LPSTR address = LM_GetPortAddress(port);
  const std::string text = address != nullptr ? address : "(none)";
  LM_FreeA(address);
  return text;
}

std::string TextOf(const std::vector<BYTE>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()),
                     strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TEST_F(TcpPortTest, TheIdentifierComesByOneSnmpGetAndSilenceMarksThePortNotResponding) {
  ConfigureTcpWorld(true);
  Fields own;
  own.statusCode = 0x0806;  // device code 19: toner empty
  own.memoryUnits = 2;
  ServeIdentifier(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL,NMPS-C", own));
  PrinterNode* node = nullptr;
  PortRecord* record = OpenTcp(&node);
  ASSERT_NE(record, nullptr);

  // No address yet: nothing is asked, and the printer counts as silent.
  EXPECT_FALSE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(agent_->DatagramCount(), 0u);
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, LM_PS_NO_DEVICE_ID, 0}));
  EXPECT_NE(record->state & LM_STATE_NOT_RESPONDING, 0u);

  // The address from the Xcv face; one get, nothing through the port monitor.
  testsupport::FakePortMonitor::SetAddress(kTcpPort, "127.0.0.1");
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(agent_->DatagramCount(), 1u);
  EXPECT_TRUE(PrinterOn(kTcpPort)->ControlCodes().empty());
  EXPECT_EQ(record->state & (LM_STATE_NOT_RESPONDING | LM_STATE_IDENTIFIED),
            static_cast<DWORD>(LM_STATE_IDENTIFIED));
  EXPECT_EQ(record->memoryMb, 64u);
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, 0, 0x4000}));
  EXPECT_EQ(Value(record, "EmulationInfo"), Bytes({2, 0, 5}));
  EXPECT_EQ(TextOf(Info(record, u"LM_SysName")), kOwnModel);
  ASSERT_FALSE(t::SetPortCalls().empty());
  EXPECT_EQ(t::SetPortCalls().back().port, kTcpPort);
  EXPECT_EQ(t::SetPortCalls().back().status, static_cast<DWORD>(PORT_STATUS_NO_TONER));
  EXPECT_NE(node->lastPortStatus, 0u);

  // The agent falls silent: {0, 0x10000, 0}, pushed and set as the port
  // status, and the port is not responding.
  agent_->SetSilent(true);
  const std::size_t mark = Mark();
  const std::size_t setPorts = t::SetPortCalls().size();
  EXPECT_FALSE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, LM_PS_NO_DEVICE_ID, 0}));
  const auto pushed = UpdatesSince(mark, "PrinterStatus");
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].printer, kTcpPrinter);
  EXPECT_EQ(pushed[0].data, Bytes({0, LM_PS_NO_DEVICE_ID, 0}));
  ASSERT_EQ(t::SetPortCalls().size(), setPorts + 1);
  EXPECT_EQ(t::SetPortCalls().back().status, 0u);
  EXPECT_EQ(node->lastPortStatus, 0u);
  EXPECT_NE(record->state & LM_STATE_NOT_RESPONDING, 0u);
  EXPECT_EQ(record->state & LM_STATE_IDENTIFIED, 0u);

  // A printer of another model: only PrinterStatus changes; maker and model
  // are not read over the network. (The silent agent is asked again only
  // after a pause.)
  t::AdvanceClock(1000);
  Fields other;
  other.memoryUnits = 4;
  ServeIdentifier(testsupport::DeviceIdText("Other Maker", "Other 1", "NPDL", other));
  const std::vector<BYTE> model = Value(record, "PrinterModel");
  const std::vector<BYTE> maker = Value(record, "PrinterManufacturer");
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(record->state & (LM_STATE_NOT_RESPONDING | LM_STATE_IDENTIFIED), 0u);
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, LM_PS_OTHER_MODEL, 0}));
  EXPECT_EQ(Value(record, "PrinterModel"), model);
  EXPECT_EQ(Value(record, "PrinterManufacturer"), maker);
  EXPECT_EQ(TextOf(model), kOwnModel);
  EXPECT_EQ(record->memoryMb, 64u);  // the other model's record is not read
}

// A printer whose agent is silent (or answers what cannot be used) is not
// asked at every refresh: the pause after a failure starts at a second and
// doubles up to half a minute, and meanwhile the refresh answers "no
// identifier" at once. An answer ends the pauses.
TEST_F(TcpPortTest, ASilentAgentIsAskedAgainOnlyAfterAPauseThatDoubles) {
  ConfigureTcpWorld(true);
  testsupport::FakePortMonitor::SetAddress(kTcpPort, "127.0.0.1");
  Fields fields;
  ServeIdentifier(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", fields));
  PortRecord* record = OpenTcp();
  ASSERT_NE(record, nullptr);
  agent_->SetSilent(true);
  std::size_t asked = agent_->DatagramCount();
  // (the clock moved on by, whether the agent is asked); the real time the
  // steps take also moves the clock, so each side of a pause keeps a margin.
  const std::vector<std::pair<std::uint64_t, bool>> steps = {
      {0, true},                                  // the first failure: a pause of 1 s
      {0, false},     {300, false},  {1000, true},  // then 2 s
      {1300, false},  {1000, true},               // then 4 s
      {2000, false},  {2300, true},               // then 8 s
      {30000, true},                              // then 16 s
      {30000, true},                              // then at most 30 s
      {20000, false}, {10300, true},
      {20000, false}, {10300, true},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    t::AdvanceClock(steps[i].first);
    const std::size_t before = agent_->DatagramCount();
    EXPECT_FALSE(LM_RefreshDeviceInfo(record));
    EXPECT_NE(record->state & LM_STATE_NOT_RESPONDING, 0u);
    EXPECT_EQ(agent_->DatagramCount() > before, steps[i].second);
    asked = agent_->DatagramCount();
  }
  // The agent answers again: once the pause is over it is heard, and the
  // next refresh asks at once.
  agent_->SetSilent(false);
  t::AdvanceClock(30000);
  EXPECT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_EQ(agent_->DatagramCount(), asked + 2);
}

TEST_F(TcpPortTest, TheIdentifierIsReadIntoTwoHundredFiftySixBytes) {
  ConfigureTcpWorld(true);
  testsupport::FakePortMonitor::SetAddress(kTcpPort, "127.0.0.1");
  Fields fields;
  fields.memoryUnits = 3;
  const std::string id = testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", fields);
  // 255 bytes and the terminator fit; a longer text loses its end, and with
  // it the last ";".
  const std::string fits = id + "DES:" + std::string(255 - id.size() - 5, 'D') + ";";
  const std::string longer = id + "DES:" + std::string(255 - id.size() - 4, 'D') + ";";
  ASSERT_EQ(fits.size(), 255u);
  PortRecord* record = OpenTcp();
  ASSERT_NE(record, nullptr);
  for (const std::string& text : {fits, longer}) {
    ServeIdentifier(text);
    record->state &= ~LM_STATE_NOT_RESPONDING;
    record->memoryMb = 0;
    const bool taken = text.size() <= 255;
    EXPECT_EQ(LM_RefreshDeviceInfo(record) != FALSE, taken) << text.size();
    EXPECT_EQ((record->state & LM_STATE_NOT_RESPONDING) == 0, taken) << text.size();
    EXPECT_EQ(record->memoryMb, taken ? 96u : 0u) << text.size();
  }
}

TEST_F(TcpPortTest, BeforeVistaTheAddressIsThePortKeysIpAddressElseItsHostName) {
  ConfigureTcpWorld(false);
  // The Xcv face would answer another loopback address; before Vista it is
  // never asked.
  testsupport::FakePortMonitor::SetAddress(kTcpPort, "127.0.0.9");
  const std::string key =
      "[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP "
      "Port\\Ports\\IP_127.0.0.1]\n";
  const std::string longName(200, 'h');
  struct Case {
    std::string values;
    std::string address;
  } cases[] = {
      {"\"IPAddress\"=sz:10.0.0.5\n\"HostName\"=sz:printer.example\n", "10.0.0.5"},
      {"\"IPAddress\"=sz:\n\"HostName\"=sz:printer.example\n", "printer.example"},
      {"\"HostName\"=sz:printer.example\n", "printer.example"},
      {"\"IPAddress\"=dword:0x0500000a\n\"HostName\"=sz:printer.example\n", "printer.example"},
      {"\"IPAddress\"=sz:" + longName + "\n\"HostName\"=sz:printer.example\n", "printer.example"},
      // A text without its terminator is read within its bytes.
      {"\"IPAddress\"=hex(1):31,00,30,00,2e,00,31,00\n", "10.1"},
      {"\"IPAddress\"=sz:\n\"HostName\"=sz:\n", "(none)"},
      {"", "(none)"},
  };
  for (const Case& c : cases) {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard "
                                           "TCP/IP Port\\Ports\\IP_127.0.0.1"));
    ASSERT_TRUE(t::SeedRegistry(key + c.values)) << c.values;
    EXPECT_EQ(AddressOf(kTcpPort), c.address) << c.values;
  }
  RegDeleteKeyW(
      HKEY_LOCAL_MACHINE,
      TEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1"));
  EXPECT_EQ(AddressOf(kTcpPort), "(none)") << "no key";
  EXPECT_EQ(AddressOf(u"IP_10.9.9.9"), "(none)") << "another port's key";

  // From Vista on only the Xcv face counts, whatever the key holds.
  ASSERT_TRUE(t::SeedRegistry(key + "\"IPAddress\"=sz:10.0.0.5\n"));
  g_lm.osMajor = 6;
  EXPECT_EQ(AddressOf(kTcpPort), "127.0.0.9");
  EXPECT_EQ(AddressOf(u"IP_10.9.9.9"), "(none)") << "a port the spooler does not know";
  testsupport::FakePortMonitor::SetAddress(kTcpPort, "");
  EXPECT_EQ(AddressOf(kTcpPort), "(none)") << "an empty answer";
}

// snmpd serves the identifier through its pass script, once for the suite.
class SnmpdDeviceTest : public TcpPortTest {
 protected:
  static void SetUpTestSuite() {
    s_snmpd = new snmp_fake::SnmpdProcess();
    s_table = new snmp_fake::TempFolder();
    Fields fields;
    fields.statusCode = 0x0C03;  // device code 36
    fields.memoryUnits = 5;
    fields.firstTray = static_cast<WORD>((1u << 14) | 2u);
    const std::string table = s_table->file("served.txt");
    std::ofstream(table) << "." << kDeviceIdOid << " string "
                         << testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", fields) << "\n";
    const std::string script = std::string("/bin/sh ") + LM_TEST_SOURCE_DIR + "/snmp_pass_table.sh ";
    s_snmpd->Start({"rocommunity harbor 127.0.0.1", "pass .1.3.6.1.4.1.64001 " + script + table}, "harbor");
  }

  static void TearDownTestSuite() {
    delete s_snmpd;
    delete s_table;
    s_snmpd = nullptr;
    s_table = nullptr;
  }

  static snmp_fake::SnmpdProcess* s_snmpd;
  static snmp_fake::TempFolder* s_table;
};

snmp_fake::SnmpdProcess* SnmpdDeviceTest::s_snmpd = nullptr;
snmp_fake::TempFolder* SnmpdDeviceTest::s_table = nullptr;

TEST_F(SnmpdDeviceTest, BeforeVistaTheIdentifierComesFromSnmpdAtThePortsHostName) {
  ASSERT_TRUE(s_snmpd->Running()) << "snmpd did not start";
  t::SetClockSpeed(1);  // snmpd runs the script in its own time
  t::RemapPort(LM_SNMP_PORT, s_snmpd->Port());
  ConfigureTcpWorld(false);
  testsupport::FakePortMonitor::SetAddress(kTcpPort, "127.0.0.9");  // never asked before Vista
  ASSERT_TRUE(
      t::SeedRegistry("[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP "
                      "Port\\Ports\\IP_127.0.0.1]\n"
                      "\"IPAddress\"=sz:\n\"HostName\"=sz:127.0.0.1\n"));
  PrinterNode* node = nullptr;
  PortRecord* record = OpenTcp(&node);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(LM_RefreshDeviceInfo(record));
  EXPECT_NE(record->state & LM_STATE_IDENTIFIED, 0u);
  EXPECT_EQ(record->modelMaskHigh, LM_OWN_MODEL_HIGH);
  EXPECT_EQ(record->memoryMb, 160u);
  EXPECT_EQ(Value(record, "PrinterStatus"), Bytes({0, 0, 0x11}));
  EXPECT_EQ(TextOf(Value(record, "PrinterModel")), kOwnModel);
  EXPECT_EQ(TextOf(Value(record, "PrinterManufacturer")), "ZQ");
  EXPECT_EQ(Info(record, u"LM_InputTray").size(), 36u);
  EXPECT_TRUE(PrinterOn(kTcpPort)->ControlCodes().empty());
}

}  // namespace
}  // namespace lmtest
