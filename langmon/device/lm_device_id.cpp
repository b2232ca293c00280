// The printer's IEEE 1284 device identifier: reading it through the port
// monitor (or by one SNMP get on Standard TCP/IP ports), recognising the
// model, and turning maker, model, command sets and the "STS:" status record
// into status variables and device information.
#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "lm_model_table.h"
#include "network/lm_network.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kIdTries = 3;
constexpr DWORD kIdTryPauseMs = 1000;
constexpr DWORD kIdMaxTrailingBlanks = 256;
constexpr DWORD kIdSnmpBytes = 256;
constexpr DWORD kIdTextChars = 63;   // maker and model values
constexpr DWORD kIdModelChars = 31;  // the port's model text
constexpr DWORD kIdCancelSignalMs = 100;  // the cancelling bit shown before a dead printer's queue ends
constexpr DWORD kIdNetPauseFirstMs = 1000;  // after a network printer's first unanswered identifier request
constexpr DWORD kIdNetPauseMaxMs = 30000;

// One field of the identifier: its start and the position of its ';' (or
// the terminator).
struct IdField {
  LPCSTR start;
  DWORD length;
};

// The next field from *cursor; FALSE at the end of the text.
BOOL IdNextField(LPCSTR* cursor, IdField* field) {
  LPCSTR p = *cursor;
  if (*p == 0) return FALSE;
  DWORD n = 0;
  while (p[n] != 0 && p[n] != ';') ++n;
  field->start = p;
  field->length = n;
  *cursor = p[n] == ';' ? p + n + 1 : p + n;
  return TRUE;
}

// The field's value when it starts with the key, else null; *valueLength
// gets the value's length.
LPCSTR IdValueOf(const IdField& field, LPCSTR key, DWORD* valueLength) {
  const DWORD keyLength = static_cast<DWORD>(std::strlen(key));
  if (field.length < keyLength || std::memcmp(field.start, key, keyLength) != 0) return nullptr;
  *valueLength = field.length - keyLength;
  return field.start + keyLength;
}

// A text value cut to `chars` characters and stored, zero-filled, in the
// row's size when it differs from the stored one; TRUE when stored.
BOOL IdStoreText(PortRecord* record, LPCSTR name, LPCSTR value, DWORD length) {
  StatusVariable* row = LM_FindVariable(name, record->statusValues, record, TRUE);
  if (row == nullptr || row->size <= 0) return FALSE;
  DWORD keep = length < kIdTextChars ? length : kIdTextChars;
  const DWORD rowChars = static_cast<DWORD>(row->size) - 1;  // the stored value stays terminated
  if (keep > rowChars) keep = rowChars;
  BYTE block[kIdTextChars + 1] = {};
  if (static_cast<DWORD>(row->size) > sizeof(block)) return FALSE;
  std::memcpy(block, value, keep);
  if (!LM_StoreValue(row, block, FALSE)) return FALSE;
  row->dirty = 1;
  return TRUE;
}

void IdSetModelText(PortRecord* record, LPCSTR value, DWORD length) {
  std::memset(record->modelText, 0, sizeof(record->modelText));
  std::memcpy(record->modelText, value, length < kIdModelChars ? length : kIdModelChars);
}

// The page-description languages of "CMD:", in ascending order.
void IdStoreEmulations(PortRecord* record, LPCSTR value, DWORD length) {
  struct Keyword {
    LPCSTR text;
    DWORD length;
    DWORD number;
  };
  static constexpr Keyword keywords[] = {{"NPDL", 4, 0}, {"NMPS-C", 6, 5}};
  StatusVariable* row = LM_FindVariable("EmulationInfo", record->statusValues, record, FALSE);
  if (row == nullptr) return;
  auto* list = static_cast<DWORD*>(LM_Alloc((length / 4 + 2) * sizeof(DWORD)));
  if (list == nullptr) return;
  DWORD count = 0;
  for (DWORD i = 0; i < length;) {
    if (value[i] == ',') {
      ++i;
      continue;
    }
    BOOL found = FALSE;
    for (const Keyword& k : keywords) {
      if (length - i >= k.length && std::memcmp(value + i, k.text, k.length) == 0) {
        // Equal numbers keep their order of arrival.
        DWORD at = count;
        while (at > 0 && list[at] > k.number) {
          list[at + 1] = list[at];
          --at;
        }
        list[at + 1] = k.number;
        ++count;
        i += k.length;
        found = TRUE;
        break;
      }
    }
    if (!found) ++i;
  }
  list[0] = count;
  if (LM_StoreValue(row, list, FALSE)) row->dirty = 1;
  LM_Free(list);
}

// Maker and model fields; TRUE when either stored value changed.
BOOL IdParseMakerModel(const IdField& field, PortRecord* record, BOOL modelKey) {
  DWORD length = 0;
  LPCSTR value = nullptr;
  if ((value = IdValueOf(field, "MANUFACTURER:", &length)) != nullptr ||
      (value = IdValueOf(field, "MFG:", &length)) != nullptr) {
    return IdStoreText(record, "PrinterManufacturer", value, length);
  }
  if ((value = IdValueOf(field, "MDL:", &length)) != nullptr ||
      (modelKey && (value = IdValueOf(field, "MODEL:", &length)) != nullptr)) {
    IdSetModelText(record, value, length);
    return IdStoreText(record, "PrinterModel", value, length);
  }
  return FALSE;
}

// Publishes the dirty variables and the spooler's port status.
void IdPublish(PortRecord* record) {
  LM_PublishVariables(record);
  LM_PublishPortStatus(record);
}

// Stores a PrinterStatus value when any word differs; TRUE when it did.
BOOL IdSetPrinterStatus(PortRecord* record, const PrinterStatusValue& value) {
  StatusVariable* row = LM_FindVariable("PrinterStatus", record->statusValues, record, TRUE);
  if (row == nullptr || !LM_StoreValue(row, &value, FALSE)) return FALSE;
  row->dirty = 1;
  return TRUE;
}

// A printer of another model: {0, 512, word 3 AND 8}, the status values
// derived again and everything published with the port status.
void IdMarkOtherModel(PortRecord* record) {
  LM_LockEnter(record);
  PrinterStatusValue old{};
  LM_ReadPrinterStatus(record, &old);
  if (IdSetPrinterStatus(record, PrinterStatusValue{0, LM_PS_OTHER_MODEL, old.conditions & LM_PS_JOB_ACTIVE})) {
    LM_ResetErrorValues(record, TRUE);
    LM_ResetPanelValues(record, TRUE);
    IdPublish(record);
  }
  LM_LockLeave(record);
}

// What follows an accepted identifier; `network` leaves maker and model of
// another model unparsed.
void IdApply(PortRecord* record, LPCSTR text, BOOL network) {
  record->state &= ~LM_STATE_NOT_RESPONDING;
  if (LM_MatchModel(record, text)) {
    if (!(record->state & LM_STATE_IDENTIFIED)) {
      record->state |= LM_STATE_IDENTIFIED;
      LM_LockEnter(record);
      LM_MarkAllDirty(record->statusValues);
      LM_LockLeave(record);
    }
    LM_ParseDeviceId(text, record);
    return;
  }
  record->state &= ~LM_STATE_IDENTIFIED;
  IdMarkOtherModel(record);
  if (!network) LM_ParseDeviceIdMaker(text, record);
}

}  // namespace

BOOL LM_AcceptDeviceId(LPCSTR text) {
  if (text == nullptr) return FALSE;
  LPCSTR last = std::strrchr(text, ';');
  if (last == nullptr) return FALSE;
  DWORD blanks = 0;
  for (LPCSTR p = last + 1; *p != 0; ++p) {
    if (*p != ' ' || ++blanks > kIdMaxTrailingBlanks) return FALSE;
  }
  return TRUE;
}

BOOL LM_MatchModel(PortRecord* record, LPCSTR text) {
  DWORD maskLow = 0, maskHigh = 0;
  BOOL matched = FALSE;
  LPCSTR cursor = text;
  IdField field{};
  while (IdNextField(&cursor, &field)) {
    if (field.length == 0 || field.start[0] != 'M') continue;
    DWORD length = 0;
    LPCSTR value = IdValueOf(field, "MODEL:", &length);
    if (value == nullptr) value = IdValueOf(field, "MDL:", &length);
    if (value == nullptr) continue;
    matched = LM_FindModelByName(value, length, &maskLow, &maskHigh);
    break;
  }
  LM_LockEnter(record);
  const BOOL changed = LM_ModelMaskDiffers(record->modelMaskLow, record->modelMaskHigh, maskLow, maskHigh);
  LM_SetModelMask(&record->modelMaskLow, &record->modelMaskHigh, maskLow, maskHigh);
  if (changed && LM_JobQueueEmpty(record) && !(record->state & LM_STATE_JOB_RUNNING)) {
    for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) LM_PushAllToPrinter(record, node);
  }
  LM_LockLeave(record);
  return matched;
}

void LM_ParseDeviceId(LPCSTR text, PortRecord* record) {
  LPCSTR cursor = text;
  IdField field{};
  while (IdNextField(&cursor, &field)) {
    DWORD length = 0;
    LPCSTR value = nullptr;
    LM_LockEnter(record);
    IdParseMakerModel(field, record, FALSE);
    if ((value = IdValueOf(field, "CMD:", &length)) != nullptr) IdStoreEmulations(record, value, length);
    LM_LockLeave(record);
    if ((value = IdValueOf(field, "STS:", &length)) != nullptr) {
      DeviceStatusBlock block{};
      // The value is read up to its ';', which the field walk left in place.
      if (LM_DecodeStatusBlock(value, &block)) {
        LM_LockEnter(record);
        LM_ApplyStatusBlock(&block, record);
        IdPublish(record);
        LM_LockLeave(record);
      }
    }
  }
}

void LM_ParseDeviceIdMaker(LPCSTR text, PortRecord* record) {
  BOOL changed = FALSE;
  LPCSTR cursor = text;
  IdField field{};
  LM_LockEnter(record);
  while (IdNextField(&cursor, &field)) changed |= IdParseMakerModel(field, record, TRUE);
  if (changed) LM_PublishVariables(record);
  LM_LockLeave(record);
}

BOOL LM_RefreshDeviceInfo(PortRecord* record) {
  if (record == nullptr) return FALSE;
  if (record->kind & LM_KIND_TCPIP) return LM_RefreshDeviceInfoNet(record);
  if (!(record->kind & LM_KIND_BIDI)) return TRUE;
  BOOL opened = FALSE;
  if (!(record->state & LM_STATE_DOC_OPEN)) {
    if (!LM_OpenStatusDocumentBelow(record)) {
      LM_MarkNotResponding(record, TRUE);
      return FALSE;
    }
    opened = TRUE;
  }
  // One byte more than asked for, so the text is always terminated.
  auto* text = static_cast<char*>(LM_Alloc(LM_DEVICE_ID_BYTES + 1));
  BOOL got = FALSE;
  BOOL skipped = FALSE;
  if (text != nullptr) {
    const BOOL threeTries = (record->state & LM_STATE_JOB_RUNNING) || record->resetSeen;
    record->resetSeen = 0;
    const DWORD tries = threeTries ? kIdTries : 1;
    for (DWORD t = 0; t < tries && !got; ++t) {
      if (t > 0) Sleep(kIdTryPauseMs);
      DWORD returned = 0;
      const BOOL ok = LM_PortIoctl(record, LM_IOCTL_DEVICE_ID, nullptr, 0, reinterpret_cast<LPBYTE>(text),
                                   LM_DEVICE_ID_BYTES, &returned);
      if (ok && record->querySkipped) {
        skipped = TRUE;  // a paced job is being sent: no identifier now
        break;
      }
      if (ok && returned >= 1) {
        text[returned < LM_DEVICE_ID_BYTES ? returned : LM_DEVICE_ID_BYTES] = 0;
        got = TRUE;
      }
    }
  }
  BOOL result = TRUE;
  if (!skipped) {
    if (got && LM_AcceptDeviceId(text)) {
      IdApply(record, text, FALSE);
    } else {
      LM_MarkNotResponding(record, FALSE);
      record->state &= ~LM_STATE_IDENTIFIED;
      result = FALSE;
    }
  }
  LM_Free(text);
  if (opened) LM_PortEndDoc(record);
  return result;
}

BOOL LM_RefreshDeviceInfoNet(PortRecord* record) {
  if (record == nullptr) return FALSE;
  char text[kIdSnmpBytes] = {};
  // A printer whose SNMP is off or answers nothing usable is not asked again
  // at every call (a job's writes, the poller): the pause doubles with every
  // failure up to kIdNetPauseMaxMs, and counts as no answer meanwhile.
  const BOOL pausing = record->netIdPauseMs != 0 && GetTickCount() - record->netIdFailedAt < record->netIdPauseMs;
  BOOL got = FALSE;
  BOOL asked = FALSE;
  if (!pausing) {
    LPSTR address = LM_GetPortAddress(record->portName);
    asked = address != nullptr && address[0] != '\0';
    got = asked && LM_SnmpGetDeviceId(address, text);
    LM_FreeA(address);
  }
  text[kIdSnmpBytes - 1] = 0;
  if (got && LM_AcceptDeviceId(text)) {
    record->netIdPauseMs = 0;
    IdApply(record, text, TRUE);
    return TRUE;
  }
  if (asked) {
    record->netIdPauseMs = record->netIdPauseMs == 0 ? kIdNetPauseFirstMs
                           : record->netIdPauseMs >= kIdNetPauseMaxMs / 2 ? kIdNetPauseMaxMs
                                                                          : record->netIdPauseMs * 2;
    record->netIdFailedAt = GetTickCount();
  }
  LM_LockEnter(record);
  PrinterStatusValue old{};
  LM_ReadPrinterStatus(record, &old);
  IdSetPrinterStatus(record, PrinterStatusValue{0, LM_PS_NO_DEVICE_ID, old.conditions & LM_PS_JOB_ACTIVE});
  IdPublish(record);
  LM_LockLeave(record);
  LM_MarkNotResponding(record, FALSE);
  record->state &= ~LM_STATE_IDENTIFIED;
  return FALSE;
}

// ---- A printer that does not answer -------------------------------------------

void LM_MarkNotResponding(PortRecord* record, BOOL documentFailure) {
  LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
  if (!(record->kind & LM_KIND_TCPIP) && !(record->state & LM_STATE_NOT_RESPONDING)) {
    LM_LockEnter(record);
    LM_PublishNotResponding(record);
    const BOOL running = (record->state & LM_STATE_JOB_RUNNING) != 0;
    // With a document open but no identifier, a job still writing keeps its
    // queue: the printer may only be slow to answer.
    BOOL endQueue = TRUE;
    if (!documentFailure) {
      if ((record->portMode & LM_MODE_FLOW_CONTROL) && running && !record->bufferChecked) endQueue = FALSE;
      if (record->state & LM_STATE_HEADER_PENDING) endQueue = FALSE;
    }
    if (endQueue) {
      if (!LM_JobQueueEmpty(record)) {
        LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, TRUE);
        Sleep(kIdCancelSignalMs);
        if (!(running && (record->state & LM_STATE_HEADER_DONE))) {
          LM_UpdateJobStatusBits(record, LM_JS_CANCELLING, FALSE);
        }
      }
      LM_FinishJobQueue(record, TRUE);
    }
    LM_LockLeave(record);
  }
  record->state |= LM_STATE_NOT_RESPONDING;
  if (documentFailure || !(record->state & LM_STATE_JOB_RUNNING)) record->portMode = 0;
  record->state &= ~LM_STATE_IDENTIFIED;
}
