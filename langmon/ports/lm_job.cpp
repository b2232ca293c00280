// The job entry points: StartDocPort, WritePort, EndDocPort and ReadPort.
// Ports that are not bidirectional pass the job through and mark it ejected
// at its end; bidirectional ports frame it with the monitor's own PJL header
// and trailer, retry while the printer is busy or not responding, and keep
// the job values of the status-monitor application.
#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "poller/lm_poller.h"
#include "ports/lm_ports.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kNotRespondingFirstMs = 4000;
constexpr DWORD kNotRespondingAfterMs = 10000;
constexpr DWORD kStartFailedPauseMs = 4000;
constexpr DWORD kRespondsAgainPauseMs = 2000;
constexpr DWORD kHeaderRefreshMs = 20000;
constexpr DWORD kTimeoutPauseMs = 1000;
constexpr DWORD kDeleteRoundMs = 4000;
constexpr DWORD kResetPauseMs = 1000;
constexpr DWORD kFlushLimitMs = 60000;
constexpr DWORD kTcpPendingCheckMs = 1000;
constexpr DWORD kTrailerBytes = 51;  // the trailer with a 24-character identifier
constexpr DWORD kHeaderCapacity = 1024;

PortRecord* RecordOf(HANDLE hPort) {
  auto* record = static_cast<PortRecord*>(hPort);
  if (record == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return record;
}

BOOL IsUsb(const PortRecord* record) {
  return (record->kind & LM_KIND_USB) != 0;
}

BOOL IsBidi(const PortRecord* record) {
  return (record->kind & LM_KIND_BIDI) != 0;
}

BOOL IsTcpIp(const PortRecord* record) {
  return (record->kind & LM_KIND_TCPIP) != 0;
}

// A heap copy of level 1 or 2 document information with its strings.
LPBYTE CopyDocInfo(DWORD level, LPBYTE docInfo) {
  if (docInfo == nullptr) return nullptr;
  DOC_INFO_2W info{};
  if (level == 2) {
    std::memcpy(&info, docInfo, sizeof(DOC_INFO_2W));
  } else {
    std::memcpy(&info, docInfo, sizeof(DOC_INFO_1W));
  }
  LPCWSTR texts[3] = {info.pDocName, info.pOutputFile, info.pDatatype};
  SIZE_T bytes = sizeof(DOC_INFO_2W);
  for (LPCWSTR t : texts) bytes += t != nullptr ? (static_cast<SIZE_T>(lstrlenW(t)) + 1) * sizeof(WCHAR) : 0;
  auto* block = static_cast<LPBYTE>(LM_Alloc(bytes));
  if (block == nullptr) return nullptr;
  auto* copy = reinterpret_cast<DOC_INFO_2W*>(block);
  auto* cursor = reinterpret_cast<LPWSTR>(block + sizeof(DOC_INFO_2W));
  LPWSTR* fields[3] = {&copy->pDocName, &copy->pOutputFile, &copy->pDatatype};
  for (int i = 0; i < 3; ++i) {
    if (texts[i] == nullptr) continue;
    const int n = lstrlenW(texts[i]) + 1;
    std::memcpy(cursor, texts[i], static_cast<SIZE_T>(n) * sizeof(WCHAR));
    *fields[i] = cursor;
    cursor += n;
  }
  if (level == 2) {
    copy->dwMode = info.dwMode;
    copy->JobId = info.JobId;
  }
  return block;
}

// Reads "PrintingPriority" from the monitor's registry root through the
// spooler's callbacks and gives the calling thread that priority.
void ApplyPrintingPriority() {
  DWORD type = 0, value = 0, size = sizeof(value);
  if (LM_QueryMonitorValue(TEXT("PrintingPriority"), &type, reinterpret_cast<BYTE*>(&value), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof(DWORD)) {
    SetThreadPriority(GetCurrentThread(), static_cast<int>(value));
  }
}

// Marks the job JOB_CONTROL_LAST_PAGE_EJECTED `times` times.
void MarkLastPageEjected(PortRecord* record, DWORD times) {
  if (times == 0 || record->printerName == nullptr) return;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(record->printerName, &printer, nullptr)) return;
  for (DWORD i = 0; i < times; ++i) SetJobW(printer, record->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
  ClosePrinter(printer);
}

// Ends the document on the port below. A port that could not end it did not
// deliver the job whole (a network printer that cut the connection short):
// the first such error is kept in `failure` for the job's end to report.
void EndDocBelow(PortRecord* record, DWORD* failure) {
  if (LM_PortEndDoc(record)) {
    record->state &= ~LM_STATE_DOC_OPEN;
    return;
  }
  const DWORD error = GetLastError();
  if (*failure == ERROR_SUCCESS) *failure = error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

void DropPending(PortRecord* record) {
  LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
}

void ClearJobFields(PortRecord* record) {
  record->state &= ~LM_STATE_QUEUE_PUBLISHED;
  record->jobLanguage = LM_LANG_UNKNOWN;
  record->jobName[0] = 0;
  record->languageSeen = 0;
  record->beganWithUel = 0;
  record->postScriptJob = 0;
  record->jobEndPending = 0;
  record->dataWritten = 0;
  record->partialWrite = 0;
  record->partialFirstByte = 0;
  record->partialLeft = 0;
  record->lastPageCount = 0;
  record->postScriptEndMark = 0;
  record->querySkipped = 0;
  record->jobEndSeen = 0;
}

// The header options for the job's language and the port's kind.
HeaderOptions HeaderOptionsFor(const PortRecord* record) {
  HeaderOptions options{};
  const BOOL pdl = record->jobLanguage == LM_LANG_PCLXL || record->jobLanguage == LM_LANG_POSTSCRIPT;
  if (IsTcpIp(record)) {
    options.statusLines = pdl ? 0 : 1;
    options.jobLine = pdl ? (record->driverIdPresent ? 0 : 1) : 1;
  } else {
    options.statusLines = 1;
    options.jobLine = 1;
    options.nameFlag = 1;
  }
  std::memcpy(options.identifier, record->jobControlId, sizeof(options.identifier));
  options.identifier[LM_ID_CHARS] = 0;
  return options;
}

// Step 9 of WritePort: the own header. Answers TRUE when the write goes on
// with the job's bytes; FALSE when WritePort returns now (the mutex released,
// *written set). A header that could not be written because the connection
// below is gone sets *gone to the error: writing again cannot help, so
// WritePort fails with it instead of having the spooler offer the bytes again
// for ever.
BOOL WriteOwnHeader(PortRecord* record, LPDWORD written, BOOL owned, DWORD* gone) {
  const BOOL wasNotResponding = (record->state & LM_STATE_NOT_RESPONDING) != 0;
  if ((record->state & LM_STATE_HEADER_DONE) && record->headerWriteTime != 0xFFFFFFFFu) {
    if (GetTickCount() - record->headerWriteTime >= kHeaderRefreshMs) LM_RefreshDeviceInfo(record);
  } else {
    LM_RefreshDeviceInfo(record);
    record->headerWriteTime = 0xFFFFFFFFu;
  }
  if (wasNotResponding && !(record->state & LM_STATE_NOT_RESPONDING)) {
    if (owned) LM_ReleaseBusy(record);
    Sleep(kRespondsAgainPauseMs);
    *written = 0;
    return FALSE;
  }
  if (record->state & LM_STATE_IDENTIFIED) {
    char header[kHeaderCapacity];
    DWORD length = 0;
    if (!(record->state & LM_STATE_HEADER_DONE)) {
      const HeaderOptions options = HeaderOptionsFor(record);
      length = LM_BuildJobHeader(header, sizeof(header), &options, record);
    }
    DWORD sent = 0;
    const BOOL ok =
        LM_BidiWrite(record, reinterpret_cast<const BYTE*>(header), length, &sent, FALSE, FALSE);
    record->headerWriteTime = (length > 0 && sent == 1) ? GetTickCount() : 0xFFFFFFFFu;
    if (!ok) {
      const DWORD error = GetLastError();
      if (LM_ConnectionGone(error)) *gone = error;
      if (owned) LM_ReleaseBusy(record);
      *written = 0;
      return FALSE;
    }
    if ((record->portMode & LM_MODE_FLOW_CONTROL) && (record->state & LM_STATE_JOB_RUNNING))
      record->bufferChecked = 1;
    record->state |= LM_STATE_HEADER_DONE;
    record->state &= ~LM_STATE_QUEUE_PUBLISHED;
    if (sent < length) {
      if (owned) LM_ReleaseBusy(record);
      *written = 0;
      return FALSE;
    }
    record->state &= ~LM_STATE_HEADER_PENDING;
  } else {
    if (record->state & LM_STATE_NOT_RESPONDING) {
      // A network printer whose SNMP is off or broken gives no identifier,
      // yet takes the job on its raw port: it gets the job as the driver
      // wrote it (its own UEL kept, no framing of the monitor's), and its
      // status stays unknown. Holding the job for an answer that never
      // comes would never print it.
      if (IsTcpIp(record)) {
        record->state &= ~LM_STATE_HEADER_PENDING;
        return TRUE;
      }
      if (owned) LM_ReleaseBusy(record);
      *written = 0;
      return FALSE;
    }
    record->state &= ~LM_STATE_HEADER_PENDING;
  }
  if (record->beganWithUel) {
    // The driver's own UEL gives way to the monitor's framing.
    *written = LM_UEL_LENGTH;
    if (owned) LM_ReleaseBusy(record);
    return FALSE;
  }
  return TRUE;
}

// Sends the trailer of a bidirectional job that is not on a Standard TCP/IP
// port: 51 bytes (zero-padded) with the job's name, or the whole trailer when
// the name is longer than 24 characters; with flow control and a cancelled or
// deleted job the last bytes written go first.
void SendTrailer(PortRecord* record) {
  if (record->jobName[0] == 0) LM_MakeJobControlId(record->jobName);
  HeaderOptions options{};
  options.jobLine = 1;
  options.nameFlag = 1;
  std::memcpy(options.identifier, record->jobName, sizeof(options.identifier));
  options.identifier[LM_ID_CHARS] = 0;
  char trailer[2 * LM_ID_CHARS + 64] = {};
  const DWORD length = LM_BuildJobTrailer(trailer, sizeof(trailer), &options, record);
  const DWORD trailerBytes = length > kTrailerBytes ? length : kTrailerBytes;
  BYTE bytes[LM_LAST_BYTES + sizeof(trailer)] = {};
  DWORD total = trailerBytes;
  DWORD at = 0;
  if ((record->portMode & LM_MODE_FLOW_CONTROL) && (record->state & (LM_STATE_DELETED_PRINTING | LM_STATE_CANCELLING))) {
    std::memcpy(bytes, record->lastBytes, LM_LAST_BYTES);
    while (at < LM_LAST_BYTES && bytes[at] != 0) ++at;
    total = LM_LAST_BYTES + trailerBytes;
  }
  std::memcpy(bytes + at, trailer, length);
  DWORD sent = 0;
  LM_BidiWrite(record, bytes, total, &sent, TRUE, FALSE);
  LM_SetJobEntryText(record->jobName, LM_ENTRY_SECOND_TEXT, record);
}

}  // namespace

DWORD LM_CountPendingJobs(PortRecord* record) {
  if (record->printerName == nullptr) return 0;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(record->printerName, &printer, nullptr)) return 0;
  DWORD pending = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD needed = 0, count = 0;
    if (EnumJobsW(printer, 0, 0xFFFFFFFFu, 1, nullptr, 0, &needed, &count)) break;  // no jobs
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) continue;
    auto* buffer = static_cast<LPBYTE>(LM_Alloc(needed));
    if (buffer == nullptr) break;
    const BOOL ok = EnumJobsW(printer, 0, 0xFFFFFFFFu, 1, buffer, needed, &needed, &count);
    if (ok) {
      for (DWORD i = 0; i < count; ++i) {
        JOB_INFO_1W info;
        std::memcpy(&info, buffer + i * sizeof(JOB_INFO_1W), sizeof(info));
        if ((info.Status & g_lm.finishedJobMask) == 0) ++pending;
      }
    }
    LM_Free(buffer);
    if (ok) break;
  }
  ClosePrinter(printer);
  return pending;
}

BOOL WINAPI LM_StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  PortRecord* record = RecordOf(hPort);
  if (record == nullptr) return FALSE;
  if (record->portBusy) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  if (Level != 1) {
    DOC_INFO_1W info{};
    if (pDocInfo != nullptr) std::memcpy(&info, pDocInfo, sizeof(info));
    if (info.pDocName == nullptr) {
      record->state |= LM_STATE_NO_DOCUMENT;
      LM_LockEnter(record);
      if (pPrinterName != nullptr && (record->printerName == nullptr || lstrcmpW(record->printerName, pPrinterName))) {
        LM_FreeW(record->printerName);
        record->printerName = LM_DupStringW(pPrinterName);
      }
      LM_LockLeave(record);
      return TRUE;
    }
  }
  LM_LockEnter(record);
  record->state &= ~LM_STATE_TERMINATE;
  LM_LockLeave(record);
  BOOL owned = FALSE;
  if (!(record->kind & LM_KIND_SHARE)) {
    for (;;) {
      const DWORD rc = WaitForSingleObject(record->busyMutex, LM_BUSY_WAIT_MS);
      owned = rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
      // A USB port waits for as long as the port stays busy.
      if (owned || rc != WAIT_TIMEOUT || !IsUsb(record)) break;
    }
  }
  record->portBusy = 1;
  if (pPrinterName != nullptr) {
    // The poller's printer-list refresh reads the name under the port lock.
    LM_LockEnter(record);
    LM_FreeW(record->printerName);
    record->printerName = LM_DupStringW(pPrinterName);
    LM_LockLeave(record);
  }
  if (record->state & LM_STATE_JOB_RUNNING) {
    if (owned) LM_ReleaseBusy(record);
    record->portBusy = 0;
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  record->state |= LM_STATE_JOB_RUNNING;
  LM_ReadPortMode(record);
  if (record->state & LM_STATE_DOC_OPEN) {
    LM_PortEndDoc(record);
    record->state &= ~LM_STATE_DOC_OPEN;
  }
  if (LM_PortStartDoc(record, pPrinterName, JobId, Level, pDocInfo)) {
    if (!IsUsb(record)) LM_SetPlainReadTimeouts(record);
    record->state |= LM_STATE_DOC_OPEN;
  } else if (!IsUsb(record)) {
    const DWORD error = GetLastError();
    record->state &= ~LM_STATE_JOB_RUNNING;
    record->portBusy = 0;
    if (owned) LM_ReleaseBusy(record);
    SetLastError(error);
    return FALSE;
  }
  record->state &= ~(LM_STATE_HEADER_DONE | LM_STATE_CANCELLING | LM_STATE_NOT_RESPONDING | LM_STATE_DISCARDING |
                     LM_STATE_DELETED_PRINTING);
  record->jobId = JobId;
  if (!IsBidi(record)) {
    if (owned) LM_ReleaseBusy(record);
    return TRUE;
  }
  LM_LockEnter(record);
  PrinterNode* node = LM_FindPrinterNode(pPrinterName, record);
  if (node == nullptr) node = LM_LinkPrinterNode(pPrinterName, record, TRUE);
  record->currentNode = node;
  LM_RefreshDeviceInfo(record);
  if (node != nullptr) record->state |= LM_STATE_HEADER_PENDING;
  if (LM_JobQueueEmpty(record) && !IsTcpIp(record)) LM_DrainReplies(FALSE, record);
  if (node != nullptr) {
    record->nodeSeen = 1;
    if (!LM_PollerRuns(record)) LM_StartPoller(record);
  }
  LM_Free(record->docInfo);
  record->docInfo = CopyDocInfo(Level, pDocInfo);
  record->docLevel = Level;
  if (LM_JobQueueEmpty(record) && (record->state & LM_STATE_HEADER_PENDING)) LM_SetJobActiveBit(record, TRUE);
  if (node != nullptr) LM_AppendJobEntry(record, JobId);
  if (IsTcpIp(record)) {
    char guid[33];
    LM_MakeJobControlIdGuid(guid);
    std::memcpy(record->jobControlId, guid, sizeof(guid));
  } else {
    LM_MakeJobControlId(record->jobControlId);
  }
  if (node != nullptr) LM_SetSendingJobInfo(record, TRUE);
  LM_UpdateJobStatusBits(record, LM_JS_SENT, TRUE);
  ApplyPrintingPriority();
  // Cleared before the status poller may read the port again.
  ClearJobFields(record);
  LM_LockLeave(record);
  if (owned) LM_ReleaseBusy(record);
  return TRUE;
}

BOOL WINAPI LM_WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  PortRecord* record = RecordOf(hPort);
  if (record == nullptr) return FALSE;
  if (pcbWritten == nullptr || (pBuffer == nullptr && cbBuf > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsBidi(record)) {
    const BOOL ok = LM_PortWrite(record, pBuffer, cbBuf, pcbWritten);
    if ((record->portMode & LM_MODE_FLOW_CONTROL) && (record->state & LM_STATE_JOB_RUNNING))
      record->bufferChecked = 1;
    return ok;
  }
  const BOOL owned = LM_WaitBusy(record);
  *pcbWritten = 0;
  if (!owned && !(record->kind & LM_KIND_SHARE)) return TRUE;
  record->dataWritten = 1;
  if (LM_IsWindowsXpOrLater() && IsUsb(record) && record->partialWrite) {
    if (cbBuf < record->partialLeft) {
      BOOL known = FALSE;
      if (LM_JobStatus(record, record->jobId, &known) & JOB_STATUS_DELETING) record->state |= LM_STATE_DISCARDING;
    }
    record->partialWrite = 0;
    record->partialFirstByte = 0;
    record->partialLeft = 0;
  }
  if (IsUsb(record) && (record->state & LM_STATE_NOT_RESPONDING) && !(record->state & LM_STATE_DISCARDING)) {
    Sleep(kNotRespondingFirstMs);
    LM_RefreshDeviceInfo(record);
    if (owned) LM_ReleaseBusy(record);
    Sleep(kNotRespondingAfterMs);
    return TRUE;
  }
  if (IsUsb(record) && !(record->state & LM_STATE_DOC_OPEN)) {
    if (!LM_PortStartDoc(record, record->printerName, record->jobId, record->docLevel, record->docInfo)) {
      if (owned) LM_ReleaseBusy(record);
      Sleep(kStartFailedPauseMs);
      return TRUE;
    }
    record->state |= LM_STATE_DOC_OPEN;
  }
  if (record->jobLanguage == LM_LANG_UNKNOWN) {
    LM_SniffJobStream(record, pBuffer, cbBuf);
    LM_SetJobEntryText(record->jobControlId, LM_ENTRY_FIRST_TEXT, record);
  }
  if (record->state & LM_STATE_HEADER_PENDING) {
    DWORD gone = ERROR_SUCCESS;
    if (!WriteOwnHeader(record, pcbWritten, owned, &gone)) {
      if (gone == ERROR_SUCCESS) return TRUE;
      SetLastError(gone);
      return FALSE;
    }
  }
  BOOL ok = TRUE;
  DWORD error = ERROR_SUCCESS;
  const BOOL discarding = (record->state & LM_STATE_DISCARDING) != 0;
  if (discarding) {
    *pcbWritten = cbBuf;
  } else if (record->portMode & LM_MODE_FLOW_CONTROL) {
    ok = LM_WritePaced(record, pBuffer, cbBuf, pcbWritten);
  } else {
    ok = LM_WriteRemember(record, pBuffer, cbBuf, pcbWritten);
  }
  if (!ok) error = GetLastError();
  record->portBusy = 1;
  if (owned) LM_ReleaseBusy(record);
  if (record->lastWriteError == ERROR_TIMEOUT &&
      (((record->portMode & LM_MODE_FLOW_CONTROL) && record->bufferChecked) || IsUsb(record))) {
    Sleep(kTimeoutPauseMs);
  }
  if ((record->portMode & LM_MODE_FLOW_CONTROL) && record->writeFailed) Sleep(kTimeoutPauseMs);
  if (IsUsb(record)) {
    if (*pcbWritten < cbBuf) {
      record->partialWrite = 1;
      record->partialFirstByte = pBuffer[*pcbWritten];
      record->partialLeft = cbBuf - *pcbWritten;
    } else {
      record->partialWrite = 0;
      record->partialLeft = 0;
    }
  }
  if (!ok) {
    SetLastError(error);
    return FALSE;
  }
  // A discarded buffer succeeds whatever error the thread last saw.
  if (discarding && *pcbWritten == cbBuf) record->state &= ~LM_STATE_HEADER_PENDING;
  return TRUE;
}

BOOL WINAPI LM_EndDocPort(HANDLE hPort) {
  PortRecord* record = RecordOf(hPort);
  if (record == nullptr) return FALSE;
  if (record->state & LM_STATE_NO_DOCUMENT) {
    record->state &= ~LM_STATE_NO_DOCUMENT;
    return TRUE;
  }
  // The job's end fails, after all its clean-up, when the port below could
  // not end the document.
  DWORD failure = ERROR_SUCCESS;
  if (!IsBidi(record)) {
    record->state &= ~LM_STATE_DOC_OPEN;
    EndDocBelow(record, &failure);
    record->state &= ~LM_STATE_JOB_RUNNING;
    if (record->portMode & LM_MODE_FLOW_CONTROL) {
      record->bufferChecked = 0;
      record->portMode &= ~LM_MODE_FLOW_CONTROL;
    }
    MarkLastPageEjected(record, 1);
    record->portBusy = 0;
    SetLastError(failure);
    return failure == ERROR_SUCCESS;
  }
  BOOL owned = LM_WaitBusy(record);
  record->state &= ~LM_STATE_JOB_UNKNOWN;
  if (!(record->state & LM_STATE_DOC_OPEN) && LM_OpenStatusDocumentBelow(record)) record->state |= LM_STATE_DOC_OPEN;
  BOOL known = FALSE;
  const DWORD status = LM_JobStatus(record, record->jobId, &known);
  if (status & JOB_STATUS_DELETING) {
    LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, TRUE);
    BYTE reset = 1;
    DWORD returned = 0;
    BYTE answer[4] = {};
    LM_PortIoctl(record, LM_IOCTL_PORT_RESET, &reset, 1, answer, sizeof(answer), &returned);
    Sleep(kResetPauseMs);
    record->state |= LM_STATE_DELETED_PRINTING | LM_STATE_CANCELLING;
    record->jobEndSeen = 0;
    do {
      if (owned) LM_ReleaseBusy(record);
      Sleep(kDeleteRoundMs);
      owned = LM_WaitBusy(record);
    } while (!record->jobEndSeen && !(record->state & LM_STATE_NOT_RESPONDING) && LM_PollerRuns(record));
  } else {
    const BOOL confirmed = record->currentNode != nullptr && !(record->kind & LM_KIND_SHARE) &&
                           LM_PollerRuns(record) && record->dataWritten && (record->state & LM_STATE_HEADER_DONE) &&
                           (record->state & LM_STATE_IDENTIFIED);
    if (!confirmed) ++record->lastPageCount;
  }
  if (!record->jobEndPending) {
    if (record->portMode & LM_MODE_FLOW_CONTROL) {
      record->bufferChecked = 0;
      LM_RefreshDeviceInfo(record);
      record->bufferChecked = 1;
    }
    const BOOL cancelled = (record->state & (LM_STATE_DELETED_PRINTING | LM_STATE_CANCELLING)) != 0;
    const BOOL trailer = !cancelled && (((record->state & LM_STATE_HEADER_DONE) &&
                                         !(record->state & LM_STATE_NOT_RESPONDING)) ||
                                        record->jobLanguage != LM_LANG_UNKNOWN);
    if (trailer) {
      if (IsTcpIp(record)) {
        LM_SetJobEntryText(record->jobControlId, LM_ENTRY_SECOND_TEXT, record);
      } else {
        SendTrailer(record);
      }
    }
  }
  if (!IsTcpIp(record) && (record->state & LM_STATE_DOC_OPEN)) EndDocBelow(record, &failure);
  LM_Free(record->docInfo);
  record->docInfo = nullptr;
  record->docLevel = 0;
  if (!(record->state & LM_STATE_QUEUE_PUBLISHED) && record->currentNode != nullptr)
    LM_SetSendingJobInfo(record, FALSE);
  LM_UpdateJobStatusBits(record, LM_JS_JOB_END_CLEAR, FALSE);
  const BOOL headerDone = (record->state & LM_STATE_HEADER_DONE) != 0;
  if (!(headerDone && record->dataWritten)) {
    LM_PublishQueueEmpty(record);
    if (!record->dataWritten) {
      LM_DropJobQueue(record, TRUE);
      LM_SetJobActiveBit(record, FALSE);
    }
  }
  if ((record->state & LM_STATE_QUEUE_PUBLISHED) || !headerDone) {
    if (!IsTcpIp(record)) {
      if (!(record->state & LM_STATE_QUEUE_PUBLISHED)) LM_FinishJobQueue(record, FALSE);
      LM_SetJobActiveBit(record, FALSE);
    }
    record->state &= ~LM_STATE_QUEUE_PUBLISHED;
    if (!headerDone && !IsTcpIp(record)) LM_DropJobQueue(record, FALSE);
  }
  record->state &= ~LM_STATE_JOB_RUNNING;
  record->lastJobEnd = GetTickCount();
  if (LM_CountPendingJobs(record) < 1) record->bufferChecked = 0;
  if (owned) LM_ReleaseBusy(record);
  record->portBusy = 0;
  if (!LM_PollerRuns(record)) {
    const DWORD start = GetTickCount();
    while (record->pendingLength > 0) {
      if (GetTickCount() - start >= kFlushLimitMs) {
        DropPending(record);
        break;
      }
      LM_BidiWrite(record, nullptr, 0, nullptr, TRUE, FALSE);
    }
  }
  if (IsTcpIp(record)) {
    if (record->state & (LM_STATE_DELETED_PRINTING | LM_STATE_CANCELLING)) {
      DropPending(record);
      LM_PublishQueueEmpty(record);
      LM_FinishJobQueue(record, TRUE);
    }
    // Bytes still pending are the poller's to send; a printer that takes
    // none of them for kFlushLimitMs has them dropped, as a job's end without
    // the poller does, and the job ends as cancelled: the end never waits
    // longer than that for them.
    const DWORD pendingSince = GetTickCount();
    while (record->pendingLength > 0) {
      Sleep(kTcpPendingCheckMs);
      if (record->state & LM_STATE_QUEUE_PUBLISHED) {
        LM_FinishJobQueue(record, TRUE);
        break;
      }
      if ((record->state & LM_STATE_CANCELLING) || GetTickCount() - pendingSince >= kFlushLimitMs) {
        DropPending(record);
        LM_PublishQueueEmpty(record);
        LM_FinishJobQueue(record, TRUE);
        break;
      }
    }
    if (record->state & LM_STATE_DOC_OPEN) EndDocBelow(record, &failure);
    LM_UpdateJobStatusBits(record, LM_JS_JOB_END_CLEAR, FALSE);
  }
  if (record->lastPageCount != 0) MarkLastPageEjected(record, record->lastPageCount > 2 ? 2 : record->lastPageCount);
  // The status poller's reply parser reads these under the port lock.
  LM_LockEnter(record);
  record->state &= ~(LM_STATE_DELETED_PRINTING | LM_STATE_CANCELLING);
  record->portMode &= ~LM_MODE_FLOW_CONTROL;
  record->jobEndPhase = 1;
  record->jobEndPending = 1;
  LM_LockLeave(record);
  SetLastError(failure);
  return failure == ERROR_SUCCESS;
}

BOOL WINAPI LM_ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  PortRecord* record = RecordOf(hPort);
  if (record == nullptr) return FALSE;
  if (pcbRead == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BOOL owned = LM_WaitBusy(record);
  if (!LM_OpenStatusDocumentBelow(record)) {
    if (owned) LM_ReleaseBusy(record);
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  record->state |= LM_STATE_DOC_OPEN;
  const BOOL ok = LM_PortRead(record, pBuffer, cbBuffer, pcbRead);
  const DWORD error = GetLastError();
  if (LM_PortEndDoc(record)) record->state &= ~LM_STATE_DOC_OPEN;
  if (owned) LM_ReleaseBusy(record);
  SetLastError(error);
  return ok;
}
