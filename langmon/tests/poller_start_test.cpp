// Starting the status poller: which ports get one, the priority it runs at,
// and how it ends while its body is still to come.
#include "link_fixture.h"
#include "lm_helpers.h"
#include "poller/lm_poller.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

TEST_F(MonitorTest, ThePollerStartsOnPollingPortsAtItsPriority) {
  ASSERT_TRUE(t::SeedRegistry(
      "[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1]\n"));
  struct Case {
    const char16_t* port;
    DWORD portMode;
    BOOL starts;
    int priority;
  } cases[] = {
      {u"USB001", 1, TRUE, THREAD_PRIORITY_LOWEST},
      {u"USB001", LM_MODE_FLOW_CONTROL, TRUE, THREAD_PRIORITY_BELOW_NORMAL},
      {u"COM1", 1, TRUE, THREAD_PRIORITY_LOWEST},
      {u"IP_127.0.0.1", 1, TRUE, THREAD_PRIORITY_LOWEST},
      {u"\\\\srv\\q", 1, FALSE, 0},
      {u"LPT1:", 1, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port, c.port + std::char_traits<char16_t>::length(c.port)));
    PortRecord* record = Open(c.port);
    ASSERT_NE(record, nullptr);
    record->portMode = c.portMode;
    // Held by the port lock, the poller cannot end before it is looked at.
    LM_LockEnter(record);
    EXPECT_EQ(LM_StartPoller(record), c.starts);
    if (c.starts) {
      EXPECT_EQ(record->state & (LM_STATE_POLLER_KEEP | LM_STATE_POLLER_STARTED),
                LM_STATE_POLLER_KEEP | LM_STATE_POLLER_STARTED);
      EXPECT_NE(record->pollerWake, nullptr);
      EXPECT_EQ(t::ThreadPriorityOf(GetThreadId(record->pollerThread)), c.priority);
    } else {
      EXPECT_EQ(record->pollerThread, nullptr);
      EXPECT_EQ(record->state & LM_STATE_POLLER_KEEP, 0u);
    }
    LM_LockLeave(record);
    if (c.starts) {
      // It ends the way the poller ends: bits cleared, wake event gone.
      ASSERT_TRUE(Eventually([&] { return WaitForSingleObject(record->pollerEnded, 0) == WAIT_OBJECT_0; }));
      LM_LockEnter(record);
      EXPECT_EQ(record->state & (LM_STATE_POLLER_KEEP | LM_STATE_POLLER_STARTED), 0u);
      EXPECT_EQ(record->pollerWake, nullptr);
      LM_LockLeave(record);
      // A second start after the end makes a fresh poller.
      EXPECT_TRUE(LM_StartPoller(record));
    }
    Close(record);
  }
}

TEST_F(MonitorTest, AClosingPortStartsNoPollerAndWakeUpIsAskedOnce) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  record->state |= LM_STATE_CLOSING;
  EXPECT_FALSE(LM_StartPoller(record));
  EXPECT_EQ(LM_WakeUp(record), 0);
  EXPECT_EQ(record->pollerThread, nullptr);
  EXPECT_EQ(LM_WakeUp(record), -19);
  record->state &= ~LM_STATE_CLOSING;
  // On a port of the kind "other" the request is taken back at once.
  PortRecord* other = Open(u"LPT1:");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(LM_WakeUp(other), 0);
  EXPECT_EQ(other->pollingRequested, 0u);
  EXPECT_EQ(LM_WakeUp(other), 0);
}

}  // namespace
}  // namespace lmtest
