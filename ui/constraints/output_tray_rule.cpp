// Setting 266 follows the finisher: the state of the finishing options
// decides which value it must hold, and the constraints of that value are
// applied once it is set.
#include "constraints/conflict_resolution.h"
#include "constraints/constraint_values.h"
#include "model_db/model_queries.h"
#include "utilities.h"

namespace {

constexpr WORD kSettingTray = 266;
constexpr WORD kSettingFinisher = 4359;
constexpr DWORD kFinisherWithoutRule = 15;
constexpr DWORD kFeatureTrayRule = 0xFFFF0028;        // bit 40
constexpr DWORD kFeatureBookletSetting = 0xFFFF002D;  // bit 45
constexpr WORD kSettingBookletMode = 465;
constexpr WORD kSettingBooklet = 1328;

// The settings of the finishing state, by field number.
struct FinishingField {
  // wIndex is the slot in FinishingState::adwValue and wSetting the setting read into it. Slot 12
  // is missing from the table because CNF_ReadFinishingState derives it separately; slots nobody
  // fills stay 0.
  WORD wIndex;
  WORD wSetting;
};
constexpr FinishingField kFinishingFields[] = {{0, kSettingFinisher},
                                               {1, 444},
                                               {4, 4098},
                                               {8, 331},
                                               {9, 320},
                                               {10, 321},
                                               {16, 341},
                                               {17, 448},
                                               {20, 4126}};

enum : WORD {
  kF0 = 0,
  kF1 = 1,
  kF4 = 4,
  kF8 = 8,
  kF9 = 9,
  kF10 = 10,
  kF12 = 12,
  kF16 = 16,
  kF17 = 17,
  kF20 = 20
};

// The value when the finisher has no unit of its own (f1 = 0), by finisher f0.
WORD TrayOfFinisher(const DWORD* f) {
  // These two conditions are shared by several finishers. For finishers 1 to 4 a nonzero f9 other
  // than 11 gives 12 whatever they say.
  const BOOL plainOutput = f[kF8] == 0 || f[kF4] != 0;
  const BOOL stapledEdge = (f[kF10] == 2 && f[kF12] != 0) || f[kF17] == 4 || f[kF17] == 5;
  switch (f[kF0]) {
    case 0:
      return f[kF20] != 0 ? 26 : 1;
    case 1:
    case 2:
      // An f9 of 11 is treated like 0 for finishers 1 and 2, whereas finishers 3 and 4 answer 21
      // for it.
      if (f[kF9] != 0 && f[kF9] != 11) return 12;
      if (plainOutput) return f[kF0] == 1 ? 1 : 24;
      return 12;
    case 3:
      // With f9 = 0, f10 = 2 and f12 = 1 the answer is 21; with f10, f12 and f17 all 0 it is 23.
      if (f[kF9] == 0) return stapledEdge ? 21 : 23;
      return f[kF9] == 11 ? 21 : 12;
    case 4:
      if (f[kF9] == 0) {
        // The order matters: with f17 = 2, f10 = 2 and f12 = 1 the edge test wins and gives 21,
        // not 20.
        if (stapledEdge) return 21;
        if (f[kF17] == 2 || f[kF17] == 3) return 20;
        return plainOutput ? 1 : 12;
      }
      return f[kF9] == 11 ? 21 : 12;
    default:
      return 1;
  }
}

}  // namespace

// Stops at the first setting that cannot be read, so the state is complete only when the result is
// TRUE.
BOOL CNF_ReadFinishingState(const ConflictContext* pContext, FinishingState* pState) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pState == nullptr) return FALSE;
  *pState = FinishingState{};
  for (const FinishingField& field : kFinishingFields)
    if (!CnfSettingNumber(pContext, nullptr, field.wSetting, &pState->adwValue[field.wIndex])) return FALSE;
  if (DDD_HasCapability(pContext->pModelContext->main, kFeatureBookletSetting)) {
    DWORD mode = 0;
    if (!CnfSettingNumber(pContext, nullptr, kSettingBookletMode, &mode)) return FALSE;
    // Reduces the mode to 0 or 1, with only mode 2 counting as on. Models without the capability
    // put setting 1328 into the slot unchanged.
    pState->adwValue[kF12] = mode == 2 ? 1 : 0;
    return TRUE;
  }
  return CnfSettingNumber(pContext, nullptr, kSettingBooklet, &pState->adwValue[kF12]);
}

// Only unit 0 consults the finisher table. Units 3 to 12 map to one less, so unit 7 gives 6. A
// null state and units without a rule give 1.
WORD CNF_ChooseSetting266(const FinishingState* pState) {
  if (pState == nullptr) return 1;
  const DWORD* f = pState->adwValue;
  const DWORD unit = f[kF1];
  if (unit == 0) return TrayOfFinisher(f);
  if (unit == 1) return 12;
  if (unit == 2) return 15;
  if (unit >= 3 && unit <= 12) return static_cast<WORD>(unit - 1);
  if (unit == 13) return f[kF0] == 0 && f[kF20] != 0 ? 25 : 1;
  if (unit == 14) return 23;
  return 1;
}

// Returns 1 when setting 266 holds the required value afterwards, whether it was written or
// already right, and 0 on failure.
WORD CNF_AlignSetting266(const ConflictContext* pContext) {
  if (pContext == nullptr) return 0;
  WORD type = 0;
  ULONG_PTR stored = 0;
  if (CnfReadStored(pContext, kSettingTray, &type, &stored) != DMA_OK) return 0;
  FinishingState state;
  if (!CNF_ReadFinishingState(pContext, &state)) return 0;
  // Held as a DWORD because the change below carries a pointer to it, so it must stay alive until
  // CNF_SetItemValue returns.
  const DWORD required = CNF_ChooseSetting266(&state);
  if (required == CnfNumberOf(type, &stored)) return 1;
  const ChangedSetting change{kSettingTray, type, &required};
  return CNF_SetItemValue(pContext, &change) == 0 ? 1 : 0;
}

// Returns 0 on failure and 1 otherwise, including when the model or finisher 15 leaves nothing to
// do. The alignment has to come first, since the constraints applied afterwards belong to the
// value it leaves behind.
WORD CNF_CheckCustomPaperRule(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pModelContext == nullptr || pSettings == nullptr || pPrinterSettings == nullptr) return 0;
  if (!DDD_HasCapability(pModelContext->main, kFeatureTrayRule)) return 1;
  const ConflictContext context{pModelContext, pSettings, pPrinterSettings};
  DWORD finisher = 0;
  if (!CnfSettingNumber(&context, nullptr, kSettingFinisher, &finisher)) return 0;
  if (finisher == kFinisherWithoutRule) return 1;
  if (CNF_AlignSetting266(&context) == 0) return 0;
  WORD valueType = 0;
  ULONG_PTR stored = 0;
  // Read again because CNF_AlignSetting266 may just have changed the value, and the option must be
  // the one for the new value.
  if (CnfReadStored(&context, kSettingTray, &valueType, &stored) != DMA_OK) return 0;
  DWORD value = CnfNumberOf(valueType, &stored);
  ModelRecord* option = nullptr;
  WORD type = 0;
  const WORD found = DDD_FindItemRecord(TRUE, pModelContext->main, pModelContext->companion, kSettingTray,
                                        &value, &type, &option);
  // A result of 1 counts as a failure, while any other miss means that the value has no option
  // record and so no constraints to apply.
  if (found == 1) return 0;
  if (found != DDD_OK || option == nullptr) return 1;
  if (type == 0) {
    DDD_FreeMemory(option);
    return 1;
  }
  // The changes the option's constraints make are applied; which settings
  // they were is not reported.
  WORD local[CNF_CHANGED_INLINE] = {};
  // The walk receives the address of this pointer and may replace it, so the block is freed below
  // only when it is no longer the local array.
  WORD* changed = local;
  WORD count = 0;
  const ChangedSetting forward{kSettingTray, valueType, &value};
  const WORD walked = CNF_WalkConstraintList(CNF_MODE_2, FALSE, CNF_DIR_FORWARD, nullptr, &context, &forward,
                                             nullptr, option, &changed, &count, nullptr, nullptr);
  if (changed != local) GlobalFree(changed);
  // The option must stay valid until the walk has finished, because its constraints are read from
  // it.
  DDD_ReleaseRecord(option);
  // The walk reports failure as 1, the reverse of this function's own result.
  return walked == 1 ? 0 : 1;
}
