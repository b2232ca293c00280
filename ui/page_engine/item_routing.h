// How a window's messages reach its items: the five common push buttons every
// window shares, the item a control message is meant for, the run of every
// item's handler chain, the slot handlers that route messages to items, and
// the refresh of a window after an item changed settings.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/message_dispatch.h"

// Control ids of the common items.
enum : INT {
  PG_COMMON_OK = 1092,
  PG_COMMON_CANCEL = 1091,
  PG_COMMON_DEFAULTS = 1090,
  PG_COMMON_HELP = 1341,
};

// The common items (OK, Cancel twice, restore defaults, help) and their count.
const CtrlInfo* PG_GetCommonItems(INT* pcItems);

// The item a message is meant for: WM_COMMAND by the low word of wParam;
// WM_DRAWITEM, WM_MEASUREITEM and 2530-2533 by wParam (the window's items,
// then the common items); WM_VKEYTOITEM and the scroll messages by the
// control window in lParam among the window's items only. FALSE with a null
// item for a message that is not routed to items or that no item claims.
BOOL PG_FindItemForMessage(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItems,
                           INT cItems, const CtrlInfo** ppItem);

// Runs one item's chain: its own handler (or, without one, its kind's generic
// behaviour) with the kind's behaviour as the context's next handler. FALSE
// in *pfRan when the item has neither.
INT_PTR PG_RunItemHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, BOOL* pfRan);

// Runs every item in table order; answers nDefault, or the last answer that
// differed from it, or for message 2526 the first such answer at once. The
// next handler is cleared afterwards.
INT_PTR PG_CallItemHandlers(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItems, INT cItems, INT_PTR nDefault);

// After a change: tells the sheet (pages), loads values, selects entries,
// checks states for the refresh mask and the changed ids, selects again,
// sends 2524 with the ids to every item and updates the labels. FALSE when a
// step of the cycle failed (the controls keep what they showed).
BOOL PG_RefreshWindowItems(ControlContext* pContext, const WORD* pwChangedIds);

// ---- slot handlers that route to items --------------------------------------------

// The item of a control message runs its chain; a result of 1 in the context
// refreshes the window for the ids in its buffer. 1 when no item claims it.
INT_PTR PG_OnControlMessage(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall);
// A page's WM_COMMAND: IDCANCEL (the frame's own button) answers 0.
INT_PTR PG_OnPageCommand(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall);
// The entry height of an owner-drawn list; 0.
INT_PTR PG_OnMeasureItem(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall);
// WM_PAINT and the palette messages through every item.
INT_PTR PG_OnBroadcastMessage(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                              PgCallRecord* pCall);
// 2529: the window number into the u32 lParam points to; 0.
INT_PTR PG_OnQueryWindowNumber(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                               PgCallRecord* pCall);
// 2528: shows the sheet's change messages (caption 265, MB_ICONWARNING) and
// frees them; 0.
INT_PTR PG_OnShowChangeMessages(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                                PgCallRecord* pCall);
// 2532: the item of wParam steps to its next acceptable choice; refreshes as
// PG_OnControlMessage does. 1 when no item has the id.
INT_PTR PG_OnSelectNextChoice(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                              PgCallRecord* pCall);
