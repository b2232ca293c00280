// CPmcThread and its factories.
#include "base/pmc_thread.h"

#include <process.h>

#include <new>

NPmcResult::ECode CPmcThread::create(CPmcThread** out, IPmcThread::Type type) {
  return create(nullptr, out, type);
}

NPmcResult::ECode CPmcThread::create(IPmcRunnable* runnable, CPmcThread** out, IPmcThread::Type type) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  *out = nullptr;
  CPmcThread* thread = new (std::nothrow) CPmcThread();
  if (thread == nullptr) return NPmcResult::kOutOfMemory;
  if (thread->_initialize(runnable, type) != NPmcResult::kSuccess) {
    // The runnable was not taken over: the object goes without it.
    delete thread;
    return NPmcResult::kOutOfMemory;
  }
  *out = thread;
  return NPmcResult::kSuccess;
}

CPmcThread::CPmcThread()
    : m_thread(nullptr),
      m_threadId(0),
      m_runnable(nullptr),
      m_status(kNotRunning),
      m_destroyType(kOwnerDestroys),
      m_cancel(0),
      m_discard(0) {}

CPmcThread::~CPmcThread() {
  // An owner may destroy the object as soon as it sees status 1, which the body
  // sets under the lock: wait until the body has left it.
  { CPmcLockGuard wait(m_lock); }
  if (m_thread != nullptr && m_status == kReady) {
    // A system thread that never started would stay suspended for the life of
    // the process: let it run just far enough to return, past the body.
    m_discard = 1;
    ResumeThread(m_thread);
    WaitForSingleObject(m_thread, INFINITE);
  }
  if (m_thread != nullptr) CloseHandle(m_thread);
  if (m_runnable != nullptr) m_runnable->destroy();
}

NPmcResult::ECode CPmcThread::_initialize(IPmcRunnable* runnable, IPmcThread::Type type) {
  unsigned id = 0;
  const std::uintptr_t handle =
      _beginthreadex(nullptr, 0, &CPmcThread::thread_main, this, CREATE_SUSPENDED, &id);
  if (handle == 0) return NPmcResult::kOutOfMemory;
  // The body cannot start before start(), so it sees everything stored here.
  m_thread = reinterpret_cast<HANDLE>(handle);
  m_threadId = id;
  m_status = kReady;
  m_destroyType = type;
  m_runnable = runnable;
  m_cancel = 0;
  return NPmcResult::kSuccess;
}

unsigned __stdcall CPmcThread::thread_main(void* argument) {
  CPmcThread* self = static_cast<CPmcThread*>(argument);
  if (self->m_discard != 0) return 0;
  // Through the interface, so that a subclass's run is the one that runs.
  IPmcThread* thread = self;
  IPmcRunnable* runnable = thread->get_runnable();
  if (runnable != nullptr) {
    runnable->run();
  } else {
    thread->run();
  }
  // Asked before the status changes: from then on an owner that saw status 1
  // may destroy the object at any moment.
  const bool destroysItself = thread->get_destroy_type() == kDestroyOnExit;
  {
    CPmcLockGuard guard(*self);
    self->m_status = kNotRunning;
  }
  if (destroysItself) thread->destroy();
  return 0;
}

void CPmcThread::destroy() {
  delete this;
}

void CPmcThread::run() {}

void CPmcThread::start() {
  CPmcLockGuard guard(*this);
  if (m_status == kReady) {
    ResumeThread(m_thread);
    m_status = kRunning;
  }
}

void CPmcThread::suspend() {
  CPmcLockGuard guard(*this);
  if (m_status == kRunning) {
    SuspendThread(m_thread);
    m_status = kSuspended;
  }
}

void CPmcThread::resume() {
  CPmcLockGuard guard(*this);
  if (m_status == kSuspended) {
    ResumeThread(m_thread);
    m_status = kRunning;
  }
}

void CPmcThread::stop() {
  CPmcLockGuard guard(*this);
  if (m_cancel == 0) {
    if (m_status == kSuspended) ResumeThread(m_thread);
    // A body that has already returned stays "not running": an owner waiting
    // for that state before destroying the object must still see it.
    if (m_status != kNotRunning) m_status = kStopRequested;
    m_cancel = 1;
  }
}

IPmcThread::Status CPmcThread::get_status() {
  return static_cast<Status>(m_status.load());
}
IPmcRunnable* CPmcThread::get_runnable() {
  return m_runnable;
}
IPmcThread::Type CPmcThread::get_destroy_type() {
  return static_cast<Type>(m_destroyType.load());
}

void CPmcThread::lock() {
  m_lock.lock();
}
void CPmcThread::unlock() {
  m_lock.unlock();
}

bool CPmcThread::is_cancelation() {
  CPmcLockGuard guard(*this);
  return _is_cancelation();
}

bool CPmcThread::_is_cancelation() {
  return m_cancel != 0;
}

void CPmcThread::sleep(int ms) {
  Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
}

NPmcResult::ECode pmc_create_thread(IPmcThread** out, IPmcThread::Type type) {
  return pmc_create_thread_with_runnable(nullptr, out, type);
}

NPmcResult::ECode pmc_create_thread_with_runnable(IPmcRunnable* runnable, IPmcThread** out,
                                                  IPmcThread::Type type) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  CPmcThread* thread = nullptr;
  const NPmcResult::ECode result = CPmcThread::create(runnable, &thread, type);
  *out = thread;
  return result;
}
