// The plain look the standard controls draw themselves with: flat 3-D
// boxes, check marks and radio dots, text in the control's font. Owner-drawn
// parts go to the parent as WM_DRAWITEM.
#pragma once

#include <windows.h>

namespace platform::user::controls {

// A DC of BeginPaint with the control's font selected and the colours its
// parent chose (WM_CTLCOLOR*); the destructor restores and ends the paint.
class ControlPaint {
 public:
  ControlPaint(HWND window, HFONT font, UINT colorMessage);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;

  HDC dc() const { return ps_.hdc; }
  HBRUSH background() const { return background_; }
  const RECT& client() const { return client_; }

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HGDIOBJ oldFont_ = nullptr;
  HBRUSH background_ = nullptr;
  RECT client_{};
};

// A raised (or, pressed, sunken) box filled with the button face.
void DrawBox(HDC dc, const RECT& r, bool pressed);
// A sunken white well (edit, list, check box square).
void DrawWell(HDC dc, const RECT& r, HBRUSH fill);
// Text in the DC's font; grey when `enabled` is false.
void DrawLabel(HDC dc, const WCHAR* text, int length, RECT r, UINT format, bool enabled);
// Sends WM_DRAWITEM for an owner-drawn part of `control` to its parent.
void SendDrawItem(HWND control, HDC dc, UINT type, UINT item, UINT action, UINT state, const RECT& r,
                  ULONG_PTR data);

}  // namespace platform::user::controls
