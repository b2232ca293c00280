// The rules of a few fixed settings that no database record expresses:
// watermarks against paper sizes, booklets and the stamp store, the platform
// level, the enforced job type and the optional user-information component.
#include <cstring>

#include "component_role.h"
#include "config_file.h"
#include "constraints/constraint_engine.h"
#include "constraints/constraint_values.h"
#include "stores/stamp_store.h"
#include "utilities.h"

namespace {

// Settings the rules read or name.
constexpr WORD kPaperSize = 8;
constexpr WORD kPlatformOption = 293;
constexpr WORD kWatermarkOn = 296;
constexpr WORD kWatermarkName = 297;
constexpr WORD kNewWatermarkName = 298;
constexpr WORD kBooklet = 321;
constexpr WORD kJobType = 334;
constexpr WORD kWatermarkList = 1284;
constexpr WORD kWatermarkEdit = 1286;
constexpr WORD kStampAllPages = 1333;
constexpr WORD kStampText = 1857;
constexpr WORD kNoRuleSetting = 5138;
constexpr WORD kUserInfo = 5163;
constexpr WORD kUserInfoComponent = 5186;
// Page-engine identifiers of three watermark controls, no data-manager settings.
constexpr WORD kPageWatermarkAdd = 0x9001;
constexpr WORD kPageWatermarkEdit = 0x9002;
constexpr WORD kPageWatermarkDelete = 0x9003;

// The count at which adding is stopped: with 31 stored stamps one more is allowed, with 32 it is
// not.
constexpr DWORD kMaxStoredStamps = 32;

// What a row reads, in order (0 ends the list).
struct BuiltinRow {
  WORD wSetting;
  // A rule may use only the settings listed in its row. For others BuiltinReads answers 0 or an
  // empty text without any error.
  WORD awReads[3];
};

// Three identifiers fill the list without a closing 0; the end of the array then stops the reading
// loop. A row with an empty list still counts, because it leads to DecideBuiltin, while a setting
// without a row gets CNF_NO_RULE at once.
constexpr BuiltinRow kBuiltinRows[] = {
    {kPaperSize, {kWatermarkName}},
    {kBooklet, {kWatermarkName}},
    {kPlatformOption, {}},
    {kNewWatermarkName, {kStampAllPages}},
    {kWatermarkList, {}},
    {kWatermarkEdit, {kBooklet, kWatermarkName}},
    {kStampAllPages, {kStampText}},
    {kNoRuleSetting, {}},
    {kUserInfo, {kUserInfoComponent}},
    {kUserInfoComponent, {}},
    {kPageWatermarkAdd, {kStampAllPages, kBooklet, kWatermarkName}},
    {kPageWatermarkEdit, {kBooklet, kWatermarkName}},
    {kPageWatermarkDelete, {kBooklet, kWatermarkName}},
};

// The values a row read, by setting, with the types the data manager gave.
struct BuiltinReads {
  // These arrays are as long as BuiltinRow::awReads and filled without a further bound check, so
  // they must grow with it.
  WORD awIds[3];
  WORD awTypes[3];
  ULONG_PTR aValues[3];
  WORD wCount;

  ULONG_PTR Value(WORD wId) const {
    for (WORD i = 0; i < wCount; ++i) {
      if (awIds[i] == wId) return aValues[i];
    }
    return 0;
  }
  // Only for settings that hold text: the stored number is taken as a pointer.
  LPCWSTR Text(WORD wId) const { return reinterpret_cast<LPCWSTR>(Value(wId)); }
  BOOL TextEmpty(WORD wId) const {
    const LPCWSTR text = Text(wId);
    return text == nullptr || text[0] == 0;
  }
  // Goes through the type the data manager gave, so that only the bytes belonging to the value are
  // read as a number.
  DWORD NumberOf(WORD wId) const {
    for (WORD i = 0; i < wCount; ++i) {
      if (awIds[i] == wId) return CnfNumberOf(awTypes[i], &aValues[i]);
    }
    return 0;
  }
};

// A rule's verdict: the code with up to two follow-up identifiers, no rule,
// or a failure status.
struct BuiltinVerdict {
  WORD wAnswer;  // 0 a code applies, CNF_NO_RULE, or 1
  WORD wCode;
  // The list ends at the first 0, so a second identifier without a first would be lost.
  WORD awFollowUps[2];
};

constexpr BuiltinVerdict BuiltinCode(WORD wCode, WORD wFirst = 0, WORD wSecond = 0) {
  return {0, wCode, {wFirst, wSecond}};
}
// With this verdict or kBuiltinFailed, CNF_CheckBuiltinRules returns before it writes to pResult.
// CNF_CODE_NONE is different: it is recorded as a code and the refresh identifiers are still
// added.
constexpr BuiltinVerdict kNoBuiltinRule = {CNF_NO_RULE, 0, {0, 0}};
constexpr BuiltinVerdict kBuiltinFailed = {1, 0, {0, 0}};

// Probes the user-information component in this driver's role.
BOOL ProbeUserInfo(const ConflictContext* pContext, BOOL* pfPresent) {
  *pfPresent = FALSE;
  return UTIL_ProbeComComponentForRole(pContext->pModelContext->main, pfPresent);
}

// The watermark controls of a page and the edit setting: a booklet or an
// empty name leaves nothing to edit.
BuiltinVerdict WatermarkEditRule(const ChangedSetting* pChanged, const BuiltinReads& reads) {
  // Only the stored state is judged; a proposed change gets CNF_CODE_NONE whatever the booklet and
  // the name are.
  if (!CnfIsProposed(pChanged) && (reads.NumberOf(kBooklet) == 1 || reads.TextEmpty(kWatermarkName)))
    return BuiltinCode(CNF_CODE_STORED_CONFLICT, kWatermarkOn, kWatermarkName);
  return BuiltinCode(CNF_CODE_NONE);
}

// A proposed change is weighed by its new value against the stored settings; otherwise the stored
// state alone decides. Several cases answer only one of the two, so a new rule has to settle both.
BuiltinVerdict DecideBuiltin(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                             const BuiltinReads& reads) {
  const BOOL proposed = CnfIsProposed(pChanged);
  // The new value is decoded only for a proposed change, so the 0 used otherwise says nothing
  // about the setting.
  const DWORD value = proposed ? CnfNumberOf(pChanged->wValueType, pChanged->pValue) : 0;
  switch (pChanged->wSettingId) {
    // Both ends belong to the range: with a watermark name stored, 307 and 310 ask to revert,
    // while 306 and 311 pass.
    case kPaperSize:
      // Envelope sizes leave no room for a watermark.
      if (proposed && !reads.TextEmpty(kWatermarkName) && value >= 307 && value <= 310)
        return BuiltinCode(CNF_CODE_ASK_REVERT, kWatermarkName);
      return BuiltinCode(CNF_CODE_NONE);
    case kBooklet:
      if (proposed && !reads.TextEmpty(kWatermarkName) && value == 1) return BuiltinCode(CNF_CODE_ASK_REVERT, kWatermarkName);
      return BuiltinCode(CNF_CODE_NONE);
    case kPlatformOption: {
      if (!proposed) return BuiltinCode(CNF_CODE_NONE);
      const WORD three = 3;
      const WORD compared = CNF_CompareValues(1, DMA_TYPE_WORD, &three, pChanged->wValueType, pChanged->pValue);
      // A comparison that fails to hold ends the rule without a conflict; an answer that is
      // neither of the two is an error and must not pass for one.
      if (compared == CNF_CMP_FAILS) return BuiltinCode(CNF_CODE_NONE);
      if (compared != CNF_CMP_HOLDS) return kBuiltinFailed;
      SHORT level = 0;
      const INT platform = UTIL_CheckPlatformLevel(&level);
      // -1 is a failed check, 0 a conflict, and other answers let the option through.
      if (platform == -1) return kBuiltinFailed;
      return BuiltinCode(platform == 0 ? CNF_CODE_STORED_CONFLICT : CNF_CODE_NONE);
    }
    case kNewWatermarkName: {
      if (!proposed || reads.NumberOf(kStampAllPages) == 0) return BuiltinCode(CNF_CODE_NONE);
      LPCWSTR name = nullptr;
      // pValue points at storage that holds the text's address, so the address is copied out
      // first; memcpy makes no demand on alignment.
      std::memcpy(&name, pChanged->pValue, sizeof(name));
      if (name == nullptr) return BuiltinCode(CNF_CODE_NONE);
      StampRecord stamp{};
      // A stamp that cannot be read counts as no conflict, not as a failure.
      if (USTORE_ReadStamp(hPrinter, name, &stamp, FALSE, pContext->pModelContext) == USTORE_STAMP_OK &&
          stamp.wSetting310 != 0)
        return BuiltinCode(CNF_CODE_ASK_REVERT, kStampAllPages);
      return BuiltinCode(CNF_CODE_NONE);
    }
    case kWatermarkList:
      return BuiltinCode(CNF_CODE_NOT_HANDLED);
    case kWatermarkEdit:
    case kPageWatermarkEdit:
      return WatermarkEditRule(pChanged, reads);
    case kStampAllPages: {
      if (proposed) {
        // Switching the setting off, or having no stamp text, leaves nothing to object to.
        if (value == 0 || reads.TextEmpty(kStampText)) return kNoBuiltinRule;
        return BuiltinCode(CNF_CODE_ASK_REVERT, kNewWatermarkName);
      }
      const CfgOverrideTable* overrides = pContext->pModelContext->overrides;
      ULONG_PTR enforced = 0;
      // Both calls are needed, since an enforced line may hold a number without a pair.
      // "JobType.enforced=secure_print" parses to 1, maps to 1 and gives the code; "normal_print"
      // maps to 0 and gives no rule. Without an override table both calls answer FALSE.
      if (CFG_IsItemEnforced(kJobType, overrides) && CFG_GetOverrideValue(kJobType, overrides, &enforced, DMA_TYPE_BYTE) &&
          static_cast<BYTE>(enforced) != 0)
        return BuiltinCode(CNF_CODE_ENFORCED, kJobType);
      return kNoBuiltinRule;
    }
    case kNoRuleSetting:
      return BuiltinCode(CNF_CODE_NONE);
    case kUserInfo: {
      if (proposed) return kNoBuiltinRule;
      BOOL present = FALSE;
      // The probe runs before the stored value is looked at, so a failed probe is a failure even
      // when setting 5186 is 0.
      if (!ProbeUserInfo(pContext, &present)) return kBuiltinFailed;
      if (reads.NumberOf(kUserInfoComponent) != 0 && present)
        return BuiltinCode(CNF_CODE_STORED_CONFLICT, kUserInfoComponent);
      return kNoBuiltinRule;
    }
    case kUserInfoComponent: {
      if (proposed) return kNoBuiltinRule;
      BOOL present = FALSE;
      if (!ProbeUserInfo(pContext, &present)) return kBuiltinFailed;
      // An absent component is reported as not handled, which is a code in pResult, unlike the
      // no-rule answer for a present one.
      return present ? kNoBuiltinRule : BuiltinCode(CNF_CODE_NOT_HANDLED);
    }
    case kPageWatermarkAdd: {
      DWORD stored = 0;
      // Counting comes first, so an unreadable store is a failure even when the booklet alone
      // would decide.
      if (USTORE_CountStamps(hPrinter, &stored, pContext->pModelContext) != USTORE_STAMP_OK) return kBuiltinFailed;
      if (reads.NumberOf(kBooklet) == 1 && !proposed) return BuiltinCode(CNF_CODE_STORED_CONFLICT, kWatermarkOn);
      // Unlike the booklet test above, this limit holds for proposed changes too.
      if (stored >= kMaxStoredStamps) return BuiltinCode(CNF_CODE_ASK_STOP, kWatermarkName);
      return BuiltinCode(CNF_CODE_NONE);
    }
    case kPageWatermarkDelete: {
      if (proposed) return BuiltinCode(CNF_CODE_NONE);
      // The order saves work and keeps an empty name from the store: the stamp is looked up only
      // when no booklet is set and a name exists. An answer other than USTORE_STAMP_OK counts as a
      // conflict.
      if (reads.NumberOf(kBooklet) == 1 || reads.TextEmpty(kWatermarkName) ||
          USTORE_StampExists(hPrinter, reads.Text(kWatermarkName), pContext->pModelContext) != USTORE_STAMP_OK)
        return BuiltinCode(CNF_CODE_STORED_CONFLICT, kWatermarkOn, kWatermarkName);
      return BuiltinCode(CNF_CODE_NONE);
    }
    default:
      return kNoBuiltinRule;
  }
}

}  // namespace

WORD CNF_CheckBuiltinRules(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                           const ConflictResult* pScratch, ConflictResult* pResult, WORD** ppwOut,
                           WORD* pwOutCount) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pChanged == nullptr || pScratch == nullptr ||
      pResult == nullptr || (ppwOut != nullptr && pwOutCount == nullptr))
    return 1;
  const BuiltinRow* row = nullptr;
  for (const BuiltinRow& r : kBuiltinRows) {
    if (r.wSetting == pChanged->wSettingId) row = &r;
  }
  if (row == nullptr) return CNF_NO_RULE;

  // Zeroed, so wCount starts at 0 and serves as the next free place.
  BuiltinReads reads{};
  for (WORD id : row->awReads) {
    if (id == 0) break;
    WORD type = 0;
    ULONG_PTR value = 0;
    // One failed read ends the check with 1, so no rule decides on part of its values.
    if (CnfReadStored(pContext, id, &type, &value) != 0) return 1;
    reads.awIds[reads.wCount] = id;
    reads.awTypes[reads.wCount] = type;
    reads.aValues[reads.wCount] = value;
    ++reads.wCount;
  }

  const BuiltinVerdict verdict = DecideBuiltin(hPrinter, pContext, pChanged, reads);
  // CNF_NO_RULE and failures leave here with pResult and the caller's list unchanged.
  if (verdict.wAnswer != 0) return verdict.wAnswer;
  pResult->wConflictCode = verdict.wCode;
  // The caller's list is optional. Identifiers already in it are not added twice, and an error
  // from here on leaves the code set in pResult.
  if (ppwOut != nullptr) {
    for (WORD id : verdict.awFollowUps) {
      if (id == 0) break;
      const WORD appended = CNF_AppendUniqueId(id, CNF_CONFLICT_INLINE, ppwOut, pwOutCount);
      if (appended != 0) return appended;
    }
  }
  return CNF_AddFollowUpIds(pChanged->wSettingId, pResult);
}

// Fills the refresh list in pResult, separate from the verdict's follow-ups. The choice depends on
// the setting alone, so for setting 1286 both 296 and 297 are added even when the code is
// CNF_CODE_NONE.
WORD CNF_AddFollowUpIds(WORD wSettingId, ConflictResult* pResult) {
  if (pResult == nullptr) return 1;
  WORD ids[2] = {};
  switch (wSettingId) {
    case kWatermarkEdit:
    case kPageWatermarkAdd:
    case kPageWatermarkEdit:
    case kPageWatermarkDelete:
      ids[0] = kWatermarkOn;
      ids[1] = kWatermarkName;
      break;
    case kUserInfo:
      ids[0] = kUserInfoComponent;
      break;
    default:
      break;
  }
  for (WORD id : ids) {
    // Unused places stay 0 and end the loop, so settings without follow-ups return 0 with the list
    // unchanged.
    if (id == 0) break;
    const WORD status = CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &pResult->pwRefresh, &pResult->wRefreshCount);
    if (status != 0) return status;
  }
  return 0;
}
