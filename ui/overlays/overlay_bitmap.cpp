// Drawing a bitmap watermark: the BMP file scaled to its size on paper, once
// at a position or tiled over the area, each tile announced to the renderer
// with its origin.
#include <cmath>
#include <cstdlib>

#include "escape_protocol.h"
#include "illustrations/bitmap_file.h"
#include "overlays/overlay_geometry.h"
#include "overlays/page_overlays.h"

namespace {

constexpr double kDefaultPixelsPerMetre = 3780.0;  // 96 per inch
constexpr double kMillimetresPerInch = 25.4;

// The bitmap's size on the device in dots, computed in double so that a
// large file cannot overflow; FALSE when it is not a positive coordinate.
BOOL DrawnSize(LONG pixels, LONG pixelsPerMetre, INT nScale, INT nResolution, LONG* pOut) {
  const double perMetre = pixelsPerMetre > 0 ? static_cast<double>(pixelsPerMetre) : kDefaultPixelsPerMetre;
  const double size = static_cast<double>(pixels) * nScale * nResolution / (kMillimetresPerInch * perMetre);
  return OVERLAY_ToCoordinate(std::trunc(size), pOut) && *pOut > 0;
}

// Where a placed bitmap of `drawn` dots starts in an area of `area` dots:
// code 1 at the start, 2 in the middle, 3 at the end.
double AlignedStart(UINT code, double area, double drawn) {
  if (code == 2) return (area - drawn) / 2.0;
  if (code == 3) return area - drawn;
  return 0.0;
}

struct BitmapDrawing {
  HDC hdc;
  int savedState = 0;
  HGLOBAL dib = nullptr;
  ~BitmapDrawing() {
    if (dib != nullptr) GlobalFree(dib);
    if (savedState != 0) RestoreDC(hdc, savedState);
  }
};

}  // namespace

INT DOCEV_DrawOverlayBitmap(HDC hdc, const EscOverlayFlags* pFlags, INT nResolution, WORD wPosition,
                            LPCWSTR pszPath, DWORD dwRop, INT nScale, INT nArea, BOOL fGrey) {
  if (hdc == nullptr || pFlags == nullptr || pszPath == nullptr) return -1;
  BitmapDrawing drawing{hdc};
  drawing.savedState = SaveDC(hdc);
  if (drawing.savedState == 0) return -1;
  SetMapMode(hdc, MM_TEXT);
  SetViewportOrgEx(hdc, 0, 0, nullptr);
  SelectClipRgn(hdc, nullptr);
  const PlacementSize area = OVERLAY_AreaSize(pFlags, nArea);

  // A file that cannot be read has shown its warning; the page prints without it.
  drawing.dib = STAMP_LoadBitmapFile(pszPath, nullptr, fGrey);
  BITMAPINFOHEADER header{};
  if (drawing.dib == nullptr || !STAMP_ReadDibHeader(drawing.dib, &header)) return 1;
  const LONG sourceWidth = header.biWidth;
  const LONG sourceHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  LONG width = 0;
  LONG height = 0;
  if (!DrawnSize(sourceWidth, header.biXPelsPerMeter, nScale, nResolution, &width) ||
      !DrawnSize(sourceHeight, header.biYPelsPerMeter, nScale, nResolution, &height))
    return 1;

  if (wPosition != 0) {
    LONG x = 0;
    LONG y = 0;
    if (!OVERLAY_ToCoordinate(AlignedStart((wPosition >> 8) & 0xF, area.width, width), &x) ||
        !OVERLAY_ToCoordinate(AlignedStart(wPosition & 0xF, area.height, height), &y))
      return 1;
    STAMP_DrawDib(hdc, x, y, width, height, drawing.dib, 0, 0, sourceWidth, sourceHeight, dwRop);
    return 1;
  }
  // Tiles of the drawn size cover the area, column by column; an area that
  // is not a finite page size draws nothing.
  const double columns = std::ceil(area.width / width);
  const double rows = std::ceil(area.height / height);
  LONG lastColumn = 0;
  LONG lastRow = 0;
  if (!OVERLAY_ToCoordinate(columns * width, &lastColumn) || !OVERLAY_ToCoordinate(rows * height, &lastRow))
    return 1;
  for (LONG column = 0; column < static_cast<LONG>(columns); ++column) {
    for (LONG row = 0; row < static_cast<LONG>(rows); ++row) {
      if (OVERLAY_SendOffset(hdc, POINT{column * width, row * height}) <= 0) return -1;
      STAMP_DrawDib(hdc, 0, 0, width, height, drawing.dib, 0, 0, sourceWidth, sourceHeight, dwRop);
    }
  }
  return 1;
}
