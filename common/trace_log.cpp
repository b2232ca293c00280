// The trace log's switch, line writer and entry and exit lines: the part both
// driver roles share. It reads the configuration file and nothing of the
// settings; the settings dump (trace_settings_dump.cpp) sits on top of it.
//
// One critical section guards the switch, the identifier list, the path, the
// kept-open handle with its use count, and each line's open-write-close, so
// that closing the log on one thread never closes a handle another thread is
// writing through. The flags are also readable without the lock, so a call
// with the trace off costs one flag test.
#include "trace_log.h"

#include <cstdarg>
#include <cstring>

#include "config_file.h"
#include "module_paths.h"
#include "process_lock.h"
#include "trace_internal.h"
#include "utilities.h"

namespace {

constexpr int kAnsiCapacity = 1030;    // any accepted line, double-byte, with CR LF
constexpr int kMaxLogValue = 10;       // longer "Log" values leave the trace off
constexpr WCHAR kLogFolder[] = TEXT("c:\\DEBUG_LOG");
constexpr WCHAR kLogSubFolder[] = TEXT("c:\\DEBUG_LOG\\WIN2000");

ProcessLock g_lock;

class Locked : public ProcessLockGuard {
 public:
  Locked() : ProcessLockGuard(g_lock) {}
};

// Written under the lock; the two words are also read without it.
volatile LONG g_flags = 0;
volatile LONG g_loaded = 0;
WORD g_ids[TRACE_MAX_IDS] = {};
int g_cIds = 0;
WCHAR g_szPath[MAX_PATH] = {};
BOOL g_fPathBuilt = FALSE;
HANDLE g_hFile = nullptr;  // none, a kept-open file, or INVALID_HANDLE_VALUE after a failed open
LONG g_nUses = 0;

DWORD ReadFlags() {
  return static_cast<DWORD>(InterlockedCompareExchange(&g_flags, 0, 0));
}

BOOL IsLoaded() {
  return InterlockedCompareExchange(&g_loaded, 0, 0) != 0;
}

void AddIdentifier(DWORD dwValue) {
  if (dwValue > 0xFFFF || g_cIds >= TRACE_MAX_IDS) return;
  const WORD id = static_cast<WORD>(dwValue);
  for (int i = 0; i < g_cIds; ++i) {
    if (g_ids[i] == id) return;
  }
  g_ids[g_cIds++] = id;
}

// Reads the "LOGOUT.DDMID=" lines of the section (the first 256 of them).
void LoadIdentifiers(LPCWSTR pszConfigPath) {
  g_cIds = 0;
  LPWSTR section = CFG_ReadSection(pszConfigPath, TEXT("LOG"));
  if (section == nullptr) return;
  INT line = 1;
  for (int counted = 0; counted < TRACE_MAX_IDS; ++counted) {
    LPWSTR value = nullptr;
    const INT found = CFG_FindKeyOccurrence(line, FALSE, section, TEXT("LOGOUT.DDMID="), &value);
    if (found == 0) break;
    line = found + 1;
    DWORD id = 0;
    if (UTIL_ParseNumber(value, &id)) AddIdentifier(id);
    GlobalFree(value);
  }
  GlobalFree(section);
}

// Builds the log path once per process: both folder levels are created when
// missing, then the file name is appended.
BOOL BuildLogPath(LPCWSTR pszFileName) {
  if (g_fPathBuilt) return TRUE;
  const int folderLength = lstrlenW(kLogSubFolder);
  if (folderLength + 1 + lstrlenW(pszFileName) >= MAX_PATH) return FALSE;
  CreateDirectoryW(kLogFolder, nullptr);
  CreateDirectoryW(kLogSubFolder, nullptr);
  lstrcpynW(g_szPath, kLogSubFolder, MAX_PATH);
  lstrcpynW(g_szPath + folderLength, TEXT("\\"), 2);
  lstrcpynW(g_szPath + folderLength + 1, pszFileName, MAX_PATH - folderLength - 1);
  g_fPathBuilt = TRUE;
  return TRUE;
}

// Opens the log for appending, shared with other writers; under the lock.
HANDLE OpenLogFile(LPCWSTR pszFileName) {
  if (!BuildLogPath(pszFileName)) return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileW(g_szPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) SetFilePointer(file, 0, nullptr, FILE_END);
  return file;
}

// Appends the bytes at the end of the file as one write; under the lock.
BOOL AppendToLog(const char* pBytes, int cb) {
  if (g_hFile == INVALID_HANDLE_VALUE) return FALSE;
  HANDLE file = g_hFile;
  if (file == nullptr) {
    file = OpenLogFile(TraceRoleFileName());
    if (file == INVALID_HANDLE_VALUE) {
      // A failed open is kept: this process writes no further file lines.
      g_hFile = INVALID_HANDLE_VALUE;
      return FALSE;
    }
  } else {
    SetFilePointer(file, 0, nullptr, FILE_END);  // other processes append too
  }
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, pBytes, static_cast<DWORD>(cb), &written, nullptr) && written == static_cast<DWORD>(cb);
  if (file != g_hFile) CloseHandle(file);
  return ok;
}

// Copies at most cchMax characters of a text into a buffer and terminates it.
int AppendBounded(LPWSTR pszOut, int nAt, int cchOut, LPCWSTR pszText) {
  for (; *pszText != 0 && nAt < cchOut - 1; ++pszText) pszOut[nAt++] = *pszText;
  pszOut[nAt] = 0;
  return nAt;
}

}  // namespace

// ---- shared with the roles and the settings dump ------------------------------

BOOL TraceWriteComposed(LPCWSTR pszHead, LPCWSTR pszText, LPCWSTR pszTail) {
  if (lstrlenW(pszHead) + lstrlenW(pszText) + lstrlenW(pszTail) > TRACE_MAX_LINE) return FALSE;
  WCHAR text[TRACE_MAX_LINE + 1] = {};
  int at = AppendBounded(text, 0, TRACE_MAX_LINE + 1, pszHead);
  at = AppendBounded(text, at, TRACE_MAX_LINE + 1, pszText);
  AppendBounded(text, at, TRACE_MAX_LINE + 1, pszTail);
  return TraceWriteText(text);
}

int TraceCopyIdentifiers(WORD* pIds, DWORD* pdwFlags) {
  Locked locked;
  *pdwFlags = ReadFlags();
  std::memcpy(pIds, g_ids, sizeof(WORD) * static_cast<SIZE_T>(g_cIds));
  return g_cIds;
}

DWORD TraceGetFlags() {
  return ReadFlags();
}

BOOL TraceIsOn(DWORD dwBits) {
  if (!IsLoaded()) TRACE_LoadSettings();
  const DWORD wanted = TRACE_ON | dwBits;
  return (ReadFlags() & wanted) == wanted;
}

BOOL TraceWriteText(LPCWSTR pszText) {
  if (pszText == nullptr) return FALSE;
  Locked locked;
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  WCHAR line[kTraceLineCapacity] = {};
  const int prefix =
      wsprintfW(line, TEXT("%02d-%02d-%04d %02d:%02d:%02d P[%08x] T[%08x] "), now.wMonth, now.wDay, now.wYear,
                now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId(), GetCurrentThreadId());
  if (prefix <= 0 || prefix + lstrlenW(pszText) > TRACE_MAX_LINE) return FALSE;
  const int length = AppendBounded(line, prefix, kTraceLineCapacity, pszText);

  if ((ReadFlags() & TRACE_DEBUGGER) != 0) {
    AppendBounded(line, length, kTraceLineCapacity, TEXT("\r\n"));
    OutputDebugStringW(line);
    return TRUE;
  }
  char bytes[kAnsiCapacity] = {};
  const int cb = WideCharToMultiByte(CP_ACP, 0, line, length, bytes, kAnsiCapacity - 2, nullptr, nullptr);
  if (cb <= 0 && length > 0) return FALSE;
  bytes[cb] = '\r';
  bytes[cb + 1] = '\n';
  return AppendToLog(bytes, cb + 2);
}

BOOL TraceKeepOpen(LPCWSTR pszFileName, BOOL fAddUse, BOOL* pfOpened) {
  if (pfOpened != nullptr) *pfOpened = FALSE;
  Locked locked;
  if ((ReadFlags() & TRACE_DEBUGGER) != 0 || g_hFile == INVALID_HANDLE_VALUE) return FALSE;
  if (g_hFile == nullptr) {
    HANDLE file = OpenLogFile(pszFileName);
    g_hFile = file;  // a failed open is kept as well
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    g_nUses = 1;
    if (pfOpened != nullptr) *pfOpened = TRUE;
    return TRUE;
  }
  if (fAddUse) ++g_nUses;
  return TRUE;
}

// ---- the switch ----------------------------------------------------------------

BOOL TRACE_LoadSettings() {
  WCHAR path[MAX_PATH + 1] = {};
  if (!UTIL_GetDriverDirectory(path, sizeof(path)) || path[0] == 0) return TRUE;  // tried again next time
  const int directoryLength = lstrlenW(path);
  if (directoryLength + lstrlenW(TEXT("kestdrv.cfg")) >= MAX_PATH) return TRUE;
  lstrcpynW(path + directoryLength, TEXT("kestdrv.cfg"), MAX_PATH + 1 - directoryLength);

  WCHAR value[MAX_PATH + 1] = {};
  GetPrivateProfileStringW(TEXT("LOG"), TEXT("Log"), TEXT("0"), value, MAX_PATH + 1, path);
  DWORD flags = 0;
  const int length = lstrlenW(value);
  const BOOL number = length > 0 && length <= kMaxLogValue && UTIL_ParseNumber(value, &flags);

  Locked locked;
  if (!number) {
    InterlockedExchange(&g_flags, 0);
  } else {
    InterlockedExchange(&g_flags, static_cast<LONG>(flags));
    LoadIdentifiers(path);
  }
  InterlockedExchange(&g_loaded, 1);
  return TRUE;
}

BOOL TRACE_IsEnabled() {
  return TraceIsOn(0);
}

// ---- lines ---------------------------------------------------------------------

BOOL TRACE_LogEnter(LPCWSTR pszFunction) {
  if (pszFunction == nullptr || !TraceIsOn(TRACE_ENTRY_EXIT)) return FALSE;
  return TraceWriteComposed(TEXT("IN <<"), pszFunction, TEXT(""));
}

BOOL TRACE_LogExit(LPCWSTR pszFormat, ...) {
  if (pszFormat == nullptr || !TraceIsOn(TRACE_ENTRY_EXIT)) return FALSE;
  WCHAR text[kTraceLineCapacity + 1] = {};
  va_list args;
  va_start(args, pszFormat);
  wvsprintfW(text, pszFormat, args);
  va_end(args);
  // The writer's own CR LF follows, so an empty line separates the calls.
  return TraceWriteComposed(TEXT("OUT>>"), text, TEXT("\r\n"));
}

BOOL TRACE_Print(LPCWSTR pszFormat, ...) {
  if (pszFormat == nullptr || !TraceIsOn(0)) return FALSE;
  WCHAR text[kTraceLineCapacity + 1] = {};
  va_list args;
  va_start(args, pszFormat);
  wvsprintfW(text, pszFormat, args);
  va_end(args);
  return TraceWriteText(text);
}

BOOL TRACE_CloseLog() {
  Locked locked;
  if (g_nUses <= 0) return FALSE;
  if (--g_nUses == 0 && g_hFile != nullptr && g_hFile != INVALID_HANDLE_VALUE) {
    CloseHandle(g_hFile);
    g_hFile = nullptr;
  }
  return TRUE;
}

void TRACE_ResetProcessState() {
  Locked locked;
  if (g_hFile != nullptr && g_hFile != INVALID_HANDLE_VALUE) CloseHandle(g_hFile);
  g_hFile = nullptr;
  g_nUses = 0;
  g_fPathBuilt = FALSE;
  g_szPath[0] = 0;
  g_cIds = 0;
  InterlockedExchange(&g_flags, 0);
  InterlockedExchange(&g_loaded, 0);
}

