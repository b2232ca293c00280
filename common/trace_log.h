// The drivers' trace log: entry and exit lines of the exported functions and
// dumps of device modes and settings, into a text file in c:\DEBUG_LOG\WIN2000
// or to the debugger. Off unless kestdrv.cfg in the driver directory, section
// "LOG", key "Log", has bit 0x1.
//
// Both drivers compile this code; each supplies its role when it links the
// common library: the user-interface driver's role (the default of the
// library) writes "DDI_PRNUI_TRACE_LOG.txt" and has the system log and the
// device-mode dumps; the renderer links kesttrace_render, writes
// "DDI_UM_TRACE_LOG.txt" and has neither.
#pragma once

#include <windows.h>

// Bits of the "Log" value.
enum : DWORD {
  TRACE_ON = 0x1,
  TRACE_ENTRY_EXIT = 0x2,
  TRACE_DEVMODE = 0x4,
  TRACE_FIELDS = 0x8,
  TRACE_PUBLIC_ITEMS = 0x10,   // TRACE_DumpItems writes settings 1-25
  TRACE_PRIVATE_ITEMS = 0x20,  // ... and 257-470
  TRACE_CATEGORIES = 0x1F0000,
  TRACE_DEBUGGER = 0x80000000,  // lines go to OutputDebugStringW instead of the file
};

// Categories of the callers of TRACE_DumpItems.
enum : DWORD {
  TRACE_CAT_ENABLE_PDEV = 0x10000,
  TRACE_CAT_RESET_PDEV = 0x20000,
  TRACE_CAT_MERGE = 0x30000,
  TRACE_CAT_PROPERTY_SHEETS = 0x40000,
  TRACE_CAT_START_DOC = 0x80000,
  TRACE_CAT_START_PAGE = 0x100000,
};

// Longest line written, prefix included and the writer's CR LF not counted.
constexpr int TRACE_MAX_LINE = 513;
// The most extra setting identifiers "LOGOUT.DDMID=" lines may name.
constexpr int TRACE_MAX_IDS = 256;

// Reads "Log" and the "LOGOUT.DDMID=" list from kestdrv.cfg again. 1.
BOOL TRACE_LoadSettings();

// Loads the switch when it was not loaded yet; answers whether bit 0x1 is set.
BOOL TRACE_IsEnabled();

// "IN <<" and the function's name, with bit 0x2.
BOOL TRACE_LogEnter(LPCWSTR pszFunction);

// "OUT>>", the formatted exit text and CR LF, followed by an empty line in the
// file, with bit 0x2.
BOOL TRACE_LogExit(LPCWSTR pszFormat, ...);

// Formats one line (wsprintfW conventions, at most 1,024 characters) and
// writes it when the trace is on.
BOOL TRACE_Print(LPCWSTR pszFormat, ...);

// Dumps settings 1-25 (0x10), 257-470 (0x20) and the "LOGOUT.DDMID=" list of a
// settings buffer and printer settings, when the dump's category is admitted.
// Passwords and write-only texts are written as "***".
BOOL TRACE_DumpItems(DWORD dwCategory, LPCWSTR pszTitle, LPVOID pSettings, LPVOID pPrinterSettings);

// Drops one use of the log file kept open; the last use closes it.
BOOL TRACE_CloseLog();

// Forgets the switch, the identifier list, the log path and a failed open, and
// closes a kept-open file. Tests only: a driver keeps all of it for the life
// of the process.
void TRACE_ResetProcessState();

// ---- the user-interface driver's role only ------------------------------------

// The public fields of a device mode (bit 0x4); the file stays open until
// TRACE_CloseLog.
BOOL TRACE_DumpDevmode(LPCWSTR pszTitle, const DEVMODEW* pDevmode);

// One setting of a settings buffer (bit 0x4); the file stays open.
BOOL TRACE_DumpPrivateSetting(LPCWSTR pszTitle, LPVOID pSettings, WORD wFuncID);

// "ON" or "OFF" for each bit of dmFields (bit 0x8).
BOOL TRACE_DumpFields(LPCWSTR pszTitle, const DEVMODEW* pDevmode);

// 1 when the process user is "system", 2 for another user, -1 when the name
// cannot be read. Loads the switch first.
INT TRACE_GetProcessUserKind();

// With the trace on and not to the debugger: opens
// "DDI_PRNUI_SYSTEM_TRACE_LOG.txt" (when no log path was chosen yet) and keeps
// it open until TRACE_CloseLog.
BOOL TRACE_OpenSystemLog();
