// Drawing an overlay text (a watermark or the annotation line): measured,
// framed, placed by the placement grid and drawn once or repeated, each
// repetition announced to the renderer with its offset.
#include <cmath>
#include <cstring>

#include "escape_protocol.h"
#include "le_bytes.h"
#include "overlays/overlay_geometry.h"
#include "overlays/page_overlays.h"
#include "placement.h"

namespace {

constexpr double kItalicSlant = 0.2679492;  // tan 15 degrees
constexpr LONG kBoldWeight = 700;

// The GDI objects of one drawing, put back and deleted on every path.
struct TextObjects {
  HDC hdc;
  int savedState = 0;
  HFONT font = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ oldFont = nullptr;
  HGDIOBJ oldPen = nullptr;
  HGDIOBJ oldBrush = nullptr;
  ~TextObjects() {
    if (oldBrush != nullptr) SelectObject(hdc, oldBrush);
    if (oldPen != nullptr) SelectObject(hdc, oldPen);
    if (oldFont != nullptr) SelectObject(hdc, oldFont);
    if (pen != nullptr) DeleteObject(pen);
    if (font != nullptr) DeleteObject(font);
    if (savedState != 0) RestoreDC(hdc, savedState);
  }
};

// The placed object's point (x, y) in placement nCell, less `shift`, as whole
// dots (rounded once, after the shift); FALSE when it lies outside the
// coordinate range.
BOOL PlaceAt(const PlacementTransform& transform, double x, double y, INT nCell, POINT shift, POINT* pOut) {
  const PlacementPoint in{static_cast<FLOAT>(x), static_cast<FLOAT>(y)};
  PlacementPoint out{};
  if (UTIL_PlacePoint(&transform, &in, nCell, &out) != 0) return FALSE;
  return OVERLAY_ToCoordinate(static_cast<double>(out.x) - shift.x, &pOut->x) &&
         OVERLAY_ToCoordinate(static_cast<double>(out.y) - shift.y, &pOut->y);
}

}  // namespace

INT DOCEV_DrawOverlayText(HDC hdc, const EscOverlayFlags* pFlags, INT nResolution, WORD wPosition,
                          const LOGFONTW* pFont, LPCWSTR pszText, COLORREF color, INT nFrame, INT nArea) {
  if (hdc == nullptr || pFlags == nullptr || pFont == nullptr || pszText == nullptr) return -1;
  TextObjects objects{hdc};
  objects.savedState = SaveDC(hdc);
  if (objects.savedState == 0) return -1;
  SetMapMode(hdc, MM_TEXT);
  SetTextAlign(hdc, TA_LEFT);
  SetViewportOrgEx(hdc, 0, 0, nullptr);
  SetBkMode(hdc, TRANSPARENT);
  SelectClipRgn(hdc, nullptr);

  // The stored font measures points; the device wants dots.
  LOGFONTW font = *pFont;
  font.lfHeight = -MulDiv(pFont->lfHeight, nResolution, 72);
  font.lfWidth = -MulDiv(pFont->lfWidth, nResolution, 72);
  objects.font = CreateFontIndirectW(&font);
  if (objects.font == nullptr) return -1;
  objects.oldFont = SelectObject(hdc, objects.font);

  const INT length = lstrlenW(pszText);
  RECT bounds{0, 0, 0, 0};
  DrawTextW(hdc, pszText, length, &bounds, DT_CALCRECT | DT_NOCLIP);
  const double textHeight = bounds.bottom - bounds.top;
  double textWidth = bounds.right - bounds.left;
  if (font.lfItalic) textWidth += textHeight * kItalicSlant;

  const PlacementSize area = OVERLAY_AreaSize(pFlags, nArea);
  const double fontHeight = std::fabs(static_cast<double>(font.lfHeight));
  const INT penWidth =
      static_cast<INT>(std::lround(fontHeight * (pFont->lfWeight == kBoldWeight ? 0.07 : 0.06)));
  double objectWidth = textWidth;
  double objectHeight = textHeight;
  if (nFrame == OVERLAY_FRAME_RECTANGLE) {
    objectWidth = textWidth * 1.2 + penWidth;
    objectHeight = textHeight * 1.2 + penWidth;
  } else if (nFrame == OVERLAY_FRAME_CIRCLE) {
    objectWidth = std::sqrt(textWidth * textWidth + textHeight * textHeight) + 2.0 * penWidth;
    objectHeight = objectWidth;
  }
  if (nFrame == OVERLAY_FRAME_RECTANGLE || nFrame == OVERLAY_FRAME_CIRCLE) {
    objects.pen = CreatePen(PS_SOLID, penWidth, color);
    if (objects.pen == nullptr) return -1;
    objects.oldPen = SelectObject(hdc, objects.pen);
    objects.oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  }

  const PlacementSize object{static_cast<FLOAT>(objectWidth), static_cast<FLOAT>(objectHeight)};
  PlacementTransform transform{};
  const INT placements = UTIL_BuildPlacement(&area, &object, static_cast<SHORT>(font.lfEscapement / 10),
                                             static_cast<WORD>(nFrame), wPosition, &transform);
  if (placements <= 0) return -1;
  // The placement works in the page's device space; drawing goes through the
  // window origin.
  POINT windowOrigin{0, 0};
  GetWindowOrgEx(hdc, &windowOrigin);
  transform.tx += static_cast<FLOAT>(windowOrigin.x);
  transform.ty += static_cast<FLOAT>(windowOrigin.y);
  SetROP2(hdc, R2_COPYPEN);
  SetTextColor(hdc, color);

  const double textLeft = (objectWidth - textWidth) / 2.0;
  const double textTop = (objectHeight - textHeight) / 2.0;
  const POINT noShift{0, 0};
  POINT first{};
  if (!PlaceAt(transform, 0.0, 0.0, 0, noShift, &first)) return -1;
  for (INT cell = 0; cell < placements; ++cell) {
    POINT origin{};
    if (!PlaceAt(transform, 0.0, 0.0, cell, noShift, &origin)) return -1;
    // What the renderer is told moves the drawing: the drawing itself is
    // shifted back by it.
    POINT shift{0, 0};
    if (wPosition == PLACE_ALIGN_GRID) {
      shift = {origin.x - first.x, origin.y - first.y};
    } else if (nArea == OVERLAY_PAPER_AREA) {
      shift = first;
    }
    if (wPosition == PLACE_ALIGN_GRID || nArea == OVERLAY_PAPER_AREA) {
      if (OVERLAY_SendOffset(hdc, shift) <= 0) return -1;
    }
    POINT text{};
    if (!PlaceAt(transform, textLeft, textTop, cell, shift, &text)) return -1;
    if (!TextOutW(hdc, text.x, text.y, pszText, length)) return -1;
    if (nFrame == OVERLAY_FRAME_RECTANGLE) {
      const double corners[4][2] = {{0, 0}, {objectWidth, 0}, {objectWidth, objectHeight}, {0, objectHeight}};
      POINT polygon[4];
      for (int i = 0; i < 4; ++i) {
        if (!PlaceAt(transform, corners[i][0], corners[i][1], cell, shift, &polygon[i])) return -1;
      }
      Polygon(hdc, polygon, 4);
    } else if (nFrame == OVERLAY_FRAME_CIRCLE) {
      POINT centre{};
      if (!PlaceAt(transform, objectWidth / 2.0, objectHeight / 2.0, cell, shift, &centre)) return -1;
      const INT radius = static_cast<INT>(std::lround(objectWidth / 2.0));
      Ellipse(hdc, centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    }
  }
  return 1;
}
