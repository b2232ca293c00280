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
    bounds_ = BoundsOfRects(rects_);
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
  DWORD penRaw() const { return penRaw_; }
  // The part of a device rectangle inside the clip's bounds: shapes visit
  // only that, so one far larger than its surface costs what it shows.
  RECT Visible(const RECT& r) const {
    RECT out;
    if (!IntersectRects(bounds_, r, &out)) return RECT{0, 0, 0, 0};
    return out;
  }

  void Put(int x, int y, DWORD raw) {
    for (const RECT& r : rects_) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        target_->SetRaw(x, y, Rop2(dc_.state.rop2, raw, target_->Raw(x, y)) & mask_);
        return;
      }
    }
  }
  // A pen line from a to b. A one-pixel pen steps from a to b without its
  // last point; a wider one covers what a square of its width around the
  // point covers on its way from a to b, each pixel once.
  void Line(POINT a, POINT b) {
    if (!penVisible_) return;
    if (penWidth_ > 1) {
      WideLine(a, b);
      return;
    }
    // Nothing of a line wholly outside the bounds is drawn.
    if (std::max(a.x, b.x) < bounds_.left || std::min(a.x, b.x) >= bounds_.right ||
        std::max(a.y, b.y) < bounds_.top || std::min(a.y, b.y) >= bounds_.bottom)
      return;
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    while (x != b.x || y != b.y) {
      Put(x, y, penRaw_);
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
    if (brush.empty() || y < bounds_.top || y >= bounds_.bottom) return;
    x0 = std::max<int>(x0, bounds_.left);
    x1 = std::min<int>(x1, bounds_.right);
    for (int x = x0; x < x1; ++x) Put(x, y, brush.At(x, y));
  }
  BrushPixels Brush() { return BrushPixels(w_, dc_, *target_, dc_.state.brush); }

 private:
  // The square around a centre covers rows [c + from, c + from + width); a
  // row is covered while the centre, moving from a to b, is within reach of
  // it, and the columns are those of the centres over that stretch.
  void WideLine(POINT a, POINT b) {
    const int from = -(penWidth_ - 1) / 2;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const RECT rows = Visible(RECT{bounds_.left, std::min(a.y, b.y) + from, bounds_.right,
                                   std::max(a.y, b.y) + from + penWidth_});
    for (int y = rows.top; y < rows.bottom; ++y) {
      const double low = static_cast<double>(y) - from - penWidth_ + 1, high = static_cast<double>(y) - from;
      double t0 = 0, t1 = 1;
      if (dy == 0) {
        if (a.y < low || a.y > high) continue;
      } else {
        t0 = (low - a.y) / dy;
        t1 = (high - a.y) / dy;
        if (t0 > t1) std::swap(t0, t1);
        t0 = std::max(t0, 0.0);
        t1 = std::min(t1, 1.0);
        if (t0 > t1) continue;
      }
      const double x0 = a.x + t0 * dx, x1 = a.x + t1 * dx;
      const double left = std::round(std::min(x0, x1)) + from, right = std::round(std::max(x0, x1)) + from + penWidth_;
      const int l = static_cast<int>(std::max<double>(left, bounds_.left));
      const int r = static_cast<int>(std::min<double>(right, bounds_.right));
      for (int x = l; x < r; ++x) Put(x, y, penRaw_);
    }
  }

  World& w_;
  Dc& dc_;
  Surface* target_;
  std::vector<RECT> rects_;
  RECT bounds_{0, 0, 0, 0};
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
  RECT box{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const POINT& q : p) {
    box.left = std::min(box.left, q.x);
    box.right = std::max(box.right, q.x);
    box.top = std::min(box.top, q.y);
    box.bottom = std::max(box.bottom, q.y);
  }
  const RECT rows = paint.Visible(box);
  const BrushPixels brush = paint.Brush();
  for (int y = rows.top; y < rows.bottom; ++y) {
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
  // Only the part of the box the clip lets through is visited, so a huge
  // ellipse costs what it shows.
  const RECT visible = paint.Visible(box);
  for (int y = visible.top; y < visible.bottom; ++y) {
    for (int x = visible.left; x < visible.right; ++x) {
      if (!inside(x, y)) continue;
      // A pixel within the pen's width of the outside is outline. The
      // ellipse is convex, so the pixel a pen's width away in each direction
      // decides for all those nearer.
      const bool edge = pen > 0 && (!inside(x - pen, y) || !inside(x + pen, y) || !inside(x, y - pen) ||
                                    !inside(x, y + pen));
      if (edge)
        paint.Put(x, y, paint.penRaw());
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
