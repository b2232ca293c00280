// Publishing status variables to the status-monitor application: every dirty
// value goes to the printers of the port its push class names, and a printer
// newly linked gets every value at once.
#include <cstring>

#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

// Bits of PrinterStatus's state word for which a printer of another model
// still sees the real value: when publishing, and in the initial push.
constexpr DWORD kRealStateWhenPublishing = 0x11F00u;
constexpr DWORD kRealStateInitially = 0xF00u;

const PrinterStatusValue kNeutralStatus{0, LM_PS_OTHER_MODEL, 0};

BOOL CanPush(const PrinterNode* node) {
  return node->manager != nullptr && node->entry.updatePrinterStatusA != nullptr;
}

BOOL Push(PrinterNode* node, const StatusVariable* row, const BYTE* data, INT size) {
  return node->entry.updatePrinterStatusA(node->manager, row->name, data, static_cast<DWORD>(size)) == 0;
}

// A class-8 value's second word; a value shorter than two words has none.
DWORD SecondWord(const BYTE* data, INT size) {
  if (size < 8) return 0;
  DWORD word = 0;
  std::memcpy(&word, data + 4, sizeof(word));
  return word;
}

// What a printer of a class-8 row receives: the value itself, or the neutral
// value at the row's size for a printer of another model whose value shows
// none of `realBits` in its second word.
const BYTE* ClassEightData(const PortRecord* record, const PrinterNode* node, const BYTE* data, INT size,
                           DWORD realBits, BYTE* neutral) {
  if (LM_NodeSharesPortModel(node, record) || (SecondWord(data, size) & realBits) != 0) return data;
  std::memset(neutral, 0, static_cast<SIZE_T>(size));
  std::memcpy(neutral, &kNeutralStatus, size < 12 ? static_cast<SIZE_T>(size) : sizeof(kNeutralStatus));
  return neutral;
}

// Classes 1, 8 and 9: every printer of the port (class 9 only those of the
// port's model). A printer without manager or update entry fails the push but
// does not end it, so the others still receive the value.
BOOL PushToEveryPrinter(PortRecord* record, const StatusVariable* row, const BYTE* data, INT size) {
  BYTE* neutral = nullptr;
  if (row->pushClass == LM_PUSH_ALL_NEUTRAL) {
    neutral = static_cast<BYTE*>(LM_Alloc(static_cast<SIZE_T>(size)));
    if (neutral == nullptr) return FALSE;
  }
  BOOL ok = TRUE;
  for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) {
    if (row->pushClass == LM_PUSH_SAME_MODEL && !LM_NodeSharesPortModel(node, record)) continue;
    if (node->flags & LM_NODE_NO_BIDI) continue;
    if (!CanPush(node)) {
      ok = FALSE;
      continue;
    }
    const BYTE* sent = neutral != nullptr
                           ? ClassEightData(record, node, data, size, kRealStateWhenPublishing, neutral)
                           : data;
    if (!Push(node, row, sent, size)) ok = FALSE;
  }
  LM_Free(neutral);
  return ok;
}

// Class 5: each printer with a queued job, once. A job without printer fails
// the push; a printer that could not be reached is simply not marked.
BOOL PushToQueuedPrinters(PortRecord* record, const StatusVariable* row, const BYTE* data, INT size) {
  BOOL ok = TRUE;
  for (JobEntry* job = record->queueHead; job != nullptr; job = job->next) {
    PrinterNode* node = job->node;
    if (node == nullptr) {
      ok = FALSE;
      continue;
    }
    if (node->queuedPushDone) continue;
    if (node->flags & LM_NODE_NO_BIDI) {
      node->queuedPushDone = 1;
    } else if (CanPush(node) && Push(node, row, data, size)) {
      node->queuedPushDone = 1;
    }
  }
  for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) node->queuedPushDone = 0;
  return ok;
}

// Class 6: the printer of the job under way.
BOOL PushToCurrentPrinter(PortRecord* record, const StatusVariable* row, const BYTE* data, INT size) {
  PrinterNode* node = record->currentNode;
  if (node == nullptr || !CanPush(node)) return FALSE;
  return (node->flags & LM_NODE_NO_BIDI) != 0 || Push(node, row, data, size);
}

}  // namespace

BOOL LM_PushVariable(PortRecord* record, const StatusVariable* row, const BYTE* data, INT size) {
  switch (row->pushClass) {
    case LM_PUSH_ALL:
    case LM_PUSH_ALL_NEUTRAL:
    case LM_PUSH_SAME_MODEL:
      return PushToEveryPrinter(record, row, data, size);
    case LM_PUSH_QUEUED:
      return PushToQueuedPrinters(record, row, data, size);
    case LM_PUSH_CURRENT:
      return PushToCurrentPrinter(record, row, data, size);
    case LM_PUSH_JOB_RECORD:
      return record->pushJobRecord != nullptr &&
             record->pushJobRecord(record, const_cast<StatusVariable*>(row), size) == 1;
    default:
      return FALSE;  // class 0 reaches nobody
  }
}

INT LM_PublishVariables(PortRecord* record) {
  if (record == nullptr || record->statusValues == nullptr) return 0;
  LM_LockEnter(record);
  INT pushed = 0;
  for (StatusVariable* row = record->statusValues; row->name != nullptr; ++row) {
    if (!row->dirty || row->data == nullptr) continue;
    const INT size = LM_VariableSize(row);
    if (size <= 0 || !LM_PushVariable(record, row, row->data, size)) continue;
    row->dirty = 0;
    ++pushed;
    if (!(row->flags & LM_VAR_KEEP)) {
      LM_Free(row->data);
      row->data = nullptr;
    }
  }
  LM_LockLeave(record);
  return pushed;
}

INT LM_PushAllToPrinter(PortRecord* record, PrinterNode* printer) {
  if (record == nullptr || record->statusValues == nullptr || printer == nullptr) return -1;
  if (!CanPush(printer)) return 0;
  LM_LockEnter(record);
  INT pushed = 0;
  BYTE neutral[sizeof(PrinterStatusValue)];
  for (StatusVariable* row = record->statusValues; row->name != nullptr; ++row) {
    if (!(row->flags & LM_VAR_INITIAL_PUSH) || row->data == nullptr) continue;
    if (std::strcmp(row->name, "SpooledFileInfo") == 0) continue;
    const INT size = LM_VariableSize(row);
    if (size <= 0) continue;
    const BYTE* data = row->data;
    switch (row->pushClass) {
      case LM_PUSH_ALL:
      case LM_PUSH_CURRENT:
        break;
      case LM_PUSH_ALL_NEUTRAL:
        // Class-8 rows are the status words: never longer than the neutral value.
        if (size > static_cast<INT>(sizeof(neutral))) continue;
        data = ClassEightData(record, printer, data, size, kRealStateInitially, neutral);
        break;
      case LM_PUSH_SAME_MODEL:
        if (!LM_NodeSharesPortModel(printer, record)) continue;
        break;
      default:
        continue;
    }
    if (Push(printer, row, data, size)) ++pushed;
  }
  LM_LockLeave(record);
  return pushed;
}
