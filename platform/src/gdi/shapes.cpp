// Shapes with pens and brushes: lines, rectangles, ellipses, polygons, and
// the rectangle fills of user32 (FillRect, FrameRect, InvertRect).
#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi_world.h"
#include "pixel_drawing.h"
#include "raster_ops.h"
#include "system_colors.h"
#include "printer_dc.h"

namespace platform::gdi {

namespace {

// Paints device pixels with the pen or the brush through the DC's ROP2 and
// clip.
class Painter {
 public:
  Painter(World& w, Dc& dc) : w_(w), dc_(dc), target_(TargetOf(w, dc)) {
    if (target_ == nullptr) return;
    rects_ = DrawableRects(w, dc);
    mask_ = PixelMask(*target_);
    const GdiObject* pen = FindObjectOf(w, dc.state.pen, Kind::Pen);
    penVisible_ = pen != nullptr && pen->penStyle != PS_NULL;
    if (penVisible_) {
      penRaw_ = RawForColor(w, dc, *target_, pen->color);
      penWidth_ = std::max(1, pen->penWidth);
    }
  }
  bool ready() const { return target_ != nullptr; }
  bool penVisible() const { return penVisible_; }
  int penWidth() const { return penWidth_; }

  void Put(int x, int y, DWORD raw) {
    for (const RECT& r : rects_) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        target_->SetRaw(x, y, Rop2(dc_.state.rop2, raw, target_->Raw(x, y)) & mask_);
        return;
      }
    }
  }
  // A pen dot: a square of the pen's width around the point.
  void Dot(int x, int y) {
    if (!penVisible_) return;
    const int from = -(penWidth_ - 1) / 2;
    for (int dy = from; dy < from + penWidth_; ++dy)
      for (int dx = from; dx < from + penWidth_; ++dx) Put(x + dx, y + dy, penRaw_);
  }
  // A pen line from a to b, without its last point.
  void Line(POINT a, POINT b) {
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    while (x != b.x || y != b.y) {
      Dot(x, y);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
  // Brush fill of the span [x0, x1) of row y.
  void Span(int y, int x0, int x1, const BrushPixels& brush) {
    if (brush.empty()) return;
    for (int x = x0; x < x1; ++x) Put(x, y, brush.At(x, y));
  }
  BrushPixels Brush() { return BrushPixels(w_, dc_, *target_, dc_.state.brush); }

 private:
  World& w_;
  Dc& dc_;
  Surface* target_;
  std::vector<RECT> rects_;
  DWORD mask_ = 0;
  bool penVisible_ = false;
  DWORD penRaw_ = 0;
  int penWidth_ = 1;
};

// Fills a device rectangle with a brush (PATCOPY), cut to the DC.
void FillDeviceRect(World& w, Dc& dc, const RECT& r, HBRUSH brush) {
  Surface* target = TargetOf(w, dc);
  if (target == nullptr) return;
  FillRop(w, dc, r, 0xF0, BrushPixels(w, dc, *target, static_cast<HGDIOBJ>(brush)));
}

// The brush of FillRect and friends: a system colour index + 1 names that
// colour's brush.
HBRUSH RealBrush(World& w, HBRUSH brush) {
  const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
  if (value > 0 && value <= kSystemColorCount) return SystemColorBrush(w, static_cast<int>(value - 1));
  return brush;
}

}  // namespace

BOOL PolygonPixels(World& w, Dc& dc, const POINT* points, int count) {
  Painter paint(w, dc);
  if (!paint.ready()) return FALSE;
  std::vector<POINT> p;
  for (int i = 0; i < count; ++i) p.push_back(ToDevice(dc, points[i].x, points[i].y));
  // Even-odd fill over pixel centres.
  int top = p[0].y, bottom = p[0].y;
  for (const POINT& q : p) {
    top = std::min(top, static_cast<int>(q.y));
    bottom = std::max(bottom, static_cast<int>(q.y));
  }
  const BrushPixels brush = paint.Brush();
  for (int y = top; y < bottom; ++y) {
    const double cy = y + 0.5;
    std::vector<double> xs;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const POINT a = p[i], b = p[(i + 1) % p.size()];
      if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
        xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
      paint.Span(y, static_cast<int>(std::ceil(xs[i] - 0.5)), static_cast<int>(std::ceil(xs[i + 1] - 0.5)),
                 brush);
  }
  for (std::size_t i = 0; i < p.size(); ++i) paint.Line(p[i], p[(i + 1) % p.size()]);
  return TRUE;
}

BOOL EllipsePixels(World& w, Dc& dc, int left, int top, int right, int bottom) {
  Painter paint(w, dc);
  if (!paint.ready()) return FALSE;
  const RECT box = ToDevice(dc, RECT{left, top, right, bottom});
  const double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
  if (a <= 0 || b <= 0) return TRUE;
  const double cx = box.left + a, cy = box.top + b;
  auto inside = [&](int x, int y) {
    const double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
    return u * u + v * v <= 1.0;
  };
  const BrushPixels brush = paint.Brush();
  const int pen = paint.penVisible() ? paint.penWidth() : 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      if (!inside(x, y)) continue;
      // A pixel within the pen's width of the outside is outline.
      bool edge = false;
      for (int d = 1; d <= pen && !edge; ++d)
        edge = !inside(x - d, y) || !inside(x + d, y) || !inside(x, y - d) || !inside(x, y + d);
      if (edge)
        paint.Dot(x, y);
      else
        paint.Span(y, x, x + 1, brush);
    }
  }
  return TRUE;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  if (IsPrinterDc(hdc)) return PrinterRectangle(hdc, left, top, right, bottom);
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (dc.recording) {
      dc.record.push_back("Rectangle (" + std::to_string(left) + "," + std::to_string(top) + ")-(" +
                          std::to_string(right) + "," + std::to_string(bottom) +
                          ") pen=" + NameOf(w, dc.state.pen) + " brush=" + NameOf(w, dc.state.brush));
      return TRUE;
    }
    Painter paint(w, dc);
    if (!paint.ready()) return FALSE;
    const RECT r = ToDevice(dc, RECT{left, top, right, bottom});
    // Without a pen the filled area stops one pixel short on the right and
    // bottom; with one the pen draws the outermost pixels.
    const BrushPixels brush = paint.Brush();
    if (!paint.penVisible()) {
      for (int y = r.top; y < r.bottom - 1; ++y) paint.Span(y, r.left, r.right - 1, brush);
      return TRUE;
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) paint.Span(y, r.left + 1, r.right - 1, brush);
    const POINT a{r.left, r.top}, b{r.right - 1, r.top}, c{r.right - 1, r.bottom - 1},
        d{r.left, r.bottom - 1};
    paint.Line(a, b);
    paint.Line(b, c);
    paint.Line(c, d);
    paint.Line(d, a);
    return TRUE;
  });
}

// Round rectangles and Béziers are drawn on printer DCs only.
BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  if (IsPrinterDc(hdc)) return PrinterRoundRect(hdc, left, top, right, bottom, width, height);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
  // One start point and three points per curve.
  if (apt == nullptr || cpt < 4 || (cpt - 1) % 3 != 0 || cpt > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsPrinterDc(hdc)) return PrinterPolyBezier(hdc, apt, static_cast<int>(cpt), false);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) {
  // Three points per curve, from the current position.
  if (apt == nullptr || cpt < 3 || cpt % 3 != 0 || cpt > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsPrinterDc(hdc)) return PrinterPolyBezier(hdc, apt, static_cast<int>(cpt), true);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (lppt != nullptr) *lppt = dc.state.position;
    dc.state.position = POINT{x, y};
    // In a path bracket the next line begins a new figure.
    dc.figureOpen = false;
    if (dc.recording) dc.record.push_back("MoveToEx " + std::to_string(x) + "," + std::to_string(y));
    return TRUE;
  });
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  if (IsPrinterDc(hdc)) return PrinterLineTo(hdc, x, y);
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (dc.recording) {
      dc.record.push_back("LineTo " + std::to_string(x) + "," + std::to_string(y) +
                          " pen=" + NameOf(w, dc.state.pen));
    } else {
      Painter paint(w, dc);
      if (!paint.ready()) return FALSE;
      paint.Line(ToDevice(dc, dc.state.position.x, dc.state.position.y), ToDevice(dc, x, y));
    }
    dc.state.position = POINT{x, y};
    return TRUE;
  });
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  if (apt != nullptr && cpt >= 2 && IsPrinterDc(hdc)) return PrinterPolyline(hdc, apt, cpt);
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (apt == nullptr || cpt < 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (dc.recording) {
      std::string line = "Polyline";
      for (int i = 0; i < cpt; ++i) line += " " + std::to_string(apt[i].x) + "," + std::to_string(apt[i].y);
      dc.record.push_back(line + " pen=" + NameOf(w, dc.state.pen));
      return TRUE;
    }
    Painter paint(w, dc);
    if (!paint.ready()) return FALSE;
    for (int i = 0; i + 1 < cpt; ++i)
      paint.Line(ToDevice(dc, apt[i].x, apt[i].y), ToDevice(dc, apt[i + 1].x, apt[i + 1].y));
    return TRUE;
  });
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  return WithDc(hDC, 0, [&](World& w, Dc& dc) {
    if (lprc == nullptr || hbr == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const HBRUSH brush = RealBrush(w, hbr);
    if (dc.recording) {
      dc.record.push_back("FillRect (" + std::to_string(lprc->left) + "," + std::to_string(lprc->top) +
                          ")-(" + std::to_string(lprc->right) + "," + std::to_string(lprc->bottom) +
                          ") brush=" + NameOf(w, brush));
      return 1;
    }
    if (FindObjectOf(w, brush, Kind::Brush) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    FillDeviceRect(w, dc, ToDevice(dc, *lprc), brush);
    return 1;
  });
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  return WithDc(hDC, 0, [&](World& w, Dc& dc) {
    const HBRUSH brush = lprc != nullptr ? RealBrush(w, hbr) : nullptr;
    if (brush == nullptr || FindObjectOf(w, brush, Kind::Brush) == nullptr || dc.recording) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const RECT r = ToDevice(dc, *lprc);
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    FillDeviceRect(w, dc, RECT{r.left, r.top, r.right, r.top + 1}, brush);
    FillDeviceRect(w, dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush);
    FillDeviceRect(w, dc, RECT{r.left, r.top, r.left + 1, r.bottom}, brush);
    FillDeviceRect(w, dc, RECT{r.right - 1, r.top, r.right, r.bottom}, brush);
    return 1;
  });
}

BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc) {
  return WithDc(hDC, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if (lprc == nullptr || dc.recording || TargetOf(w, dc) == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    FillRop(w, dc, ToDevice(dc, *lprc), 0x55, BrushPixels(w, dc, *TargetOf(w, dc), COLORREF{0}));
    return TRUE;
  });
}

}  // extern "C"
