// Scroll bars, trackbars and up-down controls: a range setting shown as a
// position, moved by the user and written back through the engine. An
// up-down control steps the number its buddy edit box shows.
#pragma once

#include <windows.h>

#include <cstddef>

#include "page_engine/control_context.h"

// The kind data of a scroll bar (kind 8).
struct ScrollSpec {
  INT nDirection;  // 0: up or left raises the value; any other: down or right raises it
  WORD wPageStep;
};

// The kind data of a trackbar (kind 12).
struct TrackbarSpec {
  WORD wPageSize;
  WORD wTickFrequency;  // 0: no ticks
  INT fScaled;          // values pass CTL_ScaleItemValue
};

// The kind data of an up-down control (kind 9) points to an INT: non-zero
// when values pass CTL_ScaleItemValue.

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(ScrollSpec) == 8);
static_assert(offsetof(ScrollSpec, wPageStep) == 4);
static_assert(sizeof(TrackbarSpec) == 8);
static_assert(offsetof(TrackbarSpec, fScaled) == 4);
#endif

// Kind 8: PSN_SETACTIVE sets the range and shows, 2524 shows; the scroll
// messages move the value (0 when the code moved it, 1 for other codes).
INT_PTR CTL_HandleScrollBar(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// The new value of a scroll code: answers 0 and writes it when the code
// moves the value, 1 (nothing written) for other codes.
INT CTL_OnScroll(ControlContext* pContext, const CtrlInfo* pItem, const ScrollSpec* pSpec, WPARAM wParam);

// Kind 12: as kind 8; TB_LINEUP, TB_LINEDOWN, TB_THUMBTRACK and TB_ENDTRACK
// write the thumb's position (0), other codes answer 1.
INT_PTR CTL_HandleTrackbar(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);

// Kind 9: PSN_SETACTIVE sets the range and shows, 2524 shows; WM_VSCROLL
// steps the value.
INT_PTR CTL_HandleUpDown(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData);
// One press of an arrow (SB_THUMBPOSITION with the new position in the
// high word): the step from the number typed in the buddy when it is good,
// else from the current value. Nothing when the buddy is read-only. 1 when
// a value was written (the context's output is set), 0 otherwise.
INT CTL_OnUpDownScroll(ControlContext* pContext, const CtrlInfo* pItem, BOOL fScaled, WPARAM wParam);
// The stored value a step gives: *pnValue, answering TRUE; FALSE when
// nothing changes. nTyped counts only when fTypedGood.
BOOL CTL_ComputeUpDownValue(ControlContext* pContext, const CtrlInfo* pItem, BOOL fScaled, BOOL fInch, INT nPosition,
                            BOOL fTypedGood, INT nTyped, INT* pnValue);
