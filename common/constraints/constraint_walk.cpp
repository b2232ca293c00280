// The walk over a feature's or option's constraint references: each record
// read by position, the own condition's values tried one by one, fired
// records put into the result or their change lists applied.
#include <cstring>

#include "constraints/constraint_engine.h"
#include "constraints/constraint_values.h"
#include "model_db/model_queries.h"

namespace {

// Runs the constraint records that a feature or option record refers to and acts on those that
// fire. The walk reads each record by position, resolves its value list, views it as a
// ConstraintRecord and tries the listed values of its own condition one at a time. Evaluation
// compares that value and then hands over to the condition groups, and some rule kinds pass a
// fired record on to a paper check that has the last word. A fired record is either noted in the
// result or has its change list applied. The view borrows the record's cells, so the record is
// released only after both steps.
const DddList* ConstraintRefsOf(const ModelRecord* pFeature, WORD wDirection) {
  switch (pFeature->wType) {
    case DDD_REC_PRINTER_FEATURE:
    case DDD_REC_DOCUMENT_FEATURE: {
      const auto* f = reinterpret_cast<const DddFeatureRecord*>(pFeature);
      return wDirection == CNF_DIR_FORWARD ? &f->forward : &f->reverse;
    }
    case DDD_REC_PRINTER_OPTION:
    case DDD_REC_DOCUMENT_OPTION: {
      const auto* o = reinterpret_cast<const DddOptionRecord*>(pFeature);
      return wDirection == CNF_DIR_FORWARD ? &o->forward : &o->reverse;
    }
    default:
      return nullptr;
  }
}

// CNF_KIND_CUSTOM_BOUNDS is left out because TryRecordValues sends it to a check of its own, which
// takes no detail bits.
BOOL IsPaperLimitKind(WORD wKind) {
  switch (wKind) {
    case CNF_KIND_SOURCE:
    case CNF_KIND_SETTING389:
    case CNF_KIND_RANGE2_PAPER:
    case CNF_KIND_RANGE4_410:
    case CNF_KIND_RANGE264_411:
    case CNF_KIND_RANGE2_411:
    case CNF_KIND_RANGE2_410:
    case CNF_KIND_BANNER:
      return TRUE;
    default:
      return FALSE;
  }
}

// The value the lookup among several u16 values searches for: the proposed
// value, else the stored one. FALSE when neither can be had.
BOOL OwnLookupWord(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD* pwValue) {
  DWORD value = 0;
  if (!CnfSettingNumber(pContext, pChanged, pChanged->wSettingId, &value)) return FALSE;
  *pwValue = static_cast<WORD>(value);
  return TRUE;
}

// One record's verdict over the values its own condition lists. Answers 1
// fired, 0 not fired.
WORD TryRecordValues(WORD wMode, WORD wDirection, HANDLE hPrinter, const ConflictContext* pContext,
                     const ChangedSetting* pChanged, ConstraintRecord* pRecord, const ModelRecord* pFeature,
                     ConflictResult* pResult, WORD** ppwOut, WORD* pwOutCount, WORD* pwDetailBits) {
  ConstraintCondition& own = pRecord->own;
  const WORD count = own.wValueCount;
  const BYTE* values = static_cast<const BYTE*>(own.pValues);
  WORD first = 0;
  WORD tries = 0;
  // With operator 1 and several two-byte values, at most one entry can match, so it is looked up
  // first and only that entry is tried. For the list 1, 7, 9 and a current value of 7, first
  // becomes 1 and tries becomes 1. A value not in the list leaves tries at 0, and the record does
  // not fire.
  if (count > 1 && own.wStride == 2 && own.byOperator == 1) {
    WORD wanted = 0;
    if (values != nullptr && OwnLookupWord(pContext, pChanged, &wanted)) {
      for (WORD i = 0; i < count; ++i) {
        WORD listed = 0;
        std::memcpy(&listed, values + static_cast<SIZE_T>(i) * 2, 2);
        if (listed == wanted) {
          first = i;
          tries = 1;
          break;
        }
      }
    }
  } else if (count >= 1) {
    // Here the values are tried in list order until one fires.
    tries = count;
  } else if (own.byOperator == 0 || own.byOperator == 2) {
    // Operators 0 and 2 still get one pass without any listed value; under another operator such a
    // record cannot fire.
    tries = 1;
  }

  const WORD kind = own.wFlags & CNF_KIND_MASK;
  WORD fired = 0;
  for (WORD t = 0; t < tries && fired == 0; ++t) {
    // The evaluation looks only at the value own.pValues points to, so the pointer is moved by
    // whole strides: with first 1 and stride 2 it lands two bytes into the list.
    if (values != nullptr) own.pValues = values + static_cast<SIZE_T>(first + t) * own.wStride;
    WORD verdict = CNF_EvaluateConstraint(wMode, wDirection, hPrinter, pContext, pChanged, pRecord, pFeature,
                                          pResult, ppwOut, pwOutCount, pwDetailBits);
    // Only answers 3 and 1 count as fired. An answer of 0 or 2 lets the loop go on to the next
    // value.
    if (verdict == 3 || verdict == 1) {
      if (IsPaperLimitKind(kind)) {
        // The paper check replaces the verdict: a record whose conditions hold still does not fire
        // when the paper fits the limits.
        verdict = CNF_CheckPaperLimitRule(wMode, pContext, pChanged, pRecord, pwDetailBits);
      } else if (kind == CNF_KIND_CUSTOM_BOUNDS) {
        verdict = CNF_CheckCustomPaperBounds(wMode, pContext, pChanged, pRecord);
      }
      fired = verdict == 3 || verdict == 1 ? 1 : 0;
    }
  }
  // The start of the list is put back, so the caller's view is the same as before the tries.
  own.pValues = values;
  return fired;
}

}  // namespace

void CNF_ViewCondition(DddCell* pCell, ConstraintCondition* pCondition) {
  pCondition->byOperator = pCell->bByte;
  pCondition->wSettingId = pCell->wSecond;
  pCondition->wValueType = pCell->value.wType;
  pCondition->wStride = pCell->value.wLength;
  pCondition->pValues = DDD_TypedValueData(&pCell->value);
  // The count is forced to 0 when there is no data, so a count above 0 implies a usable pointer.
  // pValues has to be set first for this test.
  pCondition->wValueCount = pCondition->pValues != nullptr ? static_cast<WORD>(pCell->fHasValue) : 0;
  pCondition->wFlags = pCell->wFirst;
}

void CNF_ViewConstraintRecord(DddConstraintRecord* pSource, WORD wNumber, ConstraintRecord* pRecord) {
  pRecord->pSource = pSource;
  pRecord->wNumber = wNumber;
  CNF_ViewCondition(&pSource->element, &pRecord->own);
  pRecord->wConditionCount = pSource->conditions.wCount;
  pRecord->pConditions = pSource->conditions.pCells;
  pRecord->wChangeCount = pSource->changes.wCount;
  pRecord->pChanges = pSource->changes.pCells;
}

// Outside modes 1, 2 and 3 no record is held back. Flags 0x4000 are admitted in modes 0 and 3 but
// refused in modes 1 and 2, while 0x0200 is refused in modes 1 and 3 only.
BOOL CNF_ModeAdmits(WORD wMode, WORD wFlags) {
  switch (wMode) {
    case CNF_MODE_RESOLVE:
      return (wFlags & (CNF_FLAG_SKIP_MODE1 | CNF_FLAG_PAGE_ONLY)) == 0;
    case CNF_MODE_2:
      return (wFlags & (CNF_FLAG_SKIP_MODE2 | CNF_FLAG_PAGE_ONLY)) == 0;
    case CNF_MODE_PAGE:
      return (wFlags & CNF_FLAG_PAGE_ONLY) != 0;
    default:
      return TRUE;
  }
}

WORD CNF_WalkConstraintList(WORD wMode, BOOL fResultMode, WORD wDirection, HANDLE hPrinter,
                            const ConflictContext* pContext, const ChangedSetting* pChanged,
                            ConflictResult* pResult, const ModelRecord* pFeatureRecord, WORD** ppwChanged,
                            WORD* pwChangedCount, WORD** ppwOut, WORD* pwOutCount) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pChanged == nullptr || pFeatureRecord == nullptr)
    return 1;
  // Each mode needs its own outputs: the result in result mode, the changed list and its count
  // otherwise.
  if (fResultMode ? pResult == nullptr : (ppwChanged == nullptr || pwChangedCount == nullptr)) return 1;
  const DddList* references = ConstraintRefsOf(pFeatureRecord, wDirection);
  if (references == nullptr) return 1;

  ModelContext* model = pContext->pModelContext;
  const WORD type = wDirection == CNF_DIR_FORWARD ? DDD_REC_CONSTRAINT : DDD_REC_CONSTRAINT2;
  WORD wLocalBits = 0;
  // In result mode the records share one detail word, so bits set for one record are still there
  // when the next is evaluated. Without a result they go to a local word that is dropped.
  WORD* pwDetailBits = fResultMode ? &pResult->wDetailBits : &wLocalBits;
  for (WORD r = 0; r < references->wCount; ++r) {
    // References hold 1-based positions in the record section, not identifiers, hence the read by
    // index below.
    const WORD position = references->pCells[r].wFirst;
    ModelRecord* read = nullptr;
    if (DDD_ReadRecordByIndex(TRUE, model->main, model->companion, type, position, &read) != DDD_OK ||
        read == nullptr)
      return 1;
    auto* source = reinterpret_cast<DddConstraintRecord*>(read);
    // The list has to be resolved before the view is built, because the view copies its pointer
    // and count. A record whose list cannot be resolved is skipped, while one that cannot be read
    // ends the walk.
    if (DDD_ResolveValueList(model->main, &source->element) != DDD_OK) {
      DDD_ReleaseRecord(read);
      continue;
    }
    ConstraintRecord record{};
    CNF_ViewConstraintRecord(source, position, &record);
    // Without result mode a null result is passed on, which turns off the collecting of refresh
    // identifiers.
    const WORD fired = TryRecordValues(wMode, wDirection, hPrinter, pContext, pChanged, &record, pFeatureRecord,
                                       fResultMode ? pResult : nullptr, ppwOut, pwOutCount, pwDetailBits);
    WORD status = 0;
    if (fired && fResultMode) {
      WORD** list = wDirection == CNF_DIR_FORWARD ? &pResult->pwForward : &pResult->pwReverse;
      WORD* listCount = wDirection == CNF_DIR_FORWARD ? &pResult->wForwardCount : &pResult->wReverseCount;
      status = CNF_AppendUniqueId(position, wDirection == CNF_DIR_FORWARD ? CNF_FORWARD_INLINE : CNF_REVERSE_INLINE,
                                  list, listCount);
      // The code is the low byte of the flags: 0x040F means kind 0x0400 with code 15. It is merged
      // only once the position has been added to the list.
      if (status == 0) CNF_KeepHigherPriorityCode(&pResult->wConflictCode, record.own.wFlags & CNF_FLAG_CODE_MASK);
    } else if (fired) {
      // Answers 3 (empty list) and 4 (written) both let the walk go on; only 1 stops it.
      if (CNF_ApplyChangeList(pContext, &record, ppwChanged, pwChangedCount) == 1) status = 1;
    }
    // Released on failure too, before the status is returned.
    DDD_ReleaseRecord(read);
    if (status != 0) return status;
  }
  return 0;
}

WORD CNF_EvaluateConstraint(WORD wMode, WORD wDirection, HANDLE hPrinter, const ConflictContext* pContext,
                            const ChangedSetting* pChanged, ConstraintRecord* pRecord,
                            const ModelRecord* pFeatureRecord, ConflictResult* pResult, WORD** ppwOut,
                            WORD* pwOutCount, WORD* pwDetailBits) {
  if (pContext == nullptr || pChanged == nullptr || pRecord == nullptr || pFeatureRecord == nullptr) return 2;
  // A record with no conditions answers here, before its refresh identifiers are collected and its
  // own value is compared.
  if (pRecord->wConditionCount == 0) return 3;
  // Collected before the verdict is known, so a record that does not fire also adds its settings.
  if (pResult != nullptr) CNF_CollectRefreshIds(wDirection, pResult, pRecord);

  const ConstraintCondition& own = pRecord->own;
  if (own.pValues != nullptr && own.wValueCount > 0) {
    if (own.wSettingId != pChanged->wSettingId) return 2;
    WORD typeB = pChanged->wValueType;
    LPCVOID valueB = pChanged->pValue;
    ULONG_PTR stored = 0;
    // With no proposal the stored value stands in, and its type replaces the one given in
    // pChanged.
    if (valueB == nullptr) {
      if (CnfReadStored(pContext, pChanged->wSettingId, &typeB, &stored) != 0) return 2;
      valueB = &stored;
    }
    // A text is compared through the address of the field that points at it.
    const LPCVOID valueA = own.wValueType == DMA_TYPE_TEXT ? static_cast<LPCVOID>(&own.pValues) : own.pValues;
    const WORD compared = CNF_CompareValues(own.byOperator, own.wValueType, valueA, typeB, valueB);
    // A failed comparison is an ordinary "not fired"; an answer other than holds or fails is an
    // error.
    if (compared == CNF_CMP_FAILS) return 0;
    if (compared != CNF_CMP_HOLDS) return 2;
  }
  return CNF_EvaluateConditionGroups(wMode, wDirection, hPrinter, pContext, pChanged, pFeatureRecord, pRecord,
                                     ppwOut, pwOutCount, pwDetailBits);
}

WORD CNF_CollectRefreshIds(WORD wDirection, ConflictResult* pResult, const ConstraintRecord* pRecord) {
  if (pResult == nullptr || pRecord == nullptr) return 1;
  WORD status = 0;
  auto add = [&](WORD id) {
    // The first failure is kept and turns the remaining calls into no-ops.
    if (status == 0) status = CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &pResult->pwRefresh, &pResult->wRefreshCount);
  };
  // A reverse record is reached from the condition side, so its own setting is the one to refresh.
  // A forward record adds the settings of its conditions and those its paper check reads.
  if (wDirection != CNF_DIR_FORWARD) {
    add(pRecord->own.wSettingId);
    return status;
  }
  for (WORD i = 0; i < pRecord->wConditionCount; ++i) add(pRecord->pConditions[i].wSecond);
  // These lists follow the detail bits the kinds keep: kind 0x0400 adds 262, 8, 265 and 13, whose
  // bits together make 0x000F.
  switch (pRecord->own.wFlags & CNF_KIND_MASK) {
    case CNF_KIND_SOURCE:
      for (WORD id : {262, 8, 265, 13}) add(id);
      break;
    case CNF_KIND_SETTING389:
      for (WORD id : {262, 8, 389}) add(id);
      break;
    case CNF_KIND_RANGE2_PAPER:
      for (WORD id : {262, 8, 266}) add(id);
      break;
    case CNF_KIND_RANGE4_410:
      add(410);
      break;
    case CNF_KIND_RANGE264_411:
      add(411);
      break;
    case CNF_KIND_RANGE2_411:
      for (WORD id : {411, 266}) add(id);
      break;
    case CNF_KIND_RANGE2_410:
      for (WORD id : {410, 266}) add(id);
      break;
    case CNF_KIND_BANNER:
      for (WORD id : {262, 8, 333}) add(id);
      break;
    default:
      break;
  }
  return status;
}
