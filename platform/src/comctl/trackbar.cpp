// The trackbar ("msctls_trackbar32"): a position inside a range that the
// user moves with the thumb or the keys. Each move is told to the parent in
// WM_HSCROLL (WM_VSCROLL for TBS_VERT) with a TB_ code; a drag sends
// TB_THUMBTRACK for every step and, at the release, TB_THUMBPOSITION and
// TB_ENDTRACK. Messages that set the position tell nobody. It paints a
// sunken channel along its length, a raised thumb at the position and, unless
// TBS_NOTICKS, a tick mark at each of its tics on the side its style names,
// in the system colours.
#include <commctrl.h>
#include <platform/testing_comctl.h>
#include <platform/testing_user.h>
#include <windows.h>

#include <algorithm>
#include <set>

#include "../user/controls/control_paint.h"
#include "../user/window_internal.h"
#include "control_access.h"

namespace platform::comctl {
namespace {

struct Trackbar : user::WindowExtension {
  LONG minimum = 0;
  LONG maximum = 100;
  LONG position = 0;
  LONG pageSize = 20;
  LONG lineSize = 1;
  LONG ticFrequency = 1;
  std::set<LONG> tics;  // set with TBM_SETTIC
  LONG selStart = 0;
  LONG selEnd = 0;
  HWND buddies[2] = {nullptr, nullptr};  // left or above, right or below
};

Trackbar* TrackbarOf(HWND w) {
  return user::WindowExtensionAs<Trackbar>(w);
}

LONG Clamp(const Trackbar& t, LONG v) {
  return std::max(t.minimum, std::min(t.maximum, v));
}

void TellParent(HWND w, int code, LONG position) {
  HWND parent = GetParent(w);
  if (parent == nullptr) return;
  const bool vertical = (GetWindowLongW(w, GWL_STYLE) & TBS_VERT) != 0;
  const WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(position) : 0;
  SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high),
               reinterpret_cast<LPARAM>(w));
}

// A key moves the thumb and tells the parent; the key's release ends it.
void OnKey(HWND w, Trackbar& t, WPARAM key) {
  int code = -1;
  LONG to = t.position;
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      code = TB_LINEUP;
      to = t.position - t.lineSize;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      code = TB_LINEDOWN;
      to = t.position + t.lineSize;
      break;
    case VK_PRIOR:
      code = TB_PAGEUP;
      to = t.position - t.pageSize;
      break;
    case VK_NEXT:
      code = TB_PAGEDOWN;
      to = t.position + t.pageSize;
      break;
    case VK_HOME:
      code = TB_TOP;
      to = t.minimum;
      break;
    case VK_END:
      code = TB_BOTTOM;
      to = t.maximum;
      break;
    default:
      return;
  }
  t.position = Clamp(t, to);
  InvalidateRect(w, nullptr, TRUE);
  TellParent(w, code, t.position);
}

// The thumb's breadth along the channel and the channel's inset from each end.
constexpr int kThumbBreadth = 10;
constexpr int kChannelInset = kThumbBreadth / 2 + 2;
constexpr int kChannelWidth = 4;
// A tick mark's length across the bar, and the room a side with ticks keeps
// for them beside the thumb.
constexpr int kTickLength = 3;
constexpr int kTickRoom = kTickLength + 1;

// The values that carry a tick: both ends always, the tics set with
// TBM_SETTIC and, with TBS_AUTOTICKS, every ticFrequency-th value between;
// none with TBS_NOTICKS.
std::set<LONG> TicValues(HWND w, const Trackbar& t) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  if ((style & TBS_NOTICKS) != 0) return {};
  std::set<LONG> values = t.tics;
  values.insert(t.minimum);
  values.insert(t.maximum);
  if ((style & TBS_AUTOTICKS) != 0 && t.ticFrequency > 0) {
    for (LONG v = t.minimum + t.ticFrequency; v < t.maximum; v += t.ticFrequency) values.insert(v);
  }
  return values;
}

// Which sides of the channel carry ticks: below (right of a vertical bar)
// by default, above (left) with TBS_TOP, both with TBS_BOTH.
struct TickSides {
  bool before = false;
  bool after = false;
};
TickSides SidesOf(HWND w) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  if ((style & TBS_NOTICKS) != 0) return {};
  if ((style & TBS_BOTH) != 0) return {true, true};
  return (style & TBS_TOP) != 0 ? TickSides{true, false} : TickSides{false, true};
}

// The channel and, at the position, the thumb; across a vertical bar the
// same turned.
void Paint(HWND w, const Trackbar& t) {
  user::controls::ControlPaint paint(w, nullptr, WM_CTLCOLORSTATIC);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT& r = paint.client();
  FillRect(dc, &r, paint.background() != nullptr ? paint.background() : GetSysColorBrush(COLOR_3DFACE));
  const bool vertical = (GetWindowLongW(w, GWL_STYLE) & TBS_VERT) != 0;
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  const int breadth = vertical ? r.right - r.left : r.bottom - r.top;
  const int track = length - 2 * kChannelInset;
  if (track <= 0 || breadth <= 0) return;
  // The thumb and the channel keep to the band the ticks leave free.
  const TickSides sides = SidesOf(w);
  const int bandStart = sides.before ? kTickRoom : 0;
  const int bandEnd = breadth - (sides.after ? kTickRoom : 0);
  const int middle = (bandStart + bandEnd) / 2;
  const RECT channel = vertical ? RECT{middle - kChannelWidth / 2, kChannelInset, middle + kChannelWidth / 2,
                                       kChannelInset + track}
                                : RECT{kChannelInset, middle - kChannelWidth / 2, kChannelInset + track,
                                       middle + kChannelWidth / 2};
  user::controls::DrawWell(dc, channel, GetSysColorBrush(IsWindowEnabled(w) ? COLOR_WINDOW : COLOR_3DFACE));
  const LONG range = t.maximum - t.minimum;
  const int at = kChannelInset + (range > 0 ? MulDiv(track, t.position - t.minimum, range) : 0);
  const int half = kThumbBreadth / 2;
  const RECT thumb = vertical ? RECT{bandStart + 2, at - half, bandEnd - 2, at + half}
                              : RECT{at - half, bandStart + 2, at + half, bandEnd - 2};
  user::controls::DrawBox(dc, thumb, !IsWindowEnabled(w));
  // Each tick: a short line across the bar just outside the thumb's band.
  HBRUSH ink = GetSysColorBrush(IsWindowEnabled(w) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  for (LONG value : TicValues(w, t)) {
    const int tickAt = kChannelInset + (range > 0 ? MulDiv(track, value - t.minimum, range) : 0);
    for (int side = 0; side < 2; ++side) {
      if (!(side == 0 ? sides.before : sides.after)) continue;
      const int from = side == 0 ? bandStart - kTickRoom + 1 : bandEnd - 1;
      const RECT tick = vertical ? RECT{from, tickAt, from + kTickLength, tickAt + 1}
                                 : RECT{tickAt, from, tickAt + 1, from + kTickLength};
      FillRect(dc, &tick, ink);
    }
  }
}

LRESULT CALLBACK TrackbarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  Trackbar* t = TrackbarOf(w);
  if (message == WM_NCCREATE) {
    user::SetWindowExtension(w, std::make_unique<Trackbar>());
    return DefWindowProcW(w, message, wParam, lParam);
  }
  if (t == nullptr) return DefWindowProcW(w, message, wParam, lParam);
  switch (message) {
    case TBM_GETPOS:
      return t->position;
    case TBM_GETRANGEMIN:
      return t->minimum;
    case TBM_GETRANGEMAX:
      return t->maximum;
    case TBM_SETPOS:
      t->position = Clamp(*t, static_cast<LONG>(lParam));
      if (wParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case TBM_SETRANGE:
      t->minimum = static_cast<SHORT>(LOWORD(lParam));
      t->maximum = static_cast<SHORT>(HIWORD(lParam));
      t->position = Clamp(*t, t->position);
      if (wParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMIN:
      t->minimum = static_cast<LONG>(lParam);
      t->position = Clamp(*t, t->position);
      if (wParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case TBM_SETRANGEMAX:
      t->maximum = static_cast<LONG>(lParam);
      t->position = Clamp(*t, t->position);
      if (wParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      const LONG old = t->pageSize;
      t->pageSize = static_cast<LONG>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return t->pageSize;
    case TBM_SETLINESIZE: {
      const LONG old = t->lineSize;
      t->lineSize = static_cast<LONG>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return t->lineSize;
    case TBM_SETTICFREQ:
      t->ticFrequency = static_cast<LONG>(wParam);
      return 0;
    case TBM_SETTIC:
      if (static_cast<LONG>(lParam) < t->minimum || static_cast<LONG>(lParam) > t->maximum) return FALSE;
      t->tics.insert(static_cast<LONG>(lParam));
      return TRUE;
    case TBM_CLEARTICS:
      t->tics.clear();
      return 0;
    case TBM_GETNUMTICS: {
      if ((GetWindowLongW(w, GWL_STYLE) & TBS_NOTICKS) != 0) return 0;
      // The two ends always carry a tick.
      LONG n = 2 + static_cast<LONG>(t->tics.size());
      if ((GetWindowLongW(w, GWL_STYLE) & TBS_AUTOTICKS) != 0 && t->ticFrequency > 0) {
        for (LONG v = t->minimum + t->ticFrequency; v < t->maximum; v += t->ticFrequency)
          n += t->tics.count(v) ? 0 : 1;
      }
      return n;
    }
    case TBM_SETSEL:
      t->selStart = static_cast<SHORT>(LOWORD(lParam));
      t->selEnd = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case TBM_SETSELSTART:
      t->selStart = static_cast<LONG>(lParam);
      return 0;
    case TBM_SETSELEND:
      t->selEnd = static_cast<LONG>(lParam);
      return 0;
    case TBM_GETSELSTART:
      return t->selStart;
    case TBM_GETSELEND:
      return t->selEnd;
    case TBM_CLEARSEL:
      t->selStart = t->selEnd = 0;
      return 0;
    case TBM_SETBUDDY: {
      HWND& slot = t->buddies[wParam ? 0 : 1];
      HWND old = slot;
      slot = reinterpret_cast<HWND>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
      return reinterpret_cast<LRESULT>(t->buddies[wParam ? 0 : 1]);
    case WM_PAINT:
      Paint(w, *t);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      OnKey(w, *t, wParam);
      return 0;
    case WM_KEYUP:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          TellParent(w, TB_ENDTRACK, 0);
      }
      return 0;
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

const user::SystemClassRegistrar kTrackbarClass{
    user::SystemClassInfo{TRACKBAR_CLASSW, &TrackbarProc, CS_DBLCLKS, 0, 0}};

}  // namespace
}  // namespace platform::comctl

namespace platform::testing {

using platform::comctl::Trackbar;

bool DragTrackbar(HWND trackbar, const std::vector<int>& positions) {
  Trackbar* t = platform::comctl::TrackbarOf(trackbar);
  if (t == nullptr || !platform::comctl::Reachable(trackbar)) return false;
  for (int p : positions) {
    t->position = platform::comctl::Clamp(*t, p);
    InvalidateRect(trackbar, nullptr, TRUE);
    platform::comctl::TellParent(trackbar, TB_THUMBTRACK, t->position);
    if (platform::comctl::TrackbarOf(trackbar) != t) return true;  // destroyed by its parent meanwhile
  }
  platform::comctl::TellParent(trackbar, TB_THUMBPOSITION, t->position);
  if (platform::comctl::TrackbarOf(trackbar) == t) platform::comctl::TellParent(trackbar, TB_ENDTRACK, 0);
  PumpMessages();
  return true;
}

bool StepTrackbar(HWND trackbar, int code) {
  static const WPARAM keys[] = {VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, 0, 0, VK_HOME, VK_END};
  if (code < 0 || code > TB_BOTTOM || keys[code] == 0) return false;
  if (platform::comctl::TrackbarOf(trackbar) == nullptr || !platform::comctl::Reachable(trackbar)) return false;
  SendMessageW(trackbar, WM_KEYDOWN, keys[code], 1);
  SendMessageW(trackbar, WM_KEYUP, keys[code], 0xC0000001);
  PumpMessages();
  return true;
}

std::optional<TrackbarState> ReadTrackbar(HWND trackbar) {
  Trackbar* t = platform::comctl::TrackbarOf(trackbar);
  if (t == nullptr) return std::nullopt;
  return TrackbarState{t->minimum, t->maximum, t->position, t->pageSize, t->lineSize, t->ticFrequency};
}

}  // namespace platform::testing
