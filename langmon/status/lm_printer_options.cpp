// The PrinterOptConfig value: the printer's installed options as a count
// and 8-byte elements (number, value, extra), kept in the order the printer
// reports them, edited one option at a time.
#include <cstring>

#include "lm_helpers.h"
#include "status/lm_status.h"

namespace {

constexpr DWORD kPoOptionBytes = 8;

void PoPutDword(BYTE* out, DWORD value) {
  std::memcpy(out, &value, sizeof(value));  // host order is little-endian on every target
}

void PoPutWord(BYTE* out, WORD value) {
  std::memcpy(out, &value, sizeof(value));
}

struct PoOption {
  WORD number;
  WORD value;
  DWORD extra;
};

// Inserts after the first element whose number is at least the new one's
// and whose successor's number is below it; else at the end.
void PoInsertOption(PoOption* list, DWORD* count, const PoOption& option) {
  DWORD at = *count;
  for (DWORD i = 0; i + 1 < *count; ++i) {
    if (list[i].number >= option.number && list[i + 1].number < option.number) {
      at = i + 1;
      break;
    }
  }
  std::memmove(list + at + 1, list + at, (*count - at) * sizeof(PoOption));
  list[at] = option;
  ++*count;
}

// Rebuilds the option list with `add` (may be null) and without the elements
// matching `drop` (may be null); TRUE when the stored value changed.
BOOL PoEditOptions(PortRecord* record, const PoOption* add, const PoOption* drop) {
  StatusVariable* row = LM_FindVariable("PrinterOptConfig", record->statusValues, record, FALSE);
  if (row == nullptr) return FALSE;
  DWORD oldCount = 0;
  const BOOL hadValue = row->data != nullptr;
  if (hadValue) std::memcpy(&oldCount, row->data, sizeof(oldCount));
  if (add != nullptr && hadValue) {
    for (DWORD i = 0; i < oldCount; ++i) {
      WORD number = 0, value = 0;
      std::memcpy(&number, row->data + 4 + i * kPoOptionBytes, 2);
      std::memcpy(&value, row->data + 6 + i * kPoOptionBytes, 2);
      if (number == add->number && value == add->value) return FALSE;
    }
  }
  const DWORD capacity = oldCount + 1;
  auto* list = static_cast<PoOption*>(LM_Alloc(capacity * sizeof(PoOption)));
  auto* block = static_cast<LPBYTE>(LM_Alloc(4 + capacity * kPoOptionBytes));
  BOOL changed = FALSE;
  if (list != nullptr && block != nullptr) {
    DWORD count = 0;
    for (DWORD i = 0; i < oldCount; ++i) {
      PoOption o{};
      std::memcpy(&o.number, row->data + 4 + i * kPoOptionBytes, 2);
      std::memcpy(&o.value, row->data + 6 + i * kPoOptionBytes, 2);
      std::memcpy(&o.extra, row->data + 8 + i * kPoOptionBytes, 4);
      if (drop != nullptr && o.number == drop->number && o.value == drop->value) continue;
      PoInsertOption(list, &count, o);
    }
    if (add != nullptr) PoInsertOption(list, &count, *add);
    PoPutDword(block, count);
    for (DWORD i = 0; i < count; ++i) {
      BYTE* e = block + 4 + i * kPoOptionBytes;
      PoPutWord(e, list[i].number);
      PoPutWord(e + 2, list[i].value);
      PoPutDword(e + 4, list[i].extra);
    }
    if (!hadValue) {
      changed = LM_StoreValue(row, block, TRUE);
    } else {
      changed = LM_StoreValue(row, block, FALSE);
    }
    if (changed) row->dirty = 1;
  }
  LM_Free(list);
  LM_Free(block);
  return changed;
}

}  // namespace

BOOL LM_AddOption(WORD number, WORD value, DWORD extra, PortRecord* record) {
  const PoOption option{number, value, extra};
  LM_LockEnter(record);
  const BOOL changed = PoEditOptions(record, &option, nullptr);
  LM_LockLeave(record);
  return changed;
}

BOOL LM_RemoveOption(WORD number, WORD value, PortRecord* record) {
  const PoOption option{number, value, 0};
  LM_LockEnter(record);
  const BOOL changed = PoEditOptions(record, nullptr, &option);
  LM_LockLeave(record);
  return changed;
}
