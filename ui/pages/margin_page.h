// The paper margin page (window 28, template 2440) of the layout page's nested
// sheet: the rows of four margins a paper list keeps while the page lives, the
// two orders the margins come in, and the side icons of the orientation.
#pragma once

#include <windows.h>

#include <cstddef>

// Margins of a row are kept in side order 0-3; the margin store takes them in
// its caller order (top, bottom, right, left).
constexpr INT MARGP_SIDES = 4;

// One paper of the list and its four margins (tenths of a millimetre) in
// side order.
struct MarginRow {
  SHORT nPaperId;
  INT32 anMargins[MARGP_SIDES];
};
static_assert(sizeof(MarginRow) == 20);
static_assert(offsetof(MarginRow, anMargins) == 4);

// What the page holds from WM_INITDIALOG to the apply or the reset.
struct MarginWorkRecord {
  INT32 nReset;  // 1 after the defaults button was used
  INT32 anMinimum[MARGP_SIDES];
  INT32 anMaximum[MARGP_SIDES];
  INT32 anDefaults[MARGP_SIDES];
  INT32 anZero[MARGP_SIDES];
  INT32 cModelRows;
  MarginRow* pModelRows;  // one per paper record of the model database
  INT32 cRows;
  MarginRow* pRows;  // one per entry of the paper list
  LPCWSTR pszKeyBase;
};

// The setting each side shows: 1825, 1827, 1826, 1828.
extern const WORD MARGP_SideSettings[MARGP_SIDES];

// Caller order (c0, c1, c2, c3) to side order (c3, c0, c2, c1), and back.
void PG_MarginRowFromCaller(const LONG* plCaller, INT32* pnRow);
void PG_MarginCallerFromRow(const INT32* pnRow, LONG* plCaller);

// The icon of side icon control nControlId (1661-1664) for orientation value
// dwOrientation (1 or 2) when setting 7's list has nOrientations entries: TRUE
// with *pnIconId; FALSE with more than two orientation entries, or a value or
// control without an icon (the icon then stays as it was).
BOOL PG_MarginSideIcon(DWORD dwOrientation, INT nOrientations, INT nControlId, INT* pnIconId);
