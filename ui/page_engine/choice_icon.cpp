// Choice icons and the icon item whose icon a callback names.
#include "page_engine/choice_icon.h"

#include <prsht.h>

#include "page_engine/choice_access.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace {

// The palette of the item's current choice; null for a picture without one.
HPALETTE CurrentPalette(HWND hWindow, const CtrlInfo* pItem) {
  const ChoiceList* list = PG_GetItemChoiceList(hWindow, pItem);
  // The choice's data is used as a palette handle, so a choice whose data is 0 counts as having no
  // palette.
  return reinterpret_cast<HPALETTE>(CTL_GetChoiceData(list, PG_GetCurrentChoiceIndex(hWindow, pItem)));
}

// Realizes the current choice's palette in the static's DC as a background
// palette; answers what RealizePalette answered (0 without a palette).
UINT RealizeIconPalette(HWND hWindow, const CtrlInfo* pItem) {
  HWND control = GetDlgItem(hWindow, pItem->nControlId);
  HPALETTE palette = CurrentPalette(hWindow, pItem);
  if (control == nullptr || palette == nullptr) return 0;
  HDC dc = GetDC(control);
  if (dc == nullptr) return 0;
  HPALETTE old = SelectPalette(dc, palette, TRUE);
  const UINT realized = RealizePalette(dc);
  // The former palette goes back before the DC is released, so the choice's palette does not stay
  // selected in it.
  if (old != nullptr) SelectPalette(dc, old, TRUE);
  ReleaseDC(control, dc);
  return realized;
}

// The state (when the icon record asks for it) and a repaint.
void UpdateIcon(HWND hWindow, const CtrlInfo* pItem, const ChoiceIconSpec* pSpec) {
  // Bit 0 of bCancelApply wins over bit 0 of bApplyState: 1 with 0 applies the state, 1 with 1
  // does not. The repaint below follows in either case.
  if ((pSpec->bApplyState & 1) != 0 && (pSpec->bCancelApply & 1) == 0) CTL_UpdateItemState(hWindow, pItem, nullptr);
  HWND control = GetDlgItem(hWindow, pItem->nControlId);
  // For a subclassed static this repaint is also what changes the icon, because CTL_IconStaticProc
  // picks the current choice's icon at WM_PAINT.
  if (control != nullptr) InvalidateRect(control, nullptr, TRUE);
}

// The palette is realized before the repaint is requested, so the icon is drawn with its colours
// already mapped. The count is ignored here: a choice without a palette must be repainted too.
void RefreshIcon(HWND hWindow, const CtrlInfo* pItem, const ChoiceIconSpec* pSpec) {
  RealizeIconPalette(hWindow, pItem);
  UpdateIcon(hWindow, pItem, pSpec);
}

// Puts the static's own procedure back and forgets it.
void RestoreIconStatic(HWND hWindow, const CtrlInfo* pItem) {
  auto proc = reinterpret_cast<WNDPROC>(PG_FindControlData(PG_ICON_PROC_LIST, hWindow, pItem->nControlId, hWindow));
  // No record means the static was not prepared or was restored already, so a repeated restore
  // does nothing.
  if (proc == nullptr) return;
  HWND control = GetDlgItem(hWindow, pItem->nControlId);
  if (control != nullptr) SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  // Dropping the record lets CTL_SubclassIconStatic prepare the static again at the next
  // activation; it refuses while a record exists.
  PG_RemoveControlData(PG_ICON_PROC_LIST, hWindow, pItem->nControlId, hWindow);
}

// Sets the icon of the static's current choice: the parent names its window
// number, whose items hold the static's item.
void SetCurrentChoiceIcon(HWND hStatic) {
  HWND parent = GetParent(hStatic);
  INT32 number = PG_RECORD_NUMBER_UNSET;
  SendMessageW(parent, PG_MSG_QUERY_WINDOW, 0, reinterpret_cast<LPARAM>(&number));
  // The number is whatever the parent wrote through the pointer, so it is held to 0 up to
  // PG_WINDOW_SLOTS - 1 before it selects a window's items.
  if (number < 0 || number >= PG_WINDOW_SLOTS) return;
  const CtrlInfo* item = PG_FindItemByControlId(parent, number, GetDlgCtrlID(hStatic));
  if (item == nullptr) return;
  HICON icon = CTL_GetChoiceIcon(PG_GetItemChoiceList(parent, item), PG_GetCurrentChoiceIndex(parent, item));
  // This runs while the static handles WM_PAINT, and setting an icon makes a static redraw.
  // Sending only an icon that differs from the shown one keeps a paint from causing the next.
  if (icon != nullptr && reinterpret_cast<HICON>(SendMessageW(hStatic, STM_GETICON, 0, 0)) != icon)
    SendMessageW(hStatic, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

}  // namespace

BOOL CTL_SubclassIconStatic(ControlContext* pContext, const CtrlInfo* pItem, const ChoiceIconSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  HWND control = pItem != nullptr ? GetDlgItem(window, pItem->nControlId) : nullptr;
  if (control == nullptr || pSpec == nullptr) return FALSE;
  // The record also marks the static as prepared. Without this test a second PSN_SETACTIVE would
  // store CTL_IconStaticProc as the static's own procedure, and that procedure would then call
  // itself without end.
  if (PG_FindControlData(PG_ICON_PROC_LIST, window, pItem->nControlId, window) != nullptr) return FALSE;
  RECT outer{};
  RECT client{};
  GetWindowRect(control, &outer);
  GetClientRect(control, &client);
  // Window size less client size is the border, which is added to the icon size. With a 32 pixel
  // icon, a static 24 wide outside and 20 inside becomes 32 + 24 - 20 = 36 wide.
  const INT width = GetSystemMetrics(SM_CXICON) + (outer.right - outer.left) - (client.right - client.left);
  const INT height = GetSystemMetrics(SM_CYICON) + (outer.bottom - outer.top) - (client.bottom - client.top);
  SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto proc = reinterpret_cast<LPVOID>(GetWindowLongPtrW(control, GWLP_WNDPROC));
  // The old procedure is stored before the new one is installed, because CTL_IconStaticProc looks
  // it up from its first message on.
  if (PG_AddControlData(PG_ICON_PROC_LIST, window, pItem->nControlId, window, proc) != 0) return FALSE;
  // With another nSubclass the static keeps its procedure, but the record stays, so the sizing is
  // not repeated and a restore writes the same procedure back.
  if (pSpec->nSubclass == 1)
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTL_IconStaticProc));
  return TRUE;
}

LRESULT CALLBACK CTL_IconStaticProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(hWnd);
  // Looked up at each message under the same parent and control id that the subclassing stored it
  // under.
  auto proc = reinterpret_cast<WNDPROC>(PG_FindControlData(PG_ICON_PROC_LIST, parent, GetDlgCtrlID(hWnd), parent));
  if (uMessage == WM_SHOWWINDOW) {
    // This message is answered by the default procedure and does not reach the static's own.
    DefWindowProcW(hWnd, uMessage, wParam, lParam);
    return 0;
  }
  // The icon is set before the static's own procedure paints: a paint of
  // our own first would validate the static and leave that one nothing to
  // paint.
  if (uMessage == WM_PAINT) SetCurrentChoiceIcon(hWnd);
  if (proc == nullptr) return DefWindowProcW(hWnd, uMessage, wParam, lParam);
  return CallWindowProcW(proc, hWnd, uMessage, wParam, lParam);
}

INT_PTR CTL_HandleChoiceIcon(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  const auto* spec = static_cast<const ChoiceIconSpec*>(pKindData);
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr || spec == nullptr || window == nullptr) return 0;
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  switch (uMessage) {
    case PG_MSG_REFRESH:
      RefreshIcon(window, pItem, spec);
      return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
      HWND control = GetDlgItem(window, pItem->nControlId);
      // The window that caused WM_PALETTECHANGED is named in wParam. Realizing again for the
      // static's own change would raise the message anew and could loop.
      if (uMessage == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == control) return 0;
      const UINT realized = RealizeIconPalette(window, pItem);
      // A count of 0 means no palette entry was remapped, so the picture needs no repaint.
      if (realized != 0) UpdateIcon(window, pItem, spec);
      return static_cast<INT_PTR>(realized);
    }
    case PG_MSG_ITEM_2530:
      if (lParam == 0) return 1;
      *reinterpret_cast<const ChoiceIconSpec**>(lParam) = spec;
      return 0;
    default:
      break;
  }
  if (code == static_cast<UINT>(PSN_SETACTIVE)) {
    // The result is ignored on purpose of flow: FALSE is the normal answer for a static prepared
    // earlier, and the refresh is needed all the same.
    CTL_SubclassIconStatic(pContext, pItem, spec);
    RefreshIcon(window, pItem, spec);
  } else if (code == static_cast<UINT>(PSN_APPLY) || code == static_cast<UINT>(PSN_RESET)) {
    RestoreIconStatic(window, pItem);
  }
  return 0;
}

INT_PTR CTL_SetItemIconFromCallback(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam,
                                    const CtrlInfo* pItem, PG_IconIdCallback pfnCallback) {
  if (pItem == nullptr || pfnCallback == nullptr || !PG_IsShowMessage(uMessage, lParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  // What the callback gets as its setting id is the low 16 bits of the item's current value, so
  // 0x10005 arrives as 5.
  const WORD setting = static_cast<WORD>(PG_GetItemCurrentValue(window, pItem) & 0xFFFF);
  INT iconId = 0;
  if (pfnCallback(pContext, setting, pItem->nControlId, &iconId) != 0) return 0;
  // LoadIconW gives a shared icon, so nothing here destroys it or the one it replaces.
  HICON icon = LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(iconId));
  HWND control = GetDlgItem(window, pItem->nControlId);
  if (icon != nullptr && control != nullptr) SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  return 0;
}
