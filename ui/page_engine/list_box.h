// List boxes (kind 2) and combo boxes (kind 1): one behaviour run in list or
// combo mode. A choice list shows the choices of one setting; a settings list
// shows a row per bound setting (title, tab, value), the selected row being
// the item's current setting. Entries may be owner-drawn with state marks,
// on/off icons, colour samples and an icon column. Every change goes through
// the engine's value change.
#pragma once

#include <windows.h>

#include "choice_list.h"
#include "page_engine/control_context.h"
#include "page_engine/edit_records.h"

// The two modes of CTL_HandleList.
enum : INT { PG_LIST_MODE_LIST = 0, PG_LIST_MODE_COMBO = 1 };

// ListSpec::wLayout.
enum : WORD { PG_LIST_CHOICES = 1, PG_LIST_SETTINGS = 2 };

// ListSpec::wRowFlags.
enum : WORD { PG_ROW_TITLE = 0x01, PG_ROW_VALUE = 0x02 };

// ListSpec::wFlags.
enum : WORD {
  PG_LIST_CYCLE = 0x0001,        // a double-click steps the row's setting on
  PG_LIST_ON_OFF = 0x0002,       // on/off entries (icons 253/252); a pick inverts
  PG_LIST_STATE_ICONS = 0x0004,  // state marks 859 and 384
  PG_LIST_EDITABLE = 0x0008,     // an editable combo box (pEditSpec)
  PG_LIST_OWN_FILL = 0x0010,     // pfnFill fills the control
  PG_LIST_OWN_DRAW = 0x0020,     // pfnDraw draws each entry
  PG_LIST_KEEP_ON_REFRESH = 0x0040,  // a list box keeps its entries on another item's refresh
  PG_LIST_ROW_UPDATE = 0x0080,   // a settings list is updated row by row
  PG_LIST_COLORS = 0x0100,       // entries carry a colour sample
  PG_LIST_ICON_COLUMN = 0x0200,  // entries have an icon column (pfnIconFor)
  PG_LIST_FIT_TEXT = 0x0400,     // a text too wide for its entry ends in the ellipsis
};

// Icons every list or combo item shares through the window's control-data
// list 2, keyed by their own ids.
constexpr INT PG_LIST_ICON_LIST = 2;
enum : INT {
  PG_ICON_OFF = 252,
  PG_ICON_ON = 253,
  PG_ICON_STATE_STOP = 384,
  PG_ICON_STATE_WARN = 859,
};

// Strings of the lists.
constexpr UINT PG_IDS_EMPTY_SETTINGS_LIST = 391;
constexpr UINT PG_IDS_CONFLICTING_VALUE = 5157;

// The answer PSN_SETACTIVE gets as wParam when a page is shown again after
// a refused deactivation: the lists keep what they show.
constexpr WPARAM PG_RELOAD_AFTER_REFUSAL = static_cast<WPARAM>(-201);

struct ListSpec;

// 0x0010: fills the control; non-zero when filled.
using PG_ListFillProc = INT (*)(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode);
// 0x0020: draws one entry.
using PG_ListDrawProc = INT (*)(ControlContext* pContext, const DRAWITEMSTRUCT* pDraw, const CtrlInfo* pItem,
                                const ListSpec* pSpec, INT nMode);
// 0x0200: the icon resource id of an entry's icon column; 0 for none.
using PG_ListIconProc = INT (*)(INT nControlId, const ChoiceEntry* pEntry, LPVOID pSettings, LPVOID pPrinterSettings);
// Draws an entry's text instead of TextOutW, at (x, y).
using PG_ListPaintProc = BOOL (*)(ControlContext* pContext, const CtrlInfo* pItem, const DRAWITEMSTRUCT* pDraw,
                                  INT nMode, INT x, INT y);

// The kind data of a list or combo item.
struct ListSpec {
  WORD wLayout;
  WORD wRowFlags;
  WORD wTabStop;  // dialog units; rows with title and value
  WORD wFlags;
  const EditSpec* pEditSpec;
  PG_ListFillProc pfnFill;
  PG_ListDrawProc pfnDraw;
  PG_ListIconProc pfnIconFor;
};

// Kind 1 and kind 2: CTL_HandleList in combo and list mode.
INT_PTR CTL_HandleComboBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR CTL_HandleListBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
// WM_DRAWITEM, WM_VKEYTOITEM, the page notifications, WM_COMMAND, the
// refresh (2524), the validation (2526) and the reset (2527). A null list record
// is a plain choice list.
INT_PTR CTL_HandleList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                       const ListSpec* pSpec, INT nMode);

// Fills the control: a settings list and a list with state marks always
// refill; fEmpty empties a row-by-row settings list. 1 filled, 0 when a
// control message failed or the setting has no choice list (the control is
// disabled then).
BOOL CTL_FillList(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode, BOOL fRefill,
                  BOOL fEmpty);

// WM_COMMAND of the control: 0 handled, 1 otherwise.
INT CTL_OnListCommand(ControlContext* pContext, WPARAM wParam, const CtrlInfo* pItem, const ListSpec* pSpec,
                      INT nMode);
// The selected row becomes the value (settings list: its setting becomes
// current first). 1 written, 2 refused (refilled), 3 unchanged, 0 only the
// current setting moved, -1 failure.
INT CTL_OnListSelection(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode);
// WM_VKEYTOITEM: -1 default handling, -2 handled (always for combo boxes).
INT CTL_OnListKey(ControlContext* pContext, WPARAM wParam, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode);
// A double-click steps the selected row's setting to its next shown choice.
// Answers as CTL_OnListSelection; 0 when nothing cycles.
INT CTL_CycleListValue(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode);
// An editable combo's typed text written as a free value; 0 refused, 1
// otherwise.
INT CTL_CommitComboEdit(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const ListSpec* pSpec);

// Item data of the row or entry at nPosition: a state mark, an on/off icon
// or a colour. nEntry is the choice's index in pList.
BOOL CTL_SetEntryData(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode,
                      INT nPosition, WORD wSettingId, const ChoiceList* pList, INT nEntry);
// The colour sample of an entry: setting 300's value 8 is the colour held in
// setting 1855, its other values are swatches; any other setting's value is
// the colour itself.
COLORREF CTL_GetEntryColor(LPVOID pSettings, LPVOID pPrinterSettings, WORD wSettingId, ULONG_PTR value);

// The default WM_DRAWITEM: reads the entry's data and whole text and draws it.
BOOL CTL_DrawListEntry(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec,
                       const DRAWITEMSTRUCT* pDraw, INT nMode);
// The same with a paint routine drawing the text (null: TextOutW).
BOOL CTL_DrawListEntryWith(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec,
                           const DRAWITEMSTRUCT* pDraw, INT nMode, PG_ListPaintProc pfnPaint);
// The draw routine of the tray lists and combos (ListSpec::pfnDraw with
// PG_LIST_OWN_DRAW): the default drawing with the tray columns as its text.
INT CTL_DrawTrayEntry(ControlContext* pContext, const DRAWITEMSTRUCT* pDraw, const CtrlInfo* pItem,
                      const ListSpec* pSpec, INT nMode);
// Paints one entry: colours by its state, its mark, on/off icon or colour
// square, the icon column and the text, clipped to the entry's rectangle.
// Distances are 96-DPI pixels scaled to the DC.
BOOL CTL_DrawOwnerItem(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec,
                       const DRAWITEMSTRUCT* pDraw, INT nMode, PG_ListPaintProc pfnPaint, LPCWSTR pszText,
                       ULONG_PTR itemData);

// Shared icons: loaded into list 2 on activation, released on leaving.
BOOL CTL_LoadListIcons(HWND hWindow);
void CTL_ReleaseListIcons(HWND hWindow);

// ---- shared between the list files ----------------------------------------------

// The message of an operation in the given mode.
struct ListMessages {
  UINT uSelectString, uAdd, uSetData, uGetData, uGetText, uGetTextLen, uGetCurSel, uSetCurSel, uReset, uDelete,
      uInsert, uTabStops, uSelNotify, uRefillNotify;
  DWORD dwSortStyle;
  LRESULT nErr, nErrSpace;
};
const ListMessages& CTL_ListMessages(INT nMode);
// A new copy (GlobalAlloc) of pszText up to its last carriage return; null
// without memory.
LPWSTR CTL_CutAtLastReturn(LPCWSTR pszText);
// The text of row nRow, read after asking its length (GlobalFree); null when
// there is no such row.
LPWSTR CTL_ReadListText(HWND hControl, INT nMode, INT nRow);
