// The slot handlers that route messages to items, and the small ones that
// answer for the window itself.
#include <windows.h>

#include "page_engine/change_messages.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/text_services.h"
#include "page_engine/window_lifecycle.h"

namespace {

constexpr INT kCaptionId = 265;

// After an item ran: a result of 1 refreshes the window for the ids the item
// left in the context's buffer, which is then freed.
void RefreshWhenAsked(ControlContext* pContext) {
  INT result = 0;
  // With any other result the buffer stays in the context, and PG_DispatchMessage frees it after
  // the handler returns.
  if (!PG_GetContextResult(pContext, &result) || result != 1) return;
  // The refresh reads the ids from the buffer, so it has to come before the buffer is freed.
  PG_RefreshWindowItems(pContext, PG_GetContextBuffer(pContext));
  PG_SetContextResult(pContext, 0);
  // The pointer is fetched again after the refresh, so what is freed is the buffer the context
  // holds now. It is taken out of the context first; otherwise PG_DispatchMessage would free it a
  // second time.
  WORD* buffer = PG_GetContextBuffer(pContext);
  PG_SetContextBuffer(pContext, nullptr);
  if (buffer != nullptr) GlobalFree(buffer);
}

}  // namespace

INT_PTR PG_OnControlMessage(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT, PgCallRecord* pCall) {
  if (pCall == nullptr) return 1;
  const CtrlInfo* item = nullptr;
  // A message that belongs to no item of this window ends here with 1, before anything is run or
  // refreshed.
  if (!PG_FindItemForMessage(hWindow, uMessage, wParam, lParam, pCall->pItems, pCall->cItems, &item)) return 1;
  const INT_PTR answer = PG_RunItemHandler(pCall->pContext, uMessage, wParam, lParam, item, nullptr);
  // The answer is already saved, so the refresh can't change what the dialog procedure returns.
  RefreshWhenAsked(pCall->pContext);
  pCall->pContext->pfnNext = nullptr;
  return answer;
}

INT_PTR PG_OnPageCommand(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall) {
  // The frame's own Cancel button: the sheet sends PSN_RESET for it.
  if (wParam == IDCANCEL) return 0;
  return PG_OnControlMessage(hWindow, uMessage, wParam, lParam, nWindow, pCall);
}

INT_PTR PG_OnMeasureItem(HWND hWindow, UINT, WPARAM, LPARAM lParam, INT, PgCallRecord*) {
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  // Only the height is filled in, measured for the control named by CtlID; the other fields keep
  // the values they came with.
  if (measure != nullptr)
    measure->itemHeight = static_cast<UINT>(CTL_MeasureListEntry(hWindow, static_cast<INT>(measure->CtlID)));
  return 0;
}

INT_PTR PG_OnBroadcastMessage(HWND, UINT uMessage, WPARAM wParam, LPARAM lParam, INT, PgCallRecord* pCall) {
  if (pCall == nullptr) return 0;
  // The whole item list is passed on, with no search for a single target as in
  // PG_OnControlMessage.
  return PG_CallItemHandlers(pCall->pContext, uMessage, wParam, lParam, pCall->pItems, pCall->cItems, 0);
}

INT_PTR PG_OnQueryWindowNumber(HWND, UINT, WPARAM, LPARAM lParam, INT nWindow, PgCallRecord*) {
  auto* number = reinterpret_cast<DWORD*>(lParam);
  // The number travels through the sender's DWORD and not through the result, which is 0 either
  // way. The sender must therefore pass the address of a DWORD in lParam.
  if (number != nullptr) *number = static_cast<DWORD>(nWindow);
  return 0;
}

INT_PTR PG_OnShowChangeMessages(HWND hWindow, UINT, WPARAM, LPARAM, INT, PgCallRecord*) {
  SheetState* state = PG_GetSheetState(hWindow);
  if (state == nullptr || state->pChangeMessages == nullptr) return 0;
  for (INT i = 0; i < 2; ++i) {
    INT status = PG_MESSAGE_NONE;
    LPCWSTR text = PG_GetChangeMessage(state->pChangeMessages, i, &status);
    // A message that is missing or has another status is skipped, and the loop still tries the
    // next one.
    if (text != nullptr && status == PG_MESSAGE_FOUND)
      PG_ShowResourceMessage(hWindow, kCaptionId, nullptr, MB_ICONWARNING | MB_OK, PG_NONE, text);
  }
  // The texts come from this record, so it is freed only after the last box has closed.
  PG_FreeChangeMessages(&state->pChangeMessages);
  return 0;
}

INT_PTR PG_OnSelectNextChoice(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT,
                              PgCallRecord* pCall) {
  if (pCall == nullptr) return 1;
  const CtrlInfo* item = nullptr;
  if (!PG_FindItemForMessage(hWindow, uMessage, wParam, lParam, pCall->pItems, pCall->cItems, &item)) return 1;
  // Item lookup and refresh work as in PG_OnControlMessage; only this step differs, moving the
  // item's choice instead of running its handler.
  const INT_PTR answer = PG_SelectNextAcceptableChoice(pCall->pContext, uMessage, wParam, lParam, item);
  RefreshWhenAsked(pCall->pContext);
  pCall->pContext->pfnNext = nullptr;
  return answer;
}
