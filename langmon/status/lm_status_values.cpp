// The status values the monitor's spine keeps for a port and its jobs:
// PrinterStatus, PrinterExtStatus, JobStatus, SendingJobInfo, PrinterQueue,
// the error values and the panel values, with their reset rules and the
// spooler job checks. Every change runs under the port lock.
#include <cstring>
#include <initializer_list>

#include "lm_helpers.h"
#include "lm_model_table.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kGetJobFailurePauseMs = 120;
constexpr DWORD kLowExtStatusBits = 0x7u;
constexpr DWORD kExtStatusOpen = 1;
constexpr DWORD kExtStatusBidi = 6;
constexpr DWORD kLastWord = 0xFFFFFFFFu;  // -1 as a value's first word

// SendingJobInfo: the document name, the owner name and the job id.
constexpr DWORD kSendingSize = 292;
// The block is laid out as 256 bytes of document name, 32 bytes of owner name and the 4-byte job
// id at 288, which adds up to 292.
constexpr DWORD kSendingDocument = 0;
constexpr DWORD kSendingDocumentBytes = 256;  // 255 and a zero
constexpr DWORD kSendingOwner = 256;
constexpr DWORD kSendingOwnerBytes = 32;  // 31 and a zero
constexpr DWORD kSendingJobId = 288;

// The error values, their masks over the three PrinterStatus words; each
// resets to all bytes 0xFF.
struct ErrorValueRow {
  LPCSTR name;
  PrinterStatusValue mask;
};
// A value is left as it is while one of its mask bits is set in the current PrinterStatus: with
// 0x10000 among the conditions, ErrPaperJam keeps its content. The values here must fit the 8-byte
// reset buffer in LM_ResetErrorValues; ErrNoPaper2 fills it completely.
constexpr ErrorValueRow kErrorValues[] = {
    {"ErrPaperJam", {0, 0x8, 0x10000}},
    {"ErrPaperSizeError", {0, 0, 0x40000}},
    {"ErrNoPaper2", {0, 0, 0x4840000}},
    {"ErrCoverOpen", {0, 0, 0x8000}},
    {"ErrHWError", {0, 0x80, 0}},
    {"ErrHWErrorDetail", {0, 0x80, 0}},
    {"ErrSupplies", {0, 0x80000000, 0x26002}},
    {"ErrBinError", {0, 0x40004010, 0}},
    {"ErrPeriodicChange", {0, 0, 0x80800}},
};

BOOL NameIs(LPCSTR name, LPCSTR other) {
  return std::strcmp(name, other) == 0;
}

// Values the printer itself reports; they stand while its status is valid.
BOOL PrinterReportsIt(LPCSTR name) {
  return NameIs(name, "ErrSupplies") || NameIs(name, "ErrPeriodicChange") || NameIs(name, "ErrHWError") ||
         NameIs(name, "ErrHWErrorDetail");
}

StatusVariable* Find(PortRecord* record, LPCSTR name, BOOL allocate) {
  return LM_FindVariable(name, record->statusValues, record, allocate);
}

BOOL MasksMeet(const PrinterStatusValue& mask, const PrinterStatusValue& value) {
  return (mask.bits & value.bits) != 0 || (mask.state & value.state) != 0 ||
         (mask.conditions & value.conditions) != 0;
}

constexpr DWORD kZeroQueue = 0;

// Stores a value of the row's size; TRUE when the row exists.
BOOL StoreMarked(PortRecord* record, LPCSTR name, const void* value, BOOL mark) {
  // The row is given a zero-filled value first if it had none. With mark it becomes dirty even
  // when the stored bytes did not change, so an unchanged value is offered for publishing again.
  StatusVariable* row = Find(record, name, TRUE);
  if (row == nullptr) return FALSE;
  LM_StoreValue(row, value, FALSE);
  if (mark) row->dirty = 1;
  return TRUE;
}

// A 32-bit value; with `publish` marked and published.
void SetDwordValue(PortRecord* record, LPCSTR name, DWORD value, BOOL publish) {
  // The publishing functions below take this lock and then call others that take it again, so it
  // has to be re-enterable by the thread that owns it.
  LM_LockEnter(record);
  StoreMarked(record, name, &value, publish);
  if (publish) LM_PublishVariables(record);
  LM_LockLeave(record);
}

void StorePrinterStatus(PortRecord* record, const PrinterStatusValue& value, BOOL mark) {
  StoreMarked(record, "PrinterStatus", &value, mark);
}

// Sets a value's first 32-bit word to -1.
BOOL SetFirstWordUnknown(StatusVariable* row) {
  // The size test also turns away a list without a value, whose size is -1. The word is written
  // directly, not through LM_StoreValue, so the row becomes dirty even if it already held -1;
  // bytes after the first word stay as they were.
  if (row->data == nullptr || LM_VariableSize(row) < 4) return FALSE;
  std::memcpy(row->data, &kLastWord, sizeof(kLastWord));
  row->dirty = 1;
  return TRUE;
}

// The PrinterBinConfig value of a printer whose status is not known: five
// trays, the first 2001, 2001, 0xFFFF, 255, then n, 3, 9, 249.
void BinConfigReset(BYTE out[64]) {
  std::memset(out, 0, 64);
  const DWORD count = 5;
  std::memcpy(out, &count, sizeof(count));
  for (WORD n = 0; n < 5; ++n) {
    // Entries start after the 4-byte count, 12 bytes apart, so five of them end exactly at byte
    // 64. The entry for n = 2 starts at byte 28 and holds the words 2, 3 and 9, then the byte 249;
    // its last five bytes stay zero.
    BYTE* entry = out + 4 + n * 12;
    const WORD fields[3] = {static_cast<WORD>(n == 0 ? 2001 : n), static_cast<WORD>(n == 0 ? 2001 : 3),
                            static_cast<WORD>(n == 0 ? 0xFFFF : 9)};
    std::memcpy(entry, fields, sizeof(fields));
    entry[6] = n == 0 ? 255 : 249;
  }
}

// Replaces a panel value that has one by a fresh one; TRUE when replaced.
BOOL ReplacePanelValue(PortRecord* record, LPCSTR name, const BYTE* fresh) {
  // The lookup does not allocate, so a panel value that was never received is not made up. The
  // forced store makes the result TRUE even when the fresh bytes equal the old ones.
  StatusVariable* row = Find(record, name, FALSE);
  if (row == nullptr || row->data == nullptr) return FALSE;
  if (!LM_StoreValue(row, fresh, TRUE)) return FALSE;
  row->dirty = 1;
  return TRUE;
}

PrinterNode* CurrentPrinter(PortRecord* record) {
  return record->currentNode;
}

// Opens the current printer's spooler handle when the node has none yet,
// after waiting for whoever is opening it.
HANDLE CurrentPrinterHandle(PortRecord* record) {
  PrinterNode* node = CurrentPrinter(record);
  if (node == nullptr) return nullptr;
  // The wait is bounded and its result is not examined; what decides the next step is whether the
  // node has a handle by then. A handle opened here is kept in the node, so later calls reuse it.
  // The result is null without a current printer, without a printer name or when opening fails.
  if (node->printerReady != nullptr) WaitForSingleObject(node->printerReady, LM_BUSY_WAIT_MS);
  if (node->printer == nullptr && node->printerName != nullptr) {
    HANDLE printer = nullptr;
    if (OpenPrinterW(node->printerName, &printer, nullptr)) node->printer = printer;
  }
  return node->printer;
}

// The job's names and id as SendingJobInfo carries them; `job` may be null.
void FillSendingJobInfo(PortRecord* record, const JOB_INFO_1W* job, BYTE* block) {
  // Without a usable job the port is flagged as having an unknown one. The flag is only set here,
  // not cleared, and with a null job the names stay as the caller zeroed them.
  if (job == nullptr || job->JobId == 0) record->state |= LM_STATE_JOB_UNKNOWN;
  if (job != nullptr) {
    LM_WideToAnsiBounded(job->pDocument, reinterpret_cast<char*>(block + kSendingDocument),
                         kSendingDocumentBytes);
    LM_WideToAnsiBounded(job->pUserName, reinterpret_cast<char*>(block + kSendingOwner), kSendingOwnerBytes);
  }
}

}  // namespace

BOOL LM_ReadPrinterStatus(PortRecord* record, PrinterStatusValue* value) {
  *value = PrinterStatusValue{0, 0, 0};
  // Reading does not allocate a value, and the output was zeroed first, so callers that ignore the
  // result work with three zero words.
  const StatusVariable* row = Find(record, "PrinterStatus", FALSE);
  if (row == nullptr || row->data == nullptr || LM_VariableSize(row) < static_cast<INT>(sizeof(*value)))
    return FALSE;
  std::memcpy(value, row->data, sizeof(*value));
  return TRUE;
}

// A port without a stored PrinterStatus reads as zeros, which does not count as not responding.
// Such a port is therefore valid as long as its state flag is clear and its model mask meets the
// monitor's own models.
BOOL LM_HasValidStatus(PortRecord* record) {
  PrinterStatusValue value{};
  LM_ReadPrinterStatus(record, &value);
  return !(record->state & LM_STATE_NOT_RESPONDING) && !(value.state & LM_PS_NOT_RESPONDING) &&
         LM_ModelMaskIntersects(record->modelMaskLow, record->modelMaskHigh, LM_OWN_MODEL_LOW,
                                LM_OWN_MODEL_HIGH);
}

void LM_SetPrinterStatusIdle(PortRecord* record, BOOL publish) {
  LM_LockEnter(record);
  const DWORD state = (record->kind & LM_KIND_BIDI) ? LM_PS_BIDI_IDLE : LM_PS_PORT_OPEN;
  // All three words are replaced, so the condition bits, including the job-active bit, are dropped
  // as well. The store has to come before the publishing calls, since LM_PublishPortStatus reads
  // the value back from the row.
  StorePrinterStatus(record, PrinterStatusValue{0, state, 0}, publish);
  if (publish) {
    LM_PublishVariables(record);
    LM_PublishPortStatus(record);
  }
  LM_LockLeave(record);
}

void LM_ResetErrorValues(PortRecord* record, BOOL publish) {
  LM_LockEnter(record);
  // Validity and status are taken once, before the loop, so the caller must have stored the new
  // PrinterStatus already; the whole reset is decided by it.
  const BOOL valid = LM_HasValidStatus(record);
  PrinterStatusValue status{};
  LM_ReadPrinterStatus(record, &status);
  for (const ErrorValueRow& error : kErrorValues) {
    StatusVariable* row = Find(record, error.name, TRUE);
    if (row == nullptr) continue;
    if (valid && PrinterReportsIt(error.name)) continue;
    const BOOL coverOpen = NameIs(error.name, "ErrCoverOpen");
    const INT size = LM_VariableSize(row);
    // ErrCoverOpen is kept out of the 0xFF fill and changes only through the unknown-status step
    // below. The other values are filled only when no bit of their mask is set, and become dirty
    // only if the bytes really changed.
    if (!coverOpen && !MasksMeet(error.mask, status) && size > 0) {
      BYTE reset[8];
      std::memset(reset, 0xFF, sizeof(reset));
      if (size <= static_cast<INT>(sizeof(reset)) && LM_StoreValue(row, reset, FALSE) && publish)
        row->dirty = 1;
    }
    // Without a valid status these two values get -1 whatever the masks say. That also turns
    // publishing on for a caller that passed FALSE, and for the rows still to come in the loop.
    if (!valid && (coverOpen || NameIs(error.name, "ErrSupplies")) && SetFirstWordUnknown(row))
      publish = TRUE;
  }
  if (publish) LM_PublishVariables(record);
  LM_LockLeave(record);
}

void LM_ResetPanelValues(PortRecord* record, BOOL publish) {
  LM_LockEnter(record);
  if (!LM_HasValidStatus(record)) {
    BOOL marked = FALSE;
    // These three are created if missing and then set to -1, while the display texts and the tray
    // list further down are replaced only where a value already exists.
    for (LPCSTR name : {"IconState", "TonerRemain", "CRURemain"}) {
      StatusVariable* row = Find(record, name, TRUE);
      if (row != nullptr && SetFirstWordUnknown(row)) marked = TRUE;
    }
    // One buffer serves both displays: PrinterDisplay2 takes all 260 bytes, PrinterDisplay the
    // first 132.
    BYTE zeros[260] = {};
    BYTE bins[64];
    BinConfigReset(bins);
    if (ReplacePanelValue(record, "PrinterDisplay2", zeros)) marked = TRUE;
    if (ReplacePanelValue(record, "PrinterDisplay", zeros)) marked = TRUE;
    if (ReplacePanelValue(record, "PrinterBinConfig", bins)) marked = TRUE;
    // Without publish the rows stay dirty, so the new values are still waiting for a later
    // publishing call.
    if (marked && publish) LM_PublishVariables(record);
  }
  LM_LockLeave(record);
}

// The zero is stored without marking the row, so this call by itself sends nothing to the status
// application.
void LM_ClearJobStatus(PortRecord* record) {
  SetDwordValue(record, "JobStatus", 0, FALSE);
}

void LM_SetSendingJobInfo(PortRecord* record, BOOL fill) {
  LM_LockEnter(record);
  StatusVariable* row = Find(record, "SendingJobInfo", TRUE);
  if (row != nullptr) {
    BYTE block[kSendingSize] = {};
    if (fill) {
      LPBYTE answer = LM_QueryJob(CurrentPrinterHandle(record), record->jobId, kGetJobFailurePauseMs);
      JOB_INFO_1W job{};
      // Only the structure is copied. Its name pointers still lead into the answer block, so the
      // answer may be freed only after FillSendingJobInfo has converted the names.
      if (answer != nullptr) std::memcpy(&job, answer, sizeof(job));
      FillSendingJobInfo(record, answer != nullptr ? &job : nullptr, block);
      LM_Free(answer);
      row->flags = (row->flags | LM_VAR_KEEP) & ~LM_VAR_JOB_ENDED;
    } else {
      // Without fill the names go out empty and the row is flagged as belonging to an ended job; a
      // later call with fill takes that flag back.
      row->flags = (row->flags & ~LM_VAR_KEEP) | LM_VAR_JOB_ENDED;
    }
    // The job id comes from the port record in both cases, so an ended job or one the spooler no
    // longer answers for can still be identified by the receiver.
    std::memcpy(block + kSendingJobId, &record->jobId, sizeof(DWORD));
    LM_StoreValue(row, block, TRUE);
    row->dirty = 1;
    LM_PublishVariables(record);
  }
  LM_LockLeave(record);
}

BOOL LM_SetJobActiveBit(PortRecord* record, BOOL set) {
  LM_LockEnter(record);
  BOOL changed = FALSE;
  StatusVariable* row = Find(record, "PrinterStatus", TRUE);
  if (row != nullptr) {
    PrinterStatusValue value{};
    // The allocating lookup guarantees 12 bytes of data here, zeros if no status was stored
    // before.
    std::memcpy(&value, row->data, sizeof(value));
    if (set) {
      value.conditions |= LM_PS_JOB_ACTIVE;
    } else {
      value.conditions &= ~LM_PS_JOB_ACTIVE;
    }
    // An unchanged value is not stored, so setting the bit twice publishes once and returns FALSE
    // the second time.
    if (LM_StoreValue(row, &value, FALSE)) {
      row->dirty = 1;
      LM_PublishVariables(record);
      LM_PublishPortStatus(record);
      changed = TRUE;
    }
  }
  LM_LockLeave(record);
  return changed;
}

BOOL LM_UpdateJobStatusBits(PortRecord* record, DWORD bits, BOOL set) {
  LM_LockEnter(record);
  BOOL changed = FALSE;
  PrinterNode* node = CurrentPrinter(record);
  StatusVariable* row = Find(record, "JobStatus", TRUE);
  if (node != nullptr && node->manager != nullptr && node->entry.getPrinterStatusA != nullptr &&
      row != nullptr) {
    // The application's value is the one to change: the monitor's own stays.
    DWORD current = 0, size = 0;
    // A result of 0 means the value was read. If the application cannot supply its value, nothing
    // is pushed, because the other bits to preserve are unknown.
    if (node->entry.getPrinterStatusA(node->manager, "JobStatus", &current, sizeof(current), &size) == 0) {
      // Only the given bits move: clearing 0x4 in 0x5 gives 0x1, and clearing it again changes
      // nothing and pushes nothing.
      const DWORD next = set ? (current | bits) : (current & ~bits);
      if (next != current) {
        LM_PushVariable(record, row, reinterpret_cast<const BYTE*>(&next), sizeof(next));
        changed = TRUE;
      }
    }
  }
  LM_LockLeave(record);
  return changed;
}

void LM_SetPrinterExtStatus(PortRecord* record) {
  LM_LockEnter(record);
  StatusVariable* row = Find(record, "PrinterExtStatus", TRUE);
  if (row != nullptr) {
    DWORD value = 0;
    std::memcpy(&value, row->data, sizeof(value));
    // An open port gets 1, or 1 + 6 = 7 when it is also bidirectional, and any higher bits are
    // dropped. For a port that is not open, kind is zeroed first, so the bidirectional test below
    // fails and only the three low bits are cleared: 0x17 becomes 0x10.
    if (record->kind & LM_KIND_OPEN) {
      value = kExtStatusOpen;
    } else {
      record->kind = 0;
      value &= ~kLowExtStatusBits;
    }
    if (record->kind & LM_KIND_BIDI) value += kExtStatusBidi;
    LM_StoreValue(row, &value, FALSE);
    // With no printer on the port the value is stored but neither marked nor published.
    if (record->nodes != nullptr) {
      row->dirty = 1;
      LM_PublishVariables(record);
      LM_PublishPortStatus(record);
    }
  }
  LM_LockLeave(record);
}

// TRUE means that the spooler answered for the job, not that the job is paused. The handle is
// taken as the node holds it and is not opened here.
BOOL LM_CheckJobPaused(PortRecord* record) {
  LPBYTE answer = LM_QueryJob(CurrentPrinter(record) != nullptr ? CurrentPrinter(record)->printer : nullptr,
                              record->jobId, 0);
  if (answer == nullptr) return FALSE;
  JOB_INFO_1W job;
  std::memcpy(&job, answer, sizeof(job));
  // The answer can go now because only the Status number is used from the copy; its string
  // pointers must not be followed after this.
  LM_Free(answer);
  const BOOL paused = (job.Status & JOB_STATUS_PAUSED) && (record->state & LM_STATE_JOB_RUNNING);
  // The bit is updated in both directions, so a resumed job, or one the port is not running, has
  // its paused bit cleared.
  LM_UpdateJobStatusBits(record, LM_JS_PAUSED, paused);
  return TRUE;
}

BOOL LM_JobExists(PortRecord* record) {
  LPBYTE answer = LM_QueryJob(CurrentPrinter(record) != nullptr ? CurrentPrinter(record)->printer : nullptr,
                              record->jobId, 0);
  LM_Free(answer);
  // The freed pointer is only compared with null; the block itself is not read.
  return answer != nullptr;
}

void LM_PublishNotResponding(PortRecord* record) {
  LM_LockEnter(record);
  PrinterStatusValue value{};
  // The old value must be read before the store below overwrites it, or the job-active bit would
  // be lost.
  LM_ReadPrinterStatus(record, &value);
  StorePrinterStatus(record, PrinterStatusValue{0, LM_PS_NOT_RESPONDING, value.conditions & LM_PS_JOB_ACTIVE},
                     TRUE);
  LM_PublishVariables(record);
  // Both resets look at the stored PrinterStatus. Since it now says not responding, they take the
  // path for an unknown status and set values such as TonerRemain to -1; running them before the
  // store could leave the printer's last values standing.
  LM_ResetErrorValues(record, TRUE);
  LM_ResetPanelValues(record, TRUE);
  LM_PublishPortStatus(record);
  LM_LockLeave(record);
}

// ---- The status values over a port's life -----------------------------------

BOOL LM_CreateStatusValues(PortRecord* record) {
  record->statusValues = LM_CopyStatusTable();
  return record->statusValues != nullptr;
}

void LM_InitStatusValues(PortRecord* record) {
  LM_ResetErrorValues(record, TRUE);
  LM_ResetPanelValues(record, TRUE);
  LM_ClearJobStatus(record);
}

void LM_FreeStatusValues(PortRecord* record) {
  LM_FreeStatusTable(record->statusValues);
  // With the pointer null, later lookups find no row, so the functions above skip their work
  // instead of touching the freed table.
  record->statusValues = nullptr;
}

void LM_PublishPortClosed(PortRecord* record) {
  LM_LockEnter(record);
  // Nothing of the previous status is carried over, not even the job-active bit, and the resets
  // that follow already see the closed state.
  StorePrinterStatus(record, PrinterStatusValue{0, LM_PS_PORT_CLOSED, 0}, TRUE);
  LM_PublishVariables(record);
  LM_ResetErrorValues(record, TRUE);
  LM_ResetPanelValues(record, TRUE);
  LM_LockLeave(record);
}

void LM_PublishQueueEmpty(PortRecord* record) {
  LM_PublishQueueEmptyAfter(record, 0);
}

void LM_PublishQueueEmptyAfter(PortRecord* record, DWORD pauseMs) {
  LM_LockEnter(record);
  StoreMarked(record, "PrinterQueue", &kZeroQueue, TRUE);
  // The port lock is held during the pause, so the stored zero cannot be replaced by another
  // thread that takes the lock before it is published; such threads wait for the whole pause.
  if (pauseMs != 0) Sleep(pauseMs);
  LM_PublishVariables(record);
  LM_LockLeave(record);
}
