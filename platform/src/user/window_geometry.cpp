// Window and client rectangles, positions and coordinate mapping.
#include <windows.h>

#include <algorithm>
#include <mutex>

#include "thread_state.h"
#include "window_internal.h"
#include "window_registry.h"

namespace platform::user {

// Derives window, client and screen coordinates from the one rectangle stored per window, which is
// relative to the screen for a top-level window and to the parent's client area for a child. Style
// bits are turned into frame insets, and ClientOriginOnScreen sums those insets up the parent
// chain for the rectangle and point-mapping calls. SetWindowPos is where the stored rectangle
// changes here, and MoveWindow goes through it. Insets are worked out afresh on each call, so no
// stored client rectangle has to be kept in step with the styles.
RECT NonClientInsets(DWORD style, DWORD exStyle) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  if ((style & WS_THICKFRAME) != 0) {
    frame = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  } else if ((style & WS_BORDER) != 0) {
    frame = GetSystemMetrics(SM_CXBORDER);
  }
  if ((exStyle & WS_EX_CLIENTEDGE) != 0) frame += GetSystemMetrics(SM_CXEDGE);
  if ((exStyle & WS_EX_STATICEDGE) != 0) frame += GetSystemMetrics(SM_CXBORDER);
  r.left = r.top = r.right = r.bottom = frame;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain non-zero
  // test would give a title bar to a window that merely has a border.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += GetSystemMetrics(SM_CYCAPTION);
  if ((style & WS_VSCROLL) != 0) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if ((style & WS_HSCROLL) != 0) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

// Only the ordinary style bits are masked by frameStyles; an edge asked for in exStyle still
// counts.
RECT NonClientInsets(const Window& w) {
  return NonClientInsets(w.style & w.frameStyles, w.exStyle);
}

void SetFrameStyles(HWND window, DWORD styles) {
  if (WindowPtr w = LookupWindow(window)) w->frameStyles = styles;
}

// Works for a child by adding each ancestor's position and insets. With a parent at (100, 50)
// whose insets are 8 left and 31 top, a frameless child at (10, 20) starts at (118, 101). The
// climb ends at a top-level window, whose rectangle is already in screen coordinates.
POINT ClientOriginOnScreen(const Window& w) {
  RECT insets = NonClientInsets(w);
  POINT p{w.rect.left + insets.left, w.rect.top + insets.top};
  HWND parent = w.parent;
  while (parent != nullptr) {
    WindowPtr pw = PeekWindow(parent);
    if (!pw) break;
    RECT pi = NonClientInsets(*pw);
    p.x += pw->rect.left + pi.left;
    p.y += pw->rect.top + pi.top;
    parent = pw->parent;
  }
  return p;
}

}  // namespace platform::user

using namespace platform::user;

extern "C" BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  WindowPtr w = LookupWindow(window);
  if (!w || rect == nullptr) return FALSE;
  POINT origin{0, 0};
  // A child's rectangle is shifted by its parent's client origin; a top-level one keeps the zero
  // offset.
  if (w->parent != nullptr) {
    WindowPtr p = PeekWindow(w->parent);
    if (p) origin = ClientOriginOnScreen(*p);
  }
  *rect = w->rect;
  OffsetRect(rect, origin.x, origin.y);
  return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  WindowPtr w = LookupWindow(window);
  if (!w || rect == nullptr) return FALSE;
  RECT insets = NonClientInsets(*w);
  rect->left = rect->top = 0;
  // Clamped because the frame can be wider than the window: a 10 pixel width with insets of 8 on
  // both sides gives 0, not -6.
  rect->right = std::max<LONG>(0, w->rect.right - w->rect.left - insets.left - insets.right);
  rect->bottom = std::max<LONG>(0, w->rect.bottom - w->rect.top - insets.top - insets.bottom);
  return TRUE;
}

// Applies a move, resize and z-order change, then tells the window. The record is held by a shared
// pointer throughout, so it stays readable even if a message handler destroys the window.
extern "C" BOOL WINAPI SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  WINDOWPOS pos{window, after, x, y, cx, cy, flags};
  // Parts the caller leaves alone are filled from the current rectangle, so the handler below sees
  // real values and the new rectangle can be built from pos in every case.
  if ((flags & SWP_NOMOVE) != 0) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if ((flags & SWP_NOSIZE) != 0) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  if ((flags & SWP_NOSENDCHANGING) == 0)
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // Done after WM_WINDOWPOSCHANGING, since the handler may have enlarged the size through the
  // pointer it was given.
  if (w->parent == nullptr) {
    pos.cx = std::min(pos.cx, GetSystemMetrics(kMetricMaxTrackX));
    pos.cy = std::min(pos.cy, GetSystemMetrics(kMetricMaxTrackY));
  }
  const RECT old = w->rect;
  w->rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  if ((flags & SWP_NOZORDER) == 0) {
    // The lock covers the list change alone and is released before the messages below are sent.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    std::vector<HWND>* list = &TheWindowRegistry().topLevel;
    if (w->parent != nullptr) list = &PeekWindow(w->parent)->children;
    // Removed first so the handle appears only once. Moving A behind C in A, B, C leaves B, C and
    // then gives B, C, A.
    list->erase(std::remove(list->begin(), list->end(), window), list->end());
    if (after == HWND_BOTTOM) {
      list->push_back(window);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      list->insert(list->begin(), window);
    } else {
      auto it = std::find(list->begin(), list->end(), after);
      // A sibling that is not in the list puts the window at the bottom.
      list->insert(it == list->end() ? list->end() : it + 1, window);
    }
  }
  const bool moved = old.left != w->rect.left || old.top != w->rect.top;
  const bool sized = old.right - old.left != w->rect.right - w->rect.left ||
                     old.bottom - old.top != w->rect.bottom - w->rect.top;
  // The surface is resized before the messages go out, so handlers that react to the new size
  // already find it in place.
  if (sized && w->surface) {
    platform::gdi::ResizeWindowSurface(w->surface, w->rect.right - w->rect.left,
                                       w->rect.bottom - w->rect.top);
  }
  SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (sized) {
    RECT client{};
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
  if (moved) SendMessageW(window, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOWNA);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
  if ((moved || sized) && (flags & SWP_NOREDRAW) == 0 && IsWindowVisible(window)) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // The parent is invalidated too, because a child that moved or shrank uncovers part of it.
    if (w->parent != nullptr) RedrawWindow(w->parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER matters here: a null `after` equals HWND_TOP and would otherwise raise the
  // window.
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

extern "C" BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  WindowPtr w = LookupWindow(window);
  if (!w || placement == nullptr) return FALSE;
  placement->flags = 0;
  // Answers from the window's own WS_VISIBLE bit, whatever the state of its parents.
  placement->showCmd = (w->style & WS_VISIBLE) != 0 ? SW_SHOWNORMAL : SW_HIDE;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = w->rect;
  return TRUE;
}

extern "C" BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  WindowPtr w = LookupWindow(window);
  if (!w || point == nullptr) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

extern "C" BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  WindowPtr w = LookupWindow(window);
  if (!w || point == nullptr) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null handle stands for the screen, with origin (0, 0). Going from a client origin of (118,
// 101) to one of (108, 81) adds (10, 20) to each point.
extern "C" int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0};
  POINT b{0, 0};
  if (from != nullptr) {
    WindowPtr w = LookupWindow(from);
    if (!w) return 0;
    a = ClientOriginOnScreen(*w);
  }
  if (to != nullptr) {
    WindowPtr w = LookupWindow(to);
    if (!w) return 0;
    b = ClientOriginOnScreen(*w);
  }
  const LONG dx = a.x - b.x;
  const LONG dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin give a valid result of 0, so the last error is cleared to
  // tell that from a failed lookup.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  RECT insets = NonClientInsets(style, exStyle);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

// The point is in the parent's client coordinates, as the children's rectangles are, so no mapping
// is needed. Hidden children count as well, and only direct children are tried, topmost first.
extern "C" HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
  WindowPtr p = LookupWindow(parent);
  if (!p) return nullptr;
  for (HWND h : ChildWindows(parent)) {
    WindowPtr c = PeekWindow(h);
    if (c && PtInRect(&c->rect, pt)) return h;
  }
  RECT client{};
  GetClientRect(parent, &client);
  return PtInRect(&client, pt) ? parent : nullptr;
}

// Finds the topmost visible top-level window under the screen point, then goes down one level at a
// time into the first visible child that contains it. A child is reached only where its parent
// also contains the point.
extern "C" HWND WINAPI WindowFromPoint(POINT pt) {
  for (HWND top : ChildWindows(nullptr)) {
    RECT r{};
    if (!IsWindowVisible(top) || !GetWindowRect(top, &r) || !PtInRect(&r, pt)) continue;
    HWND cur = top;
    for (;;) {
      HWND next = nullptr;
      for (HWND h : ChildWindows(cur)) {
        RECT cr{};
        if (IsWindowVisible(h) && GetWindowRect(h, &cr) && PtInRect(&cr, pt)) {
          next = h;
          break;
        }
      }
      if (next == nullptr) return cur;
      cur = next;
    }
  }
  return nullptr;
}
