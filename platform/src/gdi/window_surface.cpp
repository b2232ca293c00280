// Window surfaces and the device contexts that draw into them.
#include "window_surface.h"

#include <algorithm>

#include "gdi_world.h"
#include "png_writer.h"

namespace platform::gdi {

namespace {

// Keeps the pixels of windows in shared surfaces and hands out device contexts that draw into
// them. A window DC holds its surface by shared pointer, and a resize changes that surface in
// place, so a DC made earlier goes on with the new size. Apart from creation, the public functions
// take the world lock before they touch pixels or the DC table, and those given a surface test it
// for null first. Reads and PNG output cut the requested area to the surface, so they never index
// outside it.
RECT CutToSurface(const Surface& s, const RECT& area) {
  RECT r{std::max(area.left, LONG{0}), std::max(area.top, LONG{0}),
         std::min(area.right, static_cast<LONG>(s.width())),
         std::min(area.bottom, static_cast<LONG>(s.height()))};
  // An area wholly outside leaves crossed edges: 150..200 on a surface 100 wide gives left 150,
  // right 100. Moving right to 150 makes the width 0 instead of -50.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Paints white every pixel outside the top-left fromX x fromY corner (all of
// them from 0, 0), every byte of each (a 32-bit row has no padding).
void FillWhite(Surface& s, int fromX, int fromY) {
  // Window surfaces are 32-bit and top-down: a row is written as bytes
  // (blue, green, red, unused), which the compiler turns into wide stores.
  const bool wide = s.bitCount() == 32 && s.topDown();
  for (int y = 0; y < s.height(); ++y) {
    // Growing from 4 x 3 to 6 x 5 paints columns 4 and 5 in rows 0 to 2, and rows 3 and 4 whole.
    const int from = y < fromY ? fromX : 0;
    if (!wide) {
      for (int x = from; x < s.width(); ++x) s.SetRaw(x, y, 0x00FFFFFF);
      continue;
    }
    BYTE* pixel = s.bits() + static_cast<std::size_t>(y) * s.stride() + static_cast<std::size_t>(from) * 4;
    for (int x = from; x < s.width(); ++x, pixel += 4) {
      pixel[0] = 0xFF;
      pixel[1] = 0xFF;
      pixel[2] = 0xFF;
      pixel[3] = 0x00;
    }
  }
}

}  // namespace

WindowSurfacePtr CreateWindowSurface(int width, int height) {
  // Painted white whole at once: no clear before it.
  auto pixels = std::make_shared<Surface>(width, height, 32, true, Surface::Start::kUnwritten);
  // The pixels start out unwritten, so this must run before anyone sees them. No lock is needed
  // because nothing else holds the surface yet.
  FillWhite(*pixels, 0, 0);
  return std::make_shared<WindowSurface>(std::move(pixels));
}

void ResizeWindowSurface(const WindowSurfacePtr& surface, int width, int height) {
  if (!surface) return;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Surface& s = *surface->pixels();
  // The old size must be read before Resize, since it tells FillWhite which pixels to leave alone.
  const int oldWidth = s.width(), oldHeight = s.height();
  s.Resize(width, height);
  FillWhite(s, oldWidth, oldHeight);
}

SIZE WindowSurfaceSize(const WindowSurfacePtr& surface) {
  if (!surface) return SIZE{0, 0};
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  return SIZE{surface->pixels()->width(), surface->pixels()->height()};
}

HDC CreateWindowSurfaceDC(const WindowSurfacePtr& surface, POINT origin, const RECT& clip,
                          const std::vector<RECT>& holes) {
  if (!surface) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  auto dc = std::make_unique<Dc>();
  dc->window = surface;
  dc->origin = origin;
  dc->windowClip = clip;
  dc->windowHoles = holes;
  // The DC gets its default objects before AddDc gives it a handle, so no caller can find it half
  // set up.
  SetDefaultObjects(w, *dc);
  return AddDc(w, std::move(dc));
}

bool ReleaseWindowSurfaceDC(HDC hdc) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  // A DC without a window surface was made elsewhere and is refused here, not destroyed.
  if (dc == nullptr || !dc->window) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  w.dcs.erase(hdc);
  return true;
}

bool IsWindowSurfaceDC(HDC hdc) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  return dc != nullptr && dc->window != nullptr;
}

COLORREF ReadWindowSurfacePixel(const WindowSurfacePtr& surface, int x, int y) {
  if (!surface) return CLR_INVALID;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  const Surface& s = *surface->pixels();
  if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return CLR_INVALID;
  return s.Pixel(x, y);
}

std::vector<COLORREF> ReadWindowSurfacePixels(const WindowSurfacePtr& surface, const RECT& area, SIZE* size) {
  std::vector<COLORREF> out;
  // Set first so that a null surface also reports an empty size.
  if (size != nullptr) *size = SIZE{0, 0};
  if (!surface) return out;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  const Surface& s = *surface->pixels();
  const RECT r = CutToSurface(s, area);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(s.Pixel(x, y));
  // Callers must index by this size, not by the area they asked for: -5..3 by 0..2 on a 10 x 10
  // surface returns 3 x 2, six pixels.
  if (size != nullptr) *size = SIZE{r.right - r.left, r.bottom - r.top};
  return out;
}

bool WriteWindowSurfacePng(const WindowSurfacePtr& surface, const RECT* area, const std::string& path) {
  if (!surface) return false;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  const Surface& s = *surface->pixels();
  const RECT r = area != nullptr ? CutToSurface(s, *area) : RECT{0, 0, s.width(), s.height()};
  // The lock is held until the file is written, so the picture cannot change halfway, but other
  // users of the world wait meanwhile.
  return WritePng(s, r, path);
}

}  // namespace platform::gdi
