// How a trap session ends: stopped after start (it deletes itself within one
// receive period and its dispatcher ends after kDestroy), detached before a
// stop with traps still queued, destroyed without a start, and deaf after
// stop. Thread and handle counts come back to where they started.
#include <thread>

#include "trap_session_support.h"

namespace {

using namespace pmc_trap_test;

class TrapLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    Translator();
    m_threads = platform::testing::LiveThreadCount();
    m_handles = platform::testing::LiveHandleCount();
  }
  void ExpectNothingLeft() {
    EXPECT_EQ(platform::testing::LiveThreadCount(), m_threads);
    EXPECT_EQ(platform::testing::LiveHandleCount(), m_handles);
  }

  SessionCapture m_log{"snmp"};
  std::size_t m_threads = 0;
  std::size_t m_handles = 0;
};

TEST_F(TrapLifecycle, StopEndsBothThreadsWithinThePeriod) {
  IPmcSnmpTrapSession* session = NewSession();
  ASSERT_NE(session, nullptr);
  Recorder recorder;
  session->attach_observer(&recorder);
  session->start();
  EXPECT_EQ(session->get_status(), IPmcThread::kRunning);
  const std::uint16_t port = PortOf(session);
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_TRUE(StopAndWait(session, m_threads));
  // A ceiling, not a measure: the receiver ends within its one-second receive
  // period; ten seconds leave a loaded machine room and still catch a thread
  // that goes on receiving after the stop.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
  EXPECT_TRUE(m_log.Has("Info", "[TrapSession]: canceled."));
  EXPECT_TRUE(m_log.Has("Trace", "[TrapSession::run] exit."));
  EXPECT_TRUE(m_log.Has("Debug", "[ObserverInvoker]: accept kDestroy."));
  EXPECT_TRUE(m_log.Has("Trace", "[ObserverInvoker::run] exit."));
  // After stop a trap reaches nobody (the port is closed, or nothing listens).
  {
    TrapSender late(port);
    late.Send(NumberedTrap(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(recorder.Count(), 0u);
  ExpectNothingLeft();
}

// With traps queued behind a blocked observer, detach then stop: once
// detach_observer has returned no call follows.
TEST_F(TrapLifecycle, DetachThenStopWithTrapsQueued) {
  IPmcSnmpTrapSession* session = NewSession();
  ASSERT_NE(session, nullptr);
  Recorder recorder;
  session->attach_observer(&recorder);
  session->start();
  recorder.Close();
  {
    TrapSender sender(PortOf(session));
    for (std::uint16_t n = 0; n < 5; ++n) sender.Send(NumberedTrap(n));
    ASSERT_TRUE(recorder.WaitFor(1));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_log.Count("receive packet(0x") < 5 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The detach waits for the running call, released from another thread.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    recorder.Open();
  });
  EXPECT_EQ(session->detach_observer(&recorder), NPmcResult::kSuccess);
  const std::size_t heard = recorder.Count();
  opener.join();
  ASSERT_TRUE(StopAndWait(session, m_threads));
  EXPECT_EQ(recorder.Count(), heard);
  EXPECT_GE(heard, 1u);
  ExpectNothingLeft();
}

TEST_F(TrapLifecycle, NeverStartedSessionEndsWithDestroy) {
  IPmcSnmpTrapSession* session = NewSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->get_status(), IPmcThread::kReady);
  Recorder recorder;
  session->attach_observer(&recorder);
  session->destroy();
  EXPECT_TRUE(WaitForThreads(m_threads));
  EXPECT_TRUE(m_log.Has("Debug", "[ObserverInvoker]: accept kDestroy."));
  EXPECT_FALSE(m_log.Has("Trace", "[TrapSession::run] enter."));
  ExpectNothingLeft();
}

}  // namespace
