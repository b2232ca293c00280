// The end-to-end tests' world: the layer's spooler with kestlmb.dll and the
// fake port monitor installed, a USB printer that answers as an idle printer
// of the monitor's own model, raw jobs written with WritePrinter, and the
// layer's live counters checked unchanged once the world is reset.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <winspool.h>

#include <string>
#include <vector>

#include "fake_port_monitor.h"
#include "status_record.h"

namespace lmtest {

namespace t = platform::testing;
using testsupport::FakePortMonitor;

class SpoolerMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t::ResetSpooler();
    t::ResetRegistry();
    t::ClearFailures();
    t::SetWindowsVersion(t::WindowsVersion::XP);
    t::SetClockSpeed(2000);
    FakePortMonitor::Reset();
    FakePortMonitor::RegisterModule(u"fakeport.dll");
    // The USB printer answers as an idle printer of the monitor's own model.
    testsupport::StatusRecordFields idle;
    idle.statusCode = 0x0F02;
    FakePortMonitor::Printer(u"USB001")->SetDeviceId(
        testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C", idle));
    threads_ = t::LiveThreadCount();
    handles_ = t::LiveHandleCount();
    blocks_ = t::LiveHeapBlockCount();
  }

  void TearDown() override {
    t::ResetSpooler();  // closes the ports and unloads the monitors
    EXPECT_EQ(t::ModuleUseCount(u"kestlmb.dll"), 0u);
    EXPECT_EQ(t::ModuleUseCount(u"fakeport.dll"), 0u);
    EXPECT_EQ(t::LiveThreadCount(), threads_);
    EXPECT_EQ(t::LiveHandleCount(), handles_);
    EXPECT_EQ(t::LiveHeapBlockCount(), blocks_);
    t::UnregisterFakeModule(u"fakeport.dll");
    t::ResetClock();
  }

  // Printer "P1" on `port`, its driver naming the language monitor "Kest LM".
  static void Configure(const std::u16string& port, bool languageMonitor = true) {
    t::SpoolerDescription d;
    t::SpoolerDriver driver;
    driver.name = u"Kest Driver";
    driver.monitorName = languageMonitor ? u"Kest LM" : u"";
    d.drivers.push_back(driver);
    t::SpoolerPort spoolerPort;
    spoolerPort.name = port;
    d.ports.push_back(spoolerPort);
    t::SpoolerPrinter printer;
    printer.name = u"P1";
    printer.port = port;
    printer.driver = u"Kest Driver";
    d.printers.push_back(printer);
    d.monitors.push_back({u"Kest LM", u"kestlmb.dll"});
    d.monitors.push_back({u"Local Port", u"fakeport.dll"});
    t::ConfigureSpooler(d);
  }

  static DWORD PrintRaw(const std::vector<std::string>& pieces) {
    HANDLE printer = nullptr;
    WCHAR name[] = u"P1";
    EXPECT_TRUE(OpenPrinterW(name, &printer, nullptr));
    WCHAR doc[] = u"Raw Doc";
    DOC_INFO_1W info{doc, nullptr, nullptr};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    for (const std::string& piece : pieces) {
      DWORD written = 0;
      EXPECT_TRUE(WritePrinter(printer, const_cast<char*>(piece.data()), static_cast<DWORD>(piece.size()), &written));
    }
    EXPECT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    return job;
  }

  std::size_t threads_ = 0, handles_ = 0, blocks_ = 0;
};

}  // namespace lmtest
