// Printers linked to the status-monitor application: the status world with
// the application's list of monitored models, printers the fake kestsm knows
// on a port, and waits for what the notification threads do on their own.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "lm_helpers.h"
#include "ports/lm_ports.h"
#include "printers/lm_printers.h"
#include "status_fixture.h"

namespace lmtest {

// The application's "Port" value: a first word, then the port name.
inline std::vector<BYTE> PortValue(const std::u16string& port, DWORD first = 1) {
  std::vector<BYTE> value(516, 0);
  std::memcpy(value.data(), &first, sizeof(first));
  std::memcpy(value.data() + 4, port.data(), port.size() * sizeof(char16_t));
  return value;
}

// The application's "PrinterName" value.
inline std::vector<BYTE> NameValue(const std::u16string& name) {
  std::vector<BYTE> value(520, 0);
  std::memcpy(value.data(), name.data(), std::min<std::size_t>(name.size() * sizeof(char16_t), value.size()));
  return value;
}

// Waits (real time, at most 10 s) until `done` holds.
inline bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void MonitorModel(const std::string& model, bool statusVariables = true) {
  const std::string key = "[HKLM\\SOFTWARE\\Corvane\\Tallyview-AP\\Printers\\" + model + "]\n";
  ASSERT_TRUE(platform::testing::SeedRegistry(key));
  if (statusVariables) {
    ASSERT_TRUE(platform::testing::SeedRegistry("[HKLM\\SOFTWARE\\Corvane\\Tallyview-AP\\Printers\\" + model +
                                                "\\Status Variables]\n"));
  }
}

class LinkTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    // A closing port waits 30,000 ms for each notification thread: at this
    // speed that stays well above what a busy machine takes to end one.
    platform::testing::SetClockSpeed(20);
    MonitorModel("Lumora M5530 PCL 6");
  }

  // A printer the application monitors on `port`, not terminating.
  static void Known(const std::u16string& printer, const std::u16string& port = u"USB001") {
    FakeStatusMonitor::AddPrinter(printer);
    FakeStatusMonitor::SetVariable(printer, "Port", PortValue(port));
    FakeStatusMonitor::SetVariable(printer, "PrinterName", NameValue(printer));
    FakeStatusMonitor::SetVariable(printer, "TerminateManager", Bytes({0}));
    FakeStatusMonitor::SetVariable(printer, "JobStatus", Bytes({0}));
  }

  // Links a printer as the job path does, outside a job.
  static PrinterNode* Link(PortRecord* record, const std::u16string& printer, BOOL push = TRUE) {
    return LM_LinkPrinterNode(printer.c_str(), record, push);
  }

  // The node's notification thread has registered its events and read the
  // application's values once.
  static bool Watching(unsigned registrations = 1) {
    return Eventually([&] { return FakeStatusMonitor::Registrations() >= registrations; });
  }

  static std::u16string NodeName(PortRecord* record, PrinterNode* node) {
    LM_LockEnter(record);
    std::u16string name = node->printerName != nullptr ? node->printerName : u"";
    LM_LockLeave(record);
    return name;
  }

  static bool HasNodes(PortRecord* record) {
    LM_LockEnter(record);
    const bool any = record->nodes != nullptr;
    LM_LockLeave(record);
    return any;
  }

  static DWORD State(PortRecord* record) {
    LM_LockEnter(record);
    const DWORD state = record->state;
    LM_LockLeave(record);
    return state;
  }

  // USB001 with P1 linked and its notification thread watching; null (and a
  // failure) when that does not come about.
  PortRecord* WatchedPort() {
    Known(u"P1");
    PortRecord* record = Open(u"USB001");
    if (record == nullptr || Link(record, u"P1") == nullptr || !Watching()) {
      ADD_FAILURE() << "P1 not watched on USB001";
      return nullptr;
    }
    return record;
  }

  // Sets P1's "Port" and keeps the notification thread inside the read of it
  // until HoldWideReads(false).
  static bool HoldThreadInPortRead(const std::u16string& port) {
    FakeStatusMonitor::HoldWideReads(true);
    FakeStatusMonitor::SetVariable(u"P1", "Port", PortValue(port));
    return Eventually([] { return FakeStatusMonitor::WideReadsHeld() == 1; });
  }

  // StartDocPort and EndDocPort of a spooled job of P1 with no bytes.
  void EmptyJob(PortRecord* record, const std::u16string& printer = u"P1") {
    const DWORD job = SpoolDocument(printer, u"Doc");
    SpoolerText name = printer, doc = u"Doc";
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    ASSERT_TRUE(LM_StartDocPort(record, name.data(), job, 1, reinterpret_cast<LPBYTE>(&info)));
    ASSERT_TRUE(LM_EndDocPort(record));
  }
};

}  // namespace lmtest
