// Paper-size limits behind some constraint records: the settings a paper
// check reads, paper sizes by code, the range records of sources and
// finishers, and the checks of the rule kinds and condition operators.
// Sizes are in tenths of a millimetre, width first.
#include "constraints/constraint_engine.h"
#include "constraints/constraint_values.h"
#include "custom_paper.h"
#include "dm_client.h"
#include "utilities.h"

namespace {

// Settings of the summary.
constexpr WORD kSummaryPaper = 262;
constexpr WORD kSummaryDevPaper = 8;  // dmPaperSize, when 262 defers to it
constexpr WORD kSummarySource = 265;
constexpr WORD kSummaryDevSource = 13;  // dmDefaultSource, when 265 defers to it
constexpr WORD kSummary389 = 389;
constexpr WORD kSummary1313 = 1313;
constexpr WORD kSummary333 = 333;
constexpr WORD kSummaryBanner = 332;
constexpr WORD kSummary266 = 266;
constexpr WORD kSummary410 = 410;
constexpr WORD kSummary411 = 411;
// Value of setting 262 that sends the reader on to setting 8.
constexpr WORD kPaperDefers = 267;
// Value of setting 265 that sends the reader on to setting 13, unless the capability bit below is
// set.
constexpr WORD kSourceDefers = 258;
// Capability bit: setting 265 keeps 258 instead of deferring to the device mode.
constexpr DWORD kSourceKeepsDeferCode = 0x10;
// The settings that hold a finisher's limit record number.
constexpr WORD kLimitHolders[3] = {407, 408, 409};
// First setting of the custom slots' widths and lengths.
constexpr WORD kSlotWidthBase = 5889;
constexpr WORD kSlotLengthBase = 5909;
// A range record must list this value for its limits to be applied to the paper.
constexpr WORD kRangeAppliesTo = 262;

enum : WORD { kRangeFound = 0, kRangeError = 1, kRangeNotForPaper = 7 };

// The checks fill this by position, minimum pair before maximum pair, so the field order must not
// change.
struct PaperLimits {
  WORD wMinWidth, wMinLength, wMaxWidth, wMaxLength;
};

// Both ends are inclusive: with a maximum width of 2970, a paper 2970 wide fits and one 2971 wide
// does not. To test a turned sheet, the caller swaps width and length.
BOOL WithinLimits(const PaperLimits& limits, WORD wWidth, WORD wLength) {
  return wWidth >= limits.wMinWidth && wWidth <= limits.wMaxWidth && wLength >= limits.wMinLength &&
         wLength <= limits.wMaxLength;
}

// The limits are filled only when the answer is kRangeFound, so callers look at the answer before
// using them.
WORD LimitsOfRange(ModelContext* pModel, WORD wType, WORD wId, PaperLimits* pLimits) {
  return CNF_GetRangeLimits(pModel, wType, wId, &pLimits->wMinWidth, &pLimits->wMinLength, &pLimits->wMaxWidth,
                            &pLimits->wMaxLength);
}

// One kind of paper-limit rule.
struct PaperLimitKind {
  WORD wKind;
  WORD wRangeType;
  // The summary bits that may be reported for the kind; bits of settings that play no part in it
  // are masked out.
  WORD wKeptBits;
};

// A new kind needs a row here, a case in KindTargets and an entry in the walk's IsPaperLimitKind.
// The masks are sums of detail bits: 0x0803 is 333 (0x0800) with 262 (0x0002) and 8 (0x0001).
constexpr PaperLimitKind kPaperLimitKinds[] = {
    {CNF_KIND_SOURCE, DDD_REC_RANGE, 0x000F},       {CNF_KIND_SETTING389, DDD_REC_RANGE, 0x0013},
    {CNF_KIND_RANGE2_PAPER, DDD_REC_RANGE2, 0x0023}, {CNF_KIND_RANGE4_410, DDD_REC_RANGE, 0x0040},
    {CNF_KIND_RANGE264_411, DDD_REC_RANGE, 0x0080},  {CNF_KIND_RANGE2_411, DDD_REC_RANGE2, 0x00A0},
    {CNF_KIND_RANGE2_410, DDD_REC_RANGE2, 0x0060},   {CNF_KIND_BANNER, DDD_REC_RANGE, 0x0803},
};

// The range record and the paper code a kind measures; FALSE when the kind's
// condition does not apply.
BOOL KindTargets(WORD wKind, const JobSummary& summary, WORD* pwRangeId, WORD* pwPaper) {
  *pwPaper = summary.wPaper;
  switch (wKind) {
    case CNF_KIND_SOURCE:
      *pwRangeId = summary.wSource;
      return TRUE;
    case CNF_KIND_SETTING389:
      *pwRangeId = summary.wValue389;
      // While setting 1313 is 0 this kind does not apply, whatever the paper size.
      return summary.dwValue1313 != 0;
    case CNF_KIND_RANGE2_PAPER:
      *pwRangeId = summary.wValue266;
      return TRUE;
    // This kind and the next measure against a fixed range record, 4 or 264, and take the paper
    // from setting 410 or 411 instead of the job's paper.
    case CNF_KIND_RANGE4_410:
      *pwRangeId = 4;
      *pwPaper = summary.wValue410;
      return TRUE;
    case CNF_KIND_RANGE264_411:
      *pwRangeId = 264;
      *pwPaper = summary.wValue411;
      return TRUE;
    case CNF_KIND_RANGE2_411:
      *pwRangeId = summary.wValue266;
      *pwPaper = summary.wValue411;
      return TRUE;
    case CNF_KIND_RANGE2_410:
      *pwRangeId = summary.wValue266;
      *pwPaper = summary.wValue410;
      return TRUE;
    case CNF_KIND_BANNER:
      *pwRangeId = summary.wValue333;
      // The range comes from setting 333, but the rule counts only while setting 332 is not 0.
      return summary.wBanner != 0;
    default:
      return FALSE;
  }
}

BOOL ReadSummaryWord(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD wId, WORD* pwValue) {
  DWORD value = 0;
  if (!CnfSettingNumber(pContext, pChanged, wId, &value)) return FALSE;
  *pwValue = static_cast<WORD>(value);
  return TRUE;
}

}  // namespace

// The detail bits are written only when all reads succeed, whereas the summary is cleared at the
// start and may be partly filled after a failure. Settings 1313 and 332 are read but have no
// detail bit.
WORD CNF_ReadJobSummary(const ConflictContext* pContext, const ChangedSetting* pChanged, JobSummary* pSummary,
                        WORD* pwDetailBits) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pSummary == nullptr || pwDetailBits == nullptr)
    return 0;
  *pSummary = JobSummary{};
  WORD bits = 0;
  if (!ReadSummaryWord(pContext, pChanged, kSummaryPaper, &pSummary->wPaper)) return 0;
  bits |= CNF_DETAIL_262;
  // When 262 holds 267, the paper comes from setting 8 and both bits are set: a 9 in setting 8
  // gives wPaper 9 and bits 0x0003.
  if (pSummary->wPaper == kPaperDefers) {
    if (!ReadSummaryWord(pContext, pChanged, kSummaryDevPaper, &pSummary->wPaper)) return 0;
    bits |= CNF_DETAIL_8;
  }
  if (!ReadSummaryWord(pContext, pChanged, kSummarySource, &pSummary->wSource)) return 0;
  bits |= CNF_DETAIL_265;
  // With the capability bit set, 258 stays as the source, and the bit of setting 13 is not set.
  if (pSummary->wSource == kSourceDefers && !DDD_HasCapability(pContext->pModelContext->main, kSourceKeepsDeferCode)) {
    if (!ReadSummaryWord(pContext, pChanged, kSummaryDevSource, &pSummary->wSource)) return 0;
    bits |= CNF_DETAIL_13;
  }
  if (!ReadSummaryWord(pContext, pChanged, kSummary389, &pSummary->wValue389)) return 0;
  bits |= CNF_DETAIL_389;
  // Kept at full width because it is tested against 0: cut to 16 bits, 0x10000 would count as 0.
  if (!CnfSettingNumber(pContext, pChanged, kSummary1313, &pSummary->dwValue1313)) return 0;
  if (!ReadSummaryWord(pContext, pChanged, kSummary333, &pSummary->wValue333)) return 0;
  bits |= CNF_DETAIL_333;
  if (!ReadSummaryWord(pContext, pChanged, kSummaryBanner, &pSummary->wBanner)) return 0;
  if (!ReadSummaryWord(pContext, pChanged, kSummary266, &pSummary->wValue266)) return 0;
  bits |= CNF_DETAIL_266;
  if (!ReadSummaryWord(pContext, pChanged, kSummary410, &pSummary->wValue410)) return 0;
  bits |= CNF_DETAIL_410;
  if (!ReadSummaryWord(pContext, pChanged, kSummary411, &pSummary->wValue411)) return 0;
  bits |= CNF_DETAIL_411;
  *pwDetailBits = bits;
  return 1;
}

// Custom slots are tried first, then the user-defined size, and only then the model's paper
// records. The outputs are written only when the answer is TRUE.
BOOL CNF_GetPaperSize(const ConflictContext* pContext, WORD wPaperCode, WORD* pwWidth, WORD* pwLength) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pwWidth == nullptr || pwLength == nullptr)
    return FALSE;
  if (PAPER_IsCustomPaperCode(wPaperCode)) {
    // The slot number is added to both bases: slot 2 reads its width from setting 5891 and its
    // length from 5911. The bases lie 20 apart, so slots 0 to 19 do not overlap.
    const WORD slot = PAPER_CustomSlotOfCode(wPaperCode);
    DWORD width = 0;
    DWORD length = 0;
    // No changed setting is passed, so the size of a slot is its stored one.
    if (!CnfSettingNumber(pContext, nullptr, static_cast<WORD>(kSlotWidthBase + slot), &width) ||
        !CnfSettingNumber(pContext, nullptr, static_cast<WORD>(kSlotLengthBase + slot), &length))
      return FALSE;
    *pwWidth = static_cast<WORD>(width);
    *pwLength = static_cast<WORD>(length);
    return TRUE;
  }
  if (wPaperCode == PAPER_USER_DEFINED) {
    ULONG_PTR width = 0;
    ULONG_PTR length = 0;
    if (!DMAC_GetCustomPaperExtent(pContext->pSettings, pContext->pPrinterSettings, &width, &length)) return FALSE;
    *pwWidth = static_cast<WORD>(width);
    *pwLength = static_cast<WORD>(length);
    return TRUE;
  }
  ModelContext* model = pContext->pModelContext;
  ModelRecord* paper = nullptr;
  if (DDD_ReadRecord(FALSE, model->main, model->companion, DDD_REC_PAPER, wPaperCode, 0, &paper) != DDD_OK ||
      paper == nullptr)
    return FALSE;
  const DddPair* size = DDD_GetPaperSize(paper);
  const BOOL found = size != nullptr;
  if (found) {
    *pwWidth = size->wFirst;
    *pwLength = size->wSecond;
  }
  // The size pair belongs to the record, so it is copied out before the release.
  DDD_ReleaseRecord(paper);
  return found;
}

WORD CNF_GetRangeLimits(ModelContext* pModelContext, WORD wType, WORD wId, WORD* pwMinWidth, WORD* pwMinLength,
                        WORD* pwMaxWidth, WORD* pwMaxLength) {
  // Identifier 0 is refused, so a setting that holds 0 where a range number is expected ends in an
  // error, not in a fit.
  if (pModelContext == nullptr || wId == 0 || (wType != DDD_REC_RANGE && wType != DDD_REC_RANGE2) ||
      pwMinWidth == nullptr || pwMinLength == nullptr || pwMaxWidth == nullptr || pwMaxLength == nullptr)
    return kRangeError;
  ModelRecord* range = nullptr;
  if (DDD_ReadRecord(FALSE, pModelContext->main, pModelContext->companion, wType, wId, 0, &range) != DDD_OK ||
      range == nullptr)
    return kRangeError;
  const auto* r = reinterpret_cast<const DddRangeRecord*>(range);
  BOOL forPaper = FALSE;
  // Stops at the first entry that names 262.
  for (WORD i = 0; i < r->values.wCount && !forPaper; ++i) forPaper = r->values.pCells[i].wFirst == kRangeAppliesTo;
  const DddPair* minimum = DDD_GetRangeMinimum(range);
  const DddPair* maximum = DDD_GetRangeMaximum(range);
  WORD answer = kRangeFound;
  // This test comes before the one for missing limits, so a record that does not apply to the
  // paper answers 7 even when it has no minimum or maximum. The outputs stay unwritten then.
  if (!forPaper) {
    answer = kRangeNotForPaper;
  } else if (minimum == nullptr || maximum == nullptr) {
    answer = kRangeError;
  } else {
    *pwMinWidth = minimum->wFirst;
    *pwMinLength = minimum->wSecond;
    *pwMaxWidth = maximum->wFirst;
    *pwMaxLength = maximum->wSecond;
  }
  DDD_ReleaseRecord(range);
  return answer;
}

WORD CNF_CheckPaperLimitRule(WORD wMode, const ConflictContext* pContext, const ChangedSetting* pChanged,
                             const ConstraintRecord* pRecord, WORD* pwDetailBits) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pRecord == nullptr || pwDetailBits == nullptr)
    return 2;
  // A record the mode refuses leaves the detail bits as they were, unlike a paper that fits.
  if (!CNF_ModeAdmits(wMode, pRecord->own.wFlags)) return 0;
  const WORD kind = pRecord->own.wFlags & CNF_KIND_MASK;
  const PaperLimitKind* row = nullptr;
  for (const PaperLimitKind& k : kPaperLimitKinds) {
    if (k.wKind == kind) row = &k;
  }
  if (row == nullptr) {
    *pwDetailBits = 0;
    return 0;
  }
  // The summary puts the proposed value first, so the paper is judged as if the change had already
  // been made.
  JobSummary summary{};
  WORD summaryBits = 0;
  if (!CNF_ReadJobSummary(pContext, pChanged, &summary, &summaryBits)) return 2;
  WORD rangeId = 0;
  WORD paper = 0;
  if (!KindTargets(kind, summary, &rangeId, &paper)) {
    *pwDetailBits = 0;
    return 0;
  }
  WORD width = 0;
  WORD length = 0;
  if (!CNF_GetPaperSize(pContext, paper, &width, &length)) return 2;
  PaperLimits limits{};
  const WORD found = LimitsOfRange(pContext->pModelContext, row->wRangeType, rangeId, &limits);
  if (found == kRangeError) return 2;
  // A range that does not speak of the paper is a misfit, as in the operator checks.
  if (found == kRangeFound && WithinLimits(limits, width, length)) {
    *pwDetailBits = 0;
    return 0;
  }
  // When neither 262 nor 265 defers, kind 0x0400 keeps 0x000A, the bits of 262 and 265. When both
  // defer, 8 and 13 join in and give 0x000F.
  WORD bits = summaryBits & row->wKeptBits;
  // For the two fixed ranges, the settings that hold this range's number are named as well. If 408
  // holds 4 under kind 0x1400, the shift by 1 gives 0x0200 and the bits become 0x0240.
  if (kind == CNF_KIND_RANGE4_410 || kind == CNF_KIND_RANGE264_411) {
    for (WORD i = 0; i < 3; ++i) {
      DWORD holder = 0;
      // A failed read leaves before the result's bits are touched.
      if (!CnfSettingNumber(pContext, pChanged, kLimitHolders[i], &holder)) return 2;
      if (holder == rangeId) bits |= static_cast<WORD>(CNF_DETAIL_407 << i);
    }
  }
  *pwDetailBits |= bits;
  return 1;
}

WORD CNF_CheckCustomPaperBounds(WORD wMode, const ConflictContext* pContext, const ChangedSetting* pChanged,
                                const ConstraintRecord* pRecord) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pRecord == nullptr) return 2;
  if (!CNF_ModeAdmits(wMode, pRecord->own.wFlags)) return 0;
  JobSummary summary{};
  WORD bits = 0;
  if (!CNF_ReadJobSummary(pContext, pChanged, &summary, &bits)) return 2;
  // Only a user paper is held against bounds of its own; other papers do not fire this rule.
  if (!PAPER_IsUserPaperCode(summary.wPaper)) return 0;
  WORD width = 0;
  WORD length = 0;
  if (!CNF_GetPaperSize(pContext, summary.wPaper, &width, &length)) return 2;
  ModelContext* model = pContext->pModelContext;
  ModelRecord* paper = nullptr;
  // Bounds that cannot be read cannot be judged: an error, not a fit.
  if (DDD_ReadRecord(FALSE, model->main, model->companion, DDD_REC_PAPER, summary.wPaper, 0, &paper) != DDD_OK ||
      paper == nullptr)
    return 2;
  const DddPair* minimum = DDD_GetPaperMinimum(paper);
  const DddPair* maximum = DDD_GetPaperMaximum(paper);
  // Stays 2 when the paper record lacks a minimum or a maximum.
  WORD answer = 2;
  if (minimum != nullptr && maximum != nullptr) {
    const PaperLimits limits{minimum->wFirst, minimum->wSecond, maximum->wFirst, maximum->wSecond};
    // The answer is the reverse of the fit: 1, fired, when the size lies outside the bounds.
    answer = WithinLimits(limits, width, length) ? 0 : 1;
  }
  DDD_ReleaseRecord(paper);
  return answer;
}

WORD CNF_CheckSourcePaperRange(const ConflictContext* pContext, const ChangedSetting* pChanged,
                               const ConstraintCondition* pCondition, WORD* pwBits) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pCondition == nullptr || pwBits == nullptr)
    return 1;
  *pwBits = 0;
  JobSummary summary{};
  WORD bits = 0;
  if (!CNF_ReadJobSummary(pContext, pChanged, &summary, &bits)) return 1;
  // Starts from the bits of the paper, source and 389 settings. The steps below clear those that
  // are not to blame, and the condition holds if a bit is left.
  bits &= 0x001F;
  if (!PAPER_IsUserPaperCode(summary.wPaper)) return CNF_CMP_FAILS;
  WORD width = 0;
  WORD length = 0;
  if (!CNF_GetPaperSize(pContext, summary.wPaper, &width, &length)) return 1;

  const BYTE op = pCondition->byOperator;
  constexpr WORD kSourceBits = CNF_DETAIL_13 | CNF_DETAIL_265;
  constexpr WORD kPaperBits = CNF_DETAIL_8 | CNF_DETAIL_262;
  BOOL sourcePassed = TRUE;
  // Operator 8 measures the range of setting 389 and not that of the source, so the source bits go
  // at once and sourcePassed stays TRUE.
  if (op == 8) {
    bits &= static_cast<WORD>(~kSourceBits);
  } else {
    PaperLimits limits{};
    const WORD found = LimitsOfRange(pContext->pModelContext, DDD_REC_RANGE, summary.wSource, &limits);
    if (found == kRangeError) return 1;
    BOOL fits = FALSE;
    // A range that does not apply to the paper leaves fits FALSE and so counts as a misfit.
    if (found == kRangeFound) {
      const BOOL upright = WithinLimits(limits, width, length);
      // Swapping the sides tests the sheet turned by 90 degrees. A 4200 by 2970 paper is too wide
      // for a maximum of 3000 by 5000, but turned it is 2970 by 4200 and stays within it.
      const BOOL turned = WithinLimits(limits, length, width);
      // Operator 11 accepts only the turned sheet, 12 either way round, and the others only the
      // upright one.
      fits = op == 11 ? turned : op == 12 ? (upright || turned) : upright;
    }
    if (fits) {
      bits &= static_cast<WORD>(~kSourceBits);
    } else {
      sourcePassed = FALSE;
    }
  }
  if (op == 8) {
    PaperLimits limits{};
    const WORD found = LimitsOfRange(pContext->pModelContext, DDD_REC_RANGE, summary.wValue389, &limits);
    if (found == kRangeError) return 1;
    // A fit clears the last bits, so the condition fails. On a misfit with nothing deferred,
    // 0x001A has lost its source bit and 0x0012 remains.
    if (found == kRangeFound && WithinLimits(limits, width, length)) {
      bits &= static_cast<WORD>(~CNF_DETAIL_389);
      if (sourcePassed) bits &= static_cast<WORD>(~kPaperBits);
    }
  } else {
    bits &= static_cast<WORD>(~CNF_DETAIL_389);
    // The paper is cleared only along with the source. For operator 7 with nothing deferred, a
    // misfit leaves 0x000A and the condition holds, while a fit leaves 0 and it fails.
    if (sourcePassed) bits &= static_cast<WORD>(~kPaperBits);
  }
  *pwBits = bits;
  return bits != 0 ? CNF_CMP_HOLDS : CNF_CMP_FAILS;
}

WORD CNF_CheckOptionPaperBounds(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD wNumber,
                                WORD* pwBits) {
  if (pContext == nullptr || pContext->pModelContext == nullptr || pwBits == nullptr) return 1;
  *pwBits = 0;
  WORD paper = 0;
  if (!ReadSummaryWord(pContext, pChanged, kSummaryPaper, &paper)) return 1;
  // The paper code is tested differently on the two paths: a deferred code must be a user paper
  // code, a direct one a custom paper code. Other papers fail the condition without a look at the
  // bounds.
  if (paper == kPaperDefers) {
    if (!ReadSummaryWord(pContext, nullptr, kSummaryDevPaper, &paper)) return 1;
    if (!PAPER_IsUserPaperCode(paper)) return CNF_CMP_FAILS;
  } else if (!PAPER_IsCustomPaperCode(paper)) {
    return CNF_CMP_FAILS;
  }
  WORD width = 0;
  WORD length = 0;
  if (!CNF_GetPaperSize(pContext, paper, &width, &length)) return 1;
  ModelContext* model = pContext->pModelContext;
  ModelRecord* bounds = nullptr;
  if (DDD_ReadRecord(FALSE, model->main, model->companion, DDD_REC_PAIRS, wNumber, 0, &bounds) != DDD_OK ||
      bounds == nullptr)
    return 1;
  const auto* pairs = reinterpret_cast<const DddPairsRecord*>(bounds);
  // The first pair is the minimum and the second the maximum. The numbers are copied, so the
  // record can be freed before the test.
  const PaperLimits limits{pairs->first.wFirst, pairs->first.wSecond, pairs->second.wFirst, pairs->second.wSecond};
  DDD_FreeFlatRecord(bounds);
  // A paper inside the bounds means there is no conflict, so the condition fails and the bits stay
  // 0.
  if (WithinLimits(limits, width, length)) return CNF_CMP_FAILS;
  *pwBits = CNF_DETAIL_262;
  return CNF_CMP_HOLDS;
}
