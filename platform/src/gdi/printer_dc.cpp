// Printer device contexts: CreateDCW / CreateICW for a spooler printer, the
// document calls, and the drawing and query calls of a printer DC mapped to
// device coordinates (MM_TEXT, the metric and English modes, the scaling
// modes with their extents) and device colours, then handed to the DC's
// printer device. The world's lock is held only while the DC's state is
// read; the drivers run without it, under the device's own lock.
#include "printer_dc.h"

#include <platform/testing_gdi.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "../failure_injection.h"
#include "../gdi_engine/printer_device.h"
#include "dib_format.h"
#include "font_catalogue.h"
#include "pixel_drawing.h"
#include "raster_ops.h"

namespace platform::gdi {
namespace {

using engine::PrinterDevice;

// The longest document name, output file or data type StartDocW reads.
constexpr std::size_t kMaxDocText = 32767;

// A drawing call's view of its DC: the device and the state to draw with.
struct Call {
  std::shared_ptr<PrinterDevice> device;
  DcState state;
  engine::DrawStyle style;
  bool inPath = false;  // a path bracket is open: shapes go into the path
};

LONG Scale(LONG value, LONG numerator, LONG denominator) {
  return std::abs(MulDiv(value, numerator, denominator));
}

POINTL Map(const DcState& s, int x, int y) {
  return POINTL{MulDiv(x - s.windowOrigin.x, s.viewportExtent.cx, s.windowExtent.cx) + s.viewportOrigin.x,
                MulDiv(y - s.windowOrigin.y, s.viewportExtent.cy, s.windowExtent.cy) + s.viewportOrigin.y};
}

RECTL MapRect(const DcState& s, const RECT& r) {
  const POINTL a = Map(s, r.left, r.top), b = Map(s, r.right, r.bottom);
  return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Reads the DC's state for a drawing call; `more` runs under the same lock.
bool Take(HDC hdc, Call* call, const std::function<bool(World&, Dc&)>& more = nullptr) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  if (dc == nullptr || !dc->printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  call->device = dc->printer;
  call->state = dc->state;
  call->inPath = dc->pathOpen;
  const DcState& s = dc->state;
  engine::DrawStyle& style = call->style;
  if (const GdiObject* pen = FindObjectOf(w, s.pen, Kind::Pen); pen != nullptr) {
    style.pen = pen->penStyle != PS_NULL;
    style.penColor = ResolveColor(w, *dc, pen->color);
    style.penWidth = Scale(pen->penWidth, s.viewportExtent.cx, s.windowExtent.cx);
  }
  if (const GdiObject* brush = FindObjectOf(w, s.brush, Kind::Brush); brush != nullptr) {
    style.fill = brush->brush.lbStyle != BS_NULL;
    style.fillColor = ResolveColor(w, *dc, brush->brush.lbColor);
    if (style.fill && brush->brush.lbStyle != BS_SOLID) {
      // Hatches and patterns as one tile in colours, as a 32-bit bitmap
      // would show them (a monochrome pattern in the DC's text and
      // background colours, a hatch over the background colour).
      Surface probe(1, 1, 32, true);
      const BrushPixels pixels(w, *dc, probe, s.brush);
      auto tile = std::make_shared<engine::Picture>();
      tile->width = pixels.width();
      tile->height = pixels.height();
      for (int y = 0; y < tile->height; ++y) {
        for (int x = 0; x < tile->width; ++x) {
          const COLORREF c = probe.ColorOf(pixels.TileAt(x, y));
          tile->pixels.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
      }
      if (tile->width > 0 && tile->height > 0) style.fillTile = tile;
      if (brush->brush.lbStyle == BS_HATCHED) style.hatch = static_cast<ULONG>(std::min<ULONG_PTR>(brush->brush.lbHatch, HS_DIAGCROSS));
      style.brushOrigin = POINTL{s.brushOrigin.x, s.brushOrigin.y};
    }
  }
  style.mix = static_cast<MIX>(s.rop2 | (s.rop2 << 8));
  style.clipped = s.clipped;
  for (const RECT& r : s.clip) style.clip.push_back(RECTL{r.left, r.top, r.right, r.bottom});
  return more ? more(w, *dc) : true;
}

std::shared_ptr<PrinterDevice> DeviceOf(HDC hdc) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  if (dc == nullptr || !dc->printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc->printer;
}

// A caller's text of at most kMaxDocText characters; false when it runs
// into memory that cannot be read before its terminator.
bool ReadBoundedText(LPCWSTR text, std::basic_string<WCHAR>* out) {
  out->clear();
  if (text == nullptr) return true;
  for (std::size_t i = 0; i <= kMaxDocText; ++i) {
    if (IsBadReadPtr(text + i, sizeof(WCHAR))) return false;
    if (text[i] == 0) return true;
    out->push_back(text[i]);
  }
  return false;
}

// How many bytes from `p` (at most `upTo`) can be read.
std::size_t ReadableLength(const void* p, std::size_t upTo) {
  if (!IsBadReadPtr(p, upTo)) return upTo;
  std::size_t good = 0, bad = upTo;
  while (bad - good > 1) {
    const std::size_t mid = good + (bad - good) / 2;
    (IsBadReadPtr(p, mid) ? bad : good) = mid;
  }
  return good;
}

HDC CreatePrinterDc(LPCWSTR device, const DEVMODEW* devmode, bool infoContext) {
  if (device == nullptr || device[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (devmode != nullptr && engine::CopyCheckedDevMode(devmode).empty()) return nullptr;
  std::basic_string<WCHAR> name;
  if (!ReadBoundedText(device, &name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<PrinterDevice> printer = PrinterDevice::Create(name, devmode, infoContext);
  if (!printer) return nullptr;
  HDC hdc = nullptr;
  {
    World& w = TheWorld();
    WorldLock guard(w.mutex);
    auto dc = std::make_unique<Dc>();
    dc->printer = printer;
    SetDefaultObjects(w, *dc);
    hdc = AddDc(w, std::move(dc));
  }
  printer->Created(hdc);
  return hdc;
}

// How far a quarter arc's Bézier control points lie along the tangents, in
// radii, so that the curve keeps close to the circle.
constexpr double kArcKappa = 0.5522847498;

POINTL ArcPoint(double cx, double cy, double rx, double ry, double ux, double uy) {
  return POINTL{static_cast<LONG>(std::lround(cx + ux * rx)), static_cast<LONG>(std::lround(cy + uy * ry))};
}

// The three points of one quarter arc around (cx, cy) from the unit
// direction (ax, ay) to (bx, by).
void AddQuarterArc(std::vector<POINTL>* out, double cx, double cy, double rx, double ry, double ax, double ay,
                   double bx, double by) {
  out->push_back(ArcPoint(cx, cy, rx, ry, ax + kArcKappa * bx, ay + kArcKappa * by));
  out->push_back(ArcPoint(cx, cy, rx, ry, bx + kArcKappa * ax, by + kArcKappa * ay));
  out->push_back(ArcPoint(cx, cy, rx, ry, bx, by));
}

// The unit directions of the four quarter turns, counter-clockwise on the
// page from the right: right, up, left, down.
constexpr double kArcTurns[5][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}};

// The device points of an ellipse's outline: four Béziers from the right
// end, counter-clockwise on the page as GDI draws them.
std::vector<POINTL> EllipseCurves(const RECTL& r) {
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  std::vector<POINTL> out{ArcPoint(cx, cy, rx, ry, 1, 0)};
  for (int q = 0; q < 4; ++q)
    AddQuarterArc(&out, cx, cy, rx, ry, kArcTurns[q][0], kArcTurns[q][1], kArcTurns[q + 1][0], kArcTurns[q + 1][1]);
  return out;
}

// A round rectangle's outline: from the right end of the top edge,
// counter-clockwise on the page, a quarter arc of the corner ellipse
// (`corner` wide and high) at each corner and straight edges between.
engine::DevicePath RoundRectPath(const RECTL& r, SIZE corner) {
  const double rx = std::min<double>(std::abs(corner.cx), r.right - r.left) / 2.0;
  const double ry = std::min<double>(std::abs(corner.cy), r.bottom - r.top) / 2.0;
  // The centres of the corner arcs: top right, top left, bottom left, bottom right.
  const double centres[4][2] = {
      {r.right - rx, r.top + ry}, {r.left + rx, r.top + ry}, {r.left + rx, r.bottom - ry}, {r.right - rx, r.bottom - ry}};
  engine::DevicePath path;
  engine::PathPiece first;
  first.startsFigure = true;
  first.points.push_back(ArcPoint(centres[0][0], centres[0][1], rx, ry, 0, -1));
  for (int q = 0; q < 4; ++q) {
    // The edge to the next corner's arc start, then the arc.
    engine::PathPiece edge = q == 0 ? first : engine::PathPiece{};
    const double* c = centres[(q + 1) % 4];
    edge.points.push_back(ArcPoint(c[0], c[1], rx, ry, kArcTurns[q + 1][0], kArcTurns[q + 1][1]));
    path.push_back(std::move(edge));
    engine::PathPiece arc;
    arc.beziers = true;
    AddQuarterArc(&arc.points, c[0], c[1], rx, ry, kArcTurns[q + 1][0], kArcTurns[q + 1][1], kArcTurns[(q + 2) % 4][0],
                  kArcTurns[(q + 2) % 4][1]);
    path.push_back(std::move(arc));
  }
  path.back().closes = true;
  return path;
}

// One figure of device points, lines or Béziers, open or closed.
engine::DevicePath FigureOf(std::vector<POINTL> points, bool closed, bool beziers) {
  engine::PathPiece piece;
  piece.startsFigure = true;
  piece.beziers = beziers;
  piece.closes = closed;
  piece.points = std::move(points);
  return engine::DevicePath{std::move(piece)};
}

// Adds a whole figure to the DC's open path; the next LineTo starts another.
BOOL AddFigure(HDC hdc, engine::DevicePath figure) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (dc.pathOpen) {
      for (engine::PathPiece& piece : figure) dc.path.push_back(std::move(piece));
      dc.figureOpen = false;
    }
    return TRUE;
  });
}

// Adds lines or Béziers from the current position (`from`, in device
// pixels) to the DC's open path: they go on with the last figure while it
// is open, else begin one at `from`.
BOOL ContinueFigure(HDC hdc, const POINTL& from, engine::PathPiece piece) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (!dc.pathOpen) return TRUE;
    if (dc.figureOpen && !dc.path.empty() && !dc.path.back().beziers && !piece.beziers) {
      dc.path.back().points.insert(dc.path.back().points.end(), piece.points.begin(), piece.points.end());
      return TRUE;
    }
    if (!dc.figureOpen) {
      piece.startsFigure = true;
      piece.points.insert(piece.points.begin(), from);
    }
    dc.path.push_back(std::move(piece));
    dc.figureOpen = true;
    return TRUE;
  });
}

// Sets a window or viewport extent; only the scaling modes take one, and a
// zero extent would divide by zero.
BOOL SetExtent(HDC hdc, SIZE DcState::*extent, int x, int y, LPSIZE previous) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (previous != nullptr) *previous = dc.state.*extent;
    if (dc.state.mapMode != MM_ISOTROPIC && dc.state.mapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    dc.state.*extent = SIZE{x, y};
    return TRUE;
  });
}

BOOL GetExtent(HDC hdc, SIZE DcState::*extent, LPSIZE out) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    if (out == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *out = dc.state.*extent;
    return TRUE;
  });
}

// The pixels of a rectangle of a surface as a picture, 0x00RRGGBB, mirrored
// on request; `mono` gives the colours of 0 and 1 bits of a monochrome
// device bitmap.
engine::Picture PictureOf(const Surface& surface, const RECT& box, bool flipX, bool flipY, const COLORREF* mono) {
  engine::Picture picture;
  picture.width = box.right - box.left;
  picture.height = box.bottom - box.top;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (LONG y = 0; y < picture.height; ++y) {
    for (LONG x = 0; x < picture.width; ++x) {
      const int px = box.left + (flipX ? picture.width - 1 - x : x);
      const int py = box.top + (flipY ? picture.height - 1 - y : y);
      const COLORREF c = mono != nullptr ? mono[surface.Raw(px, py) != 0 ? 1 : 0] : surface.Pixel(px, py);
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
          (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  return picture;
}

// The header of a caller's DIB; every byte it claims (header and colour
// table) must be readable.
bool ReadCallerDibHeader(World& w, const Dc& dc, const BITMAPINFO* info, UINT usage, DibFormat* format) {
  const GdiObject* palette = FindObjectOf(w, dc.state.palette, Kind::Palette);
  if (info == nullptr || IsBadReadPtr(info, sizeof(DWORD)) ||
      !ReadDibHeader(reinterpret_cast<const BYTE*>(info),
                     ReadableLength(info, std::size_t{info->bmiHeader.biSize} + 256 * sizeof(RGBQUAD) + 12), usage,
                     palette != nullptr ? &palette->entries : nullptr, format, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Whether every byte of pixels a caller's DIB claims can be read; false
// with ERROR_INVALID_PARAMETER when not.
bool CallerBitsReadable(const DibFormat& format, const VOID* bits) {
  if (bits != nullptr && !IsBadReadPtr(bits, format.imageSize)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// A rectangle of a caller's DIB as a picture, read straight from the
// caller's bits: each row goes through a one-row surface of the DIB's
// format, which unpacks it, so the whole DIB is never copied.
engine::Picture PictureOfCallerDib(const DibFormat& format, const BYTE* bits, const RECT& box, bool flipX,
                                   bool flipY) {
  DibFormat rowFormat = format;
  rowFormat.height = 1;
  rowFormat.topDown = true;
  rowFormat.imageSize = format.stride;
  const std::shared_ptr<Surface> row = NewDibSurface(rowFormat);
  engine::Picture picture;
  picture.width = box.right - box.left;
  picture.height = box.bottom - box.top;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (LONG y = 0; y < picture.height; ++y) {
    // Rows counted from the picture's top; a bottom-up DIB stores them last first.
    const int fromTop = box.top + (flipY ? picture.height - 1 - y : y);
    const int stored = format.topDown ? fromTop : format.height - 1 - fromTop;
    std::memcpy(row->bits(), bits + static_cast<std::size_t>(stored) * format.stride, format.stride);
    ULONG* out = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
    for (LONG x = 0; x < picture.width; ++x) {
      const COLORREF c = row->Pixel(box.left + (flipX ? picture.width - 1 - x : x), 0);
      out[x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  return picture;
}

// A polygon (closed) or polyline of logical points.
BOOL DrawPoints(HDC hdc, const POINT* points, int count, bool closed) {
  Call call;
  if (!Take(hdc, &call)) return FALSE;
  std::vector<POINTL> mapped;
  for (int i = 0; i < count; ++i) mapped.push_back(Map(call.state, points[i].x, points[i].y));
  if (call.inPath) return AddFigure(hdc, FigureOf(std::move(mapped), closed, false));
  return call.device->DrawFigure(mapped, mapped, closed, false, call.style);
}

// The font of a text call in device terms: one of the printer's own faces,
// or a face of the catalogue drawn from its TrueType file.
struct RunFont {
  LOGFONTW lf{};  // the selected font with its sizes in device pixels
  ULONG deviceFace = 0;
  ULONG emHeight = 0;
  std::string file;
  LONG ascent = 0;
  LONG descent = 0;
};

// Picks the font of the DC a call took for text: a device face of that
// family where the printer has one, else the catalogue's TrueType face.
// While the program has selected no font of its own (the DC's stock system
// font), a printer that names a default font in its DEVINFO prints in that
// one, whose height the driver already gave in device pixels.
bool ResolveRunFont(HDC hdc, const Call& call, RunFont* font) {
  const LOGFONTW& deviceDefault = call.device->DevInfo().lfDefaultFont;
  const bool read = WithDc(hdc, false, [&](World& w, Dc& dc) {
    const GdiObject* selected = FindObjectOf(w, dc.state.font, Kind::Font);
    if (selected == nullptr) return false;
    if (dc.state.font == Stock(w, SYSTEM_FONT) && deviceDefault.lfFaceName[0] != 0 && deviceDefault.lfHeight != 0) {
      font->lf = deviceDefault;
      return true;
    }
    const DcState& s = dc.state;
    font->lf = selected->font;
    const LONG height = font->lf.lfHeight == 0 ? 12 : font->lf.lfHeight;
    font->lf.lfHeight =
        (height < 0 ? -1 : 1) * std::max<LONG>(1, Scale(height, s.viewportExtent.cy, s.windowExtent.cy));
    font->lf.lfWidth = Scale(font->lf.lfWidth, s.viewportExtent.cx, s.windowExtent.cx);
    return true;
  });
  if (!read) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  font->deviceFace = call.device->FindDeviceFace(font->lf.lfFaceName);
  if (font->deviceFace != 0) {
    engine::DeviceTextMetrics metrics;
    call.device->MeasureDeviceText(font->deviceFace, font->lf.lfHeight, u"", &metrics);
    font->emHeight = metrics.emHeight;
    font->ascent = metrics.ascent;
    font->descent = metrics.descent;
    return true;
  }
  return WithDc(hdc, false, [&](World& w, Dc&) {
    RealizedFont realized;
    if (!RealizeFont(w, font->lf, &realized)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    font->file = FontFileOf(font->lf);
    font->emHeight = static_cast<ULONG>(realized.emPixels);
    font->ascent = realized.metrics.tmAscent;
    font->descent = realized.metrics.tmDescent;
    return true;
  });
}

// The device advances of a text's characters in the run's font.
std::vector<LONG> RunAdvances(HDC hdc, const RunFont& font, const std::u16string& text) {
  std::vector<LONG> advances;
  if (font.deviceFace != 0) {
    engine::DeviceTextMetrics metrics;
    if (auto device = DeviceOf(hdc); device && device->MeasureDeviceText(font.deviceFace, font.lf.lfHeight, text, &metrics))
      advances = std::move(metrics.advances);
    return advances;
  }
  WithDc(hdc, false, [&](World& w, Dc&) {
    RealizedFont realized;
    if (!RealizeFont(w, font.lf, &realized)) return false;
    AdvancesOf(realized, text.data(), text.size(), &advances);
    return true;
  });
  return advances;
}

// One run of text at a logical point: laid out in device pixels and drawn
// through the driver. DrawTextW places its lines by their top left corner
// (`topLeft`); TextOutW and ExtTextOutW follow the DC's text alignment.
BOOL TextRunAt(HDC hdc, int x, int y, UINT options, const RECT* rect, const std::u16string& text, const INT* dx,
               bool topLeft) {
  Call call;
  engine::TextRun run;
  if (!Take(hdc, &call, [&](World& w, Dc& dc) {
        run.color = ResolveColor(w, dc, dc.state.textColor);
        run.background = ResolveColor(w, dc, dc.state.bkColor);
        return true;
      }))
    return FALSE;
  RunFont font;
  if (!ResolveRunFont(hdc, call, &font)) return FALSE;
  const DcState& s = call.state;
  std::vector<LONG> advances;
  if (dx != nullptr) {
    for (std::size_t i = 0; i < text.size(); ++i) advances.push_back(Scale(dx[i], s.viewportExtent.cx, s.windowExtent.cx));
  } else {
    advances = RunAdvances(hdc, font, text);
    if (advances.size() != text.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  LONG total = 0;
  for (LONG advance : advances) total += advance;
  const UINT align = topLeft ? (TA_LEFT | TA_TOP) : s.textAlign;
  const POINTL at = Map(s, x, y);
  LONG left = at.x;
  if ((align & TA_CENTER) == TA_CENTER)
    left -= total / 2;
  else if (align & TA_RIGHT)
    left -= total;
  LONG baseline = at.y + font.ascent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    baseline = at.y;
  else if (align & TA_BOTTOM)
    baseline = at.y - font.descent;
  LONG pen = left;
  run.deviceFace = font.deviceFace;
  run.fontFile = font.file;
  run.emHeight = font.emHeight;
  for (std::size_t i = 0; i < text.size(); ++i) {
    run.text.push_back(text[i]);
    run.positions.push_back(POINTL{pen, baseline});
    pen += advances[i];
  }
  run.bounds = RECTL{left, baseline - font.ascent, left + total, baseline + font.descent};
  run.opaque = s.bkMode == OPAQUE;
  if (rect != nullptr && (options & ETO_OPAQUE)) {
    run.bounds = MapRect(s, *rect);
    run.opaque = true;
  }
  if (rect != nullptr && (options & ETO_CLIPPED)) {
    // The text keeps inside the rectangle as well as the DC's clip.
    const RECTL box = MapRect(s, *rect);
    std::vector<RECTL> clip;
    const std::vector<RECTL> base = call.style.clipped ? call.style.clip : std::vector<RECTL>{box};
    for (const RECTL& r : base) {
      const RECTL cut{std::max(r.left, box.left), std::max(r.top, box.top), std::min(r.right, box.right),
                      std::min(r.bottom, box.bottom)};
      if (cut.left < cut.right && cut.top < cut.bottom) clip.push_back(cut);
    }
    call.style.clipped = true;
    call.style.clip = clip;
    if (clip.empty()) return TRUE;
  }
  return call.device->DrawText(run, call.style);
}

}  // namespace

bool IsPrinterDc(HDC hdc) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  return dc != nullptr && dc->printer != nullptr;
}

void PrinterMapModeExtents(Dc& dc) {
  if (!dc.printer) return;
  const GDIINFO& info = dc.printer->Info();
  const LONG dpiX = static_cast<LONG>(info.ulLogPixelsX), dpiY = static_cast<LONG>(info.ulLogPixelsY);
  // Logical units per inch of the fixed modes; y grows upwards in all of them.
  LONG perInch = 0;
  switch (dc.state.mapMode) {
    case MM_LOMETRIC:
      perInch = 254;
      break;
    case MM_HIMETRIC:
      perInch = 2540;
      break;
    case MM_LOENGLISH:
      perInch = 100;
      break;
    case MM_HIENGLISH:
      perInch = 1000;
      break;
    case MM_TWIPS:
      perInch = 1440;
      break;
    case MM_TEXT:
      dc.state.windowExtent = SIZE{1, 1};
      dc.state.viewportExtent = SIZE{1, 1};
      return;
    default:
      return;  // the scaling modes keep their extents
  }
  dc.state.windowExtent = SIZE{perInch, perInch};
  dc.state.viewportExtent = SIZE{dpiX, -dpiY};
}

BOOL PrinterRectangle(HDC hdc, int left, int top, int right, int bottom) {
  Call call;
  if (!Take(hdc, &call)) return FALSE;
  const RECTL r = MapRect(call.state, RECT{left, top, right, bottom});
  // The fill covers the rectangle without its right and bottom edge; the
  // pen draws the outermost pixels inside it.
  const std::vector<POINTL> fill{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  const std::vector<POINTL> stroke{
      {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
  // A path takes the outline the pen draws.
  if (call.inPath) return AddFigure(hdc, FigureOf(stroke, true, false));
  return call.device->DrawFigure(fill, stroke, true, false, call.style);
}

BOOL PrinterEllipse(HDC hdc, int left, int top, int right, int bottom) {
  Call call;
  if (!Take(hdc, &call)) return FALSE;
  std::vector<POINTL> curves = EllipseCurves(MapRect(call.state, RECT{left, top, right, bottom}));
  if (call.inPath) return AddFigure(hdc, FigureOf(std::move(curves), true, true));
  return call.device->DrawFigure(curves, curves, true, true, call.style);
}

BOOL PrinterRoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  Call call;
  if (!Take(hdc, &call)) return FALSE;
  const RECTL r = MapRect(call.state, RECT{left, top, right, bottom});
  const SIZE corner{Scale(width, call.state.viewportExtent.cx, call.state.windowExtent.cx),
                    Scale(height, call.state.viewportExtent.cy, call.state.windowExtent.cy)};
  engine::DevicePath outline = RoundRectPath(r, corner);
  if (call.inPath) return AddFigure(hdc, std::move(outline));
  return call.device->DrawPath(&outline, &outline, call.style);
}

BOOL PrinterPolyBezier(HDC hdc, const POINT* points, int count, bool fromPosition) {
  Call call;
  POINT from{};
  // PolyBezierTo starts at the current position and moves it to its last point.
  if (!Take(hdc, &call, [&](World&, Dc& dc) {
        from = dc.state.position;
        if (fromPosition) dc.state.position = points[count - 1];
        return true;
      }))
    return FALSE;
  std::vector<POINTL> mapped;
  if (fromPosition) mapped.push_back(Map(call.state, from.x, from.y));
  for (int i = 0; i < count; ++i) mapped.push_back(Map(call.state, points[i].x, points[i].y));
  if (call.inPath) {
    if (!fromPosition) return AddFigure(hdc, FigureOf(std::move(mapped), false, true));
    engine::PathPiece piece;
    piece.beziers = true;
    piece.points.assign(mapped.begin() + 1, mapped.end());
    return ContinueFigure(hdc, mapped[0], std::move(piece));
  }
  return call.device->DrawFigure(mapped, mapped, false, true, call.style);
}

BOOL PrinterDrawPath(HDC hdc, const engine::DevicePath& path, bool fill, bool stroke) {
  Call call;
  if (!Take(hdc, &call)) return FALSE;
  return call.device->DrawPath(fill ? &path : nullptr, stroke ? &path : nullptr, call.style);
}

std::vector<RECT> PrinterPathRegion(HDC hdc, const engine::DevicePath& path) {
  std::vector<RECT> rects;
  auto device = DeviceOf(hdc);
  if (!device) return rects;
  for (const RECTL& r : device->PathRegion(path)) rects.push_back(RECT{r.left, r.top, r.right, r.bottom});
  return rects;
}

std::vector<engine::DeviceFace> PrinterDeviceFaces(HDC hdc) {
  auto device = DeviceOf(hdc);
  return device ? device->DeviceFaces() : std::vector<engine::DeviceFace>{};
}

RECT PrinterMapRect(const Dc& dc, const RECT& rect) {
  const RECTL r = MapRect(dc.state, rect);
  return RECT{r.left, r.top, r.right, r.bottom};
}

RECT PrinterPage(const Dc& dc) {
  const GDIINFO& info = dc.printer->Info();
  return RECT{0, 0, static_cast<LONG>(info.ulHorzRes), static_cast<LONG>(info.ulVertRes)};
}

BOOL PrinterPolygon(HDC hdc, const POINT* points, int count) {
  return DrawPoints(hdc, points, count, true);
}

BOOL PrinterPolyline(HDC hdc, const POINT* points, int count) {
  return DrawPoints(hdc, points, count, false);
}

BOOL PrinterLineTo(HDC hdc, int x, int y) {
  Call call;
  POINT from{};
  // The current position moves whatever the driver answers.
  if (!Take(hdc, &call, [&](World&, Dc& dc) {
        from = dc.state.position;
        dc.state.position = POINT{x, y};
        return true;
      }))
    return FALSE;
  const std::vector<POINTL> line{Map(call.state, from.x, from.y), Map(call.state, x, y)};
  if (call.inPath) {
    engine::PathPiece piece;
    piece.points.push_back(line[1]);
    return ContinueFigure(hdc, line[0], std::move(piece));
  }
  return call.device->DrawFigure(line, line, false, false, call.style);
}

BOOL PrinterTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, int count,
                    const INT* dx) {
  return TextRunAt(hdc, x, y, options, rect, std::u16string(text, static_cast<std::size_t>(count)), dx, false);
}

namespace {

// The DC's font when the printer lays it out with one of its own faces.
bool DeviceRunFont(HDC hdc, Call* call, RunFont* font) {
  return Take(hdc, call) && ResolveRunFont(hdc, *call, font) && font->deviceFace != 0;
}

}  // namespace

bool PrinterDeviceFaceMetrics(HDC hdc, TEXTMETRICW* metrics) {
  Call call;
  RunFont font;
  if (metrics == nullptr || !DeviceRunFont(hdc, &call, &font)) return false;
  // The widths of the printable ASCII characters give the average (that of
  // "x") and the widest.
  std::u16string sample;
  for (char16_t c = u' '; c <= u'~'; ++c) sample.push_back(c);
  const std::vector<LONG> advances = RunAdvances(hdc, font, sample);
  if (advances.size() != sample.size()) return false;
  const DcState& s = call.state;
  const auto logicalX = [&](LONG device) { return Scale(device, s.windowExtent.cx, s.viewportExtent.cx); };
  const auto logicalY = [&](LONG device) { return Scale(device, s.windowExtent.cy, s.viewportExtent.cy); };
  metrics->tmAscent = logicalY(font.ascent);
  metrics->tmDescent = logicalY(font.descent);
  metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
  const LONG em = logicalY(static_cast<LONG>(font.emHeight));
  metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - em);
  metrics->tmExternalLeading = 0;
  metrics->tmAveCharWidth = logicalX(advances[static_cast<std::size_t>(u'x' - u' ')]);
  metrics->tmMaxCharWidth = logicalX(*std::max_element(advances.begin(), advances.end()));
  return true;
}

bool PrinterDeviceFaceExtent(HDC hdc, const std::u16string& text, SIZE* size) {
  Call call;
  RunFont font;
  if (size == nullptr || !DeviceRunFont(hdc, &call, &font)) return false;
  const std::vector<LONG> advances = RunAdvances(hdc, font, text);
  if (advances.size() != text.size()) return false;
  LONG total = 0;
  for (LONG advance : advances) total += advance;
  const DcState& s = call.state;
  size->cx = Scale(total, s.windowExtent.cx, s.viewportExtent.cx);
  size->cy = Scale(font.ascent + font.descent, s.windowExtent.cy, s.viewportExtent.cy);
  return true;
}

int PrinterDrawText(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (text == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Call call;
  RunFont font;
  if (!Take(hdc, &call) || !ResolveRunFont(hdc, call, &font)) return 0;
  // The underlined character is not marked on a printer.
  int underline = -1;
  const std::u16string shown = ShownText(text, count, format, &underline);
  // Text is measured in logical units: device widths scaled back.
  const DcState& s = call.state;
  const auto logicalWidth = [&](const std::u16string& line) {
    LONG device = 0;
    for (LONG advance : RunAdvances(hdc, font, line)) device += advance;
    return static_cast<int>(Scale(device, s.windowExtent.cx, s.viewportExtent.cx));
  };
  const bool single = (format & DT_SINGLELINE) != 0;
  const int wrap = (format & DT_WORDBREAK) && !single ? static_cast<int>(rect->right - rect->left) : 0;
  const std::vector<std::u16string> lines = BreakLines(shown, single, wrap, logicalWidth);
  const int lineHeight = static_cast<int>(Scale(font.ascent + font.descent, s.windowExtent.cy, s.viewportExtent.cy));
  int widest = 0;
  for (const std::u16string& line : lines) widest = std::max(widest, logicalWidth(line));
  const int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  // Logical y may grow upwards (the metric and English modes).
  const int down = (s.viewportExtent.cy < 0) != (s.windowExtent.cy < 0) ? -1 : 1;
  int top = rect->top;
  if (single && (format & DT_VCENTER))
    top = rect->top + (rect->bottom - rect->top - down * lineHeight) / 2;
  else if (single && (format & DT_BOTTOM))
    top = rect->bottom - down * lineHeight;
  const UINT clip = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const std::u16string& line : lines) {
    const int width = logicalWidth(line);
    int left = rect->left;
    if (format & DT_CENTER)
      left = rect->left + (rect->right - rect->left - width) / 2;
    else if (format & DT_RIGHT)
      left = rect->right - width;
    if (!TextRunAt(hdc, left, top, clip, rect, line, nullptr, true)) return 0;
    top += down * lineHeight;
  }
  return single && (format & (DT_VCENTER | DT_BOTTOM)) ? std::abs(top - rect->top) : height;
}

int PrinterStretchDib(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                      int srcWidth, int srcHeight, const VOID* bits, const BITMAPINFO* info, UINT usage,
                      DWORD rop) {
  Call call;
  DibFormat format;
  const bool read = Take(hdc, &call, [&](World& w, Dc& dc) {
    return ReadCallerDibHeader(w, dc, info, usage, &format) && CallerBitsReadable(format, bits);
  });
  if (!read) return 0;
  // The source rectangle in rows from the top, mirrored where a size is negative.
  const bool flipX = (srcWidth < 0) != (destWidth < 0), flipY = (srcHeight < 0) != (destHeight < 0);
  const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
  const int sx = srcWidth < 0 ? xSrc + srcWidth : xSrc;
  const int syEdge = srcHeight < 0 ? ySrc + srcHeight : ySrc;
  const int top = format.topDown ? syEdge : format.height - (syEdge + sh);
  if (sx < 0 || top < 0 || sw == 0 || sh == 0 || sx + sw > format.width || top + sh > format.height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const engine::Picture picture =
      PictureOfCallerDib(format, static_cast<const BYTE*>(bits), RECT{sx, top, sx + sw, top + sh}, flipX, flipY);
  const RECTL dest = MapRect(call.state, RECT{xDest, yDest, xDest + destWidth, yDest + destHeight});
  if (!call.device->DrawPicture(&picture, dest, RECTL{0, 0, sw, sh}, static_cast<BYTE>(rop >> 16), call.style))
    return 0;
  return sh;
}

int PrinterSetDibits(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                     UINT startScan, UINT lines, const VOID* bits, const BITMAPINFO* info, UINT usage) {
  Call call;
  DibFormat band;
  UINT given = 0;
  int bandTop = 0;
  const bool read = Take(hdc, &call, [&](World& w, Dc& dc) {
    DibFormat format;
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || !ReadCallerDibHeader(w, dc, info, usage, &format) ||
        startScan >= static_cast<UINT>(format.height)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // The caller's bits hold scan lines [startScan, startScan + given) only.
    given = std::min<UINT>(lines, static_cast<UINT>(format.height) - startScan);
    band = format;
    band.height = static_cast<int>(given);
    band.imageSize = band.stride * given;
    // Source y counts scan lines from the bottom; the band's rows from its
    // own top (bottom-up) or its first line (top-down).
    bandTop = format.topDown ? ySrc - static_cast<int>(startScan)
                             : static_cast<int>(startScan + given) - (ySrc + static_cast<int>(height));
    return CallerBitsReadable(band, bits);
  });
  if (!read) return 0;
  // Only the part of the rectangle inside the band is drawn, one device
  // pixel per picture pixel.
  const int left = std::max(xSrc, 0), right = std::min<int>(xSrc + static_cast<int>(width), band.width);
  const int top = std::max(bandTop, 0), bottom = std::min<int>(bandTop + static_cast<int>(height), band.height);
  if (left >= right || top >= bottom) return static_cast<int>(given);
  const engine::Picture picture =
      PictureOfCallerDib(band, static_cast<const BYTE*>(bits), RECT{left, top, right, bottom}, false, false);
  const POINTL at = Map(call.state, xDest, yDest);
  const RECTL dest{at.x + (left - xSrc), at.y + (top - bandTop), at.x + (right - xSrc), at.y + (bottom - bandTop)};
  if (!call.device->DrawPicture(&picture, dest, RECTL{0, 0, picture.width, picture.height}, 0xCC, call.style))
    return 0;
  return static_cast<int>(given);
}

BOOL PrinterBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  const BYTE code = static_cast<BYTE>(rop >> 16);
  Call call;
  engine::Picture picture;
  RECTL dest{};
  const bool read = Take(hdcDest, &call, [&](World& w, Dc& dst) {
    const POINTL a = Map(dst.state, xDest, yDest), b = Map(dst.state, xDest + wDest, yDest + hDest);
    dest = RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!RopUsesSource(code)) return true;
    // The source is a DC with pixels: a memory DC's bitmap or a window.
    Dc* src = FindDc(w, hdcSrc);
    Surface* surface = src != nullptr ? TargetOf(w, *src) : nullptr;
    if (surface == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    const POINT c = ToDevice(*src, xSrc, ySrc), d = ToDevice(*src, xSrc + wSrc, ySrc + hSrc);
    const RECT box{std::min(c.x, d.x), std::min(c.y, d.y), std::max(c.x, d.x), std::max(c.y, d.y)};
    // The source rectangle lies inside the bitmap.
    if (box.left < 0 || box.top < 0 || box.right > surface->width() || box.bottom > surface->height()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // A monochrome bitmap prints its 0 bits in the text colour and its 1
    // bits in the background colour of the printer DC.
    const COLORREF mono[2] = {ResolveColor(w, dst, dst.state.textColor), ResolveColor(w, dst, dst.state.bkColor)};
    // The picture is mirrored when one side runs the other way.
    picture = PictureOf(*surface, box, (b.x < a.x) != (d.x < c.x), (b.y < a.y) != (d.y < c.y),
                        surface->monochrome() && !surface->dib ? mono : nullptr);
    return true;
  });
  if (!read) return FALSE;
  if (!RopUsesSource(code)) return call.device->DrawPicture(nullptr, dest, RECTL{}, code, call.style);
  if (picture.width == 0 || picture.height == 0) return TRUE;
  return call.device->DrawPicture(&picture, dest, RECTL{0, 0, picture.width, picture.height}, code, call.style);
}

int PrinterStartPage(HDC hdc) {
  auto device = DeviceOf(hdc);
  return device ? device->StartPage() : SP_ERROR;
}

int PrinterEndPage(HDC hdc) {
  auto device = DeviceOf(hdc);
  return device ? device->EndPage() : SP_ERROR;
}

int PrinterEscape(HDC hdc, int code, int cbIn, LPCSTR in, int cbOut, LPSTR out) {
  auto device = DeviceOf(hdc);
  if (!device) return -1;
  if (cbIn < 0 || cbOut < 0 || (cbIn > 0 && (in == nullptr || IsBadReadPtr(in, static_cast<UINT_PTR>(cbIn))))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return device->Escape(code, cbIn, in, out != nullptr ? cbOut : 0, out);
}

int PrinterDeviceCaps(HDC hdc, int index) {
  auto device = DeviceOf(hdc);
  if (!device) return 0;
  const GDIINFO& g = device->Info();
  switch (index) {
    case DRIVERVERSION:
      return static_cast<int>(g.ulVersion);
    case TECHNOLOGY:
      return static_cast<int>(g.ulTechnology);
    case HORZSIZE:
      return static_cast<int>(g.ulHorzSize);
    case VERTSIZE:
      return static_cast<int>(g.ulVertSize);
    case HORZRES:
      return static_cast<int>(g.ulHorzRes);
    case VERTRES:
      return static_cast<int>(g.ulVertRes);
    case BITSPIXEL:
      return static_cast<int>(g.cBitsPixel);
    case PLANES:
      return static_cast<int>(g.cPlanes);
    case NUMCOLORS:
      return static_cast<int>(g.ulNumColors);
    case TEXTCAPS:
      return static_cast<int>(g.flTextCaps);
    case RASTERCAPS:
      return static_cast<int>(g.flRaster);
    case ASPECTX:
      return static_cast<int>(g.ulAspectX);
    case ASPECTY:
      return static_cast<int>(g.ulAspectY);
    case ASPECTXY:
      return static_cast<int>(g.ulAspectXY);
    case LOGPIXELSX:
      return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY:
      return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH:
      return g.szlPhysSize.cx;
    case PHYSICALHEIGHT:
      return g.szlPhysSize.cy;
    case PHYSICALOFFSETX:
      return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY:
      return g.ptlPhysOffset.y;
    case SHADEBLENDCAPS:
      return static_cast<int>(g.flShadeBlend);
    default:
      return 0;
  }
}

BOOL PrinterDeleteDc(HDC hdc) {
  auto device = DeviceOf(hdc);
  if (!device) return FALSE;
  // The drivers hear of the deletion while the DC still exists.
  device->Delete();
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  w.dcs.erase(hdc);
  return TRUE;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm) {
  (void)pwszDriver;
  (void)pszPort;
  if (platform::ShouldFail("CreateDCW")) return nullptr;
  return CreatePrinterDc(pwszDevice, pdm, false);
}

HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW* pdm) {
  (void)pszDriver;
  (void)pszPort;
  return CreatePrinterDc(pszDevice, pdm, true);
}

HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  auto device = DeviceOf(hdc);
  if (!device || !device->Reset(lpdm)) return nullptr;
  // The DC keeps its objects and modes; a fixed mapping mode follows the
  // new resolution.
  WithDc(hdc, 0, [](World&, Dc& dc) {
    PrinterMapModeExtents(dc);
    return 0;
  });
  return hdc;
}

int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  auto device = DeviceOf(hdc);
  if (!device) return SP_ERROR;
  std::basic_string<WCHAR> name, output, datatype;
  if (lpdi == nullptr || IsBadReadPtr(lpdi, sizeof(int)) || lpdi->cbSize != static_cast<int>(sizeof(DOCINFOW)) ||
      IsBadReadPtr(lpdi, sizeof(DOCINFOW)) || !ReadBoundedText(lpdi->lpszDocName, &name) ||
      !ReadBoundedText(lpdi->lpszOutput, &output) || !ReadBoundedText(lpdi->lpszDatatype, &datatype)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  return device->StartDoc(name, output, datatype);
}

int WINAPI EndDoc(HDC hdc) {
  auto device = DeviceOf(hdc);
  return device ? device->EndDoc() : SP_ERROR;
}

int WINAPI AbortDoc(HDC hdc) {
  auto device = DeviceOf(hdc);
  return device ? device->AbortDoc() : SP_ERROR;
}

int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
  auto device = DeviceOf(hdc);
  if (!device) return SP_ERROR;
  device->SetAbortProc(proc);
  return 1;
}

BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  return SetExtent(hdc, &DcState::windowExtent, x, y, lpsz);
}

BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  return SetExtent(hdc, &DcState::viewportExtent, x, y, lpsz);
}

BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize) {
  return GetExtent(hdc, &DcState::windowExtent, lpsize);
}

BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize) {
  return GetExtent(hdc, &DcState::viewportExtent, lpsize);
}

}  // extern "C"

namespace platform::testing {

std::vector<std::string> TakePrinterDcRecord(HDC hdc) {
  auto device = platform::gdi::DeviceOf(hdc);
  return device ? device->TakeRecord() : std::vector<std::string>{};
}

}  // namespace platform::testing
