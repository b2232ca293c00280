// CPmcThread: suspended creation, start, suspend, resume and cooperative stop,
// self-destroying threads and creation failures.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/pmc_thread.h"

namespace {

// False when done() did not come true within a minute, so that a body that
// never runs fails the test instead of hanging it, and a slow one on a busy
// machine is still waited for.
template <class Predicate>
bool WaitUntil(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Counts its calls; its body runs until released.
class CountingRunnable final : public IPmcRunnable {
 public:
  void run() override {
    ++runs;
    WaitUntil([this] { return release.load(); });
  }
  void destroy() override { ++destroys; }

  std::atomic<int> runs{0};
  std::atomic<int> destroys{0};
  std::atomic<bool> release{false};
};

// A subclass whose own body polls the cancel flag, as the trap session does.
class PollingThread final : public CPmcThread {
 public:
  static PollingThread* Make() {
    auto* thread = new PollingThread();
    EXPECT_EQ(thread->_initialize(nullptr, kOwnerDestroys), NPmcResult::kSuccess);
    return thread;
  }
  void run() override {
    started = true;
    // Out of the object's lock until told to poll: a suspension then never
    // finds the body waiting for the lock that suspend itself holds.
    WaitUntil([this] { return poll.load(); });
    while (!is_cancelation()) sleep(1);
    sawCancel = true;
    // Holds the body until the test has looked at the status.
    WaitUntil([this] { return finish.load(); });
  }

  std::atomic<bool> started{false};
  std::atomic<bool> poll{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> finish{false};
};

// The suspended system thread goes with the object: nothing stays live.
TEST(PmcThread, ADestroyedUnstartedThreadNeverRuns) {
  const std::size_t threads = platform::testing::LiveThreadCount();
  const std::size_t handles = platform::testing::LiveHandleCount();
  auto* runnable = new CountingRunnable();
  runnable->release = true;
  IPmcThread* thread = nullptr;
  ASSERT_EQ(pmc_create_thread_with_runnable(runnable, &thread, IPmcThread::kOwnerDestroys),
            NPmcResult::kSuccess);
  EXPECT_EQ(thread->get_status(), IPmcThread::kReady);
  EXPECT_EQ(thread->get_runnable(), runnable);
  EXPECT_EQ(thread->get_destroy_type(), IPmcThread::kOwnerDestroys);
  thread->destroy();
  EXPECT_EQ(runnable->destroys, 1);
  EXPECT_EQ(runnable->runs, 0);
  EXPECT_EQ(platform::testing::LiveThreadCount(), threads);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
  delete runnable;
}

TEST(PmcThread, StartTwiceRunsOnce) {
  CountingRunnable runnable;
  IPmcThread* thread = nullptr;
  ASSERT_EQ(pmc_create_thread_with_runnable(&runnable, &thread, IPmcThread::kOwnerDestroys),
            NPmcResult::kSuccess);
  thread->resume();  // never suspended: nothing happens
  EXPECT_EQ(thread->get_status(), IPmcThread::kReady);
  thread->start();
  thread->start();
  EXPECT_EQ(thread->get_status(), IPmcThread::kRunning);
  ASSERT_TRUE(WaitUntil([&] { return runnable.runs == 1; }));
  runnable.release = true;
  ASSERT_TRUE(WaitUntil([&] { return thread->get_status() == IPmcThread::kNotRunning; }));
  EXPECT_EQ(runnable.runs, 1);
  thread->destroy();
  EXPECT_EQ(runnable.destroys, 1);
}

TEST(PmcThread, StopOnASuspendedThreadLetsTheBodySeeTheFlag) {
  PollingThread* thread = PollingThread::Make();
  thread->start();
  ASSERT_TRUE(WaitUntil([&] { return thread->started.load(); }));
  thread->suspend();
  EXPECT_EQ(thread->get_status(), IPmcThread::kSuspended);
  thread->stop();
  EXPECT_EQ(thread->get_status(), IPmcThread::kStopRequested);
  thread->resume();  // no longer suspended: nothing happens
  EXPECT_EQ(thread->get_status(), IPmcThread::kStopRequested);
  // Still suspended, the body could never see the flag.
  thread->poll = true;
  ASSERT_TRUE(WaitUntil([&] { return thread->sawCancel.load(); }));
  EXPECT_EQ(thread->get_status(), IPmcThread::kStopRequested);
  thread->finish = true;
  ASSERT_TRUE(WaitUntil([&] { return thread->get_status() == IPmcThread::kNotRunning; }));
  // After the body returned a stop changes nothing: the owner may destroy it.
  thread->stop();
  EXPECT_EQ(thread->get_status(), IPmcThread::kNotRunning);
  thread->destroy();
}

TEST(PmcThread, AThreadStoppedBeforeStartNeverRuns) {
  CountingRunnable runnable;
  runnable.release = true;
  CPmcThread* thread = nullptr;
  ASSERT_EQ(CPmcThread::create(&runnable, &thread, IPmcThread::kOwnerDestroys), NPmcResult::kSuccess);
  thread->stop();
  EXPECT_EQ(thread->get_status(), IPmcThread::kStopRequested);
  thread->start();
  EXPECT_EQ(thread->get_status(), IPmcThread::kStopRequested);
  thread->destroy();
  EXPECT_EQ(runnable.runs, 0);
}

class SelfDestroyingRunnable final : public IPmcRunnable {
 public:
  explicit SelfDestroyingRunnable(std::atomic<int>* destroys) : m_destroys(destroys) {}
  void run() override {}
  void destroy() override {
    ++*m_destroys;
    delete this;
  }

 private:
  std::atomic<int>* m_destroys;
};

TEST(PmcThread, AThreadOfDestroyTypeOneFreesItselfAndItsRunnable) {
  std::atomic<int> destroys{0};
  IPmcThread* thread = nullptr;
  ASSERT_EQ(pmc_create_thread_with_runnable(new SelfDestroyingRunnable(&destroys), &thread,
                                            IPmcThread::kDestroyOnExit),
            NPmcResult::kSuccess);
  thread->start();
  // The thread object is gone once the runnable is destroyed; a leak shows in LSan.
  ASSERT_TRUE(WaitUntil([&] { return destroys.load() == 1; }));
  EXPECT_EQ(destroys, 1);
}

TEST(PmcThread, AThreadWithoutARunnableRunsItsOwnBody) {
  IPmcThread* thread = nullptr;
  ASSERT_EQ(pmc_create_thread(&thread, IPmcThread::kOwnerDestroys), NPmcResult::kSuccess);
  EXPECT_EQ(thread->get_runnable(), nullptr);
  thread->start();
  ASSERT_TRUE(WaitUntil([&] { return thread->get_status() == IPmcThread::kNotRunning; }));
  thread->destroy();
}

TEST(PmcThread, FailedCreationLeavesTheRunnableToTheCaller) {
  CountingRunnable runnable;
  IPmcThread* thread = reinterpret_cast<IPmcThread*>(1);
  platform::testing::FailNthCall("CreateThread", 1);
  EXPECT_EQ(pmc_create_thread_with_runnable(&runnable, &thread, IPmcThread::kOwnerDestroys),
            NPmcResult::kOutOfMemory);
  platform::testing::ClearFailures();
  EXPECT_EQ(thread, nullptr);
  EXPECT_EQ(runnable.destroys, 0);
  EXPECT_EQ(pmc_create_thread(nullptr, IPmcThread::kOwnerDestroys), NPmcResult::kInvalidArgument);
}

}  // namespace
