// Threads: creation (suspended on request, with a stack of at least 1 MiB,
// since Windows only commits what a thread touches while Linux gives exactly
// what is asked), suspension and resumption, exit codes, waitable thread
// handles, thread-local storage and the identity of threads and process.
#include <linux/futex.h>
#include <process.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <windows.h>

#include <platform/testing.h>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "../failure_injection.h"
#include "waits.h"

namespace platform {
namespace {

constexpr SIZE_T kMinimumStack = 1024 * 1024;

thread_local DWORD t_threadId = 0;
std::atomic<std::size_t> g_liveThreads{0};

// The priority each running layer thread was given, by thread id, so that a
// test can read the priority a library set on a thread it did not create.
// Never destroyed: a thread still running when the process exits ends after
// the static destructors and still takes its entry out.
std::mutex g_priorityLock;
std::map<DWORD, std::atomic<int>*>& Priorities() {
  static auto* const priorities = new std::map<DWORD, std::atomic<int>*>();
  return *priorities;
}

// Sleeps while *word equals `value`; wakes on FutexWake or a signal.
void FutexWait(std::atomic<int>* word, int value) {
  static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<int>* word) {
  syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

class Thread : public Waitable {
 public:
  Thread() { sem_init(&parked, 0, 0); }
  ~Thread() override { sem_destroy(&parked); }
  const char* Kind() const override { return "thread"; }
  bool IsSignaled(DWORD) const override { return finished_; }
  bool Acquire(DWORD) override { return false; }

  DWORD id = 0;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  pthread_t pthread{};
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};

  // Suspension: the thread runs only while the count is 0. Changes happen
  // under `control`, which also keeps the thread from ending while another
  // thread signals it.
  std::mutex control;
  std::atomic<int> suspendCount{0};
  bool running = false;  // the body started and has not ended (under control)
  sem_t parked;          // posted by the thread once it stopped for a suspension

  // Under WaitLock.
  bool finished_ = false;
  DWORD exitCode = STILL_ACTIVE;
};

thread_local Thread* t_self = nullptr;
thread_local bool t_exitRequested = false;
thread_local DWORD t_exitCode = 0;

// Parks the calling thread while its suspension count is above 0.
void ParkWhileSuspended(Thread& self) {
  for (int v = self.suspendCount.load(); v > 0; v = self.suspendCount.load())
    FutexWait(&self.suspendCount, v);
}

// The handler of the suspension signal: the interrupted thread reports that it
// stopped and waits until resumed. Only async-signal-safe calls here.
void OnSuspendSignal(int) {
  Thread* self = t_self;
  if (self == nullptr) return;
  const int savedErrno = errno;
  sem_post(&self->parked);
  ParkWhileSuspended(*self);
  errno = savedErrno;
}

int SuspendSignal() {
  static const int sig = [] {
    const int s = SIGRTMIN + 4;
    struct sigaction action {};
    action.sa_handler = OnSuspendSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
    return s;
  }();
  return sig;
}

// Marks the thread ended: owned mutexes abandoned, exit code stored, waiters
// woken. Runs on the thread itself, also when ExitThread unwinds it.
struct ThreadEnd {
  std::shared_ptr<Thread> self;
  DWORD code = 0;
  ~ThreadEnd() {
    if (t_exitRequested) code = t_exitCode;
    AbandonMutexesOfThisThread();
    {
      std::lock_guard<std::mutex> guard(g_priorityLock);
      Priorities().erase(self->id);
    }
    {
      std::lock_guard<std::mutex> guard(self->control);
      self->running = false;
    }
    // Counted out before the handle signals, so that a waiter that saw the
    // thread end also sees the count drop.
    g_liveThreads.fetch_sub(1);
    {
      std::lock_guard<std::mutex> guard(WaitLock());
      self->exitCode = code;
      self->finished_ = true;
    }
    WakeWaiters();
    t_self = nullptr;
  }
};

void* ThreadMain(void* arg) {
  std::unique_ptr<std::shared_ptr<Thread>> handoff(static_cast<std::shared_ptr<Thread>*>(arg));
  ThreadEnd end{std::move(*handoff), 0};
  handoff.reset();
  Thread& self = *end.self;
  t_threadId = self.id;
  t_self = &self;
  ParkWhileSuspended(self);  // CREATE_SUSPENDED: wait for ResumeThread
  {
    std::lock_guard<std::mutex> guard(self.control);
    self.running = true;
  }
  // A SuspendThread that came before `running` was set did not signal.
  ParkWhileSuspended(self);
  end.code = self.start(self.parameter);
  return nullptr;
}

DWORD NextThreadId() {
  // Windows thread identifiers are small multiples of 4, never 0.
  static std::atomic<DWORD> next{0x104};
  return next.fetch_add(4);
}

struct BeginThreadStart {
  _beginthreadex_proc_type proc;
  void* arg;
};

DWORD WINAPI BeginThreadTrampoline(LPVOID p) {
  std::unique_ptr<BeginThreadStart> start(static_cast<BeginThreadStart*>(p));
  auto proc = start->proc;
  void* arg = start->arg;
  start.reset();
  return proc(arg);
}

// Thread-local storage: each slot has a generation, so a value stored under a
// freed and reallocated index reads as null.
constexpr DWORD kTlsSlots = 1088;

struct TlsState {
  std::mutex lock;
  bool used[kTlsSlots] = {};
  std::atomic<std::uint64_t> generation[kTlsSlots] = {};
};

TlsState& Tls() {
  static auto* s = new TlsState;
  return *s;
}

struct TlsValue {
  std::uint64_t generation = 0;
  void* value = nullptr;
};
thread_local TlsValue t_tls[kTlsSlots];

bool TlsIndexLive(DWORD index, std::uint64_t& generation) {
  if (index >= kTlsSlots) return false;
  TlsState& s = Tls();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.used[index]) return false;
  generation = s.generation[index].load();
  return true;
}

}  // namespace

namespace testing {
std::size_t LiveThreadCount() {
  return g_liveThreads.load();
}

int ThreadPriorityOf(DWORD threadId) {
  std::lock_guard<std::mutex> guard(g_priorityLock);
  auto it = Priorities().find(threadId);
  return it == Priorities().end() ? THREAD_PRIORITY_ERROR_RETURN : it->second->load();
}
}  // namespace testing
}  // namespace platform

extern "C" {

DWORD WINAPI GetCurrentThreadId(void) {
  if (platform::t_threadId == 0) platform::t_threadId = platform::NextThreadId();
  return platform::t_threadId;
}

DWORD WINAPI GetCurrentProcessId(void) {
  return static_cast<DWORD>(getpid());
}

HANDLE WINAPI GetCurrentProcess(void) {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

HANDLE WINAPI GetCurrentThread(void) {
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (lpStartAddress == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (platform::ShouldFail("CreateThread")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto thread = std::make_shared<platform::Thread>();
  thread->id = platform::NextThreadId();
  thread->start = lpStartAddress;
  thread->parameter = lpParameter;
  if ((dwCreationFlags & CREATE_SUSPENDED) != 0) thread->suspendCount = 1;
  {
    std::lock_guard<std::mutex> guard(platform::g_priorityLock);
    platform::Priorities()[thread->id] = &thread->priority;
  }

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  const SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  SIZE_T stack = dwStackSize < platform::kMinimumStack ? platform::kMinimumStack : dwStackSize;
  stack = (stack + page - 1) / page * page;
  pthread_attr_setstacksize(&attr, stack);

  // The handle exists before the thread runs, so the thread can be waited for
  // and its identifier is known even if it ends at once.
  HANDLE handle = platform::InsertHandle(thread);
  platform::g_liveThreads.fetch_add(1);
  auto* handoff = new std::shared_ptr<platform::Thread>(thread);
  const int rc = pthread_create(&thread->pthread, &attr, platform::ThreadMain, handoff);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete handoff;
    {
      std::lock_guard<std::mutex> guard(platform::g_priorityLock);
      platform::Priorities().erase(thread->id);
    }
    platform::g_liveThreads.fetch_sub(1);
    platform::RemoveHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (lpThreadId != nullptr) *lpThreadId = thread->id;
  return handle;
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  auto thread = platform::LookupHandleAs<platform::Thread>(hThread);
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  std::lock_guard<std::mutex> guard(thread->control);
  const int previous = thread->suspendCount.load();
  if (previous > 0 && thread->suspendCount.fetch_sub(1) == 1) platform::FutexWake(&thread->suspendCount);
  return static_cast<DWORD>(previous);
}

DWORD WINAPI SuspendThread(HANDLE hThread) {
  std::shared_ptr<platform::Thread> thread;
  if (hThread == GetCurrentThread()) {
    if (platform::t_self != nullptr) {
      // Suspending oneself: count up, then park until someone resumes.
      platform::Thread& self = *platform::t_self;
      int previous;
      {
        std::lock_guard<std::mutex> guard(self.control);
        previous = self.suspendCount.fetch_add(1);
      }
      platform::ParkWhileSuspended(self);
      return static_cast<DWORD>(previous);
    }
  } else {
    thread = platform::LookupHandleAs<platform::Thread>(hThread);
  }
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  if (thread.get() == platform::t_self) return SuspendThread(GetCurrentThread());
  const int sig = platform::SuspendSignal();
  std::lock_guard<std::mutex> guard(thread->control);
  bool ended;
  {
    std::lock_guard<std::mutex> waitGuard(platform::WaitLock());
    ended = thread->finished_;
  }
  if (ended) {
    SetLastError(ERROR_ACCESS_DENIED);
    return static_cast<DWORD>(-1);
  }
  const int previous = thread->suspendCount.fetch_add(1);
  if (previous == 0 && thread->running) {
    // Like Windows, return only once the thread has really stopped.
    pthread_kill(thread->pthread, sig);
    while (sem_wait(&thread->parked) != 0 && errno == EINTR) {
    }
  }
  return static_cast<DWORD>(previous);
}

void WINAPI ExitThread(DWORD dwExitCode) {
  platform::t_exitRequested = true;
  platform::t_exitCode = dwExitCode;
  pthread_exit(nullptr);
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto thread = platform::LookupHandleAs<platform::Thread>(hThread);
  if (thread == nullptr || lpExitCode == nullptr) {
    SetLastError(thread == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(platform::WaitLock());
  *lpExitCode = thread->exitCode;
  return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE Thread) {
  if (Thread == GetCurrentThread()) return GetCurrentThreadId();
  auto thread = platform::LookupHandleAs<platform::Thread>(Thread);
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return thread->id;
}

BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
  // Priorities are recorded, not applied: tests run threads at one priority.
  if (hThread == GetCurrentThread() && platform::t_self == nullptr) return TRUE;
  auto thread = hThread == GetCurrentThread() ? nullptr : platform::LookupHandleAs<platform::Thread>(hThread);
  platform::Thread* target = thread != nullptr ? thread.get() : platform::t_self;
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  target->priority = nPriority;
  return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
  if (hThread == GetCurrentThread()) {
    return platform::t_self != nullptr ? platform::t_self->priority.load() : THREAD_PRIORITY_NORMAL;
  }
  auto thread = platform::LookupHandleAs<platform::Thread>(hThread);
  if (thread == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return thread->priority.load();
}

DWORD WINAPI TlsAlloc(void) {
  platform::TlsState& s = platform::Tls();
  std::lock_guard<std::mutex> guard(s.lock);
  for (DWORD i = 0; i < platform::kTlsSlots; ++i) {
    if (!s.used[i]) {
      s.used[i] = true;
      s.generation[i].fetch_add(1);
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
  platform::TlsState& s = platform::Tls();
  std::lock_guard<std::mutex> guard(s.lock);
  if (dwTlsIndex >= platform::kTlsSlots || !s.used[dwTlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.used[dwTlsIndex] = false;
  s.generation[dwTlsIndex].fetch_add(1);
  return TRUE;
}

LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
  std::uint64_t generation = 0;
  if (!platform::TlsIndexLive(dwTlsIndex, generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Success clears the last error, so that a stored null can be told apart.
  SetLastError(ERROR_SUCCESS);
  const platform::TlsValue& v = platform::t_tls[dwTlsIndex];
  return v.generation == generation ? v.value : nullptr;
}

BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  std::uint64_t generation = 0;
  if (!platform::TlsIndexLive(dwTlsIndex, generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::t_tls[dwTlsIndex] = {generation, lpTlsValue};
  return TRUE;
}

std::uintptr_t _beginthreadex(void*, unsigned stack_size, _beginthreadex_proc_type start_address,
                              void* arglist, unsigned initflag, unsigned* thrdaddr) {
  if (start_address == nullptr) {
    errno = EINVAL;
    return 0;
  }
  auto* start = new platform::BeginThreadStart{start_address, arglist};
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, stack_size, platform::BeginThreadTrampoline, start, initflag, &id);
  if (h == nullptr) {
    delete start;
    errno = EAGAIN;
    return 0;
  }
  if (thrdaddr != nullptr) *thrdaddr = id;
  return reinterpret_cast<std::uintptr_t>(h);
}

void _endthreadex(unsigned retval) {
  ExitThread(retval);
}

}  // extern "C"
