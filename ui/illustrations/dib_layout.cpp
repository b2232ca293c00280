// Checking a DIB header and working out where its parts lie.
#include "illustrations/dib_layout.h"

#include <limits>
#include <cstring>

// Turns a DIB header into checked sizes and offsets of its parts. ILL_CheckPackedDib copies the
// header out of the byte block, lets ILL_CheckDibHeader test the fields and work out the layout,
// then compares the end of the pixels with the block's size. The colour count and padded row size
// come from the two small functions. Outputs are written only once the checks have passed.
DWORD ILL_DibColorCount(WORD wBitCount, DWORD dwClrUsed) {
  if (dwClrUsed != 0) return dwClrUsed;
  switch (wBitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

ULONGLONG ILL_DibRowSize(LONG nWidth, WORD wBitCount) {
  if (nWidth <= 0) return 0;
  // Rounds up to whole 32-bit units: 5 pixels at 24 bits give (120 + 31) / 32 = 4 units, or 16
  // bytes.
  return ((static_cast<ULONGLONG>(nWidth) * wBitCount + 31) / 32) * 4;
}

BOOL ILL_CheckDibHeader(const BITMAPINFOHEADER* pHeader, DibLayout* pLayout) {
  if (pHeader == nullptr || pLayout == nullptr) return FALSE;
  const BITMAPINFOHEADER& h = *pHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024) return FALSE;
  if (h.biPlanes != 1) return FALSE;
  const WORD bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return FALSE;
  const BOOL fields = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(fields && (bits == 16 || bits == 32))) return FALSE;
  // The lowest LONG has no positive counterpart, so a caller could not negate it to get the row
  // count.
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min()) return FALSE;
  const DWORD most = bits <= 8 ? (DWORD{1} << bits) : 256;
  if (h.biClrUsed > most) return FALSE;
  const ULONGLONG row = ILL_DibRowSize(h.biWidth, bits);
  const ULONGLONG rows = h.biHeight < 0 ? -static_cast<LONGLONG>(h.biHeight) : h.biHeight;
  // Testing the row first keeps the 64-bit product from overflowing, and the limit lets the sizes
  // fit a DWORD below.
  if (row > ILL_MAX_DIB_IMAGE || row * rows > ILL_MAX_DIB_IMAGE) return FALSE;
  DibLayout layout{};
  layout.cbHeader = h.biSize;
  // Larger headers hold their masks inside.
  layout.cbMasks = fields && h.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  layout.nColors = ILL_DibColorCount(bits, h.biClrUsed);
  layout.cbTable = layout.nColors * sizeof(RGBQUAD);
  layout.cbRow = static_cast<DWORD>(row);
  layout.nRows = static_cast<DWORD>(rows);
  layout.cbImage = static_cast<DWORD>(row * rows);
  *pLayout = layout;
  return TRUE;
}

BOOL ILL_CheckPackedDib(const BYTE* pDib, SIZE_T cbDib, BITMAPINFOHEADER* pHeader, DibLayout* pLayout) {
  if (pDib == nullptr || pHeader == nullptr || pLayout == nullptr || cbDib < sizeof(BITMAPINFOHEADER))
    return FALSE;
  BITMAPINFOHEADER header;
  std::memcpy(&header, pDib, sizeof(header));
  DibLayout layout;
  if (!ILL_CheckDibHeader(&header, &layout)) return FALSE;
  // The sum is made in 64 bits; extra bytes behind the pixels are accepted.
  if (static_cast<ULONGLONG>(layout.BitsOffset()) + layout.cbImage > cbDib) return FALSE;
  *pHeader = header;
  *pLayout = layout;
  return TRUE;
}
