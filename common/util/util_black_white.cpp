// Black-and-white rows for monochrome output: only pure white stays white.
#include <windows.h>

#include "../utilities.h"

BOOL UTIL_RgbRowsToBlackWhite(const BYTE* pSource, BYTE* pDest, DWORD dwPixelsPerRow, DWORD dwRows) {
  if (pSource == nullptr || pDest == nullptr) return FALSE;
  // Rows are contiguous, so the whole image is one run of pixels.
  const ULONGLONG pixels = static_cast<ULONGLONG>(dwPixelsPerRow) * dwRows;
  for (ULONGLONG i = 0; i < pixels; ++i) {
    // All three bytes are 255 exactly when their AND is.
    const BYTE all = static_cast<BYTE>(pSource[0] & pSource[1] & pSource[2]);
    const BYTE value = all == 0xFF ? 0xFF : 0x00;
    pDest[0] = value;
    pDest[1] = value;
    pDest[2] = value;
    pSource += 3;
    pDest += 3;
  }
  return TRUE;
}
