// Tools of the sheet's tooltip windows: adding one, changing its text and
// its rectangle. Tools are named by a control id or an option kind.
#pragma once

#include <windows.h>

#include <commctrl.h>

// Adds the tool (TTM_ADDTOOLW) of hWnd with the resource module as instance.
// 1; 0 for a null text or a refused tool.
BOOL CTL_AddTooltip(HWND hWnd, HWND hTooltip, UINT_PTR uToolId, UINT uFlags, LPCWSTR pszText);
// Replaces the tool's text (TTM_UPDATETIPTEXTW). 1; 0 for a null text.
BOOL CTL_UpdateTooltipText(HWND hWnd, HWND hTooltip, UINT_PTR uToolId, UINT uFlags, LPCWSTR pszText);
// Moves the tool's area (TTM_NEWTOOLRECTW). 1; 0 without a tooltip window.
BOOL CTL_SetToolRect(HWND hWnd, HWND hTooltip, UINT_PTR uToolId, UINT uFlags, const RECT* pRect);

#include "page_engine/control_context.h"

// Own handler of the paper summary static (3838): the kind's behaviour runs
// first and its answer is returned. On models of device kind 3 or 4 the
// control is hidden. Otherwise WM_INITDIALOG adds its tool with an empty
// text; PSN_SETACTIVE and 2524 show the paper line as its text and, when the
// line's ANSI form is shorter than 128 bytes, as its tooltip.
INT_PTR CTL_PaintSummaryStatic(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
