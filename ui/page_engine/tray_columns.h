// Tray entries of the paper-source lists and combo boxes, drawn in three
// columns (the entry, the paper in the tray, the tray's own name), the
// fitted text they are drawn with, and the tray tables behind them.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// Column edges of a tray entry, in dialog units.
constexpr INT PG_TRAY_PAPER_COLUMN_DLU = 78;
constexpr INT PG_TRAY_NAME_COLUMN_DLU = 135;
// Icons of the paper in a tray: orientation 1, any other.
constexpr INT PG_IDI_TRAY_PORTRAIT = 1011;
constexpr INT PG_IDI_TRAY_LANDSCAPE = 1012;
// The ellipsis of a cut text (at most 7 characters; "..." without it).
constexpr UINT PG_IDS_ELLIPSIS = 477;
// Paper-size values of a tray: no paper (no icon, no media type), and the
// size shown by its dimensions alone.
constexpr WORD PG_TRAY_SIZE_NONE = 273;
constexpr WORD PG_TRAY_SIZE_DIMENSIONS = 275;

// The setting holding the custom name of tray number wTray (13-17 name
// 6401-6405). FALSE for another number or no output.
BOOL PG_GetTrayNameSettingId(WORD wTray, WORD* pwSetting);

// The paper size, orientation and media-type settings of the tray a
// paper-source value selects. FALSE for a value that is no tray.
BOOL CTL_GetTrayItemIds(WORD wValue, WORD* pwSize, WORD* pwType, WORD* pwTray);

// Whether an identifier of the zero-terminated list is a device setting
// (installed options, tray contents, tray names).
BOOL CTL_HasDeviceSettingId(const WORD* pwIds);

// Draws pszText (at most 255 characters, no prefix) from (nLeft, nTop),
// within nLeft..nRight: a text too wide loses characters from its end, with
// the ellipsis appended, until it fits; nothing is drawn when even the
// ellipsis alone does not fit. FALSE for a missing argument.
BOOL CTL_DrawTextFit(HDC hDc, INT nLeft, INT nTop, INT nRight, LPCWSTR pszText);

// The name of the tray whose media-type setting is wTraySetting: the custom
// name of its tray number when that is set, otherwise the setting's current
// choice text without its last "(...)" group. FALSE (an empty text) when
// neither can be read.
BOOL CTL_GetTrayName(const ControlContext* pContext, WORD wTraySetting, LPWSTR pszName, INT cchName);

// The paint routine of the tray entries (the owner drawing calls it in place
// of its own text output with the text's position): the entry text up to
// the first column, the icon and the paper of the tray in the second, the
// tray's name in the third. Nothing is drawn beyond a column's edge. FALSE
// for a missing argument or an entry whose text cannot be read.
BOOL CTL_PaintTrayColumns(ControlContext* pContext, const CtrlInfo* pItem, const DRAWITEMSTRUCT* pDraw, INT nMode,
                          INT nX, INT nY);
