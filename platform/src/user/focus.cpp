// Keyboard focus, the active window and mouse capture of each thread, and
// what a modal window does to them when it opens and closes.
#include <windows.h>

#include <algorithm>

#include "thread_state.h"
#include "window_internal.h"
#include "window_table.h"

namespace platform::user {
namespace {

bool InSubtree(HWND root, HWND h) {
  return h != nullptr && (h == root || IsChild(root, h));
}

// Windows refuses the focus to a window that is, or sits in, a disabled window.
bool CanTakeFocus(HWND window) {
  WindowPtr w = PeekWindow(window);
  while (w) {
    if ((w->style & WS_DISABLED) != 0) return false;
    if (w->parent == nullptr) return true;
    w = PeekWindow(w->parent);
  }
  return false;
}

void Activate(HWND window) {
  ThreadUi& ui = CurrentThreadUi();
  const HWND old = ui.active;
  if (old == window) return;
  if (old != nullptr && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
  }
  ui.active = window;
  if (window != nullptr) {
    SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  }
}

// The window that takes over activation when `leaving` goes: its owner when
// that can take it.
HWND Successor(HWND leaving) {
  WindowPtr w = PeekWindow(leaving);
  if (!w || w->owner == nullptr) return nullptr;
  WindowPtr o = PeekWindow(w->owner);
  if (!o || o->destroying || (o->style & WS_VISIBLE) == 0 || (o->style & WS_DISABLED) != 0) return nullptr;
  return o->handle;
}

}  // namespace

void WindowGoingAway(HWND window) {
  ThreadUi& ui = CurrentThreadUi();
  if (InSubtree(window, ui.focus)) {
    const HWND old = ui.focus;
    ui.focus = nullptr;
    SendMessageW(old, WM_KILLFOCUS, 0, 0);
  }
  if (InSubtree(window, ui.capture)) ui.capture = nullptr;
  if (ui.active == window) {
    const HWND next = Successor(window);
    ui.active = nullptr;
    if (next != nullptr) Activate(next);
  }
}

void WindowHidden(HWND window) {
  ThreadUi& ui = CurrentThreadUi();
  if (InSubtree(window, ui.focus)) {
    WindowPtr w = PeekWindow(window);
    SetFocus(w && w->parent != nullptr ? w->parent : nullptr);
  }
  if (ui.active == window) {
    const HWND next = Successor(window);
    if (next != nullptr) {
      Activate(next);
    } else {
      Activate(nullptr);
    }
  }
}

void WindowDisabled(HWND window) {
  ThreadUi& ui = CurrentThreadUi();
  if (ui.focus == window) SetFocus(nullptr);
  if (ui.capture == window) ui.capture = nullptr;
}

ModalFrame EnterModal(HWND owner) {
  ModalFrame frame;
  // An owner on another thread (or a handle that is no window) is left as it is.
  WindowPtr w = PeekWindow(owner);
  frame.owner = w && w->thread == GetCurrentThreadId() ? owner : nullptr;
  frame.previousFocus = GetFocus();
  if (frame.previousFocus != nullptr) SetFocus(nullptr);
  if (frame.owner != nullptr) frame.ownerWasEnabled = EnableWindow(frame.owner, FALSE) == FALSE;
  return frame;
}

void LeaveModal(const ModalFrame& frame) {
  if (frame.owner != nullptr && frame.ownerWasEnabled && IsWindow(frame.owner))
    EnableWindow(frame.owner, TRUE);
  if (frame.previousFocus != nullptr && IsWindow(frame.previousFocus)) SetFocus(frame.previousFocus);
}

}  // namespace platform::user

using namespace platform::user;

namespace {
thread_local BYTE keyState[256];
}

extern "C" HWND WINAPI SetFocus(HWND window) {
  ThreadUi& ui = CurrentThreadUi();
  const HWND old = ui.focus;
  if (window == nullptr) {
    if (old != nullptr) {
      ui.focus = nullptr;
      SendMessageW(old, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  if (!CheckWindowThread(window, "SetFocus on a window of another thread")) return nullptr;
  if (!CanTakeFocus(window)) return nullptr;
  if (window == old) return old;
  WindowPtr top = TopLevelOf(w);
  if (top && ui.active != top->handle) {
    Activate(top->handle);
    // Activation may already have placed the focus.
    if (ui.focus == window) return old;
  }
  const HWND previous = ui.focus;
  if (previous != nullptr) {
    // The window losing the focus already sees where it goes: GetFocus
    // answers the new window while WM_KILLFOCUS (and the notifications it
    // sends, such as EN_KILLFOCUS) is handled.
    ui.focus = window;
    SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  }
  if (!IsWindow(window)) {
    if (ui.focus == window) ui.focus = nullptr;
    return previous;
  }
  ui.focus = window;
  SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

extern "C" HWND WINAPI GetFocus(void) {
  return CurrentThreadUi().focus;
}

extern "C" HWND WINAPI SetActiveWindow(HWND window) {
  ThreadUi& ui = CurrentThreadUi();
  const HWND old = ui.active;
  if (window != nullptr) {
    WindowPtr w = LookupWindow(window);
    if (!w) return nullptr;
    window = TopLevelOf(w)->handle;
  }
  Activate(window);
  return old;
}

extern "C" HWND WINAPI GetActiveWindow(void) {
  return CurrentThreadUi().active;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  SetActiveWindow(window);
  return TRUE;
}

extern "C" HWND WINAPI GetForegroundWindow(void) {
  return CurrentThreadUi().active;
}

extern "C" BOOL WINAPI BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

extern "C" HWND WINAPI SetCapture(HWND window) {
  ThreadUi& ui = CurrentThreadUi();
  const HWND old = ui.capture;
  ui.capture = window;
  if (old != nullptr && old != window)
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

extern "C" HWND WINAPI GetCapture(void) {
  return CurrentThreadUi().capture;
}

extern "C" BOOL WINAPI ReleaseCapture(void) {
  ThreadUi& ui = CurrentThreadUi();
  const HWND old = ui.capture;
  ui.capture = nullptr;
  if (old != nullptr) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

extern "C" SHORT WINAPI GetKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  return (keyState[key] & 0x80) != 0 ? static_cast<SHORT>(0x8000u | 1u) : 0;
}

extern "C" SHORT WINAPI GetAsyncKeyState(int key) {
  return GetKeyState(key);
}

namespace platform::user {
// The helpers hold a key down (shift for a capital, control for a shortcut).
void SetKeyDown(int key, bool down) {
  if (key >= 0 && key <= 255) keyState[key] = down ? 0x80 : 0;
}
}  // namespace platform::user
