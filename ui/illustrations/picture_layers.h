// Bitmaps of the illustrations and their drawing: resource and model-database
// bitmaps (with a palette for 256-colour pictures), lists of bitmap layers,
// and drawing a layer opaque or with magenta RGB(255, 0, 255) transparent.
#pragma once

#include <windows.h>

#include <cstddef>

// Status values of the illustration engine and its picture choosers.
enum : WORD {
  ILL_STATUS_OK = 0,
  ILL_STATUS_BAD_ARGUMENT = 1,
  ILL_STATUS_NO_MEMORY = 2,
  ILL_STATUS_SETTING_UNREADABLE = 3,
  ILL_STATUS_RESOURCE_MISSING = 5,
  ILL_STATUS_FAILED = 6,
};

// The key colour that a transparent layer does not draw.
constexpr COLORREF ILL_TRANSPARENT_KEY = RGB(255, 0, 255);

// One bitmap placed on a picture at (x, y) of the control's client area. A
// layer list is an array of these in zero-filled global memory, drawn in
// order and ended by an entry whose bitmap is null; it owns its bitmaps.
struct PictureLayer {
  HBITMAP bitmap;
  INT x;
  INT y;
};
static_assert(sizeof(PictureLayer) == sizeof(HBITMAP) + 2 * sizeof(INT));
static_assert(offsetof(PictureLayer, x) == sizeof(HBITMAP) && offsetof(PictureLayer, y) == sizeof(HBITMAP) + 4);

// ---- bitmaps and palettes -------------------------------------------------------

// A one-layer list of resource bitmap dwBitmapId at (0, 0), for the control
// nControlId of hwndPage (its DC makes the bitmap; the screen's without one).
// A palette picture uses or fills *phPalette. Status; on failure no list.
WORD ILL_LoadSingleLayer(HMODULE hModule, HWND hwndPage, INT nControlId, DWORD dwBitmapId,
                         PictureLayer** ppLayers, HPALETTE* phPalette);

// Bitmap resource dwBitmapId as a device bitmap for hwnd's DC. A 256-colour
// picture (biClrUsed 256, or 0 at 8 bits) goes through the palette in
// *phPalette, created from its colour table when the slot is empty; any other
// through LoadBitmapW. 5 when the resource is missing, 2 when the palette
// cannot be made, 6 for another failure.
WORD ILL_LoadResourceBitmap(HMODULE hModule, HWND hwnd, DWORD dwBitmapId, HPALETTE* phPalette,
                            HBITMAP* phBitmap);

// A packed DIB of cbDib bytes (header, masks, colour table, pixels; a model
// database picture) as a device bitmap for hwnd's DC: 256-colour DIBs through
// the palette slot, others with CreateDIBitmap. 6 when header, table or bits
// do not lie inside cbDib bytes or the bitmap cannot be made; 1 for a missing
// argument.
WORD ILL_CreateBitmapFromDib(HMODULE hModule, HWND hwnd, const BYTE* pDib, DWORD cbDib, HPALETTE* phPalette,
                             HBITMAP* phBitmap);

// The locked RT_BITMAP resource dwId of hModule and its handle in *phResource;
// null when missing. ILL_ReleaseResource lets the handle go (null allowed);
// the bytes stay with the module.
const BYTE* ILL_FindBitmapResource(HMODULE hModule, DWORD dwId, HGLOBAL* phResource, DWORD* pcbResource);
void ILL_ReleaseResource(HGLOBAL hResource);

// A logical palette (version 0x300) of a DIB's colour table: biClrUsed
// entries, or 2^biBitCount when 0; null for a DIB without a table (above 8
// bits with biClrUsed 0). The table follows the header (and the masks of
// BI_BITFIELDS); the caller has checked that it lies inside the DIB.
HPALETTE ILL_CreateDibPalette(const BITMAPINFOHEADER* pHeader);

// A bitmap compatible with hwnd's DC made from the DIB's pixels through the
// palette in *phPalette (selected and realized); null on any failure.
HBITMAP ILL_CreatePaletteBitmap(HWND hwnd, const BITMAPINFOHEADER* pHeader, const VOID* pBits,
                                HPALETTE* phPalette);

// ---- layers -------------------------------------------------------------------------

// Draws one layer into hdc at its position: opaque (SRCCOPY), or transparent
// where it has the key colour. Drawing transparent turns the layer's own key
// pixels black.
BOOL ILL_DrawLayer(HDC hdc, const PictureLayer* pLayer, BOOL fTransparent);

// Into the bitmap selected in hdcMask: white where hBitmap has the key colour,
// black elsewhere. pBitmap describes hBitmap (GetObjectW); the work bitmap is
// compatible with hdcMask.
BOOL ILL_BuildTransparencyMask(HDC hdcMask, HBITMAP hBitmap, const BITMAP* pBitmap);

// Turns hbmSource (not selected in a DC; 16 or 32 bits per pixel) into exact
// black and white: white stays, every other colour becomes black, through the
// indices of white and black in the colour table of the 8-bit hbm8Bit.
// pInfo is room for a BITMAPINFOHEADER and 256 RGBQUADs.
BOOL ILL_BinarizeMask(HDC hdc, HBITMAP hbm8Bit, BITMAPINFO* pInfo, HDC hdcSource, HBITMAP hbmSource);

// Deletes every bitmap of a layer list and frees it: 0, or 1 for null.
WORD ILL_FreeGdiObjects(PictureLayer* pLayers);
