// Tooltips of the layout preview's icon panel: one line per group of
// settings (the settings' names and chosen values), as tools 7000-7005 over
// the six icons, in columns of four.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/sheet_state.h"

constexpr INT PG_ICON_PANEL_GROUPS = 6;
constexpr INT PG_ICON_PANEL_TEXT_CHARS = 256;
constexpr UINT PG_ICON_PANEL_FIRST_TOOL = 7000;
// Texts of the panel: the watermark's name and its other part, the
// separator behind a setting's name, between parts, and the other part's
// value.
constexpr UINT PG_IDS_PANEL_WATERMARK = 481;
constexpr UINT PG_IDS_PANEL_WATERMARK_PART = 5122;
constexpr UINT PG_IDS_PANEL_NAME_SEPARATOR = 5314;
constexpr UINT PG_IDS_PANEL_PART_SEPARATOR = 5315;
constexpr UINT PG_IDS_PANEL_PART_SET = 5316;
// The panel's icons in group order: lit (the group has a text), and unlit.
constexpr UINT PG_IDI_PANEL_FIRST_LIT = 7020;
constexpr UINT PG_IDI_PANEL_FIRST_UNLIT = 7026;

struct IconPanelEntry {
  DWORD present;  // 1 when the group has a text
  WCHAR szText[PG_ICON_PANEL_TEXT_CHARS];
};

struct IconPanelTips {
  IconPanelEntry entries[PG_ICON_PANEL_GROUPS];
};

// Fills the six entries from the layout record of pSettings. FALSE, with the
// entry being built cleared, when the record cannot be read or a part cannot
// be built (a missing feature, string or matching choice).
BOOL CTL_BuildIconPanelTexts(HWND hWnd, LPVOID pSettings, IconPanelTips* pTips);
// Makes the sheet's panel record when missing, takes (or makes, 256 wide)
// the tooltip window of the context's window type and adds the six tools.
BOOL CTL_InitIconPanel(ControlContext* pContext);
// Builds the texts and places the tools over the panel whose top-left corner
// is that of control nControlId's client area (inside its edge, where the
// icons are painted). 1 when every tool was updated; 0 when the texts cannot
// be built (the tools stay as they were) or a tool message fails.
BOOL CTL_UpdateIconPanel(ControlContext* pContext, INT nControlId);
// Draws the six icons into hdc, the device context of hControl (the control
// the panel was placed on): laid out as the tools are, from the corner of
// the control's client area, lit when its group has a text, unlit
// otherwise. FALSE without the sheet's panel record or when an icon cannot
// be loaded or drawn (the others are still drawn).
BOOL CTL_PaintIconPanel(HWND hwndPage, HWND hControl, HDC hdc);
// Frees the sheet's panel record and clears it. 1.
BOOL CTL_FreeIconPanelTips(SheetState* pState);
