// Critical sections are recursive, exclusive between threads, and keep their
// Windows record size.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Follows critical sections from initialisation through matched enters and leaves to deletion,
// with other threads probing or competing for them. Each thread is joined before its results are
// read, so the plain variables they share need no lock of their own at that point.
static_assert(sizeof(CRITICAL_SECTION) == 40);

TEST(CriticalSection, RecursiveForTheOwnerExclusiveForOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs)) << "the owner enters again";
  EXPECT_EQ(cs.RecursionCount, 2);
  BOOL otherGot = TRUE;
  // The attempt needs a second thread, as the owner would simply enter a third time.
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGot);
  LeaveCriticalSection(&cs);
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGot) << "one Leave of two keeps it held";
  LeaveCriticalSection(&cs);
  std::thread([&] {
    otherGot = TryEnterCriticalSection(&cs);
    // This attempt is expected to succeed, so the same thread must leave again before the section
    // is deleted.
    if (otherGot) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(otherGot);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, SerialisesIncrements) {
  CRITICAL_SECTION cs;
  InitializeCriticalSectionAndSpinCount(&cs, 4000);
  long long counter = 0;  // guarded by cs only
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&cs);
        // A separate read and write: without the section, two threads could read the same value
        // and lose an increment, ending below 4 x 10000.
        counter = counter + 1;
        LeaveCriticalSection(&cs);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSectionDeath, LeavingAnUnownedSectionStops) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  // The statement runs in a child process, so the parent's section is untouched and can be deleted
  // normally.
  EXPECT_DEATH(LeaveCriticalSection(&cs), "does not own it");
  DeleteCriticalSection(&cs);
}

}  // namespace
