// The unit tests' spooler: the monitor's objects are linked in, the fixture
// attaches the library, initialises it with registry callbacks over the
// layer's registry, and opens ports on the fake port monitor.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winsock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver_job.h"
#include "fake_port_monitor.h"
#include "ports/lm_ports.h"
#include "status_record.h"

namespace lmtest {

using platform::testing::SpoolerText;


inline LONG WINAPI TestOpenKey(HANDLE key, LPCWSTR sub, REGSAM sam, PHANDLE result, HANDLE) {
  HKEY out = nullptr;
  const LONG rc = RegOpenKeyExW(static_cast<HKEY>(key), sub, 0, sam, &out);
  *result = out;
  return rc;
}
inline LONG WINAPI TestCloseKey(HANDLE key, HANDLE) {
  return RegCloseKey(static_cast<HKEY>(key));
}
inline LONG WINAPI TestQueryValue(HANDLE key, LPCWSTR name, PDWORD type, PBYTE data, PDWORD size, HANDLE) {
  return RegQueryValueExW(static_cast<HKEY>(key), name, nullptr, type, data, size);
}

// How often a device-control code was asked.
inline std::ptrdiff_t CountCode(const std::vector<DWORD>& codes, DWORD code) {
  return std::count(codes.begin(), codes.end(), code);
}

// The SetJobW calls of one command, in order.
inline std::vector<platform::testing::SetJobCall> JobCommands(DWORD command) {
  std::vector<platform::testing::SetJobCall> out;
  for (const platform::testing::SetJobCall& c : platform::testing::SetJobCalls()) {
    if (c.command == command) out.push_back(c);
  }
  return out;
}

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace t = platform::testing;
    t::ResetRegistry();
    t::ClearFailures();
    t::SetWindowsVersion(t::WindowsVersion::XP);
    t::SetClockSpeed(2000);
    t::SetComputerName(u"KESTHOST");
    testsupport::FakePortMonitor::Reset();
    ConfigureWorld({});
    threads_ = t::LiveThreadCount();
    handles_ = t::LiveHandleCount();
    ASSERT_TRUE(LM_ProcessAttach(nullptr));
    t::SeedRegistry("[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Kest Monitor]\n");
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Kest Monitor"),
                            0, KEY_ALL_ACCESS, &root_),
              ERROR_SUCCESS);
    registry_.cbSize = sizeof(registry_);
    registry_.fpOpenKey = TestOpenKey;
    registry_.fpCloseKey = TestCloseKey;
    registry_.fpQueryValue = TestQueryValue;
    init_ = MONITORINIT{sizeof(MONITORINIT), &spoolerToken_, root_, &registry_, TRUE, nullptr};
    table_ = InitializePrintMonitor2(&init_, &monitor_);
    ASSERT_NE(table_, nullptr);
  }

  void TearDown() override {
    for (HANDLE h : open_) LM_ClosePort(h);
    for (HANDLE h : writers_) ClosePrinter(h);
    LM_Shutdown(monitor_);
    LM_ProcessDetach();
    RegCloseKey(root_);
    platform::testing::ResetSpooler();
    platform::testing::ResetClock();
    platform::testing::SetFixedGuid(nullptr);
    EXPECT_EQ(platform::testing::LiveThreadCount(), threads_);
    EXPECT_EQ(platform::testing::LiveHandleCount(), handles_);
  }

  // A world with printer "P1" on every port the tests use, and `extra` ports.
  static void ConfigureWorld(std::vector<platform::testing::SpoolerPort> extra,
                             std::vector<platform::testing::SpoolerMonitor> monitors = {}) {
    platform::testing::SpoolerDescription d;
    d.monitors = std::move(monitors);
    platform::testing::SpoolerDriver driver;
    driver.name = u"Kest Driver";
    d.drivers.push_back(driver);
    d.ports = std::move(extra);
    platform::testing::SpoolerPrinter printer;
    printer.name = u"P1";
    printer.port = u"USB001";
    printer.driver = u"Kest Driver";
    d.printers.push_back(printer);
    platform::testing::ConfigureSpooler(d);
  }

  // The identifier of an idle printer of the monitor's own model (its
  // status code gives device code 0).
  static std::string OwnModelIdentifier() {
    testsupport::StatusRecordFields idle;
    idle.statusCode = 0x0F02;
    return testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C", idle);
  }

  // Opens a port on the fake port monitor; null with the last error on
  // failure. A printer given no identifier yet answers the own model's.
  PortRecord* Open(const SpoolerText& port, const SpoolerText& printer = u"P1") {
    if (PrinterOn(port)->DeviceId().empty()) PrinterOn(port)->SetDeviceId(OwnModelIdentifier());
    SpoolerText name = port, printerName = printer;
    HANDLE h = nullptr;
    if (!LM_OpenPortEx(monitor_, testsupport::FakePortMonitor::Handle(), name.data(), printerName.data(), &h,
                       testsupport::FakePortMonitor::Table())) {
      return nullptr;
    }
    open_.push_back(h);
    return static_cast<PortRecord*>(h);
  }

  void Close(PortRecord* record) {
    std::erase(open_, static_cast<HANDLE>(record));
    EXPECT_TRUE(LM_ClosePort(record));
  }

  static std::shared_ptr<testsupport::ScriptedPrinter> PrinterOn(const SpoolerText& port) {
    return testsupport::FakePortMonitor::Printer(port);
  }

  // A job of printer P1 that its writer keeps open until the test ends, as a
  // job being despooled is kept.
  DWORD SpoolJob() {
    HANDLE printer = nullptr;
    WCHAR name[] = u"P1";
    EXPECT_TRUE(OpenPrinterW(name, &printer, nullptr));
    WCHAR doc[] = u"Doc";
    DOC_INFO_1W info{doc, nullptr, nullptr};
    const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    writers_.push_back(printer);
    return id;
  }

  // StartDocPort at level 1 for a job.
  static BOOL StartDoc(PortRecord* record, DWORD jobId, const SpoolerText& doc = u"Doc") {
    SpoolerText docName = doc, printer = u"P1", type = u"RAW";
    DOC_INFO_1W info{docName.data(), nullptr, type.data()};
    return LM_StartDocPort(record, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&info));
  }

public:
  static BOOL Write(PortRecord* record, const std::string& bytes, DWORD* written) {
    std::vector<BYTE> copy(bytes.begin(), bytes.end());
    return LM_WritePort(record, copy.data(), static_cast<DWORD>(copy.size()), written);
  }

  static std::string Text(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

 protected:

  MONITORREG registry_{};
  MONITORINIT init_{};
  HKEY root_ = nullptr;
  int spoolerToken_ = 0;
  HANDLE monitor_ = nullptr;
  LPMONITOR2 table_ = nullptr;
  std::vector<HANDLE> open_;
  std::vector<HANDLE> writers_;
  std::size_t threads_ = 0;
  std::size_t handles_ = 0;
};

}  // namespace lmtest
