// The status variables: the program's 50-row table, each port's copy of it,
// finding a row for a model, a row's size and storing a value.
#include <cstring>

#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

// When both mask halves hold this value, IsAllModels lets the row match without looking at the
// port's mask, so the row is found even for a port whose own mask is zero.
constexpr DWORD kAllModels = 0xFFFFFFFFu;
constexpr DWORD kAllButLowFour = 0xFFFFFFF0u;  // every model but bits 32-35

// One row as the program defines it; the value, its size and dirty flag live
// in each port's copy.
struct VariableDefinition {
  LPCSTR name;
  INT size;
  DWORD elementSize;
  DWORD pushClass;
  DWORD requestGroup;
  DWORD flags;
  DWORD maskHigh;
};

constexpr DWORD kKeptInitial = LM_VAR_INITIAL_PUSH | LM_VAR_KEEP;

// The sizes are a contract with the code that stores values: LM_StoreValue reads as many bytes
// from its source as the fixed size says. PrinterStatus, for example, has to stay as large as
// PrinterStatusValue, and SendingJobInfo as large as the 292-byte block built for it. Raising a
// size here without widening the sources makes the store read past their end. A size of 0 gives a
// row that can be found by name but never receives a value.
constexpr VariableDefinition kVariables[] = {
    {"ErrPeriodicChange", 4, 0, LM_PUSH_ALL, 0, kKeptInitial, kAllModels},
    {"TonerRemain", 4, 0, LM_PUSH_ALL, 0x1, kKeptInitial, kAllModels},
    {"CRURemain", 4, 0, LM_PUSH_ALL, 0x1, kKeptInitial, kAllModels},
    {"ErrBinError", 4, 0, LM_PUSH_ALL, 0, kKeptInitial, kAllModels},
    {"ErrHWError", 4, 0, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
    {"ErrHWErrorDetail", 4, 0, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
    {"ErrSupplies", 4, 0, LM_PUSH_ALL, 0, kKeptInitial, kAllModels},
    {"ErrPaperJam", 4, 0, LM_PUSH_ALL, 0, kKeptInitial, kAllModels},
    {"ErrPaperSizeError", 4, 0, LM_PUSH_ALL, 0, kKeptInitial, kAllModels},
    {"ErrNoPaper2", 8, 0, LM_PUSH_ALL, 0, kKeptInitial, kAllModels},
    {"ErrCoverOpen", 4, 0, LM_PUSH_ALL, 0x1, kKeptInitial, kAllModels},
    {"PowerSaveEnd", 4, 0, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
    {"CurrentFeeder", 4, 0, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
    {"PrinterBinConfig", LM_VAR_LIST, 12, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
    {"PrinterExtConfig", 4, 0, LM_PUSH_ALL, 0x1, kKeptInitial, kAllModels},
    {"PrinterStatus", 12, 0, LM_PUSH_ALL_NEUTRAL, 0x1, kKeptInitial, kAllModels},
    {"FWStatus", 4, 0, LM_PUSH_ALL_NEUTRAL, 0x1, kKeptInitial, kAllModels},
    {"PrinterDisplay2", 260, 0, LM_PUSH_ALL, 0x8, kKeptInitial, kAllModels},
    {"PrinterDisplay", 132, 0, LM_PUSH_ALL, 0x8, kKeptInitial, kAllModels},
    {"ServiceTag", 32, 0, LM_PUSH_SAME_MODEL, 0x10, kKeptInitial, kAllModels},
    {"DisplayLang", 4, 0, LM_PUSH_SAME_MODEL, 0x20, kKeptInitial, kAllModels},
    {"PrinterExtStatus", 4, 0, LM_PUSH_ALL, 0x1, kKeptInitial, kAllModels},
    {"PrinterManufacturer", 32, 0, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
    {"PrinterModel", 64, 0, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
    {"JobStatus", 4, 0, LM_PUSH_CURRENT, 0, kKeptInitial, kAllModels},
    {"SendingJobInfo", 292, 0, LM_PUSH_JOB_RECORD, 0, 0, kAllModels},
    {"PrintingJobInfo2", 320, 0, LM_PUSH_JOB_RECORD, 0, 0, kAllModels},
    {"PrinterQueue", 4, 0, LM_PUSH_QUEUED, 0, 0, kAllModels},
    {"PrinterOptConfig", LM_VAR_LIST, 8, LM_PUSH_SAME_MODEL, 0x2, kKeptInitial, kAllModels},
    {"PrinterMemory", 4, 0, LM_PUSH_SAME_MODEL, 0x2, kKeptInitial, kAllModels},
    {"EmulationInfo", LM_VAR_LIST, 4, LM_PUSH_SAME_MODEL, 0x2, kKeptInitial, kAllModels},
    {"PageCount", 4, 0, LM_PUSH_SAME_MODEL, 0, kKeptInitial, kAllModels},
    {"PrinterName", 0, 0, LM_PUSH_NOBODY, 0, 0, kAllModels},
    {"Port", 0, 0, LM_PUSH_NOBODY, 0, 0, kAllModels},
    {"OppPowerSaveTime", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppPowerSaveTime2", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllButLowFour},
    {"OppPaperType", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppPaperType1", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppPaperType2", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppPaperType3", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppPaperType4", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppPaperType5", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllButLowFour},
    {"OppIntrayMTDir", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppPaperSort", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"OppOuttray", 4, 0, LM_PUSH_SAME_MODEL, 0x4, kKeptInitial, kAllModels},
    {"SpooledFileInfo", 300, 0, LM_PUSH_CURRENT, 0, kKeptInitial, kAllModels},
    {"CurrentStatus", 0, 0, LM_PUSH_NOBODY, 0x1, 0, kAllModels},
    {"PrinterStatusEx", 0, 0, LM_PUSH_NOBODY, 0x1, 0, kAllModels},
    {"PortEx", 0, 0, LM_PUSH_NOBODY, 0x1, 0, kAllModels},
    {"IconState", 4, 0, LM_PUSH_ALL, 0x2, kKeptInitial, kAllModels},
};
constexpr DWORD kVariableCount = sizeof kVariables / sizeof kVariables[0];
static_assert(kVariableCount == 50);

BOOL IsAllModels(const StatusVariable* row) {
  return row->maskLow == kAllModels && row->maskHigh == kAllModels;
}

// A row with a narrower high mask fails the first test and is decided by the mask intersection, as
// for OppPaperType5, which leaves out four models.
BOOL RowApplies(const StatusVariable* row, DWORD maskLow, DWORD maskHigh) {
  return IsAllModels(row) || LM_ModelMaskIntersects(row->maskLow, row->maskHigh, maskLow, maskHigh);
}

// Walks the rows until the one with a null name and returns the first that fits both name and
// model, so where two rows share a name and a model, the earlier one wins.
StatusVariable* FindForMask(LPCSTR name, StatusVariable* table, DWORD maskLow, DWORD maskHigh) {
  if (name == nullptr || table == nullptr) return nullptr;
  for (StatusVariable* row = table; row->name != nullptr; ++row) {
    if (std::strcmp(row->name, name) == 0 && RowApplies(row, maskLow, maskHigh)) return row;
  }
  return nullptr;
}

// The byte size a value read from `source` has in this row: the row's own
// size, or for a counted list the size its count gives; -1 when that size
// does not fit the row's signed size.
INT SizeOfSource(const StatusVariable* row, const void* source) {
  if (row->size != LM_VAR_LIST) return row->size;
  // A list starts with its DWORD element count, and the size includes that count. A
  // PrinterBinConfig value with 5 elements of 12 bytes takes 5 * 12 + 4 = 64 bytes. The source
  // must therefore hold at least four readable bytes, and after them as many elements as the count
  // claims.
  DWORD count = 0;
  std::memcpy(&count, source, sizeof(count));
  // The product needs 64 bits: a count of 0x15555556 with 12-byte elements would wrap to 8 in 32
  // bits and pass as a 12-byte list. Computed this way it exceeds the signed limit and gives -1,
  // which LM_StoreValue refuses.
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * row->elementSize + sizeof(DWORD);
  return bytes > 0x7FFFFFFFu ? -1 : static_cast<INT>(bytes);
}

}  // namespace

StatusVariable* LM_CopyStatusTable() {
  // One row more than the definitions is allocated, 51 in all. The zero fill also leaves each
  // copied row without a value and not dirty.
  auto* table = static_cast<StatusVariable*>(LM_Alloc((kVariableCount + 1) * sizeof(StatusVariable)));
  if (table == nullptr) return nullptr;
  for (DWORD i = 0; i < kVariableCount; ++i) {
    const VariableDefinition& d = kVariables[i];
    StatusVariable& row = table[i];
    // The name still points at the program's string literal, so freeing a table must leave the
    // names alone.
    row.name = d.name;
    row.maskLow = kAllModels;
    row.maskHigh = d.maskHigh;
    row.size = d.size;
    row.elementSize = d.elementSize;
    row.pushClass = d.pushClass;
    row.requestGroup = d.requestGroup;
    row.flags = d.flags;
  }
  return table;  // the zero-filled row behind the last ends the table
}

void LM_FreeStatusTable(StatusVariable* table) {
  if (table == nullptr) return;
  // The values go first, because the pointers to them live in the table block that is freed last.
  for (StatusVariable* row = table; row->name != nullptr; ++row) LM_Free(row->data);
  LM_Free(table);
}

// The row returned still belongs to the table. Without allocate its data may be null, so a caller
// has to test that before reading; with allocate a non-null result guarantees data. A null result
// with allocate can mean an unknown name, a row that cannot be pre-filled or a failed allocation.
StatusVariable* LM_FindVariable(LPCSTR name, StatusVariable* table, const PortRecord* record, BOOL allocate) {
  if (record == nullptr) return nullptr;
  StatusVariable* row = FindForMask(name, table, record->modelMaskLow, record->modelMaskHigh);
  if (row == nullptr || !allocate || row->data != nullptr) return row;
  // Only a fixed-size row can be given a value before anything is stored.
  if (row->size <= 0) return nullptr;
  // A failed allocation leaves data null, so the next call with allocate simply tries again.
  row->data = static_cast<LPBYTE>(LM_Alloc(static_cast<SIZE_T>(row->size)));
  return row->data != nullptr ? row : nullptr;
}

StatusVariable* LM_FindVariableNoAlloc(LPCSTR name, StatusVariable* table, const PortRecord* record) {
  return LM_FindVariable(name, table, record, FALSE);
}

StatusVariable* LM_FindVariableForPrinter(LPCSTR name, StatusVariable* table, const PrinterNode* printer,
                                          const PortRecord* record) {
  // A printer is matched by its own model mask, which may select another row than the port's mask
  // would; the port's mask counts only when no printer is given.
  if (printer != nullptr) return FindForMask(name, table, printer->modelMaskLow, printer->modelMaskHigh);
  return LM_FindVariableNoAlloc(name, table, record);
}

// A fixed-size row reports its size even while it has no value, so a positive result does not
// prove that data exists. For a list the count is read from the stored value itself.
INT LM_VariableSize(const StatusVariable* row) {
  if (row == nullptr) return -1;
  if (row->size != LM_VAR_LIST) return row->size;
  if (row->data == nullptr) return -1;
  return SizeOfSource(row, row->data);
}

// A result of 0 covers bad arguments, a size that cannot be stored, a failed allocation and an
// unchanged value alike, so it is not an error code.
INT LM_StoreValue(StatusVariable* row, const void* source, BOOL force) {
  if (row == nullptr || source == nullptr) return 0;
  const INT size = SizeOfSource(row, source);
  if (size <= 0) return 0;
  force = force || (row->flags & LM_VAR_ALWAYS_STORE) != 0;
  if (row->data != nullptr && LM_VariableSize(row) == size) {
    // With force the bytes are written and 1 is returned even if nothing differs, which lets a
    // caller treat a repeated value as new.
    if (!force && std::memcmp(row->data, source, static_cast<SIZE_T>(size)) == 0) return 0;
    std::memcpy(row->data, source, static_cast<SIZE_T>(size));
    return 1;
  }
  // No value yet, or a list of another length: a new block.
  auto* block = static_cast<LPBYTE>(LM_Alloc(static_cast<SIZE_T>(size)));
  // On failure the old value stays in place and valid. The old block is released only after the
  // copy, so a source that points into it is still readable while it is copied.
  if (block == nullptr) return 0;
  std::memcpy(block, source, static_cast<SIZE_T>(size));
  LM_Free(row->data);
  row->data = block;
  return 1;
}

void LM_MarkAllDirty(StatusVariable* table) {
  if (table == nullptr) return;
  for (StatusVariable* row = table; row->name != nullptr; ++row) {
    // Rows of the job-bound and current-printer classes, such as SendingJobInfo and JobStatus, are
    // left unmarked here, as are rows that have no value yet.
    const DWORD c = row->pushClass;
    if (row->data != nullptr &&
        (c == LM_PUSH_ALL || c == LM_PUSH_QUEUED || c == LM_PUSH_ALL_NEUTRAL || c == LM_PUSH_SAME_MODEL)) {
      row->dirty = 1;
    }
  }
}
