// The clock: speed, tick wrap, a fixed wall time, wait time-outs and the
// calendar conversions.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <chrono>
#include <thread>

namespace {

using RealClock = std::chrono::steady_clock;

// Drives the adjustable clock through its speed, its tick count, its advances and its fixed wall
// time, and reads the results back through the Windows time and wait functions. Real durations are
// measured with steady_clock, which these settings do not touch. The clock is shared by all
// threads of the process, so each test leaves through TearDown, which resets it for the next one.
// The calendar conversions at the end work on plain values.
class Clock : public ::testing::Test {
 protected:
  void TearDown() override { platform::testing::ResetClock(); }
};

// The sped-up waits below take a tenth of a second of real time; their
// ceiling is a tenth of the clock time they wait, so a machine busy with other
// work passes and a wait on the real clock does not.
TEST_F(Clock, SpeedRunsSleepAndTicksFaster) {
  platform::testing::SetClockSpeed(1000);
  const DWORD ticksBefore = GetTickCount();
  const auto realBefore = RealClock::now();
  Sleep(100000);
  const auto real = RealClock::now() - realBefore;
  EXPECT_LT(real, std::chrono::seconds(10));
  // The unsigned subtraction gives the right distance even if the 32-bit count wraps between the
  // two reads.
  EXPECT_GE(GetTickCount() - ticksBefore, 100000u);
}

TEST_F(Clock, WaitTimeOutsFollowTheClock) {
  platform::testing::SetClockSpeed(1000);
  // An auto-reset event that starts unsignalled and is never set, so the wait can end only by
  // timing out.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const ULONGLONG ticksBefore = GetTickCount64();
  const auto realBefore = RealClock::now();
  EXPECT_EQ(WaitForSingleObject(event, 100000), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_LT(RealClock::now() - realBefore, std::chrono::seconds(10));
  EXPECT_GE(GetTickCount64() - ticksBefore, 100000u);
  CloseHandle(event);
}

TEST_F(Clock, AdvancingWakesSleepers) {
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    Sleep(600000);
    woke = true;
  });
  // Lets the sleeper enter Sleep before the clock jumps. A Sleep begun after the jump would still
  // have its whole ten minutes ahead, and join would wait for them.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(woke);
  platform::testing::AdvanceClock(600000);
  sleeper.join();
  EXPECT_TRUE(woke);
}

TEST_F(Clock, TickCountWrapsAfter49Days) {
  // Two seconds before 2^32 milliseconds, which is about 49.7 days.
  platform::testing::SetTickCount(0x100000000ull - 2000);
  const DWORD before = GetTickCount();
  // 0xFFFFF830 is 2^32 - 2000, the value just set; the 50 allows a slightly lower reading.
  EXPECT_GE(before, 0xFFFFF830u - 50);
  platform::testing::SetClockSpeed(100);
  // Takes about 30 ms of real time at speed 100. It crosses the wrap after 2000 ticks and ends at
  // least 1000 past it.
  Sleep(3000);
  const DWORD after = GetTickCount();
  // Wrapped: small again, however long a busy machine kept the sleeper waiting.
  EXPECT_LT(after, 0x10000000u) << "the 32-bit count wrapped";
  EXPECT_GE(GetTickCount64(), 0x100000000ull + 1000);
  // For example, from 0xFFFFF830 to 1000 is 3000 in 32-bit unsigned arithmetic.
  EXPECT_GE(after - before, 3000u) << "unsigned difference survives the wrap";
}

TEST_F(Clock, FixedWallTimeIsWhatGetLocalTimeAnswers) {
  // The third field is the day of the week. It is given as 0, a Sunday, so the 5 expected below
  // must be worked out from the date.
  SYSTEMTIME fixed{2008, 2, 0, 29, 23, 59, 58, 500};
  platform::testing::SetLocalTime(fixed);
  // The bias is in minutes and is added to local time to get UTC: 23:59 less 540 minutes is 14:59
  // on the same day.
  platform::testing::SetTimeZoneBias(-540);  // UTC+9
  SYSTEMTIME local{}, utc{};
  Sleep(20);
  GetLocalTime(&local);
  EXPECT_EQ(local.wYear, 2008);
  EXPECT_EQ(local.wMonth, 2);
  EXPECT_EQ(local.wDay, 29);
  EXPECT_EQ(local.wDayOfWeek, 5) << "a Friday";
  EXPECT_EQ(local.wHour, 23);
  EXPECT_EQ(local.wSecond, 58);
  EXPECT_EQ(local.wMilliseconds, 500) << "a fixed time does not run";
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wDay, 29);
  EXPECT_EQ(utc.wHour, 14);

  platform::testing::SetLocalTime(fixed, /*running=*/true);
  // 23:59:58.500 plus two seconds is 00:00:00.500 on 1 March, as 2008 is a leap year. The second
  // stays 0 for another 59.5 seconds, which leaves room for a slow machine.
  platform::testing::AdvanceClock(2000);
  GetLocalTime(&local);
  EXPECT_EQ(local.wMonth, 3) << "a running time rolls into March";
  EXPECT_EQ(local.wDay, 1);
  EXPECT_EQ(local.wSecond, 0);
}

TEST_F(Clock, CalendarConversions) {
  struct Case {
    SYSTEMTIME time;
    // Counts 100-nanosecond steps since 1 January 1601, so the first case is 0.
    ULONGLONG fileTime;
  };
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},
  };
  for (const Case& c : cases) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
    // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
    // undefined.
    EXPECT_EQ((ULONGLONG{ft.dwHighDateTime} << 32) | ft.dwLowDateTime, c.fileTime);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wDayOfWeek, c.time.wDayOfWeek);
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
  }
  // Each entry breaks one field: 29 February outside a leap year, month 13, a year before 1601,
  // and hour 24. The weekday of 0 is not the reason, since the conversion ignores that field.
  const SYSTEMTIME invalid[] = {{2001, 2, 0, 29, 0, 0, 0, 0},
                                {2001, 13, 0, 1, 0, 0, 0, 0},
                                {1600, 12, 0, 31, 0, 0, 0, 0},
                                {2001, 1, 0, 1, 24, 0, 0, 0}};
  for (const SYSTEMTIME& st : invalid) {
    FILETIME ft;
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
