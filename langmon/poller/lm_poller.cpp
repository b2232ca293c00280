// The status poller: one thread per USB, serial or Standard TCP/IP port that
// keeps the printer's status live while a "Wake Up" request or a job asks for
// it. Each cycle holds the port-busy mutex, reads the device information and
// the printer's replies, and releases the mutex before it waits (a Standard
// TCP/IP port's cycle lends it to the job path while it pauses); when no
// reason is left the poller tells the printer to stop its unsolicited status,
// resets the port's status state and ends.
#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "network/lm_network.h"
#include "poller/lm_poller.h"
#include "printers/lm_printers.h"
#include "replies/lm_replies.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kPollBusyWaitMs = LM_BUSY_WAIT_MS;
constexpr DWORD kPollJobCycleMs = 3000;
constexpr DWORD kPollIdleCycleMs = 4000;
constexpr DWORD kPollWriteQuietMs = 20000;  // no identifier read this soon after a write
constexpr DWORD kPollListCycles = 3;        // the printer list is refreshed every third cycle
constexpr DWORD kPollNoWrite = 0xFFFFFFFFu;
constexpr DWORD kPollExtRunning = 0x10u;     // PrinterExtStatus while the poller runs
constexpr DWORD kPollKeptStates = 0xF4401D4Eu;  // state bits a port-state reset keeps
constexpr DWORD kPollNoUstatusConditions = 0x1000u | 0x200u;  // third word: no "@PJL USTATUSOFF"
constexpr char kUstatusOff[] = "\x1B%-12345X@PJL USTATUSOFF\r\n\x1B%-12345X";
constexpr DWORD kUstatusOffLength = sizeof kUstatusOff - 1;
static_assert(kUstatusOffLength == 35);

BOOL PollWanted(const PortRecord* record) {
  return (record->state & LM_STATE_POLLER_KEEP) != 0;
}

BOOL PollHasPrinter(const PortRecord* record) {
  return record->nodes != nullptr;
}

BOOL PollJobRuns(const PortRecord* record) {
  return (record->state & LM_STATE_JOB_RUNNING) != 0;
}

BOOL PollJobsQueued(const PortRecord* record) {
  return !LM_JobQueueEmpty(record);
}

// Sets or clears PrinterExtStatus bit 0x10 and publishes the change.
void PollSetExtRunning(PortRecord* record, BOOL running) {
  LM_LockEnter(record);
  StatusVariable* row = LM_FindVariable("PrinterExtStatus", record->statusValues, record, TRUE);
  if (row != nullptr && row->data != nullptr) {
    DWORD value = 0;
    std::memcpy(&value, row->data, sizeof(value));
    value = running ? (value | kPollExtRunning) : (value & ~kPollExtRunning);
    if (LM_StoreValue(row, &value, FALSE)) row->dirty = 1;
    LM_PublishVariables(record);
  }
  LM_LockLeave(record);
}

// The port-busy mutex for a poller step that may skip it: never on a shared
// printer's port, nor while the port closes (its close waits for the poller).
BOOL PollTakeBusy(PortRecord* record) {
  if (record->kind & LM_KIND_SHARE) return FALSE;
  if (record->state & LM_STATE_CLOSING) return FALSE;
  return LM_WaitBusy(record);
}

// Waits up to 30,000 ms for the port-busy mutex or the wake event; TRUE only
// when the mutex was obtained.
BOOL PollAwaitCycle(PortRecord* record) {
  if (record->kind & LM_KIND_SHARE) return TRUE;
  HANDLE wake = record->pollerWake;
  if (wake == nullptr) return LM_WaitBusy(record);
  HANDLE objects[2] = {record->busyMutex, wake};
  const DWORD rc = WaitForMultipleObjects(2, objects, FALSE, kPollBusyWaitMs);
  return rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED_0;
}

// Ends the StatusDocument this cycle opened.
void PollEndCycleDocument(PortRecord* record) {
  if (!record->cycleDocOpened) return;
  LM_PortEndDoc(record);
  record->state &= ~LM_STATE_DOC_OPEN;
  record->cycleDocOpened = 0;
}

// Job data still held between jobs goes out paced by the printer's receive
// buffer; a USB port without flow control is paced for this write only.
void PollWriteHeldData(PortRecord* record) {
  if (!(record->state & LM_STATE_DOC_OPEN) && !LM_OpenStatusDocument(record)) return;
  const BOOL paceOnce = LM_IsUsbName(record->portName) && !(record->portMode & LM_MODE_FLOW_CONTROL);
  const DWORD mode = record->portMode;
  const INT checked = record->bufferChecked;
  if (paceOnce) {
    record->portMode |= LM_MODE_FLOW_CONTROL;
    record->bufferChecked = 1;
  }
  DWORD written = 0;
  LM_BidiWrite(record, nullptr, 0, &written, TRUE, FALSE);
  if (paceOnce) {
    record->portMode = mode;
    record->bufferChecked = checked;
  }
}

// The loop's tests, each read under the port lock: the switches they read
// are set by requests and the job path on other threads.
BOOL PollStopsNow(PortRecord* record) {
  return LM_PollerShouldStop(record);
}
BOOL PollGoesOn(PortRecord* record) {
  return PollWanted(record) && !LM_PollerShouldStop(record);
}
// Without a printer, asked to end, or without a reason left to run.
BOOL PollIdle(PortRecord* record) {
  return !PollHasPrinter(record) || !PollWanted(record) || LM_PollerShouldStop(record);
}
BOOL PollEnds(PortRecord* record) {
  return LM_PollerShouldStop(record) || !PollHasPrinter(record) || !PollWanted(record);
}
BOOL PollLocked(PortRecord* record, BOOL (*test)(PortRecord*)) {
  LM_LockEnter(record);
  const BOOL answer = test(record);
  LM_LockLeave(record);
  return answer;
}

// The status values of a port whose last printer went away.
void PollPublishPrinterGone(PortRecord* record) {
  LM_SetPrinterExtStatus(record);
  LM_PublishPortClosed(record);
}

}  // namespace

BOOL LM_OpenStatusDocument(PortRecord* record) {
  if (!(record->kind & LM_KIND_BIDI) || (record->state & LM_STATE_DOC_OPEN)) return TRUE;
  if (!LM_OpenStatusDocumentBelow(record)) return FALSE;
  record->state |= LM_STATE_DOC_OPEN;
  record->cycleDocOpened = 1;
  if (!LM_IsUsbName(record->portName)) LM_SetPlainReadTimeouts(record);
  return TRUE;
}

BOOL LM_PollerShouldStop(PortRecord* record) {
  if (record->suspendRequest) {
    if (PollJobRuns(record)) {
      // A job keeps the poller: the request is dropped.
      record->suspendRequest = 0;
      record->stopStatus = 0;
      return FALSE;
    }
    if (PollJobsQueued(record) && (record->kind & LM_KIND_BIDI)) record->stopStatus = 1;
    record->pollingRequested = 0;
    record->nodeSeen = 0;
    return TRUE;
  }
  return !record->pollingRequested && !record->nodeSeen;
}

BOOL LM_PollOnce(PortRecord* record) {
  record->cycleDocOpened = 0;
  const BOOL tcp = (record->kind & LM_KIND_TCPIP) != 0;
  const DWORD lastWrite = record->headerWriteTime;
  const BOOL recentWrite = lastWrite != kPollNoWrite && GetTickCount() - lastWrite < kPollWriteQuietMs;
  if (!recentWrite) {
    record->headerWriteTime = kPollNoWrite;
    if (tcp) {
      LM_RefreshDeviceInfo(record);
      if (!(record->state & LM_STATE_HEADER_PENDING)) LM_ReadJobTable(record);
      return TRUE;
    }
    if (record->kind & LM_KIND_BIDI) {
      LM_OpenStatusDocument(record);
      LM_RefreshDeviceInfo(record);
    }
  }
  if (tcp) return TRUE;
  if (record->pendingLength > 0 && !PollJobRuns(record) && !(record->state & LM_STATE_DELETED_PRINTING))
    PollWriteHeldData(record);
  if (PollJobsQueued(record) || PollJobRuns(record)) {
    if ((record->state & LM_STATE_DOC_OPEN) || LM_OpenStatusDocument(record)) LM_ReadReplies(record, TRUE);
    if (record->freeBlocks > 0) --record->freeBlocks;
  }
  PollEndCycleDocument(record);
  return TRUE;
}

BOOL LM_SendUstatusOff(PortRecord* record) {
  PrinterStatusValue status{};
  if (LM_ReadPrinterStatus(record, &status)) {
    if (status.state & LM_PS_NOT_RESPONDING) return FALSE;
    if (!(record->state & LM_STATE_IDENTIFIED)) return FALSE;
    if (status.conditions & kPollNoUstatusConditions) return FALSE;
  }
  BOOL opened = FALSE;
  if (!LM_OpenDocumentIfClosed(record, &opened)) return FALSE;
  DWORD written = 0;
  LM_BidiWrite(record, reinterpret_cast<const BYTE*>(kUstatusOff), kUstatusOffLength, &written, FALSE, FALSE);
  LM_EndDocumentIfOpened(record, opened);
  LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
  return TRUE;
}

BOOL LM_PollerStop(PortRecord* record) {
  // The requests that set the poller's fields do so under the port lock.
  LM_LockEnter(record);
  const BOOL suspended = record->suspendRequest != 0;
  LM_LockLeave(record);
  if (suspended && PollJobsQueued(record)) LM_FlushJobList(record);
  if (record->stopStatus && !(record->kind & LM_KIND_TCPIP)) {
    if (!(record->state & LM_STATE_CLOSING)) LM_SendUstatusOff(record);
    record->stopStatus = 0;
  }
  LM_RefreshPortPrinters(record);
  PollSetExtRunning(record, FALSE);
  LM_LockEnter(record);
  record->suspendRequest = 0;
  record->pollingRequested = 0;
  record->nodeSeen = 0;
  record->stopStatus = 0;
  record->listCounter = 0;
  record->cycleDocOpened = 0;
  LM_LockLeave(record);
  return TRUE;
}

void LM_ResetPortState(PortRecord* record) {
  LM_LockEnter(record);
  record->state &= kPollKeptStates;
  record->listCounter = 0;
  LM_ResetErrorValues(record, TRUE);
  LM_ClearJobStatus(record);
  LM_ResetPanelValues(record, TRUE);
  LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
  if (record->replyState != nullptr) LM_ResetReplyState(record->replyState, TRUE);
  LM_DropJobQueue(record, FALSE);
  LM_EmptyPrintedJobs(record);
  if (!record->statusRequest) {
    for (PrinterNode* node = record->nodes; node != nullptr; node = node->next)
      LM_SetPortStatus(record, node, nullptr);
  }
  // A tool conversation left open ends here, so the next job can start.
  record->portBusy = 0;
  LM_CloseToolSession(record);
  LM_LockLeave(record);
}

DWORD WINAPI LM_StatusPoller(LPVOID param) {
  auto* record = static_cast<PortRecord*>(param);
  record->listCounter = 0;
  LM_RefreshPortPrinters(record);
  PollSetExtRunning(record, TRUE);
  BOOL owned = FALSE;
  if (PollLocked(record, PollStopsNow)) {
    owned = PollTakeBusy(record);
    LM_PollerStop(record);
    LM_ResetPortState(record);
  } else {
    for (;;) {
      BOOL refreshed = FALSE;
      if (PollLocked(record, PollGoesOn)) {
        record->listCounter = (record->listCounter + 1) % kPollListCycles;
        if (record->listCounter == 0) {
          LM_RefreshPortPrinters(record);
          refreshed = TRUE;
        }
      }
      if (PollLocked(record, PollIdle)) {
        owned = PollTakeBusy(record);
        if (PollLocked(record, PollEnds)) break;
        if (refreshed) LM_RefreshPortPrinters(record);
        if (owned) LM_ReleaseBusy(record);
        owned = FALSE;
      }
      if (!PollAwaitCycle(record)) continue;
      owned = !(record->kind & LM_KIND_SHARE);
      // A Standard TCP/IP port's cycle asks the printer's agent and never
      // uses the port: the job path may have the mutex while the cycle pauses.
      const BOOL lends = owned && (record->kind & LM_KIND_TCPIP) != 0;
      if (lends) record->busyLender = GetCurrentThreadId();
      LM_RelinkPrinterNodes(record);
      if (PollJobRuns(record)) LM_CheckJobPaused(record);
      LM_LockEnter(record);
      if (!PollJobRuns(record) && !PollJobsQueued(record)) record->nodeSeen = 0;
      const BOOL stop = LM_PollerShouldStop(record);
      LM_LockLeave(record);
      if (!stop) {
        if (PollHasPrinter(record) || PollJobsQueued(record)) LM_PollOnce(record);
        if ((record->state & LM_STATE_NOT_RESPONDING) && PollJobsQueued(record) && !LM_JobExists(record))
          LM_FinishJobQueue(record, FALSE);
        LM_LockEnter(record);
        if (!PollJobRuns(record) && !PollJobsQueued(record) && record->nodeSeen) {
          if (record->kind & LM_KIND_BIDI) record->stopStatus = 1;
          record->nodeSeen = 0;
        }
        LM_LockLeave(record);
      }
      if (lends && record->busyLender == 0) owned = FALSE;  // lent and not had back
      record->busyLender = 0;
      // What the wait depends on is read while the job path is still held off.
      LM_LockEnter(record);
      const BOOL waits = PollWanted(record) && PollHasPrinter(record);
      const BOOL jobRuns = PollJobRuns(record);
      const BOOL queued = PollJobsQueued(record);
      HANDLE wake = record->pollerWake;
      LM_LockLeave(record);
      const DWORD releaseStart = GetTickCount();
      if (owned) LM_ReleaseBusy(record);
      owned = FALSE;
      const DWORD releaseMs = GetTickCount() - releaseStart;
      if (waits && wake != nullptr) {
        DWORD waitMs = kPollIdleCycleMs;
        if (jobRuns) {
          waitMs = releaseMs < kPollJobCycleMs ? kPollJobCycleMs - releaseMs : 0;
        } else if (queued) {
          waitMs = kPollJobCycleMs;
        }
        WaitForSingleObject(wake, waitMs);
      }
    }
    LM_PollerStop(record);
    if (!PollHasPrinter(record) && PollWanted(record)) PollPublishPrinterGone(record);
    LM_ResetPortState(record);
  }
  LM_EndPoller(record);
  if (owned) LM_ReleaseBusy(record);
  return 0;
}
