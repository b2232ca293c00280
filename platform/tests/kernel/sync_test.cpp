// Events, mutexes and semaphores, named and unnamed, and the waits on them.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <thread>

namespace {

// Compares the number of open handles before and after a test, so handles opened on helper threads
// must be closed too, and those threads joined, before the test ends.
class Sync : public ::testing::Test {
 protected:
  void SetUp() override { handlesBefore_ = platform::testing::LiveHandleCount(); }
  void TearDown() override { EXPECT_EQ(platform::testing::LiveHandleCount(), handlesBefore_); }
  std::size_t handlesBefore_ = 0;
};

// The event starts unset. By default a successful wait resets it, so one SetEvent lets one wait
// through.
HANDLE NewEvent(bool manual = false) {
  return CreateEventW(nullptr, manual, FALSE, nullptr);
}

// The owner thread and the test take turns through the four extra events, so each step happens in
// a known order: the thread takes the mutex, gives it up when told, then tries to release it again
// while the test owns it.
TEST_F(Sync, WaitAnyOverAForeignMutexAndAnAutoResetEvent) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE event = NewEvent();
  HANDLE held = NewEvent(), release = NewEvent(), released = NewEvent(), tryRelease = NewEvent();
  BOOL foreignRelease = TRUE;
  DWORD foreignError = 0;
  std::thread owner([&] {
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(held);
    WaitForSingleObject(release, INFINITE);
    ReleaseMutex(mutex);
    SetEvent(released);
    WaitForSingleObject(tryRelease, INFINITE);
    // The outcome is stored in locals of the test and read only after join, so no further locking
    // is needed.
    foreignRelease = ReleaseMutex(mutex);
    foreignError = GetLastError();
  });
  ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
  const HANDLE both[2] = {mutex, event};
  // The mutex belongs to the other thread and the event is unset, so a poll finds nothing to take.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  std::thread setter([&] {
    Sleep(50);
    SetEvent(event);
  });
  // The result is the index of the object that ended the wait: 1 for the event. The mutex is still
  // held and stays untouched.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0 + 1);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the wait reset the event";

  SetEvent(release);
  // Index 0 means that this thread has now acquired the mutex, so the owner's second ReleaseMutex
  // comes from a thread that doesn't hold it.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0 + 0);
  ASSERT_EQ(WaitForSingleObject(released, 10000), WAIT_OBJECT_0);
  SetEvent(tryRelease);
  owner.join();
  EXPECT_FALSE(foreignRelease) << "only the owner releases a mutex";
  EXPECT_EQ(foreignError, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(mutex)) << "the waiter owns it";
  EXPECT_FALSE(ReleaseMutex(mutex));
  for (HANDLE h : {mutex, event, held, release, released, tryRelease}) CloseHandle(h);
}

TEST_F(Sync, NamedMutexIsOneObjectForTheProcess) {
  const WCHAR* name = u"TPORVEX:OpenPrinterMutex";
  HANDLE taken = NewEvent(), finish = NewEvent();
  std::thread a([&] {
    HANDLE mine = CreateMutexW(nullptr, TRUE, name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    SetEvent(taken);
    WaitForSingleObject(finish, INFINITE);
    ReleaseMutex(mine);
    CloseHandle(mine);
  });
  ASSERT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
  SetLastError(0);
  // Asking for initial ownership has no effect when the name already exists; the call just opens
  // the object. The poll after it times out because thread a still holds the mutex.
  HANDLE b = CreateMutexW(nullptr, TRUE, name);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "held by A, not taken by opening";
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, name);
  ASSERT_NE(opened, nullptr);
  SetEvent(finish);
  a.join();
  EXPECT_EQ(WaitForSingleObject(b, 10000), WAIT_OBJECT_0);
  // The owner may wait again without blocking, and through either handle. Two successful waits
  // need two releases.
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0) << "the same object, owned recursively";
  ReleaseMutex(b);
  ReleaseMutex(b);
  CloseHandle(b);
  CloseHandle(opened);
  SetLastError(0);
  // Thread a closed its handle before the join, and b and opened are closed just above, so no
  // handle keeps the name alive.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name), nullptr) << "the name dies with its last handle";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(taken);
  CloseHandle(finish);
}

TEST_F(Sync, NamesAreTypedAndCaseSensitive) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"ZQTVAPPWD:DEL_PRN:Printer");
  SetLastError(0);
  // Events and mutexes share one set of names, so a name in use by an event can't be given to a
  // mutex.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"ZQTVAPPWD:DEL_PRN:Printer"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenEventW(EVENT_MODIFY_STATE, FALSE, u"zqtvappwd:del_prn:printer"), nullptr);
  HANDLE same = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"Local\\ZQTVAPPWD:DEL_PRN:Printer");
  ASSERT_NE(same, nullptr);
  SetEvent(same);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  HANDLE narrow = OpenEventA(EVENT_MODIFY_STATE, FALSE, "ZQTVAPPWD:DEL_PRN:Printer");
  EXPECT_NE(narrow, nullptr);
  for (HANDLE h : {event, same, narrow}) CloseHandle(h);
}

TEST_F(Sync, AbandonedMutexGoesToTheNextWaiter) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  std::thread([&] { WaitForSingleObject(mutex, INFINITE); }).join();  // ends while owning it
  // The wait succeeds in spite of its special result: this thread now owns the mutex and must
  // release it.
  EXPECT_EQ(WaitForSingleObject(mutex, 1000), static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_TRUE(ReleaseMutex(mutex)) << "the waiter owns an abandoned mutex";
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "abandonment is reported once";
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

TEST_F(Sync, ManualResetEventReleasesEveryWaiter) {
  HANDLE event = NewEvent(true);
  std::atomic<int> woken{0};
  std::thread waiters[3];
  for (auto& t : waiters) {
    t = std::thread([&] {
      if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0) ++woken;
    });
  }
  // Gives the threads time to block first. The count doesn't depend on it, since a manual-reset
  // event stays set and a late waiter passes as well.
  Sleep(20);
  SetEvent(event);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 3);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "stays set";
  ResetEvent(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
}

TEST_F(Sync, SemaphoreCountsWithinItsMaximum) {
  HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 1);
  SetLastError(0);
  // The count is already 2, the maximum, so the release fails and changes nothing. Exactly two
  // waits then succeed and the third times out.
  EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
  platform::testing::FailNthCall("CreateSemaphoreW", 1);
  EXPECT_EQ(CreateSemaphoreW(nullptr, 0, 10, nullptr), nullptr);
  CloseHandle(s);
}

TEST_F(Sync, WaitAllTakesEverythingAtOnceOrNothing) {
  HANDLE event = NewEvent();
  HANDLE s = CreateSemaphoreW(nullptr, 0, 5, nullptr);
  SetEvent(event);
  const HANDLE both[2] = {event, s};
  // The event is set but the semaphore is at 0. If the wait took the event before finding that
  // out, the next line would time out.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "a failed wait-all consumed nothing";
  SetEvent(event);
  std::thread([&] {
    Sleep(20);
    ReleaseSemaphore(s, 1, nullptr);
  }).join();
  // The semaphore has been raised to 1, so both objects are ready. The wait resets the event and
  // lowers the semaphore to 0 in one step, as the two polls below confirm.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // A wait for all refuses a list that names the same handle twice.
  const HANDLE twice[2] = {event, event};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const HANDLE bogus[1] = {reinterpret_cast<HANDLE>(0x7777)};
  EXPECT_EQ(WaitForMultipleObjects(1, bogus, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
  CloseHandle(event);
  CloseHandle(s);
}

// Increment and decrement return the new value, while the exchange functions return the old one. A
// compare-exchange has therefore swapped only when its result equals the comparand: 9 against 7
// leaves v alone, 9 against 9 stores 1.
TEST(Interlocked, ReturnsWhatWindowsReturns) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 9) << "no swap, old value back";
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 1);
  EXPECT_EQ(v, 11);
}

}  // namespace
