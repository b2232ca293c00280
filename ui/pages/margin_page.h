// The paper margin page (window 28, template 2440) of the layout page's nested
// sheet: the rows of four margins a paper list keeps while the page lives, the
// two orders the margins come in, and the side icons of the orientation.
#pragma once

#include <windows.h>

#include <cstddef>

#include "page_engine/control_context.h"
#include "page_engine/margin_checks.h"  // the two orders of a paper's margins
#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

// Margins of a row are kept in side order 0-3; the margin store takes them in
// its caller order (top, bottom, right, left): PG_MarginRowFromCaller and
// PG_MarginCallerFromRow turn one into the other.
constexpr INT MARGP_SIDES = 4;

// One paper of the list and its four margins (tenths of a millimetre) in
// side order.
struct MarginRow {
  SHORT nPaperId;
  INT32 anMargins[MARGP_SIDES];
};
static_assert(sizeof(MarginRow) == 20);
static_assert(offsetof(MarginRow, anMargins) == 4);

// What the page holds from WM_INITDIALOG, or from its next activation after
// an apply, to the apply or the reset.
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

// The icon of side icon control nControlId (1661-1664) for orientation value
// dwOrientation (1 or 2) when setting 7's list has nOrientations entries: TRUE
// with *pnIconId; FALSE with more than two orientation entries, or a value or
// control without an icon (the icon then stays as it was).
BOOL PG_MarginSideIcon(DWORD dwOrientation, INT nOrientations, INT nControlId, INT* pnIconId);

// The page's items (window 28).
extern const WndInfo MARGP_PageInfo;

// The page's work record while the page lives (null before WM_INITDIALOG and
// after the apply or the reset).
MarginWorkRecord* PG_GetMarginWork(HWND hWindow);

// The control-less item: WM_INITDIALOG builds the work record and sets the
// unit labels (0 when both succeed, else 1); PSN_SETACTIVE builds the work
// record again when an apply freed it and sets the unit labels again;
// PSN_APPLY and PSN_RESET free the work record. 0 otherwise.
INT_PTR PG_MarginPanelLifecycle(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// Builds the work record of the page: the model's rows, the range of the
// margin edits, the default margins of the orientation, the key base and one
// row per entry of the paper list with the margins the stores give. FALSE,
// with nothing kept, on any failure.
BOOL PG_BuildMarginWork(ControlContext* pContext);
// The unit names beside the four edits in the sheet's unit system; FALSE
// without a work record.
BOOL PG_MarginUnitLabels(ControlContext* pContext);

// Item handlers of the page.
INT_PTR PG_MarginUnitRadioHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_MarginPaperListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_MarginIconHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_MarginDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_MarginEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_MarginSpinHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);

// Checks what the margin edit holds: 1 accepted (in its row and its
// setting), 0 unreadable, -1 refused by the paper (message 727), -2 outside
// the side's range (the range warning). A refused value is shown back and
// the edit gets the focus.
INT PG_ValidateMarginEdit(ControlContext* pContext, const CtrlInfo* pItem);

// The range warning (string 700, caption 265) of a setting with both bounds
// divided by nScale, shown with one decimal when nDecimals is 1, else two.
void PG_ShowMarginRangeWarning(ControlContext* pContext, WORD wSettingId, INT nScale, INT nDecimals, INT nMinimum,
                               INT nMaximum);

// PSN_APPLY of the page: the rows go to the user's store or to the printer's
// margin set, then the window's normal apply runs. 1 (the apply refused,
// settings as they were) when a store call fails.
INT_PTR PG_MarginPanelApply(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall);
