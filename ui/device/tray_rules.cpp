// Tray rules: which of the model's trays stands for which tray the printer
// reports depends on the installed options. Each rule holds conditions on
// the installed-option records just read and assignments {tray code, device
// tray index}; the first rule whose conditions hold and that assigns a tray
// decides for it.
#include <windows.h>

#include <cstring>

#include "device/installed_options.h"
#include "le_bytes.h"
#include "settings_ids.h"

namespace {

// The installed-option record of a setting; null when none.
const OptionValueRecord* FindInstalled(WORD wSettingId, WORD cInstalled, const OptionValueRecord* pInstalled) {
  // When a setting occurs twice, its first record counts.
  for (WORD i = 0; i < cInstalled; ++i)
    if (pInstalled[i].wSettingId == wSettingId) return &pInstalled[i];
  return nullptr;
}

// The record's number and the reference's of a numeric type: the size each
// type needs, signed or not.
struct NumberShape {
  WORD wType;
  DWORD cbSize;
  BOOL fSigned;
};
// Texts and flag words are missing here because DEVOPT_TestCondition handles them before it looks
// up a shape. A type not listed makes the condition untestable.
constexpr NumberShape kNumberShapes[] = {
    {DMA_TYPE_SHORT, 2, TRUE}, {DMA_TYPE_LONG, 4, TRUE},  {DMA_TYPE_INT, 4, TRUE},
    {DMA_TYPE_WORD, 2, FALSE}, {DMA_TYPE_DWORD, 4, FALSE}, {DMA_TYPE_BYTE, 1, FALSE},
};

const NumberShape* ShapeOf(WORD wType) {
  for (const NumberShape& shape : kNumberShapes)
    if (shape.wType == wType) return &shape;
  return nullptr;
}

// The narrowing cast drops the higher bits and the widening back extends the sign: 0xFFFE with
// size 2 becomes -2.
LONGLONG AsSigned(ULONGLONG ullBits, DWORD cbSize) {
  switch (cbSize) {
    case 1:
      return static_cast<signed char>(ullBits);
    case 2:
      return static_cast<SHORT>(ullBits);
    default:
      return static_cast<INT>(ullBits);
  }
}

// The reference value's low cbSize bytes; FALSE when it holds fewer.
BOOL ReferenceBits(const DddTypedValue& value, DWORD cbSize, ULONGLONG* pullBits) {
  const auto* data = static_cast<const BYTE*>(DDD_TypedValueData(&value));
  // A longer value is accepted, and only its first cbSize bytes count.
  if (data == nullptr || value.wLength < cbSize) return FALSE;
  *pullBits = LE_ReadBytes(data, cbSize);
  return TRUE;
}

// Operators 1 (equal) and 2 (not equal) of flag words and texts.
INT EqualOrNot(BYTE bOperator, BOOL fEqual) {
  if (bOperator == 1) return fEqual ? 1 : 0;
  if (bOperator == 2) return fEqual ? 0 : 1;
  return -1;
}

}  // namespace

// Gives 1 when the comparison holds, 0 when not and -1 for an unknown operator. Codes 7, 8, 10, 11
// and 12 act as equal; 9 is unknown.
INT DEVOPT_CompareSigned(BYTE bOperator, LONGLONG llRecord, LONGLONG llReference) {
  switch (bOperator) {
    case 1: case 7: case 8: case 10: case 11: case 12:
      return llRecord == llReference ? 1 : 0;
    case 2:
      return llRecord != llReference ? 1 : 0;
    case 3:
      return llRecord < llReference ? 1 : 0;
    case 4:
      return llRecord <= llReference ? 1 : 0;
    case 5:
      return llRecord > llReference ? 1 : 0;
    case 6:
      return llRecord >= llReference ? 1 : 0;
    default:
      return -1;
  }
}

// Takes the same operators as DEVOPT_CompareSigned but orders values with the top bit set
// differently: the 16-bit value 0xFFFE is above 1 here, while as signed it is -2 and below 1.
INT DEVOPT_CompareUnsigned(BYTE bOperator, ULONGLONG ullRecord, ULONGLONG ullReference) {
  switch (bOperator) {
    case 1: case 7: case 8: case 10: case 11: case 12:
      return ullRecord == ullReference ? 1 : 0;
    case 2:
      return ullRecord != ullReference ? 1 : 0;
    case 3:
      return ullRecord < ullReference ? 1 : 0;
    case 4:
      return ullRecord <= ullReference ? 1 : 0;
    case 5:
      return ullRecord > ullReference ? 1 : 0;
    case 6:
      return ullRecord >= ullReference ? 1 : 0;
    default:
      return -1;
  }
}

// Gives 1 or 0 for a decided condition and -1 for one that cannot be tested. Callers must keep -1
// apart from 0, since it ends the whole evaluation.
INT DEVOPT_TestCondition(const DddCell* pCondition, const OptionValueRecord* pRecord) {
  if (pCondition == nullptr || pRecord == nullptr) return -1;
  const WORD type = pCondition->value.wType;
  const BYTE op = pCondition->bByte;
  // Types must be the same; a WORD record is not widened to meet a DWORD reference.
  if (pRecord->wValueType != type) return -1;
  if (type == DMA_TYPE_TEXT) {
    const auto* reference = static_cast<LPCWSTR>(DDD_TypedValueData(&pCondition->value));
    if (reference == nullptr || pRecord->pszText == nullptr) return -1;
    return EqualOrNot(op, lstrcmpW(pRecord->pszText, reference) == 0);
  }
  if (type == DMA_TYPE_FLAG) {
    ULONGLONG reference = 0;
    if (pRecord->cbValue != 4 || !ReferenceBits(pCondition->value, 4, &reference)) return -1;
    // Flag words are compared as whole 32-bit values, not bit by bit.
    return EqualOrNot(op, (pRecord->qwValue & 0xFFFFFFFFu) == reference);
  }
  const NumberShape* shape = ShapeOf(type);
  ULONGLONG reference = 0;
  if (shape == nullptr || pRecord->cbValue != shape->cbSize || !ReferenceBits(pCondition->value, shape->cbSize, &reference))
    return -1;
  // Keeps just the bytes the type has, as the reference does: size 1 gives 0xFF and size 2 gives
  // 0xFFFF. Size 4 is written out.
  const ULONGLONG mask = shape->cbSize == 4 ? 0xFFFFFFFFull : (1ull << (8 * shape->cbSize)) - 1;
  const ULONGLONG record = pRecord->qwValue & mask;
  if (shape->fSigned) return DEVOPT_CompareSigned(op, AsSigned(record, shape->cbSize), AsSigned(reference, shape->cbSize));
  return DEVOPT_CompareUnsigned(op, record, reference);
}

// Gives the number of conditions met in the deciding term, 0 when no term holds, or a negative
// value when the list or a condition cannot be used. An empty list gives 0, so a rule without
// conditions does not apply. For "A or B, and C" with A met, B is skipped and C is tested next; if
// C is met too, the result is 2.
INT DEVOPT_EvaluateConditions(const DddList* pConditions, WORD cInstalled, const OptionValueRecord* pInstalled) {
  if (pConditions == nullptr || (pConditions->wCount != 0 && pConditions->pCells == nullptr)) return -1;
  const DddCell* cells = pConditions->pCells;
  const WORD n = pConditions->wCount;
  INT count = 0;
  WORD i = 0;
  while (i < n) {
    const DddCell& cell = cells[i];
    BOOL met = FALSE;
    // A cell without a value counts as not met and takes the same way as a failed test.
    if (cell.fHasValue) {
      const OptionValueRecord* record = FindInstalled(cell.wSecond, cInstalled, pInstalled);
      // A setting with no installed record stops the evaluation, even if a later term could hold.
      if (record == nullptr) return -1;
      const INT test = DEVOPT_TestCondition(&cell, record);
      if (test < 0) return test;
      met = test > 0;
    }
    const BYTE chain = cell.bTrail;
    if (met) {
      ++count;
      // The first term that holds is enough; the terms after it are not looked at.
      if (DDD_EndsConditionTerm(chain)) return count;
      if (chain == DDD_CONNECT_OR) {
        // The rest of the "or" is decided: skip its conditions of code 2
        // and the one after them.
        WORD j = static_cast<WORD>(i + 1);
        while (j < n && cells[j].bTrail == DDD_CONNECT_OR) ++j;
        // The last condition of the "or" was skipped, so if it also ends the term, the term holds.
        if (j < n && DDD_EndsConditionTerm(cells[j].bTrail)) return count;
        i = static_cast<WORD>(j + 1);
        continue;
      }
      // Other chain codes work as "and": the next condition must hold as well.
      ++i;
      continue;
    }
    // Another alternative follows, so the term has not failed yet and the count stays.
    if (chain == DDD_CONNECT_OR) {
      ++i;
      continue;
    }
    // The term fails: start again after its end. Without a later end the
    // evaluation goes on with the next condition, the count from 0.
    count = 0;
    WORD j = i;
    while (j < n && !DDD_EndsConditionTerm(cells[j].bTrail)) ++j;
    i = static_cast<WORD>(j < n ? j + 1 : i + 1);
  }
  // Reached when the list runs out before a term was decided. The count covers the conditions met
  // since the last failed term.
  return count;
}

// cMappings may be the full allocated count after a failure halfway, because unreached entries are
// zero.
void DEVOPT_FreeTrayMappings(WORD cMappings, TrayMapping* pMappings) {
  if (pMappings == nullptr) return;
  for (WORD i = 0; i < cMappings; ++i)
    if (pMappings[i].pAllowed != nullptr) GlobalFree(pMappings[i].pAllowed);
  GlobalFree(pMappings);
}

namespace {

// A tray record as a mapping without an assigned index.
BOOL MakeMapping(const ModelRecord* pTray, TrayMapping* pMapping) {
  // The cast holds only for records read from the DDD_REC_RANGE section, as
  // DEVOPT_ReadTrayMappings does.
  const auto* range = reinterpret_cast<const DddRangeRecord*>(pTray);
  pMapping->wTrayCode = pTray->wId;
  pMapping->minimum = range->minimum;
  pMapping->maximum = range->maximum;
  pMapping->cAllowed = range->values.wCount;
  // pAllowed keeps the null of the zeroed array, which the freeing code skips.
  if (pMapping->cAllowed == 0) return TRUE;
  pMapping->pAllowed = static_cast<WORD*>(GlobalAlloc(GPTR, pMapping->cAllowed * sizeof(WORD)));
  if (pMapping->pAllowed == nullptr) return FALSE;
  for (WORD i = 0; i < pMapping->cAllowed; ++i) {
    const DddCell* cell = nullptr;
    // List entries are numbered from 1. One that cannot be read becomes 0 and does not fail the
    // tray.
    pMapping->pAllowed[i] =
        DDD_GetRangeListEntry(pTray, static_cast<WORD>(i + 1), &cell) == DDD_OK && cell != nullptr ? cell->wFirst : 0;
  }
  return TRUE;
}

// The device index the rules give a tray code; 0 when none does.
WORD AssignedIndex(WORD wTrayCode, WORD cRules, ModelRecord* const* ppRules, WORD cInstalled,
                   const OptionValueRecord* pInstalled) {
  // Rules are tried in the model's order. If the first two hold, with {5, 2} in one and {6, 3} in
  // the other, code 6 passes the first rule and gets index 3 from the second.
  for (WORD r = 0; r < cRules; ++r) {
    const auto* rule = reinterpret_cast<const DddTriplesRecord*>(ppRules[r]);
    const INT holds = DEVOPT_EvaluateConditions(&rule->conditions, cInstalled, pInstalled);
    // A rule that cannot be evaluated ends the search: the tray stays unassigned and later rules
    // are not asked.
    if (holds < 0) return 0;
    if (holds == 0) continue;
    for (WORD t = 0; t < rule->triples.wCount; ++t) {
      const DddCell& triple = rule->triples.pCells[t];
      if (triple.wFirst == wTrayCode) return triple.wSecond;
    }
  }
  return 0;
}

}  // namespace

// Null entries are skipped, so an array that was read only in part can be released with its full
// count.
void DEVOPT_ReleaseModelRecords(WORD cRecords, ModelRecord** ppRecords) {
  if (ppRecords == nullptr) return;
  for (WORD i = 0; i < cRecords; ++i)
    if (ppRecords[i] != nullptr) DDD_ReleaseRecord(ppRecords[i]);
  GlobalFree(ppRecords);
}

// An empty section is a success with count 0 and a null array; callers that need records test the
// count themselves. The caller releases the result with DEVOPT_ReleaseModelRecords.
BOOL DEVOPT_ReadModelSection(ModelContext* pModel, WORD wType, WORD* pcRecords, ModelRecord*** pppRecords) {
  *pcRecords = 0;
  *pppRecords = nullptr;
  const WORD count = DDD_GetRecordCount(pModel->main, wType);
  if (count == 0) return TRUE;
  auto** records = static_cast<ModelRecord**>(GlobalAlloc(GPTR, count * sizeof(ModelRecord*)));
  if (records == nullptr) return FALSE;
  for (WORD i = 0; i < count; ++i) {
    // Record indexes count from 1, array places from 0.
    if (DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, wType, static_cast<WORD>(i + 1),
                              &records[i]) != DDD_OK ||
        records[i] == nullptr) {
      DEVOPT_ReleaseModelRecords(count, records);
      return FALSE;
    }
  }
  *pcRecords = count;
  *pppRecords = records;
  return TRUE;
}

BOOL DEVOPT_ReadTrayMappings(ModelContext* pModel, WORD cInstalled, const OptionValueRecord* pInstalled,
                             WORD* pcMappings, TrayMapping** ppMappings) {
  if (pModel == nullptr || pcMappings == nullptr || ppMappings == nullptr) return FALSE;
  *pcMappings = 0;
  *ppMappings = nullptr;
  WORD trayCount = 0, ruleCount = 0;
  ModelRecord** trays = nullptr;
  ModelRecord** rules = nullptr;
  // Trays are required but rules are not. Without rules every tray keeps index 0, and no reported
  // tray finds a mapping.
  if (!DEVOPT_ReadModelSection(pModel, DDD_REC_RANGE, &trayCount, &trays) || trayCount == 0 ||
      !DEVOPT_ReadModelSection(pModel, DDD_REC_COND_TRIPLES, &ruleCount, &rules)) {
    // Only the trays need releasing, as a failed read of the rules leaves no array behind.
    DEVOPT_ReleaseModelRecords(trayCount, trays);
    return FALSE;
  }
  auto* mappings = static_cast<TrayMapping*>(GlobalAlloc(GPTR, trayCount * sizeof(TrayMapping)));
  BOOL made = mappings != nullptr;
  for (WORD i = 0; made && i < trayCount; ++i) {
    made = MakeMapping(trays[i], &mappings[i]);
    // The rules are evaluated afresh for each tray code, since a different rule may assign each
    // tray.
    if (made) mappings[i].wDeviceIndex = AssignedIndex(mappings[i].wTrayCode, ruleCount, rules, cInstalled, pInstalled);
  }
  // The mappings hold copies of codes and limits, so the records are no longer needed.
  DEVOPT_ReleaseModelRecords(trayCount, trays);
  DEVOPT_ReleaseModelRecords(ruleCount, rules);
  if (!made) {
    DEVOPT_FreeTrayMappings(trayCount, mappings);
    return FALSE;
  }
  *pcMappings = trayCount;
  *ppMappings = mappings;
  return TRUE;
}
