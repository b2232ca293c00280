// Lengths as the pages show them: how many decimals a setting shows in each
// unit system, the range text of a length control, the margin record of a
// user paper, and hundredths of an inch back to tenths of a millimetre. The
// shown and stored values of the converted controls are in sheet_state.h.
#pragma once

#include <windows.h>

// Unit systems of CTL_GetDecimalPlaces and CTL_FormatRangeText.
enum : INT { PG_UNITS_MM = 0, PG_UNITS_INCH = 1 };

// Unit names of the resource file.
enum : UINT { PG_IDS_UNIT_MM = 460, PG_IDS_UNIT_INCH = 461, PG_IDS_RANGE_TEXT = 730 };

// The decimal places setting wSettingId shows in the unit system (1 inch,
// any other millimetres). FALSE (*pnPlaces 0) for a setting without a rule.
BOOL CTL_GetDecimalPlaces(WORD wSettingId, INT nUnitSystem, INT* pnPlaces);

// String 730 filled with the minimum, the maximum (nPlaces decimals, sign
// allowed) and the unit name (460 mm, 461 inch) as a new text (GlobalFree).
// FALSE, no text, when a string is missing or memory is short.
BOOL CTL_FormatRangeText(HMODULE hResource, INT nMinimum, INT nMaximum, INT nPlaces, INT nUnitSystem,
                         LPWSTR* ppszText);

// Hundredths of an inch in tenths of a millimetre.
INT PG_InchToMm(INT nHundredthsInch);

// Four margins of a paper in tenths of a millimetre, in the caller's order of
// the orientation's layout kind: sides 0 and 2 lie across the paper's width
// in portrait, sides 1 and 3 across its length; in landscape the other way.
struct MarginRecord {
  INT32 anSides[4];
};
// The side index that stands for all four sides.
constexpr INT PG_MARGIN_ALL_SIDES = 4;

// Writes side nSide from pnValues[nSide], or all four from pnValues[0..3]
// for side 4. FALSE for another side or a missing argument.
BOOL PG_SetMarginSide(MarginRecord* pRecord, INT nSide, const INT32* pnValues);
// Reads side nSide into pnValues[nSide], or all four for side 4.
BOOL PG_GetMarginSide(const MarginRecord* pRecord, INT nSide, INT32* pnValues);
