// The checks the pages run per control beside the constraint engine: the
// numeric range of an edit control (fixed ranges or the limits the model
// database gives) and the number of stored watermarks.
#include <cstring>

#include "constraints/conflict_resolution.h"
#include "constraints/page_services.h"
#include "constraints/page_settings.h"
#include "constraints/constraint_values.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "stores/stamp_store.h"

namespace {

// Actions the pages take when a check answers 11.
enum : WORD { kActionNone = 1, kActionRangeWarning = 2, kActionStampsFull = 3, kActionFour = 4 };

constexpr WORD kSettingStampName = 272;
constexpr WORD kSettingNewStamp = 0x9001;

// A range the pages keep whatever the database says.
struct FixedRange {
  // The range covers the ids from wFirst to wLast inclusive. nLower and nUpper are inclusive too
  // and are in the units the setting stores, so they are compared before any division.
  WORD wFirst;
  WORD wLast;
  INT nLower;
  INT nUpper;
  WORD wDivisor;
  UINT uTemplate;
  BOOL fUnsigned16;  // compared as u16; limits shown divided, with divisor 1
};

// The row for 385 accepts stored values 50 to 240 and reports them as 5 to 24 with divisor 1. The
// row for 309 to 311 reports -900 and 900 unchanged and passes divisor 10 on to the caller.
constexpr FixedRange kFixedRanges[] = {
    {306, 306, 7, 600, 1, CNF_IDS_RANGE_PLAIN, TRUE},
    {359, 359, 5, 24, 1, CNF_IDS_RANGE_PLAIN, TRUE},
    {385, 385, 50, 240, 10, CNF_IDS_RANGE_PLAIN, TRUE},
    {309, 311, -900, 900, 10, CNF_IDS_RANGE_WHOLE, FALSE},
    {1856, 1856, 0, 10000, 10, CNF_IDS_RANGE_WHOLE, FALSE},
};

// The first matching row wins, so rows must not overlap. An id outside the table gives nullptr,
// which CheckFixedRange turns into CNF_FAILED rather than acceptance.
const FixedRange* FixedRangeOf(WORD wSettingId) {
  for (const FixedRange& row : kFixedRanges)
    if (wSettingId >= row.wFirst && wSettingId <= row.wLast) return &row;
  return nullptr;
}

BOOL IsSignedType(WORD wType) {
  return wType == 1 || wType == 2 || wType == 4 || wType == 10;
}

// Whether v lies within [lower, upper], all read as the setting's type reads.
BOOL WithinLimits(WORD wType, DWORD dwValue, DWORD dwLower, DWORD dwUpper) {
  // The same bits can pass or fail depending on the type. 0xFFFFFFF6 is -10 when signed and lies
  // within -900 to 900, but read unsigned it is 4294967286 and lies above any such upper limit.
  if (IsSignedType(wType)) {
    const INT v = static_cast<INT>(dwValue);
    return v >= static_cast<INT>(dwLower) && v <= static_cast<INT>(dwUpper);
  }
  return dwValue >= dwLower && dwValue <= dwUpper;
}

// Needs a non-null pValue, which CNF_CheckNumericRange checks first. pRange and *pwAction are
// written only when the value is out of range, so on CNF_ACCEPT or CNF_FAILED the caller finds
// them as it left them.
WORD CheckFixedRange(const ChangedSetting* pChanged, WORD* pwAction, NumericRangeInfo* pRange) {
  const FixedRange* row = FixedRangeOf(pChanged->wSettingId);
  if (row == nullptr) return CNF_FAILED;
  BOOL within;
  if (row->fUnsigned16) {
    // Two bytes are copied whatever wValueType says. The WORD is widened to a signed int in the
    // comparison, so it compares correctly with the INT limits.
    WORD value = 0;
    std::memcpy(&value, pChanged->pValue, sizeof(value));
    within = value >= row->nLower && value <= row->nUpper;
  } else {
    const INT value = static_cast<INT>(ITEM_ValueAsDword(pChanged->pValue, pChanged->wValueType));
    within = value >= row->nLower && value <= row->nUpper;
  }
  if (within) return CNF_ACCEPT;
  // The text is emptied first so that a missing resource module leaves an empty message, not old
  // content. The template is loaded unfilled; the limits travel separately in pRange.
  pRange->szMessage[0] = 0;
  const HMODULE resources = UTIL_GetResourceModule();
  if (resources != nullptr) LoadStringW(resources, row->uTemplate, pRange->szMessage, 128);
  if (row->fUnsigned16) {
    pRange->nLower = row->nLower / row->wDivisor;
    pRange->nUpper = row->nUpper / row->wDivisor;
    pRange->wDivisor = 1;
  } else {
    pRange->nLower = row->nLower;
    pRange->nUpper = row->nUpper;
    pRange->wDivisor = row->wDivisor;
  }
  pRange->fWhole = 1;
  pRange->wValueType = pChanged->wValueType;
  *pwAction = kActionRangeWarning;
  return CNF_MESSAGE_DUE;
}

// The value of option record wOptionId of type wType: u16 for value types 2
// and 3, a byte for value type 8 (the limits of a byte setting, such as a
// delayed job's hour, are bytes: read as 32 bits they could not be read, and
// every value typed would be refused), else 32 bits.
BOOL ReadOptionLimit(ModelContext* pModel, WORD wType, WORD wOptionId, DWORD* pdwLimit) {
  // Each limit must be at least as long as its type, or the read fails. A failed read may already
  // have put 0 in *pdwLimit, so callers must go by the return value.
  ModelRecord* record = nullptr;
  if (DDD_ReadRecord(FALSE, pModel->main, pModel->companion, wType, wOptionId, 0, &record) != DDD_OK ||
      record == nullptr)
    return FALSE;
  // value refers into the record, so everything is copied out before DDD_ReleaseRecord below.
  const DddTypedValue& value = reinterpret_cast<const DddOptionRecord*>(record)->value;
  const LPCVOID data = DDD_TypedValueData(&value);
  BOOL ok = data != nullptr;
  if (ok && (value.wType == 2 || value.wType == 3)) {
    // Type 2 is sign-extended and type 3 zero-extended: 0xFFF6 becomes 0xFFFFFFF6 (-10) for type 2
    // and stays 65526 for type 3. WithinLimits relies on this when it reads the DWORD back as
    // signed.
    WORD narrow = 0;
    ok = value.wLength >= sizeof(narrow);
    if (ok) std::memcpy(&narrow, data, sizeof(narrow));
    *pdwLimit = value.wType == 2 ? static_cast<DWORD>(static_cast<INT>(static_cast<SHORT>(narrow))) : narrow;
  } else if (ok && value.wType == DMA_TYPE_BYTE) {
    BYTE byte = 0;
    ok = value.wLength >= sizeof(byte);
    if (ok) std::memcpy(&byte, data, sizeof(byte));
    *pdwLimit = byte;
  } else if (ok) {
    DWORD wide = 0;
    ok = value.wLength >= sizeof(wide);
    if (ok) std::memcpy(&wide, data, sizeof(wide));
    *pdwLimit = wide;
  }
  DDD_ReleaseRecord(record);
  return ok;
}

// The lower and upper limit of a setting: the values of its feature's first
// and second option.
BOOL ReadDatabaseLimits(ModelContext* pModel, WORD wSettingId, DWORD* pdwLower, DWORD* pdwUpper) {
  // Looks up the setting's feature record, takes the ids of its first two options, then reads each
  // option's value through ReadOptionLimit. The option order alone decides which is lower and
  // which is upper; the two are not compared.
  if (pModel == nullptr) return FALSE;
  ModelRecord* record = nullptr;
  WORD type = 0;
  if (DDD_FindItemRecord(FALSE, pModel->main, pModel->companion, wSettingId, nullptr, &type, &record) !=
          DDD_OK ||
      record == nullptr)
    return FALSE;
  if (type != DDD_REC_PRINTER_FEATURE && type != DDD_REC_DOCUMENT_FEATURE) {
    // A record reported with type 0 goes back through DDD_FreeMemory, the others through
    // DDD_ReleaseRecord, so the type must be tested before the record is given up.
    if (type == 0) {
      DDD_FreeMemory(record);
    } else {
      DDD_ReleaseRecord(record);
    }
    return FALSE;
  }
  const auto* feature = reinterpret_cast<const DddFeatureRecord*>(record);
  // Option ids are looked up in the table that belongs to the feature's kind, so a printer feature
  // needs printer options and a document feature document options.
  const WORD optionType = type == DDD_REC_PRINTER_FEATURE ? DDD_REC_PRINTER_OPTION : DDD_REC_DOCUMENT_OPTION;
  BOOL ok = feature->options.wCount >= 2 && feature->options.pCells != nullptr;
  // The ids are copied out because the cells belong to the record released just below. The 0 used
  // when there are fewer than two options is never looked up, since the return tests ok first.
  const WORD lowerId = ok ? feature->options.pCells[0].wFirst : 0;
  const WORD upperId = ok ? feature->options.pCells[1].wFirst : 0;
  DDD_ReleaseRecord(record);
  return ok && ReadOptionLimit(pModel, optionType, lowerId, pdwLower) &&
         ReadOptionLimit(pModel, optionType, upperId, pdwUpper);
}

// A database limit in display form; a limit without a rule stays as it is.
INT ShownLimit(const NumericRangeInfo* pRange, WORD wSettingId, WORD wValueType, INT nLimit) {
  // Scaling takes precedence over inches. If the scaling has no result for the setting, the raw
  // limit is returned and the inch conversion is not tried.
  if ((pRange->wCheckFlags & CNF_RANGE_SCALE) != 0) {
    INT32 shown = nLimit;
    if (CTL_ScaleItemValue(0, wSettingId, wValueType, &nLimit, &shown)) {
      // A setting read in 16 bits gives its shown value in 16 bits.
      if (!(wSettingId >= 392 && wSettingId <= 403) && wSettingId != 1856) {
        // Keeps the low 16 bits and sign-extends them, so a scaled 65526 (0xFFF6) is shown as -10.
        // Settings 392 to 403 and 1856 skip this and keep all 32 bits.
        SHORT narrow = 0;
        std::memcpy(&narrow, &shown, sizeof(narrow));
        shown = narrow;
      }
      return shown;
    }
    return nLimit;
  }
  if ((pRange->wCheckFlags & CNF_RANGE_INCH) != 0 && pRange->dwConversionMode == 1)
    return CTL_ToInchHundredths(nLimit, wSettingId);
  return nLimit;
}

WORD CheckDatabaseRange(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD* pwAction,
                        NumericRangeInfo* pRange) {
  // The scale is held to its limits only while scaling is switched on; when it is off, any scale
  // value is accepted without reading the database.
  if (pChanged->wSettingId == CNF_SETTING_SCALE) {
    DWORD scaleOn = 0;
    if (!CnfSettingNumber(pContext, nullptr, CNF_SETTING_SCALE_ON, &scaleOn)) return CNF_FAILED;
    if (scaleOn == 0) return CNF_ACCEPT;
  }
  DWORD lower = 0;
  DWORD upper = 0;
  if (!ReadDatabaseLimits(pContext->pModelContext, pChanged->wSettingId, &lower, &upper)) return CNF_FAILED;
  // Value and limits are compared as stored. The display conversion further down affects only what
  // the message shows, never whether the value is accepted.
  const DWORD value = ITEM_ValueAsDword(pChanged->pValue, pChanged->wValueType);
  if (WithinLimits(pChanged->wValueType, value, lower, upper)) return CNF_ACCEPT;
  pRange->wDivisor = 1;
  pRange->fWhole = 1;
  if ((pRange->wCheckFlags & (CNF_RANGE_SCALE | CNF_RANGE_INCH)) != 0 && pRange->dwDecimals > 0) {
    DWORD divisor = 1;
    // The loop guard keeps the divisor within a WORD: two decimals give 100, while five or more
    // stop at 10000, because 10000 is already above 6553.
    for (DWORD n = 0; n < pRange->dwDecimals && divisor <= 0xFFFF / 10; ++n) divisor *= 10;
    pRange->wDivisor = static_cast<WORD>(divisor);
    pRange->fWhole = 0;
  }
  pRange->nLower = ShownLimit(pRange, pChanged->wSettingId, pChanged->wValueType, static_cast<INT>(lower));
  pRange->nUpper = ShownLimit(pRange, pChanged->wSettingId, pChanged->wValueType, static_cast<INT>(upper));
  pRange->szMessage[0] = 0;
  // The shown limits are signed 32-bit numbers after ShownLimit, so the type reported is
  // DMA_TYPE_LONG and not the setting's own. Unlike in CheckFixedRange, the message text stays
  // empty.
  pRange->wValueType = DMA_TYPE_LONG;
  *pwAction = kActionRangeWarning;
  return CNF_MESSAGE_DUE;
}

}  // namespace

// pRange is both input and output: wCheckFlags, dwDecimals and dwConversionMode must be set before
// the call. CNF_RANGE_FIXED selects the built-in table, and the database is then not consulted
// even for an id the table lacks.
WORD CNF_CheckNumericRange(const ConflictContext* pContext, const ChangedSetting* pChanged,
                           const ConflictResult* pResult, WORD* pwAction, NumericRangeInfo* pRange) {
  if (pContext == nullptr || pChanged == nullptr || pResult == nullptr || pRange == nullptr ||
      pwAction == nullptr)
    return CNF_FAILED;
  if (pChanged->pValue == nullptr) return CNF_REVERT;
  if ((pRange->wCheckFlags & CNF_RANGE_FIXED) != 0) return CheckFixedRange(pChanged, pwAction, pRange);
  return CheckDatabaseRange(pContext, pChanged, pwAction, pRange);
}

// Setting 272 is accepted without counting, and ids other than 0x9001 fail. For 0x9001, a count
// below USTORE_MAX_STAMPS answers CNF_REVERT with *pwAction untouched; from that count on, the
// answer is CNF_MESSAGE_DUE with kActionStampsFull.
WORD CNF_CheckStampCountRule(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                             const ConflictResult* pResult, WORD* pwAction) {
  if (pContext == nullptr || pChanged == nullptr || pResult == nullptr || pwAction == nullptr)
    return CNF_FAILED;
  if (pChanged->wSettingId == kSettingStampName) return CNF_ACCEPT;
  if (pChanged->wSettingId != kSettingNewStamp || hPrinter == nullptr) return CNF_FAILED;
  DWORD count = 0;
  if (USTORE_CountStamps(hPrinter, &count, pContext->pModelContext) != USTORE_STAMP_OK) return CNF_FAILED;
  if (count < USTORE_MAX_STAMPS) return CNF_REVERT;
  *pwAction = kActionStampsFull;
  return CNF_MESSAGE_DUE;
}

// Once pwAction is known to be non-null it is set to kActionNone, so the caller can read it after
// any answer. pRange matters only for flags 8 and 12, where a null one gives CNF_FAILED.
WORD CNF_EvaluateRuleFlags(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                           const ConflictResult* pResult, WORD wControlFlags, WORD* pwAction,
                           NumericRangeInfo* pRange) {
  if (pwAction == nullptr) return CNF_FAILED;
  *pwAction = kActionNone;
  if (pContext == nullptr || pChanged == nullptr || pResult == nullptr) return CNF_FAILED;
  // The flags are matched as whole values, not bit by bit, so a new combination needs its own case
  // or it ends in CNF_FAILED.
  switch (wControlFlags) {
    case 1:
      return CNF_REVERT;
    case 8:
      return CNF_CheckNumericRange(pContext, pChanged, pResult, pwAction, pRange);
    case 12: {
      // A value in range still ends in CNF_MESSAGE_DUE here, with kActionNone. A value out of
      // range gives the same answer with kActionRangeWarning, so the caller must tell the two
      // apart by *pwAction.
      const WORD answer = CNF_CheckNumericRange(pContext, pChanged, pResult, pwAction, pRange);
      if (answer != CNF_ACCEPT) return answer;
      *pwAction = kActionNone;
      return CNF_MESSAGE_DUE;
    }
    case 16:
      return CNF_CheckStampCountRule(hPrinter, pContext, pChanged, pResult, pwAction);
    case 4:
    case 36:
    case 132:
      *pwAction = kActionNone;
      return CNF_MESSAGE_DUE;
    case 68:
    case 100:
      *pwAction = kActionFour;
      return CNF_MESSAGE_DUE;
    default:
      return CNF_FAILED;
  }
}
