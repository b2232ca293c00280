// The layout of a packed DIB (BITMAPINFOHEADER, colour masks, colour table,
// pixels) worked out from its header and checked before any byte behind the
// header is trusted. The bitmap file reader and the bitmaps of the model
// database and the resource file share it: all three come from outside.
#pragma once

#include <windows.h>

// Pixels a DIB may hold: the Win32 layer's limit for one DIB.
constexpr DWORD ILL_MAX_DIB_IMAGE = DWORD{1} << 28;

struct DibLayout {
  DWORD cbHeader;  // biSize
  DWORD cbMasks;   // 12 for BI_BITFIELDS behind a 40-byte header, else 0
  DWORD nColors;   // colour-table entries
  DWORD cbTable;   // nColors x 4
  DWORD cbRow;     // one row padded to 4 bytes
  DWORD nRows;     // |biHeight|
  DWORD cbImage;   // cbRow x nRows
  // Offset of the pixels: header, masks and table.
  DWORD BitsOffset() const { return cbHeader + cbMasks + cbTable; }
};

// The colour count of a header: biClrUsed when not 0, else 2, 16 or 256 for
// 1, 4 and 8 bits per pixel and 0 for the others.
DWORD ILL_DibColorCount(WORD wBitCount, DWORD dwClrUsed);

// Row size in bytes of `width` pixels at `bitCount`, padded to 4 bytes, in 64
// bits so that no width overflows it.
ULONGLONG ILL_DibRowSize(LONG nWidth, WORD wBitCount);

// Checks a header's fields and fills the layout (biSizeImage is not read: the
// image is row size x |height|). Refused: planes other than 1, bit counts
// other than 1, 4, 8, 16, 24, 32, a compression other than BI_RGB (or
// BI_BITFIELDS at 16 and 32 bits), a width or |height| below 1, more colours
// than 2^bits up to 8 bits or 256 above, a header size below 40 or above 1024,
// an image above ILL_MAX_DIB_IMAGE.
BOOL ILL_CheckDibHeader(const BITMAPINFOHEADER* pHeader, DibLayout* pLayout);

// Checks a packed DIB of cbDib bytes: its header (as above) and that masks,
// colour table and image all lie inside the cbDib bytes. The header is read
// by copy, so `pDib` needs no alignment.
BOOL ILL_CheckPackedDib(const BYTE* pDib, SIZE_T cbDib, BITMAPINFOHEADER* pHeader, DibLayout* pLayout);
