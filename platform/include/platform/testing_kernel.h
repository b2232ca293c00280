// Test controls of the layer's kernel half: memory counters and misuse
// reports, the ANSI code page, the clock, system facts, the token's groups,
// captured debugger output and pointer probes. Only tests and tools include
// this header (through platform/testing.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// ---- memory -------------------------------------------------------------
// Blocks alive in every heap of the layer (global, local, process and private
// heaps).
std::size_t LiveHeapBlockCount();
// Frees of unknown or already freed blocks, and other misuse of the heap
// functions, since the last call; each entry says which call and which pointer.
std::vector<std::string> TakeHeapMisuse();

// ---- code pages ---------------------------------------------------------
// Sets the process's ANSI code page (CP_ACP) and, with oem = 0, the OEM page
// that goes with it (437 for 1252, the same page for the DBCS pages). Answers
// false, changing nothing, for a page the layer does not know.
bool SetAnsiCodePage(UINT acp, UINT oem = 0);

// ---- threads ------------------------------------------------------------
// Threads started through CreateThread or _beginthreadex that have not yet
// returned.
std::size_t LiveThreadCount();
// The priority last set on a running layer thread, by its id;
// THREAD_PRIORITY_ERROR_RETURN when no such thread runs.
int ThreadPriorityOf(DWORD threadId);

// ---- clock --------------------------------------------------------------
// One clock drives Sleep, every wait's time-out, the tick counts, the
// performance counter and the wall time. Speed 100 runs it 100 times faster
// than real time. Changes wake every waiting thread to re-check its deadline.
void SetClockSpeed(double speed);
// Moves the clock forward at once by ms milliseconds.
void AdvanceClock(std::uint64_t ms);
// Makes GetTickCount64 answer `ticks` now (GetTickCount its low 32 bits).
void SetTickCount(std::uint64_t ticks);
// Fixes the local wall time; with running = true it then advances with the
// clock, otherwise it stays where it was put. UTC is local + bias minutes.
void SetLocalTime(const SYSTEMTIME& local, bool running = false);
void SetTimeZoneBias(LONG minutes);
// Back to real speed, the host's wall time and time zone, ticks unchanged.
void ResetClock();

// ---- system facts -------------------------------------------------------
enum class WindowsVersion { Win95, Win98, NT4, Win2000, XP, Vista, Win7, Win10 };
// What GetVersionEx and VerifyVersionInfo answer (Windows XP SP3 by default).
void SetWindowsVersion(WindowsVersion version);
void SetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId, const std::u16string& csd,
                       WORD servicePackMajor, BYTE productType);
// The user and computer names (default "User" and "KESTHOST"). Failures come
// through FailNthCall("GetUserNameW"/"GetComputerNameW", ...).
void SetUserName(const std::u16string& name);
void SetComputerName(const std::u16string& name);
// The user, system and UI locale (0x0409 by default).
void SetLocale(LCID lcid);
void SetUILanguage(LANGID langid);
// Overrides one locale value for one locale; an empty value makes the query
// fail for that item as if the locale did not define it.
void SetLocaleValue(LCID lcid, LCTYPE type, const std::u16string& value);
void ClearLocaleValues();

// ---- security -----------------------------------------------------------
struct TokenGroup {
  std::string sid;   // "S-1-5-32-544"
  DWORD attributes;  // SE_GROUP_ENABLED | ...
};
// The groups of the process token (Everyone, Users and Authenticated Users,
// all enabled, by default: not an administrator).
void SetTokenGroups(const std::vector<TokenGroup>& groups);
// Makes the process token an administrator's (adds BUILTIN\Administrators,
// enabled) or a standard user's.
void SetAdministrator(bool admin);

// ---- debugger output ----------------------------------------------------
// Lines passed to OutputDebugStringW/A since the last call (the narrow ones
// converted from the ANSI code page).
std::vector<std::u16string> TakeDebugOutput();

// ---- pointer probes -----------------------------------------------------
// IsBadReadPtr/IsBadWritePtr answer TRUE for a null pointer with a size, for
// every range that overlaps one marked here, and for everything once
// SetAllPointersBad(true) was called.
void MarkBadPointer(const void* p, std::size_t size);
void SetAllPointersBad(bool bad);
void ClearBadPointers();

}  // namespace platform::testing
