// The message table, the handler table of each window type, and the
// dispatcher every window's stub enters.
#include "page_engine/message_dispatch.h"

#include <commctrl.h>
#include <prsht.h>

#include "page_engine/item_routing.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_lifecycle.h"

namespace {

// One row of the message table; a WM_NOTIFY row also names its code.
struct MessageRow {
  UINT uMessage;
  UINT uCode;
  INT nSlot;
};

// FindMessageRow relies on two things here: the WM_NOTIFY rows stand together, and a message other
// than WM_NOTIFY has one row, since only the first would be found. In each row nSlot equals the
// row's position. PG_MSG_REFRESH, PG_MSG_VALIDATE and PG_MSG_RESET have no row, so
// PG_RunDispatchStub answers 0 for them.
constexpr MessageRow kMessageRows[] = {
    {WM_COMMAND, 0, 0},
    {WM_INITDIALOG, 0, 1},
    {WM_NOTIFY, PSN_SETACTIVE, 2},
    {WM_NOTIFY, PSN_KILLACTIVE, 3},
    {WM_NOTIFY, PSN_RESET, 4},
    {WM_NOTIFY, PSN_APPLY, 5},
    {WM_NOTIFY, PSN_HELP, 6},
    {WM_NOTIFY, TCN_SELCHANGE, 7},
    {WM_VSCROLL, 0, 8},
    {WM_HSCROLL, 0, 9},
    {WM_HELP, 0, 10},
    {WM_CONTEXTMENU, 0, 11},
    {WM_MEASUREITEM, 0, 12},
    {WM_DRAWITEM, 0, 13},
    {WM_ERASEBKGND, 0, 14},
    {WM_VKEYTOITEM, 0, 15},
    {WM_QUERYNEWPALETTE, 0, 16},
    {WM_PALETTECHANGED, 0, 17},
    {WM_PAINT, 0, 18},
    {WM_MOUSEMOVE, 0, 19},
    {WM_DESTROY, 0, 20},
    {PG_MSG_QUERY_WINDOW, 0, 21},
    {PG_MSG_ITEM_2530, 0, 22},
    {PG_MSG_ITEM_2531, 0, 23},
    {PG_MSG_SHOW_CHANGES, 0, 24},
    {PG_MSG_SELECT_NEXT, 0, 25},
    {PG_MSG_CUSTOM_SIZE, 0, 26},
};
// FindMessageRow uses PG_HANDLER_SLOTS as the number of rows, so a row added without raising that
// constant must stop the build.
static_assert(sizeof(kMessageRows) / sizeof(kMessageRows[0]) == PG_HANDLER_SLOTS);

// The generic handlers of each window type by slot. Slots without a
// handler (7 TCN_SELCHANGE, 14 WM_ERASEBKGND, 19 WM_MOUSEMOVE, and
// WM_DESTROY of nested pages and dialogs) answer 0, so the dialog manager
// does its default work.
constexpr PG_MessageHandler TableOf(SHORT nType, INT nSlot) {
  switch (nSlot) {
    // The page's variant differs only in leaving IDCANCEL unanswered before it goes on to
    // PG_OnControlMessage.
    case 0:
      return nType == PG_TYPE_PAGE ? &PG_OnPageCommand : &PG_OnControlMessage;
    case 1:
      return nType == PG_TYPE_PAGE          ? &PG_OnPageInitDialog
             : nType == PG_TYPE_NESTED_PAGE ? &PG_OnNestedPageInitDialog
                                            : &PG_OnDialogInit;
    case 2:
      return &PG_OnSetActive;
    case 3:
      return &PG_OnKillActive;
    case 4:
      return &PG_OnReset;
    case 5:
      return &PG_OnApply;
    case 6:
    case 10:
    case 11:
      return &PG_OnHelp;
    case 8:
    case 9:
    case 13:
    case 15:
    case 22:
    case 23:
    case 26:
      return &PG_OnControlMessage;
    case 12:
      return &PG_OnMeasureItem;
    case 16:
    // These three go to the window's items as a group instead of to one item looked up for the
    // message.
    case 17:
    case 18:
      return &PG_OnBroadcastMessage;
    case 20:
      return nType == PG_TYPE_PAGE ? &PG_OnDestroy : nullptr;
    case 21:
      return &PG_OnQueryWindowNumber;
    case 24:
      return &PG_OnShowChangeMessages;
    case 25:
      return &PG_OnSelectNextChoice;
    default:
      return nullptr;
  }
}

struct HandlerTable {
  PG_MessageHandler slots[PG_HANDLER_SLOTS];
};

// Runs at compile time and asks TableOf for every slot, so a slot that TableOf doesn't know holds
// a null handler and not garbage.
constexpr HandlerTable MakeTable(SHORT nType) {
  HandlerTable table{};
  for (INT slot = 0; slot < PG_HANDLER_SLOTS; ++slot) table.slots[slot] = TableOf(nType, slot);
  return table;
}

constexpr HandlerTable kPageTable = MakeTable(PG_TYPE_PAGE);
constexpr HandlerTable kNestedPageTable = MakeTable(PG_TYPE_NESTED_PAGE);
constexpr HandlerTable kDialogTable = MakeTable(PG_TYPE_DIALOG);
constexpr const PG_MessageHandler* kPageHandlers = kPageTable.slots;
constexpr const PG_MessageHandler* kNestedPageHandlers = kNestedPageTable.slots;
constexpr const PG_MessageHandler* kDialogHandlers = kDialogTable.slots;

const PG_MessageHandler* HandlersOfType(SHORT nType) {
  switch (nType) {
    case PG_TYPE_PAGE:
      return kPageHandlers;
    case PG_TYPE_NESTED_PAGE:
      return kNestedPageHandlers;
    case PG_TYPE_DIALOG:
      return kDialogHandlers;
    // An unknown type has no table, which makes PG_LookupMessageHandler fail before it looks at
    // the message.
    default:
      return nullptr;
  }
}

// The row of a message: the first with its number; for WM_NOTIFY the run of
// notification rows from there, by the code in the NMHDR.
INT FindMessageRow(UINT uMessage, LPARAM lParam) {
  constexpr INT rows = PG_HANDLER_SLOTS;
  INT row = 0;
  while (row < rows && kMessageRows[row].uMessage != uMessage) ++row;
  if (row == rows) return -1;
  // For other messages lParam may be a plain number, so it is read as a pointer only after this
  // test.
  if (uMessage != WM_NOTIFY) return row;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr) return -1;
  // The walk starts at the first WM_NOTIFY row and ends at the first row of another message.
  // TCN_SELCHANGE starts at row 2 and matches at row 7; a code without a row reaches WM_VSCROLL at
  // row 8 and gives -1.
  for (; row < rows && kMessageRows[row].uMessage == WM_NOTIFY; ++row)
    if (kMessageRows[row].uCode == header->code) return row;
  return -1;
}

// The window that owns a page or dialog's messages: the property-sheet
// frame for a page, the SheetData's owner otherwise.
HWND DispatchOwner(HWND hWindow, SHORT nType) {
  if (nType == PG_TYPE_PAGE) return GetParent(hWindow);
  const SheetData* data = PG_GetDialogUserData(hWindow);
  return data != nullptr ? data->hOwner : nullptr;
}

}  // namespace

BOOL PG_LookupMessageHandler(UINT uMessage, WPARAM, LPARAM lParam, SHORT nType, PG_MessageHandler* ppfnHandler,
                             INT* pnSlot) {
  // Both outputs are reset before any check, so after a failure the caller finds -1 and null in
  // whichever of them it passed.
  if (pnSlot != nullptr) *pnSlot = -1;
  if (ppfnHandler != nullptr) *ppfnHandler = nullptr;
  const PG_MessageHandler* table = HandlersOfType(nType);
  if (table == nullptr || ppfnHandler == nullptr || pnSlot == nullptr) return FALSE;
  const INT row = FindMessageRow(uMessage, lParam);
  if (row < 0) return FALSE;
  *pnSlot = kMessageRows[row].nSlot;
  *ppfnHandler = table[*pnSlot];
  // TRUE means that a row matched, not that a handler exists. WM_ERASEBKGND gives slot 14 with a
  // null handler, which lets a window's callback still take that slot.
  return TRUE;
}

BOOL PG_SelectWindowCallback(PG_MessageHandler pfnCallback, INT nSlot, PG_MessageHandler* ppfnHandler,
                             INT nLookedUpSlot) {
  if (ppfnHandler == nullptr || nSlot < 0 || nSlot >= PG_HANDLER_SLOTS || nLookedUpSlot < 0 ||
      nLookedUpSlot >= PG_HANDLER_SLOTS)
    return FALSE;
  // With other slots the handler stays as it was and the result is still TRUE, so the return value
  // doesn't tell whether the callback was taken. A null callback for the matching slot removes the
  // type's handler, and PG_DispatchMessage then answers 0.
  if (nSlot == nLookedUpSlot) *ppfnHandler = pfnCallback;
  return TRUE;
}

INT_PTR PG_DispatchMessage(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, SHORT nType,
                           PG_MessageHandler pfnHandler) {
  if (pfnHandler == nullptr) return 0;
  // The record lives on this stack frame and its context is freed below, so a handler must not
  // keep either pointer after it returns.
  PgCallRecord call{};
  call.nWindowType = nType;
  // A window without an item table still gets its handler, with an empty list; the outputs are
  // reset in case the failed lookup touched them.
  if (!PG_GetSlotItemTable(hWindow, nWindow, &call.pItems, &call.cItems)) {
    call.pItems = nullptr;
    call.cItems = 0;
  }
  // Without a context no handler can run; the dialog manager's default
  // processing is the safe answer.
  call.pContext = static_cast<ControlContext*>(GlobalAlloc(GPTR, sizeof(ControlContext)));
  if (call.pContext == nullptr) return 0;
  PG_InitControlContext(call.pContext, hWindow, DispatchOwner(hWindow, nType), nWindow, uMessage, nType);
  const INT_PTR result = pfnHandler(hWindow, uMessage, wParam, lParam, nWindow, &call);
  // The context owns its buffer at this point. A handler that frees the buffer itself must first
  // set the context's pointer to null, as RefreshWhenAsked does, or the memory would be freed
  // twice.
  if (call.pContext->pwBuffer != nullptr) GlobalFree(call.pContext->pwBuffer);
  GlobalFree(call.pContext);
  return result;
}

INT_PTR PG_RunDispatchStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, SHORT nType,
                           const WindowCallback* pCallbacks, INT cCallbacks) {
  PG_MessageHandler handler = nullptr;
  INT slot = -1;
  // This return comes before the callbacks are tried, so a callback can only serve a message that
  // has a row in the table.
  if (!PG_LookupMessageHandler(uMessage, wParam, lParam, nType, &handler, &slot)) return 0;
  // Each callback is compared with the same looked-up slot and may overwrite the last choice, so
  // of two callbacks for one slot the later one wins. With no match the handler from the type's
  // table stays.
  for (INT i = 0; i < cCallbacks && pCallbacks != nullptr; ++i)
    PG_SelectWindowCallback(pCallbacks[i].pfnHandler, pCallbacks[i].nSlot, &handler, slot);
  return PG_DispatchMessage(hWindow, uMessage, wParam, lParam, nWindow, nType, handler);
}
