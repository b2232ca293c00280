// Item runs, the common items, routing of control messages to their item and
// the refresh of a window after a change.
#include "page_engine/item_routing.h"

#include <prsht.h>

#include "page_engine/item_bindings.h"
#include "page_engine/kind_table.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_lifecycle.h"

namespace {

// Items hold the address of their flag byte, so this one constant serves all the common items that
// carry the flag.
constexpr BYTE kUsableWithoutPermission = PG_ITEM_NO_PERMISSION_NEEDED;
constexpr ButtonActionData kOkAction = {PG_ACTION_OK, nullptr};
constexpr ButtonActionData kCancelAction = {PG_ACTION_CANCEL, nullptr};
constexpr ButtonActionData kDefaultsAction = {PG_ACTION_DEFAULTS, nullptr};
constexpr ButtonActionData kHelpAction = {PG_ACTION_HELP, nullptr};

// Every window's OK, Cancel (its own and the dialog manager's IDCANCEL),
// restore-defaults and help buttons; only restore-defaults needs permission.
constexpr CtrlInfo kCommonItems[] = {
    {PG_COMMON_OK, 0, nullptr, PG_KIND_BUTTON, nullptr, &kOkAction, PG_NONE, PG_NONE, &kUsableWithoutPermission},
    {PG_COMMON_CANCEL, 0, nullptr, PG_KIND_BUTTON, nullptr, &kCancelAction, PG_NONE, PG_NONE,
     &kUsableWithoutPermission},
    {IDCANCEL, 0, nullptr, PG_KIND_BUTTON, nullptr, &kCancelAction, PG_NONE, PG_NONE, &kUsableWithoutPermission},
    {PG_COMMON_DEFAULTS, 0, nullptr, PG_KIND_BUTTON, nullptr, &kDefaultsAction, PG_NONE, PG_NONE, nullptr},
    {PG_COMMON_HELP, 0, nullptr, PG_KIND_BUTTON, nullptr, &kHelpAction, PG_NONE, PG_NONE,
     &kUsableWithoutPermission},
};
constexpr INT kCommonCount = static_cast<INT>(sizeof(kCommonItems) / sizeof(kCommonItems[0]));

// The first match wins when an id occurs twice; a null table finds nothing.
const CtrlInfo* FindById(const CtrlInfo* pItems, INT cItems, INT nControlId) {
  for (INT i = 0; i < cItems && pItems != nullptr; ++i)
    if (pItems[i].nControlId == nControlId) return &pItems[i];
  return nullptr;
}

const CtrlInfo* FindByWindow(HWND hWindow, const CtrlInfo* pItems, INT cItems, HWND hControl) {
  // A scroll message from a window's own scroll bar carries no control handle. Without this test,
  // a null handle would match any item whose control doesn't exist, since GetDlgItem answers null
  // for it.
  if (hControl == nullptr) return nullptr;
  for (INT i = 0; i < cItems && pItems != nullptr; ++i) {
    if (pItems[i].nControlId != PG_NONE && GetDlgItem(hWindow, pItems[i].nControlId) == hControl)
      return &pItems[i];
  }
  return nullptr;
}

}  // namespace

const CtrlInfo* PG_GetCommonItems(INT* pcItems) {
  if (pcItems != nullptr) *pcItems = kCommonCount;
  return kCommonItems;
}

// Finds the item by control id or by control handle, depending on where the message carries it.
// *ppItem is null whenever the answer is FALSE.
BOOL PG_FindItemForMessage(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItems,
                           INT cItems, const CtrlInfo** ppItem) {
  if (ppItem == nullptr) return FALSE;
  *ppItem = nullptr;
  INT id = 0;
  switch (uMessage) {
    case WM_COMMAND:
      // The high word is the notification code and must be dropped: wParam 0x00010002 is code 1
      // from control 2, IDCANCEL.
      id = LOWORD(wParam);
      break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case PG_MSG_ITEM_2530:
    case PG_MSG_ITEM_2531:
    case PG_MSG_SELECT_NEXT:
    case PG_MSG_CUSTOM_SIZE:
      id = static_cast<INT>(wParam);
      break;
    // These carry the control's handle in lParam. Only the window's own items are searched, as the
    // common ones are all buttons.
    case WM_VKEYTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
      *ppItem = FindByWindow(hWindow, pItems, cItems, reinterpret_cast<HWND>(lParam));
      return *ppItem != nullptr;
    default:
      return FALSE;
  }
  *ppItem = FindById(pItems, cItems, id);
  // The window's own table is searched first, so a window can replace a common button by listing
  // the same id.
  if (*ppItem == nullptr) *ppItem = FindById(kCommonItems, kCommonCount, id);
  return *ppItem != nullptr;
}

// An item's own handler takes precedence over its kind's. *pfRan tells a handler that answered 0
// from an item that has none.
INT_PTR PG_RunItemHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, BOOL* pfRan) {
  if (pfRan != nullptr) *pfRan = FALSE;
  if (pContext == nullptr || pItem == nullptr) return 0;
  const PG_ItemHandler generic = CTL_GetKindHandler(pItem->nKind);
  // Set before the call so that an item's own handler can pass the message on to the generic one.
  pContext->pfnNext = generic;
  const PG_ItemHandler handler = pItem->pfnHandler != nullptr ? pItem->pfnHandler : generic;
  if (handler == nullptr) return 0;
  PG_SetContextMessage(pContext, uMessage);
  if (pfRan != nullptr) *pfRan = TRUE;
  return handler(pContext, uMessage, wParam, lParam, pItem, pItem->pKindData);
}

// The last answer that differs from nDefault wins, except that PG_MSG_VALIDATE stops at the first.
// With default 0 and answers 0, 5, 0, 7 the result is 7, but 5 when validating.
INT_PTR PG_CallItemHandlers(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItems, INT cItems, INT_PTR nDefault) {
  INT_PTR answer = nDefault;
  if (pContext == nullptr || pItems == nullptr) return answer;
  for (INT i = 0; i < cItems; ++i) {
    BOOL ran = FALSE;
    const INT_PTR result = PG_RunItemHandler(pContext, uMessage, wParam, lParam, &pItems[i], &ran);
    if (!ran || result == nDefault) continue;
    answer = result;
    if (uMessage == PG_MSG_VALIDATE) break;
  }
  pContext->pfnNext = nullptr;
  return answer;
}

// Runs from data to display: values, selection, checks, then controls and labels. A failure in the
// data steps returns before any control or label is updated.
BOOL PG_RefreshWindowItems(ControlContext* pContext, const WORD* pwChangedIds) {
  if (pContext == nullptr) return FALSE;
  PG_SetContextMessage(pContext, PG_MSG_REFRESH);
  HWND window = pContext->hWindow;
  if (pContext->nWindowType == PG_TYPE_PAGE)
    SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (!PG_GetSlotItemTable(window, pContext->nWindow, &items, &count)) return FALSE;
  // The steps depend on this order: values are loaded before an entry is selected, and the
  // selection is repeated once the checks have renewed the states.
  if (!PG_LoadBindingValues(pContext, items, count) || !PG_SelectCurrentEntries(pContext, items, count) ||
      !PG_CheckItemStates(pContext, items, count, PG_CHECK_ON_REFRESH, pwChangedIds) ||
      !PG_SelectCurrentEntries(pContext, items, count))
    return FALSE;
  PG_CallItemHandlers(pContext, PG_MSG_REFRESH, 0, reinterpret_cast<LPARAM>(pwChangedIds), items, count, 0);
  // Must follow the handlers, because a label may copy the enabled state its control has just been
  // given. Mode 1 looks ids up in the context's buffer, not in pwChangedIds.
  PG_UpdateItemLabels(pContext, items, count, 1);
  return TRUE;
}
