// The port's job queue: one entry per job from StartDocPort until the
// printer reports it printed or the queue is ended. Each entry remembers the
// printer node that was current when the job started, so its job is marked
// (ejected, deleted) through that printer's own spooler handle.
#include <cstring>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kQueueEndPauseMs = 200;  // between storing PrinterQueue 0 and publishing it

// Marks through the spooler handle of the node the entry kept; an entry without a node or handle
// is skipped, so its job gets no mark.
void MarkEntryEjected(const JobEntry* entry, DWORD times) {
  if (entry->node == nullptr || entry->node->printer == nullptr) return;
  for (DWORD i = 0; i < times; ++i)
    SetJobW(entry->node->printer, entry->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
}

// Unlinks the head entry and frees it.
void FreeHeadEntry(PortRecord* record) {
  JobEntry* head = record->queueHead;
  if (head == nullptr) return;
  record->queueHead = head->next;
  // With a single entry, next is null and both ends become null; without this step the tail would
  // point at freed memory.
  if (record->queueTail == head) record->queueTail = record->queueHead;
  LM_Free(head);
}

// Copies at most LM_ID_CHARS characters and then terminates, so out needs room for one more; a
// null text clears the identifier.
void CopyEntryText(char* out, LPCSTR text) {
  DWORD n = 0;
  while (text != nullptr && n < LM_ID_CHARS && text[n] != 0) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
}

}  // namespace

BOOL LM_JobQueueEmpty(const PortRecord* record) {
  return record->queueHead == nullptr;
}

// Neither next nor the identifiers are set here, so the entry relies on LM_Alloc handing out
// zeroed memory. If the allocation fails, the queue stays as it was.
void LM_AppendJobEntry(PortRecord* record, DWORD jobId) {
  if (record == nullptr) return;
  JobEntry* entry = static_cast<JobEntry*>(LM_Alloc(sizeof(JobEntry)));
  if (entry == nullptr) return;
  entry->jobId = jobId;
  entry->node = record->currentNode;
  LM_LockEnter(record);
  if (record->queueHead == nullptr) {
    record->queueHead = entry;
  } else {
    JobEntry* last = record->queueTail != nullptr ? record->queueTail : record->queueHead.load();
    while (last->next != nullptr) last = last->next;
    last->next = entry;
  }
  record->queueTail = entry;
  LM_LockLeave(record);
}

void LM_PopJobEntry(PortRecord* record) {
  if (record == nullptr || record->queueHead == nullptr) return;
  LM_LockEnter(record);
  MarkEntryEjected(record->queueHead, 1);
  FreeHeadEntry(record);
  LM_LockLeave(record);
}

void LM_SetJobEntryText(LPCSTR text, int which, PortRecord* record) {
  if (record == nullptr || record->queueHead == nullptr) return;
  JobEntry* entry = record->queueTail;
  if (entry == nullptr) {
    entry = record->queueHead;
    while (entry->next != nullptr) entry = entry->next;
  }
  if (which & LM_ENTRY_FIRST_TEXT) CopyEntryText(entry->firstId, text);
  if (which & LM_ENTRY_SECOND_TEXT) CopyEntryText(entry->secondId, text);
}

// Searches from the oldest job, so of two entries with the same identifier the earlier is
// returned. With both bits set in which, either identifier may match. The result points into the
// queue and holds only until that entry is freed.
JobEntry* LM_FindJobEntryByText(LPCSTR text, int which, PortRecord* record) {
  if (text == nullptr || record == nullptr) return nullptr;
  for (JobEntry* entry = record->queueHead; entry != nullptr; entry = entry->next) {
    if ((which & LM_ENTRY_FIRST_TEXT) && lstrcmpA(entry->firstId, text) == 0) return entry;
    if ((which & LM_ENTRY_SECOND_TEXT) && lstrcmpA(entry->secondId, text) == 0) return entry;
  }
  return nullptr;
}

void LM_DropJobQueue(PortRecord* record, BOOL markEjected) {
  LM_LockEnter(record);
  while (record->queueHead != nullptr) {
    // With three jobs queued, the first two get two marks each and the third adds 2 to
    // lastPageCount. Marking precedes freeing because it reads the entry.
    if (markEjected) {
      // A job that wrote nothing is never confirmed by the printer: every job
      // before the last is marked here, the last by the job path's count.
      if (record->queueHead.load()->next != nullptr)
        MarkEntryEjected(record->queueHead, 2);
      else
        record->lastPageCount += 2;
    }
    FreeHeadEntry(record);
  }
  record->queueTail = nullptr;
  LM_LockLeave(record);
}

// Ends the queue but may leave its last entry: a running job stays queued unless its header is
// done and a current node let its sending information be cleared. Returns TRUE only when cancel
// reached such a job past its header, whether or not a printer handle was there to delete it
// through.
BOOL LM_FinishJobQueue(PortRecord* record, BOOL cancel) {
  BOOL deleted = FALSE;
  BOOL sendingCleared = FALSE;
  LM_LockEnter(record);
  const BOOL running = (record->state & LM_STATE_JOB_RUNNING) != 0;
  if (running && (record->state & LM_STATE_HEADER_DONE) && record->queueTail != nullptr) {
    if (cancel) {
      record->state |= LM_STATE_QUEUE_PUBLISHED | LM_STATE_DISCARDING;
      const PrinterNode* node = record->queueTail->node;
      if (node != nullptr && node->printer != nullptr) {
        SetJobW(node->printer, record->queueTail->jobId, 0, nullptr, JOB_CONTROL_DELETE);
        LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, TRUE);
      }
      deleted = TRUE;
    }
    if (record->currentNode != nullptr) {
      LM_SetSendingJobInfo(record, FALSE);
      LM_PublishVariables(record);
      sendingCleared = TRUE;
    }
  }
  LM_PublishQueueEmptyAfter(record, kQueueEndPauseMs);
  // Jobs 5, 6 and 7 queued: 5 and 6 are marked once and freed here, 7 is left to the next step. A
  // null tail drains the whole queue.
  while (record->queueHead != nullptr && record->queueHead != record->queueTail) {
    MarkEntryEjected(record->queueHead, 1);
    FreeHeadEntry(record);
    record->state |= LM_STATE_QUEUE_PUBLISHED;
  }
  // A running job is counted in lastPageCount instead of being marked here; an idle port's last
  // job is marked directly.
  if ((!running || sendingCleared) && record->queueHead != nullptr) {
    if (running)
      ++record->lastPageCount;
    else
      MarkEntryEjected(record->queueHead, 1);
    FreeHeadEntry(record);
    record->queueHead = nullptr;
    record->queueTail = nullptr;
  }
  if (record->queueHead == nullptr) LM_SetJobActiveBit(record, FALSE);
  if (record->portMode & LM_MODE_FLOW_CONTROL) record->bufferChecked = 0;
  LM_LockLeave(record);
  return deleted;
}

// Marks every queued job but frees none, so the entries remain for a later drop or finish.
BOOL LM_FlushJobList(PortRecord* record) {
  LM_LockEnter(record);
  for (const JobEntry* entry = record->queueHead; entry != nullptr; entry = entry->next) MarkEntryEjected(entry, 1);
  BOOL changed = FALSE;
  const DWORD none = 0;
  if (StatusVariable* queue = LM_FindVariable("PrinterQueue", record->statusValues, record, TRUE)) {
    changed = LM_StoreValue(queue, &none, FALSE) != 0;
    queue->dirty = 1;
  }
  StatusVariable* printing = LM_FindVariableNoAlloc("PrintingJobInfo2", record->statusValues, record);
  // Two 4-byte fields from byte 288 end at 296, hence the size check.
  if (printing != nullptr && printing->data != nullptr && LM_VariableSize(printing) >= 296) {
    // The job number at byte 288 and the pages printed at 292; the row's
    // flags carry the job record's: ended, no longer kept.
    DWORD fields[2];
    std::memcpy(fields, printing->data + 288, sizeof(fields));
    // The oldest queued job supplies the number; with an empty queue the stored number is kept.
    if (record->queueHead != nullptr) fields[0] = record->queueHead.load()->jobId;
    fields[1] = 0;
    const DWORD flags = (printing->flags & ~LM_VAR_KEEP) | LM_VAR_JOB_ENDED;
    // Compared before the copy below, since afterwards the difference that triggers publishing
    // would be gone.
    if (std::memcmp(printing->data + 288, fields, sizeof(fields)) != 0 || flags != printing->flags) changed = TRUE;
    std::memcpy(printing->data + 288, fields, sizeof(fields));
    printing->flags = flags;
    printing->dirty = 1;
  }
  if (changed) LM_PublishVariables(record);
  LM_LockLeave(record);
  return TRUE;
}
