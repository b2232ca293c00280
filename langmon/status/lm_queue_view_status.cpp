// The port status the spooler shows in a printer's queue: PrinterStatus
// mapped through the port-status table and set with SetPortW, only while the
// named mutex shared with the status-monitor application is ours.
#include <cstring>

#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

constexpr WCHAR kOpenPrinterMutex[] = TEXT("TPORVEX:OpenPrinterMutex");
constexpr DWORD kOtherModelBits = 0x1000u;
constexpr DWORD kRealStateBits = 0xF00u;  // state bits a printer of another model still gets

struct PortStatusRow {
  DWORD mask[3];  // against the three words of PrinterStatus
  DWORD bits;     // the status bits a match adds
  DWORD status;   // PORT_INFO_3W
  DWORD severity;
};

// Searched in order: the first match names the port status, every match adds
// its bits.
constexpr PortStatusRow kPortStatusRows[] = {
    {{0x0, 0x100, 0x0}, 0x100000, 0, 0},
    {{0x0, 0x200, 0x0}, 0x1000, 0, 0},
    {{0x0, 0x80, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x0, 0x20}, 0x8000, 0, 0},
    {{0x80, 0x0, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x0, 0x8000}, 0x400000, 7, 1},
    {{0x0, 0x0, 0x2000}, 0x100000, 8, 1},
    {{0x8000, 0x0, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x80000000, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x1000000, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x4, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x0, 0x10000}, 0x8, 2, 1},
    {{0x0, 0x0, 0x1000000}, 0x800, 8, 1},
    {{0x8, 0x0, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x8, 0x0}, 0x40, 5, 1},
    {{0x0, 0x10, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x0, 0x4000}, 0x40000, 6, 2},
    {{0x0, 0x0, 0x40000}, 0x40, 5, 1},
    {{0x0, 0x0, 0x80000}, 0x100000, 8, 2},
    {{0x0, 0x0, 0x100000}, 0x200000, 9, 1},
    {{0x1000, 0x0, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x0, 0x200000}, 0x200000, 9, 1},
    {{0x0, 0x0, 0x400000}, 0x200000, 9, 1},
    {{0x2000, 0x0, 0x0}, 0x100000, 8, 1},
    {{0x0, 0x0, 0x40000000}, 0x10, 3, 1},
    {{0x0, 0x0, 0x800000}, 0x10, 3, 1},
    {{0x0, 0x0, 0x4000000}, 0x40, 5, 1},
    {{0x10, 0x0, 0x0}, 0x100000, 8, 1},
    {{0x20, 0x0, 0x0}, 0x100000, 8, 1},
    {{0x100, 0x0, 0x0}, 0x100000, 8, 2},
    {{0x0, 0x0, 0x8000000}, 0x100000, 8, 1},
    {{0x0, 0x0, 0x20000}, 0x20000, 1, 2},
    {{0x0, 0x40000000, 0x0}, 0x100000, 1, 1},
    {{0x0, 0x0, 0x80000}, 0x100000, 8, 2},
    {{0x0, 0x200000, 0x0}, 0x100000, 8, 2},
    {{0x0, 0x0, 0x1000}, 0x80, 1, 1},
    {{0x0, 0x0, 0x100}, 0x0, 0, 0},
    {{0x0, 0x0, 0x8000000}, 0x200, 0, 0},
    {{0x0, 0x0, 0x10000000}, 0x200, 0, 0},
    {{0x0, 0x0, 0x200}, 0x200, 0, 0},
    {{0x0, 0x0, 0x10}, 0x10000, 11, 3},
    {{0x0, 0x8000, 0x0}, 0x10000, 11, 3},
    {{0x0, 0x0, 0x8}, 0x400, 0, 0},
    {{0x0, 0x4000, 0x0}, 0x100000, 8, 2},
    {{0x0, 0x0, 0x2}, 0x20000, 10, 2},
    {{0x0, 0x0, 0x800}, 0x100000, 8, 2},
    {{0x0, 0x0, 0x4}, 0x0, 0, 0},
    {{0x0, 0x0, 0x40}, 0x0, 0, 0},
    {{0x0, 0x0, 0x1}, 0x0, 0, 0},
    {{0x0, 0x10000, 0x0}, 0x0, 0, 0},
};
static_assert(sizeof kPortStatusRows / sizeof kPortStatusRows[0] == 50);

BOOL RowMatches(const PortStatusRow& row, const PrinterStatusValue& value) {
  return (row.mask[0] & value.bits) != 0 || (row.mask[1] & value.state) != 0 ||
         (row.mask[2] & value.conditions) != 0;
}

const PortStatusRow* FirstMatch(const PrinterStatusValue& value) {
  for (const PortStatusRow& row : kPortStatusRows) {
    if (RowMatches(row, value)) return &row;
  }
  return nullptr;
}

DWORD StatusBitsOf(const PrinterStatusValue& value) {
  DWORD bits = 0;
  for (const PortStatusRow& row : kPortStatusRows) {
    if (RowMatches(row, value)) bits |= row.bits;
  }
  return bits;
}

// SetPortW for the port, holding the shared mutex without waiting for it.
// FALSE when the mutex belongs to someone else or the spooler refuses.
BOOL SetPortUnderMutex(PortRecord* record, const PrinterStatusValue& value) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kOpenPrinterMutex);
  if (mutex == nullptr) return FALSE;
  BOOL set = FALSE;
  const DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
    PORT_INFO_3W info{0, nullptr, 0};
    // The status names a condition only for a printer of the port's model.
    const PrinterNode* first = record->nodes;
    const PortStatusRow* row =
        first != nullptr && LM_NodeSharesPortModel(first, record) ? FirstMatch(value) : nullptr;
    if (row != nullptr) {
      info.dwStatus = row->status;
      info.dwSeverity = row->severity;
    }
    set = SetPortW(nullptr, record->portName, 3, reinterpret_cast<LPBYTE>(&info));
    ReleaseMutex(mutex);
  }
  CloseHandle(mutex);
  return set;
}

}  // namespace

BOOL LM_SetPortStatus(PortRecord* record, PrinterNode* printer, const PrinterStatusValue* value) {
  if (record == nullptr || printer == nullptr) return FALSE;
  if (printer->printer == nullptr || printer->manager == nullptr) return FALSE;
  const PrinterStatusValue words = value != nullptr ? *value : PrinterStatusValue{0, 0, 0};
  DWORD bits = StatusBitsOf(words);
  if (value != nullptr && !(words.state & kRealStateBits) && !LM_NodeSharesPortModel(printer, record)) {
    bits = kOtherModelBits;
  }
  if (bits == printer->lastPortStatus) return TRUE;
  if (!SetPortUnderMutex(record, words)) return FALSE;
  printer->lastPortStatus = bits;
  return TRUE;
}

BOOL LM_PublishPortStatus(PortRecord* record) {
  if (record == nullptr) return FALSE;
  LM_LockEnter(record);
  PrinterStatusValue value{};
  BOOL all = LM_ReadPrinterStatus(record, &value);
  if (all) {
    for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) {
      if (!LM_SetPortStatus(record, node, &value)) all = FALSE;
    }
  }
  LM_LockLeave(record);
  return all;
}
