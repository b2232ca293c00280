// Test controls of the pixel GDI: the display the layer pretends to have,
// font families tests add, counters of live GDI objects and DCs, and reading
// or saving the pixels of bitmaps and DCs. Only tests and tools include
// this header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::testing {

// Sets the display's resolution (LOGPIXELSX/Y) and colour depth (1, 4, 8,
// 16, 24 or 32 bits). A new depth starts a fresh system palette. The default
// is 96 DPI and 32 bits.
void SetDisplay(int dpi, int bitsPerPixel);

// Adds a font family to the catalogue with the font type EnumFontFamiliesW
// reports (RASTER_FONTTYPE, DEVICE_FONTTYPE or TRUETYPE_FONTTYPE); it draws
// with the sans face. Removed by RemoveAddedFontFamilies.
void AddFontFamily(const std::u16string& name, DWORD fontType);
void RemoveAddedFontFamilies();

// Live GDI objects made by callers (stock objects not counted) and live DCs
// (memory, window and recording).
std::size_t LiveGdiObjectCount();
std::size_t LiveDcCount();

// The colour of one pixel of a bitmap; CLR_INVALID outside it or for an
// unknown handle.
COLORREF ReadBitmapPixel(HBITMAP bitmap, int x, int y);

// All pixels of a bitmap, row by row from the top; `size` gets its size.
std::vector<COLORREF> ReadBitmapPixels(HBITMAP bitmap, SIZE* size);

// Writes a bitmap, or the pixels a DC draws into (a window DC: its window's
// whole surface), as an 8-bit RGB PNG file.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path);
bool WriteDcPng(HDC dc, const std::string& path);

}  // namespace platform::testing
