// The watermark bitmap reader: a BMP file into one DIB block (a movable global
// memory block holding a 40-byte BITMAPINFOHEADER, the three colour masks for
// BI_BITFIELDS, the colour table as RGBQUADs and the pixels), which the
// watermark preview and the print-time watermark draw with STAMP_DrawDib.
// Whoever receives a block frees it with GlobalFree.
#pragma once

#include <windows.h>

// Resource strings of the reader's messages.
constexpr UINT STAMP_IDS_BITMAP_UNREADABLE = 9363;  // header refused, or no memory for it
constexpr UINT STAMP_IDS_BITMAP_NOT_FOUND = 9364;   // file not opened, or not a BMP file
constexpr UINT STAMP_IDS_BITMAP_CAPTION = 9365;

// Reads the BMP file at pszPath into a new DIB block; null on failure. With
// fGrey the colour table, or the pixels of an image without one, become
// greys. A failure shows a warning box owned by hwndOwner (none when null),
// once per file name in a row: a repeated failure of the last reported name
// is silent. No memory for the pixels fails without a box.
HGLOBAL STAMP_LoadBitmapFile(LPCWSTR pszPath, HWND hwndOwner, BOOL fGrey);

// Reads up to cbBits bytes of pixels from hFile into pBits in pieces of at
// most 32,768 bytes; a short file leaves the rest as it was. FALSE for a
// missing argument.
BOOL STAMP_ReadDibBits(HANDLE hFile, LPBYTE pBits, DWORD cbBits);

// Copies the block's header into *pHeader, with biSizeImage filled by the
// row-size rule when it is 0 (and the header is not a core header). 1, or 0
// without a block or output.
BOOL STAMP_ReadDibHeader(HGLOBAL hDib, BITMAPINFOHEADER* pHeader);

// Size in bytes of what lies between a header and its pixels: the colour
// table (triples behind a 12-byte core header, quads otherwise) plus 12 for
// the masks of BI_BITFIELDS. 0 for null.
DWORD STAMP_GetPaletteSize(const BITMAPINFOHEADER* pHeader);

// Stretches the block's pixels from the source rectangle to the destination
// (StretchDIBits, DIB_RGB_COLORS, dwRop); without a block, PatBlt of the
// destination with dwRop. 1 on success, 0 when the block cannot be locked,
// does not hold what its header says, or the drawing fails.
BOOL STAMP_DrawDib(HDC hdc, INT xDest, INT yDest, INT cxDest, INT cyDest, HGLOBAL hDib, INT xSrc, INT ySrc,
                   INT cxSrc, INT cySrc, DWORD dwRop);
