#include "job/cell_marks.h"

#include "device_record.h"
#include "job/cell_transform.h"
#include "job/imposition_layout.h"
#include "job/page_ctm.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "pclxl/xl_state_cache.h"

namespace {

// The pen's reach in pixels on each axis: a quarter point at the resolution.
struct MarkPen {
  FLOAT r;  // along x
  FLOAT t;  // along y
  LONG u;   // half the pen, rounded up, along x
  LONG v;   // along y
};

// The job colour mode of a job printed in colour throughout.
constexpr LONG kMarkJobColour = 2;

MarkPen MarkPenOf(const LayoutRecord& layout) {
  MarkPen pen;
  const FLOAT xdpi = layout.xResolution != 0 ? layout.xResolution : IMP_DEFAULT_RESOLUTION;
  const FLOAT ydpi = layout.yResolution != 0 ? layout.yResolution : IMP_DEFAULT_RESOLUTION;
  pen.r = xdpi * 0.25f / 72.0f;
  pen.t = ydpi * 0.25f / 72.0f;
  pen.u = static_cast<LONG>((pen.r + 1.999f) / 2);
  pen.v = static_cast<LONG>((pen.t + 1.999f) / 2);
  return pen;
}

// With the marks' matrix set: turns the matrix cache off (its previous state
// into `cacheWas`), then writes the pending clip reset and the pen, solid or
// dashed by the job's resolution. The OR of the writers' results.
INT MarkBegin(DeviceRecord* pdev, BOOL dashed, LONG* cacheWas) {
  *cacheWas = XL_EnablePageCtmCache(pdev->pageTransform, 0);
  INT result = XL_ApplyPendingClipReset(pdev->pageTransform);
  const MarkPen pen = MarkPenOf(pdev->layout);
  const LONG width = (static_cast<LONG>(pen.r) + static_cast<LONG>(pen.t) + 1) / 2;
  result |= XL_SetPenWidth(pdev, static_cast<WORD>(width));
  result |= XL_SetLineCap(pdev, MARK_ROUND);
  result |= XL_SetLineJoin(pdev, MARK_ROUND);
  if (dashed) {
    // The layout's resolution is setting 20, or 600 where that is not
    // positive: a dash of zero lengths is not a pattern.
    const INT dpi = pdev->layout.xResolution != 0 ? pdev->layout.xResolution : IMP_DEFAULT_RESOLUTION;
    const WORD dash[2] = {static_cast<WORD>((dpi / 15) & 0xFF), static_cast<WORD>((dpi / 60) & 0xFF)};
    result |= XL_SetLineDash(pdev, 2, dash, 0);
  } else {
    result |= XL_SetLineSolid(pdev);
  }
  result |= XL_SetBrushNull(pdev);
  result |= XL_SetRop(pdev, MARK_ROP_PEN);
  // Black: in RGB on a colour job's page; in grey elsewhere, so that a page
  // the job information calls monochrome holds no colour space at all.
  if (pdev->jobSettings.colorMode == kMarkJobColour) {
    result |= XL_SetColorSpace(pdev, MARK_COLOR_SPACE_RGB);
    result |= XL_SetPenRgb(pdev, 0, 0, 0);
  } else {
    result |= XL_SetColorSpace(pdev, MARK_COLOR_SPACE_GRAY);
    result |= XL_SetPenGray(pdev, 0);
  }
  return result;
}

// Puts the identity back with the cache as it was and restarts the page
// transformation. 0 or -1.
INT MarkEnd(DeviceRecord* pdev, LONG cacheWas) {
  const ImpMatrix identity = IMP_Identity();
  INT result = RJOB_SetPageCtmNow(pdev, identity.m);
  XL_EnablePageCtmCache(pdev->pageTransform, cacheWas);
  result |= XL_RestartPageTransform(pdev->pageTransform);
  return result != 0 ? -1 : 0;
}

INT MarkLine(DeviceRecord* pdev, LONG x0, LONG y0, LONG x1, LONG y1) {
  INT result = XL_NewPath(pdev);
  result |= XL_SetCursor(pdev, POINTL{x0, y0});
  result |= XL_LinePathTo(pdev, POINTL{x1, y1});
  result |= XL_PaintPath(pdev);
  return result;
}

LONG MarkPixels(const LayoutRecord& layout, FLOAT tenths, INT axis) {
  FLOAT pixels = tenths;
  IMP_ToPixels(&layout, &pixels, tenths, axis);
  return static_cast<LONG>(pixels);
}

}  // namespace

INT MARK_DrawPosterMarks(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->pageTransform == nullptr) return -1;
  ImpMatrix matrix;
  if (IMP_PosterMarksMatrix(pdev, &matrix) != 0) return -1;
  LONG cacheWas = 0;
  if (RJOB_SetPageCtmNow(pdev, matrix.m) != 0) return -1;
  const INT begun = MarkBegin(pdev, TRUE, &cacheWas);

  const LayoutRecord& layout = pdev->layout;
  const PaperGeometry& sheet = layout.currentPaper;
  const BOOL landscape = layout.landscape != 0;
  const LONG c = MarkPixels(layout, landscape ? sheet.printableHeight : sheet.printableWidth, IMP_AXIS_X);
  const LONG d = MarkPixels(layout, landscape ? sheet.printableWidth : sheet.printableHeight, IMP_AXIS_Y);
  const LONG g = MarkPixels(layout, 100, IMP_AXIS_X);
  const LONG h = MarkPixels(layout, 100, IMP_AXIS_Y);
  const MarkPen pen = MarkPenOf(layout);
  const LONG u = pen.u;
  const LONG v = pen.v;
  const LONG dd = d - v;
  const LONG lines[12][4] = {
      {u, dd, u + g, dd},
      {u, dd, u, dd - h},
      {u, v, u + g, v},
      {u, v, u, v + h},
      {c - u, dd, c - u - g, dd},
      {c - u, dd, c - u, dd - h},
      {c - u, v, c - u - g, v},
      {c - u, v, c - u, v + h},
      {c / 2 - g / 2, dd, c / 2 + g / 2, dd},
      {c / 2 - g / 2, v, c / 2 + g / 2, v},
      {u, d / 2 + h / 2, u, d / 2 - h / 2},
      {c - u, d / 2 + h / 2, c - u, d / 2 - h / 2},
  };
  INT result = begun;
  for (const auto& line : lines) result |= MarkLine(pdev, line[0], line[1], line[2], line[3]);
  if (MarkEnd(pdev, cacheWas) != 0) return -1;
  return result;
}

INT MARK_DrawCellBorders(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->pageTransform == nullptr) return -1;
  ImpMatrix matrix;
  if (IMP_CellBordersMatrix(pdev, &matrix) != 0) return -1;
  LONG cacheWas = 0;
  if (RJOB_SetPageCtmNow(pdev, matrix.m) != 0) return -1;
  INT result = MarkBegin(pdev, FALSE, &cacheWas);
  const MarkPen pen = MarkPenOf(pdev->layout);
  INT cells = pdev->jobState.cellIndex;
  if (pdev->jobState.unclippedOverlayOnSheet != 0) --cells;
  for (INT i = 0; i < cells; ++i) {
    INT rect[4];
    if (IMP_CellRect(pdev, rect, i) != 0) {
      result = -1;
      break;
    }
    const LONG left = rect[0] + pen.u;
    const LONG right = rect[2] - pen.u;
    const LONG top = rect[1] + pen.v;
    const LONG bottom = rect[3] - pen.v;
    result |= MarkLine(pdev, left, top, left, bottom);
    result |= MarkLine(pdev, left, bottom, right, bottom);
    result |= MarkLine(pdev, right, bottom, right, top);
    result |= MarkLine(pdev, right, top, left, top);
  }
  if (MarkEnd(pdev, cacheWas) != 0) return -1;
  return result;
}
