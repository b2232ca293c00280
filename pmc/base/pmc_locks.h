// The synchronisation classes that kestpmc exports: a critical section, a
// counting semaphore and a reader-writer lock built from them.
#pragma once

#include <windows.h>

#include <cstdint>

class CPmcCriticalSection {
 public:
  CPmcCriticalSection();
  ~CPmcCriticalSection();
  CPmcCriticalSection(const CPmcCriticalSection&) = delete;
  CPmcCriticalSection& operator=(const CPmcCriticalSection&) = delete;

  // Enters, waiting without limit; the owner may enter again.
  void lock() const;
  void unlock() const;

 private:
  mutable CRITICAL_SECTION m_section;
};

// Holds a lock (anything with lock and unlock: a critical section, a thread)
// from its construction to the end of its scope, so that no return path can
// leave the lock held.
template <class Lock>
class CPmcLockGuard {
 public:
  explicit CPmcLockGuard(Lock& lock) : m_lock(lock) { m_lock.lock(); }
  ~CPmcLockGuard() { m_lock.unlock(); }
  CPmcLockGuard(const CPmcLockGuard&) = delete;
  CPmcLockGuard& operator=(const CPmcLockGuard&) = delete;

 private:
  Lock& m_lock;
};

class CPmcSemaphore {
 public:
  enum EResult : std::int32_t {
    kAcquired = 0,  // also when the wait reports an abandoned object
    kTimedOut = 1,
    kFailed = -1,
  };

  // An unnamed semaphore; a null handle when it cannot be made.
  CPmcSemaphore(std::int32_t initial, std::int32_t maximum);
  ~CPmcSemaphore();
  CPmcSemaphore(const CPmcSemaphore&) = delete;
  CPmcSemaphore& operator=(const CPmcSemaphore&) = delete;

  // Waits at most ms milliseconds; INFINITE waits without limit.
  EResult get(std::uint32_t ms);
  // Raises the count by n; false for n = 0 or when the count would pass the maximum.
  bool release(std::int32_t n);

 private:
  HANDLE m_handle;
};

// Readers share the lock, a writer holds it alone. A reader that arrives while a
// writer waits queues behind it, and a finishing writer admits every waiting
// reader before the next writer. Not re-entrant.
class CPmcReadWriteLock {
 public:
  CPmcReadWriteLock();
  ~CPmcReadWriteLock();
  CPmcReadWriteLock(const CPmcReadWriteLock&) = delete;
  CPmcReadWriteLock& operator=(const CPmcReadWriteLock&) = delete;

  void read_lock();
  void read_unlock();
  void write_lock();
  void write_unlock();

 private:
  // Under m_guard: makes one waiting writer the active one and lets it in.
  void admit_writer();

  CPmcCriticalSection m_guard;
  CPmcSemaphore m_readerGate;
  CPmcSemaphore m_writerGate;
  std::int32_t m_activeReaders;
  std::int32_t m_waitingReaders;
  std::int32_t m_writerActive;
  std::int32_t m_waitingWriters;
};
