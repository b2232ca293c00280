// A record's conditions: each one against the stored settings, and the
// condition list read as groups of alternatives and conjunctions.
#include <cstring>

#include "constraints/constraint_engine.h"
#include "constraints/constraint_values.h"
#include "model_db/model_queries.h"

namespace {

// Only the low byte is the connector: 0x0102 gives 0x02.
BYTE ConnectorOfEntry(const DddCell& cell) {
  return static_cast<BYTE>(cell.wFirst & 0xFF);
}

BOOL ConnectorEndsGroup(BYTE byConnector) {
  return byConnector == CNF_CONNECT_END || byConnector == CNF_CONNECT_END2;
}

// CNF_CompareValues treats these operators as plain equality. The paper check that sets them apart
// follows in EvaluateConditionView.
BOOL IsPaperRangeOperator(BYTE byOperator) {
  return byOperator == 7 || byOperator == 8 || byOperator == 10 || byOperator == 11 || byOperator == 12;
}

BOOL CondIsFeatureRecord(WORD wType) {
  return wType == DDD_REC_PRINTER_FEATURE || wType == DDD_REC_DOCUMENT_FEATURE;
}

BOOL CondIsOptionRecord(WORD wType) {
  return wType == DDD_REC_PRINTER_OPTION || wType == DDD_REC_DOCUMENT_OPTION;
}

// The size-bounds record number a feature or option record carries.
WORD BoundsNumberOf(const ModelRecord* pRecord) {
  if (CondIsFeatureRecord(pRecord->wType)) return reinterpret_cast<const DddFeatureRecord*>(pRecord)->wValue;
  if (CondIsOptionRecord(pRecord->wType)) return reinterpret_cast<const DddOptionRecord*>(pRecord)->wValue;
  return 0;
}

// The comparison operand of a listed value: a text through the field that
// points at it.
LPCVOID ConditionOperand(const ConstraintCondition& condition, const LPCVOID* ppValue) {
  // CNF_CompareValues expects the address of a text pointer but the address of a number itself.
  // For a text the result points at the caller's variable, which must outlive the comparison.
  return condition.wValueType == DMA_TYPE_TEXT ? static_cast<LPCVOID>(ppValue) : *ppValue;
}

// Operator 9: the size-bounds number of the condition's setting and value,
// then the paper against those bounds. Answers 1, 0 or 2 as a condition does.
WORD EvaluateOptionBounds(const ConflictContext* pContext, const ChangedSetting* pChanged,
                          const ConstraintCondition& condition, const ModelRecord* pFeature, WORD* pwBits) {
  WORD number = 0;
  BOOL found = FALSE;
  const BOOL listed = condition.pValues != nullptr && condition.wValueCount > 0;
  // The record in hand can spare a database search, but only when the condition is about the
  // changed setting. A feature record serves a condition without values, an option record one
  // whose first value equals its own.
  if (pFeature != nullptr && condition.wSettingId == pChanged->wSettingId) {
    if (CondIsFeatureRecord(pFeature->wType) && !listed) {
      number = BoundsNumberOf(pFeature);
      found = TRUE;
    } else if (CondIsOptionRecord(pFeature->wType) && listed) {
      const DddTypedValue& value = reinterpret_cast<const DddOptionRecord*>(pFeature)->value;
      const LPCVOID optionData = DDD_TypedValueData(&value);
      const LPCVOID optionOperand = value.wType == DMA_TYPE_TEXT ? static_cast<LPCVOID>(&optionData) : optionData;
      if (CNF_CompareValues(1, condition.wValueType, ConditionOperand(condition, &condition.pValues), value.wType,
                            optionOperand) == CNF_CMP_HOLDS) {
        number = BoundsNumberOf(pFeature);
        found = TRUE;
      }
    }
  }
  if (!found) {
    // Without a value there is nothing to search for, so the condition simply does not hold.
    if (!listed) return 0;
    BYTE abWide[8] = {};
    LPCVOID lookup = condition.pValues;
    if (condition.wValueType != DMA_TYPE_TEXT) {
      const WORD width = CnfValueWidth(condition.wValueType);
      if (width == 0) return 0;
      // The search reads numbers wider than a packed 16-bit or 8-bit value. Copying into zeroed
      // bytes keeps the neighbouring list entry out: a WORD 9 becomes 09 00 00 00.
      std::memcpy(abWide, condition.pValues, width);
      lookup = abWide;
    }
    ModelContext* model = pContext->pModelContext;
    WORD type = 0;
    ModelRecord* record = nullptr;
    if (DDD_FindItemRecord(FALSE, model->main, model->companion, condition.wSettingId, lookup, &type, &record) !=
            DDD_OK ||
        record == nullptr)
      return 0;
    // Type 0 means that the block holds a text, so it must not be read as a record and is freed
    // differently.
    if (type == 0) {
      DDD_FreeMemory(record);  // the model name of identifiers 1 and 259
      return 0;
    }
    // Taken before the release, after which the record may not be read.
    number = BoundsNumberOf(record);
    const BOOL usable = CondIsFeatureRecord(type) || CondIsOptionRecord(type);
    DDD_ReleaseRecord(record);
    if (!usable) return 0;
  }
  // Number 0 means that the record names no bounds, so the condition does not hold.
  if (number == 0) return 0;
  const WORD bounds = CNF_CheckOptionPaperBounds(pContext, pChanged, number, pwBits);
  if (bounds == CNF_CMP_HOLDS) return 1;
  *pwBits = 0;
  // Detail bits survive only when the condition holds. An answer that is neither holds nor fails
  // becomes the error 2.
  return bounds == CNF_CMP_FAILS ? 0 : 2;
}

// One condition, its value list already resolved, against the stored settings.
WORD EvaluateConditionView(const ConflictContext* pContext, const ChangedSetting* pChanged,
                           const ConstraintCondition& condition, const ModelRecord* pFeatureRecord, WORD* pwBits) {
  *pwBits = 0;
  // Operator 9 tests paper bounds and not a stored value, so it leaves before the setting is read.
  if (condition.byOperator == 9) return EvaluateOptionBounds(pContext, pChanged, condition, pFeatureRecord, pwBits);

  WORD type = 0;
  ULONG_PTR stored = 0;
  const WORD read = CnfReadStored(pContext, condition.wSettingId, &type, &stored);
  // This status means "does not hold", while other read errors answer 2 and end the caller's walk.
  if (read == DMA_ERR_NO_RANGE) return 0;
  if (read != DMA_OK) return 2;

  if (condition.pValues == nullptr || condition.wValueCount == 0) {
    // Against an empty list "equal" is false and "not equal" is true; the other operators have no
    // answer.
    if (condition.byOperator == 1) return 0;
    if (condition.byOperator == 2) return 1;
    return 2;
  }
  // A text setting is always compared with the first listed text.
  const WORD count = condition.wValueType == DMA_TYPE_TEXT ? 1 : condition.wValueCount;
  const BYTE* values = static_cast<const BYTE*>(condition.pValues);
  // Operator 2 must differ from every listed value, so it starts as true and one equal value
  // defeats it. The others start as false and need one hit. With 5 stored and 3 and 5 listed,
  // operator 1 holds and operator 2 fails, both decided at the second value.
  BOOL matched = condition.byOperator == 2;
  for (WORD i = 0; i < count; ++i) {
    const LPCVOID at = values + static_cast<SIZE_T>(i) * condition.wStride;
    const WORD compared = CNF_CompareValues(condition.byOperator, condition.wValueType, ConditionOperand(condition, &at),
                                            type, &stored);
    if (compared != CNF_CMP_HOLDS && compared != CNF_CMP_FAILS) return 2;
    if (condition.byOperator == 2 && compared == CNF_CMP_FAILS) {
      matched = FALSE;
      break;
    }
    if (condition.byOperator != 2 && compared == CNF_CMP_HOLDS) {
      matched = TRUE;
      break;
    }
  }
  if (!matched) return 0;
  if (!IsPaperRangeOperator(condition.byOperator)) return 1;
  const WORD range = CNF_CheckSourcePaperRange(pContext, pChanged, &condition, pwBits);
  if (range == CNF_CMP_HOLDS) return 1;
  *pwBits = 0;
  return range == CNF_CMP_FAILS ? 0 : 2;
}

}  // namespace

// Answers 1 when the condition holds, 0 when it does not and 2 on failure. The value list is
// resolved first because the view is built from the cell.
WORD CNF_EvaluateCondition(const ConflictContext* pContext, const ChangedSetting* pChanged, DddCell* pCell,
                           const ModelRecord* pFeatureRecord, WORD* pwBits) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pChanged == nullptr || pCell == nullptr ||
      pwBits == nullptr)
    return 2;
  *pwBits = 0;
  if (DDD_ResolveValueList(pContext->pModelContext->main, pCell) != DDD_OK) return 2;
  ConstraintCondition condition{};
  CNF_ViewCondition(pCell, &condition);
  return EvaluateConditionView(pContext, pChanged, condition, pFeatureRecord, pwBits);
}

// Answers 1 when the record is in conflict, 0 when it is not and 2 on failure. Forward, the
// connector of each entry ties it to the next: A (or), B (and), C (end) reads as (A or B) and C.
// One satisfied group is enough to fire the record.
WORD CNF_EvaluateConditionGroups(WORD wMode, WORD wDirection, HANDLE hPrinter, const ConflictContext* pContext,
                                 const ChangedSetting* pChanged, const ModelRecord* pFeatureRecord,
                                 ConstraintRecord* pRecord, WORD** ppwOut, WORD* pwOutCount,
                                 WORD* pwDetailBits) {
  if (pContext == nullptr || pChanged == nullptr || pFeatureRecord == nullptr || pRecord == nullptr ||
      pwDetailBits == nullptr || (ppwOut != nullptr && pwOutCount == nullptr))
    return 2;
  if (!CNF_ModeAdmits(wMode, pRecord->own.wFlags)) return 0;

  if (wDirection != CNF_DIR_FORWARD) {
    // The own condition as the walk presents it: the value of this try alone.
    ConstraintCondition own = pRecord->own;
    if (own.wValueCount > 1) own.wValueCount = 1;
    WORD bits = 0;
    const WORD held = EvaluateConditionView(pContext, pChanged, own, pFeatureRecord, &bits);
    if (held == 2) return 2;
    if (ppwOut != nullptr &&
        CNF_AppendUniqueId(pRecord->own.wSettingId, CNF_CONFLICT_INLINE, ppwOut, pwOutCount) != 0)
      return 2;
    // The sense is inverted here: the conflict is that the own condition does not hold.
    return held == 0 ? 1 : 0;
  }

  WORD awGroupInline[CNF_CONFLICT_INLINE] = {};
  WORD* pwGroup = awGroupInline;
  WORD wGroupCount = 0;
  WORD wGroupBits = 0;
  BOOL fired = FALSE;
  // Real answers are 0, 1 and 2, so 0xFFFF can mark a walk that ran to its end.
  WORD answer = 0xFFFF;  // set when the walk ends early
  const WORD n = pRecord->wConditionCount;
  auto emptyGroup = [&] {
    if (pwGroup != awGroupInline) GlobalFree(pwGroup);
    pwGroup = awGroupInline;
    wGroupCount = 0;
  };

  WORD i = 0;
  while (i < n) {
    DddCell& cell = pRecord->pConditions[i];
    WORD bits = 0;
    const WORD matched = CNF_EvaluateCondition(pContext, pChanged, &cell, pFeatureRecord, &bits);
    // An error outranks groups that have already fired, even if their settings were added to the
    // output list.
    if (matched == 2) {
      answer = 2;
      break;
    }
    BOOL satisfied = FALSE;
    if (matched == 1) {
      wGroupBits |= bits;
      if (CNF_AppendUniqueId(cell.wSecond, CNF_CONFLICT_INLINE, &pwGroup, &wGroupCount) != 0) {
        answer = 2;
        break;
      }
      const BYTE connector = ConnectorOfEntry(cell);
      if (ConnectorEndsGroup(connector)) {
        satisfied = TRUE;
        ++i;
      } else if (connector == CNF_CONNECT_OR) {
        // The other alternatives of the chain are not needed.
        WORD j = static_cast<WORD>(i + 1);
        while (j < n && ConnectorOfEntry(pRecord->pConditions[j]) == CNF_CONNECT_OR) ++j;
        // In A (or), B (or), C (end), a hit on A stops j at C and satisfies the group without
        // evaluating B or C. If C carried an "and", the group would stay open and the walk would
        // go on after C.
        if (j < n && ConnectorEndsGroup(ConnectorOfEntry(pRecord->pConditions[j]))) satisfied = TRUE;
        i = static_cast<WORD>(j + 1);
      } else {
        ++i;
      }
    } else if (ConnectorOfEntry(cell) == CNF_CONNECT_OR) {
      // A failed alternative decides nothing yet; the next entry may still hold.
      ++i;
    } else {
      // The search starts at the failed entry itself, since that may be the one that ends the
      // group.
      WORD j = i;
      while (j < n && !ConnectorEndsGroup(ConnectorOfEntry(pRecord->pConditions[j]))) ++j;
      // With no end marker ahead only the failed entry is passed over, and the next one starts a
      // new group.
      if (j == n) j = i;
      // A failed group's settings took no part in any conflict.
      emptyGroup();
      wGroupBits = 0;
      i = static_cast<WORD>(j + 1);
    }
    if (!satisfied) continue;

    // A group is dropped when one of its settings already reports a stored conflict by itself. The
    // re-check runs in CNF_MODE_PLAIN, so it does not come back into this branch.
    if (wMode == CNF_MODE_RESOLVE) {
      const WORD recheck = CNF_RecheckGroupItems(hPrinter, pContext, pwGroup, wGroupCount);
      if (recheck == 2) {
        answer = 2;
        break;
      }
      if (recheck == 1) {
        emptyGroup();
        continue;
      }
    }
    *pwDetailBits |= wGroupBits;
    fired = TRUE;
    // Without an output list the first fired group settles the answer. With one, the remaining
    // groups are walked too, so that their settings are collected.
    if (ppwOut == nullptr) {
      answer = 1;
      break;
    }
    // Settings reach the output only here, so failed and dropped groups add none.
    for (WORD k = 0; k < wGroupCount; ++k) {
      if (CNF_AppendUniqueId(pwGroup[k], CNF_CONFLICT_INLINE, ppwOut, pwOutCount) != 0) {
        answer = 2;
        break;
      }
    }
    // The break above leaves only the copying loop; this one ends the walk.
    if (answer == 2) break;
    emptyGroup();
  }
  // Each early end of the walk also arrives here, so a group list that grew onto the heap is
  // freed.
  emptyGroup();
  if (answer != 0xFFFF) return answer;
  return fired ? 1 : 0;
}
