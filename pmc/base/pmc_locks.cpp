// CPmcCriticalSection, CPmcSemaphore and CPmcReadWriteLock over the Win32
// critical section and semaphore.
#include "base/pmc_locks.h"

namespace {

// Both gates of the reader-writer lock admit at most this many waiters at once.
constexpr std::int32_t kGateMaximum = 1048576;

}  // namespace

CPmcCriticalSection::CPmcCriticalSection() {
  InitializeCriticalSection(&m_section);
}
CPmcCriticalSection::~CPmcCriticalSection() {
  DeleteCriticalSection(&m_section);
}
void CPmcCriticalSection::lock() const {
  EnterCriticalSection(&m_section);
}
void CPmcCriticalSection::unlock() const {
  LeaveCriticalSection(&m_section);
}

CPmcSemaphore::CPmcSemaphore(std::int32_t initial, std::int32_t maximum)
    : m_handle(CreateSemaphoreW(nullptr, initial, maximum, nullptr)) {}

CPmcSemaphore::~CPmcSemaphore() {
  if (m_handle != nullptr) CloseHandle(m_handle);
}

CPmcSemaphore::EResult CPmcSemaphore::get(std::uint32_t ms) {
  // Without a handle there is nothing to wait on, so even INFINITE returns at once.
  if (m_handle == nullptr) return kFailed;
  switch (WaitForSingleObject(m_handle, ms)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      return kAcquired;
    case WAIT_TIMEOUT:
      return kTimedOut;
    default:
      return kFailed;
  }
}

bool CPmcSemaphore::release(std::int32_t n) {
  if (n == 0 || m_handle == nullptr) return false;
  // A negative n is refused by ReleaseSemaphore, which leaves the count unchanged.
  return ReleaseSemaphore(m_handle, n, nullptr) != FALSE;
}

CPmcReadWriteLock::CPmcReadWriteLock()
    : m_readerGate(0, kGateMaximum),
      m_writerGate(0, kGateMaximum),
      m_activeReaders(0),
      m_waitingReaders(0),
      m_writerActive(0),
      m_waitingWriters(0) {}

CPmcReadWriteLock::~CPmcReadWriteLock() = default;

// The lock passes straight to the waiter: m_writerActive is 1 before the gate opens, so no
// newcomer can get in before the writer wakes. The semaphore keeps its count, so a release that
// comes before the writer reaches get is not lost.
void CPmcReadWriteLock::admit_writer() {
  --m_waitingWriters;
  m_writerActive = 1;
  m_writerGate.release(1);
}

void CPmcReadWriteLock::read_lock() {
  {
    CPmcLockGuard guard(m_guard);
    if (m_writerActive == 0 && m_waitingWriters == 0) {
      ++m_activeReaders;
      return;
    }
    // Counted under the guard but waited for outside it, since the unlock that opens the gate
    // needs the guard too.
    ++m_waitingReaders;
  }
  // The writer that opens the gate has already counted this reader as active.
  m_readerGate.get(INFINITE);
}

void CPmcReadWriteLock::read_unlock() {
  CPmcLockGuard guard(m_guard);
  if (m_activeReaders > 0) {
    --m_activeReaders;
    if (m_activeReaders == 0 && m_waitingWriters > 0) admit_writer();
  }
}

void CPmcReadWriteLock::write_lock() {
  {
    CPmcLockGuard guard(m_guard);
    // Waiting writers need no check here: an unlock that frees the lock hands it on under the same
    // guard, so a free lock has no queue.
    if (m_activeReaders == 0 && m_writerActive == 0) {
      m_writerActive = 1;
      return;
    }
    ++m_waitingWriters;
  }
  // Whoever opens the gate has already made this writer the active one.
  m_writerGate.get(INFINITE);
}

void CPmcReadWriteLock::write_unlock() {
  CPmcLockGuard guard(m_guard);
  if (m_writerActive > 0) {
    m_writerActive = 0;
    // With 3 readers and 1 writer waiting, m_activeReaders becomes 3 and the gate opens by 3; the
    // writer stays queued, holds back new readers and enters at the third read_unlock.
    if (m_waitingReaders > 0) {
      const std::int32_t admitted = m_waitingReaders;
      m_activeReaders += admitted;
      m_waitingReaders = 0;
      m_readerGate.release(admitted);
    } else if (m_waitingWriters > 0) {
      admit_writer();
    }
  }
}
