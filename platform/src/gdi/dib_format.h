// Device-independent bitmaps as callers hand them over: a BITMAPINFOHEADER
// (or the 12-byte core header), a colour table or bit masks, and rows of
// pixels. Every size is checked before the bits are touched.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

// Little-endian fields of the bitmap and icon resource layouts.
inline WORD ReadLe16(const BYTE* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD ReadLe32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

class Surface;

struct DibFormat {
  int width = 0;
  int height = 0;  // always positive; see topDown
  bool topDown = false;
  int bitCount = 0;
  bool green6 = false;         // 16 bits with 5-6-5 masks
  std::size_t headerSize = 0;  // header, masks and colour table
  std::size_t stride = 0;
  std::size_t imageSize = 0;  // stride * height
  // Colours of 1-8 bit DIBs (for DIB_PAL_COLORS already looked up).
  std::vector<RGBQUAD> colors;
  // DIB_PAL_COLORS: the table held WORD indices.
  std::vector<WORD> paletteIndexes;
};

// The largest DIB the layer makes, in bytes of pixels.
constexpr std::size_t kMaxDibBytes = std::size_t{1} << 28;

// Reads a DIB header from `data` (at most `available` bytes readable). With
// DIB_PAL_COLORS the table is WORD indices, looked up in `palette` when given.
// False with a reason for a bad size, bit count, compression, colour count or
// an extent that overflows or exceeds kMaxDibBytes.
bool ReadDibHeader(const BYTE* data, std::size_t available, UINT usage,
                   const std::vector<PALETTEENTRY>* palette, DibFormat* out, std::string* reason);

// An empty DIB surface of the format: its size, depth, row order, 16-bit
// layout and a colour table padded to the full 2^n entries at 8 bpp or less.
std::shared_ptr<Surface> NewDibSurface(const DibFormat& format);

// A DIB surface of the format holding a copy of `bits` (format.imageSize
// bytes). Null when `bitsAvailable` is short.
std::shared_ptr<Surface> SurfaceFromDib(const DibFormat& format, const BYTE* bits, std::size_t bitsAvailable);

// Writes surface row `y` (from the top) into `out` in the DIB's format
// (stride bytes), colours mapped to the DIB's table when it has one.
void WriteDibRow(const Surface& from, int y, const DibFormat& format, BYTE* out);

}  // namespace platform::gdi
