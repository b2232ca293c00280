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
