// Whether a static's text shows whole in its control: in the control's own
// font, wrapped at its width where it is tall enough for more lines.
#pragma once

#include <windows.h>

#include <platform/testing_user.h>

namespace text_fit {

// TRUE for a left-aligned text static whose text needs no more height than
// it has; other controls and empty texts count as fitting.
inline bool StaticTextFits(HWND control) {
  const auto text = platform::testing::WindowText(control);
  const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
  WCHAR kind[16] = {};
  GetClassNameW(control, kind, 16);
  if (text.empty() || lstrcmpiW(kind, TEXT("Static")) != 0 || (style & SS_TYPEMASK) != SS_LEFT) return true;
  RECT client{};
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT needed{0, 0, client.right, 0};
  DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return needed.bottom <= client.bottom;
}

// TRUE for a button whose caption shows whole in one line: a push button's
// between its edges, a check box's or radio button's beside its box (the
// box and its gap take 16 pixels). Blanks that push a caption out of sight
// on purpose, group boxes and empty captions count as fitting.
inline bool ButtonTextFits(HWND control) {
  const auto text = platform::testing::WindowText(control);
  WCHAR kind[16] = {};
  GetClassNameW(control, kind, 16);
  const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  if (text.empty() || text[0] == u' ' || lstrcmpiW(kind, TEXT("Button")) != 0 || type == BS_GROUPBOX) return true;
  const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  RECT client{};
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT needed{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return needed.right + (push ? 6 : 16) <= client.right;
}

}  // namespace text_fit
