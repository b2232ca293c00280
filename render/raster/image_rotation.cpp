// The job's rotation buffer and the 90-degree turn of an image's pixels.
#include "raster/image_rotation.h"

#include <cstring>
#include <limits>

namespace {

// Pixels a tile side: a tile's source rows and destination rows both stay in
// the cache while it is turned, whatever the image width.
constexpr DWORD kRotateTile = 32;

// Turns the tile of source rows [y0, y1) and columns [x0, x1) for pixels of
// `Bytes` bytes each.
template <size_t Bytes>
void TurnTile(const BYTE* pixels, size_t stride, BYTE* out, size_t outStride, DWORD height, DWORD x0,
              DWORD x1, DWORD y0, DWORD y1) {
  // Each source column becomes one output row, filled from its right end, which makes the turn
  // clockwise. With a height of 3, source pixel (0, 0) goes to row 0, column 2, and (0, 2) goes to
  // row 0, column 0.
  for (DWORD x = x0; x < x1; ++x) {
    BYTE* row = out + static_cast<size_t>(x) * outStride;
    for (DWORD y = y0; y < y1; ++y) {
      const BYTE* from = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * Bytes;
      BYTE* to = row + static_cast<size_t>(height - 1 - y) * Bytes;
      std::memcpy(to, from, Bytes);
    }
  }
}

template <size_t Bytes>
void TurnImage(const BYTE* pixels, size_t stride, BYTE* out, size_t outStride, DWORD width, DWORD height) {
  for (DWORD y0 = 0; y0 < height; y0 += kRotateTile) {
    // The last tile is cut at the image edge: a height of 70 gives rows 0 to 32, 32 to 64 and 64
    // to 70.
    const DWORD y1 = height - y0 < kRotateTile ? height : y0 + kRotateTile;
    for (DWORD x0 = 0; x0 < width; x0 += kRotateTile) {
      const DWORD x1 = width - x0 < kRotateTile ? width : x0 + kRotateTile;
      TurnTile<Bytes>(pixels, stride, out, outStride, height, x0, x1, y0, y1);
    }
  }
}

}  // namespace

RotateBuffer* RAS_CreateRotateBuffer() {
  return static_cast<RotateBuffer*>(GlobalAlloc(GPTR, sizeof(RotateBuffer)));
}

INT RAS_FreeRotateBuffer(RotateBuffer* buffer) {
  if (buffer != nullptr) {
    if (buffer->data != nullptr) {
      GlobalFree(buffer->data);
    }
    GlobalFree(buffer);
  }
  return 0;
}

size_t RAS_RotatedRowBytes(DWORD height, DWORD bitsPerPixel, DWORD alignment) {
  const size_t align = alignment == 0 ? 1 : alignment;
  const size_t bytes = static_cast<size_t>(height) * (bitsPerPixel / 8);
  // Five pixels of 24 bits are 15 bytes, which become 16 with an alignment of 4 and stay 15 with
  // an alignment of 1.
  return (bytes + align - 1) / align * align;
}

INT RAS_RotateImage90(RotateBuffer* buffer, DWORD width, DWORD height, size_t stride, DWORD bitsPerPixel,
                      const BYTE* pixels, DWORD alignment, BYTE** out) {
  if (buffer == nullptr || pixels == nullptr || out == nullptr || width == 0 || height == 0 ||
      (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
    return RAS_ROTATE_REFUSED;
  }
  const size_t outStride = RAS_RotatedRowBytes(height, bitsPerPixel, alignment);
  // Dividing first tests whether the product below would exceed size_t, without computing it.
  if (outStride > std::numeric_limits<size_t>::max() / width) {
    return RAS_ROTATE_REFUSED;
  }
  const size_t needed = outStride * width;
  if (buffer->capacity < needed) {
    // The new block is obtained before the old one is freed, so a failed allocation leaves the
    // buffer and its capacity as they were. The old contents are not copied, since the turn writes
    // every pixel anew. GPTR memory arrives zeroed, which covers the padding.
    BYTE* grown = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
    if (grown == nullptr) {
      return RAS_ROTATE_REFUSED;
    }
    if (buffer->data != nullptr) {
      GlobalFree(buffer->data);
    }
    buffer->data = grown;
    // Capacity only grows, so a smaller image later reuses this block and takes the other branch.
    buffer->capacity = needed;
  } else {
    // Only alignment padding survives the turn unwritten.
    std::memset(buffer->data, 0, needed);
  }
  // The pixel size is a template argument, so each memcpy in the inner loop has a constant length.
  // The depth check above leaves only 32 bits for the default case.
  switch (bitsPerPixel) {
    case 8:
      TurnImage<1>(pixels, stride, buffer->data, outStride, width, height);
      break;
    case 16:
      TurnImage<2>(pixels, stride, buffer->data, outStride, width, height);
      break;
    case 24:
      TurnImage<3>(pixels, stride, buffer->data, outStride, width, height);
      break;
    default:
      TurnImage<4>(pixels, stride, buffer->data, outStride, width, height);
      break;
  }
  *out = buffer->data;
  return RAS_ROTATE_DONE;
}
