// The two questions the status-monitor application asks the printer itself
// through printer-data names: its service tag ("@PJL INFO SERVICETAG") and
// its panel language ("@PJL DINQUIRE LANG", on Standard TCP/IP ports read by
// SNMP instead). The reply parser stores what the printer answers in the
// port record; a query waits for it in ten rounds 300 ms apart and keeps a
// status the application reads back under its own name.
#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "requests/lm_requests.h"

namespace {

constexpr DWORD kPqDone = 0;
constexpr DWORD kPqNotPossible = 1;
constexpr DWORD kPqNotResponding = 1167;
constexpr DWORD kPqNoAnswer = 1906;
constexpr DWORD kPqRounds = 10;
constexpr DWORD kPqRoundPauseMs = 300;
constexpr DWORD kPqFlushPauseMs = 3000;

constexpr char kPqServiceTagQuery[] = "\x1B%-12345X@PJL INFO SERVICETAG\r\n\x1B%-12345X";
constexpr char kPqLanguageQuery[] = "\x1B%-12345X@PJL DINQUIRE LANG\r\n\x1B%-12345X";

enum class PqKind { kServiceTag, kLanguage };

void PqClearAnswer(PortRecord* record, PqKind kind) {
  LM_LockEnter(record);
  if (kind == PqKind::kServiceTag) {
    std::memset(record->serviceTag, 0, sizeof record->serviceTag);
  } else {
    record->displayLang = 0;
  }
  LM_LockLeave(record);
}

BOOL PqAnswered(PortRecord* record, PqKind kind) {
  LM_LockEnter(record);
  const BOOL answered = kind == PqKind::kServiceTag ? record->serviceTag[0] != 0 : record->displayLang != 0;
  LM_LockLeave(record);
  return answered;
}

// Sends the query with what the port still holds in front of it; FALSE when
// it did not all go out, even after one more try 3,000 ms later.
BOOL PqSend(PortRecord* record, PqKind kind) {
  const char* query = kind == PqKind::kServiceTag ? kPqServiceTagQuery : kPqLanguageQuery;
  const DWORD length =
      static_cast<DWORD>(kind == PqKind::kServiceTag ? sizeof kPqServiceTagQuery : sizeof kPqLanguageQuery) - 1;
  DWORD written = 0;
  LM_BidiWrite(record, reinterpret_cast<const BYTE*>(query), length, &written, TRUE, FALSE);
  if (record->pendingLength == 0 && written == length) return TRUE;
  if (written > 0) {
    Sleep(kPqFlushPauseMs);
    LM_BidiWrite(record, nullptr, 0, &written, TRUE, FALSE);
    if (record->pendingLength == 0) return TRUE;
  }
  // What could not be sent is not kept for a later write.
  LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
  return FALSE;
}

// Asks over the port and waits for the answer; the query's status.
DWORD PqAskOverPort(PortRecord* record, PqKind kind) {
  BOOL opened = FALSE;
  if (!LM_OpenDocumentIfClosed(record, &opened)) return kPqNotPossible;
  if (opened && !(record->kind & LM_KIND_USB)) LM_SetPlainReadTimeouts(record);
  LM_DrainReplies(FALSE, record);
  // The parser also stores the answer as the application's status variable.
  record->statusRequest = 1;
  DWORD status = kPqNoAnswer;
  if (PqSend(record, kind)) {
    for (DWORD round = 0; round < kPqRounds; ++round) {
      if (!LM_ReadReplies(record, TRUE)) break;
      if (PqAnswered(record, kind)) {
        status = kPqDone;
        break;
      }
      if (round + 1 < kPqRounds) Sleep(kPqRoundPauseMs);
    }
  }
  LM_EndDocumentIfOpened(record, opened);
  return status;
}

DWORD PqRun(PortRecord* record, PqKind kind) {
  PqClearAnswer(record, kind);
  if (!(record->kind & LM_KIND_BIDI) || record->statusValues == nullptr) return kPqNotPossible;
  if ((record->state & LM_STATE_JOB_RUNNING) || !LM_JobQueueEmpty(record)) return kPqNoAnswer;
  const BOOL owned = LM_WaitBusy(record);
  if (!owned && !(record->kind & LM_KIND_SHARE)) return kPqNotPossible;
  DWORD status = kPqDone;
  LM_RefreshDeviceInfo(record);
  if (record->state & LM_STATE_NOT_RESPONDING) {
    status = kPqNotResponding;
  } else if (kind == PqKind::kLanguage && (record->kind & LM_KIND_TCPIP)) {
    LM_ReadPanelLanguageNet(record);
    status = record->displayLangStatus;
  } else {
    status = PqAskOverPort(record, kind);
  }
  if (owned) LM_ReleaseBusy(record);
  return status;
}

// Copies the answer, or zeros in its place when the query failed: at most
// `size` bytes of the 8-byte tag (cut and terminated) or of the 4-byte
// language word.
void PqCopyAnswer(PortRecord* record, PqKind kind, DWORD status, LPBYTE out, DWORD size) {
  BYTE answer[sizeof record->serviceTag] = {};
  DWORD bytes = sizeof(DWORD);
  LM_LockEnter(record);
  if (kind == PqKind::kServiceTag) {
    bytes = sizeof record->serviceTag;
    if (status == kPqDone) std::memcpy(answer, record->serviceTag, sizeof record->serviceTag);
  } else if (status == kPqDone) {
    const DWORD language = record->displayLang;
    std::memcpy(answer, &language, sizeof language);
  }
  LM_LockLeave(record);
  const DWORD n = size < bytes ? size : bytes;
  std::memcpy(out, answer, n);
  if (kind == PqKind::kServiceTag && n > 0) out[n - 1] = 0;
}

}  // namespace

DWORD LM_QueryServiceTag(PortRecord* record, LPBYTE out, DWORD size) {
  const DWORD status = PqRun(record, PqKind::kServiceTag);
  record->serviceTagStatus = status;
  PqCopyAnswer(record, PqKind::kServiceTag, status, out, size);
  return status;
}

DWORD LM_QueryDisplayLanguage(PortRecord* record, LPBYTE out, DWORD size) {
  const DWORD status = PqRun(record, PqKind::kLanguage);
  record->displayLangStatus = status;
  PqCopyAnswer(record, PqKind::kLanguage, status, out, size);
  return status;
}
