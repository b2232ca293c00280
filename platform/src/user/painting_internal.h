// Painting helpers of the window manager for its own classes and the other
// window classes of the layer.
#pragma once

#include <windows.h>

#include "../gdi/window_surface.h"

namespace platform::user {

// Fills the client area with the window class's background brush; false
// when the class has none.
bool EraseWithClassBrush(HWND window, HDC dc);

// The system colours and brush a control draws with when its parent does
// not choose (WM_CTLCOLOR* answered 0).
HBRUSH DefaultControlBrush(UINT msg, HDC dc);

// Asks the control's parent for its colours (WM_CTLCOLOREDIT ...), setting
// them in `dc`, and answers the background brush.
HBRUSH ControlColors(HWND control, UINT msg, HDC dc);

// Marks screen pixels that `window` shows above every other window of its
// tree, as the popup of a combo box's open list does; DCs of the other
// windows leave them alone. Null clears the mark.
void SetPopupArea(HWND window, const RECT* screenArea);

// The surface that shows `window` and, in `area`, the window's rectangle on it.
gdi::WindowSurfacePtr SurfaceOf(HWND window, RECT* area);

}  // namespace platform::user
