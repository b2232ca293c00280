// Writing settings on request: the change lists of fired records, plain value
// entries, and the single write and compare they are made of.
#include <cstring>

#include "constraints/constraint_engine.h"
#include "constraints/constraint_values.h"
#include "dm_client.h"
#include "model_db/model_queries.h"

namespace {

// Change values of types 2 and 3 that stand for a database default.
constexpr WORD kDefaultOfOwnSetting = 0x8000;
// Stands for the default of setting 8, whichever setting the change itself writes.
constexpr WORD kDefaultOfPaperSize = 0x8001;
constexpr WORD kPaperSizeSetting = 8;

// A record whose whole flags word is this leaves settings already changed alone.
constexpr WORD kKeepChangedFlags = 3;

// With a count of 0 the list pointer is not read, so an empty list may be null.
BOOL IsListed(const WORD* pwList, WORD wCount, WORD wId) {
  for (WORD i = 0; i < wCount; ++i) {
    if (pwList[i] == wId) return TRUE;
  }
  return FALSE;
}

// The database default of a setting as a 16-bit number.
BOOL DefaultWordOf(const ConflictContext* pContext, WORD wSettingId, WORD* pwValue) {
  ModelContext* model = pContext->pModelContext;
  LPVOID block = nullptr;
  WORD type = 0;
  // An OK status with a null block still counts as a failure, because the copy below would read
  // through it.
  if (DDD_GetItemDefault(model->main, model->companion, wSettingId, &block, &type) != DDD_OK || block == nullptr)
    return FALSE;
  std::memcpy(pwValue, block, sizeof(WORD));  // every default block holds at least four bytes
  DDD_FreeMemory(block);
  return TRUE;
}

// Writes one change of a record. Answers 0 or the failing status (1, 2).
WORD ApplyOneChange(const ConflictContext* pContext, const DddCell& change) {
  const WORD type = change.value.wType;
  BYTE* copy = CnfCopyChangeValue(pContext, change);
  // Status 1 covers both a failed allocation and a default that could not be read.
  if (copy == nullptr) return 1;
  // A text is handed over through a pointer to it.
  const LPCVOID text = copy;
  // The setting borrows copy, or the address of the local text, so both must stay alive until
  // CNF_SetItemValue has returned.
  const ChangedSetting setting{change.wSecond, type, type == DMA_TYPE_TEXT ? static_cast<LPCVOID>(&text) : copy};
  const WORD status = CNF_SetItemValue(pContext, &setting);
  GlobalFree(copy);
  return status;
}

}  // namespace

// Copies a change's value into a zeroed block that the caller owns and frees with GlobalFree,
// replacing the two default markers on the way. For a change of setting 262, a WORD value of
// 0x8000 becomes the default of setting 262, and 0x8001 becomes the default of setting 8. Null
// means that the allocation or the default lookup failed.
BYTE* CnfCopyChangeValue(const ConflictContext* pContext, const DddCell& change) {
  const WORD type = change.value.wType;
  const WORD length = change.value.wLength;
  const LPCVOID bytes = DDD_TypedValueData(&change.value);
  // At least four bytes: a short value is read in the width of its type.
  auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, length < 4 ? 4 : length));
  if (copy == nullptr) return nullptr;
  // A change without data keeps the zeroed block, which reads as the number 0 or an empty text.
  if (bytes != nullptr && length != 0) std::memcpy(copy, bytes, length);
  // Only the two 16-bit types are tested for markers. Such a change therefore cannot write 0x8000
  // or 0x8001 as a plain number, while a 32-bit change can.
  if (type == DMA_TYPE_SHORT || type == DMA_TYPE_WORD) {
    WORD value = 0;
    std::memcpy(&value, copy, sizeof(value));
    if (value == kDefaultOfOwnSetting || value == kDefaultOfPaperSize) {
      const WORD from = value == kDefaultOfOwnSetting ? change.wSecond : kPaperSizeSetting;
      if (!DefaultWordOf(pContext, from, &value)) {
        GlobalFree(copy);
        return nullptr;
      }
      std::memcpy(copy, &value, sizeof(value));
    }
  }
  return copy;
}

// Writes the changes in list order and records each setting once its write has succeeded. The
// first failure ends the loop with its status, and what was written before it stays written and
// listed.
WORD CNF_ApplyChangeList(const ConflictContext* pContext, const ConstraintRecord* pRecord, WORD** ppwChanged,
                         WORD* pwChangedCount) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pRecord == nullptr) return 1;
  if (pRecord->wChangeCount == 0) return CNF_NOTHING_CHANGED;

  WORD awLocal[CNF_CHANGED_INLINE] = {};
  WORD* pwLocal = awLocal;
  WORD wLocalCount = 0;
  // Without both output pointers a local list is used, so the flags test below still sees what
  // this record has written.
  const BOOL local = ppwChanged == nullptr || pwChangedCount == nullptr;
  WORD** list = local ? &pwLocal : ppwChanged;
  WORD* count = local ? &wLocalCount : pwChangedCount;

  WORD answer = CNF_SOMETHING_CHANGED;
  for (WORD i = 0; i < pRecord->wChangeCount; ++i) {
    const DddCell& change = pRecord->pChanges[i];
    // With setting 8 already listed, a record of flags 3 that changes 8 and 13 writes only 13. A
    // second change of one setting within such a record is skipped too.
    if (pRecord->own.wFlags == kKeepChangedFlags && IsListed(*list, *count, change.wSecond)) continue;
    WORD status = ApplyOneChange(pContext, change);
    // The list is passed by address because it may move to a larger block, and the next pass must
    // read it at its new place.
    if (status == 0) status = CNF_AppendUniqueId(change.wSecond, CNF_CHANGED_INLINE, list, count);
    if (status != 0) {
      answer = status;
      break;
    }
  }
  // Differs only when the local list outgrew its array. A list that belongs to the caller is not
  // freed here.
  if (pwLocal != awLocal) GlobalFree(pwLocal);
  return answer;
}

// Applies the records in the given order with one shared list of changed settings, so a record of
// flags 3 respects what earlier records wrote. A failure answers 1 and leaves the earlier writes
// in place.
WORD CNF_CheckRecordList(BOOL fForward, const ConflictContext* pContext, WORD** ppwChanged,
                         WORD* pwChangedCount, WORD wRecordCount, const WORD* pwRecords) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || (wRecordCount != 0 && pwRecords == nullptr))
    return 1;
  ModelContext* model = pContext->pModelContext;
  const WORD type = fForward ? DDD_REC_CONSTRAINT : DDD_REC_CONSTRAINT2;
  WORD answer = CNF_NOTHING_CHANGED;
  for (WORD i = 0; i < wRecordCount; ++i) {
    ModelRecord* read = nullptr;
    if (DDD_ReadRecord(TRUE, model->main, model->companion, type, pwRecords[i], 0, &read) != DDD_OK ||
        read == nullptr)
      return 1;
    ConstraintRecord record{};
    CNF_ViewConstraintRecord(reinterpret_cast<DddConstraintRecord*>(read), pwRecords[i], &record);
    const WORD applied = CNF_ApplyChangeList(pContext, &record, ppwChanged, pwChangedCount);
    // Released only after the changes are applied, since the view was built from this record.
    DDD_ReleaseRecord(read);
    if (applied == CNF_SOMETHING_CHANGED) {
      answer = CNF_SOMETHING_CHANGED;
    } else if (applied != CNF_NOTHING_CHANGED) {
      return 1;
    }
  }
  return answer;
}

// Writes finished values: unlike a record's changes, they are not searched for default markers. An
// entry that repeats a setting is written again, so the last one stands.
WORD CNF_CheckValueEntries(const ConflictContext* pContext, WORD** ppwChanged, WORD* pwChangedCount,
                           WORD wEntryCount, const ChangedSetting* pEntries) {
  if (pContext == nullptr || ppwChanged == nullptr || pwChangedCount == nullptr ||
      (wEntryCount != 0 && pEntries == nullptr))
    return 1;
  for (WORD i = 0; i < wEntryCount; ++i) {
    const WORD written = CNF_SetItemValue(pContext, &pEntries[i]);
    if (written != 0) return written;
    if (CNF_AppendUniqueId(pEntries[i].wSettingId, CNF_CHANGED_INLINE, ppwChanged, pwChangedCount) != 0) return 1;
  }
  return wEntryCount != 0 ? CNF_SOMETHING_CHANGED : CNF_NOTHING_CHANGED;
}

WORD CNF_SetItemValue(const ConflictContext* pContext, const ChangedSetting* pChanged) {
  if (pContext == nullptr || pChanged == nullptr || pChanged->pValue == nullptr) return 1;
  INT size = CnfValueWidth(pChanged->wValueType);
  // For a text, pValue is the address of a string pointer, so the size comes from the string and
  // not from the type. "A4" gives (2 + 1) * 2 = 6 bytes, terminator included.
  if (pChanged->wValueType == DMA_TYPE_TEXT) {
    LPCWSTR text = nullptr;
    std::memcpy(&text, pChanged->pValue, sizeof(text));
    if (text == nullptr) return 1;
    size = (lstrlenW(text) + 1) * static_cast<INT>(sizeof(WCHAR));
  }
  // A type without a known width cannot be written.
  if (size == 0) return 1;
  return DMAC_SetValue(pChanged->wSettingId, pContext->pSettings, pContext->pPrinterSettings, pChanged->wValueType,
                       size, pChanged->pValue) == DMA_OK
             ? 0
             : 1;
}

// Tests for equality (operator 1). Values of different types are not converted: CNF_CompareValues
// answers CNF_CMP_TYPES_DIFFER for them.
WORD CNF_MatchItemValue(const ConflictContext* pContext, const ChangedSetting* pChanged) {
  if (pContext == nullptr || pChanged == nullptr) return 1;
  WORD type = 0;
  ULONG_PTR stored = 0;
  if (CnfReadStored(pContext, pChanged->wSettingId, &type, &stored) != DMA_OK) return 1;
  return CNF_CompareValues(1, pChanged->wValueType, pChanged->pValue, type, &stored);
}
