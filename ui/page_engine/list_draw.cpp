// Owner drawing of list and combo entries.
#include "page_engine/choice_access.h"
#include "page_engine/item_bindings.h"
#include "page_engine/list_box.h"
#include "page_engine/tray_columns.h"
#include "page_engine/window_helpers.h"
#include "utilities.h"

namespace {

// 96-DPI pixel distances of an entry.
constexpr INT kIconColumnDrop = 6;
// The icon column moves right by this much only when state marks occupy the entry's left edge.
constexpr INT kIconColumnShift = 16;
constexpr INT kMarkedTextX = 20;
constexpr INT kPlainTextX = 4;
constexpr INT kIconColumnWidth = 27;

INT ScaleX(HDC hDc, INT n) {
  return PG_ScaleToDpi(hDc, n, LOGPIXELSX);
}
INT ScaleY(HDC hDc, INT n) {
  return PG_ScaleToDpi(hDc, n, LOGPIXELSY);
}

// The icon iconFor names for the entry whose text the row shows.
void DrawIconColumn(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, HDC hDc, INT x, INT y,
                    LPCWSTR pszText) {
  // The entry's item data is taken by its mark or colour, so the choice is found again by
  // comparing the row text with each choice text, cut as it was when the row was added.
  HWND window = PG_GetContextWindow(pContext);
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  for (INT i = 0; i < CTL_GetChoiceCount(list); ++i) {
    LPWSTR cut = CTL_CutAtLastReturn(CTL_GetChoiceText(list, i));
    const BOOL match = cut != nullptr && lstrcmpW(cut, pszText) == 0;
    if (cut != nullptr) GlobalFree(cut);
    if (!match) continue;
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    PG_GetContextSettings(pContext, &settings, &printer);
    const INT id = pSpec->pfnIconFor(pItem->nControlId, CTL_GetChoice(list, i), settings, printer);
    HICON icon = id != 0 ? LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(id)) : nullptr;
    if (icon != nullptr) DrawIconEx(hDc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
    // The first match ends the search, with or without an icon, so choices with equal texts share
    // the first one's icon.
    return;
  }
}

}  // namespace

BOOL CTL_DrawOwnerItem(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec,
                       const DRAWITEMSTRUCT* pDraw, INT nMode, PG_ListPaintProc pfnPaint, LPCWSTR pszText,
                       ULONG_PTR itemData) {
  if (pDraw == nullptr || pDraw->hDC == nullptr) return FALSE;
  HDC dc = pDraw->hDC;
  // Nothing of the entry reaches beyond its rectangle: a long name stops
  // before a combo's arrow button or the next column.
  const INT saved = SaveDC(dc);
  IntersectClipRect(dc, pDraw->rcItem.left, pDraw->rcItem.top, pDraw->rcItem.right, pDraw->rcItem.bottom);
  INT textIndex = COLOR_WINDOWTEXT;
  INT backIndex = COLOR_WINDOW;
  // Disabled is tested before selected, so a disabled entry that is also selected stays grey. A
  // disabled list box keeps the window background, while a combo takes the button face.
  if ((pDraw->itemState & ODS_DISABLED) != 0) {
    textIndex = COLOR_GRAYTEXT;
    backIndex = pDraw->CtlType == ODT_LISTBOX ? COLOR_WINDOW : COLOR_BTNFACE;
  } else if ((pDraw->itemState & ODS_SELECTED) != 0) {
    textIndex = COLOR_HIGHLIGHTTEXT;
    backIndex = COLOR_HIGHLIGHT;
  }
  const COLORREF oldText = SetTextColor(dc, GetSysColor(textIndex));
  const COLORREF oldBack = SetBkColor(dc, GetSysColor(backIndex));
  // The whole entry is painted over first, which removes the old highlight and mark before the new
  // ones are drawn.
  FillRect(dc, &pDraw->rcItem, GetSysColorBrush(backIndex));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const INT fontHeight = metrics.tmHeight;
  const INT height = pDraw->rcItem.bottom - pDraw->rcItem.top;
  RECT box = pDraw->rcItem;
  INT textX = kPlainTextX;
  if (pSpec != nullptr) {
    const WORD flags = pSpec->wFlags;
    const INT y = box.top + ((flags & PG_LIST_ICON_COLUMN) != 0 ? ScaleY(dc, kIconColumnDrop) : 0);
    if ((flags & PG_LIST_STATE_ICONS) != 0) {
      // Zero means the entry has no mark. These branches test the flags in the same order as
      // CTL_SetEntryData, so that the item data is read as the kind of value that was stored;
      // change both together.
      if (itemData != 0) DrawIconEx(dc, box.left, y, reinterpret_cast<HICON>(itemData), 0, 0, 0, nullptr, DI_NORMAL);
    } else if ((flags & PG_LIST_ON_OFF) != 0) {
      if (itemData != 0)
        DrawIconEx(dc, box.left, box.top, reinterpret_cast<HICON>(itemData), 0, 0, 0, nullptr, DI_NORMAL);
    } else if ((flags & PG_LIST_COLORS) != 0) {
      HBRUSH fill = CreateSolidBrush(static_cast<COLORREF>(itemData));
      HGDIOBJ oldBrush = SelectObject(dc, fill);
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
      // The square has the font's height and is centred: in an entry 20 high with a font of 16 it
      // starts 2 below the top.
      const INT top = box.top + (height - fontHeight) / 2;
      Rectangle(dc, box.left, top, box.left + fontHeight, top + fontHeight);
      // The brush has to leave the DC before DeleteObject, as GDI does not delete an object that
      // is still selected.
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(fill);
    }
    if ((flags & PG_LIST_ICON_COLUMN) != 0 && pSpec->pfnIconFor != nullptr && pszText != nullptr) {
      if ((flags & PG_LIST_STATE_ICONS) != 0) box.left += ScaleX(dc, kIconColumnShift);
      box.top += ScaleY(dc, 1);
      DrawIconColumn(pContext, pItem, pSpec, dc, box.left, box.top, pszText);
    }
    // The flags decide the indent, not whether this entry has a mark, so the texts of a list line
    // up. At 96 DPI the text starts at 4 when plain, 20 with a mark, 31 with an icon column and 47
    // with both.
    if ((flags & (PG_LIST_STATE_ICONS | PG_LIST_ON_OFF | PG_LIST_COLORS)) != 0) textX = kMarkedTextX;
    if ((flags & PG_LIST_ICON_COLUMN) != 0) textX += kIconColumnWidth;
  }
  const INT x = pDraw->rcItem.left + ScaleX(dc, textX);
  const INT y = pDraw->rcItem.top + (height - fontHeight) / 2;
  // A paint routine replaces the text output entirely and gets only the position, not the text.
  // The mark, the icon and the background are already drawn by then.
  if (pfnPaint != nullptr)
    pfnPaint(pContext, pItem, pDraw, nMode, x, y);
  else if (pszText != nullptr && pSpec != nullptr && (pSpec->wFlags & PG_LIST_FIT_TEXT) != 0)
    CTL_DrawTextFit(dc, x, y, pDraw->rcItem.right, pszText);
  else if (pszText != nullptr)
    TextOutW(dc, x, y, pszText, lstrlenW(pszText));
  // The colours are put back by hand because RestoreDC is skipped when SaveDC failed. RestoreDC
  // then also lifts the clipping.
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  if (saved != 0) RestoreDC(dc, saved);
  return TRUE;
}

BOOL CTL_DrawListEntry(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec,
                       const DRAWITEMSTRUCT* pDraw, INT nMode) {
  return CTL_DrawListEntryWith(pContext, pItem, pSpec, pDraw, nMode, nullptr);
}

INT CTL_DrawTrayEntry(ControlContext* pContext, const DRAWITEMSTRUCT* pDraw, const CtrlInfo* pItem,
                      const ListSpec* pSpec, INT nMode) {
  return CTL_DrawListEntryWith(pContext, pItem, pSpec, pDraw, nMode, &CTL_PaintTrayColumns);
}

BOOL CTL_DrawListEntryWith(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec,
                           const DRAWITEMSTRUCT* pDraw, INT nMode, PG_ListPaintProc pfnPaint) {
  // An item id of -1 comes from an empty control, for which there is no entry to read.
  if (pDraw == nullptr || pDraw->itemID == static_cast<UINT>(-1)) return FALSE;
  // A pure focus change draws nothing, so no focus rectangle appears.
  if ((pDraw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return FALSE;
  const ListMessages& m = CTL_ListMessages(nMode);
  // The text is read whole, however long the model's option name is.
  LPWSTR text = CTL_ReadListText(pDraw->hwndItem, nMode, static_cast<INT>(pDraw->itemID));
  if (text == nullptr) return FALSE;
  const ULONG_PTR data =
      static_cast<ULONG_PTR>(SendMessageW(pDraw->hwndItem, m.uGetData, static_cast<WPARAM>(pDraw->itemID), 0));
  // A failed read of the item data gives -1; it is passed as 0 so that it isn't used as an icon
  // handle.
  const BOOL drawn = CTL_DrawOwnerItem(pContext, pItem, pSpec, pDraw, nMode, pfnPaint, text,
                                       data == static_cast<ULONG_PTR>(m.nErr) ? 0 : data);
  GlobalFree(text);
  return drawn;
}
