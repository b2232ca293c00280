// Shown and stored values of the controls whose display differs from what the
// settings hold: lengths in millimetres with one decimal, and the halftone
// levels shown as a power of two around a base.
#include "page_engine/unit_values.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "constraints/conflict_messages.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

enum : WORD { kTypeShort = 2, kTypeWord = 3, kTypeLong = 4 };

// The base of a halftone-level setting (392-403 in groups of three), 0 for
// another setting.
DWORD LevelBaseOf(WORD wSettingId) {
  if (wSettingId < 392 || wSettingId > 403) return 0;
  static constexpr DWORD kBases[3] = {1, 256, 65536};
  return kBases[(wSettingId - 392) % 3];
}

BOOL IsTenthSetting(WORD wSettingId) {
  return wSettingId == 268 || wSettingId == 269 || wSettingId == 311 || wSettingId == 324 ||
         wSettingId == 1856;
}

// The stored level of shown value s: base x 2^(s + 3), half the base below -3.
DWORD LevelToStored(DWORD dwBase, INT nShown) {
  if (nShown < -3) return dwBase / 2;
  const INT shift = nShown + 3;
  if (shift >= 32) return 0xFFFFFFFFu;
  const uint64_t stored = static_cast<uint64_t>(dwBase) << shift;
  return stored > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(stored);
}

// The shown level of stored value v: -4 below the base, else -3 plus the
// doublings of the base until it reaches v. The doubling runs in 64 bits and
// stops after 32, so a value no 32-bit doubling reaches still answers.
INT LevelToShown(DWORD dwBase, DWORD dwStored) {
  if (dwStored < dwBase) return -4;
  uint64_t level = dwBase;
  INT doublings = 0;
  while (level < dwStored && doublings < 32) {
    level <<= 1;
    ++doublings;
  }
  return -3 + doublings;
}

}  // namespace

BOOL CTL_ScaleItemValue(INT nDirection, WORD wSettingId, WORD wValueType, LPCVOID pValue, LPVOID pOut) {
  if (pValue == nullptr || pOut == nullptr) return FALSE;
  const DWORD base = LevelBaseOf(wSettingId);
  const BOOL wide = base != 0 || wSettingId == 1856;
  if (!wide) {
    SHORT value = 0;
    std::memcpy(&value, pValue, sizeof(value));
    if (IsTenthSetting(wSettingId)) value = static_cast<SHORT>(nDirection == 1 ? value * 10 : value / 10);
    std::memcpy(pOut, &value, sizeof(value));
    return IsTenthSetting(wSettingId);
  }
  INT32 value = 0;
  std::memcpy(&value, pValue, sizeof(value));
  INT32 out = value;
  if (base != 0) {
    out = nDirection == 1 ? static_cast<INT32>(LevelToStored(base, value))
                          : LevelToShown(base, static_cast<DWORD>(value));
  } else if (nDirection == 1) {
    int64_t stored = static_cast<int64_t>(value) * 10;
    if (wValueType == kTypeWord) stored = stored < 0 ? 0 : (stored > 0xFFFF ? 0xFFFF : stored);
    if (wValueType == kTypeShort) stored = stored < -32768 ? -32768 : (stored > 32767 ? 32767 : stored);
    out = static_cast<INT32>(stored);
  } else {
    out = value / 10;
  }
  std::memcpy(pOut, &out, sizeof(out));
  return TRUE;
}

BOOL CTL_ScaleItemNumber(INT nDirection, WORD wSettingId, WORD wValueType, INT nValue, INT* pnOut) {
  if ((wSettingId >= 392 && wSettingId <= 403) || wSettingId == 1856) {
    INT32 in = nValue;
    INT32 out = nValue;
    const BOOL scaled = CTL_ScaleItemValue(nDirection, wSettingId, wValueType, &in, &out);
    *pnOut = out;
    return scaled;
  }
  SHORT in = static_cast<SHORT>(nValue);
  SHORT out = in;
  const BOOL scaled = CTL_ScaleItemValue(nDirection, wSettingId, wValueType, &in, &out);
  *pnOut = out;
  return scaled;
}

INT CTL_ToInchHundredths(INT nTenthsMm, WORD wSettingId) {
  const INT inch = UTIL_MmToInch(nTenthsMm);
  if (wSettingId == 268 || wSettingId == 269 || wSettingId == 324)
    return inch < -19 ? -19 : (inch > 19 ? 19 : inch);
  return inch;
}

// ---- decimal places, range texts and margin sides ----------------------------------

namespace {

// Lengths shown with two decimals in inches and one in millimetres: the
// margins, the user size and the custom-paper slot sizes.
BOOL IsPaperLength(WORD wSettingId) {
  return wSettingId == 460 || wSettingId == 461 || (wSettingId >= 1825 && wSettingId <= 1828) ||
         wSettingId == SETID_CUSTOM_WIDTH || wSettingId == SETID_CUSTOM_LENGTH ||
         (wSettingId >= SETID_SLOT_WIDTH_FIRST && wSettingId < SETID_SLOT_NAME_FIRST);
}

// The shifts: one decimal in inches, whole millimetres.
BOOL IsShift(WORD wSettingId) {
  return wSettingId == 268 || wSettingId == 269 || wSettingId == 324;
}

BOOL ValidSide(INT nSide) {
  return nSide >= 0 && nSide <= PG_MARGIN_ALL_SIDES;
}

}  // namespace

BOOL CTL_GetDecimalPlaces(WORD wSettingId, INT nUnitSystem, INT* pnPlaces) {
  if (pnPlaces == nullptr) return FALSE;
  *pnPlaces = 0;
  const BOOL inch = nUnitSystem == PG_UNITS_INCH;
  if (IsPaperLength(wSettingId)) {
    *pnPlaces = inch ? 2 : 1;
    return TRUE;
  }
  if (IsShift(wSettingId)) {
    *pnPlaces = inch ? 1 : 0;
    return TRUE;
  }
  return FALSE;
}

BOOL CTL_FormatRangeText(HMODULE hResource, INT nMinimum, INT nMaximum, INT nPlaces, INT nUnitSystem,
                         LPWSTR* ppszText) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  if (hResource == nullptr) return FALSE;
  WCHAR unit[32] = {};
  const UINT unitId = nUnitSystem == PG_UNITS_INCH ? PG_IDS_UNIT_INCH : PG_IDS_UNIT_MM;
  if (LoadStringW(hResource, unitId, unit, static_cast<INT>(std::size(unit))) <= 0) return FALSE;
  LPWSTR minimum = nullptr;
  LPWSTR maximum = nullptr;
  BOOL made = CTL_FormatNumberText(&minimum, nPlaces, TRUE, kTypeLong, &nMinimum) &&
              CTL_FormatNumberText(&maximum, nPlaces, TRUE, kTypeLong, &nMaximum) &&
              CNF_FormatResourceMessage(hResource, ppszText, 0, PG_IDS_RANGE_TEXT, minimum, maximum, unit);
  if (minimum != nullptr) GlobalFree(minimum);
  if (maximum != nullptr) GlobalFree(maximum);
  return made;
}

INT PG_InchToMm(INT nHundredthsInch) {
  return UTIL_InchToMm(nHundredthsInch);
}

BOOL PG_SetMarginSide(MarginRecord* pRecord, INT nSide, const INT32* pnValues) {
  if (pRecord == nullptr || pnValues == nullptr || !ValidSide(nSide)) return FALSE;
  for (INT side = 0; side < PG_MARGIN_ALL_SIDES; ++side)
    if (nSide == PG_MARGIN_ALL_SIDES || nSide == side) pRecord->anSides[side] = pnValues[side];
  return TRUE;
}

BOOL PG_GetMarginSide(const MarginRecord* pRecord, INT nSide, INT32* pnValues) {
  if (pRecord == nullptr || pnValues == nullptr || !ValidSide(nSide)) return FALSE;
  for (INT side = 0; side < PG_MARGIN_ALL_SIDES; ++side)
    if (nSide == PG_MARGIN_ALL_SIDES || nSide == side) pnValues[side] = pRecord->anSides[side];
  return TRUE;
}
