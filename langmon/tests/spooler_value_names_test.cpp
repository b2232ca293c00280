// End to end: GetPrinterDataW of a name the printer does not store goes
// through the layer's spooler to the language monitor of the printer's port
// (kestlmb.dll loaded above the fake port monitor), which answers from that
// port's own device information.
#include <string>
#include <vector>

#include "spooler_fixture.h"
#include "word_bytes.h"

namespace {

namespace t = platform::testing;
using testsupport::FakePortMonitor;

// The spooler world of the end-to-end tests, with three ports and the printer
// handles a test opened closed before the world is checked.
class SpoolerValueNameTest : public lmtest::SpoolerMonitorTest {
 protected:
  void TearDown() override {
    for (HANDLE h : printers_) ClosePrinter(h);
    SpoolerMonitorTest::TearDown();
  }

  // Printers P1 on USB001 and P2 on USB002 whose driver names the language
  // monitor, and P3 on USB003 whose driver names none; each port's printer
  // answers an identifier of the monitor's model with `fields`.
  static void Configure(const testsupport::StatusRecordFields& usb1, const testsupport::StatusRecordFields& usb2) {
    t::SpoolerDescription d;
    t::SpoolerDriver withMonitor;
    withMonitor.name = u"Kest Driver";
    withMonitor.monitorName = u"Kest LM";
    t::SpoolerDriver without;
    without.name = u"Plain Driver";
    d.drivers = {withMonitor, without};
    for (const char16_t* port : {u"USB001", u"USB002", u"USB003"}) {
      t::SpoolerPort p;
      p.name = port;
      d.ports.push_back(p);
    }
    const struct {
      const char16_t* name;
      const char16_t* port;
      const char16_t* driver;
    } printers[] = {{u"P1", u"USB001", u"Kest Driver"}, {u"P2", u"USB002", u"Kest Driver"},
                    {u"P3", u"USB003", u"Plain Driver"}};
    for (const auto& p : printers) {
      t::SpoolerPrinter printer;
      printer.name = p.name;
      printer.port = p.port;
      printer.driver = p.driver;
      d.printers.push_back(printer);
    }
    d.monitors.push_back({u"Kest LM", u"kestlmb.dll"});
    d.monitors.push_back({u"Local Port", u"fakeport.dll"});
    t::ConfigureSpooler(d);
    FakePortMonitor::Printer(u"USB001")->SetDeviceId(
        testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C", usb1));
    FakePortMonitor::Printer(u"USB002")->SetDeviceId(
        testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C", usb2));
  }

  HANDLE OpenByName(const char16_t* name) {
    HANDLE h = nullptr;
    std::u16string text = name;
    EXPECT_TRUE(OpenPrinterW(text.data(), &h, nullptr));
    printers_.push_back(h);
    return h;
  }

  // A value as the user-interface driver reads it: the size, then the data.
  static std::vector<BYTE> ReadLikeTheDriver(HANDLE printer, const char16_t* name) {
    std::u16string value = name;
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer, value.data(), &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    if (needed == 0 || needed > 4096) return {};
    std::vector<BYTE> out(needed);
    DWORD again = 0;
    // The monitor answers with FALSE and ERROR_INVALID_PARAMETER; the data counts.
    EXPECT_EQ(GetPrinterDataW(printer, value.data(), &type, out.data(), needed, &again),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(again, needed);
    return out;
  }

  std::vector<HANDLE> printers_;
};

TEST_F(SpoolerValueNameTest, DeviceValuesReachEachPrintersOwnPortMonitor) {
  testsupport::StatusRecordFields first;
  first.statusCode = 0x0F02;
  first.memoryUnits = 4;
  // The second tray only (kind 2, level 1, media 3, A4): one slot.
  first.secondTray = static_cast<WORD>((2u << 14) | (1u << 12) | (3u << 7) | 2u);
  testsupport::StatusRecordFields second;
  second.statusCode = 0x0F02;
  second.memoryUnits = 2;
  Configure(first, second);
  HANDLE p1 = OpenByName(u"P1");
  HANDLE p2 = OpenByName(u"P2");

  std::u16string memory = u"LM_MemorySizeInMByte";
  BYTE out[4] = {};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(p1, memory.data(), &type, out, sizeof out, &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(std::vector<BYTE>(out, out + 4), lmtest::Bytes({128}));
  EXPECT_EQ(GetPrinterDataW(p2, memory.data(), &type, out, sizeof out, &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(std::vector<BYTE>(out, out + 4), lmtest::Bytes({64}));

  // The tray table: count 1 and slot 0 of the first port; none on the second.
  EXPECT_EQ(ReadLikeTheDriver(p1, u"LM_InputTray"), lmtest::Bytes({1, 1, 5, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadLikeTheDriver(p2, u"LM_InputTray"), lmtest::Bytes({0}));

  // Both ports were opened through the monitor; each printer's own was asked.
  EXPECT_EQ(t::ModuleUseCount(u"kestlmb.dll"), 1u);
  EXPECT_EQ(FakePortMonitor::OpenPorts(), 2u);
  for (const char16_t* port : {u"USB001", u"USB002"}) {
    const auto codes = FakePortMonitor::Printer(port)->ControlCodes();
    EXPECT_FALSE(codes.empty()) << "no identifier read on this port";
  }
}

TEST_F(SpoolerValueNameTest, CodedAnswersAndUnansweredNamesKeepTheSpoolersMapping) {
  testsupport::StatusRecordFields idle;
  idle.statusCode = 0x0F02;
  Configure(idle, idle);
  HANDLE p1 = OpenByName(u"P1");
  std::u16string name = u"IsWakeup";
  BYTE out[4] = {};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(p1, name.data(), &type, out, sizeof out, &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(std::vector<BYTE>(out, out + 4), lmtest::Bytes({330}));
  // A name the monitor does not know answers nothing.
  name = u"NoSuchValue";
  EXPECT_EQ(GetPrinterDataW(p1, name.data(), &type, out, sizeof out, &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(needed, 0u);
  // A printer whose driver names no language monitor: the value is not there.
  HANDLE p3 = OpenByName(u"P3");
  name = u"LM_MemorySizeInMByte";
  EXPECT_EQ(GetPrinterDataW(p3, name.data(), &type, out, sizeof out, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FakePortMonitor::OpenPorts(), 1u);
}

}  // namespace
