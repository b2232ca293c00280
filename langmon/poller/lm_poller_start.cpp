// Starting and ending the per-port status poller thread, and the status
// monitor's "Wake Up", "Stop Polling" and "Suspend" requests. The poller's thread
// handle is kept until the thread is gone, so a closing port never frees its
// record under a poller that is still on its way out.
#include "lm_helpers.h"
#include "poller/lm_poller.h"
#include "printers/lm_printers.h"

namespace {

constexpr DWORD kPollerKinds = LM_KIND_USB | LM_KIND_SERIAL | LM_KIND_TCPIP;
constexpr SIZE_T kPollerStack = 0x4000;
constexpr DWORD kPollerEndStepMs = 500;
constexpr DWORD kPollerExitWaitMs = 4010;
constexpr INT kRefusedNow = -19;
constexpr DWORD kSuspendWaitMs = 4000;

}  // namespace

BOOL LM_StartPoller(PortRecord* record) {
  if (record == nullptr || !(record->kind & kPollerKinds)) return FALSE;
  LM_LockEnter(record);
  // A closing port gets no new poller: its close has already stopped the last.
  if (record->state & LM_STATE_CLOSING) {
    LM_LockLeave(record);
    return FALSE;
  }
  if (record->state & LM_STATE_POLLER_STARTED) {
    LM_LockLeave(record);
    return TRUE;
  }
  if (record->pollerThread != nullptr) {
    // The last poller has ended its work; its thread is at most returning.
    WaitForSingleObject(record->pollerThread, kPollerExitWaitMs);
    CloseHandle(record->pollerThread);
    record->pollerThread = nullptr;
  }
  record->state |= LM_STATE_POLLER_KEEP;
  record->pollerWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (WaitForSingleObject(record->pollerEnded, 0) == WAIT_OBJECT_0) ResetEvent(record->pollerEnded);
  DWORD id = 0;
  // Suspended until its bits and priority are in place: a poller that ends at
  // once must find the started bit set to clear it.
  HANDLE thread = record->pollerWake != nullptr
                      ? CreateThread(nullptr, kPollerStack, LM_StatusPoller, record, CREATE_SUSPENDED, &id)
                      : nullptr;
  if (thread == nullptr) {
    if (record->pollerWake != nullptr) CloseHandle(record->pollerWake);
    record->pollerWake = nullptr;
    record->state &= ~LM_STATE_POLLER_KEEP;
    LM_LockLeave(record);
    return FALSE;
  }
  record->state |= LM_STATE_POLLER_STARTED;
  SetThreadPriority(thread, (record->portMode & LM_MODE_FLOW_CONTROL) ? THREAD_PRIORITY_BELOW_NORMAL
                                                                      : THREAD_PRIORITY_LOWEST);
  record->pollerThread = thread;
  ResumeThread(thread);
  LM_LockLeave(record);
  return TRUE;
}

void LM_EndPoller(PortRecord* record) {
  LM_LockEnter(record);
  record->state &= ~(LM_STATE_POLLER_KEEP | LM_STATE_POLLER_STARTED);
  if (record->pollerWake != nullptr) CloseHandle(record->pollerWake);
  record->pollerWake = nullptr;
  SetEvent(record->pollerEnded);
  LM_LockLeave(record);
}

void LM_StopPoller(PortRecord* record) {
  LM_LockEnter(record);
  HANDLE thread = record->pollerThread;
  record->pollerThread = nullptr;
  if (record->state & LM_STATE_POLLER_STARTED) {
    record->state &= ~LM_STATE_POLLER_KEEP;
    if (record->pollerWake != nullptr) SetEvent(record->pollerWake);
  }
  LM_LockLeave(record);
  if (thread == nullptr) return;
  // The poller needs the port lock to end, so it is waited for without it.
  while (WaitForSingleObject(thread, kPollerEndStepMs) == WAIT_TIMEOUT) {
  }
  CloseHandle(thread);
}

INT LM_WakeUp(PortRecord* record) {
  LM_LockEnter(record);
  record->state &= ~LM_STATE_TERMINATE;
  if (record->pollingRequested) {
    LM_LockLeave(record);
    return kRefusedNow;
  }
  record->pollingRequested = 1;
  if (!LM_PollerRuns(record)) LM_StartPoller(record);
  if (record->kind & LM_KIND_OTHER) {
    LM_RefreshPortPrinters(record);
    record->pollingRequested = 0;
  }
  LM_LockLeave(record);
  return 0;
}

INT LM_StopPolling(PortRecord* record) {
  LM_LockEnter(record);
  const BOOL requested = record->pollingRequested != 0;
  record->pollingRequested = 0;
  LM_LockLeave(record);
  return requested ? 0 : kRefusedNow;
}

INT LM_Suspend(PortRecord* record) {
  // Without a port there is no poller to suspend. (The test also keeps GCC 12
  // from taking the process lock's path of LM_LockEnter for this port and
  // warning about an atomic read through a null record.)
  if (record == nullptr) return kRefusedNow;
  LM_LockEnter(record);
  if (record->state & LM_STATE_JOB_RUNNING) {
    LM_LockLeave(record);
    return kRefusedNow;
  }
  const BOOL runs = LM_PollerRuns(record);
  if (runs) {
    record->suspendRequest = 1;
    if (record->pollerWake != nullptr) SetEvent(record->pollerWake);
  }
  LM_LockLeave(record);
  if (runs) WaitForSingleObject(record->pollerEnded, kSuspendWaitMs);
  return 0;
}
