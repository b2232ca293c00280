// Drawing bitmap layers: opaque, or with the key colour magenta transparent
// through a mask that is exact black and white at every display depth, and
// freeing layer lists.
#include <cstring>

#include "illustrations/picture_layers.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Room for an 8-bit BITMAPINFO with its full colour table.
union EightBitInfo {
  BITMAPINFO info;
  BYTE room[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)];
};

// Index of a colour in a colour table, -1 when absent.
INT IndexOf(const RGBQUAD* pTable, INT nEntries, COLORREF color) {
  for (INT i = 0; i < nEntries; ++i)
    if (RGB(pTable[i].rgbRed, pTable[i].rgbGreen, pTable[i].rgbBlue) == color) return i;
  return -1;
}

// The work picture of a mask: the layer XOR-ed onto green, the inverse of the
// key colour, so that key pixels become white. hdcWork holds the work bitmap.
BOOL XorOntoInvertedKey(HDC hdcWork, HBITMAP hLayer, INT cx, INT cy) {
  HBRUSH key = CreateSolidBrush(ILL_TRANSPARENT_KEY);
  if (key == nullptr) return FALSE;
  HGDIOBJ previousBrush = SelectObject(hdcWork, key);
  BOOL ok = PatBlt(hdcWork, 0, 0, cx, cy, PATCOPY) && PatBlt(hdcWork, 0, 0, cx, cy, DSTINVERT);
  SelectObject(hdcWork, previousBrush);
  DeleteObject(key);
  if (!ok) return FALSE;
  HDC layerDc = CreateCompatibleDC(hdcWork);
  if (layerDc == nullptr) return FALSE;
  HGDIOBJ previous = SelectObject(layerDc, hLayer);
  ok = previous != nullptr && BitBlt(hdcWork, 0, 0, cx, cy, layerDc, 0, 0, SRCINVERT);
  if (previous != nullptr) SelectObject(layerDc, previous);
  DeleteDC(layerDc);
  return ok;
}

// Copies the work picture to the mask through a monochrome bitmap: only
// pixels of the work DC's background colour (white) stay white.
BOOL CopyThroughMonochrome(HDC hdcMask, HDC hdcWork, INT cx, INT cy) {
  HDC monoDc = CreateCompatibleDC(hdcMask);
  if (monoDc == nullptr) return FALSE;
  // A fresh memory DC holds a monochrome bitmap: its compatible bitmaps are too.
  HBITMAP mono = CreateCompatibleBitmap(monoDc, cx, cy);
  BOOL ok = FALSE;
  if (mono != nullptr) {
    HGDIOBJ previous = SelectObject(monoDc, mono);
    SetBkColor(hdcWork, kWhite);
    SetTextColor(hdcMask, kBlack);
    SetBkColor(hdcMask, kWhite);
    ok = BitBlt(monoDc, 0, 0, cx, cy, hdcWork, 0, 0, SRCCOPY) && BitBlt(hdcMask, 0, 0, cx, cy, monoDc, 0, 0, SRCCOPY);
    SelectObject(monoDc, previous);
    DeleteObject(mono);
  }
  DeleteDC(monoDc);
  return ok;
}

}  // namespace

BOOL ILL_BinarizeMask(HDC hdc, HBITMAP hbm8Bit, BITMAPINFO* pInfo, HDC hdcSource, HBITMAP hbmSource) {
  if (hdc == nullptr || hbm8Bit == nullptr || pInfo == nullptr || hdcSource == nullptr || hbmSource == nullptr)
    return FALSE;
  BITMAP source;
  if (GetObjectW(hbmSource, sizeof(source), &source) == 0 || source.bmWidth <= 0 || source.bmHeight <= 0)
    return FALSE;
  const INT cx = source.bmWidth, cy = source.bmHeight;
  // The 8-bit bitmap's colour table, with the indices of white and black.
  std::memset(pInfo, 0, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  BITMAPINFOHEADER& h = pInfo->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = cx;
  h.biHeight = cy;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  if (GetDIBits(hdc, hbm8Bit, 0, 0, nullptr, pInfo, DIB_RGB_COLORS) == 0) return FALSE;
  const INT white = IndexOf(pInfo->bmiColors, 256, kWhite);
  const INT black = IndexOf(pInfo->bmiColors, 256, kBlack);
  if (white < 0 || black < 0) return FALSE;
  h.biClrUsed = 0;
  h.biSizeImage = 0;

  // The work pixels are read at 32 bits, so that only exact white is taken as
  // white: the nearest 8-bit colour of a near-white pixel may be white.
  const SIZE_T stride8 = ((static_cast<SIZE_T>(cx) + 3) / 4) * 4;
  const SIZE_T cbPixels = static_cast<SIZE_T>(cx) * cy * 4;
  auto* pixels = static_cast<DWORD*>(GlobalAlloc(GPTR, cbPixels));
  auto* indices = static_cast<BYTE*>(GlobalAlloc(GPTR, stride8 * cy));
  BOOL ok = FALSE;
  if (pixels != nullptr && indices != nullptr) {
    BITMAPINFO wide{};
    wide.bmiHeader = h;
    wide.bmiHeader.biBitCount = 32;
    if (GetDIBits(hdcSource, hbmSource, 0, static_cast<UINT>(cy), pixels, &wide, DIB_RGB_COLORS) == cy) {
      for (INT y = 0; y < cy; ++y)
        for (INT x = 0; x < cx; ++x)
          indices[y * stride8 + x] = static_cast<BYTE>(
              (pixels[static_cast<SIZE_T>(y) * cx + x] & 0x00FFFFFF) == 0x00FFFFFF ? white : black);
      ok = SetDIBits(hdcSource, hbmSource, 0, static_cast<UINT>(cy), indices, pInfo, DIB_RGB_COLORS) == cy;
    }
  }
  if (pixels != nullptr) GlobalFree(pixels);
  if (indices != nullptr) GlobalFree(indices);
  return ok;
}

BOOL ILL_BuildTransparencyMask(HDC hdcMask, HBITMAP hBitmap, const BITMAP* pBitmap) {
  if (hdcMask == nullptr || hBitmap == nullptr || pBitmap == nullptr) return FALSE;
  const INT cx = pBitmap->bmWidth, cy = pBitmap->bmHeight;
  HDC workDc = CreateCompatibleDC(hdcMask);
  if (workDc == nullptr) return FALSE;
  HBITMAP work = CreateCompatibleBitmap(hdcMask, cx, cy);
  BOOL ok = FALSE;
  if (work != nullptr) {
    HGDIOBJ previous = SelectObject(workDc, work);
    ok = XorOntoInvertedKey(workDc, hBitmap, cx, cy);
    BITMAP made;
    if (ok && GetObjectW(work, sizeof(made), &made) != 0 && (made.bmBitsPixel == 16 || made.bmBitsPixel == 32)) {
      HBITMAP eight = CreateBitmap(cx, cy, 1, 8, nullptr);
      EightBitInfo info;
      SelectObject(workDc, previous);  // the pixels move only while no DC holds it
      ok = eight != nullptr && ILL_BinarizeMask(workDc, eight, &info.info, workDc, work);
      SelectObject(workDc, work);
      ok = ok && BitBlt(hdcMask, 0, 0, cx, cy, workDc, 0, 0, SRCCOPY);
      if (eight != nullptr) DeleteObject(eight);
    } else if (ok) {
      ok = CopyThroughMonochrome(hdcMask, workDc, cx, cy);
    }
    SelectObject(workDc, previous);
    DeleteObject(work);
  }
  DeleteDC(workDc);
  return ok;
}

BOOL ILL_DrawLayer(HDC hdc, const PictureLayer* pLayer, BOOL fTransparent) {
  if (hdc == nullptr || pLayer == nullptr || pLayer->bitmap == nullptr) return FALSE;
  BITMAP bm;
  if (GetObjectW(pLayer->bitmap, sizeof(bm), &bm) == 0) return FALSE;
  const INT cx = bm.bmWidth, cy = bm.bmHeight;
  HDC layerDc = CreateCompatibleDC(hdc);
  if (layerDc == nullptr) return FALSE;
  BOOL ok = FALSE;
  if (!fTransparent) {
    HGDIOBJ previous = SelectObject(layerDc, pLayer->bitmap);
    ok = previous != nullptr && BitBlt(hdc, pLayer->x, pLayer->y, cx, cy, layerDc, 0, 0, SRCCOPY);
    if (previous != nullptr) SelectObject(layerDc, previous);
    DeleteDC(layerDc);
    return ok;
  }
  HDC maskDc = CreateCompatibleDC(hdc);
  HBITMAP mask = maskDc != nullptr ? CreateCompatibleBitmap(hdc, cx, cy) : nullptr;
  if (mask != nullptr) {
    HGDIOBJ previousMask = SelectObject(maskDc, mask);
    // The mask is white over the key colour: ANDed in, it blackens the
    // target where the layer is opaque; inverted and ANDed into the layer, it
    // blackens the layer's key pixels; the layer ORed in then shows.
    ok = ILL_BuildTransparencyMask(maskDc, pLayer->bitmap, &bm) &&
         BitBlt(hdc, pLayer->x, pLayer->y, cx, cy, maskDc, 0, 0, SRCAND) &&
         PatBlt(maskDc, 0, 0, cx, cy, DSTINVERT);
    if (ok) {
      HGDIOBJ previous = SelectObject(layerDc, pLayer->bitmap);
      ok = previous != nullptr && BitBlt(layerDc, 0, 0, cx, cy, maskDc, 0, 0, SRCAND) &&
           BitBlt(hdc, pLayer->x, pLayer->y, cx, cy, layerDc, 0, 0, SRCPAINT);
      if (previous != nullptr) SelectObject(layerDc, previous);
    }
    SelectObject(maskDc, previousMask);
    DeleteObject(mask);
  }
  if (maskDc != nullptr) DeleteDC(maskDc);
  DeleteDC(layerDc);
  return ok;
}

WORD ILL_FreeGdiObjects(PictureLayer* pLayers) {
  if (pLayers == nullptr) return 1;
  for (PictureLayer* layer = pLayers; layer->bitmap != nullptr; ++layer) DeleteObject(layer->bitmap);
  GlobalFree(pLayers);
  return 0;
}
