// The clock: a steady time base that tests can speed up, advance and offset,
// the tick counts and performance counter read from it, and a wall time that
// moves with it (the host's time by default, or a time a test fixed).
#include "clock.h"

#include <platform/testing.h>
#include <windows.h>

#include <ctime>
#include <mutex>
#include <thread>

#include "waits.h"

namespace platform {
namespace {

// 100-ns intervals between 1601-01-01 (FILETIME) and 1970-01-01.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;
constexpr std::int64_t kFileTimePerSecond = 10000000;

// One lock guards every field. A reading is clockBase plus the real time since realBase multiplied
// by speed, so these three belong together and change as a set.
struct ClockState {
  std::mutex lock;
  double speed = 1.0;
  std::chrono::steady_clock::time_point realBase = std::chrono::steady_clock::now();
  std::int64_t clockBase = 0;  // clock micros at realBase
  // Added only to the tick counts, so a test can choose their value without moving the clock
  // itself or the wall time.
  std::int64_t tickOffsetMs = 0;
  // Wall time: UTC as a FILETIME value at clock micros 0.
  std::int64_t utcAtZero = 0;
  // Decides which wall time is the source: when set, WallNow works out UTC from the local time,
  // otherwise local from UTC.
  bool localFixed = false;
  bool localRunning = false;
  std::int64_t fixedLocal = 0;     // FILETIME value of the fixed local time
  std::int64_t fixedAtMicros = 0;  // clock micros when it was fixed
  bool biasSet = false;
  std::int64_t biasMinutes = 0;  // UTC = local + bias
};

ClockState& TheClock() {
  // The static initialiser runs once even if threads race here, and the state is never deleted, so
  // code that runs during process exit can still read the clock.
  static ClockState* s = [] {
    auto* state = new ClockState;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    state->utcAtZero =
        kUnixEpochAsFileTime + std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10;
    return state;
  }();
  return *s;
}

// The caller must hold the lock. With clockBase 5,000,000, speed 2 and 3 real seconds since
// realBase, the result is 11,000,000.
std::int64_t NowLocked(const ClockState& s) {
  const auto real = std::chrono::steady_clock::now() - s.realBase;
  const double micros = std::chrono::duration<double, std::micro>(real).count() * s.speed;
  return s.clockBase + static_cast<std::int64_t>(micros);
}

// Re-anchors the clock at the present, so that a new speed applies from now on.
void RebaseLocked(ClockState& s) {
  // This must come before realBase moves, because the reading needs the old base; the other way
  // round, the time elapsed since then would be lost.
  s.clockBase = NowLocked(s);
  s.realBase = std::chrono::steady_clock::now();
}

// The host's bias (UTC = local + bias) at a UTC FILETIME value.
std::int64_t HostBiasMinutes(std::int64_t utc) {
  const std::time_t t = static_cast<std::time_t>((utc - kUnixEpochAsFileTime) / kFileTimePerSecond);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff counts seconds east of UTC, while a bias is what must be added to local time, hence
  // the sign change: two hours east is 7200 and gives -120.
  return -static_cast<std::int64_t>(local.tm_gmtoff) / 60;
}

// Current UTC and local time as FILETIME values.
void WallNow(std::int64_t& utc, std::int64_t& local) {
  ClockState& s = TheClock();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::int64_t now = NowLocked(s);
  if (s.localFixed) {
    // A fixed time that is not running stays put even when the clock is advanced. Otherwise it
    // moves with the clock, with micros times 10 giving 100-ns units.
    local = s.fixedLocal + (s.localRunning ? (now - s.fixedAtMicros) * 10 : 0);
    utc = local + (s.biasSet ? s.biasMinutes : 0) * 60 * kFileTimePerSecond;
    return;
  }
  utc = s.utcAtZero + now * 10;
  local = utc - (s.biasSet ? s.biasMinutes : HostBiasMinutes(utc)) * 60 * kFileTimePerSecond;
}

// Both times come from one WallNow call, so their difference is exactly the bias in force,
// whichever of them was the source. It is 0 for a fixed local time with no bias set.
std::int64_t CurrentBiasMinutes() {
  std::int64_t utc = 0, local = 0;
  WallNow(utc, local);
  return (utc - local) / (60 * kFileTimePerSecond);
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // therefore belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0. For 1970-01-01 the year is 1969, so era is 4, yoe 369,
  // doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days, so that the last day of a leap year does not spill
  // into the next. Day 11016 has doe 146096, which gives yoe 399, doy 365 and mp 11: 2000-02-29.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(unsigned y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table directly.
unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

std::int64_t FromFileTime(const FILETIME& ft) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME ToFileTime(std::int64_t v) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(v));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(v) >> 32);
  return ft;
}

void ToSystemTime(std::int64_t v, SYSTEMTIME& st) {
  const std::int64_t unix100ns = v - kUnixEpochAsFileTime;
  std::int64_t days = unix100ns / (86400 * kFileTimePerSecond);
  std::int64_t rest = unix100ns % (86400 * kFileTimePerSecond);
  // Division truncates towards zero, so times before 1970 leave a negative remainder. One second
  // before 1970 gives day 0 and -10,000,000, which becomes day -1 at 23:59:59.
  if (rest < 0) {
    rest += 86400 * kFileTimePerSecond;
    --days;
  }
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  const std::int64_t ms = rest / 10000;
  st.wHour = static_cast<WORD>(ms / 3600000);
  st.wMinute = static_cast<WORD>(ms / 60000 % 60);
  st.wSecond = static_cast<WORD>(ms / 1000 % 60);
  st.wMilliseconds = static_cast<WORD>(ms % 1000);
}

// Leaves v untouched on failure and ignores wDayOfWeek. The month is tested before DaysInMonth is
// called, which relies on it being in range.
bool FromSystemTime(const SYSTEMTIME& st, std::int64_t& v) {
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999) {
    return false;
  }
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
  const std::int64_t ms =
      ((static_cast<std::int64_t>(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
  v = kUnixEpochAsFileTime + days * 86400 * kFileTimePerSecond + ms * 10000;
  return true;
}

}  // namespace

std::int64_t ClockMicros() {
  ClockState& s = TheClock();
  std::lock_guard<std::mutex> guard(s.lock);
  return NowLocked(s);
}

std::chrono::nanoseconds RealDurationFor(std::int64_t clockMicros) {
  ClockState& s = TheClock();
  std::lock_guard<std::mutex> guard(s.lock);
  // Dividing by the speed undoes the scaling in NowLocked: 5,000,000 clock micros at speed 10 take
  // half a real second.
  const double nanos = static_cast<double>(clockMicros) * 1000.0 / s.speed;
  // Never shorter than a microsecond, so that a waiter does not spin.
  return std::chrono::nanoseconds(nanos < 1000.0 ? 1000 : static_cast<std::int64_t>(nanos));
}

namespace testing {

void SetClockSpeed(double speed) {
  // Written as a negation so that NaN is refused too. RealDurationFor divides by the speed, so it
  // must stay above zero.
  if (!(speed > 0)) return;
  {
    ClockState& s = TheClock();
    std::lock_guard<std::mutex> guard(s.lock);
    // Time already passed is banked at the old speed first; otherwise the new speed would also
    // rescale it and the clock would jump.
    RebaseLocked(s);
    s.speed = speed;
  }
  // Called once the guard's scope has ended, so a woken thread can read the clock without finding
  // this lock still held.
  WakeWaiters();
}

void AdvanceClock(std::uint64_t ms) {
  {
    ClockState& s = TheClock();
    std::lock_guard<std::mutex> guard(s.lock);
    RebaseLocked(s);
    s.clockBase += static_cast<std::int64_t>(ms) * 1000;
  }
  WakeWaiters();
}

void SetTickCount(std::uint64_t ticks) {
  ClockState& s = TheClock();
  std::lock_guard<std::mutex> guard(s.lock);
  // With the clock at 2,500 ms, asking for 100,000 stores 97,500, and the ticks run on from there
  // at the clock's speed.
  s.tickOffsetMs = static_cast<std::int64_t>(ticks) - NowLocked(s) / 1000;
}

void SetLocalTime(const SYSTEMTIME& local, bool running) {
  std::int64_t v = 0;
  if (!FromSystemTime(local, v)) return;
  ClockState& s = TheClock();
  std::lock_guard<std::mutex> guard(s.lock);
  s.localFixed = true;
  s.localRunning = running;
  s.fixedLocal = v;
  s.fixedAtMicros = NowLocked(s);
}

void SetTimeZoneBias(LONG minutes) {
  ClockState& s = TheClock();
  std::lock_guard<std::mutex> guard(s.lock);
  // The bias shifts whichever time is derived: UTC while the local time is fixed, local time
  // otherwise.
  s.biasSet = true;
  s.biasMinutes = minutes;
}

void ResetClock() {
  {
    ClockState& s = TheClock();
    std::lock_guard<std::mutex> guard(s.lock);
    // The clock micros carry on from their present value rather than returning to zero, so
    // readings taken before the reset do not end up in the future.
    RebaseLocked(s);
    s.speed = 1.0;
    s.localFixed = false;
    s.biasSet = false;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Subtracting clockBase makes the wall time equal the host's now. If 90,000,000 micros have
    // passed, 900,000,000 units are taken off here and WallNow adds them back.
    s.utcAtZero = kUnixEpochAsFileTime +
                  std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10 -
                  s.clockBase * 10;
  }
  WakeWaiters();
}

}  // namespace testing
}  // namespace platform

extern "C" {

ULONGLONG WINAPI GetTickCount64(void) {
  platform::ClockState& s = platform::TheClock();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<ULONGLONG>(platform::NowLocked(s) / 1000 + s.tickOffsetMs);
}

DWORD WINAPI GetTickCount(void) {
  // Keeps the low 32 bits, so the count wraps to 0 after 0xFFFFFFFF, about 49.7 days; SetTickCount
  // can place it just before that point.
  return static_cast<DWORD>(GetTickCount64());
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (lpFrequency == nullptr) return FALSE;
  // Must agree with the factor 10 in QueryPerformanceCounter: a million micros a second times 10.
  lpFrequency->QuadPart = 10000000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (lpPerformanceCount == nullptr) return FALSE;
  lpPerformanceCount->QuadPart = platform::ClockMicros() * 10;
  return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  std::int64_t utc = 0, local = 0;
  platform::WallNow(utc, local);
  *lpSystemTimeAsFileTime = platform::ToFileTime(utc);
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  std::int64_t utc = 0, local = 0;
  platform::WallNow(utc, local);
  platform::ToSystemTime(utc, *lpSystemTime);
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  std::int64_t utc = 0, local = 0;
  platform::WallNow(utc, local);
  platform::ToSystemTime(local, *lpSystemTime);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  // The null tests come first because FromFileTime needs the value. A file time with its top bit
  // set reads as negative and is refused.
  if (lpFileTime == nullptr || lpSystemTime == nullptr || platform::FromFileTime(*lpFileTime) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::ToSystemTime(platform::FromFileTime(*lpFileTime), *lpSystemTime);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  std::int64_t v = 0;
  if (lpSystemTime == nullptr || lpFileTime == nullptr || !platform::FromSystemTime(*lpSystemTime, v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = platform::ToFileTime(v);
  return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (lpFileTime == nullptr || lpLocalFileTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The bias is the one in force now, not the one at the given file time, so a summer time
  // converted in winter gets the winter offset.
  const std::int64_t bias = platform::CurrentBiasMinutes() * 60 * platform::kFileTimePerSecond;
  *lpLocalFileTime = platform::ToFileTime(platform::FromFileTime(*lpFileTime) - bias);
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (lpFileTime == nullptr || lpLocalFileTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Adds what FileTimeToLocalFileTime subtracts, so a round trip returns the same value as long as
  // the bias has not changed in between.
  const std::int64_t bias = platform::CurrentBiasMinutes() * 60 * platform::kFileTimePerSecond;
  *lpFileTime = platform::ToFileTime(platform::FromFileTime(*lpLocalFileTime) + bias);
  return TRUE;
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  SleepEx(dwMilliseconds, FALSE);
}

DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL) {
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return 0;
  }
  std::unique_lock<std::mutex> lock(platform::WaitLock());
  // The condition is never true, so only the time-out can complete the sleep; being woken by a
  // clock change does not satisfy it.
  platform::WaitUntil(lock, dwMilliseconds, [] { return false; });
  return 0;
}

}  // extern "C"
