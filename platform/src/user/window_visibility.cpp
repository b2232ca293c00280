// Showing, hiding, enabling and disabling windows.
#include <windows.h>

#include "thread_state.h"
#include "window_registry.h"

using namespace platform::user;

// Changes and reports the visible and disabled style bits. The two setters return the previous
// state, tell the window by message, and send nothing when the state already matches. The queries
// send no messages.
extern "C" BOOL WINAPI ShowWindow(HWND window, int cmd) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  if (show == wasVisible) return wasVisible ? TRUE : FALSE;
  SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window, so the handle is tested before the
  // style changes.
  if (!IsWindow(window)) return wasVisible ? TRUE : FALSE;
  if (show) {
    w->style |= WS_VISIBLE;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (w->parent == nullptr && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE &&
        (w->exStyle & WS_EX_NOACTIVATE) == 0) {
      SetActiveWindow(window);
    }
  } else {
    w->style &= ~WS_VISIBLE;
    WindowHidden(window);
    if (w->parent != nullptr) RedrawWindow(w->parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
  return wasVisible ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND window) {
  WindowPtr w = PeekWindow(window);
  while (w) {
    if ((w->style & WS_VISIBLE) == 0) return FALSE;
    if (w->parent == nullptr) return TRUE;
    // Each ancestor must be visible too; a parent that cannot be found ends the loop with FALSE.
    w = PeekWindow(w->parent);
  }
  return FALSE;
}

extern "C" BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessageW(window, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // WM_CANCELMODE goes out while the window still counts as enabled, WM_ENABLE only after the
    // bit has changed.
    SendMessageW(window, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    WindowDisabled(window);
    SendMessageW(window, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND window) {
  WindowPtr w = PeekWindow(window);
  return w && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}
