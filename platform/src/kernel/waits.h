// The core of every wait: one process-wide lock under which all waitable
// objects keep their state, one condition on which every waiter sleeps, and
// the clock-driven wait loop. One lock makes wait-all atomic over several
// objects, and the clock can wake every waiter when a test changes time.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>

#include "../kernel_objects.h"

namespace platform {

std::mutex& WaitLock();

// Wakes every waiter to re-check its objects and its deadline.
void WakeWaiters();

// An object a HANDLE names that WaitForSingleObject can wait on. Both calls
// run under WaitLock.
class Waitable : public KernelObject {
 public:
  virtual bool IsSignaled(DWORD threadId) const = 0;
  // Takes the object for the thread (resets an auto-reset event, counts a
  // semaphore down, owns a mutex). True when a mutex was abandoned.
  virtual bool Acquire(DWORD threadId) = 0;
};

// Waits with `lock` (of WaitLock) held until ready() answers true or
// `timeoutMs` of clock time passed (INFINITE: no limit). Answers ready()'s
// last answer.
bool WaitUntil(std::unique_lock<std::mutex>& lock, DWORD timeoutMs, const std::function<bool()>& ready);

// Called by a thread as it ends: the mutexes it still owns become abandoned.
void AbandonMutexesOfThisThread();

}  // namespace platform
