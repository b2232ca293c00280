// The COMBOBOX class: a list with a selection field (an edit for
// CBS_SIMPLE and CBS_DROPDOWN, the chosen entry's text for
// CBS_DROPDOWNLIST), a drop-down list a user opens, moves through and closes,
// and owner drawing. Closing the list sends, for a pick: CBN_SELENDOK,
// CBN_CLOSEUP, CBN_SELCHANGE; for a cancel: CBN_SELENDCANCEL, CBN_CLOSEUP and,
// when the highlight had moved the selection, CBN_SELCHANGE as it returns.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "../painting_internal.h"
#include "../window_internal.h"
#include "combobox_internal.h"
#include "control_base.h"
#include "control_paint.h"
#include "list_control.h"
#include "list_model.h"

namespace platform::user::controls {
namespace {

// Runs a combo box from one ComboState: the entries and current selection, whether the list is
// open, the row sizes and the field's text selection. ComboProc passes messages through
// HandleCommonMessage and HandleListControlMessage before its own switch. Keys, characters and
// CB_SETCURSEL choose an entry through Select, which scrolls the list and copies the entry's text
// into the field, while Drop and CloseUp open and close the list and send the parent its notices.
// The field's text is the window's stored text, not part of this state. A notice may destroy the
// window, so Drop and CloseUp check IsWindow before they use the state again.
struct ComboState : ControlState {
  ListModel list;
  bool dropped = false;
  // The entry that was current when the list opened, or -1 for none. A cancel compares with it and
  // returns to it.
  int selectionBeforeDrop = -1;
  UINT itemHeight = 0;
  // The height of the text area alone. The drawn field is 6 pixels taller: a 2-pixel edge and a
  // 1-pixel margin, above and below.
  UINT fieldHeight = 0;
  // The most characters typing may leave in the field. CB_LIMITTEXT with 0 returns to this value.
  std::size_t limit = 0x7FFFFFFE;
  bool extendedUi = false;
  // Caps the rows that CB_GETDROPPEDCONTROLRECT counts.
  int minVisible = 30;
  int droppedWidth = 0;
  bool listScrolls = false;  // WS_VSCROLL: the open list shows a scroll bar when it overflows
  // Character offsets of the field's text selection. They may lie past the end of the text or in
  // reverse order, so code that reads them must clamp them to the text's length.
  DWORD editStart = 0;
  DWORD editEnd = 0;
};

// The low two style bits tell CBS_SIMPLE (1), CBS_DROPDOWN (2) and CBS_DROPDOWNLIST (3) apart.
// They are a number, not flags, so compare the whole value.
UINT KindOf(HWND window) {
  return StyleOf(window) & 3;
}
bool ComboIsOwnerDraw(DWORD style) {
  return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}
// Without strings, an owner-drawn entry keeps only the caller's value, and the lParam of an added
// entry is data instead of a text pointer.
bool ComboHasStrings(DWORD style) {
  return !ComboIsOwnerDraw(style) || (style & CBS_HASSTRINGS) != 0;
}

UINT Measure(HWND window, int index, ULONG_PTR data, UINT height) {
  return MeasureListEntry(window, ODT_COMBOBOX, index, data, height);
}

// The selection field shows the chosen entry's text.
void ShowSelection(HWND window, ComboState& s) {
  // Stays empty when nothing is selected or the entries have no strings, which clears the field.
  WString text;
  if (s.list.Valid(s.list.current) && ComboHasStrings(StyleOf(window))) {
    text = s.list.entries[static_cast<std::size_t>(s.list.current)].text;
  }
  SetStoredWindowText(window, text);
  s.editStart = 0;
  // Selects the whole text, so the next typed character replaces it: "Red" is selected from 0 to
  // 3.
  s.editEnd = static_cast<DWORD>(text.size());
  InvalidateRect(window, nullptr, TRUE);
}

void ShowCurrentInList(HWND window, ComboState& s);

// An index outside the list clears the selection. No notice is sent from here; callers send
// CBN_SELCHANGE where one is due, so a program that uses CB_SETCURSEL does not hear its own
// change.
void Select(HWND window, ComboState& s, int index) {
  s.list.current = s.list.Valid(index) ? index : -1;
  ShowCurrentInList(window, s);
  ShowSelection(window, s);
}

void DeleteNotice(HWND window, int index, const ListEntry& entry) {
  NotifyEntryDeleted(window, ODT_COMBOBOX, ComboIsOwnerDraw(StyleOf(window)), index, entry);
}

// The open list's frame in client coordinates: below the field, as many
// entries as fit in the window's height.
RECT ListArea(HWND window, const ComboState& s) {
  RECT r{};
  GetClientRect(window, &r);
  const int top = std::min<int>(r.bottom, static_cast<int>(s.fieldHeight) + 6);
  // An empty rectangle stands for no room or no row height yet. ListRows and PaintDroppedList test
  // for it, and the test also keeps the division below from dividing by zero.
  if (s.itemHeight == 0 || r.bottom - top <= 2) return RECT{0, top, r.right, top};
  // The 2 is the list's frame, one pixel above and below. In a client area 120 high with both
  // heights 16, top is 22 and (120 - 22 - 2) / 16 = 6 rows fit; with only 4 entries the list ends
  // at 22 + 64 + 2 = 88.
  const int rows = std::min<int>(s.list.Count(), (r.bottom - top - 2) / static_cast<int>(s.itemHeight));
  return RECT{0, top, r.right, top + rows * static_cast<int>(s.itemHeight) + 2};
}

// How many entries the open list shows at once.
int ListRows(HWND window, const ComboState& s) {
  const RECT area = ListArea(window, s);
  if (s.itemHeight == 0 || area.bottom <= area.top) return 0;
  // Undoes the sum in ListArea: a list from 22 to 88 with rows of 16 gives 64 / 16 = 4.
  return (area.bottom - area.top - 2) / static_cast<int>(s.itemHeight);
}

// Scrolls the open list the least that shows the current entry, keeping
// its last page full.
void ShowCurrentInList(HWND window, ComboState& s) {
  // With 10 entries, 4 rows and top at 0, moving to entry 6 sets top to 6 - 4 + 1 = 3. The final
  // clamp allows at most 10 - 4 = 6, so no blank rows follow the last entry. With no selection
  // only the clamp takes effect.
  const int rows = ListRows(window, s);
  if (rows <= 0) return;
  if (s.list.current >= 0 && s.list.current < s.list.top) s.list.top = s.list.current;
  if (s.list.current >= s.list.top + rows) s.list.top = s.list.current - rows + 1;
  s.list.top = std::clamp(s.list.top, 0, std::max(0, s.list.Count() - rows));
}

// While open, the list lies above the dialog's other controls as Windows's
// popup list does: they paint around it, whatever their order.
void ShowListAbove(HWND window, const ComboState& s) {
  RECT area = ListArea(window, s);
  // A null target window means screen coordinates, which is the form SetPopupArea is given.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  SetPopupArea(window, &area);
}

// The open list is painted below the field, over what lies there: once it
// closes, the parent paints that area again.
void RepaintUnderList(HWND window) {
  // Lifted first, so that the controls no longer paint around the list's place when the repaint
  // comes.
  SetPopupArea(window, nullptr);
  HWND parent = GetParent(window);
  if (parent == nullptr) return;
  RECT r{};
  // The open list lies within the window's own height, so the whole window rectangle covers it.
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  InvalidateRect(parent, &r, TRUE);
  InvalidateRect(window, nullptr, TRUE);
}

// Does nothing for an open list or a simple combo. The parent hears CBN_DROPDOWN while the list
// still counts as closed and may fill it in its handler; the selection to return to and the list's
// area are taken only afterwards, so they include those changes.
void Drop(HWND window, ComboState& s) {
  if (s.dropped || KindOf(window) == CBS_SIMPLE) return;
  NotifyParent(window, CBN_DROPDOWN);
  if (!IsWindow(window)) return;
  s.dropped = true;
  s.selectionBeforeDrop = s.list.current;
  ShowCurrentInList(window, s);
  ShowListAbove(window, s);
  InvalidateRect(window, nullptr, TRUE);
}

// Moves the highlight of the open list; the selection follows it.
void Highlight(HWND window, ComboState& s, int index) {
  // A bad index is ignored here, where Select would clear the selection.
  if (!s.list.Valid(index)) return;
  Select(window, s, index);
}

// The list still counts as open during the first notice and as closed from CBN_CLOSEUP on.
// Clearing dropped before that notice makes a second CloseUp from the parent's handler return at
// once. A pick sends CBN_SELCHANGE even if the same entry is chosen again.
void CloseUp(HWND window, ComboState& s, bool pick) {
  if (!s.dropped) return;
  if (pick) {
    NotifyParent(window, CBN_SELENDOK);
    if (!IsWindow(window)) return;
    s.dropped = false;
    RepaintUnderList(window);
    NotifyParent(window, CBN_CLOSEUP);
    if (!IsWindow(window)) return;
    NotifyParent(window, CBN_SELCHANGE);
    return;
  }
  // Settled before any notice, since the parent's handler could change the selection.
  const bool moved = s.list.current != s.selectionBeforeDrop;
  NotifyParent(window, CBN_SELENDCANCEL);
  if (!IsWindow(window)) return;
  s.dropped = false;
  RepaintUnderList(window);
  // Restored before CBN_CLOSEUP, so a parent that asks for the selection there gets the old entry.
  // Opened on 2, moved to 5 and cancelled, the combo is back at 2 and CBN_SELCHANGE follows.
  if (moved) Select(window, s, s.selectionBeforeDrop);
  NotifyParent(window, CBN_CLOSEUP);
  if (!IsWindow(window)) return;
  if (moved) NotifyParent(window, CBN_SELCHANGE);
}

LRESULT AddEntry(HWND window, ComboState& s, int index, LPARAM lParam, bool sortIt) {
  const DWORD style = StyleOf(window);
  ListEntry entry;
  if (ComboHasStrings(style)) {
    // A null pointer adds an entry with empty text.
    if (lParam != 0) entry.text = reinterpret_cast<LPCWSTR>(lParam);
  } else {
    entry.data = static_cast<ULONG_PTR>(lParam);
  }
  // Only CB_ADDSTRING asks for sorting. CB_INSERTSTRING keeps the caller's position even in a
  // CBS_SORT combo.
  if (sortIt && (style & CBS_SORT) != 0 && ComboHasStrings(style)) index = s.list.SortedPosition(entry.text);
  const int at = s.list.Insert(index, entry);
  if (at < 0) return CB_ERR;
  if ((style & CBS_OWNERDRAWVARIABLE) != 0) {
    // Asked after the insertion, when the entry's final index is known. The shared row height is
    // the value offered to start with.
    s.list.entries[static_cast<std::size_t>(at)].height = Measure(window, at, entry.data, s.itemHeight);
  }
  return at;
}

void TypeIntoField(HWND window, ComboState& s, WCHAR c) {
  WString text = StoredWindowText(window);
  // Puts the two offsets in order and within the text: with 5 and 2 stored for "abcd", start is 2
  // and end is 4.
  const std::size_t start = std::min<std::size_t>(std::min(s.editStart, s.editEnd), text.size());
  const std::size_t end = std::min<std::size_t>(std::max(s.editStart, s.editEnd), text.size());
  if (c == 8) {
    if (start == end) {
      // Backspace at the very start changes nothing, so no notices are sent.
      if (start == 0) return;
      text.erase(start - 1, 1);
      s.editStart = s.editEnd = static_cast<DWORD>(start - 1);
    } else {
      text.erase(start, end - start);
      s.editStart = s.editEnd = static_cast<DWORD>(start);
    }
  } else if (c >= 0x20) {
    // Counts the length after the selected part is replaced: "abcd" with two characters selected
    // and a limit of 3 gives 4 - 2 + 1 = 3 and is accepted.
    if (text.size() - (end - start) + 1 > s.limit) return;
    text.replace(start, end - start, 1, c);
    s.editStart = s.editEnd = static_cast<DWORD>(start + 1);
  } else {
    return;
  }
  // CBN_EDITUPDATE goes out while the stored text is still the old one, CBN_EDITCHANGE once the
  // new text is in place. Typing does not alter the list's selection.
  NotifyParent(window, CBN_EDITUPDATE);
  if (!IsWindow(window)) return;
  SetStoredWindowText(window, text);
  InvalidateRect(window, nullptr, TRUE);
  NotifyParent(window, CBN_EDITCHANGE);
}

// The open list below the field: a framed column of as many entries as fit
// from the top one, the current one highlighted, and a scroll bar beside
// them when there are more (WS_VSCROLL); owner-drawn entries are drawn by
// the parent.
void PaintDroppedList(HWND window, const ComboState& s, HDC dc, bool enabled) {
  const RECT frame = ListArea(window, s);
  if (frame.bottom <= frame.top) return;
  const int rows = ListRows(window, s);
  // Filled whole, then covered by the well one pixel inside it; what remains visible is the
  // border.
  FillRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
  RECT well{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
  FillRect(dc, &well, GetSysColorBrush(COLOR_WINDOW));
  if (s.listScrolls && s.list.Count() > rows) {
    const RECT bar{std::max(well.left, well.right - GetSystemMetrics(SM_CXVSCROLL)), well.top, well.right,
                   well.bottom};
    // With 10 entries and 4 rows the range is 0 to 9 and the page 4, so the last position is 9 - 4
    // + 1 = 6, the same limit ShowCurrentInList keeps for top.
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, s.list.Count() - 1, static_cast<UINT>(rows), s.list.top, 0};
    DrawScrollBar(dc, bar, true, info, enabled, GetSysColorBrush(COLOR_SCROLLBAR));
    // Narrows the rows so that neither text nor highlight runs under the scroll bar.
    well.right = bar.left;
  }
  const bool ownerDraw = ComboIsOwnerDraw(StyleOf(window));
  // Rows change the text colour, and Paint goes on to draw the field's text with the same device
  // context, so the colour is put back at the end.
  const COLORREF oldColor = GetTextColor(dc);
  for (int r = 0; r < rows && s.list.Valid(s.list.top + r); ++r) {
    const int i = s.list.top + r;
    const ListEntry& entry = s.list.entries[static_cast<std::size_t>(i)];
    const RECT row{well.left, well.top + r * static_cast<int>(s.itemHeight), well.right,
                   well.top + (r + 1) * static_cast<int>(s.itemHeight)};
    const bool current = i == s.list.current;
    // The parent draws the whole row, its highlight included, guided by ODS_SELECTED.
    if (ownerDraw) {
      SendDrawItem(window, dc, ODT_COMBOBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, current ? ODS_SELECTED : 0, row,
                   entry.data);
      continue;
    }
    if (current) {
      FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    RECT text{row.left + 2, row.top, row.right - 2, row.bottom};
    DrawLabel(dc, entry.text.c_str(), static_cast<int>(entry.text.size()), text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
  }
  SetTextColor(dc, oldColor);
}

void Paint(HWND window, ComboState& s) {
  const DWORD style = StyleOf(window);
  const bool enabled = IsWindowEnabled(window) != FALSE;
  ControlPaint paint(window, s.font,
                     KindOf(window) == CBS_DROPDOWNLIST ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT& r = paint.client();
  // The closed combo: a field and an arrow button, as tall as the field.
  // The window's height below it is the dropped list's and is left to what
  // lies beneath (a group box's frame, say).
  const int height = std::min<int>(r.bottom, static_cast<int>(s.fieldHeight) + 6);
  const RECT closed{0, 0, r.right, height};
  FillRect(dc, &closed, paint.background());
  // A sunken edge round the field and the arrow button inside it.
  DrawSunkenEdge(dc, closed);
  const RECT inside{closed.left + 2, closed.top + 2, closed.right - 2, closed.bottom - 2};
  // Kept within the inner width, and not below zero, so a very narrow combo does not give the
  // field a negative width.
  const int arrow = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), std::max<int>(inside.right - inside.left, 0));
  const RECT field{inside.left, inside.top, inside.right - arrow, inside.bottom};
  FillRect(dc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  const RECT button{field.right, inside.top, inside.right, inside.bottom};
  DrawBox(dc, button, s.dropped);
  DrawArrow(dc, button, Pointing::kDown, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT inner{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
  // Comes before the owner-draw return below, so owner-drawn combos get their open list too.
  if (s.dropped) PaintDroppedList(window, s, dc, enabled);
  if (ComboIsOwnerDraw(style)) {
    // With nothing selected the parent is still asked to draw the field: the item number is -1 as
    // an unsigned value and the data 0.
    const ULONG_PTR data =
        s.list.Valid(s.list.current) ? s.list.entries[static_cast<std::size_t>(s.list.current)].data : 0;
    SendDrawItem(window, dc, ODT_COMBOBOX, static_cast<UINT>(s.list.current), ODA_DRAWENTIRE,
                 ODS_COMBOBOXEDIT | (s.focused ? ODS_SELECTED | ODS_FOCUS : 0), inner, data);
    return;
  }
  const WString text = StoredWindowText(window);
  // Only a list-only combo highlights its field to show the focus.
  if (s.focused && KindOf(window) == CBS_DROPDOWNLIST) {
    FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  DrawLabel(dc, text.c_str(), static_cast<int>(text.size()), inner,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
}

const ListControlClass kComboClass{ODT_COMBOBOX, CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE, 0, CBN_SETFOCUS,
                                   CBN_KILLFOCUS, true};

LRESULT CALLBACK ComboProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState& s = StateOf<ComboState>(window);
  LRESULT common = 0;
  if (HandleCommonMessage(window, s, msg, wParam, lParam, &common)) {
    // New fonts resize the rows and the field. Owner-drawn combos keep the heights their parent
    // gave.
    if (msg == WM_SETFONT && !ComboIsOwnerDraw(StyleOf(window)))
      s.itemHeight = s.fieldHeight = ListItemHeight(s.font);
    return common;
  }
  // Losing the focus closes an open list as a cancel.
  if (HandleListControlMessage(
          window, s, s.list, kComboClass, msg, wParam, lParam, [&] { Paint(window, s); },
          [&] {
            if (s.dropped) CloseUp(window, s, false);
          },
          &common)) {
    return common;
  }
  const DWORD style = StyleOf(window);
  switch (msg) {
    case WM_NCCREATE:
      // The scroll-bar styles are the open list's, and the field draws its
      // own sunken frame: the combo's window has neither bars nor border.
      s.listScrolls = (style & WS_VSCROLL) != 0;
      // From here on listScrolls, not the window style, tells whether the list may show a bar.
      SetFrameStyles(window, ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL | WS_BORDER));
      return DefWindowProcW(window, msg, wParam, lParam);
    case WM_CREATE:
      // The heights for the default font, which hold until WM_SETFONT brings another.
      s.itemHeight = s.fieldHeight = ListItemHeight(nullptr);
      if ((style & CBS_OWNERDRAWFIXED) != 0 || (style & CBS_OWNERDRAWVARIABLE) != 0) {
        // The selection field (-1) and, for fixed lists, the entries ask once.
        s.fieldHeight = Measure(window, -1, 0, s.fieldHeight);
        if ((style & CBS_OWNERDRAWFIXED) != 0) s.itemHeight = Measure(window, 0, 0, s.itemHeight);
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CB_ADDSTRING:
      return AddEntry(window, s, -1, lParam, true);
    case CB_INSERTSTRING:
      return AddEntry(window, s, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam, false);
    case CB_DELETESTRING: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return CB_ERR;
      // Copied before the removal, because the parent's notice still needs the entry's contents
      // afterwards.
      const ListEntry gone = s.list.entries[static_cast<std::size_t>(index)];
      // Read before the removal, while the index still names this entry. Deleting another entry
      // leaves the field's text alone.
      const bool wasSelected = s.list.current == index;
      s.list.Remove(index);
      if (wasSelected) ShowSelection(window, s);
      DeleteNotice(window, index, gone);
      return s.list.Count();
    }
    case CB_RESETCONTENT: {
      SetStoredWindowText(window, WString());
      ClearEntries(window, ODT_COMBOBOX, ComboIsOwnerDraw(StyleOf(window)), s.list);
      InvalidateRect(window, nullptr, TRUE);
      return CB_OKAY;
    }
    case CB_GETCOUNT:
      return s.list.Count();
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return CB_ERR;
      // CB_GETLBTEXTLEN takes the same path with 0 in place of the caller's buffer.
      return CopyEntryText(s.list.entries[static_cast<std::size_t>(index)], ComboHasStrings(style),
                           msg == CB_GETLBTEXT ? lParam : 0);
    }
    case CB_GETITEMDATA: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return CB_ERR;
      return static_cast<LRESULT>(s.list.entries[static_cast<std::size_t>(index)].data);
    }
    case CB_SETITEMDATA: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return CB_ERR;
      s.list.entries[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    }
    case CB_SETCURSEL: {
      const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
      Select(window, s, index);
      // An index of -1 clears the selection and still answers CB_ERR, so that result does not mean
      // nothing happened.
      return s.list.Valid(index) ? index : CB_ERR;
    }
    case CB_GETCURSEL:
      return s.list.current >= 0 ? s.list.current : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      // Tested first, as a WString cannot be built from a null pointer.
      if (lParam == 0) return CB_ERR;
      const int found = s.list.Find(static_cast<int>(static_cast<INT_PTR>(wParam)),
                                    WString(reinterpret_cast<LPCWSTR>(lParam)), msg == CB_FINDSTRINGEXACT);
      if (found < 0) return CB_ERR;
      if (msg == CB_SELECTSTRING) Select(window, s, found);
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam != 0) {
        Drop(window, s);
      } else if (s.dropped) {
        // Closing by message is neither a pick nor a cancel: the highlighted entry stays selected
        // and only CBN_CLOSEUP is sent.
        s.dropped = false;
        RepaintUnderList(window);
        NotifyParent(window, CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr) return CB_ERR;
      GetWindowRect(window, r);
      // At least one row even for an empty list, and no more than minVisible: 50 entries count as
      // 30 by default. Four rows of 16 under a field of 16 give 16 + 6 + 64 + 2 = 88.
      const int rows = std::max(1, std::min(s.minVisible, std::max(s.list.Count(), 1)));
      r->bottom = r->top + static_cast<LONG>(s.fieldHeight) + 6 + rows * static_cast<LONG>(s.itemHeight) + 2;
      if (s.droppedWidth > r->right - r->left) r->right = r->left + s.droppedWidth;
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT: {
      const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
      // Index -1 means the field. Unless heights are variable, any other index sets the one height
      // that all rows share.
      if (index == -1) {
        s.fieldHeight = static_cast<UINT>(lParam);
      } else if ((style & CBS_OWNERDRAWVARIABLE) != 0) {
        if (!s.list.Valid(index)) return CB_ERR;
        s.list.entries[static_cast<std::size_t>(index)].height = static_cast<UINT>(lParam);
      } else {
        s.itemHeight = static_cast<UINT>(lParam);
      }
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT: {
      const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (index == -1) return s.fieldHeight;
      if ((style & CBS_OWNERDRAWVARIABLE) != 0 && s.list.Valid(index)) {
        return s.list.entries[static_cast<std::size_t>(index)].height;
      }
      return s.itemHeight;
    }
    case CB_LIMITTEXT:
      s.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam);
      return TRUE;
    case CB_SETEDITSEL:
      if (KindOf(window) == CBS_DROPDOWNLIST) return CB_ERR;
      // A half of -1 becomes a value beyond the text, which is cut to its length on use. A start
      // of 0 and an end of -1 therefore select everything.
      s.editStart = static_cast<DWORD>(static_cast<SHORT>(LOWORD(lParam)) < 0 ? 0xFFFFFFFF : LOWORD(lParam));
      s.editEnd = static_cast<DWORD>(static_cast<SHORT>(HIWORD(lParam)) < 0 ? 0xFFFFFFFF : HIWORD(lParam));
      return TRUE;
    case CB_GETEDITSEL: {
      const DWORD n = static_cast<DWORD>(StoredWindowText(window).size());
      const DWORD a = std::min(s.editStart, n);
      const DWORD b = std::min(s.editEnd, n);
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = b;
      // The result holds 16 bits for each offset; the two pointers receive them in full.
      return MAKELONG(a, b);
    }
    case CB_SETEXTENDEDUI:
      s.extendedUi = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return s.extendedUi ? TRUE : FALSE;
    case CB_SETMINVISIBLE:
      if (static_cast<int>(wParam) <= 0) return FALSE;
      s.minVisible = static_cast<int>(wParam);
      return TRUE;
    case CB_GETMINVISIBLE:
      return s.minVisible;
    case CB_SETDROPPEDWIDTH:
      s.droppedWidth = static_cast<int>(wParam);
      return s.droppedWidth;
    case CB_GETDROPPEDWIDTH:
      return s.droppedWidth;
    case CB_GETTOPINDEX:
      return s.list.top;
    case CB_SETTOPINDEX:
      if (!s.list.Valid(static_cast<int>(wParam))) return CB_ERR;
      s.list.top = static_cast<int>(wParam);
      return CB_OKAY;
    case WM_SETTEXT: {
      if (KindOf(window) == CBS_DROPDOWNLIST) {
        // A list-only combo shows only its entries' texts.
        const int found =
            lParam != 0 ? s.list.Find(-1, WString(reinterpret_cast<LPCWSTR>(lParam)), true) : -1;
        // Text that matches no entry exactly leaves the selection as it was.
        if (found < 0) return CB_ERR;
        Select(window, s, found);
        return TRUE;
      }
      const LRESULT r = DefWindowProcW(window, msg, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return r;
    }
    case WM_CHAR:
      if (KindOf(window) == CBS_DROPDOWNLIST) {
        const int found = s.list.Find(s.list.current, WString(1, static_cast<WCHAR>(wParam)), false);
        if (found >= 0 && found != s.list.current) {
          Select(window, s, found);
          // While the list is open this only moves the highlight, and closing the list sends the
          // notice.
          if (!s.dropped) NotifyParent(window, CBN_SELCHANGE);
        }
        return 0;
      }
      TypeIntoField(window, s, static_cast<WCHAR>(wParam));
      return 0;
    case WM_KEYDOWN: {
      // Tested before the plain arrow keys, which would otherwise move the selection. Closing the
      // list this way counts as a pick.
      if (wParam == VK_F4 ||
          ((wParam == VK_DOWN || wParam == VK_UP) && (GetKeyState(VK_MENU) & 0x8000) != 0)) {
        if (s.dropped) {
          CloseUp(window, s, true);
        } else {
          Drop(window, s);
        }
        return 0;
      }
      if (s.dropped && wParam == VK_RETURN) {
        CloseUp(window, s, true);
        return 0;
      }
      if (s.dropped && wParam == VK_ESCAPE) {
        CloseUp(window, s, false);
        return 0;
      }
      const int n = s.list.Count();
      if (n == 0) return 0;
      // With nothing selected this is -1, and both arrows lead to the first entry: Down gives -1 +
      // 1 = 0, and Up is raised from -2 to 0.
      int target = s.list.current;
      switch (wParam) {
        case VK_UP:
          target = std::max(0, target - 1);
          break;
        case VK_DOWN:
          target = std::min(n - 1, target + 1);
          break;
        case VK_HOME:
          target = 0;
          break;
        case VK_END:
          target = n - 1;
          break;
        default:
          return 0;
      }
      if (target == s.list.current) return 0;
      // In an open list the steps stay unannounced until it closes, so a cancel can still undo
      // them. In a closed combo each step is final and is announced at once.
      if (s.dropped) {
        Highlight(window, s, target);
      } else {
        Select(window, s, target);
        NotifyParent(window, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(window);
      if (s.dropped) {
        CloseUp(window, s, true);
      } else {
        Drop(window, s);
      }
      return 0;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

const SystemClassRegistrar comboClass{{TEXT("ComboBox"), ComboProc, CS_DBLCLKS | CS_PARENTDC, 0, 0x0085}};

}  // namespace

// Does what a user would do, through the same steps and notices: focus, open, highlight, then
// close as a pick or, with confirm false, as a cancel. Returns false for another window class, an
// index outside the list, or a window destroyed before the highlight moves.
bool ComboUserPick(HWND combo, int index, bool confirm) {
  // Must come before StateOf, which is asked to treat the window's state as a ComboState.
  if (!IsWindowOfClass(combo, TEXT("ComboBox"))) return false;
  ComboState& s = StateOf<ComboState>(combo);
  if (!s.list.Valid(index)) return false;
  SetFocus(combo);
  // The change of focus sends notices, and a parent may destroy the combo in answer.
  if (!IsWindow(combo)) return false;
  if (KindOf(combo) == CBS_SIMPLE) {
    // The list of a simple combo is always open: a click selects.
    Select(combo, s, index);
    NotifyParent(combo, CBN_SELCHANGE);
    return true;
  }
  Drop(combo, s);
  if (!IsWindow(combo)) return false;
  // CBN_DROPDOWN may have changed the list since the index was checked. Highlight checks it again
  // and leaves the selection alone if it no longer fits.
  Highlight(combo, s, index);
  CloseUp(combo, s, confirm);
  return true;
}

}  // namespace platform::user::controls
