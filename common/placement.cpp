// The placement transform of watermarks and stamps.
#include "placement.h"

#include <cmath>

// Computes how a rotated object lies on an area and maps its points there. UTIL_BuildPlacement
// derives the matrix and the bounding box from the angle in degrees, then either shifts the offset
// to an alignment or counts the grid cells that cover the area. UTIL_PlacePoint applies the result
// to one point, adding whole boxes for a grid, which it recognises by nonzero counts. When
// building fails, the output stays unwritten.
INT UTIL_BuildPlacement(const PlacementSize* pArea, const PlacementSize* pObject, SHORT nAngle, WORD wMode,
                        WORD wAlignment, PlacementTransform* pOut) {
  if (pArea == nullptr || pObject == nullptr || pOut == nullptr) return -1;
  const FLOAT theta = static_cast<FLOAT>(static_cast<double>(nAngle) * 3.1415926536 / 180.0);
  const FLOAT s = std::sin(theta);
  const FLOAT c = std::cos(theta);
  const FLOAT w = pObject->width;
  const FLOAT h = pObject->height;

  FLOAT boxWidth = 0, boxHeight = 0, tx = 0, ty = 0;
  if (wMode == PLACE_MODE_TURN_ABOUT_CENTRE) {
    boxWidth = w;
    boxHeight = h;
    // The offset brings the centre back to where it was. For 100 by 20 at 90 degrees, tx = 50 - 10
    // = 40 and ty = 10 + 50 = 60, so the centre (50, 10) maps to itself.
    tx = w / 2 - ((w / 2) * c + (h / 2) * s);
    ty = h / 2 - (-(w / 2) * s + (h / 2) * c);
  } else if (nAngle >= 0) {
    boxWidth = w * c + h * s;
    boxHeight = w * s + h * c;
    // The corner (w, 0) turns to y = -w * s; this offset lifts it back to 0.
    ty = s * w;
  } else {
    const FLOAT s2 = std::sin(-theta);
    const FLOAT c2 = std::cos(-theta);
    boxWidth = w * c2 + h * s2;
    boxHeight = w * s2 + h * c2;
    // With a negative angle the corner (0, h) goes left of 0 instead, so the correction is in x.
    tx = s2 * h;
  }

  INT answer = 1;
  WORD columns = 0, rows = 0;
  if (wAlignment == PLACE_ALIGN_GRID) {
    // The cell counts divide by the box; a box that is not positive and finite
    // (an angle past 90 degrees, an empty object) has no grid.
    if (!(boxWidth > 0) || !(boxHeight > 0) || !std::isfinite(boxWidth) || !std::isfinite(boxHeight))
      return -1;
    const FLOAT across = std::floor(pArea->width / boxWidth);
    const FLOAT down = std::floor(pArea->height / boxHeight);
    // A partly covered cell counts too: an area of 250 with a box of 100 gives 2 + 1 = 3, while
    // exactly 200 gives 2.
    double cols = static_cast<double>(across) + (pArea->width > across * boxWidth ? 1 : 0);
    double rws = static_cast<double>(down) + (pArea->height > down * boxHeight ? 1 : 0);
    // An area that is not a number has no grid either.
    if (std::isnan(cols) || std::isnan(rws)) return -1;
    if (cols < 0) cols = 0;
    if (rws < 0) rws = 0;
    const double cells = cols * rws;
    // The product is capped while still a double, because it can exceed what an INT holds.
    answer = cells > PLACE_MAX_CELLS ? PLACE_MAX_CELLS : static_cast<INT>(cells);
    columns = static_cast<WORD>(cols > 0xFFFF ? 0xFFFF : cols);
    rows = static_cast<WORD>(rws > 0xFFFF ? 0xFFFF : rws);
  } else {
    // Horizontal and vertical alignment occupy separate bits. The shifts are added to tx and ty,
    // which already hold the rotation's correction; left and top need no shift.
    switch (wAlignment & 0xF00) {
      case PLACE_ALIGN_HCENTRE:
        tx += pArea->width / 2 - boxWidth / 2;
        break;
      case PLACE_ALIGN_RIGHT:
        tx += pArea->width - boxWidth;
        break;
      default:
        break;
    }
    switch (wAlignment & 0xF) {
      case PLACE_ALIGN_VCENTRE:
        ty += pArea->height / 2 - boxHeight / 2;
        break;
      case PLACE_ALIGN_BOTTOM:
        ty += pArea->height - boxHeight;
        break;
      default:
        break;
    }
  }

  pOut->m11 = c;
  pOut->m12 = s;
  pOut->m21 = -s;
  pOut->m22 = c;
  pOut->tx = tx;
  pOut->ty = ty;
  pOut->cellWidth = boxWidth;
  pOut->cellHeight = boxHeight;
  pOut->wColumns = columns;
  pOut->wRows = rows;
  return answer;
}

INT UTIL_PlacePoint(const PlacementTransform* pTransform, const PlacementPoint* pPoint, INT nCell,
                    PlacementPoint* pOut) {
  if (pTransform == nullptr || pPoint == nullptr || pOut == nullptr) return -1;
  FLOAT tx = pTransform->tx;
  FLOAT ty = pTransform->ty;
  if (pTransform->wColumns != 0 || pTransform->wRows != 0) {
    // Two 16-bit counts multiply past the range of INT.
    const LONGLONG cells = static_cast<LONGLONG>(pTransform->wColumns) * pTransform->wRows;
    // This also protects the division below: with zero columns there are no cells, so every nCell
    // is refused.
    if (nCell < 0 || nCell >= cells) return -1;
    // Cells run row by row: with 3 columns, cell 4 lies in column 1 of row 1, counted from 0.
    tx += pTransform->cellWidth * static_cast<FLOAT>(nCell % pTransform->wColumns);
    ty += pTransform->cellHeight * static_cast<FLOAT>(nCell / pTransform->wColumns);
  }
  pOut->x = pPoint->x * pTransform->m11 + pPoint->y * pTransform->m12 + tx;
  pOut->y = pPoint->x * pTransform->m21 + pPoint->y * pTransform->m22 + ty;
  return 0;
}
