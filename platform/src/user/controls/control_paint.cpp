// The plain look of the standard controls.
#include "control_paint.h"

#include <algorithm>

#include "../painting_internal.h"

namespace platform::user::controls {
namespace {

// Lines of one pixel in system colours along the top and left (`topLeft`)
// and the bottom and right (`bottomRight`) of `r`.
void DrawEdgePair(HDC dc, const RECT& r, int topLeft, int bottomRight) {
  const HBRUSH light = GetSysColorBrush(topLeft);
  const HBRUSH dark = GetSysColorBrush(bottomRight);
  // The top and left lines stop one pixel short, so the top right and bottom left corners belong
  // to the `bottomRight` colour. The far edges are exclusive, as in every RECT passed to FillRect.
  const RECT top{r.left, r.top, r.right - 1, r.top + 1};
  const RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
  const RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  const RECT right{r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &top, light);
  FillRect(dc, &left, light);
  FillRect(dc, &bottom, dark);
  FillRect(dc, &right, dark);
}

}  // namespace

// The font goes into the DC before ControlColors gets it, so the colours are asked for with the DC
// already set up for the control's text. Without a DC the constructor stops early, leaving the
// background null; callers must test dc() before drawing.
ControlPaint::ControlPaint(HWND window, HFONT font, UINT colorMessage) : window_(window) {
  BeginPaint(window, &ps_);
  GetClientRect(window, &client_);
  if (ps_.hdc == nullptr) return;
  oldFont_ =
      SelectObject(ps_.hdc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  background_ = ControlColors(window, colorMessage, ps_.hdc);
}

ControlPaint::~ControlPaint() {
  // The font is put back before EndPaint, which ends the use of the DC. EndPaint itself runs even
  // when there was no DC, to pair with BeginPaint.
  if (ps_.hdc != nullptr) SelectObject(ps_.hdc, oldFont_);
  EndPaint(window_, &ps_);
}

// Pressing only swaps the two edge colours; the face stays the same, so the box seems to sink
// without changing size.
void DrawBox(HDC dc, const RECT& r, bool pressed) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  DrawEdgePair(dc, r, pressed ? COLOR_3DDKSHADOW : COLOR_3DHIGHLIGHT, pressed ? COLOR_3DHIGHLIGHT : COLOR_3DDKSHADOW);
}

void DrawWell(HDC dc, const RECT& r, HBRUSH fill) {
  FillRect(dc, &r, fill);
  FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
}

// Two rings, the second inset by one pixel on every side. Both have their darker colour at the top
// left, which makes the area look lowered; DrawRaisedEdge reverses the shading.
void DrawSunkenEdge(HDC dc, const RECT& r) {
  DrawEdgePair(dc, r, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
  const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  DrawEdgePair(dc, inner, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

void DrawRaisedEdge(HDC dc, const RECT& r) {
  DrawEdgePair(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  DrawEdgePair(dc, inner, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
}

void DrawThinSunkenEdge(HDC dc, const RECT& r) {
  DrawEdgePair(dc, r, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
}

// Draws the triangle as one-pixel strips, strip `i` being 2 * i + 1 pixels long and centred on the
// middle. In a 16 by 16 box pointing up, min(8, 14) / 2 + 1 gives 5 rows, from y 6 to 10, with a
// base 9 pixels long.
void DrawArrow(HDC dc, const RECT& box, Pointing pointing, HBRUSH brush) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  const bool vertical = pointing == Pointing::kUp || pointing == Pointing::kDown;
  // Rows of the triangle, its tip row one pixel long.
  const int rows =
      std::max(1, std::min(vertical ? width / 2 : height / 2, vertical ? height - 2 : width - 2) / 2 + 1);
  const int cx = box.left + width / 2;
  const int cy = box.top + height / 2;
  for (int i = 0; i < rows; ++i) {
    RECT row{};
    switch (pointing) {
      case Pointing::kUp:
        row = RECT{cx - i, cy - rows / 2 + i, cx + i + 1, cy - rows / 2 + i + 1};
        break;
      case Pointing::kDown:
        row = RECT{cx - i, cy + rows / 2 - i, cx + i + 1, cy + rows / 2 - i + 1};
        break;
      case Pointing::kLeft:
        row = RECT{cx - rows / 2 + i, cy - i, cx - rows / 2 + i + 1, cy + i + 1};
        break;
      case Pointing::kRight:
        row = RECT{cx + rows / 2 - i, cy - i, cx + rows / 2 - i + 1, cy + i + 1};
        break;
    }
    FillRect(dc, &row, brush);
  }
}

// Works for both directions by computing in length and breadth. With a 16 by 200 vertical bar,
// range 0 to 99, page 10 and position 45, the arrows take 16 each, the track 168 and the thumb 17;
// the thumb starts 76 into the track, at y 92.
ScrollBarParts LayOutScrollBar(const RECT& r, bool vertical, const SCROLLINFO& info) {
  ScrollBarParts parts;
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  const int breadth = vertical ? r.right - r.left : r.bottom - r.top;
  if (length <= 0 || breadth <= 0) return parts;
  // Square arrow boxes, shrinking when the bar is shorter than two of them.
  const int arrow = std::min(breadth, length / 2);
  if (vertical) {
    parts.first = RECT{r.left, r.top, r.right, r.top + arrow};
    parts.last = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
    parts.track = RECT{r.left, r.top + arrow, r.right, r.bottom - arrow};
  } else {
    parts.first = RECT{r.left, r.top, r.left + arrow, r.bottom};
    parts.last = RECT{r.right - arrow, r.top, r.right, r.bottom};
    parts.track = RECT{r.left + arrow, r.top, r.right - arrow, r.bottom};
  }
  const int track = length - 2 * arrow;
  // Both ends of the range count, so 0 to 99 spans 100 positions.
  const int span = info.nMax - info.nMin + 1;
  const int page = info.nPage > 0 ? static_cast<int>(info.nPage) : 0;
  // The highest position the thumb can take: the page covers the rest.
  const int room = std::max(info.nMin, info.nMax - std::max(page - 1, 0)) - info.nMin;
  // Returning here leaves the thumb empty but the arrows and track laid out; DrawScrollBar takes
  // the empty thumb as nothing to move.
  if (track <= 0 || span <= 0 || room <= 0) return parts;
  int thumb = page > 0 ? MulDiv(track, page, span) : breadth;
  // The lower bound is itself held to the track length, because std::clamp needs its low bound not
  // to exceed the high one. On a 5-pixel track the thumb fills all 5.
  thumb = std::clamp(thumb, std::min(8, track), track);
  // Only the track left over by the thumb is shared out, so the highest position puts the thumb
  // exactly against the last arrow. A position outside the range is pulled to the nearest end.
  const int offset = MulDiv(track - thumb, std::clamp(info.nPos - info.nMin, 0, room), room);
  parts.thumb = vertical ? RECT{r.left, parts.track.top + offset, r.right, parts.track.top + offset + thumb}
                         : RECT{parts.track.left + offset, r.top, parts.track.left + offset + thumb, r.bottom};
  return parts;
}

HBRUSH ScrollTrackBrush() {
  return GetSysColorBrush(COLOR_3DLIGHT);
}

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& info, bool enabled,
                   HBRUSH trackBrush) {
  const ScrollBarParts parts = LayOutScrollBar(r, vertical, info);
  // Comparing handles is enough, since GetSysColorBrush hands out the system's own cached brush
  // for a colour. Such a brush must not be deleted.
  if (trackBrush == GetSysColorBrush(COLOR_SCROLLBAR)) trackBrush = ScrollTrackBrush();
  FillRect(dc, &parts.track, trackBrush);
  const bool movable = enabled && !IsRectEmpty(&parts.thumb);
  const HBRUSH ink = GetSysColorBrush(movable ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  DrawBox(dc, parts.first, false);
  DrawBox(dc, parts.last, false);
  DrawArrow(dc, parts.first, vertical ? Pointing::kUp : Pointing::kLeft, ink);
  DrawArrow(dc, parts.last, vertical ? Pointing::kDown : Pointing::kRight, ink);
  if (movable) DrawBox(dc, parts.thumb, false);
}

// `r` is a copy, so anything DrawTextW does to it stays here. The text colour is touched only for
// a disabled label; otherwise the one already in the DC, such as the parent's choice, is used.
void DrawLabel(HDC dc, const WCHAR* text, int length, RECT r, UINT format, bool enabled) {
  if (text == nullptr || length <= 0) return;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = 0;
  if (!enabled) oldColor = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text, length, &r, format);
  if (!enabled) SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

// The item structure lives on the stack, which works because SendMessageW returns only after the
// parent has handled it. A control without a parent draws nothing.
void SendDrawItem(HWND control, HDC dc, UINT type, UINT item, UINT action, UINT state, const RECT& r,
                  ULONG_PTR data) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  DRAWITEMSTRUCT di{};
  di.CtlType = type;
  di.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  di.itemID = item;
  di.itemAction = action;
  di.itemState = state | (IsWindowEnabled(control) ? 0 : ODS_DISABLED);
  di.hwndItem = control;
  di.hDC = dc;
  di.rcItem = r;
  di.itemData = data;
  // The parent may select its own objects or change colours in the DC; restoring the saved state
  // keeps that from leaking into the next item or the rest of the paint.
  const int saved = SaveDC(dc);
  SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
  RestoreDC(dc, saved);
}

}  // namespace platform::user::controls
