// The custom size dialog (window 55): the width and length of the
// document's custom paper (settings 1863 and 1864, stored in tenths of a
// millimetre) in millimetres or inches, each checked against the other and
// against the paper margins, and an OK that the paper rules must pass.
#pragma once

#include <windows.h>

#include "page_engine/edit_records.h"
#include "page_engine/window_catalogue.h"

// Controls of template 3790.
enum : INT {
  CSIZE_WIDTH_EDIT = 3791,
  CSIZE_LENGTH_EDIT = 3792,
  CSIZE_WIDTH_UPDOWN = 3793,
  CSIZE_LENGTH_UPDOWN = 3794,
  CSIZE_WIDTH_RANGE = 3795,
  CSIZE_LENGTH_RANGE = 3796,
  CSIZE_WIDTH_UNIT = 3797,
  CSIZE_LENGTH_UNIT = 3798,
  CSIZE_MM_RADIO = 3804,
  CSIZE_INCH_RADIO = 3805,
  CSIZE_OK = 1092,
};

// Settings and values the dialog reads and writes.
enum : WORD { CSIZE_SET_WIDTH = 1863, CSIZE_SET_LENGTH = 1864, CSIZE_SET_PAPER = 8 };
constexpr WORD CSIZE_CUSTOM_PAPER = 256;
// The message of a size the paper margins do not fit in.
constexpr INT CSIZE_IDS_MARGINS_DO_NOT_FIT = 728;

// The dialog's descriptor and its template.
extern const WndInfo CSIZE_WindowInfo;
constexpr INT CSIZE_TEMPLATE = 3790;

// The dialog procedure: the dialog handlers' lookup and dispatch for window
// 55.
INT_PTR CALLBACK PG_Window55Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// The commit check of both edits (pValue: the new value in tenths of a
// millimetre, corrected in inch display): 1 commit, 2 not (a warning was
// shown and the committed value is shown again, or a check runs already),
// -1 error.
INT PG_CheckPairedSize(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                       LPVOID pValue, LPARAM lExtra);

// Keeps the stored millimetre value stable while inches are shown (nShown:
// the box's value in hundredths of an inch). 1 when it set *pValue.
INT PG_SnapInchValue(INT* pValue, HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, INT nShown,
                     INT nControlId);

// The paper setting (8) judged again by the constraint engine and the
// setting rules after a size change: 0 passed, 1 not (a conflict question
// was declined).
INT PG_CheckPaperAfterSizeChange(ControlContext* pContext);

// Button 1092: on WM_COMMAND every item validates (2526) and the paper must
// pass again, else the dialog stays open (0); then, as for every other
// message, the OK button's behaviour.
INT_PTR PG_HandleCustomSizeOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
