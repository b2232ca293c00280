// Standard TCP/IP ports for the device and whole-job tests: the status world
// with one printer on a port of the fake port monitor's "TCPMON.DLL" face
// (listed by the spooler from Vista on, by its registry key before), the SNMP
// agent that answers the printer's identifier, a clock slow enough for the
// agent to answer once it serves, and the loopback guard's count checked unchanged.
#pragma once

#include <memory>
#include <string>

#include "device_id_fixture.h"
#include "fake_snmp_agent.h"
#include "network/lm_network.h"

namespace lmtest {

// The private object that carries the device identifier.
inline constexpr char kDeviceIdOid[] = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202";

class TcpPortTest : public DeviceIdTest {
 protected:
  static constexpr char16_t kTcpPort[] = u"IP_127.0.0.1";
  static constexpr char16_t kTcpPrinter[] = u"PN";

  void SetUp() override {
    DeviceIdTest::SetUp();
    refused_ = platform::testing::RefusedDestinationCount();
  }

  void TearDown() override {
    if (agent_) agent_->Stop();
    // Closing waits for the port's job queue at the monitor's own pace.
    platform::testing::SetClockSpeed(2000);
    platform::testing::ClearPortRemaps();
    EXPECT_EQ(platform::testing::RefusedDestinationCount(), refused_) << "a packet left loopback";
    DeviceIdTest::TearDown();
  }

  // The status world plus printer PN on the Standard TCP/IP port, which the
  // monitor sees as such on Windows 7 (`vista`: 6.1) or XP (5.1). The port's
  // address is not known yet.
  void ConfigureTcpWorld(bool vista) {
    namespace t = platform::testing;
    g_lm.osMajor = vista ? 6 : 5;
    g_lm.osMinor = 1;
    testsupport::FakePortMonitor::RegisterModule(u"tcpmon.dll");
    t::SpoolerDescription d;
    d.monitors.push_back({u"TCPMON.DLL", u"tcpmon.dll"});
    t::SpoolerDriver driver;
    driver.name = u"ZQ Lumora M5530 PCL 6";
    d.drivers.push_back(driver);
    d.ports.push_back(
        {u"USB001", u"USB Monitor", u"Virtual printer port for USB", PORT_TYPE_WRITE | PORT_TYPE_READ});
    d.ports.push_back({kTcpPort, u"TCPMON.DLL", u"Standard TCP/IP Port", PORT_TYPE_WRITE | PORT_TYPE_READ});
    for (const char16_t* name : {u"P1", kTcpPrinter}) {
      t::SpoolerPrinter printer;
      printer.name = name;
      printer.port = name == std::u16string(u"P1") ? u"USB001" : kTcpPort;
      printer.driver = driver.name;
      printer.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
      d.printers.push_back(printer);
    }
    d.userName = u"kestuser";
    t::ConfigureSpooler(d);
    if (!vista) {
      ASSERT_TRUE(
          t::SeedRegistry("[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP "
                          "Port\\Ports\\IP_127.0.0.1]\n"));
    }
  }

  // Starts the fake agent (community "harbor") answering `identifier` for
  // the identifier object, and points the monitor's SNMP port at it. A second
  // of the monitor's lasts 100 ms from now on: time for the agent to answer.
  void ServeIdentifier(const std::string& identifier) {
    platform::testing::SetClockSpeed(10);
    if (agent_) agent_->Stop();
    snmp_fake::AgentSettings settings;
    settings.community = "harbor";
    settings.table = std::string(kDeviceIdOid) + " STRING " + identifier + "\n";
    agent_ = std::make_unique<snmp_fake::FakeSnmpAgent>(settings);
    ASSERT_TRUE(agent_->Start()) << agent_->Error();
    platform::testing::RemapPort(LM_SNMP_PORT, agent_->Port());
  }

  // Opens the Standard TCP/IP port with printer PN linked to the
  // status-monitor application.
  PortRecord* OpenTcp(PrinterNode** node = nullptr) {
    PortRecord* record = Open(kTcpPort, kTcpPrinter);
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return nullptr;
    EXPECT_EQ(record->kind & LM_KIND_TCPIP, static_cast<DWORD>(LM_KIND_TCPIP));
    PrinterNode* attached = Attach(record, kTcpPrinter);
    if (node != nullptr) *node = attached;
    return record;
  }

  std::unique_ptr<snmp_fake::FakeSnmpAgent> agent_;

 private:
  std::size_t refused_ = 0;
};

}  // namespace lmtest
