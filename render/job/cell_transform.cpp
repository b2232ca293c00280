/*
 * Builds the affine matrices that carry a logical page's device coordinates onto the physical
 * sheet. IMP_FillCellParams converts the layout to pixels, IMP_CellMatrix places one page in its
 * grid cell in a space whose y runs upwards, and IMP_DeviceMatrix wraps that result in the flips
 * to and from the downward device y. IMP_PageCtm chains the three and adds the manual-duplex half
 * turn. The poster, border and watermark matrices reuse this path on an altered copy of the
 * layout, so the job's own layout stays as it is. Nothing is kept between calls.
 */
#include "job/cell_transform.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "job/imposition_layout.h"
#include "job/page_ctm.h"

namespace {

// Exclusive bound: cell indices 0 to 31 pass, 32 is refused.
constexpr INT kCellMaxIndex = 32;

// The order in which the grid is walked, from the N-up order and the cell's turn.
INT CellOrderCode(const CellParams& p) {
  // On a grid of one cell every code gives column 0, row 0, so the choice does not matter there.
  if (p.nup == 1) return 4;
  const DWORD order = p.nupOrder;
  if (p.nup == 2) {
    const BOOL across = order == 1 || order == 3 || order == 4;
    // In a turned cell the reader's left-to-right runs up the sheet, so code 1 (bottom to top)
    // reads there as code 5 (top to bottom) does in an upright one. On two columns and one row
    // both codes give the same walk.
    if (p.cellLandscape != 0) return across ? 1 : 5;
    return across ? 5 : 1;
  }
  // The two tables describe the same walks as the reader sees them. Order 3 upright is code 4, the
  // top row first from the left; in turned cells it is code 1, up the left column first, which
  // reads the same once the sheet is turned. An order outside 3 to 6 takes code 0.
  if (p.cellLandscape == 0) {
    switch (order) {
      case 3: return 4;
      case 4: return 5;
      case 5: return 6;
      case 6: return 7;
      default: return 0;
    }
  }
  switch (order) {
    case 3: return 1;
    case 4: return 0;
    case 5: return 5;
    case 6: return 4;
    default: return 0;
  }
}

}  // namespace

// Even codes walk row by row, odd ones column by column. With r = 2, t = 3 and n = 3, code 4 gives
// w = 3 - 1 - 1 = 1 and v = 1, while code 5 gives w = 3 - 1 - 0 = 2 and v = 1. Both r and t must
// be at least 1, since they divide; n must be below r x t to stay inside the grid. A code outside
// 0 to 6 is walked as 7.
void IMP_GridPosition(INT code, INT n, INT r, INT t, INT* v, INT* w) {
  switch (code) {
    case 0: *w = n / r; *v = n % r; break;
    case 1: *w = n % t; *v = n / t; break;
    case 2: *w = n / r; *v = r - 1 - n % r; break;
    case 3: *w = n % t; *v = r - 1 - n / t; break;
    case 4: *w = t - 1 - n / r; *v = n % r; break;
    case 5: *w = t - 1 - n % t; *v = n / t; break;
    case 6: *w = t - 1 - n / r; *v = r - 1 - n % r; break;
    default: *w = t - 1 - n % t; *v = r - 1 - n / t; break;
  }
}

namespace {

// Moves the sheet's printable area away from the binding edge.
void CellPlaceBinding(CellParams* p, INT side) {
  DWORD edge = 0;
  switch (p->placement) {
    case 1: edge = 1; break;  // left
    case 2: edge = 2; break;  // right
    case 3: edge = 3; break;  // bottom
    case 4: edge = 4; break;  // top
    default: return;
  }
  // Sides count from 1, so even sides are backs; without two-sided binding every side uses the
  // first amount.
  const BOOL back = side % 2 == 0 && p->binding != IMP_BINDING_NONE;
  const FLOAT amount = back ? p->placementAmount2 : p->placementAmount1;
  // Turning the sheet over swaps the edges across the binding direction only: left placement with
  // long-edge binding becomes right on side 2, while top placement stays at the top.
  if (back && (((edge == 1 || edge == 2) && p->binding == IMP_BINDING_LONG) ||
               ((edge == 3 || edge == 4) && p->binding == IMP_BINDING_SHORT))) {
    static constexpr DWORD kMirrored[] = {0, 2, 1, 4, 3};
    edge = kMirrored[edge];
  }
  // Shifting moves the opposite edge too and keeps the area's size; otherwise the area loses the
  // gap. With amount 300 and sheetLeft 100, g is 200: the left edge goes to 300, and the right
  // edge moves by 200 only when shifting.
  const BOOL shift = p->shrinkOnly == 0;
  FLOAT g = 0;
  switch (edge) {
    case 1:
      g = amount - p->sheetLeft;
      // The edge already lies at least the wanted distance inside the sheet, so the area is never
      // pulled back outwards.
      if (g <= 0) return;
      p->sheetLeft += g;
      if (shift) p->sheetRight += g;
      break;
    case 2:
      g = amount - (p->sheetWidth - p->sheetRight);
      if (g <= 0) return;
      p->sheetRight -= g;
      if (shift) p->sheetLeft -= g;
      break;
    case 3:
      g = amount - (p->sheetHeight - p->sheetBottom);
      if (g <= 0) return;
      p->sheetBottom -= g;
      if (shift) p->sheetTop -= g;
      break;
    default:
      g = amount - p->sheetTop;
      if (g <= 0) return;
      p->sheetTop += g;
      if (shift) p->sheetBottom += g;
      break;
  }
}

// Moves the whole printable area without resizing it, so every cell cut from it later moves
// equally. Where the sheet is read turned, the shift is turned by a quarter as well: shiftX 30 and
// shiftY 10 then move left and right by -10, top and bottom by +30.
void CellShiftPage(CellParams* p) {
  if (p->shiftMode == 0) return;
  BOOL plain = p->nupLandscape == 0;
  // For these page counts the relation between nupLandscape and the direction of the shift is
  // reversed.
  if (p->nup == 2 || p->nup == 8 || p->nup == 32) plain = !plain;
  if (plain) {
    p->sheetLeft += p->shiftX;
    p->sheetRight += p->shiftX;
    p->sheetTop += p->shiftY;
    p->sheetBottom += p->shiftY;
  } else {
    p->sheetLeft -= p->shiftY;
    p->sheetRight -= p->shiftY;
    p->sheetTop += p->shiftX;
    p->sheetBottom += p->shiftX;
  }
}

// The alignment code on this side: the back of a two-sided sheet mirrors it.
INT CellAlignmentCode(const CellParams& p, INT side) {
  // Codes 0 to 3 are the corners clockwise from the top left as the cell is read, 4 is the centre;
  // larger values fall back to 0. The centre returns early because it has no mirror image, and the
  // tables below have no entry for it.
  INT q = p.cellOrder <= 4 ? static_cast<INT>(p.cellOrder) : 0;
  if (side % 2 != 0 || p.binding == IMP_BINDING_NONE || q == 4) return q;
  const BOOL turned = p.cellLandscape != 0;
  // Long-edge binding mirrors left and right of an upright cell, but top and bottom of a turned
  // one; any other two-sided binding does the reverse. Code 0 on an upright long-edge back becomes
  // 1, the top right.
  if ((p.binding == IMP_BINDING_LONG) != turned) {
    static constexpr INT kAcross[] = {1, 0, 3, 2};
    return kAcross[q];
  }
  static constexpr INT kAlong[] = {3, 2, 1, 0};
  return kAlong[q];
}

// One NaN or infinity, for instance from a degenerate size, would spread through every later
// product, so IMP_CellMatrix refuses such a matrix.
BOOL CellAllFinite(const ImpMatrix& m) {
  for (FLOAT v : m.m)
    if (!std::isfinite(v)) return FALSE;
  return TRUE;
}

// A copy of the job's layout on the sheet's own paper, for the special layouts.
LayoutRecord CellSheetLayout(const LayoutRecord& layout) {
  // Copied by value, so the caller may go on changing fields. Orientation, alignment, shift and
  // binding are carried over; a caller that does not want them must clear them itself.
  LayoutRecord copy = layout;
  copy.pagePaper = layout.currentPaper;
  copy.mirror = 0;
  copy.scalingOn = 0;
  copy.scale = 100;
  copy.nup = 1;
  copy.nupOrder = 0;
  copy.columns = 1;
  copy.rows = 1;
  copy.nupRotated = 0;
  copy.placement = 0;
  return copy;
}

// Makes the margin translation in IMP_CellMatrix cancel, which puts the drawing origin at the
// corner of the printable area. The bottom margin takes the top offset because a landscape page
// uses marginBottom against pageLeft, which then comes from that same top offset.
void CellMarginsAtOffsets(PaperGeometry* paper) {
  paper->leftMargin = paper->leftOffset;
  paper->rightMargin = paper->leftOffset;
  paper->topMargin = paper->topOffset;
  paper->bottomMargin = paper->topOffset;
}

// Turns about the centre of the whole paper, not of its printable area, so unequal offsets change
// sides with the turn.
ImpMatrix CellHalfTurnOnSheet(const LayoutRecord* layout) {
  return IMP_Half(IMP_Pixels(layout, layout->currentPaper.width, IMP_AXIS_X),
                  IMP_Pixels(layout, layout->currentPaper.height, IMP_AXIS_Y));
}

}  // namespace

FLOAT IMP_Pixels(const LayoutRecord* layout, FLOAT tenths, INT axis) {
  // Starts from the input so that the result is defined even where the conversion writes nothing.
  FLOAT pixels = tenths;
  IMP_ToPixels(layout, &pixels, tenths, axis);
  return pixels;
}

// The last two entries are the translation; the first four are the linear part.
ImpMatrix IMP_Identity() { return ImpMatrix{{1, 0, 0, 1, 0, 0}}; }
ImpMatrix IMP_Translate(FLOAT p, FLOAT q) { return ImpMatrix{{1, 0, 0, 1, p, q}}; }
ImpMatrix IMP_Flip(FLOAT h) { return ImpMatrix{{1, 0, 0, -1, 0, h}}; }
// Applied twice with the same w and h it gives the identity: w - (w - x) = x.
ImpMatrix IMP_Half(FLOAT w, FLOAT h) { return ImpMatrix{{-1, 0, 0, -1, w, h}}; }

// Product of two 3 x 3 matrices whose last column is understood as 0, 0, 1. Order matters: the
// origin through IMP_Translate(10, 0) and then IMP_Flip(100) lands at (10, 100), in the other
// order at (10, 100) too, but a translation in y would change sign.
ImpMatrix IMP_Then(const ImpMatrix& first, const ImpMatrix& second) {
  const FLOAT* m = first.m;
  const FLOAT* n = second.m;
  return ImpMatrix{{m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3], m[2] * n[0] + m[3] * n[2],
                    m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]}};
}

INT IMP_FillCellParams(const LayoutRecord* layout, CellParams* params) {
  if (layout == nullptr || params == nullptr) return -1;
  const PaperGeometry& page = layout->pagePaper;
  const PaperGeometry& sheet = layout->currentPaper;
  CellParams& p = *params;
  p = CellParams{};
  const BOOL landscape = layout->landscape != 0;
  // Only the page is swapped for landscape, the sheet keeps the paper's own axes: a 2100 x 2970
  // page becomes 2970 wide and 2100 high.
  const FLOAT width = landscape ? page.height : page.width;
  const FLOAT height = landscape ? page.width : page.height;
  const FLOAT left = landscape ? page.topOffset : page.leftOffset;
  const FLOAT top = landscape ? page.leftOffset : page.topOffset;
  const FLOAT printableWidth = landscape ? page.printableHeight : page.printableWidth;
  const FLOAT printableHeight = landscape ? page.printableWidth : page.printableHeight;
  p.pageWidth = IMP_Pixels(layout, width, IMP_AXIS_X);
  p.pageHeight = IMP_Pixels(layout, height, IMP_AXIS_Y);
  p.pageLeft = IMP_Pixels(layout, left, IMP_AXIS_X);
  // Top and bottom are both distances from the page's upper edge, so pageBottom is the larger of
  // the two.
  p.pageBottom = IMP_Pixels(layout, top + printableHeight, IMP_AXIS_Y);
  p.pageRight = IMP_Pixels(layout, left + printableWidth, IMP_AXIS_X);
  p.pageTop = IMP_Pixels(layout, top, IMP_AXIS_Y);
  p.sheetWidth = IMP_Pixels(layout, sheet.width, IMP_AXIS_X);
  p.sheetHeight = IMP_Pixels(layout, sheet.height, IMP_AXIS_Y);
  p.sheetLeft = IMP_Pixels(layout, sheet.leftOffset, IMP_AXIS_X);
  p.sheetBottom = IMP_Pixels(layout, static_cast<FLOAT>(sheet.topOffset + sheet.printableHeight), IMP_AXIS_Y);
  p.sheetRight = IMP_Pixels(layout, static_cast<FLOAT>(sheet.leftOffset + sheet.printableWidth), IMP_AXIS_X);
  p.sheetTop = IMP_Pixels(layout, sheet.topOffset, IMP_AXIS_Y);
  p.mirror = layout->mirror;
  p.scalingOn = layout->scalingOn;
  p.scale = layout->scale;
  p.landscape = layout->landscape;
  p.sheetTurned = 0;
  p.nupLandscape = layout->nupLandscape;
  p.binding = layout->binding;
  p.nupOrder = layout->nupOrder;
  p.nup = layout->nup;
  p.nupRotated = layout->nupRotated;
  p.columns = layout->columns;
  p.rows = layout->rows;
  p.cellLandscape = layout->cellLandscape;
  p.placement = layout->placement;
  p.placementAmount1 = IMP_Pixels(layout, layout->placementAmounts[0], IMP_AXIS_X);
  p.placementAmount2 = IMP_Pixels(layout, layout->placementAmounts[1], IMP_AXIS_X);
  p.shrinkOnly = layout->setting1283;
  p.cellOrder = layout->cellOrder;
  // A landscape page's left and right margins run along the paper's y axis.
  const INT across = landscape ? IMP_AXIS_Y : IMP_AXIS_X;
  const INT along = landscape ? IMP_AXIS_X : IMP_AXIS_Y;
  p.marginLeft = IMP_Pixels(layout, page.leftMargin, across);
  p.marginRight = IMP_Pixels(layout, page.rightMargin, across);
  p.marginTop = IMP_Pixels(layout, page.topMargin, along);
  p.marginBottom = IMP_Pixels(layout, page.bottomMargin, along);
  p.shiftMode = layout->shiftMode;
  p.shiftX = IMP_Pixels(layout, layout->shiftX, IMP_AXIS_X);
  p.shiftY = IMP_Pixels(layout, layout->shiftY, IMP_AXIS_X);
  return 0;
}

INT IMP_CellMatrix(ImpMatrix* out, const CellParams* params, INT cell, INT side, FLOAT* rect) {
  if (out == nullptr || params == nullptr || cell < 1 || params->columns < 1 || params->rows < 1) return -1;
  // Works on a copy because binding placement and shift move the sheet's edges, and the caller's
  // parameters are used again afterwards.
  CellParams p = *params;
  const BOOL landscape = p.landscape != 0;

  ImpMatrix m = landscape ? IMP_Translate(p.marginBottom - p.pageLeft, p.pageHeight - p.pageBottom - p.marginLeft)
                          : IMP_Translate(p.marginLeft - p.pageLeft, p.pageHeight - p.pageBottom - p.marginTop);
  // Binding comes before the shift because it measures the gap to the paper's edge, which a shift
  // would alter; both come before the area is cut into cells.
  CellPlaceBinding(&p, side);
  CellShiftPage(&p);
  if ((p.mirror == 1 && landscape) || (p.mirror == 2 && !landscape) || p.mirror == 3)
    m = IMP_Then(m, IMP_Half(p.pageRight + p.pageLeft, p.pageTop + p.pageBottom));

  // Either the user's scale applies through z and k stays 1, or z is 1 and k fits the page to the
  // cell.
  const FLOAT z = p.scalingOn != 0 ? static_cast<FLOAT>(p.scale) / 100.0f : 1.0f;
  // Brings a corner of the printable area to the origin, with a quarter turn when the page's
  // orientation differs from that of the N-up layout.
  ImpMatrix g;
  if (p.nupLandscape == 0 && landscape)
    g = ImpMatrix{{0, 1, -1, 0, p.pageBottom, -p.pageRight}};
  else if (p.nupLandscape != 0 && !landscape)
    g = ImpMatrix{{0, -1, 1, 0, -p.pageTop, p.pageLeft}};
  else
    g = IMP_Translate(-p.pageLeft, -p.pageBottom);
  // The translation is scaled too, since the move to the origin is expressed in unscaled page
  // pixels.
  for (FLOAT& v : g.m) v *= z;

  const INT columns = p.columns;
  const INT rows = p.rows;
  INT v = 0, w = 0;
  // Cell numbers wrap around the grid: on a grid of four, cell 5 lands where cell 1 does.
  IMP_GridPosition(CellOrderCode(p), (cell - 1) % (columns * rows), columns, rows, &v, &w);
  const FLOAT cw = (p.sheetRight - p.sheetLeft) / static_cast<FLOAT>(columns);
  const FLOAT ch = (p.sheetBottom - p.sheetTop) / static_cast<FLOAT>(rows);
  const FLOAT x0 = p.sheetLeft + static_cast<FLOAT>(v) * cw;
  const FLOAT x1 = p.sheetLeft + static_cast<FLOAT>(v + 1) * cw;
  const FLOAT y0 = p.sheetTop + static_cast<FLOAT>(w) * ch;
  const FLOAT y1 = p.sheetTop + static_cast<FLOAT>(w + 1) * ch;

  const FLOAT printableWidth = p.pageRight - p.pageLeft;
  const FLOAT printableHeight = p.pageBottom - p.pageTop;
  FLOAT k = 1.0f;
  if (p.scalingOn == 0) {
    // A page without a printable area has no size to fit into a cell.
    if (printableWidth <= 0 || printableHeight <= 0) return -1;
    const FLOAT pa = landscape ? printableWidth : printableHeight;
    const FLOAT pb = landscape ? printableHeight : printableWidth;
    // The smaller ratio makes both directions fit. A 4800 x 6800 area in a 2400 x 3400 cell gives
    // 0.5; a page smaller than its cell is enlarged.
    k = (p.nupLandscape != 0) == (p.cellLandscape != 0) ? std::min(ch / pa, cw / pb) : std::min(cw / pa, ch / pb);
  }
  // A turned cell starts at its lower left corner, an upright one at its upper left: in both cases
  // the top left corner as the cell is read.
  const ImpMatrix c =
      p.cellLandscape != 0 ? ImpMatrix{{0, k, -k, 0, x0, y0}} : ImpMatrix{{k, 0, 0, k, x0, y1}};
  m = IMP_Then(m, IMP_Then(g, c));

  // Directions in which the spare room is spent for each alignment code, from the starting corner
  // set above. Upright cells move down with a negative y; in turned cells reading right is up the
  // sheet and reading down is to the right.
  static constexpr FLOAT kPlainFactors[5][2] = {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {1, -1}};
  static constexpr FLOAT kTurnedFactors[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 1}};
  const INT q = CellAlignmentCode(p, side);
  const FLOAT* h = p.cellLandscape != 0 ? kTurnedFactors[q] : kPlainFactors[q];
  FLOAT u = (landscape ? printableHeight : printableWidth) * z * k;
  FLOAT uv = (landscape ? printableWidth : printableHeight) * z * k;
  if (p.nupRotated != 0) std::swap(u, uv);
  // Spare room in the cell: 2400 wide with a page of 2000 leaves 400, so right alignment moves by
  // 400 and centring by 200. With a fixed scale it can be negative, and an oversized page then
  // overhangs according to its alignment.
  FLOAT dx = (p.sheetRight - p.sheetLeft) / static_cast<FLOAT>(columns) - u;
  FLOAT dy = (p.sheetBottom - p.sheetTop) / static_cast<FLOAT>(rows) - uv;
  if (q == 4) {
    dx /= 2;
    dy /= 2;
  }
  m = IMP_Then(m, IMP_Translate(h[0] * dx, h[1] * dy));
  // Checked before anything is written, so a failed call leaves both the matrix and the rectangle
  // untouched.
  if (!CellAllFinite(m)) return -1;
  *out = m;
  if (rect != nullptr) {
    rect[0] = x0;
    // The cell's upper edge y1 becomes the smaller value once y is measured down from the top of
    // the sheet.
    rect[1] = p.sheetHeight - y1;
    rect[2] = x1;
    rect[3] = p.sheetHeight - y0;
  }
  return 0;
}

INT IMP_DeviceMatrix(const LayoutRecord* layout, const CellParams* params, const ImpMatrix* cellMatrix,
                     ImpMatrix* out) {
  if (layout == nullptr || params == nullptr || cellMatrix == nullptr || out == nullptr) return -1;
  // The incoming origin is the printable corner, so the offset to the page's corner is added
  // before y is flipped.
  ImpMatrix m = IMP_Then(IMP_Translate(params->pageLeft, params->pageTop), IMP_Flip(params->pageHeight));
  m = IMP_Then(m, *cellMatrix);
  *out = IMP_Then(m, IMP_Flip(params->sheetHeight));
  return 0;
}

INT IMP_PageCtm(ImpMatrix* out, const LayoutRecord* layout, INT cellIndex, INT sideIndex, const DeviceRecord* pdev) {
  if (out == nullptr || layout == nullptr || pdev == nullptr || cellIndex < 0 || cellIndex >= kCellMaxIndex ||
      (sideIndex != 0 && sideIndex != 1))
    return -1;
  CellParams params;
  ImpMatrix cell;
  if (IMP_FillCellParams(layout, &params) != 0 || IMP_CellMatrix(&cell, &params, cellIndex + 1, sideIndex + 1, nullptr) != 0 ||
      IMP_DeviceMatrix(layout, &params, &cell, out) != 0)
    return -1;
  if (sideIndex == 1 && pdev->jobSettings.manualDuplex != 0) {
    // Whether the reinserted sheet needs the half turn depends on the source: the manual feed
    // turns short-edge backs, other sources long-edge ones. It follows the finished matrix, so it
    // acts on sheet coordinates.
    const BOOL turn = layout->mediaSource == IMP_SOURCE_MANUAL ? layout->binding == IMP_BINDING_SHORT
                                                               : layout->binding == IMP_BINDING_LONG;
    if (turn) *out = IMP_Then(*out, CellHalfTurnOnSheet(layout));
  }
  return 0;
}

INT IMP_ApplyCellCtm(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  ImpMatrix m = IMP_Identity();
  // While matrices are captured the layout is not evaluated at all, so one that cannot be placed
  // does not fail here.
  if (!RJOB_IsCapturingMatrix(pdev) &&
      IMP_PageCtm(&m, &pdev->layout, pdev->jobState.cellIndex, pdev->jobState.sideIndex, pdev) != 0)
    return -1;
  return RJOB_ApplyPageCtm(pdev, m.m);
}

INT IMP_CellRect(DeviceRecord* pdev, INT* rect, INT cellIndex) {
  if (pdev == nullptr || rect == nullptr || cellIndex < 0 || cellIndex >= kCellMaxIndex) return -1;
  CellParams params;
  ImpMatrix cell;
  FLOAT area[4];
  if (IMP_FillCellParams(&pdev->layout, &params) != 0 ||
      IMP_CellMatrix(&cell, &params, cellIndex + 1, pdev->jobState.sideIndex + 1, area) != 0)
    return -1;
  // Fractions are cut off, not rounded. The rectangle lacks the manual-duplex half turn; drawing
  // under IMP_CellBordersMatrix adds it.
  for (int i = 0; i < 4; ++i) rect[i] = static_cast<INT>(area[i]);
  return 0;
}

INT IMP_GetCellOrientation(const DeviceRecord* pdev) {
  if (pdev == nullptr) return 1;
  const LayoutRecord& layout = pdev->layout;
  // Booklets and rotated N-up report the opposite of nupLandscape; a single page goes by its own
  // orientation instead.
  if (pdev->jobSettings.booklet != 0) return layout.nupLandscape == 0 ? 1 : 0;
  if (layout.nupRotated != 0) return layout.nupLandscape == 0 ? 1 : 0;
  if (layout.nup == 1) return layout.landscape != 0 ? 1 : 0;
  return layout.nupLandscape != 0 ? 1 : 0;
}

INT IMP_PosterMarksMatrix(DeviceRecord* pdev, ImpMatrix* out) {
  if (pdev == nullptr || out == nullptr) return -1;
  LayoutRecord copy = CellSheetLayout(pdev->layout);
  // The marks are drawn from 0 to the printable size, so the origin has to be the printable
  // corner.
  CellMarginsAtOffsets(&copy.pagePaper);
  return IMP_PageCtm(out, &copy, pdev->jobState.cellIndex, pdev->jobState.sideIndex, pdev);
}

INT IMP_CellBordersMatrix(DeviceRecord* pdev, ImpMatrix* out) {
  if (pdev == nullptr || out == nullptr) return -1;
  LayoutRecord copy = CellSheetLayout(pdev->layout);
  copy.landscape = 0;
  copy.nupLandscape = 0;
  copy.cellLandscape = 0;
  copy.cellOrder = 0;
  copy.shiftMode = 0;
  copy.shiftX = 0;
  copy.shiftY = 0;
  // Zero margins put the origin at the paper's edge, from which IMP_CellRect measures. With a left
  // offset of 100 in pixels, x goes through x + 100 - 100 - 100 + 100 = x.
  copy.pagePaper.leftMargin = 0;
  copy.pagePaper.rightMargin = 0;
  copy.pagePaper.topMargin = 0;
  copy.pagePaper.bottomMargin = 0;
  // One matrix serves all borders of the side: in a grid of one cell, index 1 wraps to the only
  // cell.
  return IMP_PageCtm(out, &copy, 1, pdev->jobState.sideIndex, pdev);
}

INT IMP_WatermarkTileMatrix(DeviceRecord* pdev, ImpMatrix* out, LONG x, LONG y, INT orientation) {
  if (pdev == nullptr || out == nullptr || (orientation != 0 && orientation != 1)) return -1;
  const LayoutRecord& layout = pdev->layout;
  if (layout.xResolution == 0 || layout.yResolution == 0) return -1;
  LayoutRecord copy = CellSheetLayout(layout);
  copy.landscape = static_cast<DWORD>(orientation);
  copy.nupLandscape = static_cast<DWORD>(orientation);
  copy.cellLandscape = static_cast<DWORD>(orientation);
  CellMarginsAtOffsets(&copy.pagePaper);
  ImpMatrix page{};
  if (IMP_PageCtm(&page, &copy, 0, pdev->jobState.sideIndex, pdev) != 0) return -1;
  // What follows is drawn at the page's origin and belongs at (x, y) of the
  // page (of the turned page for orientation 1, as the drawing is): the
  // page's own matrix, moved by the offset before it. Moving the paper's
  // offsets instead would move the printable area the page is measured from
  // by as much, and the shift would cancel out. An application's escape may
  // name any position: far ones saturate at what 16 bits of tenths of a
  // millimetre reach, so none lands nearer the origin than a nearer one.
  const auto bound = [](LONG offset, WORD resolution) {
    // At 600 dpi the limit is 32767 x 600 / 254, or 77402 pixels either way.
    const LONGLONG limit = static_cast<LONGLONG>(SHRT_MAX) * resolution / IMP_TENTHS_PER_INCH;
    const LONGLONG v = offset;
    return static_cast<FLOAT>(v < -limit ? -limit : (v > limit ? limit : v));
  };
  *out = IMP_Then(IMP_Translate(bound(x, layout.xResolution), bound(y, layout.yResolution)), page);

  const BOOL booklet = pdev->jobSettings.booklet != 0;
  const BYTE mirror = layout.mirror;
  // The sheet copy has its mirror cleared, so the job's mirror is tested here, with the tile's
  // orientation in place of the page's.
  const BOOL mirrored = (mirror == 1 && orientation == 1) || (mirror == 2 && orientation == 0) || mirror == 3;
  const ImpMatrix half = CellHalfTurnOnSheet(&layout);
  if ((booklet && orientation == 0) || (!booklet && layout.nup == 1 && mirrored)) *out = IMP_Then(*out, half);
  // For a booklet in orientation 0 this second half turn undoes the first.
  if (booklet && layout.bookletBinding == 2) *out = IMP_Then(*out, half);
  return 0;
}
