// What the standard controls share: the font a control was given, the
// notifications to its parent, and a way to reach a control's state from
// its window procedure.
#pragma once

#include <windows.h>

#include <memory>

#include "../window_internal.h"

namespace platform::user::controls {

struct ControlState : WindowExtension {
  HFONT font = nullptr;
  bool focused = false;
};

// The state of `window`, made with `T()` on first use.
template <class T>
T& StateOf(HWND window) {
  if (T* state = WindowExtensionAs<T>(window)) return *state;
  auto made = std::make_unique<T>();
  T* raw = made.get();
  SetWindowExtension(window, std::move(made));
  return *raw;
}

inline DWORD StyleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

// The messages every control answers the same way: WM_SETFONT, WM_GETFONT.
// True when `msg` was one of them; `result` then holds the answer.
bool HandleCommonMessage(HWND window, ControlState& state, UINT msg, WPARAM wParam, LPARAM lParam,
                         LRESULT* result);

// Height of a list entry drawn in `font` (the system font when null).
UINT ListItemHeight(HFONT font);

// Case-insensitive comparison and prefix test as list and combo boxes match
// their entries.
int CompareNoCase(const WString& a, const WString& b);
bool StartsWithNoCase(const WString& text, const WString& prefix);

}  // namespace platform::user::controls
