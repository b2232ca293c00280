// Window text through WM_GETTEXT and WM_SETTEXT.
#include <windows.h>

#include <algorithm>

#include "window_registry.h"

using namespace platform::user;

// Reads, measures and replaces window text. A window of the calling thread is asked by message, so
// its procedure can supply the answer; for a window of another thread the stored text is read
// directly. Setting sends WM_SETTEXT whichever thread owns the window.
extern "C" int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int max) {
  WindowPtr w = LookupWindow(window);
  if (!w || buffer == nullptr || max <= 0) return 0;
  buffer[0] = 0;
  if (w->thread != GetCurrentThreadId()) {
    // Another thread's window: its stored text, without a message.
    const int n = std::min<int>(static_cast<int>(w->text.size()), max - 1);
    // With max 5 and the text "Window", n is 4, which leaves the last unit for the terminator.
    std::copy_n(w->text.begin(), n, buffer);
    buffer[n] = 0;
    return n;
  }
  return static_cast<int>(
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

extern "C" int WINAPI GetWindowTextLengthW(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  if (w->thread != GetCurrentThreadId()) return static_cast<int>(w->text.size());
  return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

extern "C" BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}
