// Raster operations: ROP3 and ROP2 on raw values, brushes, pixel transfers,
// and the raster calls BitBlt, StretchBlt, PatBlt, SetDIBitsToDevice,
// GetPixel and SetPixel.
#include "raster_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../failure_injection.h"
#include "dib_format.h"
#include "pixel_drawing.h"
#include "printer_dc.h"

namespace platform::gdi {

// Each set bit of rop contributes one AND term over whole words, so up to 32 pixel bits are worked
// out at once. For 0xCC bits 2, 3, 6 and 7 are set, exactly the entries with i & 2, and their
// terms OR together to the source alone. The complements set bits above the pixel's depth too, so
// callers cut the result down with PixelMask.
DWORD Rop3(BYTE rop, DWORD pattern, DWORD source, DWORD destination) {
  // Bit i of the code is the result for pattern bit (i >> 2), source bit
  // (i >> 1 & 1) and destination bit (i & 1).
  DWORD result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(rop & (1 << i))) continue;
    result |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
              ((i & 1) ? destination : ~destination);
  }
  return result;
}

// R2_COPYPEN is 13, so its table is 12 (binary 1100): entries 2 and 3, both with the pen bit set,
// which gives the pen. R2_XORPEN is 7, table 6 (0110): entries 1 and 2, where pen and destination
// differ. As in Rop3, bits above the pixel depth may come back set.
DWORD Rop2(int rop2, DWORD pen, DWORD destination) {
  // R2_x - 1 is a 4-bit table: bit (pen << 1 | destination) is the result.
  const int code = (rop2 - 1) & 0xF;
  DWORD result = 0;
  for (int i = 0; i < 4; ++i) {
    if (!(code & (1 << i))) continue;
    result |= ((i & 2) ? pen : ~pen) & ((i & 1) ? destination : ~destination);
  }
  return result;
}

namespace {

// The codes windows and dialogs paint with, as one operation each; any other
// code goes through the general table walk.
inline DWORD ApplyRop3(BYTE rop, DWORD pattern, DWORD source, DWORD destination) {
  // Each shortcut must equal what Rop3 gives for the same code, since callers rely on either route
  // alike. For example 0x5A has bits 1, 3, 4 and 6 set, the entries where pattern and destination
  // differ whatever the source is, hence the exclusive or.
  switch (rop) {
    case 0x00: return 0;
    case 0xFF: return ~DWORD{0};
    case 0xF0: return pattern;
    case 0x0F: return ~pattern;
    case 0xCC: return source;
    case 0x33: return ~source;
    case 0xAA: return destination;
    case 0x55: return ~destination;
    case 0x66: return source ^ destination;
    case 0x88: return source & destination;
    case 0xEE: return source | destination;
    case 0x5A: return pattern ^ destination;
    default: return Rop3(rop, pattern, source, destination);
  }
}

// Window surfaces hold 32 bits per pixel: their rows are read and written in
// place, without the per-pixel accessors that serve every depth.
inline DWORD Load32(const BYTE* row, int x) {
  DWORD value;
  // The copy through memcpy reads a DWORD out of a byte row without alignment or aliasing trouble.
  // Nothing checks x here; callers clip it to the surface first.
  std::memcpy(&value, row + 4 * static_cast<std::size_t>(x), sizeof value);
  return value;
}
inline void Store32(BYTE* row, int x, DWORD value) {
  std::memcpy(row + 4 * static_cast<std::size_t>(x), &value, sizeof value);
}

}  // namespace

// The high nibble of the code holds the results for pattern bit 1 and the low nibble those for 0;
// the pattern matters only where the two differ. 0xF0 gives 0xF ^ 0x0, not zero, while 0xCC gives
// 0xC ^ 0xC, zero.
bool RopUsesPattern(BYTE rop) {
  return ((rop >> 4) ^ rop) & 0x0F;
}
// Entries that differ only in the source bit lie two places apart, so the code is compared with
// itself shifted by two, and 0x33 keeps the entries whose source bit is 0. 0xCC leaves 0x33, so it
// reads the source; 0xF0 leaves 0, so it does not.
bool RopUsesSource(BYTE rop) {
  return ((rop >> 2) ^ rop) & 0x33;
}

// A 16-bit surface gives 0xFFFF and a monochrome one gives 1. Depths of 24 and 32 share one mask,
// which also keeps the shift below the width of the type; the top byte of a 32-bit pixel is
// therefore written as zero by the raster operations.
DWORD PixelMask(const Surface& s) {
  return s.bitCount() >= 24 ? 0x00FFFFFF : static_cast<DWORD>((1u << s.bitCount()) - 1);
}

DWORD RawForColor(World& w, const Dc& dc, const Surface& target, COLORREF color) {
  return target.RawOf(ResolveColor(w, dc, color));
}

namespace {

// The eight rows of the hatch styles, bit 7 leftmost.
const BYTE kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Converts raw values of `src` into raw values of `dst`: a monochrome source
// into colour takes the destination DC's text colour for 0 and background
// colour for 1; colour into a monochrome target gives 1 exactly where the
// source has the source DC's background colour.
class Converter {
 public:
  // Picks one of four routes once, so that converting a pixel stays cheap: raw values pass
  // unchanged, go through a table, are compared with the background colour, or are converted
  // colour by colour. The order of the tests matters, because a monochrome source that is not a
  // DIB must get the DC's colours before the general table for shallow sources is considered.
  Converter(World& w, const Dc& dstDc, const Surface& dst, const Surface& src, COLORREF srcBk)
      : dst_(dst), src_(src) {
    // Equal depth is not enough to copy raw values: the green6 flags must agree, and up to 8 bits
    // a raw value is an index, so the colour tables must match as well.
    same_ = src.bitCount() == dst.bitCount() && src.green6 == dst.green6 &&
            (src.bitCount() > 8 || src.table == dst.table);
    if (same_) return;
    if (src.bitCount() == 1 && !src.dib && dst.bitCount() != 1) {
      lookup_ = {RawForColor(w, dstDc, dst, dstDc.state.textColor),
                 RawForColor(w, dstDc, dst, dstDc.state.bkColor)};
    } else if (dst.bitCount() == 1 && src.bitCount() != 1) {
      toMono_ = true;
      srcBk_ = srcBk & 0x00FFFFFF;
    } else if (src.bitCount() <= 8) {
      // A source of at most 8 bits has at most 256 values, so each is converted once here. A
      // monochrome DIB also comes this way and so keeps the colours of its own table.
      for (DWORD i = 0; i < (1u << src.bitCount()); ++i) lookup_.push_back(dst.RawOf(src.ColorOf(i)));
    }
  }
  DWORD operator()(DWORD raw) const {
    if (same_) return raw;
    // An index beyond the table becomes 0 instead of reading past its end.
    if (!lookup_.empty()) return raw < lookup_.size() ? lookup_[raw] : 0;
    // Colours compare as the source stores them.
    if (toMono_) return src_.ColorOf(raw) == src_.ColorOf(src_.RawOf(srcBk_)) ? 1 : 0;
    return dst_.RawOf(src_.ColorOf(raw));
  }

 private:
  // Both surfaces are held by reference, so a converter must not outlive them.
  const Surface& dst_;
  const Surface& src_;
  bool same_ = false;
  bool toMono_ = false;
  COLORREF srcBk_ = 0;
  std::vector<DWORD> lookup_;
};

}  // namespace

// No pattern is stored, so At answers this one value for every pixel.
BrushPixels::BrushPixels(World& w, const Dc& dc, const Surface& target, COLORREF color) {
  solid_ = RawForColor(w, dc, target, color);
}

// Everything that depends on the DC or the target is resolved here: At then returns values already
// in the target's raw form. The object must be rebuilt when the brush, the DC's colours, the brush
// origin or the target changes.
BrushPixels::BrushPixels(World& w, const Dc& dc, const Surface& target, HGDIOBJ brush) {
  const GdiObject* object = FindObjectOf(w, brush, Kind::Brush);
  // A handle that is no brush is treated like the null brush: the result is empty, and operations
  // that need a pattern draw nothing.
  if (object == nullptr || object->brush.lbStyle == BS_NULL) {
    empty_ = true;
    return;
  }
  // The tiles are anchored at the DC's own origin plus its brush origin, because At is asked in
  // device pixels of the surface.
  origin_ = POINT{dc.state.brushOrigin.x + dc.origin.x, dc.state.brushOrigin.y + dc.origin.y};
  if (object->brush.lbStyle == BS_SOLID) {
    solid_ = RawForColor(w, dc, target, object->brush.lbColor);
    return;
  }
  if (object->brush.lbStyle == BS_HATCHED) {
    const DWORD line = RawForColor(w, dc, target, object->brush.lbColor);
    const DWORD back = RawForColor(w, dc, target, dc.state.bkColor);
    width_ = height_ = 8;
    // The hatch style indexes a table of six rows, so larger values are held to the last one.
    const BYTE* rows = kHatches[std::min<ULONG_PTR>(object->brush.lbHatch, 5)];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern_.push_back((rows[y] & (0x80 >> x)) ? line : back);
    return;
  }
  // Every style not handled above must come with a pattern surface, which is read here without a
  // check. Its pixels are converted for the target row by row, the order At indexes them in.
  const Surface& p = *object->pattern;
  width_ = p.width();
  height_ = p.height();
  Converter convert(w, dc, target, p, dc.state.bkColor);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) pattern_.push_back(convert(p.Raw(x, y)));
}

DWORD BrushPixels::At(int x, int y) const {
  if (pattern_.empty()) return solid_;
  // The remainder of a negative number is negative in C++, so the width is added and the remainder
  // taken again. With a width of 8, a pixel 3 left of the origin gives -3, then 5, the column that
  // continues the tiling leftwards.
  const int px = ((x - origin_.x) % width_ + width_) % width_;
  const int py = ((y - origin_.y) % height_ + height_) % height_;
  return pattern_[static_cast<std::size_t>(py) * width_ + px];
}

// For operations without a source: the source value is passed as 0, so the caller must have ruled
// out codes for which RopUsesSource is true. Only the parts of the rectangle inside the DC's
// drawable rectangles are touched.
void FillRop(World& w, Dc& dc, const RECT& device, BYTE rop, const BrushPixels& brush) {
  Surface* target = TargetOf(w, dc);
  if (target == nullptr) return;
  // A null brush stops only the codes that read the pattern; inverting the destination (0x55), for
  // instance, still takes place and the pattern value of 0 has no effect on it.
  if (RopUsesPattern(rop) && brush.empty()) return;
  const DWORD mask = PixelMask(*target);
  for (const RECT& area : DrawableRects(w, dc)) {
    RECT r;
    if (!IntersectRects(area, device, &r)) continue;
    if (target->bitCount() == 32) {
      const bool solid = brush.empty() || brush.solid();
      const DWORD pattern = brush.empty() ? 0 : brush.SolidValue();
      for (int y = r.top; y < r.bottom; ++y) {
        BYTE* row = target->Row(y);
        for (int x = r.left; x < r.right; ++x)
          Store32(row, x, ApplyRop3(rop, solid ? pattern : brush.At(x, y), 0, Load32(row, x)) & mask);
      }
      continue;
    }
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        target->SetRaw(x, y, ApplyRop3(rop, brush.empty() ? 0 : brush.At(x, y), 0, target->Raw(x, y)) & mask);
  }
}

// Works in two passes over a buffer of converted source pixels, at most the smaller of the two
// sizes in each direction. Both rectangles must be ordered, with any mirroring given by the flip
// flags; an empty one draws nothing. Without a source DC, white counts as the source background
// for monochrome targets.
void Transfer(World& w, Dc& dst, const RECT& dstRect, bool flipX, bool flipY, const Surface& src,
              const Dc* srcDc, const RECT& srcRect, BYTE rop) {
  Surface* target = TargetOf(w, dst);
  if (target == nullptr) return;
  const int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // The source pixels the destination samples are read before anything is
  // written, so a copy within one surface sees the old pixels. Only those are
  // read: a source shrunk onto the destination costs the destination's size,
  // not its own. A sample's key is its source column (row) when the source is
  // the narrower, else its destination column (row).
  Converter convert(w, dst, *target, src, srcDc != nullptr ? srcDc->state.bkColor : RGB(255, 255, 255));
  // Raw pixels take 32 bits, so a 64-bit marker can never be mistaken for one.
  constexpr std::uint64_t kOutside = ~std::uint64_t{0};
  const int cols = std::min(sw, dw), rows = std::min(sh, dh);
  // Maps a buffer key to its source pixel. Shrinking 4 columns to 2 makes key 1 read column 1 * 4
  // / 2 = 2; when enlarging, the key is the source column itself. The product is taken in 64 bits
  // so large sizes cannot overflow, and mirroring counts from the far end.
  const auto sourceOf = [](int key, int sourceSize, int destSize, bool flip) {
    const int at = sourceSize <= destSize ? key : static_cast<int>((static_cast<long long>(key) * sourceSize) / destSize);
    return flip ? sourceSize - 1 - at : at;
  };
  // The counterpart for the drawing pass, and it must agree with sourceOf. Enlarging 2 columns to
  // 4 sends destination columns 0 to 3 to keys 0, 0, 1, 1; when shrinking, each destination column
  // has its own key.
  const auto keyOf = [](int d, int sourceSize, int destSize) {
    return sourceSize <= destSize ? static_cast<int>((static_cast<long long>(d) * sourceSize) / destSize) : d;
  };
  std::vector<std::uint64_t> pixels(static_cast<std::size_t>(cols) * rows, kOutside);
  const bool wideSource = src.bitCount() == 32;
  for (int j = 0; j < rows; ++j) {
    const int sy = srcRect.top + sourceOf(j, sh, dh, flipY);
    if (sy < 0 || sy >= src.height()) continue;
    const BYTE* row = src.Row(sy);
    for (int k = 0; k < cols; ++k) {
      const int sx = srcRect.left + sourceOf(k, sw, dw, flipX);
      // Samples outside the source keep the marker, and the second pass leaves their destination
      // pixels as they were.
      if (sx < 0 || sx >= src.width()) continue;
      pixels[static_cast<std::size_t>(j) * cols + k] = convert(wideSource ? Load32(row, sx) : src.Raw(sx, sy));
    }
  }
  BrushPixels brush = RopUsesPattern(rop) ? BrushPixels(w, dst, *target, dst.state.brush)
                                          : BrushPixels(w, dst, *target, COLORREF{0});
  if (RopUsesPattern(rop) && brush.empty()) return;
  const DWORD mask = PixelMask(*target);
  for (const RECT& area : DrawableRects(w, dst)) {
    RECT r;
    if (!IntersectRects(area, dstRect, &r)) continue;
    const bool wide = target->bitCount() == 32;
    const bool solid = brush.solid();
    const DWORD pattern = brush.SolidValue();
    for (int y = r.top; y < r.bottom; ++y) {
      // Keys count from the unclipped destination rectangle, not from r, so clipping hides part of
      // the image without shifting or rescaling the rest.
      const int j = keyOf(y - dstRect.top, sh, dh);
      BYTE* row = wide ? target->Row(y) : nullptr;
      for (int x = r.left; x < r.right; ++x) {
        const int k = keyOf(x - dstRect.left, sw, dw);
        const std::uint64_t s = pixels[static_cast<std::size_t>(j) * cols + k];
        if (s == kOutside) continue;
        if (wide)
          Store32(row, x,
                  ApplyRop3(rop, solid ? pattern : brush.At(x, y), static_cast<DWORD>(s), Load32(row, x)) & mask);
        else
          target->SetRaw(x, y, ApplyRop3(rop, brush.At(x, y), static_cast<DWORD>(s), target->Raw(x, y)) & mask);
      }
    }
  }
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// Logical rectangle (x, y, cx, cy) as a device rectangle with its mirroring.
RECT DeviceBox(const Dc& dc, int x, int y, int cx, int cy, bool* flipX, bool* flipY) {
  // Maps both corners, since the mapping may itself reverse an axis. With a mapping that changes
  // nothing, x = 10 and cx = -4 give 10 and 6: the box runs from 6 to 10 and flipX is set.
  const POINT a = ToDevice(dc, x, y);
  const POINT b = ToDevice(dc, x + cx, y + cy);
  *flipX = b.x < a.x;
  *flipY = b.y < a.y;
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The source side of a blit: the source DC's surface and the source
// rectangle in its pixels (mirrored when the size is negative).
bool SourceBox(World& w, Dc& src, int x, int y, int cx, int cy, Surface** surface, RECT* box, bool* flipX,
               bool* flipY) {
  *surface = TargetOf(w, src);
  if (*surface == nullptr) return false;
  *box = DeviceBox(src, x, y, cx, cy, flipX, flipY);
  return true;
}

BOOL Blt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
         int hSrc, DWORD rop) {
  // Printer DCs branch off before WithDc, because the printer functions take the world's lock
  // themselves.
  if (IsPrinterDc(hdcDest)) return PrinterBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
  return WithDc(hdcDest, FALSE, [&](World& w, Dc& dst) -> BOOL {
    if (dst.recording) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // The ROP3 code is the third byte of the raster operation: SRCCOPY, 0x00CC0020, gives 0xCC.
    const BYTE code = static_cast<BYTE>(rop >> 16);
    bool fx = false, fy = false;
    const RECT dstBox = DeviceBox(dst, xDest, yDest, wDest, hDest, &fx, &fy);
    // The source handle is not looked at for such codes, so it may be null.
    if (!RopUsesSource(code)) {
      FillRop(w, dst, dstBox, code, BrushPixels(w, dst, *TargetOf(w, dst), dst.state.brush));
      return TRUE;
    }
    Dc* src = FindDc(w, hdcSrc);
    Surface* surface = nullptr;
    RECT srcBox;
    bool sx = false, sy = false;
    if (src == nullptr || !SourceBox(w, *src, xSrc, ySrc, wSrc, hSrc, &surface, &srcBox, &sx, &sy)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Mirroring on both sides cancels out, so the image is flipped only where the two flags
    // differ.
    Transfer(w, dst, dstBox, fx != sx, fy != sy, *surface, src, srcBox, code);
    return TRUE;
  });
}

}  // namespace

extern "C" {

// Both sides get the same logical size, but each goes through its own DC's mapping, so the device
// sizes can still differ and the copy then stretches.
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  if (platform::ShouldFail("BitBlt")) return FALSE;
  return Blt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                       int ySrc, int wSrc, int hSrc, DWORD rop) {
  if (platform::ShouldFail("StretchBlt")) return FALSE;
  return Blt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  if (IsPrinterDc(hdc)) {
    // PatBlt has no source to offer, so codes that read one are refused before the null source
    // goes to PrinterBlt.
    if (RopUsesSource(static_cast<BYTE>(rop >> 16))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return PrinterBlt(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
  }
  return WithDc(hdc, FALSE, [&](World& world, Dc& dc) -> BOOL {
    const BYTE code = static_cast<BYTE>(rop >> 16);
    // The target is checked here because the brush below is built from it through a dereferenced
    // pointer.
    if (dc.recording || TargetOf(world, dc) == nullptr || RopUsesSource(code)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    bool fx = false, fy = false;
    FillRop(world, dc, DeviceBox(dc, x, y, w, h, &fx, &fy), code,
            BrushPixels(world, dc, *TargetOf(world, dc), dc.state.brush));
    return TRUE;
  });
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                             UINT StartScan, UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi,
                             UINT ColorUse) {
  if (IsPrinterDc(hdc))
    return PrinterSetDibits(hdc, xDest, yDest, w, h, xSrc, ySrc, StartScan, cLines, lpvBits, lpbmi, ColorUse);
  return WithDc(hdc, 0, [&](World& world, Dc& dc) {
    DibFormat format;
    const GdiObject* palette = FindObjectOf(world, dc.state.palette, Kind::Palette);
    // Sizes above 0x7FFFFFFF are refused since they are cast to int below. The caller passes no
    // header length, so ReadDibHeader gets a bound that is practically unlimited, and the first
    // scan line must lie within the image, or the subtraction below would wrap.
    if (dc.recording || lpvBits == nullptr || lpbmi == nullptr || w > 0x7FFFFFFF || h > 0x7FFFFFFF ||
        !ReadDibHeader(reinterpret_cast<const BYTE*>(lpbmi), static_cast<std::size_t>(-1) / 2, ColorUse,
                       palette != nullptr ? &palette->entries : nullptr, &format, nullptr) ||
        StartScan >= static_cast<UINT>(format.height)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The caller's bits hold scan lines [StartScan, StartScan + lines) only.
    const UINT lines = std::min<UINT>(cLines, static_cast<UINT>(format.height) - StartScan);
    // The band is described as a small DIB of its own, so only the bytes of these scan lines are
    // taken as present in the caller's buffer.
    DibFormat band = format;
    band.height = static_cast<int>(lines);
    band.imageSize = band.stride * lines;
    auto rows = SurfaceFromDib(band, static_cast<const BYTE*>(lpvBits), band.imageSize);
    if (!rows) return 0;
    // Source y counts DIB scan lines from the bottom; rows of the band from
    // its own top (bottom-up) or first line (top-down).
    const int srcTop = format.topDown ? ySrc - static_cast<int>(StartScan)
                                      : static_cast<int>(StartScan + lines) - (ySrc + static_cast<int>(h));
    bool fx = false, fy = false;
    const RECT dst = DeviceBox(dc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), &fx, &fy);
    Transfer(world, dc, dst, false, false, *rows, nullptr,
             RECT{xSrc, srcTop, xSrc + static_cast<int>(w), srcTop + static_cast<int>(h)}, 0xCC);
    // The answer counts the scan lines taken from the caller, even when clipping let none of them
    // show.
    return static_cast<int>(lines);
  });
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  return WithDc(hdc, CLR_INVALID, [&](World& w, Dc& dc) -> COLORREF {
    Surface* target = TargetOf(w, dc);
    const POINT p = ToDevice(dc, x, y);
    if (target == nullptr) return CLR_INVALID;
    // A pixel outside the drawable rectangles is answered with CLR_INVALID, even if the surface
    // has it.
    for (const RECT& r : DrawableRects(w, dc))
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return target->Pixel(p.x, p.y);
    return CLR_INVALID;
  });
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  return WithDc(hdc, static_cast<COLORREF>(-1), [&](World& w, Dc& dc) -> COLORREF {
    Surface* target = TargetOf(w, dc);
    const POINT p = ToDevice(dc, x, y);
    if (target == nullptr) return static_cast<COLORREF>(-1);
    for (const RECT& r : DrawableRects(w, dc)) {
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
        target->SetRaw(p.x, p.y, RawForColor(w, dc, *target, color));
        // Reads the pixel back, so the caller learns the colour the surface could really hold,
        // which may differ from the one asked for.
        return target->Pixel(p.x, p.y);
      }
    }
    return static_cast<COLORREF>(-1);
  });
}

int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  return WithDc(hdc, 0, [&](World&, Dc& dc) {
    // Valid modes run from 1 to 4, so 0 is free to mean failure; a refused mode leaves the old one
    // in place.
    if (mode < BLACKONWHITE || mode > HALFTONE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const int previous = dc.state.stretchMode;
    dc.state.stretchMode = mode;
    return previous;
  });
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDc(hdc, FALSE, [&](World&, Dc& dc) -> BOOL {
    // The old origin is handed out before it is overwritten. The new one shows in brushes resolved
    // afterwards, as BrushPixels reads it when it is built.
    if (lppt != nullptr) *lppt = dc.state.brushOrigin;
    dc.state.brushOrigin = POINT{x, y};
    return TRUE;
  });
}

}  // extern "C"

namespace platform::gdi {

// Expects a world the caller already holds, and draws on the DC's surface. Failure gives 0;
// otherwise the result is the height of the source rectangle in lines, whatever clipping left
// visible.
int StretchDibPixels(World& w, Dc& dc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                     int ySrc, int SrcWidth, int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi,
                     UINT iUsage, DWORD rop) {
  DibFormat format;
  const GdiObject* palette = FindObjectOf(w, dc.state.palette, Kind::Palette);
  if (lpBits == nullptr || lpbmi == nullptr || TargetOf(w, dc) == nullptr ||
      !ReadDibHeader(reinterpret_cast<const BYTE*>(lpbmi), static_cast<std::size_t>(-1) / 2, iUsage,
                     palette != nullptr ? &palette->entries : nullptr, &format, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto image = SurfaceFromDib(format, static_cast<const BYTE*>(lpBits), format.imageSize);
  if (!image) return 0;
  // A bottom-up DIB counts source rows from its bottom line.
  bool sfx = SrcWidth < 0, sfy = SrcHeight < 0;
  const int sw = std::abs(SrcWidth), sh = std::abs(SrcHeight);
  // A negative size extends back from the start point: xSrc 10 with SrcWidth -4 covers columns 6
  // to 9, read mirrored.
  const int sx = sfx ? xSrc + SrcWidth : xSrc;
  const int syFromEdge = sfy ? ySrc + SrcHeight : ySrc;
  // The image's rows are addressed from the top. In a bottom-up DIB 100 lines high, 30 lines from
  // ySrc 0 are the lowest ones, so top is 100 - (0 + 30) = 70.
  const int top = format.topDown ? syFromEdge : format.height - (syFromEdge + sh);
  bool fx = false, fy = false;
  const POINT a = ToDevice(dc, xDest, yDest), b = ToDevice(dc, xDest + DestWidth, yDest + DestHeight);
  fx = b.x < a.x;
  fy = b.y < a.y;
  const RECT dst{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  Transfer(w, dc, dst, fx != sfx, fy != sfy, *image, nullptr, RECT{sx, top, sx + sw, top + sh},
           static_cast<BYTE>(rop >> 16));
  return sh;
}

}  // namespace platform::gdi
