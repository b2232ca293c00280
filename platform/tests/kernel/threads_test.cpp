// Threads: suspended start with a small requested stack, suspension of a
// running thread, exit codes, thread-local storage and the live counters.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <process.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace {

// Exercises the thread calls: start, suspend, resume, exit codes, abandoned mutexes, thread-local
// slots and ids. The fixture notes the live thread and handle counts before each test and demands
// the same counts afterwards, so a test must wait for its threads and close its handles or it
// fails in TearDown. Bodies that run on the new threads report back through exit codes, atomics or
// a pointer argument. Most waits have a time limit, so a stuck thread shows up as a failed check.
class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    threadsBefore_ = platform::testing::LiveThreadCount();
    handlesBefore_ = platform::testing::LiveHandleCount();
  }
  void TearDown() override {
    EXPECT_EQ(platform::testing::LiveThreadCount(), threadsBefore_);
    EXPECT_EQ(platform::testing::LiveHandleCount(), handlesBefore_);
  }
  std::size_t threadsBefore_ = 0, handlesBefore_ = 0;
};

// Atomic because the test reads it while the new thread may be writing it.
std::atomic<bool> g_ran{false};

// Touches a 200 KB local buffer and adds up one byte from every 4096. Each byte is 1, so the exit
// code is 204800 / 4096 = 50, which shows that the whole buffer was usable.
DWORD WINAPI UsesDeepStack(LPVOID) {
  g_ran = true;
  volatile char buffer[200 * 1024];
  std::memset(const_cast<char*>(buffer), 1, sizeof buffer);
  DWORD sum = 0;
  for (std::size_t i = 0; i < sizeof buffer; i += 4096) sum += static_cast<BYTE>(buffer[i]);
  return sum;
}

TEST_F(Threads, SuspendedThreadWithSmallStackRunsOnlyAfterResume) {
  g_ran = false;
  DWORD id = 0;
  // Asks for 0x4000 bytes, 16 KB, far less than the body uses: the requested size must not become
  // the limit of the stack.
  HANDLE h = CreateThread(nullptr, 0x4000, UsesDeepStack, nullptr, CREATE_SUSPENDED, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(h), id);
  // Gives a thread that wrongly started at once the time to set g_ran.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(g_ran);
  EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  // A thread that has not ended reports STILL_ACTIVE as its exit code, even before its first
  // instruction.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(platform::testing::LiveThreadCount(), threadsBefore_ + 1);
  // ResumeThread answers the suspend count from before the call: 1 for a thread created suspended,
  // and 0 further down once it has ended.
  EXPECT_EQ(ResumeThread(h), 1u);
  ASSERT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(g_ran);
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, (200u * 1024 / 4096));
  EXPECT_EQ(ResumeThread(h), 0u);
  CloseHandle(h);
}

// Lives on the test's stack while the thread uses it, so the thread must have ended before the
// test returns.
struct Spinner {
  std::atomic<long long> count{0};
  std::atomic<bool> stop{false};
};

DWORD WINAPI Spin(LPVOID p) {
  auto* s = static_cast<Spinner*>(p);
  while (!s->stop) {
    ++s->count;
    Sleep(1);
  }
  return 7;
}

TEST_F(Threads, SuspendStopsARunningThreadUntilResumed) {
  Spinner spinner;
  HANDLE h = CreateThread(nullptr, 0, Spin, &spinner, 0, nullptr);
  ASSERT_NE(h, nullptr);
  while (spinner.count < 3) std::this_thread::yield();
  // Suspensions nest. The calls answer the earlier counts, 0 and then 1, leaving a count of 2 that
  // takes two resumes to undo.
  EXPECT_EQ(SuspendThread(h), 0u);
  EXPECT_EQ(SuspendThread(h), 1u);
  // Read only after the suspend calls; earlier, the thread could still add to it.
  const long long frozen = spinner.count;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(spinner.count, frozen);
  EXPECT_EQ(ResumeThread(h), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(spinner.count, frozen) << "still suspended once";
  EXPECT_EQ(ResumeThread(h), 1u);
  while (spinner.count < frozen + 3) std::this_thread::yield();
  // Set once the thread runs again, since a suspended thread would not see the flag and the wait
  // would time out.
  spinner.stop = true;
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(h);
}

DWORD WINAPI ExitsEarly(LPVOID) {
  ExitThread(42);
  return 0;  // not reached
}

// The exit code is the 99 handed to _endthreadex; the return below it is not reached.
unsigned BeginThreadBody(void* p) {
  *static_cast<int*>(p) = 1;
  _endthreadex(99);
  return 0;
}

TEST_F(Threads, ExitCodesFromExitThreadAndBeginThreadEx) {
  HANDLE h = CreateThread(nullptr, 0, ExitsEarly, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 42u);
  CloseHandle(h);

  int touched = 0;
  unsigned id = 0;
  // The handle comes back as an integer, 0 on failure, and the caller must close it like one from
  // CreateThread.
  const std::uintptr_t t = _beginthreadex(nullptr, 0, BeginThreadBody, &touched, CREATE_SUSPENDED, &id);
  ASSERT_NE(t, 0u);
  auto th = reinterpret_cast<HANDLE>(t);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(th, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  ResumeThread(th);
  ASSERT_EQ(WaitForSingleObject(th, 10000), WAIT_OBJECT_0);
  GetExitCodeThread(th, &code);
  EXPECT_EQ(code, 99u);
  EXPECT_EQ(touched, 1);
  CloseHandle(th);
}

TEST_F(Threads, MutexOwnedAtExitThreadIsAbandoned) {
  // Static because a lambda passed as a plain function pointer cannot capture a local.
  static HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE h = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        WaitForSingleObject(mutex, INFINITE);
        ExitThread(1);
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  // An abandoned wait still hands over ownership, so this thread has to release the mutex before
  // closing it.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_ABANDONED_0));
  ReleaseMutex(mutex);
  CloseHandle(h);
  CloseHandle(mutex);
}

TEST_F(Threads, TlsSlotsArePerThreadAndDieWithTheirIndex) {
  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 0, theirs = 0;
  EXPECT_TRUE(TlsSetValue(slot, &mine));
  // Starts as a non-null pointer, so the null found later proves that the other thread really read
  // an empty slot.
  void* seenByOther = &mine;
  std::thread([&] {
    seenByOther = TlsGetValue(slot);
    TlsSetValue(slot, &theirs);
  }).join();
  EXPECT_EQ(seenByOther, nullptr);
  // Plants an error that a successful TlsGetValue must clear; that is how a caller tells a stored
  // null from a failure.
  SetLastError(ERROR_BUSY);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The freed index may be handed out again, and the old &mine must not show through.
  const DWORD again = TlsAlloc();
  EXPECT_EQ(TlsGetValue(again), nullptr) << "a reused index starts empty";
  TlsFree(again);
}

TEST_F(Threads, IdsAreStablePerThread) {
  const DWORD mine = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentThreadId(), mine);
  EXPECT_EQ(mine % 4, 0u);
  // Starts equal to this thread's id, so the check fails if the new thread never writes its own.
  DWORD other = mine;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, mine);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  // No thread or handle comes from the refused call, so the counts in TearDown still match.
  platform::testing::FailNthCall("CreateThread", 1);
  EXPECT_EQ(CreateThread(nullptr, 0, ExitsEarly, nullptr, 0, nullptr), nullptr);
}

}  // namespace
