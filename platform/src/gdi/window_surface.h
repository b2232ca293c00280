// Window surfaces: the pixels of a top-level window and the device contexts
// user32 hands out to paint into them (GetDC, GetWindowDC, BeginPaint of the
// window itself or of any of its children). Windows are headless, so a
// window's "screen content" is its surface: a control's pixels can be read
// back, captured with BitBlt from its DC, or written to a PNG file.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

class Surface;

// The pixels of one top-level window: 32 bits per pixel, top-down, white
// when made. Shared: a device context drawing into it keeps it alive.
class WindowSurface {
 public:
  explicit WindowSurface(std::shared_ptr<Surface> pixels) : pixels_(std::move(pixels)) {}
  const std::shared_ptr<Surface>& pixels() const { return pixels_; }

 private:
  std::shared_ptr<Surface> pixels_;
};

using WindowSurfacePtr = std::shared_ptr<WindowSurface>;

// Makes a surface of width x height pixels (a negative size counts as 0).
WindowSurfacePtr CreateWindowSurface(int width, int height);

// Changes the size of a surface: pixels inside both the old and the new size
// keep their colour, new ones are white. DCs already handed out keep drawing
// into the resized surface, clipped to it.
void ResizeWindowSurface(const WindowSurfacePtr& surface, int width, int height);

// The surface's size in pixels.
SIZE WindowSurfaceSize(const WindowSurfacePtr& surface);

// A device context that draws into the surface: logical (0, 0) is `origin`
// (surface pixels; a child's client area or a window's top-left), and nothing
// outside `clip` (surface pixels, cut to the surface) is touched. It starts
// with the defaults of a fresh DC: white brush, black pen, system font, black
// text on a white opaque background, MM_TEXT. Nothing inside `holes`
// (surface pixels: what windows above this one show) is touched either. Null
// when `surface` is null.
HDC CreateWindowSurfaceDC(const WindowSurfacePtr& surface, POINT origin, const RECT& clip,
                          const std::vector<RECT>& holes = {});

// Ends a DC made by CreateWindowSurfaceDC; its selected objects go back to
// their owners. False (ERROR_INVALID_HANDLE) for any other handle.
bool ReleaseWindowSurfaceDC(HDC dc);

// True when `dc` is a live DC made by CreateWindowSurfaceDC.
bool IsWindowSurfaceDC(HDC dc);

// One pixel as a COLORREF, CLR_INVALID outside the surface.
COLORREF ReadWindowSurfacePixel(const WindowSurfacePtr& surface, int x, int y);

// The pixels of `area` (surface pixels, cut to the surface), row by row from
// the top, as COLORREFs; `size` receives the size of the cut area.
std::vector<COLORREF> ReadWindowSurfacePixels(const WindowSurfacePtr& surface, const RECT& area, SIZE* size);

// Writes `area` of the surface (the whole surface when null) as an 8-bit RGB
// PNG file. False when the file cannot be written.
bool WriteWindowSurfacePng(const WindowSurfacePtr& surface, const RECT* area, const std::string& path);

}  // namespace platform::gdi
