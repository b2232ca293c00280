// Red and blue exchanged in 24-bit pixel rows.
#include "raster/red_blue_swap.h"

// Exchanges the first and third bytes of 3-byte pixels, in place over packed rows or while copying
// one row.
void RAS_SwapRedBlue(BYTE* pixels, DWORD width, DWORD rows) {
  if (pixels == nullptr) {
    return;
  }
  // Counted in 64 bits, as the product can exceed 32.
  const ULONGLONG count = static_cast<ULONGLONG>(width) * rows;
  BYTE* p = pixels;
  for (ULONGLONG i = 0; i < count; ++i, p += 3) {
    const BYTE first = p[0];
    p[0] = p[2];
    p[2] = first;
  }
}

void RAS_CopySwapRedBlue(BYTE* destination, const BYTE* source, DWORD width) {
  for (DWORD i = 0; i < width; ++i, destination += 3, source += 3) {
    destination[0] = source[2];
    destination[1] = source[1];
    destination[2] = source[0];
  }
}
