// A process-wide lock of a module's shared state: a critical section made
// when the module is loaded and deleted when it is unloaded, and a guard that
// holds it for one scope.
#pragma once

#include <windows.h>

class ProcessLock {
 public:
  ProcessLock() { InitializeCriticalSection(&cs_); }
  ~ProcessLock() { DeleteCriticalSection(&cs_); }
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  void Enter() { EnterCriticalSection(&cs_); }
  void Leave() { LeaveCriticalSection(&cs_); }

 private:
  CRITICAL_SECTION cs_;
};

class ProcessLockGuard {
 public:
  explicit ProcessLockGuard(ProcessLock& lock) : lock_(lock) { lock_.Enter(); }
  ~ProcessLockGuard() { lock_.Leave(); }
  ProcessLockGuard(const ProcessLockGuard&) = delete;
  ProcessLockGuard& operator=(const ProcessLockGuard&) = delete;

 private:
  ProcessLock& lock_;
};
