// Raster operations on pixels: ternary (ROP3) and binary (ROP2) operations
// on raw pixel values, brushes as sources of pattern pixels, and the
// transfer of pixels from one surface to another with the colour and
// monochrome rules of device bitmaps.
#pragma once

#include <windows.h>

#include <vector>

#include "gdi_world.h"

namespace platform::gdi {

// The ROP3 `rop` (the index byte of a raster-operation code) applied bit by
// bit to pattern, source and destination values.
DWORD Rop3(BYTE rop, DWORD pattern, DWORD source, DWORD destination);

// The binary operations of SetROP2 (R2_BLACK .. R2_WHITE) on pen and
// destination values.
DWORD Rop2(int rop2, DWORD pen, DWORD destination);

// Whether a ROP3 reads the pattern or the source.
bool RopUsesPattern(BYTE rop);
bool RopUsesSource(BYTE rop);

// The bits that hold a pixel of a surface.
DWORD PixelMask(const Surface& s);

// The pixels a brush paints into one target, as raw values of the target.
class BrushPixels {
 public:
  // An empty brush (BS_NULL, or an unknown handle) paints nothing.
  BrushPixels(World& w, const Dc& dc, const Surface& target, HGDIOBJ brush);
  // A solid colour.
  BrushPixels(World& w, const Dc& dc, const Surface& target, COLORREF color);
  bool empty() const { return empty_; }
  // A solid brush has one raw value at every pixel.
  bool solid() const { return pattern_.empty(); }
  DWORD SolidValue() const { return solid_; }
  // The raw value at device pixel (x, y).
  DWORD At(int x, int y) const;
  // A hatched or pattern brush's tile: its size (0 for a solid brush) and
  // its raw values from the tile's own corner.
  int width() const { return width_; }
  int height() const { return height_; }
  DWORD TileAt(int x, int y) const { return pattern_[static_cast<std::size_t>(y) * width_ + x]; }

 private:
  bool empty_ = false;
  DWORD solid_ = 0;
  int width_ = 0;
  int height_ = 0;
  POINT origin_{0, 0};
  std::vector<DWORD> pattern_;
};

// Raw value of `color` in `target` as a DC with text and background colours
// draws it (a colour drawn into a monochrome target becomes its nearest of
// black and white).
DWORD RawForColor(World& w, const Dc& dc, const Surface& target, COLORREF color);

// Applies `rop` over the device rectangle with the brush only, cut to what
// the DC may draw.
void FillRop(World& w, Dc& dc, const RECT& device, BYTE rop, const BrushPixels& brush);

// Copies `srcRect` of `src` (pixels of the source surface) onto device
// rectangle `dstRect` of the DC, stretching by nearest pixel and mirroring
// when `flipX`/`flipY`; `srcDc` (null for a packed DIB) gives the background
// colour of a colour-to-monochrome copy. Pixels outside `src` are left.
void Transfer(World& w, Dc& dst, const RECT& dstRect, bool flipX, bool flipY, const Surface& src,
              const Dc* srcDc, const RECT& srcRect, BYTE rop);

}  // namespace platform::gdi
