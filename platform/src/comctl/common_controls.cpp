// InitCommonControls(Ex): the layer's common control classes are registered
// with the window manager from the start, so initialising checks the
// caller's record and has nothing else to do.
#include <commctrl.h>
#include <windows.h>

#include "control_access.h"

namespace platform::comctl {

bool Reachable(HWND window) {
  if (window == nullptr || !IsWindow(window)) return false;
  for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowVisible(w) || !IsWindowEnabled(w)) return false;
    if ((GetWindowLongW(w, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return true;
}

}  // namespace platform::comctl

extern "C" {

void WINAPI InitCommonControls(void) {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
