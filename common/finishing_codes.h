// Staple and punch position codes: which corner or edge a staple (setting 320)
// or punch (setting 341) choice lands on, given the page orientation (setting 7)
// and the edge value of setting 295. The data manager derives settings 326 and
// 344 from them; the drivers map codes back to choices with the same tables.
#pragma once

#include <windows.h>

// One choice of the staple and punch columns. A value of 0xFFFF marks a row the
// punch column lacks.
struct FinishPositionRow {
  WORD wStapleValue;
  WORD wPunchValue;
  BYTE bAlignedIndex;
  BYTE bCrossedIndex;
};

constexpr WORD FINISH_NO_VALUE = 0xFFFF;
constexpr unsigned FINISH_ROW_COUNT = 12;
constexpr unsigned FINISH_INDEX_COUNT = 12;

extern const FinishPositionRow g_FinishPositionRows[FINISH_ROW_COUNT];
// Codes by index; 0xFFFF where the punch column has no code.
extern const WORD g_StapleCodes[FINISH_INDEX_COUNT];
extern const WORD g_PunchCodes[FINISH_INDEX_COUNT];

// The position code of a staple (wSetting 320) or punch (341) value. Answers
// TRUE with the code, FALSE when no code exists for that value, orientation and
// edge.
BOOL FINISH_PositionCode(WORD wSetting, WORD wValue, LONG lOrientation, WORD wEdge, WORD* pwCode);
