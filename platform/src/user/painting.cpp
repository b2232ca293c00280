// Painting into window surfaces: each top-level window owns the pixels of
// its rectangle; GetDC and BeginPaint of any window of the tree hand out a
// DC whose origin is that window's client area, clipped to what of it its
// ancestors show. Default erasing, control colours and a plain frame and
// caption of our own for top-level windows.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "../gdi/window_surface.h"
#include "controls/control_paint.h"
#include "dialog_state.h"
#include "painting_internal.h"
#include "thread_state.h"
#include "window_table.h"

namespace platform::user {
namespace {

// Where a window's client area lies on its top-level window's surface, and
// the part of it that the ancestors' client areas leave visible.
bool ClientOnSurface(const WindowPtr& w, POINT* origin, RECT* visible, gdi::WindowSurfacePtr* surface) {
  WindowPtr top = TopLevelOf(w);
  if (!top || !top->surface) return false;
  const POINT screen = ClientOriginOnScreen(*w);
  origin->x = screen.x - top->rect.left;
  origin->y = screen.y - top->rect.top;
  RECT client{};
  GetClientRect(w->handle, &client);
  *visible = RECT{origin->x, origin->y, origin->x + client.right, origin->y + client.bottom};
  for (WindowPtr up = w->parent != nullptr ? PeekWindow(w->parent) : nullptr; up;
       up = up->parent != nullptr ? PeekWindow(up->parent) : nullptr) {
    const POINT o = ClientOriginOnScreen(*up);
    RECT c{};
    GetClientRect(up->handle, &c);
    OffsetRect(&c, o.x - top->rect.left, o.y - top->rect.top);
    if (!IntersectRect(visible, visible, &c)) SetRectEmpty(visible);
  }
  *surface = top->surface;
  return true;
}

// The popup areas that other windows of w's tree show above it, in surface
// pixels of the top-level window.
std::vector<RECT> HolesAbove(const WindowPtr& w) {
  std::vector<RECT> holes;
  WindowPtr top = TopLevelOf(w);
  if (!top) return holes;
  std::function<void(const WindowPtr&)> walk = [&](const WindowPtr& at) {
    if (at != w && (at->style & WS_VISIBLE) != 0 && !IsRectEmpty(&at->popup)) {
      RECT hole = at->popup;
      OffsetRect(&hole, -top->rect.left, -top->rect.top);
      holes.push_back(hole);
    }
    for (HWND h : ChildWindows(at->handle))
      if (WindowPtr kid = PeekWindow(h)) walk(kid);
  };
  walk(top);
  return holes;
}

HDC ClientDc(const WindowPtr& w, const RECT* area) {
  POINT origin{};
  RECT visible{};
  gdi::WindowSurfacePtr surface;
  if (!ClientOnSurface(w, &origin, &visible, &surface)) return nullptr;
  if (area != nullptr) {
    RECT part = *area;
    OffsetRect(&part, origin.x, origin.y);
    if (!IntersectRect(&visible, &visible, &part)) SetRectEmpty(&visible);
  }
  return gdi::CreateWindowSurfaceDC(surface, origin, visible, HolesAbove(w));
}

// A window's own scroll bars in the frame's band inside `inner` (window
// coordinates), and the square where both meet.
void PaintOwnScrollBars(const WindowPtr& w, HDC dc, const RECT& inner) {
  const DWORD style = w->style & w->frameStyles;
  const bool vertical = (style & WS_VSCROLL) != 0;
  const bool horizontal = (style & WS_HSCROLL) != 0;
  if (!vertical && !horizontal) return;
  const int across = GetSystemMetrics(SM_CXVSCROLL);
  const int down = GetSystemMetrics(SM_CYHSCROLL);
  const bool enabled = (w->style & WS_DISABLED) == 0;
  const HBRUSH track = GetSysColorBrush(COLOR_SCROLLBAR);
  // A bar nobody set up yet has the default range 0-100.
  auto info = [&](int bar) {
    SCROLLINFO si = w->scroll[bar];
    if (si.cbSize == 0) si = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    return si;
  };
  if (vertical) {
    const RECT bar{inner.right - across, inner.top, inner.right, inner.bottom - (horizontal ? down : 0)};
    controls::DrawScrollBar(dc, bar, true, info(SB_VERT), enabled, track);
  }
  if (horizontal) {
    const RECT bar{inner.left, inner.bottom - down, inner.right - (vertical ? across : 0), inner.bottom};
    controls::DrawScrollBar(dc, bar, false, info(SB_HORZ), enabled, track);
  }
  if (vertical && horizontal) {
    const RECT corner{inner.right - across, inner.bottom - down, inner.right, inner.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
  }
}

// The frame of a child window: a plain border (WS_BORDER), the sunken edge
// of WS_EX_CLIENTEDGE or WS_EX_STATICEDGE, and its own scroll bars, drawn on
// the part of the window that its ancestors' client areas show.
void PaintChildFrame(const WindowPtr& w) {
  const RECT insets = NonClientInsets(*w);
  if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) return;
  WindowPtr parent = PeekWindow(w->parent);
  if (!parent) return;
  POINT parentOrigin{};
  RECT visible{};
  gdi::WindowSurfacePtr surface;
  if (!ClientOnSurface(parent, &parentOrigin, &visible, &surface)) return;
  RECT area = w->rect;
  OffsetRect(&area, parentOrigin.x, parentOrigin.y);
  if (!IntersectRect(&visible, &visible, &area)) return;
  HDC dc = gdi::CreateWindowSurfaceDC(surface, POINT{area.left, area.top}, visible, HolesAbove(w));
  if (dc == nullptr) return;
  RECT r{0, 0, area.right - area.left, area.bottom - area.top};
  if ((w->style & (WS_DLGFRAME | WS_THICKFRAME)) != 0 || (w->exStyle & WS_EX_DLGMODALFRAME) != 0) {
    const int frame = (w->style & WS_THICKFRAME) != 0 ? GetSystemMetrics(SM_CXFRAME)
                                                      : GetSystemMetrics(SM_CXDLGFRAME);
    controls::DrawBox(dc, r, false);
    InflateRect(&r, -frame, -frame);
  } else if ((w->style & w->frameStyles & WS_BORDER) != 0) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if ((w->exStyle & WS_EX_CLIENTEDGE) != 0) {
    controls::DrawSunkenEdge(dc, r);
    InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  }
  if ((w->exStyle & WS_EX_STATICEDGE) != 0) {
    controls::DrawThinSunkenEdge(dc, r);
    InflateRect(&r, -1, -1);
  }
  PaintOwnScrollBars(w, dc, r);
  gdi::ReleaseWindowSurfaceDC(dc);
}

// The close box a caption with a system menu carries at its right end: a
// raised button with a cross, two pixels in from the caption's edges.
RECT CloseBoxOf(const RECT& caption) {
  const int size = GetSystemMetrics(SM_CXSIZE) - 2;
  return RECT{caption.right - 2 - size, caption.top + 2, caption.right - 2, caption.bottom - 2};
}

void PaintCloseBox(HDC dc, const RECT& box) {
  controls::DrawBox(dc, box, false);
  // The cross: two diagonals two pixels thick, in a square a half of the
  // box's height, centred.
  const int height = box.bottom - box.top;
  const int side = std::max(3, height / 2);
  const int left = box.left + (box.right - box.left - side) / 2;
  const int top = box.top + (height - side) / 2;
  HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
  for (int i = 0; i < side; ++i) {
    const RECT down{left + i, top + i, left + i + 2, top + i + 1};
    const RECT up{left + side - 1 - i, top + i, left + side + 1 - i, top + i + 1};
    FillRect(dc, &down, ink);
    FillRect(dc, &up, ink);
  }
}

// The frame and caption of a top-level window, in the classic colours.
void PaintFrame(const WindowPtr& w) {
  if (w->parent != nullptr) {
    PaintChildFrame(w);
    return;
  }
  if (!w->surface) return;
  const RECT insets = NonClientInsets(*w);
  if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) return;
  const int width = w->rect.right - w->rect.left;
  const int height = w->rect.bottom - w->rect.top;
  HDC dc = gdi::CreateWindowSurfaceDC(w->surface, POINT{0, 0}, RECT{0, 0, width, height});
  if (dc == nullptr) return;
  const RECT all{0, 0, width, height};
  const RECT client{insets.left, insets.top, width - insets.right, height - insets.bottom};
  // The frame: everything outside the client area.
  const RECT bands[] = {{0, 0, width, client.top},
                        {0, client.bottom, width, height},
                        {0, client.top, client.left, client.bottom},
                        {client.right, client.top, width, client.bottom}};
  for (const RECT& band : bands) FillRect(dc, &band, GetSysColorBrush(COLOR_3DFACE));
  // A dialog or sizing frame stands out in a raised edge; a plain border is
  // one line.
  const DWORD frameStyle = w->style & w->frameStyles;
  if ((frameStyle & (WS_DLGFRAME | WS_THICKFRAME)) != 0 || (w->exStyle & WS_EX_DLGMODALFRAME) != 0)
    controls::DrawRaisedEdge(dc, all);
  else if ((frameStyle & WS_BORDER) != 0)
    FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const int frame = insets.left;
    RECT caption{frame, frame, width - frame, frame + GetSystemMetrics(SM_CYCAPTION) - 1};
    const bool active = GetActiveWindow() == w->handle;
    FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT text = caption;
    text.left += 4;
    if ((w->style & WS_SYSMENU) != 0) {
      const RECT box = CloseBoxOf(caption);
      PaintCloseBox(dc, box);
      text.right = box.left - 2;
    }
    DrawTextW(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
  }
  gdi::ReleaseWindowSurfaceDC(dc);
}

HDC ScreenDc() {
  static gdi::WindowSurfacePtr* desktop = new gdi::WindowSurfacePtr(
      gdi::CreateWindowSurface(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  const SIZE size = gdi::WindowSurfaceSize(*desktop);
  return gdi::CreateWindowSurfaceDC(*desktop, POINT{0, 0}, RECT{0, 0, size.cx, size.cy});
}

}  // namespace

bool EraseWithClassBrush(HWND window, HDC dc) {
  WindowPtr w = PeekWindow(window);
  if (!w || dc == nullptr) return false;
  HBRUSH brush = w->cls->background;
  if (brush == nullptr) return false;
  // A class brush below 32 names a system colour plus one.
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  if (value > 0 && value <= 31) brush = GetSysColorBrush(static_cast<int>(value) - 1);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, brush);
  return true;
}

HBRUSH DefaultControlBrush(UINT msg, HDC dc) {
  const bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  if (dc != nullptr) {
    SetTextColor(dc, GetSysColor(white ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(white ? COLOR_WINDOW : COLOR_3DFACE));
  }
  if (msg == WM_CTLCOLORSCROLLBAR) return GetSysColorBrush(COLOR_SCROLLBAR);
  return GetSysColorBrush(white ? COLOR_WINDOW : COLOR_3DFACE);
}

HBRUSH ControlColors(HWND control, UINT msg, HDC dc) {
  HWND parent = GetParent(control);
  LRESULT brush = 0;
  if (parent != nullptr)
    brush = SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  if (brush == 0) return DefaultControlBrush(msg, dc);
  return reinterpret_cast<HBRUSH>(brush);
}

void SetPopupArea(HWND window, const RECT* screenArea) {
  WindowPtr w = PeekWindow(window);
  if (!w) return;
  if (screenArea == nullptr) {
    SetRectEmpty(&w->popup);
  } else {
    w->popup = *screenArea;
  }
}

gdi::WindowSurfacePtr SurfaceOf(HWND window, RECT* area) {
  WindowPtr w = PeekWindow(window);
  if (!w) return nullptr;
  WindowPtr top = TopLevelOf(w);
  if (!top || !top->surface) return nullptr;
  if (area != nullptr) {
    RECT r{};
    GetWindowRect(window, &r);
    OffsetRect(&r, -top->rect.left, -top->rect.top);
    *area = r;
  }
  return top->surface;
}

}  // namespace platform::user

using namespace platform::user;
namespace gdi = platform::gdi;

extern "C" HDC WINAPI GetDC(HWND window) {
  if (window == nullptr) return ScreenDc();
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  return ClientDc(w, nullptr);
}

extern "C" HDC WINAPI GetWindowDC(HWND window) {
  if (window == nullptr) return ScreenDc();
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  RECT area{};
  gdi::WindowSurfacePtr surface = SurfaceOf(window, &area);
  if (!surface) return nullptr;
  return gdi::CreateWindowSurfaceDC(surface, POINT{area.left, area.top}, area);
}

extern "C" int WINAPI ReleaseDC(HWND, HDC dc) {
  return gdi::ReleaseWindowSurfaceDC(dc) ? 1 : 0;
}

extern "C" HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT ps) {
  WindowPtr w = LookupWindow(window);
  if (!w || ps == nullptr) return nullptr;
  *ps = PAINTSTRUCT{};
  PaintFrame(w);
  RECT area{};
  GetClientRect(window, &area);
  if (w->needsPaint) area = w->update;
  const bool erase = w->needsErase;
  // The update region is taken now: what is invalidated while painting
  // paints again later.
  w->needsPaint = false;
  w->needsErase = false;
  SetRectEmpty(&w->update);
  HDC dc = ClientDc(w, &area);
  if (dc == nullptr) return nullptr;
  ps->hdc = dc;
  ps->rcPaint = area;
  ps->fErase = TRUE;
  if (erase)
    ps->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
  return dc;
}

extern "C" BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (ps == nullptr) return FALSE;
  gdi::ReleaseWindowSurfaceDC(ps->hdc);
  return TRUE;
}

extern "C" HWND WINAPI WindowFromDC(HDC) {
  return nullptr;
}
