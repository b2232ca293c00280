// Critical sections: recursive locks living in the caller's CRITICAL_SECTION
// record. The lock object itself sits behind DebugInfo; the record's owner and
// recursion fields are kept current for anyone looking at them in a debugger.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct CriticalSectionLock {
  std::recursive_mutex mutex;
};

CriticalSectionLock* LockOf(LPCRITICAL_SECTION cs) {
  auto* lock = reinterpret_cast<CriticalSectionLock*>(cs != nullptr ? cs->DebugInfo : nullptr);
  if (lock == nullptr) {
    // Windows would corrupt memory here; stop at the faulty call instead.
    std::fprintf(stderr, "platform: critical section %p used without InitializeCriticalSection\n",
                 static_cast<void*>(cs));
    std::abort();
  }
  return lock;
}

void NoteAcquired(LPCRITICAL_SECTION cs) {
  cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
  ++cs->RecursionCount;
  ++cs->LockCount;
}

}  // namespace

extern "C" {

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionEx(lpCriticalSection, 0, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  return InitializeCriticalSectionEx(lpCriticalSection, dwSpinCount, 0);
}

BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD) {
  if (lpCriticalSection == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpCriticalSection->DebugInfo = reinterpret_cast<PRTL_CRITICAL_SECTION_DEBUG>(new CriticalSectionLock);
  lpCriticalSection->LockCount = -1;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = nullptr;
  lpCriticalSection->LockSemaphore = nullptr;
  lpCriticalSection->SpinCount = dwSpinCount;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  LockOf(lpCriticalSection)->mutex.lock();
  NoteAcquired(lpCriticalSection);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!LockOf(lpCriticalSection)->mutex.try_lock()) return FALSE;
  NoteAcquired(lpCriticalSection);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  CriticalSectionLock* lock = LockOf(lpCriticalSection);
  if (lpCriticalSection->RecursionCount <= 0 ||
      lpCriticalSection->OwningThread !=
          reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()))) {
    // Leaving a section one does not hold would release another thread's lock.
    std::fprintf(stderr, "platform: LeaveCriticalSection(%p) by a thread that does not own it\n",
                 static_cast<void*>(lpCriticalSection));
    std::abort();
  }
  --lpCriticalSection->LockCount;
  if (--lpCriticalSection->RecursionCount == 0) lpCriticalSection->OwningThread = nullptr;
  lock->mutex.unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (lpCriticalSection == nullptr || lpCriticalSection->DebugInfo == nullptr) return;
  delete reinterpret_cast<CriticalSectionLock*>(lpCriticalSection->DebugInfo);
  lpCriticalSection->DebugInfo = nullptr;
  lpCriticalSection->LockCount = -1;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = nullptr;
}

}  // extern "C"
