// A user's move of a scroll bar control, for the layer's user-action helpers
// and the control's own keyboard handling.
#pragma once

#include <windows.h>

namespace platform::user::controls {

// Tells the scroll bar's parent of one move: WM_HSCROLL or WM_VSCROLL with
// `code` and, for the thumb codes, `position`.
void ScrollBarUserAction(HWND scrollBar, int code, int position);

}  // namespace platform::user::controls
