// The monitor's small shared helpers: heap strings, the port lock, pending
// buffers, model masks, Windows versions and the monitor's registry values.
#pragma once

#include "lm_record.h"

// ---- lm_helpers.cpp: heap strings, locks, buffers, masks, versions
LPVOID LM_Alloc(SIZE_T bytes);  // zero-filled block of the private heap, null on failure
void LM_Free(LPVOID block);     // null is allowed
void LM_LockEnter(PortRecord* record);
void LM_LockLeave(PortRecord* record);
// The port lock, unless one of the events (manual-reset; `second` may be
// null) is or becomes set first: FALSE then, without the lock. A thread that
// others may wait for while they hold the lock takes it this way.
BOOL LM_LockEnterUnless(PortRecord* record, HANDLE first, HANDLE second);
LPSTR LM_DupStringA(LPCSTR text);
LPWSTR LM_DupStringW(LPCWSTR text);
void LM_FreeA(LPSTR text);
void LM_FreeW(LPWSTR text);
BOOL LM_ConcatStringA(LPSTR* text, LPCSTR tail);
BOOL LM_AppendPending(LPBYTE* data, DWORD* length, const BYTE* bytes, DWORD count);
BOOL LM_DropPendingPrefix(LPBYTE* data, DWORD* length, DWORD n);
LPSTR LM_WideToAnsi(LPCWSTR text);
// Writes text in the system code page to `out`: at most capacity - 1 bytes
// and a zero, never half of a double-byte character. Answers the bytes written.
DWORD LM_WideToAnsiBounded(LPCWSTR text, char* out, DWORD capacity);
// The spooler's level-1 record of a job (heap block, freed with LM_Free), or
// null; a failed query is followed by a pause of failurePauseMs, never a retry.
LPBYTE LM_QueryJob(HANDLE printer, DWORD jobId, DWORD failurePauseMs);
LPWSTR LM_Utf8ToWide(LPCSTR text);
LPCSTR LM_FindChar(LPCSTR text, char ch);
INT LM_CompareBytes(const BYTE* a, const BYTE* b, DWORD n);
void LM_SetModelMask(DWORD* dstLow, DWORD* dstHigh, DWORD low, DWORD high);
void LM_SetModelMask(std::atomic<DWORD>* dstLow, std::atomic<DWORD>* dstHigh, DWORD low, DWORD high);
BOOL LM_ModelMaskIntersects(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh);
BOOL LM_ModelMaskDiffers(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh);
BOOL LM_NodeSharesPortModel(const PrinterNode* node,
                            const PortRecord* record);  // the printer is of the port's model
BOOL LM_IsWindowsXpOrLater();
BOOL LM_IsVistaOrLater();
BOOL LM_WaitBusy(PortRecord* record);     // the port-busy mutex, 30,000 ms; TRUE when owned
void LM_ReleaseBusy(PortRecord* record);  // releases what LM_WaitBusy obtained
// Pauses `ms` holding no lock of the port. The poller's cycle that lends its
// port-busy mutex (PortRecord::busyLender) releases it for the pause and
// takes it again (30,000 ms); without it back the lender mark is cleared.
void LM_PauseLendingBusy(PortRecord* record, DWORD ms);
BOOL LM_IsUsbName(LPCWSTR portName);      // the USB kind's name rule
BOOL LM_HasPrefixNoCase(LPCWSTR text, LPCSTR prefix);  // ASCII letters without regard to case
// A value under the monitor's registry root, read through the spooler's
// callbacks (RegQueryValueExW's contract); an error code when there are none.
LONG LM_QueryMonitorValue(LPCWSTR name, DWORD* type, BYTE* data, DWORD* size);
BOOL LM_NodeLinked(const PrinterNode* node);  // the node has a status manager
BOOL LM_PollerRuns(const PortRecord* record);  // the port's poller thread is started
DWORD LM_JobStatus(PortRecord* record, DWORD jobId, BOOL* known);  // the spooler's status bits of a job
