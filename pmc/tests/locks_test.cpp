// CPmcCriticalSection, CPmcSemaphore and the reader-writer lock's admission order.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "base/pmc_locks.h"

namespace {

// Checks the semaphore's count and time-outs, the critical section's re-entry by its owner, and
// the order in which the reader-writer lock admits threads. The admission tests don't sleep: they
// start a thread, spin in WaitFor until the lock's own counters show it queued, and then start the
// next, which fixes the order of arrival. Counters gets those numbers by viewing the lock as an
// RwLayout, and a Journal records who got in.
TEST(PmcSemaphore, CountsAndTimeouts) {
  CPmcSemaphore s(0, 2);
  EXPECT_EQ(s.get(0), CPmcSemaphore::kTimedOut);
  EXPECT_FALSE(s.release(0));
  EXPECT_EQ(s.get(0), CPmcSemaphore::kTimedOut);
  EXPECT_TRUE(s.release(2));
  EXPECT_FALSE(s.release(1));  // past the maximum
  // The refused release must leave the count at 2: exactly two gets succeed and the third times
  // out.
  EXPECT_EQ(s.get(0), CPmcSemaphore::kAcquired);
  EXPECT_EQ(s.get(INFINITE), CPmcSemaphore::kAcquired);
  EXPECT_EQ(s.get(0), CPmcSemaphore::kTimedOut);
}

TEST(PmcSemaphore, ASemaphoreThatCouldNotBeMadeFailsEveryCall) {
  platform::testing::FailNthCall("CreateSemaphoreW", 1);
  // The initial count of 1 would let get(0) through, so kFailed can come only from the creation
  // that was made to fail.
  CPmcSemaphore s(1, 1);
  platform::testing::ClearFailures();
  EXPECT_EQ(s.get(0), CPmcSemaphore::kFailed);
  EXPECT_FALSE(s.release(1));
}

TEST(PmcCriticalSection, IsReEnteredByItsOwnerAndExcludesOthers) {
  CPmcCriticalSection cs;
  cs.lock();
  cs.lock();
  std::atomic<bool> inside{false};
  std::thread other([&] {
    cs.lock();
    inside = true;
    cs.unlock();
  });
  cs.unlock();
  // Two locks and one unlock leave the owner one level deep, so the other thread must still be
  // outside.
  EXPECT_FALSE(inside);
  cs.unlock();
  other.join();
  EXPECT_TRUE(inside);
}

// The lock's counters, read under its own critical section; the class's fields
// are exported in this order.
struct RwCounters {
  std::int32_t activeReaders;
  std::int32_t waitingReaders;
  std::int32_t writerActive;
  std::int32_t waitingWriters;
};
// Must match the lock's fields in order and type; the size assertion catches a change of size, but
// not two fields of equal size swapped.
struct RwLayout {
  CRITICAL_SECTION guard;
  HANDLE readerGate;
  HANDLE writerGate;
  RwCounters counters;
};
static_assert(sizeof(RwLayout) == sizeof(CPmcReadWriteLock));

RwCounters Counters(CPmcReadWriteLock& lock) {
  auto* layout = reinterpret_cast<RwLayout*>(&lock);
  EnterCriticalSection(&layout->guard);
  const RwCounters counters = layout->counters;
  LeaveCriticalSection(&layout->guard);
  return counters;
}

// There is no time limit: a state that is never reached hangs the test instead of failing it.
template <class Predicate>
void WaitFor(CPmcReadWriteLock& lock, Predicate done) {
  while (!done(Counters(lock))) std::this_thread::yield();
}

// Who got the lock, in order.
class Journal {
 public:
  void Add(char who) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_entries += who;
  }
  std::string Entries() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_entries;
  }

 private:
  std::mutex m_mutex;
  std::string m_entries;
};

TEST(PmcReadWriteLock, ANewReaderQueuesBehindAWaitingWriter) {
  CPmcReadWriteLock lock;
  Journal journal;
  lock.read_lock();
  std::thread writer([&] {
    lock.write_lock();
    journal.Add('W');
    lock.write_unlock();
  });
  WaitFor(lock, [](const RwCounters& c) { return c.waitingWriters == 1; });
  std::thread reader([&] {
    lock.read_lock();
    journal.Add('R');
    lock.read_unlock();
  });
  // The lock is held by a reader, so this one waits solely because the writer is queued.
  WaitFor(lock, [](const RwCounters& c) { return c.waitingReaders == 1; });
  EXPECT_EQ(journal.Entries(), "");
  lock.read_unlock();
  writer.join();
  reader.join();
  EXPECT_EQ(journal.Entries(), "WR");
  const RwCounters end = Counters(lock);
  EXPECT_EQ(end.activeReaders + end.waitingReaders + end.writerActive + end.waitingWriters, 0);
}

TEST(PmcReadWriteLock, AFinishingWriterAdmitsAllWaitingReadersBeforeTheNextWriter) {
  CPmcReadWriteLock lock;
  Journal journal;
  std::atomic<int> readersInside{0};
  std::atomic<bool> leave{false};
  lock.write_lock();
  auto readerBody = [&] {
    lock.read_lock();
    journal.Add('R');
    ++readersInside;
    while (!leave) std::this_thread::yield();
    lock.read_unlock();
  };
  std::thread r1(readerBody);
  std::thread r2(readerBody);
  WaitFor(lock, [](const RwCounters& c) { return c.waitingReaders == 2; });
  std::thread w2([&] {
    lock.write_lock();
    journal.Add('W');
    lock.write_unlock();
  });
  WaitFor(lock, [](const RwCounters& c) { return c.waitingWriters == 1; });
  lock.write_unlock();
  // Both readers are inside at the same time while the second writer waits.
  while (readersInside != 2) std::this_thread::yield();
  // The readers stay until leave is set, so these counters can't change under the checks.
  const RwCounters both = Counters(lock);
  EXPECT_EQ(both.activeReaders, 2);
  EXPECT_EQ(both.writerActive, 0);
  EXPECT_EQ(both.waitingWriters, 1);
  leave = true;
  r1.join();
  r2.join();
  w2.join();
  EXPECT_EQ(journal.Entries(), "RRW");
}

TEST(PmcReadWriteLock, UnlockWithoutAHolderChangesNothing) {
  CPmcReadWriteLock lock;
  lock.read_unlock();
  lock.write_unlock();
  const RwCounters c = Counters(lock);
  EXPECT_EQ(c.activeReaders + c.waitingReaders + c.writerActive + c.waitingWriters, 0);
  lock.write_lock();
  lock.write_unlock();
  lock.read_lock();
  // A second read lock on one thread gets in because no writer is waiting; with one queued in
  // between it would wait behind that writer, while the first lock kept the writer out.
  lock.read_lock();
  EXPECT_EQ(Counters(lock).activeReaders, 2);
  lock.read_unlock();
  lock.read_unlock();
}

}  // namespace
