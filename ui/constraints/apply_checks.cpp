// The pass a sheet runs when it applies its settings: the paper must be one
// the model knows, the change lists of the constraints of a fixed set of
// settings are applied, the finishing positions are recomputed, the job type
// is reset when its companion setting is empty, setting 266 follows the
// finisher, the changes are listed in one text, and the configuration file's
// enforced values are written last.
#include <cstring>
#include <iterator>
#include <string_view>

#include "config_file.h"
#include "constraints/conflict_resolution.h"
#include "constraints/constraint_values.h"
#include "custom_paper.h"
#include "finish_positions.h"
#include "model_db/model_queries.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

constexpr WORD kSettingJobTypeText = 5129;
constexpr DWORD kFeatureKeepJobType = 0xFFFF002E;  // bit 46
constexpr DWORD kFieldsUserSize = DM_PAPERLENGTH | DM_PAPERWIDTH;
constexpr WORD kCopyToExtent = 1;

// The ranges whose constraints the pass applies: the printer's options and
// the extension settings, then the paper, source and job settings.
constexpr SettingRange kApplyRangesOptions[] = {{0x9029, 0x9029}, {4097, 4368}, {5121, 5204}, {0, 0}};
constexpr SettingRange kApplyRangesJob[] = {{8, 8},     {16, 16},   {13, 13}, {7, 7},   {12, 12},
                                            {262, 262}, {265, 265}, {14, 14}, {18, 18}, {0, 0}};

// Finishing settings recomputed from their position settings.
struct PositionRule {
  WORD wSetting;
  WORD wPosition;
};
constexpr PositionRule kPositionRules[] = {{SETID_FINISH_CHOICE, SETID_FINISH_POSITION},
                                           {SETID_STAPLE, SETID_STAPLE_CODE},
                                           {SETID_PUNCH, SETID_PUNCH_CODE}};

// Frees a record an item lookup found: a bare block (type 0) or a record.
void FreeFoundRecord(ModelRecord* pRecord, WORD wType) {
  if (wType == 0)
    DDD_FreeMemory(pRecord);
  else
    DDD_ReleaseRecord(pRecord);
}

// Whether the model offers `dwValue` as a choice of setting `wId`.
BOOL OffersValue(const ConflictContext* pContext, WORD wId, DWORD dwValue) {
  ModelContext* model = pContext->pModelContext;
  BYTE lookup[8] = {};
  std::memcpy(lookup, &dwValue, sizeof(dwValue));
  ModelRecord* record = nullptr;
  WORD type = 0;
  if (DDD_FindItemRecord(TRUE, model->main, model->companion, wId, lookup, &type, &record) != DDD_OK) return FALSE;
  if (record != nullptr) FreeFoundRecord(record, type);
  return TRUE;
}

// The punch as older models stored it: a count of holes (5, two holes)
// punched along the edge of the punch edge setting (445). The punch names
// the edge now; each edge's punch value, left, top and right.
constexpr WORD kSettingPunchEdge = 445;
constexpr DWORD kPunchTwoHoles = 5;
constexpr DWORD kPunchOfEdge[] = {1, 4, 3};

BOOL Append(ChangedIdList* pList, WORD wId) {
  return CNF_AppendUniqueId(wId, CNF_CHANGED_INLINE, &pList->pwIds, &pList->wCount) == 0;
}

// Writes a number into a setting in the setting's stored type.
BOOL WriteNumber(const ConflictContext* pContext, WORD wSettingId, WORD wType, DWORD dwValue) {
  const ChangedSetting change{wSettingId, wType, &dwValue};
  return CNF_SetItemValue(pContext, &change) == 0;
}

// Whether the device mode carries a user size of its own: paper 256 with
// both dimension fields and the user-size option on. FALSE with *pfError on
// a read failure.
BOOL HasOwnUserSize(const ConflictContext* pContext, DWORD dwPaper, BOOL* pfError) {
  *pfError = FALSE;
  if (dwPaper != PAPER_USER_DEFINED) return FALSE;
  DWORD fields = 0;
  if (!CnfSettingNumber(pContext, nullptr, SETID_FIELDS, &fields)) {
    *pfError = TRUE;
    return FALSE;
  }
  return (fields & kFieldsUserSize) == kFieldsUserSize &&
         DMAC_GetUserSizeOption(pContext->pSettings, pContext->pPrinterSettings) != 0;
}

// Whether the model knows paper wPaper: a record of setting 8 with that value,
// or an entry of the paper list with that device-mode value.
BOOL IsKnownPaper(const ConflictContext* pContext, DWORD dwPaper) {
  ModelContext* model = pContext->pModelContext;
  if (PAPER_HasPaperList(model)) {
    const WORD code = static_cast<WORD>(dwPaper);
    ULONGLONG size = 0;
    return PAPER_FindPaperEntry(model, PAPER_KEY_CODE, &code, PAPER_FIELD_SIZE, &size) == 1;
  }
  ModelRecord* record = nullptr;
  WORD type = 0;
  if (DDD_FindItemRecord(FALSE, model->main, model->companion, SETID_PAPER_SIZE, &dwPaper, &type, &record) !=
          DDD_OK ||
      record == nullptr)
    return FALSE;
  FreeFoundRecord(record, type);
  return TRUE;
}

// The database default of setting 8 written into it.
BOOL WritePaperDefault(const ConflictContext* pContext) {
  ModelContext* model = pContext->pModelContext;
  LPVOID block = nullptr;
  WORD type = 0;
  if (DDD_GetItemDefault(model->main, model->companion, SETID_PAPER_SIZE, &block, &type) != DDD_OK ||
      block == nullptr)
    return FALSE;
  const DWORD value = CnfNumberOf(type, block);
  DDD_FreeMemory(block);
  return WriteNumber(pContext, SETID_PAPER_SIZE, DMA_TYPE_SHORT, value);
}

// The first option of feature 8 whose paper record has the form's name,
// written into setting 8. The status of the read that ended the walk.
WORD WritePaperOfFormName(const ConflictContext* pContext, LPCWSTR pszFormName) {
  ModelContext* model = pContext->pModelContext;
  for (WORD index = 1;; ++index) {
    ModelRecord* option = nullptr;
    WORD type = 0;
    WORD status = DDD_ReadItemRecordByIndex(FALSE, model->main, model->companion, SETID_PAPER_SIZE, index,
                                            &type, &option);
    if (status != DDD_OK) return status;
    if (option == nullptr) return DDD_NOT_FOUND;
    ModelRecord* paper = nullptr;
    WORD paperType = 0;
    status = DDD_ReadOptionDetail(FALSE, model->main, model->companion, option, &paperType, &paper);
    if (status != DDD_OK || paper == nullptr) {
      DDD_ReleaseRecord(option);
      return status != DDD_OK ? status : WORD{DDD_NOT_FOUND};
    }
    const LPCWSTR name = DDD_GetRecordName(paper);
    const BOOL same = name != nullptr && std::basic_string_view<WCHAR>(name) == pszFormName;
    DWORD value = 0;
    if (same)
      value = CnfNumberOf(reinterpret_cast<const DddOptionRecord*>(option)->value.wType,
                          DDD_TypedValueData(&reinterpret_cast<const DddOptionRecord*>(option)->value));
    DDD_ReleaseRecord(paper);
    DDD_ReleaseRecord(option);
    if (same) return WriteNumber(pContext, SETID_PAPER_SIZE, DMA_TYPE_SHORT, value) ? WORD{DDD_OK} : WORD{1};
  }
}

// The forward walk of a record with the value it was found by, then the
// reverse walk without one, applying the change lists of what fires.
WORD WalkBothWays(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pForward,
                  const ModelRecord* pRecord, ChangedIdList* pList) {
  const ChangedSetting reverse{pForward->wSettingId, pForward->wValueType, nullptr};
  WORD answer = CNF_WalkConstraintList(CNF_MODE_2, FALSE, CNF_DIR_FORWARD, hPrinter, pContext, pForward,
                                       nullptr, pRecord, &pList->pwIds, &pList->wCount, nullptr, nullptr);
  if (answer == 0)
    answer = CNF_WalkConstraintList(CNF_MODE_2, FALSE, CNF_DIR_REVERSE, hPrinter, pContext, &reverse, nullptr,
                                    pRecord, &pList->pwIds, &pList->wCount, nullptr, nullptr);
  return answer;
}

// One identifier of a range: 0 done or passed over, 1 the pass ends.
WORD ApplyRulesOf(HANDLE hPrinter, const ConflictContext* pContext, WORD wSettingId, ChangedIdList* pList) {
  WORD type = 0;
  ULONG_PTR stored = 0;
  if (CnfReadStored(pContext, wSettingId, &type, &stored) != DMA_OK) return 0;
  const DWORD number = CnfNumberOf(type, &stored);
  // The orientation's rules are tested as if it were being turned to the
  // value it holds: the other orientation stands in while they run, and the
  // held value goes back on every way out of this step.
  const BOOL turned = wSettingId == SETID_ORIENTATION;
  if (turned && !WriteNumber(pContext, wSettingId, type, number != 2 ? 2 : 1)) return 1;
  ModelContext* model = pContext->pModelContext;
  BYTE lookup[8] = {};
  LPCVOID pLookup = nullptr;
  if (wSettingId != SETID_COPIES) {
    if (type == DMA_TYPE_TEXT) {
      pLookup = reinterpret_cast<LPCWSTR>(stored);
    } else {
      std::memcpy(lookup, &number, sizeof(number));
      pLookup = lookup;
    }
  }
  ModelRecord* record = nullptr;
  WORD recordType = 0;
  const WORD found =
      DDD_FindItemRecord(TRUE, model->main, model->companion, wSettingId, pLookup, &recordType, &record);
  WORD answer = 0;
  if (found == DDD_OK && record != nullptr && recordType == 0) {
    DDD_FreeMemory(record);
  } else if (found == DDD_OK && record != nullptr) {
    DWORD proposed = number;
    const ChangedSetting forward{wSettingId, type,
                                 type == DMA_TYPE_TEXT ? static_cast<LPCVOID>(&stored) : &proposed};
    answer = WalkBothWays(hPrinter, pContext, &forward, record, pList) != 0 ? 1 : 0;
    DDD_ReleaseRecord(record);
  } else if (found != DDD_NOT_FOUND) {
    answer = 1;
  }
  if (turned && !WriteNumber(pContext, wSettingId, type, number)) answer = 1;
  return answer;
}

// Resets the job type when its companion text is empty. FALSE ends the pass.
BOOL ResetJobType(const ConflictContext* pContext, ChangedIdList* pList) {
  ModelContext* model = pContext->pModelContext;
  if (DDD_HasCapability(model->main, kFeatureKeepJobType)) return TRUE;
  WORD type = 0;
  ULONG_PTR text = 0;
  if (CnfReadStored(pContext, kSettingJobTypeText, &type, &text) != DMA_OK) return FALSE;
  const auto* jobText = reinterpret_cast<LPCWSTR>(text);
  if (jobText != nullptr && jobText[0] != 0) return TRUE;
  WORD jobTypeType = 0;
  ULONG_PTR jobTypeValue = 0;
  if (CnfReadStored(pContext, SETID_JOB_TYPE, &jobTypeType, &jobTypeValue) != DMA_OK) return FALSE;
  const DWORD jobType = CnfNumberOf(jobTypeType, &jobTypeValue);
  if (jobType != 1 && jobType != 2) return TRUE;
  WORD flags = 0;
  if (model->overrides != nullptr && CFG_GetOverrideFlags(SETID_JOB_TYPE, model->overrides, &flags) &&
      (flags & CFG_FLAG_ENFORCED) != 0)
    return FALSE;
  return WriteNumber(pContext, SETID_JOB_TYPE, jobTypeType, 0) && Append(pList, SETID_JOB_TYPE);
}

// A punch of two holes that a device mode of an older model brought in reads
// as the punch along its edge, where the model offers that punch: no choice
// shows the count, and the job names an edge. 0 done or nothing to do, 1 a
// read or write failed.
WORD ReadOldPunch(const ConflictContext* pContext, ChangedIdList* pList) {
  WORD type = 0;
  ULONG_PTR stored = 0;
  if (CnfReadStored(pContext, SETID_PUNCH, &type, &stored) != DMA_OK) return 1;
  if (CnfNumberOf(type, &stored) != kPunchTwoHoles || OffersValue(pContext, SETID_PUNCH, kPunchTwoHoles)) return 0;
  DWORD edge = 0;
  if (!CnfSettingNumber(pContext, nullptr, kSettingPunchEdge, &edge)) return 1;
  // An edge the punch does not punch along (the right) reads as the left.
  DWORD punch = edge < std::size(kPunchOfEdge) ? kPunchOfEdge[edge] : kPunchOfEdge[0];
  if (!OffersValue(pContext, SETID_PUNCH, punch)) punch = kPunchOfEdge[0];
  if (!OffersValue(pContext, SETID_PUNCH, punch)) return 0;
  return WriteNumber(pContext, SETID_PUNCH, type, punch) && Append(pList, SETID_PUNCH) ? 0 : 1;
}

}  // namespace

void CNF_InitChangedList(ChangedIdList* pList) {
  if (pList == nullptr) return;
  *pList = ChangedIdList{};
  pList->pwIds = pList->awInline;
}

void CNF_FreeChangedList(ChangedIdList* pList) {
  if (pList == nullptr) return;
  if (pList->pwIds != nullptr && pList->pwIds != pList->awInline) GlobalFree(pList->pwIds);
  CNF_InitChangedList(pList);
}

WORD CNF_RecomputeFinishing(const ConflictContext* pContext, ChangedIdList* pList) {
  DWORD orientation = 0;
  DWORD edge = 0;
  if (!CnfSettingNumber(pContext, nullptr, SETID_ORIENTATION, &orientation) ||
      !CnfSettingNumber(pContext, nullptr, SETID_FINISH_EDGE, &edge))
    return 1;
  for (const PositionRule& rule : kPositionRules) {
    WORD type = 0;
    ULONG_PTR stored = 0;
    DWORD position = 0;
    if (CnfReadStored(pContext, rule.wSetting, &type, &stored) != DMA_OK ||
        !CnfSettingNumber(pContext, nullptr, rule.wPosition, &position))
      return 1;
    const DWORD current = CnfNumberOf(type, &stored);
    const FinishPositionKey key{static_cast<WORD>(orientation), static_cast<WORD>(edge),
                                static_cast<WORD>(current), static_cast<WORD>(position)};
    WORD mapped = 0;
    const INT status = rule.wSetting == SETID_FINISH_CHOICE
                           ? UTIL_MapFinishPosition(&key, &mapped)
                           : UTIL_MapFinishPositionOf(rule.wSetting, &key, &mapped);
    if (status != 0) return 1;
    if (mapped == current) continue;
    // Mapped back for the page as it lies now, a position may give a value
    // the model does not offer: the binding margin's other value of the same
    // sheet edge, or a page edge the punch does not punch along. It would
    // show as no choice at all and, for the punch, leave the job without its
    // punch line; the value held stays then, and so does its position.
    if (rule.wSetting != SETID_STAPLE && !OffersValue(pContext, rule.wSetting, mapped) &&
        OffersValue(pContext, rule.wSetting, current))
      continue;
    if (!WriteNumber(pContext, rule.wSetting, type, mapped) || !Append(pList, rule.wSetting)) return 1;
  }
  return 0;
}

WORD CNF_ResolvePaperFromForm(HANDLE hPrinter, const ConflictContext* pContext) {
  if (pContext == nullptr || pContext->pModelContext == nullptr) return 1;
  DWORD paper = 0;
  if (!CnfSettingNumber(pContext, nullptr, SETID_PAPER_SIZE, &paper)) return 1;
  paper &= 0xFFFF;
  if (PAPER_IsBuiltinForm(hPrinter, paper) && PAPER_IsModelPaperCode(hPrinter, static_cast<WORD>(paper)))
    return 0;
  BOOL error = FALSE;
  if (HasOwnUserSize(pContext, paper, &error)) return 0;
  if (error) return 1;
  ModelContext* model = pContext->pModelContext;
  if (PAPER_HasPaperList(model)) {
    const WORD code = static_cast<WORD>(paper);
    WORD id = 0;
    if (PAPER_FindPaperEntry(model, PAPER_KEY_CODE, &code, PAPER_FIELD_ID, &id) != 1) return 1;
    return WriteNumber(pContext, SETID_PAPER_SIZE, DMA_TYPE_SHORT, id) ? 0 : 1;
  }
  LPWSTR formName = PAPER_GetFormName(hPrinter, paper);
  if (formName == nullptr) return 2;
  const WORD status = WritePaperOfFormName(pContext, formName);
  GlobalFree(formName);
  return status;
}

WORD CNF_CheckPaperOnApply(WORD wFlags, HANDLE hPrinter, const ConflictContext* pContext,
                           ChangedIdList* pChanged) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pChanged == nullptr) return 1;
  DWORD paper = 0;
  if (!CnfSettingNumber(pContext, nullptr, SETID_PAPER_SIZE, &paper)) return 1;
  paper &= 0xFFFF;
  BOOL error = FALSE;
  BOOL resolved = TRUE;
  if (HasOwnUserSize(pContext, paper, &error)) {
    if (!DEVM_CopyPaperExtent(kCopyToExtent, pContext->pSettings, pContext->pPrinterSettings)) return 1;
  } else if (error) {
    return 1;
  } else if (wFlags != 0) {
    resolved = CNF_ResolvePaperFromForm(hPrinter, pContext) == 0 &&
               CnfSettingNumber(pContext, nullptr, SETID_PAPER_SIZE, &paper);
    paper &= 0xFFFF;
  }
  if (resolved && IsKnownPaper(pContext, paper)) return 0;
  return WritePaperDefault(pContext) && Append(pChanged, SETID_PAPER_SIZE) ? 0 : 1;
}

WORD CNF_ApplyRangeRules(HANDLE hPrinter, const ConflictContext* pContext, ChangedIdList* pChanged,
                         const SettingRange* pRanges) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pChanged == nullptr || pRanges == nullptr)
    return 1;
  for (const SettingRange* range = pRanges; range->wFirst != 0 || range->wLast != 0; ++range) {
    for (DWORD id = range->wFirst; id <= range->wLast; ++id)
      if (ApplyRulesOf(hPrinter, pContext, static_cast<WORD>(id), pChanged) != 0) return 1;
  }
  if (ReadOldPunch(pContext, pChanged) != 0) return 1;
  return CNF_RecomputeFinishing(pContext, pChanged);
}

WORD CNF_CheckOnApply(WORD wFlags, HMODULE hResource, HANDLE hPrinter, ModelContext* pModelContext,
                      LPVOID pSettings, LPVOID pPrinterSettings, INT nTemplateId,
                      const ChoiceUnitMode* pUnits, LPWSTR* ppszText) {
  if (hResource == nullptr || hPrinter == nullptr || pModelContext == nullptr || pSettings == nullptr ||
      pPrinterSettings == nullptr || ppszText == nullptr)
    return CNF_FAILED;
  *ppszText = nullptr;
  const ConflictContext context{pModelContext, pSettings, pPrinterSettings};
  ChangedIdList changed;
  CNF_InitChangedList(&changed);
  WORD answer = CNF_FAILED;
  if (CNF_CheckPaperOnApply(wFlags, hPrinter, &context, &changed) != 0) {
    CNF_FreeChangedList(&changed);
    return CNF_FAILED;
  }
  CNF_ApplyRangeRules(hPrinter, &context, &changed, kApplyRangesOptions);
  if (CNF_ApplyRangeRules(hPrinter, &context, &changed, kApplyRangesJob) != 0) {
    CNF_FreeChangedList(&changed);
    return CNF_FAILED;
  }
  if (!ResetJobType(&context, &changed) ||
      CNF_CheckCustomPaperRule(pModelContext, pSettings, pPrinterSettings) == 0) {
    CNF_FreeChangedList(&changed);
    return CNF_GO_ON;
  }
  if (changed.wCount == 0) {
    answer = CNF_NOTHING_CHANGED;
  } else {
    LPWSTR text = nullptr;
    if (!CNF_BuildListMessage(hResource, &context, nTemplateId, changed.pwIds, changed.wCount, pUnits, 0,
                              &text) ||
        text == nullptr) {
      answer = CNF_FAILED;
    } else if (text[0] == 0) {
      GlobalFree(text);
      answer = CNF_NOTHING_CHANGED;
    } else {
      *ppszText = text;
      answer = CNF_SOMETHING_CHANGED;
    }
  }
  CNF_FreeChangedList(&changed);
  CFG_ApplyOverrides(pModelContext->overrides, pSettings, pPrinterSettings, CFG_MODE_ENFORCED);
  return answer;
}
