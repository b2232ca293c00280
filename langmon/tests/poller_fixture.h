// The status poller's tests: a port whose printer P1 the application
// monitors, the poller's cycles counted as the scripted printer sees them
// (each cycle reads the device identifier once) and their times in the
// layer's scaled ticks, and waits for the poller to end instead of sleeps.
#pragma once

#include <string>
#include <vector>

#include "device_id_fixture.h"
#include "link_fixture.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "ports/lm_ports.h"

namespace lmtest {

class PollerTest : public LinkTest {
 protected:
  void TearDown() override {
    // Jobs the printer never reported printed would hold each close for its
    // 120,000 ms; the clock stays slow for the notification threads' end.
    for (HANDLE h : open_) {
      auto* record = static_cast<PortRecord*>(h);
      LM_LockEnter(record);
      LM_DropJobQueue(record, FALSE);
      LM_LockLeave(record);
    }
    LinkTest::TearDown();
  }

  // The ticks of the identifier reads the printer on `port` has seen.
  static std::vector<DWORD> IdentifierReads(const SpoolerText& port = u"USB001") {
    auto printer = PrinterOn(port);
    const std::vector<DWORD> codes = printer->ControlCodes();
    const std::vector<DWORD> ticks = printer->ControlTicks();
    std::vector<DWORD> out;
    for (std::size_t i = 0; i < codes.size() && i < ticks.size(); ++i) {
      if (codes[i] == LM_IOCTL_DEVICE_ID) out.push_back(ticks[i]);
    }
    return out;
  }

  // Waits until `cycles` more poller cycles reached the printer.
  static bool Settle(std::size_t cycles, const SpoolerText& port = u"USB001") {
    const std::size_t from = IdentifierReads(port).size();
    return Eventually([&] { return IdentifierReads(port).size() >= from + cycles; });
  }

  static bool PollerRunning(PortRecord* record) { return (State(record) & LM_STATE_POLLER_STARTED) != 0; }

  // The poller has ended its work: both bits cleared, wake event gone, the
  // poller-ended event set.
  static bool PollerEnded(PortRecord* record) {
    return Eventually([&] {
      LM_LockEnter(record);
      const bool ended = !(record->state & (LM_STATE_POLLER_KEEP | LM_STATE_POLLER_STARTED)) &&
                         record->pollerWake == nullptr &&
                         WaitForSingleObject(record->pollerEnded, 0) == WAIT_OBJECT_0;
      LM_LockLeave(record);
      return ended;
    });
  }

  static DWORD ExtStatus(PortRecord* record) {
    LM_LockEnter(record);
    const std::vector<BYTE> value = Value(record, "PrinterExtStatus");
    LM_LockLeave(record);
    DWORD out = 0;
    if (value.size() >= 4) std::memcpy(&out, value.data(), 4);
    return out;
  }

  // A whole job of P1: the monitor's header and trailer, which make the
  // scripted printer report the job's start and end.
  DWORD RunJob(PortRecord* record, const std::string& id) {
    const DWORD job = SpoolDocument(u"P1", u"Doc");
    EXPECT_TRUE(StartDoc(record, job));
    DWORD written = 0;
    const std::string stream = kUel + "@PJL SET JOBATTR=\"@JCID=" + id +
                               "\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0\r\n" + kUel;
    EXPECT_TRUE(Write(record, stream, &written));
    EXPECT_TRUE(LM_EndDocPort(record));
    return job;
  }

  // Deletes a printer from the spooler as an administrator would.
  static void DeleteFromSpooler(const char16_t* name) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &h, &admin));
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
  }

  // A port on which P1 is linked to the application; its printer answers
  // the own model's identifier.
  PortRecord* LinkedPort(const SpoolerText& port = u"USB001") {
    Known(u"P1", port);
    PortRecord* record = Open(port);
    if (record == nullptr || Link(record, u"P1") == nullptr) {
      ADD_FAILURE() << "P1 not linked";
      return nullptr;
    }
    return record;
  }
};

}  // namespace lmtest
