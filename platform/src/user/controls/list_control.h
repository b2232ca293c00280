// What list boxes and combo boxes do alike: keeping the focus flag and telling
// the parent of focus changes, the paint messages, and emptying the list when
// the window goes.
#pragma once

#include <windows.h>

#include "../window_internal.h"
#include "control_base.h"
#include "list_model.h"

namespace platform::user::controls {

// How one of the two classes differs in these messages.
struct ListControlClass {
  UINT drawType;           // ODT_LISTBOX or ODT_COMBOBOX
  DWORD ownerDrawStyles;   // the styles that make the control owner-drawn
  DWORD focusNoticeStyle;  // the style that asks for the focus notices; 0 when always sent
  WORD setFocusNotice;     // LBN_SETFOCUS, CBN_SETFOCUS
  WORD killFocusNotice;    // LBN_KILLFOCUS, CBN_KILLFOCUS
  bool drawsFocus;         // the control shows the focus (a combo's field): repaint on a change
};

// Answers WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE, WM_PAINT, WM_ERASEBKGND and
// WM_NCDESTROY for a list or combo box whose entries are `list`: `paint()`
// draws the control, `losingFocus()` runs before the focus flag drops. True
// when `msg` was one of them; `result` then holds the answer.
template <class Paint, class LosingFocus>
bool HandleListControlMessage(HWND window, ControlState& state, ListModel& list, const ListControlClass& cls,
                              UINT msg, WPARAM wParam, LPARAM lParam, Paint&& paint, LosingFocus&& losingFocus,
                              LRESULT* result) {
  const DWORD style = StyleOf(window);
  const bool notify = cls.focusNoticeStyle == 0 || (style & cls.focusNoticeStyle) != 0;
  *result = 0;
  switch (msg) {
    case WM_SETFOCUS:
      state.focused = true;
      if (cls.drawsFocus) InvalidateRect(window, nullptr, FALSE);
      if (notify) NotifyParent(window, cls.setFocusNotice);
      return true;
    case WM_KILLFOCUS:
      losingFocus();
      state.focused = false;
      if (cls.drawsFocus) InvalidateRect(window, nullptr, FALSE);
      if (notify) NotifyParent(window, cls.killFocusNotice);
      return true;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return true;
    case WM_PAINT:
      paint();
      return true;
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_NCDESTROY:
      ClearEntries(window, cls.drawType, (style & cls.ownerDrawStyles) != 0, list);
      *result = DefWindowProcW(window, msg, wParam, lParam);
      return true;
    default:
      return false;
  }
}

}  // namespace platform::user::controls
