// The layout page of the document sheet (window 2, template 566) and the
// pages of the nested sheet its button 1354 opens: the binding mode and shift
// page (window 14, template 2590) and the edge-to-edge page (window 39,
// template 3430); the image-shift page (29) and the margin page (28) sit
// between them.
#pragma once

#include <windows.h>

#include "page_engine/button_actions.h"
#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls of the layout page and of page 14.
enum : INT {
  LAYP_ZOOM_CHECK = 1184,        // setting 1281: the zoom follows the user
  LAYP_ZOOM_EDIT = 1010,         // setting 263
  LAYP_NESTED_BUTTON = 1354,     // opens the nested sheet
  LAYP_MODE_COMBO = 1006,        // page 14, setting 267
  LAYP_MODE_ICON = 1199,
  LAYP_MODE_SECOND_ICON = 1205,  // shown only while setting 267 is set
};

// Settings the layout page reads.
enum : WORD {
  LAYP_SET_ZOOM = 263,
  LAYP_SET_ZOOM_ON = 1281,
  LAYP_SET_MODE = 267,
  LAYP_SET_EDGE_TO_EDGE = 383,
};
constexpr WORD LAYP_FULL_ZOOM = 100;

extern const WndInfo LAYP_PageInfo;      // window 2
extern const WndInfo LAYP_ShiftInfo;     // window 14
extern const WndInfo LAYP_EdgeInfo;      // window 39

// The pages of the nested sheet in their order (14, 29, 28, 39) and the
// button action that opens it at page 14.
constexpr INT LAYP_NESTED_PAGE_COUNT = 4;
extern const WindowRecord LAYP_NestedPages[LAYP_NESTED_PAGE_COUNT];
extern const SubDialogSpec LAYP_NestedSheet;

// The page procedures of the nested pages: the nested pages' lookup and
// dispatch for windows 14, 28 and 39.
INT_PTR CALLBACK PG_Window14Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PG_Window28Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PG_Window39Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// The refresh step of the zoom field (activation and 2524): the item's state
// applied; with setting 1281 on, a refresh that names 1281 writes 100 into
// the field's setting and its bound value and gives the field the focus;
// with 1281 off and the field shown (state 0 or 14), the scale that fits the
// paper onto the output paper is written through the checked write and read
// back. FALSE when the page's settings or the item's binding cannot be had.
BOOL PG_PercentEditRefresh(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem);

// The zoom field (1010, setting 263): its refresh; typing a number other
// than the bound one marks the sheet changed at once; leaving the field
// (the page with the focus on it, or the focus going to a control other than
// 1184) checks the paper-size rule after the edit's own behaviour, unless
// another change is being applied.
INT_PTR PG_PercentEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);

// Control 1205 of page 14: the setting icon first, then on activation and
// every refresh shown and enabled while setting 267 is non-zero, else
// disabled and hidden. Answers 0.
INT_PTR PG_ShowWhenModeSet(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
