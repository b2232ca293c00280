// The printing-job records: the printer's start, name, page and end reports
// of a job become PrintingJobInfo2 for the job's printer, and a job the
// printer has finished is released to the spooler. Records of jobs that
// start while another prints wait in the port's record queue.
#include <cstring>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kPjNamePauseMs = 100;   // after a job's end record is named
constexpr DWORD kPjEndPushPauseMs = 150;  // before an end is pushed, and before the next record
constexpr DWORD kPjShortestJobName = 10;
constexpr INT kPjNoManager = -19;

StatusVariable* PjPrintingRow(PortRecord* record) {
  return LM_FindVariableNoAlloc("PrintingJobInfo2", record->statusValues, record);
}

DWORD PjReadField(const BYTE* value, DWORD at) {
  DWORD field = 0;
  std::memcpy(&field, value + at, sizeof field);
  return field;
}

void PjWriteField(BYTE* value, DWORD at, DWORD field) {
  std::memcpy(value + at, &field, sizeof field);
}

// The row's size when its value holds a job number and pages.
DWORD PjRecordSize(const StatusVariable* row) {
  const INT size = LM_VariableSize(row);
  return size >= static_cast<INT>(LM_JOB_PAGES_AT + 4) ? static_cast<DWORD>(size) : 0;
}

// A new zero-filled scratch record of the row's size, replacing the old one.
BOOL PjNewScratch(PjlReplyState* state, DWORD size, DWORD flags) {
  auto* value = static_cast<LPBYTE>(LM_Alloc(size));
  if (value == nullptr) return FALSE;
  LM_Free(state->scratch);
  state->scratch = value;
  state->scratchSize = size;
  state->scratchFlags = flags;
  return TRUE;
}

LPBYTE PjTakeScratch(PjlReplyState* state) {
  LPBYTE value = state->scratch;
  state->scratch = nullptr;
  state->scratchSize = 0;
  return value;
}

LPBYTE PjCopyRecord(const BYTE* value, DWORD size) {
  auto* copy = static_cast<LPBYTE>(LM_Alloc(size));
  if (copy != nullptr) std::memcpy(copy, value, size);
  return copy;
}

void PjFreeNode(PrintedJobNode* node) {
  LM_Free(node->value);
  LM_Free(node);
}

JobEntry* PjFindQueuedJob(PortRecord* record, DWORD jobId) {
  for (JobEntry* entry = record->queueHead; entry != nullptr; entry = entry->next) {
    if (entry->jobId == jobId) return entry;
  }
  return nullptr;
}

BOOL PjCanPushTo(const PrinterNode* node) {
  return node != nullptr && node->manager != nullptr && node->entry.updatePrinterStatusA != nullptr;
}

BOOL PjPushRecord(PrinterNode* node, const StatusVariable* row, const BYTE* value, DWORD size) {
  return node->entry.updatePrinterStatusA(node->manager, row->name, value, size) == 0;
}

// Pushes {job, pages} at the row's size; FALSE without memory or on refusal.
BOOL PjPushJobFields(PrinterNode* node, const StatusVariable* row, DWORD size, DWORD jobId, DWORD pages) {
  auto* value = static_cast<LPBYTE>(LM_Alloc(size));
  if (value == nullptr) return FALSE;
  PjWriteField(value, LM_JOB_NUMBER_AT, jobId);
  PjWriteField(value, LM_JOB_PAGES_AT, pages);
  const BOOL ok = PjPushRecord(node, row, value, size);
  LM_Free(value);
  return ok;
}

// The job is released to the spooler when it heads the queue; on USB ports
// its further entries go with it.
void PjReleaseReportedJob(PortRecord* record, DWORD jobId) {
  if (record->queueHead == nullptr || record->queueHead.load()->jobId != jobId) return;
  LM_PopJobEntry(record);
  if (LM_IsUsbName(record->portName)) {
    while (record->queueHead != nullptr && record->queueHead.load()->jobId == jobId) LM_PopJobEntry(record);
  }
  if (record->queueHead == nullptr) LM_SetJobActiveBit(record, FALSE);
}

// The job that was printing has ended: its record leaves the queue, and the
// next waiting record, if any, becomes the row's value.
void PjAdvanceRecordQueue(PortRecord* record, StatusVariable* row, DWORD size, BOOL pushed) {
  if (PrintedJobNode* first = record->printedJobs) {
    record->printedJobs = first->next;
    PjFreeNode(first);
  }
  PrintedJobNode* next = record->printedJobs;
  LPBYTE copy = next != nullptr && next->value != nullptr ? PjCopyRecord(next->value, size) : nullptr;
  if (copy != nullptr) {
    LM_Free(row->data);
    row->data = copy;
    row->flags = next->flags;
    row->dirty = next->dirty;
    if (pushed) {
      Sleep(kPjEndPushPauseMs);
      const JobEntry* entry = PjFindQueuedJob(record, PjReadField(copy, LM_JOB_NUMBER_AT));
      PrinterNode* node = entry != nullptr ? entry->node : nullptr;
      if (PjCanPushTo(node) && !(node->flags & LM_NODE_NO_BIDI)) PjPushRecord(node, row, copy, size);
    }
    return;
  }
  LM_EmptyPrintedJobs(record);
  LM_Free(row->data);
  row->data = nullptr;
  row->flags = 0;
  row->dirty = 0;
}

}  // namespace

void LM_EmptyPrintedJobs(PortRecord* record) {
  while (PrintedJobNode* node = record->printedJobs) {
    record->printedJobs = node->next;
    PjFreeNode(node);
  }
}

void LM_JobStart(PortRecord* record) {
  PjlReplyState* state = record->replyState;
  if (state == nullptr) return;
  LM_LockEnter(record);
  if (StatusVariable* row = PjPrintingRow(record)) {
    const DWORD size = row->size > 0 ? static_cast<DWORD>(row->size) : 0;
    if (size >= LM_JOB_PAGES_AT + 4)
      PjNewScratch(state, size, (state->scratchFlags & ~LM_JOB_ENDED) | LM_JOB_STARTED | LM_JOB_KEPT);
  }
  LM_LockLeave(record);
}

void LM_JobEnd(PortRecord* record) {
  PjlReplyState* state = record->replyState;
  if (state == nullptr) return;
  record->pageCounter = 0;
  LM_LockEnter(record);
  StatusVariable* row = PjPrintingRow(record);
  if (row != nullptr && row->data != nullptr && PjRecordSize(row) != 0) {
    DWORD flags = row->flags;
    if (const PrintedJobNode* first = record->printedJobs) {
      if (first->value != nullptr)
        flags |= LM_JOB_KEPT;
      else
        flags &= ~LM_JOB_KEPT;
    }
    PjNewScratch(state, PjRecordSize(row), flags | LM_JOB_ENDED);
  }
  LM_LockLeave(record);
}

void LM_JobName(PortRecord* record, DWORD jobNumber) {
  PjlReplyState* state = record->replyState;
  if (state == nullptr) return;
  LM_LockEnter(record);
  StatusVariable* row = PjPrintingRow(record);
  if (row == nullptr || state->scratch == nullptr || state->scratchSize < LM_JOB_PAGES_AT + 4) {
    LM_LockLeave(record);
    return;
  }
  const DWORD size = state->scratchSize;
  const DWORD flags = state->scratchFlags;
  const DWORD runningBits = LM_JOB_STARTED | LM_JOB_ENDED;
  BOOL ended = FALSE;
  PjWriteField(state->scratch, LM_JOB_NUMBER_AT, jobNumber);
  if (row->data != nullptr && (flags & LM_JOB_ENDED)) {
    // The printing job's end: its record replaces the row's value.
    LM_Free(row->data);
    row->data = PjTakeScratch(state);
    row->flags = flags;
    row->dirty = 1;
    record->pageCounter = 0;
    ended = TRUE;
  } else if ((flags & runningBits) != LM_JOB_STARTED || (row->flags & runningBits) != LM_JOB_STARTED) {
    // A job starts with none printing: it alone is in the record queue.
    auto* node = static_cast<PrintedJobNode*>(LM_Alloc(sizeof(PrintedJobNode)));
    LPBYTE copy = node != nullptr ? PjCopyRecord(state->scratch, size) : nullptr;
    if (copy == nullptr) {
      LM_Free(node);
      LM_LockLeave(record);
      return;
    }
    LM_EmptyPrintedJobs(record);
    LM_Free(row->data);
    row->data = PjTakeScratch(state);
    row->flags = flags;
    row->dirty = 1;
    node->value = copy;
    node->flags = flags;
    node->dirty = 1;
    record->printedJobs = node;
    record->pageCounter = 0;
  } else {
    // A second job starts while the first prints: it waits its turn.
    auto* node = static_cast<PrintedJobNode*>(LM_Alloc(sizeof(PrintedJobNode)));
    if (node != nullptr) {
      node->value = PjTakeScratch(state);
      node->flags = flags;
      node->dirty = 1;
      PrintedJobNode** tail = &record->printedJobs;
      while (*tail != nullptr) tail = &(*tail)->next;
      *tail = node;
    }
  }
  LM_LockLeave(record);
  // The pause after a job's end is named holds no lock: the job path and
  // the printer's replies go on meanwhile.
  if (ended) LM_PauseLendingBusy(record, kPjNamePauseMs);
}

void LM_JobPages(PortRecord* record, DWORD pages) {
  LM_LockEnter(record);
  StatusVariable* row = PjPrintingRow(record);
  if (row != nullptr && row->data != nullptr && PjRecordSize(row) != 0) {
    row->dirty = 1;
    DWORD printed = PjReadField(row->data, LM_JOB_PAGES_AT);
    if (printed == 0) record->pageCounter = 0;
    if (pages != record->pageCounter) {
      printed += pages - record->pageCounter;
      record->pageCounter = pages;
      PjWriteField(row->data, LM_JOB_PAGES_AT, printed);
    }
  }
  LM_LockLeave(record);
}

void LM_CatchUpJobs(JobEntry* started, StatusVariable* row, PortRecord* record) {
  const DWORD size = PjRecordSize(row);
  if (size == 0) return;
  BOOL skip = (row->flags & LM_JOB_ENDED) != 0 || (record->queueHead != nullptr && record->queueHead.load()->started);
  PrinterNode* last = nullptr;
  while (record->queueHead != nullptr && record->queueHead != started) {
    JobEntry* earlier = record->queueHead;
    PrinterNode* node = earlier->node;
    if (PjCanPushTo(node)) {
      last = node;
      BOOL reported = TRUE;
      if (!skip && !(node->flags & LM_NODE_NO_BIDI)) reported = PjPushJobFields(node, row, size, earlier->jobId, 0);
      if (reported) {
        PjPushJobFields(node, row, size, 0, 0);
        skip = FALSE;
      }
    }
    LM_PopJobEntry(record);
  }
  if ((row->flags & LM_JOB_ENDED) && last != nullptr) PjPushJobFields(last, row, size, started->jobId, 0);
}

INT LM_PushJobRecord(PortRecord* record, StatusVariable* row, INT size) {
  if (row == nullptr || row->data == nullptr || size < static_cast<INT>(LM_JOB_PAGES_AT + 4)) return 0;
  LM_LockEnter(record);
  const DWORD jobId = PjReadField(row->data, LM_JOB_NUMBER_AT);
  JobEntry* entry = PjFindQueuedJob(record, jobId);
  if (entry == nullptr) {
    LM_LockLeave(record);
    return 0;
  }
  const DWORD bytes = static_cast<DWORD>(size);
  const DWORD flags = row->flags;
  const BOOL started = (flags & LM_JOB_STARTED) != 0;
  const BOOL ended = (flags & LM_JOB_ENDED) != 0;
  if (started && entry != record->queueHead) LM_CatchUpJobs(entry, row, record);
  PrinterNode* node = entry->node;
  if (!PjCanPushTo(node)) {
    // Nothing changes: the record waits, dirty, and the job stays queued
    // until a later report or the end of the job queue releases it.
    LM_LockLeave(record);
    return kPjNoManager;
  }
  if (ended) {
    PjWriteField(row->data, LM_JOB_NUMBER_AT, 0);
    if (started) PjWriteField(row->data, LM_JOB_PAGES_AT, 0);
  }
  if (started && ended) Sleep(kPjEndPushPauseMs);
  const BOOL pushed = (node->flags & LM_NODE_NO_BIDI) || PjPushRecord(node, row, row->data, bytes);
  if (started) entry->started = 1;
  if (ended) {
    row->flags &= ~LM_JOB_ENDED;
    if (started) {
      row->flags &= ~(LM_JOB_STARTED | LM_JOB_ENDED);
      PjAdvanceRecordQueue(record, row, bytes, pushed);
      PjReleaseReportedJob(record, jobId);
    }
  }
  LM_LockLeave(record);
  return 1;
}

JobEntry* LM_FindJobByName(LPCSTR text, PortRecord* record) {
  if (text == nullptr || std::strlen(text) < kPjShortestJobName) return nullptr;
  return LM_FindJobEntryByText(text, LM_ENTRY_FIRST_TEXT | LM_ENTRY_SECOND_TEXT, record);
}
