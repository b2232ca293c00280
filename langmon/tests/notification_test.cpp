// The notification thread of a linked printer: what the application's
// changes do to the node, the order in which its events count, and closing a
// port while a thread is busy.
#include <atomic>

#include "link_fixture.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "poller/lm_poller.h"
#include "printers/lm_printers.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

bool NamedEventExists(const std::u16string& name) {
  HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
  if (h == nullptr) return false;
  CloseHandle(h);
  return true;
}

void SetNamedEvent(const std::u16string& name) {
  HANDLE h = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
  ASSERT_NE(h, nullptr);
  SetEvent(h);
  CloseHandle(h);
}

DWORD PollingRequested(PortRecord* record) {
  LM_LockEnter(record);
  const DWORD requested = record->pollingRequested;
  LM_LockLeave(record);
  return requested;
}

TEST_F(LinkTest, RenamingThePrinterRenamesTheNodeAndItsDeleteEvent) {
  PortRecord* record = WatchedPort();
  ASSERT_NE(record, nullptr);
  PrinterNode* node = record->nodes;
  EXPECT_TRUE(NamedEventExists(u"ZQTVAPPWD:DEL_PRN:P1"));
  FakeStatusMonitor::SetVariable(u"P1", "PrinterName", NameValue(u"Front Desk"));
  ASSERT_TRUE(Eventually([&] { return NodeName(record, node) == u"Front Desk"; }));
  EXPECT_EQ(LM_FindPrinterNode(u"Front Desk", record), node);
  ASSERT_TRUE(Eventually([] { return NamedEventExists(u"ZQTVAPPWD:DEL_PRN:Front Desk"); }));
  EXPECT_FALSE(NamedEventExists(u"ZQTVAPPWD:DEL_PRN:P1"));
  // The application's empty name is never taken.
  FakeStatusMonitor::SetVariable(u"P1", "PrinterName", NameValue(u""));
  SetNamedEvent(u"ZQTVAPPWD:DEL_PRN:Front Desk");
  ASSERT_TRUE(Eventually([&] { return !HasNodes(record); }));
  EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 0u);
  EXPECT_EQ(FakeStatusMonitor::Registrations(), 0u);
}

TEST_F(LinkTest, TheApplicationTakingThePrinterAwayFreesTheNode) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool freed;
    bool terminateFlag;
  } cases[] = {
      {"delete event", [] { SetNamedEvent(u"ZQTVAPPWD:DEL_PRN:P1"); }, true, false},
      {"another port", [] { FakeStatusMonitor::SetVariable(u"P1", "Port", PortValue(u"USB002")); }, true, false},
      {"no port", [] { FakeStatusMonitor::SetVariable(u"P1", "Port", PortValue(u"USB001", 0)); }, true, false},
      {"terminating", [] { FakeStatusMonitor::SetVariable(u"P1", "TerminateManager", Bytes({1})); }, true, true},
      {"the same port in other case",
       [] { FakeStatusMonitor::SetVariable(u"P1", "Port", PortValue(u"usb001")); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStatusMonitor::Install();
    PortRecord* record = WatchedPort();
    ASSERT_NE(record, nullptr);
    const std::size_t portStatusCalls = t::SetPortCalls().size();
    c.act();
    if (c.freed) {
      ASSERT_TRUE(Eventually([&] { return !HasNodes(record); }));
      EXPECT_TRUE(Eventually([] { return FakeStatusMonitor::Registrations() == 0; }));
    } else {
      // A later rename shows the port change was handled before it.
      FakeStatusMonitor::SetVariable(u"P1", "PrinterName", NameValue(u"P1b"));
      ASSERT_TRUE(Eventually([&] { return NodeName(record, record->nodes) == u"P1b"; }));
      EXPECT_EQ(FakeStatusMonitor::Registrations(), 1u);
    }
    EXPECT_EQ((State(record) & LM_STATE_TERMINATE) != 0, c.terminateFlag);
    EXPECT_GE(t::SetPortCalls().size(), portStatusCalls);
    Close(record);
  }
}

TEST_F(LinkTest, APortChangeFoundByTheFirstCheckFreesTheNodeAtOnce) {
  Known(u"P1");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  // The thread waits for the port lock while the application moves the
  // printer, before any registration could report it.
  LM_LockEnter(record);
  ASSERT_NE(Link(record, u"P1"), nullptr);
  FakeStatusMonitor::SetVariable(u"P1", "Port", PortValue(u"USB002"));
  LM_LockLeave(record);
  ASSERT_TRUE(Eventually([&] { return !HasNodes(record); }));
}

TEST_F(LinkTest, AChangedExtendedStatusWakesThePortsPolling) {
  PortRecord* record = WatchedPort();
  ASSERT_NE(record, nullptr);
  record->state |= LM_STATE_TERMINATE;
  FakeStatusMonitor::SetVariable(u"P1", "PrinterExtStatus", Bytes({7}));
  ASSERT_TRUE(Eventually([&] { return PollingRequested(record) == 1; }));
  EXPECT_EQ(State(record) & LM_STATE_TERMINATE, 0u);
  // The poller runs until the request is taken back.
  EXPECT_EQ(LM_WakeUp(record), -19);
  EXPECT_TRUE(Eventually([&] { return (State(record) & LM_STATE_POLLER_STARTED) != 0; }));
  EXPECT_EQ(LM_StopPolling(record), 0);
  EXPECT_TRUE(Eventually([&] { return WaitForSingleObject(record->pollerEnded, 0) == WAIT_OBJECT_0; }));
  EXPECT_TRUE(HasNodes(record));
}

TEST_F(LinkTest, TheLowestSetEventOfTheWaitWins) {
  PortRecord* record = WatchedPort();
  ASSERT_NE(record, nullptr);
  // Busy with a port change, the thread then finds the extended status and
  // the delete event both set: the delete event comes first in the wait.
  ASSERT_TRUE(HoldThreadInPortRead(u"USB001"));
  FakeStatusMonitor::SetVariable(u"P1", "PrinterExtStatus", Bytes({7}));
  SetNamedEvent(u"ZQTVAPPWD:DEL_PRN:P1");
  FakeStatusMonitor::HoldWideReads(false);
  ASSERT_TRUE(Eventually([&] { return !HasNodes(record); }));
  EXPECT_EQ(PollingRequested(record), 0u);
}

TEST_F(LinkTest, ClosingThePortWaitsForAThreadInsideTheApplication) {
  t::SetClockSpeed(1);
  const std::size_t heapBlocks = t::LiveHeapBlockCount();
  PortRecord* record = WatchedPort();
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(HoldThreadInPortRead(u"USB002"));
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    Close(record);
    closed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(closed);  // past its 300 ms pause, still waiting for the thread
  FakeStatusMonitor::HoldWideReads(false);
  closer.join();
  EXPECT_EQ(t::LiveThreadCount(), threads_);
  EXPECT_EQ(t::LiveHandleCount(), handles_);
  EXPECT_EQ(t::LiveHeapBlockCount(), heapBlocks);
  EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 0u);
  EXPECT_EQ(FakeStatusMonitor::Registrations(), 0u);
}

TEST_F(LinkTest, AClosePortRacingARenameLeavesNothingBehind) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    PortRecord* record = WatchedPort();
    ASSERT_NE(record, nullptr);
    std::thread renamer([round] {
      for (int n = 0; n < 10; ++n)
        FakeStatusMonitor::SetVariable(u"P1", "PrinterName",
                                       NameValue(n % 2 ? u"P1" : u"Renamed " + std::u16string(1, u'a' + round)));
    });
    Close(record);
    renamer.join();
    EXPECT_EQ(t::LiveThreadCount(), threads_);
    EXPECT_EQ(FakeStatusMonitor::Registrations(), 0u);
    FakeStatusMonitor::Install();
  }
}

TEST_F(LinkTest, ClosingAPortWaitsForItsQueueAtMostTwoMinutes) {
  // A quarter of a second of real time for the two minutes, and the bound
  // after them loose enough for a loaded machine's scheduling.
  t::SetClockSpeed(500);
  PortRecord* record = Open(u"USB001");  // P1 unknown to the application: no thread to wait for
  ASSERT_NE(record, nullptr);
  record->currentNode = Link(record, u"P1");
  ASSERT_NE(record->currentNode, nullptr);
  LM_AppendJobEntry(record, 77);
  const DWORD start = GetTickCount();
  Close(record);
  const DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 120000u);
  EXPECT_LT(waited, 600000u);  // then it closes anyway
}

}  // namespace
}  // namespace lmtest
