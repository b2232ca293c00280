// The lines of conflict messages: the settings a conflict involves, the
// settings a change list writes, the settings a paper-size conflict concerns
// and plain lists of settings, each as "name: value" lines.
#include <cstring>

#include "constraints/conflict_messages.h"
#include "constraints/constraint_values.h"
#include "model_db/model_queries.h"

namespace {

// Of the colour-separation settings only the first met yields a line.
constexpr WORD kLinesSeparationFirst = 1296;
constexpr WORD kLinesSeparationLast = 1301;

constexpr WORD kLinesNeverConflicting[] = {342, 343};
constexpr WORD kLinesNeverChanging[] = {346, 348, 8205, 391, 342, 343};
constexpr WORD kLinesNeverListed[] = {346, 348, 8205, 443, 270, 342, 343};

// Setting 270 is listed after all unless setting 5202 is 1.
constexpr WORD kLinesColourMode = 270;
constexpr WORD kLinesColourModeSwitch = 5202;

// A record whose whole flags word is this is passed over by the conflicting
// lines, and its changes replace values already collected.
constexpr WORD kLinesOverrideFlags = 4;
// The conflict code of records whose changes make a notice.
constexpr BYTE kLinesNoticeCode = 9;
// The operator whose condition is a size-bounds test, never a line.
constexpr BYTE kLinesBoundsOperator = 9;

// The detail bits and the settings they name, in the order of their lines.
struct LinesDetailBit {
  WORD wBit;
  WORD wSettingId;
};
constexpr LinesDetailBit kLinesDetailOrder[] = {
    {CNF_DETAIL_8, 8},     {CNF_DETAIL_262, 262}, {CNF_DETAIL_13, 13},   {CNF_DETAIL_265, 265},
    {CNF_DETAIL_389, 389}, {CNF_DETAIL_266, 266}, {CNF_DETAIL_410, 410}, {CNF_DETAIL_411, 411},
    {CNF_DETAIL_407, 407}, {CNF_DETAIL_408, 408}, {CNF_DETAIL_409, 409}, {CNF_DETAIL_333, 333},
};

template <size_t N>
BOOL LinesListHas(const WORD (&list)[N], WORD wId) {
  for (WORD id : list)
    if (id == wId) return TRUE;
  return FALSE;
}

BOOL LinesIsSeparation(WORD wId) {
  return wId >= kLinesSeparationFirst && wId <= kLinesSeparationLast;
}

BOOL LinesHasListed(const ConflictLines* pLines, WORD wId) {
  for (WORD i = 0; i < pLines->wListedCount; ++i)
    if (pLines->awListed[i] == wId) return TRUE;
  return FALSE;
}

// A colour-separation setting after another one was listed.
BOOL LinesIsLaterSeparation(const ConflictLines* pLines, WORD wId) {
  if (!LinesIsSeparation(wId)) return FALSE;
  for (WORD i = 0; i < pLines->wListedCount; ++i)
    if (LinesIsSeparation(pLines->awListed[i])) return TRUE;
  return FALSE;
}

void LinesRemember(ConflictLines* pLines, WORD wId) {
  if (pLines->wListedCount < CNF_LISTED_MAX && !LinesHasListed(pLines, wId))
    pLines->awListed[pLines->wListedCount++] = wId;
}

// One line of a setting and a value (its width by type; a text by pointer),
// appended unless the setting is never shown. FALSE on failure.
BOOL LinesAddValue(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, WORD wId, LPCVOID pValue,
                   const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  auto* line = static_cast<LPWSTR>(GlobalAlloc(GPTR, CNF_LINE_CHARS * sizeof(WCHAR)));
  if (line == nullptr) return FALSE;
  BOOL ok = CNF_FormatSettingLine(fRange, hResource, pContext, line, wId, pValue, pUnits);
  if (ok && line[0] != 0) ok = CNF_AppendLine(pLines, line);
  GlobalFree(line);
  return ok;
}

// One line of a setting with its stored value.
BOOL LinesAddStored(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, WORD wId,
                    const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  WORD type = 0;
  ULONG_PTR value = 0;
  if (CnfReadStored(pContext, wId, &type, &value) != DMA_OK) return FALSE;
  // The value word holds a number in its low bytes, or a text's address.
  return LinesAddValue(fRange, hResource, pContext, wId, &value, pUnits, pLines);
}

// Reads forward record n (its position) with its engine view.
ModelRecord* LinesReadForward(const ConflictContext* pContext, WORD wNumber, ConstraintRecord* pRecord) {
  ModelContext* model = pContext->pModelContext;
  ModelRecord* read = nullptr;
  if (DDD_ReadRecordByIndex(TRUE, model->main, model->companion, DDD_REC_CONSTRAINT, wNumber, &read) !=
          DDD_OK ||
      read == nullptr)
    return nullptr;
  CNF_ViewConstraintRecord(reinterpret_cast<DddConstraintRecord*>(read), wNumber, pRecord);
  return read;
}

BYTE LinesConnectorOf(const DddCell& cell) {
  return static_cast<BYTE>(cell.wFirst & 0xFF);
}

// The lines of conditions [wFrom, wTo] of a record.
BOOL LinesAddConditions(BOOL fRange, HMODULE hResource, const ConflictContext* pContext,
                        const ChangedSetting* pChanged, const ConstraintRecord& record, WORD wFrom, WORD wTo,
                        const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  for (WORD i = wFrom; i <= wTo && i < record.wConditionCount; ++i) {
    const DddCell& cell = record.pConditions[i];
    const WORD id = cell.wSecond;
    if (cell.bByte == kLinesBoundsOperator || id == pChanged->wSettingId || LinesHasListed(pLines, id) ||
        LinesListHas(kLinesNeverConflicting, id) || LinesIsLaterSeparation(pLines, id))
      continue;
    if (!LinesAddStored(fRange, hResource, pContext, id, pUnits, pLines)) return FALSE;
    LinesRemember(pLines, id);
  }
  return TRUE;
}

// Walks a record's condition list in its groups, as the check does, and
// lists the conditions of each group that holds.
BOOL LinesAddRecordConflicts(BOOL fRange, HMODULE hResource, const ConflictContext* pContext,
                             const ChangedSetting* pChanged, const ConstraintRecord& record,
                             const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  const WORD count = record.wConditionCount;
  WORD start = 0;
  WORD i = 0;
  while (i < count) {
    WORD bits = 0;
    const WORD matched = CNF_EvaluateCondition(pContext, pChanged, &record.pConditions[i], nullptr, &bits);
    if (matched == 2) return FALSE;
    const BYTE connector = LinesConnectorOf(record.pConditions[i]);
    if (matched == 1) {
      // An alternative that holds passes over the rest of its or-chain.
      WORD reached = i;
      if (connector == CNF_CONNECT_OR) {
        while (reached + 1 < count && LinesConnectorOf(record.pConditions[reached + 1]) == CNF_CONNECT_OR)
          ++reached;
        if (reached + 1 < count) ++reached;
      }
      const BYTE reachedConnector = LinesConnectorOf(record.pConditions[reached]);
      if (reachedConnector != 1 &&
          !LinesAddConditions(fRange, hResource, pContext, pChanged, record, start, reached, pUnits, pLines))
        return FALSE;
      if (reachedConnector == CNF_CONNECT_END || reachedConnector == CNF_CONNECT_END2)
        start = static_cast<WORD>(reached + 1);
      i = static_cast<WORD>(reached + 1);
      continue;
    }
    if (connector == CNF_CONNECT_OR) {
      ++i;
      continue;
    }
    // A failed group: on past its end.
    WORD end = i;
    while (end < count && LinesConnectorOf(record.pConditions[end]) != CNF_CONNECT_END &&
           LinesConnectorOf(record.pConditions[end]) != CNF_CONNECT_END2)
      ++end;
    if (end == count) end = i;
    start = static_cast<WORD>(end + 1);
    i = static_cast<WORD>(end + 1);
  }
  return TRUE;
}

// A change collected for its line: the setting, its value type and a copy of
// its new value.
struct LinesCollectedChange {
  WORD wSettingId;
  WORD wType;
  BYTE* pValue;
};

void LinesFreeCollected(LinesCollectedChange* pChanges, WORD wCount) {
  for (WORD i = 0; i < wCount; ++i)
    if (pChanges[i].pValue != nullptr) GlobalFree(pChanges[i].pValue);
}

// Collects the changes of one record. FALSE on failure.
BOOL LinesCollectChanges(const ConflictContext* pContext, const ConstraintRecord& record,
                         LinesCollectedChange* pChanges, WORD* pwCount) {
  for (WORD c = 0; c < record.wChangeCount; ++c) {
    const DddCell& change = record.pChanges[c];
    const WORD id = change.wSecond;
    const WORD type = change.value.wType;
    WORD at = 0;
    while (at < *pwCount && pChanges[at].wSettingId != id) ++at;
    if (at < *pwCount) {
      // A record of flags 4 overrides an earlier value of the same type.
      if (record.own.wFlags != kLinesOverrideFlags) continue;
      if (pChanges[at].wType != type) return FALSE;
      BYTE* copy = CnfCopyChangeValue(pContext, change);
      if (copy == nullptr) return FALSE;
      GlobalFree(pChanges[at].pValue);
      pChanges[at].pValue = copy;
      continue;
    }
    if (LinesListHas(kLinesNeverChanging, id) || *pwCount >= CNF_LISTED_MAX) continue;
    BOOL laterSeparation = FALSE;
    for (WORD k = 0; LinesIsSeparation(id) && k < *pwCount; ++k)
      laterSeparation |= LinesIsSeparation(pChanges[k].wSettingId);
    if (laterSeparation) continue;
    BYTE* copy = CnfCopyChangeValue(pContext, change);
    if (copy == nullptr) return FALSE;
    pChanges[(*pwCount)++] = LinesCollectedChange{id, type, copy};
  }
  return TRUE;
}

}  // namespace

BOOL CNF_InitLines(ConflictLines* pLines, INT cchCapacity) {
  if (pLines == nullptr) return FALSE;
  std::memset(pLines, 0, sizeof(*pLines));
  pLines->cchCapacity = cchCapacity > 0 ? cchCapacity : CNF_MESSAGE_CHARS;
  pLines->pszText =
      static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(pLines->cchCapacity) * sizeof(WCHAR)));
  return pLines->pszText != nullptr;
}

void CNF_FreeLines(ConflictLines* pLines) {
  if (pLines == nullptr) return;
  if (pLines->pszText != nullptr) GlobalFree(pLines->pszText);
  pLines->pszText = nullptr;
  pLines->cchLength = 0;
}

BOOL CNF_AppendLine(ConflictLines* pLines, LPCWSTR pszLine) {
  if (pLines == nullptr || pLines->pszText == nullptr || pszLine == nullptr) return FALSE;
  const INT separator = pLines->cchLength != 0 ? 1 : 0;
  const INT length = lstrlenW(pszLine);
  if (pLines->cchLength + separator + length + 1 > pLines->cchCapacity) return FALSE;
  if (separator != 0) pLines->pszText[pLines->cchLength++] = TEXT('\n');
  std::memcpy(pLines->pszText + pLines->cchLength, pszLine,
              (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR));
  pLines->cchLength += length;
  ++pLines->wLineCount;
  return TRUE;
}

BOOL CNF_BuildConflictLines(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                            const ChangedSetting* pChanged, const ChoiceUnitMode* pUnits,
                            ConflictLines* pLines) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pResult == nullptr ||
      pChanged == nullptr || pLines == nullptr)
    return FALSE;
  const BOOL range = pResult->wDetailBits != 0;
  for (WORD r = 0; r < pResult->wForwardCount; ++r) {
    ConstraintRecord record{};
    ModelRecord* read = LinesReadForward(pContext, pResult->pwForward[r], &record);
    if (read == nullptr) return FALSE;
    const BOOL ok = record.own.wFlags == kLinesOverrideFlags ||
                    LinesAddRecordConflicts(range, hResource, pContext, pChanged, record, pUnits, pLines);
    DDD_ReleaseRecord(read);
    if (!ok) return FALSE;
  }
  return TRUE;
}

BOOL CNF_BuildChangeLines(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                          BOOL fNoticesOnly, const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pResult == nullptr || pLines == nullptr)
    return FALSE;
  LinesCollectedChange changes[CNF_LISTED_MAX] = {};
  WORD count = 0;
  BOOL ok = TRUE;
  for (WORD r = 0; ok && r < pResult->wForwardCount; ++r) {
    ConstraintRecord record{};
    ModelRecord* read = LinesReadForward(pContext, pResult->pwForward[r], &record);
    if (read == nullptr) {
      ok = FALSE;
      break;
    }
    if (!fNoticesOnly || (record.own.wFlags & CNF_FLAG_CODE_MASK) == kLinesNoticeCode)
      ok = LinesCollectChanges(pContext, record, changes, &count);
    DDD_ReleaseRecord(read);
  }
  const BOOL range = pResult->wDetailBits != 0;
  for (WORD i = 0; ok && i < count; ++i) {
    // A text is handed over through a pointer to it.
    const LPCVOID text = changes[i].pValue;
    const LPCVOID value = changes[i].wType == DMA_TYPE_TEXT ? static_cast<LPCVOID>(&text) : changes[i].pValue;
    ok = LinesAddValue(range, hResource, pContext, changes[i].wSettingId, value, pUnits, pLines);
  }
  LinesFreeCollected(changes, count);
  return ok;
}

BOOL CNF_BuildDetailLines(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                          WORD wSettingId, const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  if (pContext == nullptr || pResult == nullptr || pLines == nullptr) return FALSE;
  for (const LinesDetailBit& detail : kLinesDetailOrder) {
    if ((pResult->wDetailBits & detail.wBit) == 0 || detail.wSettingId == wSettingId ||
        LinesHasListed(pLines, detail.wSettingId))
      continue;
    if (!LinesAddStored(TRUE, hResource, pContext, detail.wSettingId, pUnits, pLines)) return FALSE;
    LinesRemember(pLines, detail.wSettingId);
  }
  return TRUE;
}

BOOL CNF_BuildSettingLines(HMODULE hResource, const ConflictContext* pContext, const WORD* pwIds, INT nCount,
                           const ChoiceUnitMode* pUnits, ConflictLines* pLines) {
  if (pContext == nullptr || pLines == nullptr || (pwIds == nullptr && nCount != 0)) return FALSE;
  WORD type = 0;
  ULONG_PTR colourSwitch = 0;
  if (CnfReadStored(pContext, kLinesColourModeSwitch, &type, &colourSwitch) != DMA_OK) return FALSE;
  const BOOL listColourMode = CnfNumberOf(type, &colourSwitch) != 1;
  for (INT i = 0; pwIds != nullptr && (nCount == CNF_ZERO_TERMINATED ? pwIds[i] != 0 : i < nCount); ++i) {
    const WORD id = pwIds[i];
    const BOOL never = LinesListHas(kLinesNeverListed, id) && !(id == kLinesColourMode && listColourMode);
    BOOL repeated = FALSE;
    for (INT k = 0; k < i && !repeated; ++k) repeated = pwIds[k] == id;
    if (never || repeated) continue;
    if (!LinesAddStored(FALSE, hResource, pContext, id, pUnits, pLines)) return FALSE;
    LinesRemember(pLines, id);
  }
  return TRUE;
}
