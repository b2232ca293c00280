// Threads of kestpmc: always created suspended, ended cooperatively. A thread
// runs the caller's IPmcRunnable, or its own run (overridden by subclasses).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "base/pmc_locks.h"
#include "base/pmc_result.h"

// The caller's work object; the thread that runs it owns it from creation on.
class IPmcRunnable {
 public:
  // The work, called once on the new thread.
  virtual void run() = 0;
  // Called when the owning thread object is destroyed.
  virtual void destroy() = 0;

 protected:
  ~IPmcRunnable() = default;
};

class IPmcThread {
 public:
  enum Status : std::int32_t {
    kReady = 0,       // system thread made and suspended, body not started
    kNotRunning = 1,  // before the system thread exists, and after the body returned
    kStopRequested = 2,
    kRunning = 3,
    kSuspended = 4,  // suspended after having run
  };
  // How the object goes: kDestroyOnExit frees itself when its body returns; any
  // other value leaves it to the owner's destroy.
  enum Type : std::int32_t {
    kOwnerDestroys = 0,
    kDestroyOnExit = 1,
  };

  virtual void destroy() = 0;
  virtual void run() = 0;
  virtual void start() = 0;
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Raises the cancel flag that the body polls; neither waits nor ends the thread.
  virtual void stop() = 0;
  virtual Status get_status() = 0;
  virtual IPmcRunnable* get_runnable() = 0;
  virtual Type get_destroy_type() = 0;

 protected:
  ~IPmcThread() = default;
};

class CPmcThread : public virtual IPmcThread {
 public:
  static NPmcResult::ECode create(CPmcThread** out, IPmcThread::Type type);
  // On failure (-3) *out is null and the runnable stays the caller's.
  static NPmcResult::ECode create(IPmcRunnable* runnable, CPmcThread** out, IPmcThread::Type type);

  void destroy() override;
  // The body of a thread without a runnable: nothing here, subclasses override it.
  void run() override;
  void start() override;
  void suspend() override;
  void resume() override;
  void stop() override;
  Status get_status() override;
  IPmcRunnable* get_runnable() override;
  Type get_destroy_type() override;

  void lock();
  void unlock();

 protected:
  CPmcThread();
  // Closes the handle and destroys the runnable; never waits for the body.
  virtual ~CPmcThread();

  // Makes the suspended system thread; on success takes over runnable and type.
  NPmcResult::ECode _initialize(IPmcRunnable* runnable, IPmcThread::Type type);
  // The cancel flag, read under the object's lock.
  bool is_cancelation();
  // The same for a caller that already holds the lock.
  bool _is_cancelation();
  void sleep(int ms);

 private:
  static unsigned __stdcall thread_main(void* argument);

  HANDLE m_thread;
  std::uint32_t m_threadId;
  IPmcRunnable* m_runnable;
  std::atomic<std::int32_t> m_status;  // read without the lock by get_status
  std::atomic<std::int32_t> m_destroyType;
  CPmcCriticalSection m_lock;
  std::uint8_t m_cancel;
  // Set before a never-started thread is let go, so that its body is skipped.
  std::uint8_t m_discard;
};

NPmcResult::ECode pmc_create_thread(IPmcThread** out, IPmcThread::Type type);
NPmcResult::ECode pmc_create_thread_with_runnable(IPmcRunnable* runnable, IPmcThread** out,
                                                  IPmcThread::Type type);
