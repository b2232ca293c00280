// A user's move of a scroll bar control, for the layer's user-action helpers
// and the control's own keyboard handling.
#pragma once

#include <windows.h>

namespace platform::user::controls {

// Tells the scroll bar's parent of one move: WM_HSCROLL or WM_VSCROLL with
// `code` and, for the thumb codes, `position`.
void ScrollBarUserAction(HWND scrollBar, int code, int position);

// Shows or hides a window's own scroll bar (SB_VERT: WS_VSCROLL, SB_HORZ:
// WS_HSCROLL) as ShowScrollBar does: the client area gives the bar its room
// or takes it back, and the window paints again.
void ShowOwnScrollBar(HWND window, int bar, bool show);

// Sets a window's own vertical bar to show `rows` of `count` rows from
// `top`: range 0 to count - 1, the page and the position.
void SetOwnRowsScrollInfo(HWND window, int count, int rows, int top);

}  // namespace platform::user::controls
