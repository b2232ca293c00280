// A printer device's drawing: figures, text and pictures in device terms
// become the driver's DDI calls with the engine's objects (PATHOBJ, CLIPOBJ,
// BRUSHOBJ, LINEATTRS, STROBJ, FONTOBJ, SURFOBJ, XLATEOBJ). A call the
// surface does not hook, or one the driver answers FALSE to, is drawn by the
// engine on the surface instead, as Windows falls back.
#include <windows.h>

#include <winddi.h>

#include <algorithm>

#include <platform/testing_engine.h>
#include "engine_objects.h"
#include "printer_device.h"

namespace platform::engine {
namespace {

using testing::BrushSpec;

// A colour as a pixel value of the surface's format.
ULONG DeviceColor(const SURFOBJ* so, COLORREF color) {
  const ULONG r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  switch (so->iBitmapFormat) {
    case BMF_1BPP:
      // Only pure black maps to 0. Every other colour, even a very dark one, sets the bit.
      return color == 0 ? 0 : 1;
    // The weights 30, 59 and 11 add up to 100, so white gives 25500 / 100 = 255 and pure red 7650
    // / 100 = 76. The shift applies after the division and keeps the upper four bits at 4 bpp:
    // white becomes 15 and red 4.
    case BMF_4BPP:
    case BMF_8BPP:
      // Grey levels of the device's ramp.
      return (r * 30 + g * 59 + b * 11) / 100 >> (so->iBitmapFormat == BMF_4BPP ? 4 : 0);
    default:
      // COLORREF keeps red in its low byte while this pixel layout has it on top, so red and blue
      // trade places: 0x000000FF becomes 0x00FF0000.
      return (r << 16) | (g << 8) | b;
  }
}

// Stores both the pixel value for the surface and the original COLORREF. The brush belongs to the
// caller, which hands it to a CallObjects for deletion.
BRUSHOBJ* SolidBrush(SURFOBJ* so, COLORREF color) {
  BrushSpec spec;
  spec.solidColor = DeviceColor(so, color);
  spec.rgb = color;
  return engine::BuildBrush(spec);
}


// The engine's PATHOBJ of a device path: one batch per piece, each figure's
// last piece ending its subpath; `closeAll` closes every figure, as a fill does.
PATHOBJ* PathObjectOf(const DevicePath& path, bool closeAll) {
  std::vector<Path::Batch> batches;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const PathPiece& piece = path[i];
    // Looks one piece ahead: a figure ends at the last piece of the path or just before a piece
    // that starts another. With startsFigure true, false, true, the first piece only begins a
    // subpath, the second only ends it, and the third does both.
    const bool ends = i + 1 == path.size() || path[i + 1].startsFigure;
    Path::Batch batch;
    // A piece's own `closes` counts wherever it stands, but closeAll adds the closing flag on a
    // figure's last piece alone. Setting it on an earlier piece would close the figure before its
    // remaining points.
    batch.flags = (piece.startsFigure ? PD_BEGINSUBPATH : 0) | (ends ? PD_ENDSUBPATH : 0) |
                  ((piece.closes || (closeAll && ends)) ? PD_CLOSEFIGURE : 0) | (piece.beziers ? PD_BEZIERS : 0);
    // POINTFIX holds 28.4 fixed point, so the whole device pixels are converted here.
    for (const POINTL& p : piece.points) batch.points.push_back(POINTFIX{engine::ToFix(p.x), engine::ToFix(p.y)});
    batches.push_back(std::move(batch));
  }
  return NewPath(std::move(batches), 0);
}

}  // namespace

// Owns the engine objects of one drawing call; brushes go before the
// pattern bitmaps they lock.
struct CallObjects {
  std::vector<PATHOBJ*> paths;
  std::vector<BRUSHOBJ*> brushes;
  std::vector<HSURF> bitmaps;
  CLIPOBJ* clip = nullptr;
  XFORMOBJ* xform = nullptr;
  // Runs on each return of a drawing method, so early exits need no cleanup for objects already
  // stored here. Anything created but not yet pushed into a member is not covered.
  ~CallObjects() {
    if (xform != nullptr) engine::DeleteXform(xform);
    for (PATHOBJ* p : paths) EngDeletePath(p);
    // EngDeleteSurface refuses a surface whose lock count is above zero. Swapping this loop with
    // the next would leave the pattern bitmaps registered.
    for (BRUSHOBJ* b : brushes) engine::DeleteBrush(b);
    for (HSURF h : bitmaps) EngDeleteSurface(h);
    if (clip != nullptr) EngDeleteClip(clip);
  }
};

// Builds a solid brush, or copies the tile into a bitmap of its own and builds a pattern brush on
// it. Brush and bitmap both go to `objects`, so the returned pointer is borrowed and ends with
// them. Null means that the bitmap or the brush could not be made.
BRUSHOBJ* PrinterDevice::FillBrush(const DrawStyle& style, CallObjects* objects) const {
  BRUSHOBJ* brush = nullptr;
  if (style.fillTile == nullptr) {
    brush = SolidBrush(pdev_.surface, style.fillColor);
  } else {
    const Picture& tile = *style.fillTile;
    // With no bits passed, the engine allocates zeroed rows and works out the row width itself. At
    // 32 bpp that comes to width * 4 as well.
    HBITMAP bitmap = EngCreateBitmap(SIZEL{tile.width, tile.height}, tile.width * 4, BMF_32BPP, BMF_TOPDOWN, nullptr);
    if (bitmap == nullptr) return nullptr;
    // Stored before the brush is built, so that the bitmap is freed even if BuildBrush fails.
    objects->bitmaps.push_back(reinterpret_cast<HSURF>(bitmap));
    SURFOBJ* bits = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    for (LONG y = 0; y < tile.height; ++y)
      for (LONG x = 0; x < tile.width; ++x)
        PutPixel(bits, x, y, tile.pixels[static_cast<std::size_t>(y) * tile.width + x]);
    // This lock serves the filling loop only and has to be given back, or the count would keep the
    // bitmap from being deleted later.
    EngUnlockSurface(bits);
    BrushSpec spec;
    // 0xFFFFFFFF as solid colour marks a pattern brush. BrushPixel and BlitToBitmap test for this
    // value before they look at the pattern bitmap.
    spec.solidColor = 0xFFFFFFFF;
    spec.rgb = 0xFFFFFFFF;
    spec.hatch = style.hatch;
    spec.pattern = bitmap;
    spec.target = pdev_.surface;
    // The pattern is in 32-bit colours, not in the device's format, so the driver's realisation
    // routine goes along with the surface it is meant for.
    spec.realize = Fn<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
    brush = engine::BuildBrush(spec);
  }
  if (brush != nullptr) objects->brushes.push_back(brush);
  return brush;
}

// Null means that nothing is visible, and the drawing methods treat it as success. It comes back
// when every clip rectangle misses the surface, and also when the style is clipped with an empty
// list. The surface is read without a test, so callers check it first. The caller owns the clip.
CLIPOBJ* PrinterDevice::MakeClip(const DrawStyle& style) const {
  const RECTL whole{0, 0, pdev_.surface->sizlBitmap.cx, pdev_.surface->sizlBitmap.cy};
  if (!style.clipped) return engine::BuildTrivialClip(whole);
  std::vector<RECTL> rects;
  for (const RECTL& r : style.clip) {
    // Cuts each rectangle to the surface: on one 100 pixels wide, a clip from -10 to 50 becomes 0
    // to 50.
    const RECTL cut{std::max(r.left, whole.left), std::max(r.top, whole.top), std::min(r.right, whole.right),
                    std::min(r.bottom, whole.bottom)};
    // A rectangle off the surface comes out with crossed edges, for example left 120 and right 100
    // on a width of 100, and is dropped here.
    if (cut.left < cut.right && cut.top < cut.bottom) rects.push_back(cut);
  }
  if (rects.empty()) return nullptr;
  return rects.size() == 1 ? engine::BuildRectClip(rects[0]) : engine::BuildComplexClip(rects);
}

// Wraps the point lists as one-piece paths and leaves the drawing to DrawPath, where a null path
// means that this part is not wanted. An open figure is stroked but not filled, and a list of
// fewer than two points is left out.
BOOL PrinterDevice::DrawFigure(const std::vector<POINTL>& fill, const std::vector<POINTL>& stroke, bool closed,
                               bool beziers, const DrawStyle& style) {
  const DevicePath fillPath{PathPiece{true, beziers, true, fill}};
  const DevicePath strokePath{PathPiece{true, beziers, closed, stroke}};
  return DrawPath(closed && fill.size() >= 2 ? &fillPath : nullptr, stroke.size() >= 2 ? &strokePath : nullptr,
                  style);
}

// Tries the driver's combined fill and stroke first, then does the two parts one after the other,
// each with the driver's call before the engine's. A part is drawn only if the style asks for it
// and its path has pieces. With neither part, the call succeeds without drawing.
BOOL PrinterDevice::DrawPath(const DevicePath* fill, const DevicePath* stroke, const DrawStyle& style) {
  // The lock is held through the driver calls, so drawing on one device runs one call at a time.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // An information context can be measured against but not drawn on, and without a surface there
  // is no target for the DDI calls.
  if (pdev_.surface == nullptr || infoContext_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CallObjects objects;
  objects.clip = MakeClip(style);
  if (objects.clip == nullptr) return TRUE;  // clipped away entirely
  POINTL brushOrigin = style.brushOrigin;
  const bool filled = style.fill && fill != nullptr && !fill->empty();
  const bool stroked = style.pen && stroke != nullptr && !stroke->empty();
  BRUSHOBJ* fillBrush = filled ? FillBrush(style, &objects) : nullptr;
  BRUSHOBJ* penBrush = stroked ? SolidBrush(pdev_.surface, style.penColor) : nullptr;
  if ((filled && fillBrush == nullptr) || (stroked && penBrush == nullptr)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (penBrush != nullptr) objects.brushes.push_back(penBrush);
  LINEATTRS line{};
  if (style.penWidth > 1) {
    // elWidth is a union. LA_GEOMETRIC tells the driver to read its floating-point member, so the
    // flag and the member written must change together.
    line.fl = LA_GEOMETRIC;
    line.elWidth.e = static_cast<FLOATL>(style.penWidth);
    // A geometric pen's width is in world units: the driver gets the world
    // to device transform with it, the identity since the DC has mapped the
    // points to device pixels already.
    objects.xform = engine::BuildXform(XFORML{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
    if (objects.xform == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
  } else {
    // For a cosmetic line the integer member of the union counts. Pen widths of 0 and 1 both end
    // here as one device pixel, with no flag set and a null transform.
    line.elWidth.l = 1;
  }
  if (filled && stroked) {
    // One call fills the outline and strokes it where the driver takes both.
    auto drvBoth =
        Hooked(HOOK_STROKEANDFILLPATH) ? Fn<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath) : nullptr;
    if (drvBoth != nullptr) {
      // The combined call has one path for both jobs, so it is built from the stroke outline with
      // every figure closed. If the driver answers FALSE, the code below builds fresh paths from
      // the separate lists.
      PATHOBJ* path = PathObjectOf(*stroke, true);
      objects.paths.push_back(path);
      if (drvBoth(pdev_.surface, path, objects.clip, objects.xform, penBrush, &line, fillBrush, &brushOrigin,
                  style.mix, FP_ALTERNATEMODE))
        return TRUE;
    }
  }
  BOOL ok = TRUE;
  // The fill comes before the stroke, so that the outline lies on top of the interior.
  if (filled) {
    PATHOBJ* path = PathObjectOf(*fill, true);
    objects.paths.push_back(path);
    auto drvFill = Hooked(HOOK_FILLPATH) ? Fn<PFN_DrvFillPath>(INDEX_DrvFillPath) : nullptr;
    BOOL done = drvFill != nullptr && drvFill(pdev_.surface, path, objects.clip, fillBrush, &brushOrigin, style.mix,
                                              FP_ALTERNATEMODE);
    if (!done)
      done = EngFillPath(pdev_.surface, path, objects.clip, fillBrush, &brushOrigin, style.mix, FP_ALTERNATEMODE);
    // A failed fill does not stop the stroke. The result is TRUE only if each requested part
    // succeeded.
    ok = ok && done;
  }
  if (stroked) {
    // Passing false leaves open figures open. Only pieces marked as closing get the line back to
    // their start.
    PATHOBJ* path = PathObjectOf(*stroke, false);
    objects.paths.push_back(path);
    auto drvStroke = Hooked(HOOK_STROKEPATH) ? Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath) : nullptr;
    BOOL done = drvStroke != nullptr &&
                drvStroke(pdev_.surface, path, objects.clip, objects.xform, penBrush, &brushOrigin, &line, style.mix);
    if (!done)
      done = EngStrokePath(pdev_.surface, path, objects.clip, objects.xform, penBrush, &brushOrigin, &line,
                           style.mix);
    ok = ok && done;
  }
  return ok;
}

// Returns the interior of the path as rectangles in device pixels, with every figure closed as for
// a fill. Nothing is drawn, so this works without a surface too. The result is empty if the path
// object cannot be made.
std::vector<RECTL> PrinterDevice::PathRegion(const DevicePath& path) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  PATHOBJ* ppo = PathObjectOf(path, true);
  if (ppo == nullptr) return {};
  // Before a surface exists, the vertical resolution from the device's GDIINFO stands in for its
  // height as the number of rows to scan.
  const LONG rows = pdev_.surface != nullptr ? pdev_.surface->sizlBitmap.cy : static_cast<LONG>(pdev_.gdiInfo.ulVertRes);
  std::vector<RECTL> rects = FilledRows(ppo, false, 0, rows);
  EngDeletePath(ppo);
  return rects;
}

// Finds the font, turns the characters into positioned glyphs and offers the string to the driver.
// If the driver does not take it, the engine paints the glyph bitmaps itself, provided that the
// font is a TrueType one and the surface has pixels in memory.
BOOL PrinterDevice::DrawText(const TextRun& run, const DrawStyle& style) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (pdev_.surface == nullptr || infoContext_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  FONTOBJ* font = nullptr;
  // Device faces are numbered from 1, and 0 is also FindDeviceFace's answer for an unknown name,
  // so 0 selects the TrueType file.
  if (run.deviceFace != 0) {
    font = DeviceFont(run.deviceFace, run.emHeight);
  } else {
    font = RealizedTrueType(run.fontFile, run.emHeight);
  }
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  testing::StringSpec stringSpec;
  // Text and positions are paired one to one, and the shorter list decides: five characters with
  // three positions give three glyphs.
  const std::size_t count = std::min(run.text.size(), run.positions.size());
  std::vector<HGLYPH> glyphs(count);
  engine::GlyphsOf(font, run.text.data(), count, glyphs.data());
  stringSpec.glyphs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) stringSpec.glyphs.push_back({glyphs[i], run.positions[i]});
  stringSpec.text = run.text;
  stringSpec.background = run.bounds;
  stringSpec.font = font;
  // The string and a device font are not held by CallObjects. A return added between here and the
  // end of the method has to delete them itself.
  STROBJ* string = engine::BuildString(stringSpec);
  CallObjects objects;
  objects.clip = MakeClip(style);
  BOOL ok = TRUE;
  // With a null clip the drawing is skipped and ok stays TRUE, but control still reaches the
  // deletions below.
  if (objects.clip != nullptr) {
    BRUSHOBJ* fore = SolidBrush(pdev_.surface, run.color);
    objects.brushes.push_back(fore);
    BRUSHOBJ* opaque = nullptr;
    RECTL opaqueRect = run.bounds;
    if (run.opaque) {
      opaque = SolidBrush(pdev_.surface, run.background);
      objects.brushes.push_back(opaque);
    }
    POINTL origin{0, 0};
    auto drvText = Hooked(HOOK_TEXTOUT) ? Fn<PFN_DrvTextOut>(INDEX_DrvTextOut) : nullptr;
    ok = drvText != nullptr && drvText(pdev_.surface, string, font, objects.clip, nullptr,
                                        run.opaque ? &opaqueRect : nullptr, fore, opaque, &origin, style.mix);
    // Only the printer has a device font's glyphs: the engine cannot draw them.
    if (!ok && run.deviceFace == 0 && pdev_.surface->iType == STYPE_BITMAP && pdev_.surface->pvScan0 != nullptr) {
      // The engine draws the glyph bitmaps itself.
      RecordCall("EngTextOut glyphs=" + std::to_string(stringSpec.glyphs.size()));
      // The pieces are cut to the surface, which PutPixel relies on because it does not check
      // coordinates.
      const std::vector<RECTL> pieces = ClipPieces(objects.clip, RECTL{0, 0, pdev_.surface->sizlBitmap.cx,
                                                                       pdev_.surface->sizlBitmap.cy});
      // The background has to be painted before the glyphs, or it would cover them.
      if (run.opaque) {
        for (const RECTL& piece : pieces) {
          // Where the piece and the background do not overlap, the edges cross and the loops below
          // run zero times.
          const RECTL r{std::max(piece.left, opaqueRect.left), std::max(piece.top, opaqueRect.top),
                        std::min(piece.right, opaqueRect.right), std::min(piece.bottom, opaqueRect.bottom)};
          for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) PutPixel(pdev_.surface, x, y, opaque->iSolidColor);
        }
      }
      // The driver may have walked the string before it answered FALSE, so the enumeration starts
      // from the beginning again.
      STROBJ_vEnumStart(string);
      ULONG count = 0;
      GLYPHPOS* glyphs = nullptr;
      BOOL more = TRUE;
      while (more) {
        // The last batch arrives together with FALSE, so the glyphs are handled before the loop
        // condition is looked at.
        more = STROBJ_bEnum(string, &count, &glyphs);
        for (ULONG g = 0; g < count; ++g) {
          const GLYPHBITS* bits = glyphs[g].pgdf != nullptr ? glyphs[g].pgdf->pgb : nullptr;
          if (bits == nullptr) continue;
          // Glyph rows hold one bit per pixel and are padded to whole bytes: 10 pixels take (10 +
          // 7) / 8 = 2 bytes.
          const LONG stride = (bits->sizlBitmap.cx + 7) / 8;
          for (LONG y = 0; y < bits->sizlBitmap.cy; ++y) {
            for (LONG x = 0; x < bits->sizlBitmap.cx; ++x) {
              // The leftmost pixel is the highest bit. For x = 10 this tests byte 1 of the row
              // with 0x80 >> 2 = 0x20.
              if (!(bits->aj[y * stride + x / 8] & (0x80 >> (x % 8)))) continue;
              const LONG px = glyphs[g].ptl.x + bits->ptlOrigin.x + x;
              const LONG py = glyphs[g].ptl.y + bits->ptlOrigin.y + y;
              for (const RECTL& piece : pieces)
                if (px >= piece.left && px < piece.right && py >= piece.top && py < piece.bottom)
                  PutPixel(pdev_.surface, px, py, fore->iSolidColor);
            }
          }
        }
      }
      ok = TRUE;
    }
  }
  // The string was built with the font, so it goes first.
  engine::DeleteString(string);
  // A realised TrueType font stays for the next run; a device font goes.
  if (run.deviceFace != 0) engine::DeleteFont(font);
  return ok;
}

// Combines a picture, the destination and a brush by a ternary raster operation. Equal sizes go
// through sameSize. Others go to the driver's stretch call and, if that is not hooked or fails,
// through a stretched copy made here and then sameSize.
BOOL PrinterDevice::DrawPicture(const Picture* picture, const RECTL& dest, const RECTL& source, BYTE rop3,
                                const DrawStyle& style) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (pdev_.surface == nullptr || infoContext_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The operation decides which operands must exist: 0xCC needs the source alone, 0xF0 the pattern
  // alone, and 0x00 neither.
  const bool usesSource = RopUsesSource(rop3), usesPattern = RopUsesPattern(rop3);
  if (usesSource && picture == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const LONG destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
  const LONG srcWidth = source.right - source.left, srcHeight = source.bottom - source.top;
  // An empty or reversed rectangle draws nothing and counts as success. The source size matters
  // only when the operation reads a source.
  if (destWidth <= 0 || destHeight <= 0 || (usesSource && (srcWidth <= 0 || srcHeight <= 0))) return TRUE;
  // A hollow brush paints nothing where the pattern is needed.
  if (usesPattern && !style.fill) return TRUE;
  CallObjects objects;
  objects.clip = MakeClip(style);
  if (objects.clip == nullptr) return TRUE;
  BRUSHOBJ* brush = usesPattern ? FillBrush(style, &objects) : nullptr;
  if (usesPattern && brush == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // Pictures become engine bitmaps, 32 bits per pixel, top row first.
  struct Bitmap {
    HBITMAP handle = nullptr;
    SURFOBJ* so = nullptr;
    ~Bitmap() {
      // The lock has to be released first, because EngDeleteSurface refuses a locked surface.
      if (so != nullptr) EngUnlockSurface(so);
      if (handle != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(handle));
    }
    // With `pixels`, the bitmap is those rows themselves, not a copy.
    bool Make(LONG width, LONG height, const ULONG* pixels = nullptr) {
      // When the caller's bits are given, EngCreateBitmap takes the row width as passed, so it
      // must be the exact distance between rows. The const_cast is there because the DDI has no
      // read-only form, and the pixels must outlive this object.
      handle = EngCreateBitmap(SIZEL{width, height}, width * 4, BMF_32BPP, BMF_TOPDOWN,
                               const_cast<ULONG*>(pixels));
      if (handle != nullptr) so = EngLockSurface(reinterpret_cast<HSURF>(handle));
      return so != nullptr;
    }
  };
  Bitmap bits, stretched;
  // The picture's rows are already the 32-bit top-down rows of a bitmap;
  // the driver only reads a source.
  if (usesSource && !bits.Make(picture->width, picture->height, picture->pixels.data())) return FALSE;
  // Deleted by hand at the end of the method, so a return added after this point has to delete it
  // too.
  XLATEOBJ* xlate = engine::BuildTrivialXlate();
  // The same operation in both bytes means that no mask is needed: 0xCC becomes 0xCCCC.
  const ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  POINTL brushOrigin = style.brushOrigin;
  // One size: DrvCopyBits copies, DrvBitBlt does every other operation; the
  // engine does what the driver does not hook or refuses.
  const auto sameSize = [&](SURFOBJ* from, POINTL at) -> BOOL {
    // The DDI takes a non-const rectangle, so each call gets its own copy and `dest` stays as it
    // was passed.
    RECTL target = dest;
    if (rop3 == 0xCC) {
      auto drvCopy = Hooked(HOOK_COPYBITS) ? Fn<PFN_DrvCopyBits>(INDEX_DrvCopyBits) : nullptr;
      return drvCopy != nullptr ? drvCopy(pdev_.surface, from, objects.clip, xlate, &target, &at)
                                : EngCopyBits(pdev_.surface, from, objects.clip, xlate, &target, &at);
    }
    // An operation without a source passes null for the surface, the point and the colour
    // translation together.
    POINTL* sourcePoint = from != nullptr ? &at : nullptr;
    XLATEOBJ* translate = from != nullptr ? xlate : nullptr;
    auto drvBlt = Hooked(HOOK_BITBLT) ? Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt) : nullptr;
    if (drvBlt != nullptr && drvBlt(pdev_.surface, from, nullptr, objects.clip, translate, &target, sourcePoint,
                                    nullptr, brush, &brushOrigin, rop4))
      return TRUE;
    return EngBitBlt(pdev_.surface, from, nullptr, objects.clip, translate, &target, sourcePoint, nullptr, brush,
                     &brushOrigin, rop4);
  };
  BOOL ok = FALSE;
  if (!usesSource) {
    ok = sameSize(nullptr, POINTL{0, 0});
  } else if (destWidth == srcWidth && destHeight == srcHeight) {
    ok = sameSize(bits.so, POINTL{source.left, source.top});
  } else {
    RECTL target = dest, from = source;
    if (rop3 == 0xCC) {
      auto drvStretch = Hooked(HOOK_STRETCHBLT) ? Fn<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt) : nullptr;
      ok = drvStretch != nullptr && drvStretch(pdev_.surface, bits.so, nullptr, objects.clip, xlate, nullptr,
                                               nullptr, &target, &from, nullptr, COLORONCOLOR);
    } else {
      auto drvStretchRop =
          Hooked(HOOK_STRETCHBLTROP) ? Fn<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP) : nullptr;
      ok = drvStretchRop != nullptr && drvStretchRop(pdev_.surface, bits.so, nullptr, objects.clip, xlate, nullptr,
                                                     nullptr, &target, &from, nullptr, COLORONCOLOR, brush, rop4);
    }
    // Reached when the driver has no stretch call for this operation or refused it. If the bitmap
    // cannot be made, ok stays FALSE.
    if (!ok && stretched.Make(destWidth, destHeight)) {
      // The engine stretches to the target size (nearest pixel), then
      // treats the result as a picture of that size.
      for (LONG y = 0; y < destHeight; ++y) {
        // Integer division rounds down, which picks the nearest earlier row. Two source rows
        // stretched to four give rows 0, 0, 1, 1, and four shrunk to two give rows 0 and 2.
        const LONG sy = source.top + y * srcHeight / destHeight;
        for (LONG x = 0; x < destWidth; ++x) {
          const LONG sx = source.left + x * srcWidth / destWidth;
          PutPixel(stretched.so, x, y, picture->pixels[static_cast<std::size_t>(sy) * picture->width + sx]);
        }
      }
      // The stretched bitmap already starts at the source rectangle's corner, so it is read from
      // 0,0 and not from source.left and source.top.
      ok = sameSize(stretched.so, POINTL{0, 0});
    }
  }
  engine::DeleteXlate(xlate);
  return ok;
}

}  // namespace platform::engine
