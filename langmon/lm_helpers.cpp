// Helpers the whole monitor shares: the private heap, heap strings and
// buffers, the locks, model masks and the operating-system version switches.
#include <cstring>

#include "lm_helpers.h"

namespace {

constexpr DWORD kLockRetryMs = 20;  // between tries of a port lock that may be given up

}  // namespace

// The block comes zeroed, so the text helpers and buffers built on it start out cleared. Before
// the private heap exists, and after its handle is cleared, the answer is null instead of a block
// from another heap.
LPVOID LM_Alloc(SIZE_T bytes) {
  if (g_lm.heap == nullptr) return nullptr;
  return HeapAlloc(g_lm.heap, HEAP_ZERO_MEMORY, bytes);
}

void LM_Free(LPVOID block) {
  if (block != nullptr && g_lm.heap != nullptr) HeapFree(g_lm.heap, 0, block);
}

// A null record selects the monitor-wide lock, any other the port's own. The depth is raised after
// entering and lowered before leaving, so it changes only while the lock is held. A critical
// section may be entered again by its owner, and each enter needs one leave with the same
// argument.
void LM_LockEnter(PortRecord* record) {
  if (record == nullptr) {
    EnterCriticalSection(&g_lm.lock);
    ++g_lm.lockDepth;
    return;
  }
  EnterCriticalSection(record->lock);
  ++record->lockDepth;
}

void LM_LockLeave(PortRecord* record) {
  if (record == nullptr) {
    --g_lm.lockDepth;
    LeaveCriticalSection(&g_lm.lock);
    return;
  }
  --record->lockDepth;
  LeaveCriticalSection(record->lock);
}

// A critical section cannot be waited for together with events, so the lock is tried and, between
// tries, the events are waited on for kLockRetryMs. An event thus ends the wait at once, while a
// freed lock is noticed at the next try.
BOOL LM_LockEnterUnless(PortRecord* record, HANDLE first, HANDLE second) {
  const HANDLE events[2] = {first, second};
  // A null second handle is left out of the count, because a wait that includes it would fail, and
  // any result but a timeout ends the attempt with FALSE.
  const DWORD count = second != nullptr ? 2 : 1;
  for (;;) {
    if (TryEnterCriticalSection(record->lock)) {
      // An event set meanwhile still wins: the caller is to end, not go on.
      if (WaitForMultipleObjects(count, events, FALSE, 0) != WAIT_TIMEOUT) {
        // The depth has not been raised yet, so the lock is left directly and not through
        // LM_LockLeave, which would lower it.
        LeaveCriticalSection(record->lock);
        return FALSE;
      }
      ++record->lockDepth;
      return TRUE;
    }
    if (WaitForMultipleObjects(count, events, FALSE, kLockRetryMs) != WAIT_TIMEOUT) return FALSE;
  }
}

LPSTR LM_DupStringA(LPCSTR text) {
  if (text == nullptr) return nullptr;
  const SIZE_T n = std::strlen(text) + 1;
  auto* copy = static_cast<LPSTR>(LM_Alloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

LPWSTR LM_DupStringW(LPCWSTR text) {
  if (text == nullptr) return nullptr;
  const SIZE_T n = (static_cast<SIZE_T>(lstrlenW(text)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(LM_Alloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

void LM_FreeA(LPSTR text) {
  LM_Free(text);
}

void LM_FreeW(LPWSTR text) {
  LM_Free(text);
}

// A null *text counts as empty. The joined block is complete before the old one is freed, so a
// failed allocation leaves the caller's string as it was, and tail may even point into it.
BOOL LM_ConcatStringA(LPSTR* text, LPCSTR tail) {
  if (text == nullptr || tail == nullptr) return FALSE;
  const SIZE_T head = *text != nullptr ? std::strlen(*text) : 0;
  const SIZE_T more = std::strlen(tail);
  auto* joined = static_cast<LPSTR>(LM_Alloc(head + more + 1));
  if (joined == nullptr) return FALSE;
  if (head > 0) std::memcpy(joined, *text, head);
  // The extra byte carries tail's terminator over.
  std::memcpy(joined + head, tail, more + 1);
  LM_Free(*text);
  *text = joined;
  return TRUE;
}

BOOL LM_AppendPending(LPBYTE* data, DWORD* length, const BYTE* bytes, DWORD count) {
  if (data == nullptr || length == nullptr || bytes == nullptr || count == 0) return FALSE;
  // Keeps the new length within a DWORD: with 0xFFFFFFF0 bytes held and 0x20 to add, the limit is
  // 0xFFFFFFDF and the call is refused with nothing changed.
  if (*length > 0xFFFFFFFFu - count) return FALSE;
  auto* joined = static_cast<LPBYTE>(LM_Alloc(static_cast<SIZE_T>(*length) + count));
  if (joined == nullptr) return FALSE;
  if (*length > 0 && *data != nullptr) std::memcpy(joined, *data, *length);
  std::memcpy(joined + *length, bytes, count);
  LM_Free(*data);
  *data = joined;
  *length += count;
  return TRUE;
}

BOOL LM_DropPendingPrefix(LPBYTE* data, DWORD* length, DWORD n) {
  if (data == nullptr || length == nullptr) return FALSE;
  // Dropping everything, or more than is held, empties the buffer without allocating, so the path
  // below always has at least one byte to keep. Of 10 bytes with n = 4, it keeps the 6 from offset
  // 4.
  if (n >= *length) {
    LM_Free(*data);
    *data = nullptr;
    *length = 0;
    return TRUE;
  }
  const DWORD rest = *length - n;
  auto* kept = static_cast<LPBYTE>(LM_Alloc(rest));
  // On failure the old buffer and length stay valid, with the prefix still in place.
  if (kept == nullptr) return FALSE;
  std::memcpy(kept, *data + n, rest);
  LM_Free(*data);
  *data = kept;
  *length = rest;
  return TRUE;
}

LPSTR LM_WideToAnsi(LPCWSTR text) {
  if (text == nullptr) return nullptr;
  // The length -1 makes the count include the terminator, so even an empty text gives 1 and a
  // result of 0 means failure.
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return nullptr;
  auto* out = static_cast<LPSTR>(LM_Alloc(static_cast<SIZE_T>(n)));
  if (out != nullptr && WideCharToMultiByte(CP_ACP, 0, text, -1, out, n, nullptr, nullptr) <= 0) {
    LM_Free(out);
    return nullptr;
  }
  return out;
}

DWORD LM_WideToAnsiBounded(LPCWSTR text, char* out, DWORD capacity) {
  if (out == nullptr || capacity == 0) return 0;
  out[0] = 0;
  LPSTR ansi = LM_WideToAnsi(text);
  if (ansi == nullptr) return 0;
  DWORD used = 0;
  while (ansi[used] != 0) {
    // A lead byte and its trail byte are taken as one step. With capacity 4 and two double-byte
    // characters, the first brings used to 2, the second would need 4 of the 3 usable bytes, and
    // the result is 2 bytes.
    const DWORD step = IsDBCSLeadByte(static_cast<BYTE>(ansi[used])) && ansi[used + 1] != 0 ? 2 : 1;
    if (used + step > capacity - 1) break;
    used += step;
  }
  std::memcpy(out, ansi, used);
  out[used] = 0;
  LM_FreeA(ansi);
  return used;
}

LPBYTE LM_QueryJob(HANDLE printer, DWORD jobId, DWORD failurePauseMs) {
  if (printer == nullptr) return nullptr;
  DWORD needed = 0;
  // The first call has no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER, leaving
  // the size in needed. Any other outcome, or a size below the fixed structure, counts as a failed
  // query.
  if (GetJobW(printer, jobId, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed < sizeof(JOB_INFO_1W)) {
    if (failurePauseMs != 0) Sleep(failurePauseMs);
    return nullptr;
  }
  auto* block = static_cast<LPBYTE>(LM_Alloc(needed));
  // The job can grow between the two calls; the second then fails and the block is freed.
  if (block == nullptr || !GetJobW(printer, jobId, 1, block, needed, &needed)) {
    LM_Free(block);
    if (failurePauseMs != 0) Sleep(failurePauseMs);
    return nullptr;
  }
  return block;
}

LPWSTR LM_Utf8ToWide(LPCSTR text) {
  if (text == nullptr) return nullptr;
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  auto* out = static_cast<LPWSTR>(LM_Alloc(static_cast<SIZE_T>(n) * sizeof(WCHAR)));
  if (out != nullptr && MultiByteToWideChar(CP_UTF8, 0, text, -1, out, n) <= 0) {
    LM_Free(out);
    return nullptr;
  }
  return out;
}

LPCSTR LM_FindChar(LPCSTR text, char ch) {
  if (text == nullptr) return nullptr;
  for (; *text != 0; ++text) {
    if (*text == ch) return text;
  }
  // Searching for the zero character finds the terminator, as strchr does.
  return ch == 0 ? text : nullptr;
}

INT LM_CompareBytes(const BYTE* a, const BYTE* b, DWORD n) {
  for (DWORD i = 0; i < n; ++i) {
    // Bytes are compared unsigned, so 0x80 against 0x7F gives 1. With n = 0 the answer is equal.
    if (a[i] != b[i]) return static_cast<INT>(a[i]) - static_cast<INT>(b[i]);
  }
  return 0;
}

void LM_SetModelMask(DWORD* dstLow, DWORD* dstHigh, DWORD low, DWORD high) {
  *dstLow = low;
  *dstHigh = high;
}

void LM_SetModelMask(std::atomic<DWORD>* dstLow, std::atomic<DWORD>* dstHigh, DWORD low, DWORD high) {
  dstLow->store(low);
  dstHigh->store(high);
}

// One common bit in either half is enough: high halves 0x30 and 0x10 meet, 0x10 and 0x20 do not. A
// mask of zero meets nothing.
BOOL LM_ModelMaskIntersects(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh) {
  return (aLow & bLow) != 0 || (aHigh & bHigh) != 0;
}

BOOL LM_NodeSharesPortModel(const PrinterNode* node, const PortRecord* record) {
  return LM_ModelMaskIntersects(node->modelMaskLow, node->modelMaskHigh, record->modelMaskLow,
                                record->modelMaskHigh);
}

BOOL LM_ModelMaskDiffers(DWORD aLow, DWORD aHigh, DWORD bLow, DWORD bHigh) {
  return aLow != bLow || aHigh != bHigh;
}

BOOL LM_IsWindowsXpOrLater() {
  // Version 5.0 fails, 5.1 and 5.2 pass, and from 6.0 on the minor number no longer matters.
  return g_lm.osMajor > 5 || (g_lm.osMajor == 5 && g_lm.osMinor >= 1);
}

BOOL LM_IsVistaOrLater() {
  return g_lm.osMajor > 5;
}

BOOL LM_WaitBusy(PortRecord* record) {
  if (record->kind & LM_KIND_SHARE) return FALSE;
  const DWORD rc = WaitForSingleObject(record->busyMutex, LM_BUSY_WAIT_MS);
  // An abandoned mutex also belongs to the caller: its former owner ended without releasing it. A
  // share port gets FALSE without waiting, so LM_ReleaseBusy may follow only a TRUE, on the same
  // thread.
  return rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
}

void LM_ReleaseBusy(PortRecord* record) {
  ReleaseMutex(record->busyMutex);
}

void LM_PauseLendingBusy(PortRecord* record, DWORD ms) {
  const BOOL lends = record->busyLender == GetCurrentThreadId();
  if (lends) LM_ReleaseBusy(record);
  Sleep(ms);
  // Clearing the mark keeps a later pause on this thread from releasing a mutex it no longer owns.
  if (lends && !LM_WaitBusy(record)) record->busyLender = 0;
}

BOOL LM_HasPrefixNoCase(LPCWSTR text, LPCSTR prefix) {
  if (text == nullptr) return FALSE;
  for (; *prefix != 0; ++prefix, ++text) {
    WCHAR c = *text;
    if (c >= 'a' && c <= 'z') c = static_cast<WCHAR>(c - 'a' + 'A');
    char p = *prefix;
    if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
    // The detour through BYTE prevents sign extension: a prefix byte 0xE9 compares as 0x00E9, not
    // 0xFFE9. A text shorter than the prefix fails here on its terminator.
    if (c != static_cast<WCHAR>(static_cast<BYTE>(p))) return FALSE;
  }
  return TRUE;
}

BOOL LM_IsUsbName(LPCWSTR portName) {
  if (portName == nullptr) return FALSE;
  if (LM_HasPrefixNoCase(portName, "ZQUSB")) return TRUE;
  const int length = lstrlenW(portName);
  if (length < 6 || !LM_HasPrefixNoCase(portName, "USB")) return FALSE;
  // The digits after "USB" form a number from 1 to 128; a long run of digits
  // is read without overflowing.
  DWORD number = 0;
  int i = 3;
  for (; i < length && portName[i] >= '0' && portName[i] <= '9'; ++i) {
    // Growth stops once the number passes 128, which already decides the result: "USB1290" stops
    // at 129 and fails, "USB001" gives 1 and passes. Whatever follows the digits is ignored.
    if (number <= 128) number = number * 10 + static_cast<DWORD>(portName[i] - '0');
  }
  return i > 3 && number >= 1 && number <= 128;
}

LONG LM_QueryMonitorValue(LPCWSTR name, DWORD* type, BYTE* data, DWORD* size) {
  const MonitorHandle* monitor = g_lm.monitor;
  if (monitor == nullptr || monitor->init == nullptr) return ERROR_FILE_NOT_FOUND;
  const MONITORINIT* init = monitor->init;
  const MONITORREG* reg = init->pMonitorReg;
  if (reg == nullptr || reg->fpOpenKey == nullptr || reg->fpQueryValue == nullptr || reg->fpCloseKey == nullptr)
    return ERROR_FILE_NOT_FOUND;
  HANDLE key = nullptr;
  LONG rc = reg->fpOpenKey(init->hckRegistryRoot, nullptr, KEY_READ, &key, init->hSpooler);
  if (rc != ERROR_SUCCESS) return rc;
  rc = reg->fpQueryValue(key, name, type, data, size, init->hSpooler);
  // The key is closed whether or not the query succeeded, and the query's own code is what the
  // caller gets.
  reg->fpCloseKey(key, init->hSpooler);
  return rc;
}

BOOL LM_NodeLinked(const PrinterNode* node) {
  return node != nullptr && node->manager != nullptr;
}

BOOL LM_PollerRuns(const PortRecord* record) {
  return (record->state & LM_STATE_POLLER_STARTED) != 0;
}

// A status of 0 is ambiguous alone, so known tells a job without status bits from one that could
// not be queried.
DWORD LM_JobStatus(PortRecord* record, DWORD jobId, BOOL* known) {
  *known = FALSE;
  if (record->printerName == nullptr) return 0;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(record->printerName, &printer, nullptr)) return 0;
  DWORD status = 0;
  if (LPBYTE block = LM_QueryJob(printer, jobId, 0)) {
    JOB_INFO_1W info;
    // Only the fixed part is copied; its string pointers lead into the block and must not be used
    // after the free.
    std::memcpy(&info, block, sizeof(info));
    status = info.Status;
    *known = TRUE;
    LM_Free(block);
  }
  ClosePrinter(printer);
  return status;
}
