// Reading back what a window shows, for tests: its pixels and PNG files
// (taken after the window tree's pending paints).
#include <platform/testing_user.h>
#include <windows.h>

#include "painting_internal.h"

namespace platform::testing {

COLORREF WindowPixel(HWND window, int x, int y) {
  RECT area{};
  auto surface = platform::user::SurfaceOf(window, &area);
  if (!surface) return CLR_INVALID;
  RECT client{};
  GetClientRect(window, &client);
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return CLR_INVALID;
  // From the window's corner to its client area.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT screen{};
  GetWindowRect(window, &screen);
  return platform::gdi::ReadWindowSurfacePixel(surface, area.left + (origin.x - screen.left) + x,
                                               area.top + (origin.y - screen.top) + y);
}

bool WriteWindowPng(HWND window, const std::string& path) {
  // What the window tree still has to paint is painted first, as
  // UpdateWindow does, so the picture shows the state after the last change.
  if (HWND root = GetAncestor(window, GA_ROOT); root != nullptr) UpdateWindow(root);
  RECT area{};
  auto surface = platform::user::SurfaceOf(window, &area);
  if (!surface) return false;
  return platform::gdi::WriteWindowSurfacePng(surface, &area, path);
}

}  // namespace platform::testing
