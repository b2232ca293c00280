// Path brackets of printer DCs: BeginPath opens one, the drawing calls add
// their outlines to it in device pixels (printer_dc.cpp), EndPath closes it,
// and StrokePath, FillPath, StrokeAndFillPath or SelectClipPath use it up.
// Other DCs have no paths: they answer ERROR_NOT_SUPPORTED.
#include <windows.h>

#include "gdi_world.h"
#include "pixel_drawing.h"
#include "printer_dc.h"

namespace platform::gdi {
namespace {

// Runs `body` on a printer DC; other DCs fail with ERROR_NOT_SUPPORTED.
template <class F>
BOOL WithPrinterDc(HDC hdc, F body) {
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (!dc.printer) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    return body(w, dc);
  });
}

// True while the DC's path bracket is open; else ERROR_CAN_NOT_COMPLETE.
bool BracketOpen(const Dc& dc) {
  if (!dc.pathOpen) SetLastError(ERROR_CAN_NOT_COMPLETE);
  return dc.pathOpen;
}

void DropPath(Dc& dc) {
  dc.pathOpen = false;
  dc.pathClosed = false;
  dc.figureOpen = false;
  dc.path.clear();
}

// Takes the DC's closed path away from it; false with
// ERROR_CAN_NOT_COMPLETE while a bracket is open or when there is none.
bool TakeClosedPath(HDC hdc, engine::DevicePath* path) {
  return WithPrinterDc(hdc, [&](World&, Dc& dc) -> BOOL {
    if (dc.pathOpen || !dc.pathClosed) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    *path = std::move(dc.path);
    DropPath(dc);
    return TRUE;
  });
}

BOOL DrawClosedPath(HDC hdc, bool fill, bool stroke) {
  engine::DevicePath path;
  if (!TakeClosedPath(hdc, &path)) return FALSE;
  return path.empty() ? TRUE : PrinterDrawPath(hdc, path, fill, stroke);
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

BOOL WINAPI BeginPath(HDC hdc) {
  return WithPrinterDc(hdc, [](World&, Dc& dc) -> BOOL {
    // A new bracket drops whatever path the DC had.
    DropPath(dc);
    dc.pathOpen = true;
    return TRUE;
  });
}

BOOL WINAPI EndPath(HDC hdc) {
  return WithPrinterDc(hdc, [](World&, Dc& dc) -> BOOL {
    if (!BracketOpen(dc)) return FALSE;
    dc.pathOpen = false;
    dc.pathClosed = true;
    dc.figureOpen = false;
    return TRUE;
  });
}

BOOL WINAPI AbortPath(HDC hdc) {
  return WithPrinterDc(hdc, [](World&, Dc& dc) -> BOOL {
    DropPath(dc);
    return TRUE;
  });
}

BOOL WINAPI CloseFigure(HDC hdc) {
  return WithPrinterDc(hdc, [](World&, Dc& dc) -> BOOL {
    if (!BracketOpen(dc)) return FALSE;
    if (dc.figureOpen && !dc.path.empty()) dc.path.back().closes = true;
    dc.figureOpen = false;
    return TRUE;
  });
}

BOOL WINAPI StrokePath(HDC hdc) {
  return DrawClosedPath(hdc, false, true);
}

BOOL WINAPI FillPath(HDC hdc) {
  return DrawClosedPath(hdc, true, false);
}

BOOL WINAPI StrokeAndFillPath(HDC hdc) {
  return DrawClosedPath(hdc, true, true);
}

BOOL WINAPI SelectClipPath(HDC hdc, int iMode) {
  if (iMode < RGN_AND || iMode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::engine::DevicePath path;
  if (!TakeClosedPath(hdc, &path)) return FALSE;
  // The region is made without the world's lock: the device has its own.
  const std::vector<RECT> region = PrinterPathRegion(hdc, path);
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    CombineClip(w, dc, region, iMode);
    return TRUE;
  });
}

}  // extern "C"
