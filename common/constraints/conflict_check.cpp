// The check of one setting: the mode-1 look at the stored state, the built-in
// rules, the database's constraint records, the list of settings taking part,
// and the re-check of a satisfied group's settings.
#include <cstring>

#include "constraints/constraint_engine.h"
#include "constraints/constraint_values.h"
#include "model_db/model_queries.h"

namespace {

// A result on the caller's stack, empty, its lists at their inline stores:
// a check makes no heap block for its scratch results. Emptied again with
// CNF_ResetConflictResult, which frees the blocks its lists grew into.
ConflictResult* NewLocalResult(ConflictResult* pStore) {
  std::memset(pStore, 0, sizeof(*pStore));
  CNF_ResetConflictResult(pStore);
  return pStore;
}

// Frees a list that outgrew the inline store it started in.
void FreeGrownList(WORD* pwList, const WORD* pwInline) {
  if (pwList != nullptr && pwList != pwInline) GlobalFree(pwList);
}

// Mode 1 with a proposed value: when the stored value already stands in a
// conflict that the change cannot settle, the proposed value is not judged.
// Answers TRUE with *pwAnswer when the check ends here.
BOOL PrecheckStoredState(HANDLE hPrinter, ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                         const WORD* pwFilterIds, WORD wSettingId, WORD wValueType, ConflictResult* pResult,
                         WORD** ppwConflictIds, WORD* pwAnswer) {
  ConflictResult scratchStore;
  ConflictResult* scratch = NewLocalResult(&scratchStore);
  if (CNF_CopyConflictResult(scratch, pResult) != 0) {
    CNF_ResetConflictResult(scratch);
    if (ppwConflictIds != nullptr) *ppwConflictIds = nullptr;
    *pwAnswer = 2;
    return TRUE;
  }
  const WORD inner = CNF_CheckSetting(CNF_MODE_RESOLVE, hPrinter, pModelContext, pSettings, pPrinterSettings,
                                      pwFilterIds, wSettingId, wValueType, nullptr, scratch, ppwConflictIds, 0);
  const WORD code = scratch->wConflictCode;
  if (ppwConflictIds != nullptr) {
    if (*ppwConflictIds != nullptr) GlobalFree(*ppwConflictIds);
    *ppwConflictIds = nullptr;
  }
  BOOL ends = FALSE;
  if (inner == 0 && (code == 1 || code == 6 || code == 7 || code == 8)) {
    scratch->wConflictCode = 0;
    CNF_ResetConflictResult(pResult);
    *pwAnswer = CNF_CopyConflictResult(pResult, scratch);
    ends = TRUE;
  }
  CNF_ResetConflictResult(scratch);
  return ends;
}

// Whether wId is among the zero-terminated identifiers.
BOOL FilterNames(const WORD* pwFilterIds, WORD wId) {
  for (const WORD* p = pwFilterIds; *p != 0; ++p) {
    if (*p == wId) return TRUE;
  }
  return FALSE;
}

// The proposed value as DDD_FindItemRecord compares it: numbers widened to
// four bytes, a text as the text itself.
LPCVOID ValueForLookup(const ChangedSetting* pChanged, BYTE (&abWide)[8]) {
  std::memset(abWide, 0, sizeof(abWide));
  if (pChanged->wValueType == DMA_TYPE_TEXT) {
    LPCWSTR text = nullptr;
    std::memcpy(&text, pChanged->pValue, sizeof(text));
    return text;
  }
  const WORD width = CnfValueWidth(pChanged->wValueType);
  if (width == 0) return nullptr;
  std::memcpy(abWide, pChanged->pValue, width);
  return abWide;
}

BOOL IsFeatureOrOption(WORD wType) {
  return wType == DDD_REC_PRINTER_FEATURE || wType == DDD_REC_DOCUMENT_FEATURE ||
         wType == DDD_REC_PRINTER_OPTION || wType == DDD_REC_DOCUMENT_OPTION;
}

}  // namespace

WORD CNF_CheckSetting(WORD wMode, HANDLE hPrinter, ModelContext* pModelContext, LPVOID pSettings,
                      LPVOID pPrinterSettings, const WORD* pwFilterIds, WORD wSettingId, WORD wValueType,
                      LPCVOID pValue, ConflictResult* pResult, WORD** ppwConflictIds, WORD wFlag) {
  if (ppwConflictIds != nullptr) *ppwConflictIds = nullptr;
  if (pModelContext == nullptr || pSettings == nullptr || pPrinterSettings == nullptr || pResult == nullptr)
    return 1;

  if (wMode == CNF_MODE_RESOLVE && pValue != nullptr) {
    WORD answer = 0;
    if (PrecheckStoredState(hPrinter, pModelContext, pSettings, pPrinterSettings, pwFilterIds, wSettingId,
                            wValueType, pResult, ppwConflictIds, &answer))
      return answer;
  }

  // The settings taking part: a local store of ten, moved to a block of its
  // own only when the list outgrows it.
  WORD awLocal[CNF_CONFLICT_INLINE] = {};
  WORD* pwList = awLocal;
  WORD wCount = 0;
  WORD** ppwOut = ppwConflictIds != nullptr ? &pwList : nullptr;
  WORD* pwOutCount = ppwConflictIds != nullptr ? &wCount : nullptr;

  ConflictResult previousStore;
  ConflictResult* previous = NewLocalResult(&previousStore);
  if (CNF_CopyConflictResult(previous, pResult) != 0) {
    CNF_ResetConflictResult(previous);
    return 2;
  }
  CNF_ResetConflictResult(pResult);

  WORD answer = 1;
  if (hPrinter != nullptr) {
    const ConflictContext context{pModelContext, pSettings, pPrinterSettings};
    const ChangedSetting changed{wSettingId, wValueType, pValue};
    const WORD builtin = CNF_CheckBuiltinRules(hPrinter, &context, &changed, previous, pResult, ppwOut, pwOutCount);
    if (builtin == 0 || builtin == CNF_NO_RULE) {
      answer = CNF_CheckDatabaseRules(wMode, hPrinter, &context, &changed, pwFilterIds, previous, pResult, ppwOut,
                                      pwOutCount, wFlag);
      if (answer == CNF_NO_RULE) {
        answer = 0;
        if (builtin == CNF_NO_RULE) answer = CNF_CopyConflictResult(pResult, previous);
      }
    } else {
      answer = builtin;
    }
  }

  if (answer == 0 && ppwConflictIds != nullptr && wCount != 0) {
    answer = CNF_AppendUniqueId(wSettingId, CNF_CONFLICT_INLINE, &pwList, &wCount);
    if (answer == 0) answer = CNF_AppendUniqueId(0, CNF_CONFLICT_INLINE, &pwList, &wCount);
    if (answer == 0 && pwList == awLocal) {
      auto* block = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * wCount));
      if (block == nullptr) {
        answer = 2;
      } else {
        std::memcpy(block, awLocal, sizeof(WORD) * wCount);
        pwList = block;
      }
    }
    if (answer == 0) {
      *ppwConflictIds = pwList;
      pwList = awLocal;
    }
  }
  FreeGrownList(pwList, awLocal);
  CNF_ResetConflictResult(previous);
  return answer;
}

WORD CNF_CheckDatabaseRules(WORD wMode, HANDLE hPrinter, const ConflictContext* pContext,
                            const ChangedSetting* pChanged, const WORD* pwFilterIds,
                            const ConflictResult* pPrevious, ConflictResult* pResult, WORD** ppwOut,
                            WORD* pwOutCount, WORD wFlag) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pChanged == nullptr || pPrevious == nullptr ||
      pResult == nullptr || (ppwOut != nullptr && pwOutCount == nullptr))
    return 1;

  if (pwFilterIds != nullptr && pwFilterIds[0] != 0 && !FilterNames(pwFilterIds, pChanged->wSettingId)) {
    BOOL named = FALSE;
    for (WORD i = 0; i < pPrevious->wRefreshCount && !named; ++i) named = FilterNames(pwFilterIds, pPrevious->pwRefresh[i]);
    if (!named) return CNF_NO_RULE;
  }

  BYTE abWide[8];
  const LPCVOID lookup = wFlag == 1 || pChanged->pValue == nullptr ? nullptr : ValueForLookup(pChanged, abWide);
  ModelContext* model = pContext->pModelContext;
  WORD type = 0;
  ModelRecord* record = nullptr;
  if (DDD_FindItemRecord(TRUE, model->main, model->companion, pChanged->wSettingId, lookup, &type, &record) !=
          DDD_OK ||
      record == nullptr)
    return CNF_NO_RULE;
  if (!IsFeatureOrOption(type)) {
    // Identifiers 1 and 259 answer a text in place of a record.
    if (type == 0) {
      DDD_FreeMemory(record);
    } else {
      DDD_ReleaseRecord(record);
    }
    return 0;
  }
  WORD answer = CNF_WalkConstraintList(wMode, TRUE, CNF_DIR_FORWARD, hPrinter, pContext, pChanged, pResult, record,
                                       nullptr, nullptr, ppwOut, pwOutCount);
  if (answer == 0) {
    answer = CNF_WalkConstraintList(wMode, TRUE, CNF_DIR_REVERSE, hPrinter, pContext, pChanged, pResult, record,
                                    nullptr, nullptr, ppwOut, pwOutCount);
  }
  DDD_ReleaseRecord(record);
  return answer;
}

WORD CNF_RecheckGroupItems(HANDLE hPrinter, const ConflictContext* pContext, const WORD* pwIds, WORD wCount) {
  if (wCount == 0) return 0;
  if (pContext == nullptr || pwIds == nullptr) return 2;
  ConflictResult resultStore;
  ConflictResult* result = NewLocalResult(&resultStore);
  WORD answer = 0;
  for (WORD i = 0; i < wCount && answer == 0; ++i) {
    if (CNF_CheckSetting(CNF_MODE_PLAIN, hPrinter, pContext->pModelContext, pContext->pSettings,
                         pContext->pPrinterSettings, nullptr, pwIds[i], 0, nullptr, result, nullptr, 0) != 0) {
      answer = 2;
    } else if (result->wConflictCode == CNF_CODE_STORED_CONFLICT) {
      answer = 1;
    } else {
      CNF_ResetConflictResult(result);
    }
  }
  CNF_ResetConflictResult(result);
  return answer;
}
