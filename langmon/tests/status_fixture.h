// The monitor's tests with the status-monitor application: the fake kestsm
// installed, a world of printers on USB001 and LPT1:, and printer nodes the
// test links to a port itself, each holding a fake kestsm manager.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fake_status_monitor.h"
#include "lm_fixture.h"
#include "word_bytes.h"
#include "lm_helpers.h"
#include "lm_model_table.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {

using testsupport::FakeStatusMonitor;
using testsupport::StatusUpdate;

// The model of the monitor's own printers, and one it does not know.
// A function, so that a test reaching the monitor only as a DLL never names it.
inline DWORD OwnModelHigh() { return LM_OWN_MODEL_HIGH; }
constexpr DWORD kOtherModelHigh = 0x20;

class StatusTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    FakeStatusMonitor::Install();
    ConfigureStatusWorld(u"kestuser");
  }

  void TearDown() override {
    for (PortRecord* record : queued_) {
      while (JobEntry* job = record->queueHead) {
        record->queueHead = job->next;
        LM_Free(job);
      }
      record->queueTail = nullptr;
    }
    for (HANDLE h : spoolers_) ClosePrinter(h);
    MonitorTest::TearDown();
    platform::testing::SetAnsiCodePage(1252);
    EXPECT_EQ(platform::testing::ModuleUseCount(u"kestsm.dll"), 0u);
    EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 0u);
    FakeStatusMonitor::Uninstall();
  }

  // Printers P1-P4 on USB001 and P5 on LPT1:, bidirectional support on,
  // jobs owned by `owner`.
  static void ConfigureStatusWorld(const SpoolerText& owner) {
    platform::testing::SpoolerDescription d;
    platform::testing::SpoolerDriver driver;
    driver.name = u"ZQ Lumora M5530 PCL 6";
    d.drivers.push_back(driver);
    d.ports.push_back(
        {u"USB001", u"USB Monitor", u"Virtual printer port for USB", PORT_TYPE_WRITE | PORT_TYPE_READ});
    d.ports.push_back({u"LPT1:", u"Local Port", u"Local Port", PORT_TYPE_WRITE});
    for (const char16_t* name : {u"P1", u"P2", u"P3", u"P4", u"P5"}) {
      platform::testing::SpoolerPrinter printer;
      printer.name = name;
      printer.port = name == std::u16string(u"P5") ? u"LPT1:" : u"USB001";
      printer.driver = driver.name;
      printer.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
      d.printers.push_back(printer);
    }
    d.userName = owner;
    platform::testing::ConfigureSpooler(d);
  }

  // A port whose connected printer was identified as this model, or another.
  PortRecord* OpenIdentified(const SpoolerText& port, DWORD modelHigh = OwnModelHigh()) {
    PortRecord* record = Open(port);
    if (record != nullptr) LM_SetModelMask(&record->modelMaskLow, &record->modelMaskHigh, 0, modelHigh);
    return record;
  }

  // A node for a printer appended to the port's list: the library loaded and
  // a manager opened when the application knows the printer (`known`), and
  // the printer's spooler handle open.
  static PrinterNode* Attach(PortRecord* record, const SpoolerText& printer, DWORD modelHigh = OwnModelHigh(),
                             bool known = true) {
    if (known) FakeStatusMonitor::AddPrinter(printer);
    auto* node = static_cast<PrinterNode*>(LM_Alloc(sizeof(PrinterNode)));
    node->printerName = LM_DupStringW(printer.c_str());
    LM_SetModelMask(&node->modelMaskLow, &node->modelMaskHigh, 0, modelHigh);
    LM_LoadStatusLibrary(node);
    LM_OpenStatusManager(node);
    OpenPrinterW(node->printerName, &node->printer, nullptr);
    PrinterNode** tail = &record->nodes;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = node;
    return node;
  }

  // A job of the port's queue; the fixture empties the queue at the end.
  JobEntry* Queue(PortRecord* record, DWORD jobId, PrinterNode* node) {
    auto* job = static_cast<JobEntry*>(LM_Alloc(sizeof(JobEntry)));
    job->jobId = jobId;
    job->node = node;
    if (record->queueTail != nullptr) record->queueTail->next = job;
    if (record->queueHead == nullptr) record->queueHead = job;
    record->queueTail = job;
    if (std::find(queued_.begin(), queued_.end(), record) == queued_.end()) queued_.push_back(record);
    return job;
  }

  // A job of a printer kept open (spooling) until the test ends.
  DWORD SpoolDocument(const SpoolerText& printer, const SpoolerText& document) {
    SpoolerText name = printer, doc = document;
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    spoolers_.push_back(h);
    return id;
  }

  static StatusVariable* Row(PortRecord* record, const char* name) {
    return LM_FindVariableNoAlloc(name, record->statusValues, record);
  }

  // Stores a value into a row and marks it dirty, as a reader of replies does.
  static void Change(PortRecord* record, const char* name, const std::vector<BYTE>& value) {
    StatusVariable* row = LM_FindVariable(name, record->statusValues, record, FALSE);
    ASSERT_NE(row, nullptr) << name;
    LM_StoreValue(row, value.data(), TRUE);
    row->dirty = 1;
  }

  static std::vector<BYTE> Value(PortRecord* record, const char* name) {
    const StatusVariable* row = Row(record, name);
    if (row == nullptr || row->data == nullptr) return {};
    return std::vector<BYTE>(row->data, row->data + LM_VariableSize(row));
  }

  // Updates since `from` (an earlier Updates().size()), of one name or all.
  static std::vector<StatusUpdate> UpdatesSince(std::size_t from, const std::string& name = std::string()) {
    std::vector<StatusUpdate> out;
    const auto all = FakeStatusMonitor::Updates();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (name.empty() || all[i].name == name) out.push_back(all[i]);
    }
    return out;
  }

  static std::vector<std::u16string> Receivers(const std::vector<StatusUpdate>& updates) {
    std::vector<std::u16string> out;
    for (const StatusUpdate& u : updates) out.push_back(u.printer);
    return out;
  }

  static std::size_t Mark() { return FakeStatusMonitor::Updates().size(); }

 private:
  std::vector<PortRecord*> queued_;
  std::vector<HANDLE> spoolers_;
};

}  // namespace lmtest
