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
// The 2-pixel sunken edge of WS_EX_CLIENTEDGE along the inside of `r`.
void DrawSunkenEdge(HDC dc, const RECT& r);
// The 2-pixel raised edge of a dialog or sizing frame along the inside of `r`.
void DrawRaisedEdge(HDC dc, const RECT& r);
// The 1-pixel sunken edge of WS_EX_STATICEDGE along the inside of `r`.
void DrawThinSunkenEdge(HDC dc, const RECT& r);

// A filled triangle centred in `box`, pointing up, down, left or right.
enum class Pointing { kUp, kDown, kLeft, kRight };
void DrawArrow(HDC dc, const RECT& box, Pointing pointing, HBRUSH brush);

// Where the parts of a scroll bar lie in `r`: the arrow box at each end, the
// track between them and the thumb in it (empty when the bar has nothing to
// move: no room in its range, or the page covers it all).
struct ScrollBarParts {
  RECT first{};
  RECT last{};
  RECT track{};
  RECT thumb{};
};
ScrollBarParts LayOutScrollBar(const RECT& r, bool vertical, const SCROLLINFO& info);
// What a track in the system's scroll-bar brush is filled with: the brush is
// the button face in the classic colours, and the track shows lighter than
// the boxes, as its dithered pattern does.
HBRUSH ScrollTrackBrush();
// A scroll bar in `r`: raised arrow boxes, the track in `trackBrush` and the
// raised thumb; disabled (or with nothing to move) the arrows are grey and
// there is no thumb.
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& info, bool enabled,
                   HBRUSH trackBrush);

// Sends WM_DRAWITEM for an owner-drawn part of `control` to its parent.
void SendDrawItem(HWND control, HDC dc, UINT type, UINT item, UINT action, UINT state, const RECT& r,
                  ULONG_PTR data);

}  // namespace platform::user::controls
