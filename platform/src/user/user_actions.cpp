// What a person does to the headless desktop, for tests: clicks, typing,
// keys, list and combo picks and scroll-bar moves. A window that is hidden
// or disabled, or sits in one that is, cannot be reached and the action is
// refused.
#include <platform/testing_user.h>
#include <windows.h>

#include "controls/combobox_internal.h"
#include "controls/scrollbar_internal.h"
#include "window_internal.h"

namespace platform::testing {
namespace {

// Turns simulated user actions into window messages or calls into the control code, once the
// target proves reachable. Clicks and characters are sent directly, while key presses are posted
// and then pumped, so they go through the message queue. A handler may destroy the window, so
// actions with several steps test it again before going on. The parent walk here is needed because
// IsWindowEnabled looks at one window only, whereas IsWindowVisible already takes the parents into
// account.
bool Reachable(HWND window) {
  if (!IsWindow(window) || !IsWindowVisible(window)) return false;
  for (HWND h = window; h != nullptr; h = GetAncestor(h, GA_PARENT)) {
    if (!IsWindowEnabled(h)) return false;
  }
  return true;
}

// The client rectangle starts at 0,0, so right and bottom are its size: 101 by 21 gives the point
// 50,10.
LPARAM Middle(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return MAKELPARAM(r.right / 2, r.bottom / 2);
}

}  // namespace

bool Click(HWND window) {
  if (!Reachable(window)) return false;
  const LPARAM at = Middle(window);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (IsWindow(window)) SendMessageW(window, WM_LBUTTONUP, 0, at);
  return true;
}

// An id the dialog does not have gives a null window, which Reachable refuses.
bool ClickDlgItem(HWND dialog, int id) {
  return Click(GetDlgItem(dialog, id));
}

bool FocusControl(HWND window) {
  if (!Reachable(window)) return false;
  SetFocus(window);
  // Focus handlers may pass the focus on, so the result is what GetFocus says afterwards.
  return GetFocus() == window;
}

bool TypeText(HWND edit, const UserText& text) {
  if (!FocusControl(edit)) return false;
  for (WCHAR c : text) {
    // The previous character's handler may have hidden, disabled or destroyed the control.
    // Characters sent before that stay delivered although the answer is false.
    if (!Reachable(edit)) return false;
    SendMessageW(edit, WM_CHAR, c, 1);
  }
  return true;
}

bool PressKey(HWND window, UINT virtualKey) {
  if (!Reachable(window)) return false;
  // With Alt held the keys are system keys, which carry the context bit.
  if ((GetKeyState(VK_MENU) & 0x8000) != 0) {
    PostMessageW(window, WM_SYSKEYDOWN, virtualKey, static_cast<LPARAM>(0x20000001u));
    PostMessageW(window, WM_SYSKEYUP, virtualKey, static_cast<LPARAM>(0xE0000001u));
  } else {
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1);
    // The top two bits mark a key that was down and is now released; the low 1 is the repeat
    // count.
    PostMessageW(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
  }
  platform::user::PumpReadyMessages();
  return true;
}

bool PressKeyHolding(HWND window, std::initializer_list<UINT> held, UINT virtualKey) {
  if (!Reachable(window)) return false;
  // The held keys go down first because PressKey asks for the state of Alt to choose between
  // system and ordinary key messages.
  for (UINT key : held) platform::user::SetKeyDown(static_cast<int>(key), true);
  PressKey(window, virtualKey);
  for (UINT key : held) platform::user::SetKeyDown(static_cast<int>(key), false);
  return true;
}

bool PickListItem(HWND listBox, int index, bool doubleClick) {
  if (!Reachable(listBox)) return false;
  return platform::user::controls::ListBoxUserPick(listBox, index, doubleClick);
}

bool PickComboItem(HWND comboBox, int index) {
  if (!Reachable(comboBox)) return false;
  return platform::user::controls::ComboUserPick(comboBox, index, true);
}

bool CancelComboPick(HWND comboBox, int index) {
  if (!Reachable(comboBox)) return false;
  return platform::user::controls::ComboUserPick(comboBox, index, false);
}

bool Scroll(HWND scrollBar, int code) {
  if (!Reachable(scrollBar)) return false;
  platform::user::controls::ScrollBarUserAction(scrollBar, code, 0);
  if (IsWindow(scrollBar)) platform::user::controls::ScrollBarUserAction(scrollBar, SB_ENDSCROLL, 0);
  return true;
}

bool DragScrollThumb(HWND scrollBar, int position) {
  if (!Reachable(scrollBar)) return false;
  // A drag is a track, a final position and an end of scrolling, in that order; a window destroyed
  // on the way gets no further steps.
  platform::user::controls::ScrollBarUserAction(scrollBar, SB_THUMBTRACK, position);
  if (IsWindow(scrollBar))
    platform::user::controls::ScrollBarUserAction(scrollBar, SB_THUMBPOSITION, position);
  if (IsWindow(scrollBar)) platform::user::controls::ScrollBarUserAction(scrollBar, SB_ENDSCROLL, 0);
  return true;
}

}  // namespace platform::testing
