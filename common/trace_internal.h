// What the two driver roles of the trace log share with its core.
#pragma once

#include <windows.h>

// Characters of one formatted log line: wsprintfW's own limit, terminator
// included.
constexpr int kTraceLineCapacity = 1024;

// The log file's name in the driver's role, supplied by the role's source.
LPCWSTR TraceRoleFileName();

// Loads the switch when needed; TRUE when bit 0x1 and all of dwBits are set.
BOOL TraceIsOn(DWORD dwBits);

// The flags as loaded.
DWORD TraceGetFlags();

// Writes one composed line behind the time, process and thread prefix. The
// text is never passed through a formatter.
BOOL TraceWriteText(LPCWSTR pszText);

// Writes a text behind a head ("IN <<", "OUT>>" or nothing) and before a tail
// as one line; FALSE, writing nothing, when the three exceed TRACE_MAX_LINE.
BOOL TraceWriteComposed(LPCWSTR pszHead, LPCWSTR pszText, LPCWSTR pszTail);

// Copies the "LOGOUT.DDMID=" list (TRACE_MAX_IDS entries at most) into pIds
// and the flags into *pdwFlags, both as one snapshot; answers the count.
int TraceCopyIdentifiers(WORD* pIds, DWORD* pdwFlags);

// Opens the log file to keep it open: the path is built with pszFileName when
// no path was built yet. With fAddUse every call adds a use; without it a use
// is taken only when the file was not open yet (*pfOpened says whether this
// call opened it). FALSE when the file cannot be opened or a line goes to the
// debugger.
BOOL TraceKeepOpen(LPCWSTR pszFileName, BOOL fAddUse, BOOL* pfOpened);

// Settings a dump never prints: passwords and write-only texts
// (trace_settings_dump.cpp, like the next one).
BOOL TraceIsSecretSetting(WORD wFuncID);

// Copies a text setting delivered by the data-manager client (its address and
// the size of its field) into a buffer of TRACE_MAX_LINE + 1 characters,
// stopping at the field's end: a block may hold an unterminated text.
void TraceCopySettingText(ULONG_PTR address, INT cbField, LPWSTR pszOut);
