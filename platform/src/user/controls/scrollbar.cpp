// The SCROLLBAR class and the scroll-bar functions for both the control and
// a window's own bars. A scroll bar reports a user's moves to its parent as
// WM_HSCROLL or WM_VSCROLL and leaves moving the thumb to the parent.
#include <windows.h>

#include <algorithm>

#include "../window_table.h"
#include "control_base.h"
#include "control_paint.h"
#include "scrollbar_internal.h"

namespace platform::user::controls {
namespace {

struct ScrollState : ControlState {
  // Starts with the range 0 to 100 and no page, like the bars OwnBar sets up.
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  UINT arrows = ESB_ENABLE_BOTH;
};

// The highest position the thumb can take: the page covers the rest.
int MaxPosition(const SCROLLINFO& si) {
  const int page = si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0;
  // With range 0 to 99 and page 10 the answer is 90, where the page shows 90 to 99. Page 0 and
  // page 1 both let the thumb reach nMax. A page wider than the range gives nMin, so the clamp in
  // Apply does not get its limits the wrong way round.
  return std::max(si.nMin, si.nMax - page);
}

// The range goes first, as the page is cut to it, and the position last, as its limits depend on
// both. The clamp runs whatever the mask says: at position 90, with range 0 to 99 and page 10, a
// new page of 20 alone moves the position to 80. Answers the position after the clamp.
int Apply(SCROLLINFO& si, const SCROLLINFO& in) {
  if ((in.fMask & SIF_RANGE) != 0) {
    si.nMin = in.nMin;
    // A reversed range shrinks to the single value nMin.
    si.nMax = std::max(in.nMin, in.nMax);
  }
  if ((in.fMask & SIF_PAGE) != 0) {
    const auto span = static_cast<UINT>(si.nMax - si.nMin + 1);
    si.nPage = std::min(in.nPage, span);
  }
  if ((in.fMask & SIF_POS) != 0) si.nPos = in.nPos;
  si.nPos = std::clamp(si.nPos, si.nMin, MaxPosition(si));
  return si.nPos;
}

// fMask of `out` is input: the caller sets it, and fields it does not name are left as they were.
void Copy(const SCROLLINFO& si, SCROLLINFO* out) {
  if ((out->fMask & SIF_RANGE) != 0) {
    out->nMin = si.nMin;
    out->nMax = si.nMax;
  }
  if ((out->fMask & SIF_PAGE) != 0) out->nPage = si.nPage;
  if ((out->fMask & SIF_POS) != 0) out->nPos = si.nPos;
  if ((out->fMask & SIF_TRACKPOS) != 0) out->nTrackPos = si.nTrackPos;
}

void Paint(HWND window, ScrollState& s) {
  ControlPaint paint(window, s.font, WM_CTLCOLORSCROLLBAR);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const bool vertical = (StyleOf(window) & SBS_VERT) != 0;
  DrawScrollBar(dc, paint.client(), vertical, s.info, IsWindowEnabled(window) != FALSE, paint.background());
}

LRESULT CALLBACK ScrollBarProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ScrollState& s = StateOf<ScrollState>(window);
  LRESULT common = 0;
  if (HandleCommonMessage(window, s, msg, wParam, lParam, &common)) return common;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case SBM_SETPOS: {
      // The message answers the position before the change, so it is kept before Apply overwrites
      // it.
      const int old = s.info.nPos;
      SCROLLINFO in{sizeof(in), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      Apply(s.info, in);
      if (lParam != 0) InvalidateRect(window, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return s.info.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int old = s.info.nPos;
      SCROLLINFO in{sizeof(in), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      Apply(s.info, in);
      if (msg == SBM_SETRANGEREDRAW) InvalidateRect(window, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = s.info.nMin;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = s.info.nMax;
      return 0;
    case SBM_SETSCROLLINFO: {
      const auto* in = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (in == nullptr) return 0;
      const int pos = Apply(s.info, *in);
      if (wParam != 0) InvalidateRect(window, nullptr, TRUE);
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* out = reinterpret_cast<SCROLLINFO*>(lParam);
      if (out == nullptr) return FALSE;
      Copy(s.info, out);
      return TRUE;
    }
    case SBM_ENABLE_ARROWS:
      s.arrows = static_cast<UINT>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case WM_KEYDOWN: {
      int code = -1;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT:
          // SB_LINEUP and SB_LINELEFT have the same value, as have the other pairs, so one set of
          // codes serves both directions; ScrollBarUserAction picks WM_VSCROLL or WM_HSCROLL from
          // the style.
          code = SB_LINEUP;
          break;
        case VK_DOWN:
        case VK_RIGHT:
          code = SB_LINEDOWN;
          break;
        case VK_PRIOR:
          code = SB_PAGEUP;
          break;
        case VK_NEXT:
          code = SB_PAGEDOWN;
          break;
        case VK_HOME:
          code = SB_TOP;
          break;
        case VK_END:
          code = SB_BOTTOM;
          break;
        default:
          return 0;
      }
      ScrollBarUserAction(window, code, 0);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    case WM_SETFOCUS:
      s.focused = true;
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(window, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

const SystemClassRegistrar scrollClass{
    {TEXT("ScrollBar"), ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 0, 0x0084}};

// The cbSize of the record doubles as a mark: 0 means the bar is not set up yet, and it then gets
// the default range 0 to 100. Null comes back for a bar other than SB_HORZ and SB_VERT or an
// unknown window. The pointer leads into the window's own record, so changes made through it last.
SCROLLINFO* OwnBar(HWND window, int bar) {
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  SCROLLINFO& si = w->scroll[bar];
  if (si.cbSize == 0) si = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  return &si;
}

}  // namespace

void ScrollBarUserAction(HWND scrollBar, int code, int position) {
  HWND parent = GetParent(scrollBar);
  if (parent == nullptr) return;
  const UINT msg = (StyleOf(scrollBar) & SBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
  const bool withPosition = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
  // Stored before the message goes out, because the message has only 16 bits for the position:
  // 70000 arrives as 4464. The parent can ask for the whole value with SIF_TRACKPOS while it
  // handles the message.
  if (code == SB_THUMBTRACK) StateOf<ScrollState>(scrollBar).info.nTrackPos = position;
  SendMessageW(parent, msg,
               MAKEWPARAM(static_cast<WORD>(code), withPosition ? static_cast<WORD>(position) : 0),
               reinterpret_cast<LPARAM>(scrollBar));
}

void ShowOwnScrollBar(HWND window, int bar, bool show) {
  WindowPtr w = LookupWindow(window);
  if (!w || (bar != SB_VERT && bar != SB_HORZ)) return;
  const DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // The style bit is the record of whether the bar shows. Without a change nothing is invalidated,
  // so a list can call this after each change of its entries without causing a repaint here.
  if (((w->style & flag) != 0) == show) return;
  if (show) {
    w->style |= flag;
  } else {
    w->style &= ~flag;
  }
  InvalidateRect(window, nullptr, TRUE);
}

void SetOwnRowsScrollInfo(HWND window, int count, int rows, int top) {
  // For 10 entries and 4 rows this is the range 0 to 9 with page 4, so MaxPosition gives 6, the
  // same limit ClampTop sets. No entries give 0 to 0.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(count - 1, 0),
                static_cast<UINT>(std::max(rows, 0)), top, 0};
  SetScrollInfo(window, SB_VERT, &si, FALSE);
}

}  // namespace platform::user::controls

using namespace platform::user;
using namespace platform::user::controls;

extern "C" int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (info == nullptr) return 0;
  if (bar == SB_CTL) {
    return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  }
  SCROLLINFO* si = OwnBar(window, bar);
  if (si == nullptr) return 0;
  const int pos = Apply(*si, *info);
  // The bar is part of the frame, which paints with the window.
  if (redraw && (GetWindowLongW(window, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0)
    InvalidateRect(window, nullptr, FALSE);
  return pos;
}

extern "C" BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (info == nullptr) return FALSE;
  if (bar == SB_CTL)
    return static_cast<BOOL>(SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  SCROLLINFO* si = OwnBar(window, bar);
  if (si == nullptr) return FALSE;
  Copy(*si, info);
  return TRUE;
}

extern "C" int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof(old), SIF_POS, 0, 0, 0, 0, 0};
  // SetScrollInfo answers the new position, and this function the old one, so the old is read
  // beforehand.
  if (!GetScrollInfo(window, bar, &old)) return 0;
  SCROLLINFO in{sizeof(in), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &in, redraw);
  return old.nPos;
}

extern "C" int WINAPI GetScrollPos(HWND window, int bar) {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(window, bar, &si) ? si.nPos : 0;
}

extern "C" BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO in{sizeof(in), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  // SetScrollInfo answers 0 for a failure as well as for position 0, so the bar is looked up here
  // to tell the two apart.
  if (bar != SB_CTL && OwnBar(window, bar) == nullptr) return FALSE;
  SetScrollInfo(window, bar, &in, redraw);
  return TRUE;
}

extern "C" BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  // On failure the caller's variables stay untouched; either pointer may be null.
  if (!GetScrollInfo(window, bar, &si)) return FALSE;
  if (minPos != nullptr) *minPos = si.nMin;
  if (maxPos != nullptr) *maxPos = si.nMax;
  return TRUE;
}

extern "C" BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(window, SBM_ENABLE_ARROWS, arrows, 0));
  return LookupWindow(window) != nullptr ? TRUE : FALSE;
}
