// The update region of each window (kept as one rectangle in client
// coordinates) and what invalidates and validates it. WM_PAINT is made from
// it when the queue is read.
#include <windows.h>

#include "thread_state.h"
#include "window_table.h"

namespace platform::user {
namespace {

void AddUpdate(const WindowPtr& w, const RECT* area, bool erase) {
  RECT client{};
  GetClientRect(w->handle, &client);
  RECT part = client;
  if (area != nullptr && !IntersectRect(&part, area, &client)) return;
  if (IsRectEmpty(&part)) return;
  if (w->needsPaint) {
    UnionRect(&w->update, &w->update, &part);
  } else {
    w->update = part;
    w->needsPaint = true;
  }
  if (erase) w->needsErase = true;
}

void Invalidate(const WindowPtr& w, const RECT* area, bool erase, bool allChildren) {
  AddUpdate(w, area, erase);
  // Children are painted with the parent unless it clips them away.
  if (!allChildren && (w->style & WS_CLIPCHILDREN) != 0) return;
  for (HWND h : ChildWindows(w->handle)) {
    WindowPtr c = PeekWindow(h);
    if (!c) continue;
    if (area == nullptr) {
      Invalidate(c, nullptr, erase, allChildren);
      continue;
    }
    RECT inChild{};
    if (!IntersectRect(&inChild, area, &c->rect)) continue;
    RECT insets = NonClientInsets(*c);
    OffsetRect(&inChild, -(c->rect.left + insets.left), -(c->rect.top + insets.top));
    // The child's frame is painted with its client area: an area that
    // touches only the frame repaints the whole child.
    RECT client{};
    GetClientRect(c->handle, &client);
    RECT inClient{};
    if (!IntersectRect(&inClient, &inChild, &client)) {
      Invalidate(c, nullptr, erase, allChildren);
      continue;
    }
    Invalidate(c, &inChild, erase, allChildren);
  }
}

void Validate(const WindowPtr& w, const RECT* area, bool children) {
  if (area == nullptr) {
    w->needsPaint = false;
    w->needsErase = false;
    SetRectEmpty(&w->update);
  } else if (w->needsPaint) {
    // One rectangle cannot keep a hole: only a cover of the whole update
    // rectangle validates it.
    RECT both{};
    UnionRect(&both, area, &w->update);
    if (EqualRect(&both, area)) {
      w->needsPaint = false;
      w->needsErase = false;
      SetRectEmpty(&w->update);
    }
  }
  if (!children) return;
  for (HWND h : ChildWindows(w->handle)) {
    if (WindowPtr c = PeekWindow(h)) Validate(c, nullptr, true);
  }
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

extern "C" BOOL WINAPI RedrawWindow(HWND window, const RECT* area, HRGN, UINT flags) {
  if (window == nullptr) {
    for (HWND top : ChildWindows(nullptr)) RedrawWindow(top, area, nullptr, flags);
    return TRUE;
  }
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  const bool children = (flags & RDW_ALLCHILDREN) != 0;
  if ((flags & RDW_INVALIDATE) != 0) {
    if ((flags & RDW_NOCHILDREN) != 0) {
      AddUpdate(w, area, (flags & RDW_ERASE) != 0);
    } else {
      Invalidate(w, area, (flags & RDW_ERASE) != 0, children);
    }
  }
  if ((flags & RDW_VALIDATE) != 0) Validate(w, area, children);
  if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) != 0) UpdateWindow(window);
  return TRUE;
}

extern "C" BOOL WINAPI InvalidateRect(HWND window, const RECT* area, BOOL erase) {
  return RedrawWindow(window, area, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

extern "C" BOOL WINAPI ValidateRect(HWND window, const RECT* area) {
  return RedrawWindow(window, area, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

extern "C" BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  if (rect != nullptr) {
    if (w->needsPaint) {
      *rect = w->update;
    } else {
      SetRectEmpty(rect);
    }
  }
  return w->needsPaint ? TRUE : FALSE;
}

extern "C" BOOL WINAPI UpdateWindow(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  // Paints the window, then its children, at once rather than through the queue.
  if (w->needsPaint && IsWindowVisible(window)) SendMessageW(window, WM_PAINT, 0, 0);
  if (w->needsPaint) Validate(w, nullptr, false);
  for (HWND h : ChildWindows(window)) UpdateWindow(h);
  return TRUE;
}
