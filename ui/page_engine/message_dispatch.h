// Message dispatch of the page engine: the table that maps a dialog message
// to one of 27 handler slots, the handler table of each window type, and
// the dispatcher that runs a slot's handler inside a fresh ControlContext.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

constexpr INT PG_HANDLER_SLOTS = 27;

// Private messages of the engine.
enum : UINT {
  PG_MSG_REFRESH = 2524,
  PG_MSG_VALIDATE = 2526,
  PG_MSG_RESET = 2527,
  PG_MSG_SHOW_CHANGES = 2528,
  PG_MSG_QUERY_WINDOW = 2529,
  PG_MSG_ITEM_2530 = 2530,
  PG_MSG_ITEM_2531 = 2531,
  PG_MSG_SELECT_NEXT = 2532,
  PG_MSG_CUSTOM_SIZE = 2533,
};

// What a handler gets besides the message: the message's context, the
// window's items and its type.
struct PgCallRecord {
  ControlContext* pContext;
  const CtrlInfo* pItems;
  INT cItems;
  SHORT nWindowType;
};

// A slot's handler; its result is the dialog procedure's.
typedef INT_PTR (*PG_MessageHandler)(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                                     PgCallRecord* pCall);

// A window's own handler for one slot, in place of its type's.
struct WindowCallback {
  INT nSlot;
  PG_MessageHandler pfnHandler;
};

// The slot of a message (a WM_NOTIFY by its code) and that slot's entry of
// the type's table, which may be empty. FALSE for a message or notification
// not in the table, or an unknown type; *pnSlot stays -1 until a row matches.
BOOL PG_LookupMessageHandler(UINT uMessage, WPARAM wParam, LPARAM lParam, SHORT nType,
                             PG_MessageHandler* ppfnHandler, INT* pnSlot);
// Puts the callback in place of *ppfnHandler when nSlot is the looked-up
// slot. FALSE when either slot is outside 0 .. 26 or no handler is given.
BOOL PG_SelectWindowCallback(PG_MessageHandler pfnCallback, INT nSlot, PG_MessageHandler* ppfnHandler,
                             INT nLookedUpSlot);
// 0 for an empty handler; otherwise the handler's result, run in a new
// ControlContext freed afterwards with its buffer.
INT_PTR PG_DispatchMessage(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, SHORT nType,
                           PG_MessageHandler pfnHandler);
// The body of every window's dispatch stub: lookup, the window's callbacks,
// dispatch. 0 for a message outside the table.
INT_PTR PG_RunDispatchStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, SHORT nType,
                           const WindowCallback* pCallbacks, INT cCallbacks);
