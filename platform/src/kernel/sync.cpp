// Events, mutexes and semaphores, optionally named with one namespace for the
// process, and the waits on them (and on threads).
#include <windows.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../failure_injection.h"
#include "clock.h"
#include "text.h"
#include "waits.h"

namespace platform {
namespace {

// One condition variable serves the waits on every object, so a wake rouses all waiters and each
// rechecks its own predicate under WaitLock(). It is allocated once and not destroyed, so threads
// still running during process exit can go on using it.
std::condition_variable& WaitCondition() {
  static auto* cv = new std::condition_variable;
  return *cv;
}

class Event : public Waitable {
 public:
  Event(bool manual, bool signaled) : manual_(manual), signaled_(signaled) {}
  const char* Kind() const override { return "event"; }
  bool IsSignaled(DWORD) const override { return signaled_; }
  bool Acquire(DWORD) override {
    // An auto-reset event is used up by the wait it satisfies, so one Set lets one waiter through.
    // A manual-reset event stays signaled until ResetEvent. The false result means the object was
    // not abandoned.
    if (!manual_) signaled_ = false;
    return false;
  }
  void Set(bool on) { signaled_ = on; }

 private:
  bool manual_;
  bool signaled_;
};

class Semaphore : public Waitable {
 public:
  // Expects 0 <= count <= maximum, which CreateSemaphoreW checks before it builds one.
  Semaphore(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
  const char* Kind() const override { return "semaphore"; }
  bool IsSignaled(DWORD) const override { return count_ > 0; }
  bool Acquire(DWORD) override {
    // Relies on the caller having seen IsSignaled return true under the same hold of WaitLock();
    // otherwise the count could drop below zero.
    --count_;
    return false;
  }
  // Adds `n`; false (nothing changed) when it would pass the maximum.
  bool Release(LONG n, LONG* previous) {
    // Comparing with the room left avoids the overflow that count_ + n could hit. With a maximum
    // of 5 and a count of 3, releasing 3 fails because 3 > 2, and neither the count nor *previous
    // is touched.
    if (n > maximum_ - count_) return false;
    if (previous != nullptr) *previous = count_;
    count_ += n;
    return true;
  }

 private:
  LONG count_;
  LONG maximum_;
};

class Mutex;

// The mutexes the calling thread owns; its destructor runs as the thread
// ends and abandons them.
struct OwnedMutexes {
  // Weak references, so this list does not keep a mutex alive once its last handle or waiter has
  // let go of it.
  std::vector<std::weak_ptr<Mutex>> list;
  ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
 public:
  const char* Kind() const override { return "mutex"; }
  // The owner may take its mutex again without blocking. An owner_ of 0 means that nobody holds
  // it.
  bool IsSignaled(DWORD threadId) const override { return owner_ == 0 || owner_ == threadId; }
  bool Acquire(DWORD threadId) override {
    // Only the first of several nested acquisitions records ownership, so the mutex is listed once
    // per owner. The list is thread-local, so this must run on the thread that threadId names.
    if (owner_ != threadId) {
      owner_ = threadId;
      t_owned.list.push_back(weak_from_this());
    }
    ++recursion_;
    // The abandoned state is reported to the first thread that acquires the mutex afterwards, then
    // cleared, so later waits see an ordinary mutex.
    const bool abandoned = abandoned_;
    abandoned_ = false;
    return abandoned;
  }
  // False when the caller does not own it.
  bool Release(DWORD threadId) {
    if (owner_ != threadId || recursion_ == 0) return false;
    // Ownership ends when the releases match the acquisitions: after two waits by the owner, the
    // first release leaves recursion_ at 1 and the mutex still held.
    if (--recursion_ == 0) {
      owner_ = 0;
      std::erase_if(t_owned.list, [this](const std::weak_ptr<Mutex>& w) { return w.lock().get() == this; });
    }
    return true;
  }
  // Leaves t_owned alone because AbandonAll is walking that list when it calls this; AbandonAll
  // clears the list itself. The whole recursion count is dropped at once.
  void Abandon(DWORD threadId) {
    if (owner_ != threadId) return;
    owner_ = 0;
    recursion_ = 0;
    abandoned_ = true;
  }

 private:
  DWORD owner_ = 0;
  DWORD recursion_ = 0;
  bool abandoned_ = false;
};

// Runs from the thread-local destructor or from AbandonMutexesOfThisThread, on the owning thread
// in both cases. If both happen, the second finds the list empty and returns. The wake comes after
// the guarded block because WakeWaiters takes the same non-recursive lock.
void AbandonAll(OwnedMutexes& owned) {
  if (owned.list.empty()) return;
  const DWORD self = GetCurrentThreadId();
  {
    std::lock_guard<std::mutex> guard(WaitLock());
    for (auto& weak : owned.list) {
      if (auto m = weak.lock()) m->Abandon(self);
    }
    owned.list.clear();
  }
  WakeWaiters();
}

OwnedMutexes::~OwnedMutexes() {
  AbandonAll(*this);
}

// The process's object namespace. Names are case-sensitive, as on Windows;
// "Local\" is the default namespace of a session.
std::map<WideString, std::weak_ptr<Waitable>>& Names() {
  // Weak entries let an object die with its last owner. A dead entry stays in the map until
  // CreateNamed reuses the name, so a lookup must also succeed in locking the pointer. Access
  // needs WaitLock().
  static auto* names = new std::map<WideString, std::weak_ptr<Waitable>>;
  return *names;
}

WideString CanonicalName(LPCWSTR name) {
  WideString n(name);
  const WideString local = u"Local\\";
  // "Local\Foo" and "Foo" thus share one key, while any other prefix stays part of the name.
  if (n.compare(0, local.size(), local) == 0) n.erase(0, local.size());
  return n;
}

// Creates an object, or opens the one of the same name. `make` builds a new
// object; T is the type a same-named object must have.
template <class T>
HANDLE CreateNamed(LPCWSTR name, const std::function<std::shared_ptr<T>()>& make) {
  // An unnamed object is not entered in the namespace, so each such call yields a separate object.
  if (name == nullptr || name[0] == 0) {
    HANDLE h = InsertHandle(make());
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  // The lookup and the insertion happen under one hold of the lock, so two threads creating the
  // same name cannot both build an object. For that reason `make` runs with the lock held and must
  // not take it again.
  std::unique_lock<std::mutex> lock(WaitLock());
  const WideString key = CanonicalName(name);
  auto& names = Names();
  auto it = names.find(key);
  if (it != names.end()) {
    if (auto existing = it->second.lock()) {
      auto typed = std::dynamic_pointer_cast<T>(existing);
      lock.unlock();
      if (typed == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      // The existing object is returned unchanged: `make` is not called and the caller's initial
      // state is ignored. ERROR_ALREADY_EXISTS accompanies a valid handle, so it is not a failure.
      HANDLE h = InsertHandle(typed);
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  std::shared_ptr<T> object = make();
  // The map holds a weak reference, so `object` has to stay in scope until InsertHandle has
  // received it.
  names[key] = object;
  lock.unlock();
  HANDLE h = InsertHandle(object);
  SetLastError(ERROR_SUCCESS);
  return h;
}

template <class T>
HANDLE OpenNamed(LPCWSTR name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::unique_lock<std::mutex> lock(WaitLock());
  auto it = Names().find(CanonicalName(name));
  // Locking the weak pointer while WaitLock() is held yields a strong reference that keeps the
  // object alive after the unlock. An expired entry counts as not found.
  std::shared_ptr<Waitable> existing = it != Names().end() ? it->second.lock() : nullptr;
  lock.unlock();
  if (existing == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto typed = std::dynamic_pointer_cast<T>(existing);
  if (typed == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return InsertHandle(typed);
}

template <class T>
std::shared_ptr<T> HandleAs(HANDLE h) {
  auto object = LookupHandleAs<T>(h);
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace

std::mutex& WaitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void WakeWaiters() {
  // Taking the lock orders the wake after any state change made under it, so
  // no waiter can check, miss the change and then sleep.
  { std::lock_guard<std::mutex> guard(WaitLock()); }
  WaitCondition().notify_all();
}

// The caller passes WaitLock() already held and gets it back held on either result. `ready` runs
// under it, so testing the objects and taking them is one step for other threads.
bool WaitUntil(std::unique_lock<std::mutex>& lock, DWORD timeoutMs, const std::function<bool()>& ready) {
  // The deadline is in microseconds on the ClockMicros scale: 250 ms adds 250000. The value -1
  // marks a wait without end.
  const std::int64_t deadline = timeoutMs == INFINITE ? -1 : ClockMicros() + std::int64_t{timeoutMs} * 1000;
  for (;;) {
    // Testing before the deadline lets a timeout of 0 still take an object that is ready, and
    // gives a last try after a timed sleep. A spurious or unrelated wake just goes round the loop
    // again.
    if (ready()) return true;
    if (deadline < 0) {
      WaitCondition().wait(lock);
      continue;
    }
    const std::int64_t now = ClockMicros();
    if (now >= deadline) return false;
    WaitCondition().wait_for(lock, RealDurationFor(deadline - now));
  }
}

void AbandonMutexesOfThisThread() {
  AbandonAll(t_owned);
}

}  // namespace platform

using platform::WideString;

extern "C" {

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  // The ANSI and Ex forms come through here, so a failure injected under this name reaches them
  // too.
  if (platform::ShouldFail("CreateEventW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return platform::CreateNamed<platform::Event>(lpName, [&] {
    return std::make_shared<platform::Event>(bManualReset != FALSE, bInitialState != FALSE);
  });
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) {
  const WideString name = platform::AnsiToWide(lpName);
  // A null name is passed on as null, so the event is unnamed.
  return CreateEventW(lpEventAttributes, bManualReset, bInitialState,
                      lpName != nullptr ? name.c_str() : nullptr);
}

HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD) {
  return CreateEventW(lpEventAttributes, (dwFlags & CREATE_EVENT_MANUAL_RESET) != 0,
                      (dwFlags & CREATE_EVENT_INITIAL_SET) != 0, lpName);
}

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR lpName) {
  return platform::OpenNamed<platform::Event>(lpName);
}

HANDLE WINAPI OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
  const WideString name = platform::AnsiToWide(lpName);
  return OpenEventW(dwDesiredAccess, bInheritHandle, lpName != nullptr ? name.c_str() : nullptr);
}

// Shared by SetEvent and ResetEvent. Clearing an event cannot make a wait ready, so only setting
// it wakes the waiters, after the guard is gone because WakeWaiters locks again.
static BOOL SetEventState(HANDLE hEvent, bool on) {
  auto event = platform::HandleAs<platform::Event>(hEvent);
  if (event == nullptr) return FALSE;
  {
    std::lock_guard<std::mutex> guard(platform::WaitLock());
    event->Set(on);
  }
  if (on) platform::WakeWaiters();
  return TRUE;
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
  return SetEventState(hEvent, true);
}
BOOL WINAPI ResetEvent(HANDLE hEvent) {
  return SetEventState(hEvent, false);
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  if (platform::ShouldFail("CreateMutexW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return platform::CreateNamed<platform::Mutex>(lpName, [&] {
    auto m = std::make_shared<platform::Mutex>();
    // Only a new mutex takes the initial owner; opening an existing one never
    // takes ownership.
    if (bInitialOwner) m->Acquire(GetCurrentThreadId());
    return m;
  });
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
  const WideString name = platform::AnsiToWide(lpName);
  return CreateMutexW(lpMutexAttributes, bInitialOwner, lpName != nullptr ? name.c_str() : nullptr);
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR lpName) {
  return platform::OpenNamed<platform::Mutex>(lpName);
}

HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
  const WideString name = platform::AnsiToWide(lpName);
  return OpenMutexW(dwDesiredAccess, bInheritHandle, lpName != nullptr ? name.c_str() : nullptr);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto mutex = platform::HandleAs<platform::Mutex>(hMutex);
  if (mutex == nullptr) return FALSE;
  bool released;
  {
    std::lock_guard<std::mutex> guard(platform::WaitLock());
    released = mutex->Release(GetCurrentThreadId());
  }
  if (!released) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  platform::WakeWaiters();
  return TRUE;
}

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount,
                               LPCWSTR lpName) {
  // Arguments are checked before an injected failure is considered, so a bad count gives
  // ERROR_INVALID_PARAMETER either way.
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (platform::ShouldFail("CreateSemaphoreW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return platform::CreateNamed<platform::Semaphore>(
      lpName, [&] { return std::make_shared<platform::Semaphore>(lInitialCount, lMaximumCount); });
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                               LONG lMaximumCount, LPCSTR lpName) {
  const WideString name = platform::AnsiToWide(lpName);
  return CreateSemaphoreW(lpSemaphoreAttributes, lInitialCount, lMaximumCount,
                          lpName != nullptr ? name.c_str() : nullptr);
}

HANDLE WINAPI OpenSemaphoreW(DWORD, BOOL, LPCWSTR lpName) {
  return platform::OpenNamed<platform::Semaphore>(lpName);
}

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto semaphore = platform::HandleAs<platform::Semaphore>(hSemaphore);
  if (semaphore == nullptr) return FALSE;
  if (lReleaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool released;
  {
    std::lock_guard<std::mutex> guard(platform::WaitLock());
    released = semaphore->Release(lReleaseCount, lpPreviousCount);
  }
  if (!released) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  platform::WakeWaiters();
  return TRUE;
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                      DWORD dwMilliseconds, BOOL) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Strong references keep the objects alive for the length of the wait, even if another thread
  // closes a handle meanwhile.
  std::vector<std::shared_ptr<platform::Waitable>> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    auto object = platform::LookupHandleAs<platform::Waitable>(lpHandles[i]);
    if (object == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (bWaitAll) {
      for (const auto& earlier : objects) {
        if (earlier == object) {
          // One object twice cannot be taken "all at once".
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
      }
    }
    objects.push_back(std::move(object));
  }
  const DWORD self = GetCurrentThreadId();
  DWORD index = 0;
  bool abandoned = false;
  std::unique_lock<std::mutex> lock(platform::WaitLock());
  const bool done = platform::WaitUntil(lock, dwMilliseconds, [&] {
    if (bWaitAll) {
      // All objects are tested before any is taken, so a wait for all holds nothing while it is
      // still blocked.
      for (const auto& o : objects) {
        if (!o->IsSignaled(self)) return false;
      }
      for (DWORD i = 0; i < nCount; ++i) {
        if (objects[i]->Acquire(self) && !abandoned) {
          abandoned = true;
          // With several abandoned mutexes the lowest index is reported, but all the objects are
          // still acquired.
          index = i;
        }
      }
      if (!abandoned) index = 0;
      return true;
    }
    // The lowest signaled index wins and the other objects are left as they are.
    for (DWORD i = 0; i < nCount; ++i) {
      if (objects[i]->IsSignaled(self)) {
        abandoned = objects[i]->Acquire(self);
        index = i;
        return true;
      }
    }
    return false;
  });
  lock.unlock();
  if (!done) return WAIT_TIMEOUT;
  // If objects[2] satisfies a wait for any, the result is WAIT_OBJECT_0 + 2, or WAIT_ABANDONED_0 +
  // 2 when it was an abandoned mutex. The caller owns that mutex in both cases.
  return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + index;
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds) {
  return WaitForMultipleObjectsEx(nCount, lpHandles, bWaitAll, dwMilliseconds, FALSE);
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable) {
  return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, bAlertable);
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, FALSE);
}

}  // extern "C"
