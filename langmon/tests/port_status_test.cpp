// The spooler's port status: PrinterStatus mapped to SetPortW level 3 for
// each printer of the port, under the mutex shared with the status monitor.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "status_fixture.h"
#include "lm_helpers.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// Holds "TPORVEX:OpenPrinterMutex" on a thread of its own, as the
// status-monitor application does while it works on its printers.
class MutexHolder {
 public:
  MutexHolder() {
    thread_ = std::thread([this] {
      HANDLE mutex = CreateMutexW(nullptr, TRUE, TEXT("TPORVEX:OpenPrinterMutex"));
      std::unique_lock<std::mutex> lock(m_);
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return release_; });
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    });
    std::unique_lock<std::mutex> lock(m_);
    changed_.wait(lock, [this] { return held_; });
  }
  ~MutexHolder() {
    {
      std::lock_guard<std::mutex> lock(m_);
      release_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::thread thread_;
  std::mutex m_;
  std::condition_variable changed_;
  bool held_ = false;
  bool release_ = false;
};

PrinterStatusValue Words(DWORD a, DWORD b, DWORD c) {
  return PrinterStatusValue{a, b, c};
}

TEST_F(StatusTest, EachStatusSetsTheFirstMatchingRowsPortStatusAndTheBitsOfAllMatches) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Attach(record, u"P1");
  struct Case {
    PrinterStatusValue value;
    DWORD bits, status, severity;
  } cases[] = {
      {Words(0, 0x200, 0), 0x1000, 0, 0},
      {Words(0, 0x80, 0), 0x100000, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_ERROR},
      {Words(0, 0, 0x10000), 0x8, PORT_STATUS_PAPER_JAM, PORT_STATUS_TYPE_ERROR},
      {Words(0, 0, 0x8000), 0x400000, PORT_STATUS_DOOR_OPEN, PORT_STATUS_TYPE_ERROR},
      {Words(0, 0, 0x4000), 0x40000, PORT_STATUS_NO_TONER, PORT_STATUS_TYPE_WARNING},
      {Words(0, 0, 0x10), 0x10000, PORT_STATUS_WARMING_UP, PORT_STATUS_TYPE_INFO},
      {Words(0, 0, 0x2), 0x20000, PORT_STATUS_TONER_LOW, PORT_STATUS_TYPE_WARNING},
      {Words(0, 0, 0x40000000), 0x10, PORT_STATUS_PAPER_OUT, PORT_STATUS_TYPE_ERROR},
      // Earlier rows win: the fourth row (0x20 conditions, no status) comes
      // before the fifth (0x80 first word).
      {Words(0x80, 0, 0x20), 0x108000, 0, 0},
      // 0x80000 conditions stand in two rows; 0x8 a third: bits of all three.
      {Words(0, 0, 0x80008), 0x100400, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_WARNING},
      // A job running on an idle port: no condition to show.
      {Words(0, 0x800, 0x8), 0x400, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value.bits << "/" << c.value.state << "/"
                                    << c.value.conditions);
    const std::size_t before = t::SetPortCalls().size();
    ASSERT_TRUE(LM_SetPortStatus(record, node, &c.value));
    const auto calls = t::SetPortCalls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().port, u"USB001");
    EXPECT_EQ(calls.back().status, c.status);
    EXPECT_EQ(calls.back().severity, c.severity);
    EXPECT_FALSE(calls.back().text.has_value());
    EXPECT_EQ(node->lastPortStatus, c.bits);
  }
}

TEST_F(StatusTest, EqualBitsSetNothingAndNoValueClearsTheStatusOnce) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Attach(record, u"P1");
  const PrinterStatusValue jam = Words(0, 0, 0x10000);
  ASSERT_TRUE(LM_SetPortStatus(record, node, &jam));
  ASSERT_TRUE(LM_SetPortStatus(record, node, &jam));
  // A different value with the same bits is no change either.
  const PrinterStatusValue jamAgain = Words(0, 0, 0x10000);
  ASSERT_TRUE(LM_SetPortStatus(record, node, &jamAgain));
  EXPECT_EQ(t::SetPortCalls().size(), 1u);
  EXPECT_TRUE(LM_SetPortStatus(record, node, nullptr));
  EXPECT_TRUE(LM_SetPortStatus(record, node, nullptr));
  const auto calls = t::SetPortCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].status, 0u);
  EXPECT_EQ(calls[1].severity, 0u);
  EXPECT_EQ(node->lastPortStatus, 0u);
}

TEST_F(StatusTest, APrinterOfAnotherModelShowsNoCondition) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* own = Attach(record, u"P1");
  PrinterNode* other = Attach(record, u"P2", kOtherModelHigh);
  const PrinterStatusValue hardware = Words(0, 0x80, 0);
  // Its bits become the other-model bits; the port shows the first printer's view.
  ASSERT_TRUE(LM_SetPortStatus(record, other, &hardware));
  EXPECT_EQ(other->lastPortStatus, 0x1000u);
  EXPECT_EQ(t::SetPortCalls().back().status, static_cast<DWORD>(PORT_STATUS_USER_INTERVENTION));
  // A state the printer shows for every model keeps its real bits.
  const PrinterStatusValue silent = Words(0, 0x100, 0);
  ASSERT_TRUE(LM_SetPortStatus(record, other, &silent));
  EXPECT_EQ(other->lastPortStatus, 0x100000u);
  const PrinterStatusValue closed = Words(0, 0x1000, 0);
  ASSERT_TRUE(LM_SetPortStatus(record, other, &closed));
  EXPECT_EQ(other->lastPortStatus, 0x1000u);

  // With a first printer of another model, the port shows no condition.
  LM_FreePrinterNode(own, record);
  const PrinterStatusValue jam = Words(0, 0, 0x10000);
  ASSERT_TRUE(LM_SetPortStatus(record, Attach(record, u"P3"), &jam));
  EXPECT_EQ(t::SetPortCalls().back().status, 0u);
  EXPECT_EQ(t::SetPortCalls().back().severity, 0u);
}

TEST_F(StatusTest, TheSharedMutexHeldElsewhereDefersThePortStatusToTheNextPublish) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Attach(record, u"P1");
  Change(record, "PrinterStatus", Bytes({0, 0x80, 0}));
  {
    MutexHolder application;
    EXPECT_FALSE(LM_PublishPortStatus(record));
    EXPECT_TRUE(t::SetPortCalls().empty());
    EXPECT_EQ(node->lastPortStatus, 0u);
  }
  EXPECT_TRUE(LM_PublishPortStatus(record));
  ASSERT_EQ(t::SetPortCalls().size(), 1u);
  EXPECT_EQ(t::SetPortCalls()[0].status, static_cast<DWORD>(PORT_STATUS_USER_INTERVENTION));
  EXPECT_EQ(node->lastPortStatus, 0x100000u);
}

TEST_F(StatusTest, EveryPrinterNeedsItsSpoolerHandleAndManager) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* linked = Attach(record, u"P1");
  PrinterNode* unlinked = Attach(record, u"P2", OwnModelHigh(), false);
  Change(record, "PrinterStatus", Bytes({0, 0, 0x8000}));
  EXPECT_FALSE(LM_PublishPortStatus(record));
  EXPECT_EQ(t::SetPortCalls().size(), 1u);
  EXPECT_EQ(linked->lastPortStatus, 0x400000u);
  ClosePrinter(linked->printer);
  linked->printer = nullptr;
  const PrinterStatusValue clear = Words(0, 0x800, 0);
  EXPECT_FALSE(LM_SetPortStatus(record, linked, &clear));
  EXPECT_FALSE(LM_SetPortStatus(record, unlinked, &clear));
  EXPECT_EQ(t::SetPortCalls().size(), 1u);
  // Without a PrinterStatus value nothing is published.
  StatusVariable* status = Row(record, "PrinterStatus");
  LM_Free(status->data);
  status->data = nullptr;
  EXPECT_FALSE(LM_PublishPortStatus(record));
}

TEST_F(StatusTest, FreeingANodeClearsItsPortStatusAndHandsTheLibraryBack) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* first = Attach(record, u"P1");
  PrinterNode* second = Attach(record, u"P2");
  EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 2u);
  EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 2u);
  const PrinterStatusValue jam = Words(0, 0, 0x10000);
  ASSERT_TRUE(LM_SetPortStatus(record, first, &jam));
  record->currentNode = first;
  JobEntry* job = Queue(record, 5, first);
  LM_FreePrinterNode(first, record);
  EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 1u);
  EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 1u);
  EXPECT_EQ(record->nodes, second);
  EXPECT_EQ(record->currentNode, nullptr);
  EXPECT_EQ(job->node, nullptr);
  const auto calls = t::SetPortCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].status, 0u);
  // A node of another port is left alone.
  PortRecord* other = Open(u"USB002");
  ASSERT_NE(other, nullptr);
  LM_FreePrinterNode(second, other);
  EXPECT_EQ(record->nodes, second);
  EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 1u);
}

}  // namespace
}  // namespace lmtest
