// The LISTBOX class: single and multiple selection, sorted lists, item data,
// tab stops, owner drawing (WM_MEASUREITEM when entries are added to a
// variable-height list, once for a fixed one; WM_DELETEITEM when they go)
// and the LBN_ notifications of a user's clicks and keys.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "../dialog_units.h"
#include "../window_internal.h"
#include "control_base.h"
#include "control_paint.h"
#include "combobox_internal.h"
#include "list_control.h"
#include "list_model.h"
#include "scrollbar_internal.h"

namespace platform::user::controls {
namespace {

// Where the tabs of an entry's text stop, in pixels from the text's start:
// the listed stops, then one every `step` pixels (0 until it is measured).
struct TabStops {
  std::vector<int> stops;
  int step = 0;
};

// Message handlers hold this by reference while they send messages to the parent. The parent may
// destroy the control in its handler, so the state can only be read again after such a call once
// IsWindow has confirmed the window, as LB_DELETESTRING does.
struct ListBoxState : ControlState {
  ListModel list;
  // Pixels per row unless the list has LBS_OWNERDRAWVARIABLE, where each entry has its own height
  // and this is the one offered to the parent for a new entry. LB_SETITEMHEIGHT can set it to 0,
  // so code that divides by it takes at least 1.
  UINT itemHeight = 0;
  TabStops tabs;
  bool tabsSet = false;  // by LB_SETTABSTOPS; else the default stops of the font
  int anchor = -1;
  int horizontalExtent = 0;
  bool scrolls = false;  // made with WS_VSCROLL: a bar while the entries overflow
};

bool ListIsOwnerDraw(DWORD style) {
  return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
bool ListHasStrings(DWORD style) {
  return !ListIsOwnerDraw(style) || (style & LBS_HASSTRINGS) != 0;
}
bool IsMultiple(DWORD style) {
  return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

UINT MeasureEntry(HWND window, int index, ULONG_PTR data, UINT height) {
  return MeasureListEntry(window, ODT_LISTBOX, index, data, height);
}

void DeleteEntryNotice(HWND window, int index, const ListEntry& entry) {
  NotifyEntryDeleted(window, ODT_LISTBOX, ListIsOwnerDraw(StyleOf(window)), index, entry);
}

void EntriesChanged(HWND window, ListBoxState& s);

// Tab stops come in dialog template units, which the list maps as a dialog
// maps its template: a quarter of its font's average letter width (the
// dialog's base unit, not the font's tmAveCharWidth) across each. One stop
// repeats every so many units; none, or past the last listed, one every 32.
constexpr int kDefaultTabUnits = 32;

// One listed stop becomes the step itself and leaves the list empty; several are converted one by
// one and keep the default step after them. With a base of 8 pixels, the single stop 20 gives a
// step of 40, and no stops give 32 * 8 / 4 = 64. `units` may be null when `count` is 0, as it is
// read only for a count of 1 or more.
TabStops MakeTabStops(HFONT font, const int* units, std::size_t count) {
  const int base = MeasureBaseUnits(font).cx;
  const auto pixels = [base](int n) { return MulDiv(n, base, 4); };
  TabStops tabs;
  tabs.step = pixels(count == 1 && units[0] > 0 ? units[0] : kDefaultTabUnits);
  for (std::size_t i = 0; count > 1 && i < count; ++i) tabs.stops.push_back(pixels(units[i]));
  // NextTabStop divides by the step, so a small stop that rounds to 0 pixels must not leave 0
  // here.
  tabs.step = std::max(tabs.step, 1);
  return tabs;
}

// The first stop past `reached` (pixels from the text's start).
int NextTabStop(const TabStops& tabs, int reached) {
  for (int stop : tabs.stops)
    if (stop > reached) return stop;
  // Steps are counted from the start of the text, not from the last listed stop. With a step of
  // 64, 70 gives 128, and 64 also gives 128, because a stop already reached does not count. The
  // step must be measured by now; 0 would divide by zero.
  return (std::max(reached, 0) / tabs.step + 1) * tabs.step;
}

// Serves LB_ADDSTRING (index -1, sorting allowed) and LB_INSERTSTRING (the caller's index,
// LBS_SORT ignored). A null lParam adds an empty text in a list with strings. The answer is where
// the entry landed, which in a sorted list may be anywhere.
LRESULT AddEntry(HWND window, ListBoxState& s, int index, LPARAM lParam, bool sortIt) {
  const DWORD style = StyleOf(window);
  ListEntry entry;
  if (ListHasStrings(style)) {
    if (lParam != 0) entry.text = reinterpret_cast<LPCWSTR>(lParam);
  } else {
    entry.data = static_cast<ULONG_PTR>(lParam);
  }
  if (sortIt && (style & LBS_SORT) != 0 && ListHasStrings(style)) index = s.list.SortedPosition(entry.text);
  const int at = s.list.Insert(index, entry);
  if (at < 0) return LB_ERR;
  if ((style & LBS_OWNERDRAWVARIABLE) != 0) {
    s.list.entries[static_cast<std::size_t>(at)].height = MeasureEntry(window, at, entry.data, s.itemHeight);
  }
  EntriesChanged(window, s);
  return at;
}

// Clears each flag first, so at most one entry stays selected and it is the current one. An index
// out of range, such as -1, leaves nothing selected.
void SelectSingle(ListBoxState& s, int index) {
  for (ListEntry& e : s.list.entries) e.selected = false;
  s.list.current = s.list.Valid(index) ? index : -1;
  if (s.list.current >= 0) s.list.entries[static_cast<std::size_t>(index)].selected = true;
}

int VisibleRows(HWND window, const ListBoxState& s) {
  RECT client{};
  GetClientRect(window, &client);
  const int h = static_cast<int>(std::max<UINT>(s.itemHeight, 1));
  // A partly visible last row does not count: 100 pixels at 16 a row give 6. At least 1 is
  // answered, so that paging still moves and ShowEntry still works in a window lower than one row.
  return std::max(1, static_cast<int>(client.bottom) / h);
}

int EntryAt(HWND window, const ListBoxState& s, int y) {
  const int h = static_cast<int>(std::max<UINT>(s.itemHeight, 1));
  const int index = s.list.top + y / h;
  (void)window;
  return s.list.Valid(index) ? index : -1;
}

// The top entry stays where a full last page still fits.
void ClampTop(HWND window, ListBoxState& s) {
  // With 10 entries and 4 rows top can be 6 at most; when all entries fit it is 0.
  s.list.top = std::clamp(s.list.top, 0, std::max(0, s.list.Count() - VisibleRows(window, s)));
}

// The vertical bar of a list made with WS_VSCROLL shows while the entries
// overflow (always, greyed when they fit, with LBS_DISABLENOSCROLL) and
// follows the top entry.
void SyncScrollBar(HWND window, ListBoxState& s) {
  ClampTop(window, s);
  // The top is limited even without a bar, since keys and LB_SETTOPINDEX move it in such lists
  // too. The style cannot be asked here, because ShowOwnScrollBar clears WS_VSCROLL while the bar
  // is hidden.
  if (!s.scrolls) return;
  const int rows = VisibleRows(window, s);
  const bool overflow = s.list.Count() > rows;
  ShowOwnScrollBar(window, SB_VERT, overflow || (StyleOf(window) & LBS_DISABLENOSCROLL) != 0);
  SetOwnRowsScrollInfo(window, s.list.Count(), rows, s.list.top);
}

// The entries changed: the bar follows and the list paints again.
void EntriesChanged(HWND window, ListBoxState& s) {
  SyncScrollBar(window, s);
  InvalidateRect(window, nullptr, TRUE);
}

// Scrolls the least that brings entry `index` into view.
void ShowEntry(HWND window, ListBoxState& s, int index) {
  if (!s.list.Valid(index)) return;
  const int rows = VisibleRows(window, s);
  if (index < s.list.top) s.list.top = index;
  // With 4 rows, entry 6 gives top 3, so the entry becomes the last full row. An entry already in
  // view changes nothing.
  if (index >= s.list.top + rows) s.list.top = index - rows + 1;
}

// A user's choice of entry `index`: the selection moves and, with
// LBS_NOTIFY, the parent hears LBN_SELCHANGE.
void UserSelect(HWND window, ListBoxState& s, int index) {
  if (!s.list.Valid(index)) return;
  const DWORD style = StyleOf(window);
  if ((style & LBS_NOSEL) != 0) return;
  // Choosing toggles only this entry here; the others keep their flags and current serves as the
  // caret.
  if ((style & LBS_MULTIPLESEL) != 0) {
    ListEntry& e = s.list.entries[static_cast<std::size_t>(index)];
    e.selected = !e.selected;
    s.list.current = index;
  } else {
    SelectSingle(s, index);
  }
  ShowEntry(window, s, index);
  EntriesChanged(window, s);
  // The parent hears last, when the selection, the top and the bar are already settled, so it can
  // query them. It may also destroy the list in its handler, and the state is not touched after
  // this line.
  if ((style & LBS_NOTIFY) != 0) NotifyParent(window, LBN_SELCHANGE);
}

void Paint(HWND window, ListBoxState& s) {
  const DWORD style = StyleOf(window);
  ControlPaint paint(window, s.font, WM_CTLCOLORLISTBOX);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT& r = paint.client();
  FillRect(dc, &r, paint.background());
  const bool enabled = IsWindowEnabled(window) != FALSE;
  int y = 0;
  // Draws until a row starts at or below the bottom edge, so a last row that fits only in part is
  // painted too, although VisibleRows leaves it out.
  for (int i = s.list.top; i < s.list.Count() && y < r.bottom; ++i) {
    const ListEntry& e = s.list.entries[static_cast<std::size_t>(i)];
    const int h = static_cast<int>((style & LBS_OWNERDRAWVARIABLE) != 0 ? e.height : s.itemHeight);
    const RECT row{0, y, r.right, y + h};
    const UINT state = (e.selected ? ODS_SELECTED : 0) | (s.focused && i == s.list.current ? ODS_FOCUS : 0);
    if (ListIsOwnerDraw(style)) {
      SendDrawItem(window, dc, ODT_LISTBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, state, row, e.data);
    } else {
      if (e.selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
      const COLORREF old = SetTextColor(dc, GetSysColor(e.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT text = row;
      text.left += 2;
      if ((style & LBS_USETABSTOPS) != 0) {
        // Each tab moves to the first stop past the text drawn so far. A part
        // wider than its column pushes the next part on instead of under it.
        if (!s.tabsSet && s.tabs.step == 0) s.tabs = MakeTabStops(s.font, nullptr, 0);
        std::size_t start = 0;
        int x = text.left;
        // `<=` lets a text that ends in a tab go round once more with an empty last part; the
        // break below then ends the loop.
        while (start <= e.text.size()) {
          std::size_t end = e.text.find(u'\t', start);
          if (end == WString::npos) end = e.text.size();
          RECT part = text;
          part.left = x;
          const int count = static_cast<int>(end - start);
          DrawLabel(dc, e.text.c_str() + start, count, part, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                    enabled);
          if (end == e.text.size()) break;
          SIZE drawn{};
          GetTextExtentPoint32W(dc, e.text.c_str() + start, count, &drawn);
          // NextTabStop counts from the start of the text, so the 2-pixel margin is taken off and
          // put back. With a step of 64, a first part 70 pixels wide reaches 70 and the next part
          // starts at 2 + 128 = 130.
          x = text.left + NextTabStop(s.tabs, x + drawn.cx - text.left);
          start = end + 1;
        }
      } else {
        DrawLabel(dc, e.text.c_str(), static_cast<int>(e.text.size()), text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS, enabled);
      }
      SetTextColor(dc, old);
    }
    y += h;
  }
}

const ListControlClass kListBoxClass{ODT_LISTBOX, LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE, LBS_NOTIFY,
                                     LBN_SETFOCUS, LBN_KILLFOCUS, false};

// A message passes the common handler, then the one for list controls, and reaches the switch only
// when neither has answered it. A case below for a message they answer would not run.
LRESULT CALLBACK ListBoxProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListBoxState& s = StateOf<ListBoxState>(window);
  LRESULT common = 0;
  if (HandleCommonMessage(window, s, msg, wParam, lParam, &common)) {
    if (msg == WM_SETFONT && (StyleOf(window) & LBS_OWNERDRAWFIXED) == 0) {
      s.itemHeight = ListItemHeight(s.font);
      SyncScrollBar(window, s);
    }
    // Stops set keep the pixels they were set in; the default ones follow
    // the font.
    if (msg == WM_SETFONT && !s.tabsSet) s.tabs = TabStops{};
    return common;
  }
  if (HandleListControlMessage(
          window, s, s.list, kListBoxClass, msg, wParam, lParam, [&] { Paint(window, s); }, [] {}, &common)) {
    return common;
  }
  const DWORD style = StyleOf(window);
  switch (msg) {
    case WM_CREATE:
      s.itemHeight = ListItemHeight(nullptr);
      // Must be set before the first SyncScrollBar, which may hide the bar of the still empty list
      // and so clear WS_VSCROLL from the style.
      s.scrolls = (style & WS_VSCROLL) != 0;
      // A fixed-height owner-drawn list asks its height once, when it is made.
      if ((style & LBS_OWNERDRAWFIXED) != 0) s.itemHeight = MeasureEntry(window, 0, 0, s.itemHeight);
      SyncScrollBar(window, s);
      return 0;
    case WM_SIZE:
      SyncScrollBar(window, s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
      return AddEntry(window, s, -1, lParam, true);
    case LB_INSERTSTRING:
      return AddEntry(window, s, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam, false);
    case LB_DELETESTRING: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return LB_ERR;
      // A copy, because the entry leaves the list before the parent is told, and WM_DELETEITEM
      // still needs its data.
      const ListEntry gone = s.list.entries[static_cast<std::size_t>(index)];
      s.list.Remove(index);
      DeleteEntryNotice(window, index, gone);
      // The parent may have destroyed the list while handling WM_DELETEITEM; its state is then
      // gone.
      if (!IsWindow(window)) return LB_ERR;
      EntriesChanged(window, s);
      return s.list.Count();
    }
    case LB_RESETCONTENT: {
      ClearEntries(window, ODT_LISTBOX, ListIsOwnerDraw(StyleOf(window)), s.list);
      if (!IsWindow(window)) return 0;
      EntriesChanged(window, s);
      return 0;
    }
    case LB_GETCOUNT:
      return s.list.Count();
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return LB_ERR;
      return CopyEntryText(s.list.entries[static_cast<std::size_t>(index)], ListHasStrings(style),
                           msg == LB_GETTEXT ? lParam : 0);
    }
    case LB_GETITEMDATA: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return LB_ERR;
      return static_cast<LRESULT>(s.list.entries[static_cast<std::size_t>(index)].data);
    }
    case LB_SETITEMDATA: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return LB_ERR;
      s.list.entries[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    }
    case LB_SETCURSEL: {
      if (IsMultiple(style)) return LB_ERR;
      const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
      // The new selection is scrolled into view.
      SelectSingle(s, index);
      ShowEntry(window, s, index);
      EntriesChanged(window, s);
      // For -1 the selection is cleared and the answer is still LB_ERR.
      return s.list.Valid(index) ? index : LB_ERR;
    }
    case LB_GETCURSEL:
      if (IsMultiple(style)) return s.list.current;
      return s.list.current >= 0 ? s.list.current : LB_ERR;
    case LB_SETSEL: {
      if (!IsMultiple(style)) return LB_ERR;
      const int index = static_cast<int>(lParam);
      if (index == -1) {
        for (ListEntry& e : s.list.entries) e.selected = wParam != 0;
      } else if (s.list.Valid(index)) {
        s.list.entries[static_cast<std::size_t>(index)].selected = wParam != 0;
        s.list.current = index;
      } else {
        return LB_ERR;
      }
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index)) return LB_ERR;
      return s.list.entries[static_cast<std::size_t>(index)].selected ? 1 : 0;
    }
    case LB_GETSELCOUNT:
      if (!IsMultiple(style)) return LB_ERR;
      return std::count_if(s.list.entries.begin(), s.list.entries.end(),
                           [](const ListEntry& e) { return e.selected; });
    case LB_GETSELITEMS: {
      if (!IsMultiple(style)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // Stops when the caller's array is full: with entries 1, 3 and 5 selected and wParam 2 it
      // gets 1 and 3, and the answer is 2.
      for (int i = 0; i < s.list.Count() && n < static_cast<int>(wParam); ++i) {
        if (s.list.entries[static_cast<std::size_t>(i)].selected) out[n++] = i;
      }
      return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      if (lParam == 0) return LB_ERR;
      const WString wanted = reinterpret_cast<LPCWSTR>(lParam);
      const int found =
          s.list.Find(static_cast<int>(static_cast<INT_PTR>(wParam)), wanted, msg == LB_FINDSTRINGEXACT);
      if (found < 0) return LB_ERR;
      if (msg == LB_SELECTSTRING) {
        if (IsMultiple(style)) {
          s.list.current = found;
        } else {
          SelectSingle(s, found);
        }
        ShowEntry(window, s, found);
        EntriesChanged(window, s);
      }
      return found;
    }
    case LB_GETTOPINDEX:
      return s.list.top;
    case LB_SETTOPINDEX: {
      const int index = static_cast<int>(wParam);
      if (!s.list.Valid(index) && !(index == 0 && s.list.Count() == 0)) return LB_ERR;
      // As far as the last page allows.
      s.list.top = index;
      EntriesChanged(window, s);
      return 0;
    }
    case LB_SETTABSTOPS: {
      if ((style & LBS_USETABSTOPS) == 0) return FALSE;
      const auto* stops = reinterpret_cast<const int*>(lParam);
      // A null array counts as no stops, whatever wParam says, and brings the default step.
      // tabsSet is set all the same, so a later font leaves these pixels alone.
      s.tabs = MakeTabStops(s.font, stops, stops != nullptr ? static_cast<std::size_t>(wParam) : 0);
      s.tabsSet = true;
      return TRUE;
    }
    case LB_SETITEMHEIGHT: {
      if (HIWORD(lParam) != 0 || LOWORD(lParam) > 255) return LB_ERR;
      const int index = static_cast<int>(wParam);
      if ((style & LBS_OWNERDRAWVARIABLE) != 0) {
        if (!s.list.Valid(index)) return LB_ERR;
        s.list.entries[static_cast<std::size_t>(index)].height = LOWORD(lParam);
      } else {
        s.itemHeight = LOWORD(lParam);
      }
      EntriesChanged(window, s);
      return 0;
    }
    case LB_GETITEMHEIGHT: {
      const int index = static_cast<int>(wParam);
      if ((style & LBS_OWNERDRAWVARIABLE) != 0 && s.list.Valid(index)) {
        return s.list.entries[static_cast<std::size_t>(index)].height;
      }
      return s.itemHeight;
    }
    case LB_GETITEMRECT: {
      const int index = static_cast<int>(wParam);
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!s.list.Valid(index) || r == nullptr) return LB_ERR;
      RECT client{};
      GetClientRect(window, &client);
      const int h = static_cast<int>(s.itemHeight);
      *r = RECT{0, (index - s.list.top) * h, client.right, (index - s.list.top + 1) * h};
      return 0;
    }
    case LB_SETCARETINDEX:
      if (!s.list.Valid(static_cast<int>(wParam))) return LB_ERR;
      s.list.current = static_cast<int>(wParam);
      return 0;
    case LB_GETCARETINDEX:
      return s.list.current;
    case LB_SETHORIZONTALEXTENT:
      s.horizontalExtent = static_cast<int>(wParam);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return s.horizontalExtent;
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      UserSelect(window, s, EntryAt(window, s, static_cast<SHORT>(HIWORD(lParam))));
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // The first click of the pair arrived as WM_LBUTTONDOWN and has already moved the selection.
      if ((style & LBS_NOTIFY) != 0) NotifyParent(window, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      int target = s.list.current;
      if ((style & LBS_WANTKEYBOARDINPUT) != 0) {
        // The parent may take the key (-2), leave it (-1) or name the entry.
        const LRESULT answer =
            SendMessageW(GetParent(window), WM_VKEYTOITEM,
                         MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(std::max(target, 0))),
                         reinterpret_cast<LPARAM>(window));
        if (answer == -2) return 0;
        if (answer >= 0) {
          UserSelect(window, s, static_cast<int>(answer));
          return 0;
        }
      }
      const int n = s.list.Count();
      if (n == 0) return 0;
      const int page = VisibleRows(window, s);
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
        case VK_PRIOR:
          target = std::max(0, target - page);
          break;
        case VK_NEXT:
          // Current may be -1; raising it to 0 first makes the first Page Down land a full page
          // from the top: with 10 entries and 4 rows it gives 4, not 3.
          target = std::min(n - 1, std::max(target, 0) + page);
          break;
        case VK_SPACE:
          if ((style & LBS_MULTIPLESEL) != 0 && s.list.Valid(target)) UserSelect(window, s, target);
          return 0;
        default:
          return 0;
      }
      // UserSelect toggles in a list with LBS_MULTIPLESEL, so a key that cannot move, such as Down
      // on the last entry, is dropped there or it would flip that entry. Other lists choose the
      // same entry again, and with LBS_NOTIFY the parent hears of it.
      if (target != s.list.current || (style & LBS_MULTIPLESEL) == 0) UserSelect(window, s, target);
      return 0;
    }
    case WM_CHAR: {
      if (!ListHasStrings(style)) return 0;
      // The search starts after the current entry and wraps, so typing a letter again goes to the
      // next entry that begins with it.
      const int found = s.list.Find(s.list.current, WString(1, static_cast<WCHAR>(wParam)), false);
      if (found >= 0) UserSelect(window, s, found);
      return 0;
    }
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

const SystemClassRegistrar listBoxClass{{TEXT("ListBox"), ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, 0x0083}};

}  // namespace

// The class is checked before StateOf, since the state of another kind of window is not a
// ListBoxState. SetFocus and LBN_SELCHANGE both run other windows' code that may destroy the list,
// hence an IsWindow test after each. True means the entry was there to pick, even if LBS_NOSEL
// kept the selection as it was.
bool ListBoxUserPick(HWND listBox, int index, bool doubleClick) {
  if (!IsWindowOfClass(listBox, TEXT("ListBox"))) return false;
  ListBoxState& s = StateOf<ListBoxState>(listBox);
  if (!s.list.Valid(index)) return false;
  SetFocus(listBox);
  if (!IsWindow(listBox)) return false;
  UserSelect(listBox, s, index);
  if (doubleClick && IsWindow(listBox) && (StyleOf(listBox) & LBS_NOTIFY) != 0)
    NotifyParent(listBox, LBN_DBLCLK);
  return true;
}

}  // namespace platform::user::controls
