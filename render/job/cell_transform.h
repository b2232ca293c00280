// The page matrices of imposition: where each logical page lands on the
// sheet (margins, binding placement, page shift, mirror, scale, N-up grid,
// fit and alignment, the half turns of manual duplex), the cells' rectangles
// and orientation, and the matrix of one bitmap-watermark tile. Matrices act
// on row vectors; "M followed by N" applies M first.
#pragma once

#include <windows.h>

#include "device_record.h"

// Six floats a, b, c, d, e, f: x' = x·a + y·c + e, y' = x·b + y·d + f.
struct ImpMatrix {
  FLOAT m[6];
};

ImpMatrix IMP_Identity();
ImpMatrix IMP_Translate(FLOAT p, FLOAT q);
ImpMatrix IMP_Flip(FLOAT h);             // y -> h - y
ImpMatrix IMP_Half(FLOAT w, FLOAT h);    // half a turn within w x h
ImpMatrix IMP_Then(const ImpMatrix& first, const ImpMatrix& second);  // first, then second

// `tenths` (0.1 mm) in device pixels along `axis` (IMP_AXIS_X or
// IMP_AXIS_Y) at the layout's resolution; unchanged without one.
FLOAT IMP_Pixels(const LayoutRecord* layout, FLOAT tenths, INT axis);

// The layout in device pixels, as one cell computation needs it.
struct CellParams {
  FLOAT pageWidth, pageHeight;
  FLOAT pageLeft, pageBottom, pageRight, pageTop;  // the page's printable area
  FLOAT sheetWidth, sheetHeight;
  FLOAT sheetLeft, sheetBottom, sheetRight, sheetTop;  // the sheet's printable area
  BYTE mirror;
  DWORD scalingOn;
  WORD scale;
  DWORD landscape;
  DWORD sheetTurned;
  DWORD nupLandscape;
  DWORD binding;
  DWORD nupOrder;
  WORD nup;
  DWORD nupRotated;
  SHORT columns, rows;
  DWORD cellLandscape;
  DWORD placement;
  FLOAT placementAmount1, placementAmount2;
  DWORD shrinkOnly;
  DWORD cellOrder;
  FLOAT marginLeft, marginRight, marginTop, marginBottom;
  DWORD shiftMode;
  FLOAT shiftX, shiftY;
};

// Column `v` and row `w` (written; row 0 at the bottom of the sheet) of the
// cell at `n` (from 0) in the walk of order code `code` (0-7) over a grid of
// `r` columns and `t` rows.
void IMP_GridPosition(INT code, INT n, INT r, INT t, INT* v, INT* w);

// Fills `params` (written) from `layout` (read). 0, or -1 on a missing argument.
INT IMP_FillCellParams(const LayoutRecord* layout, CellParams* params);

// The cell matrix of cell `cell` (from 1) on side `side` (from 1) into `out`,
// and, when `rect` is not null, the cell's left, top, right and bottom on the
// sheet. -1 on a missing argument, a grid without cells or a page without a
// printable area.
INT IMP_CellMatrix(ImpMatrix* out, const CellParams* params, INT cell, INT side, FLOAT* rect);

// The page transformation of a cell matrix: the page's device coordinates
// to the sheet's. 0, or -1 on a missing argument.
INT IMP_DeviceMatrix(const LayoutRecord* layout, const CellParams* params, const ImpMatrix* cellMatrix,
                     ImpMatrix* out);

// The page transformation of cell index `cellIndex` (below 32) on side index
// `sideIndex` (0 or 1) of the job of `pdev`, with the half turn of the back of a
// manual-duplex sheet. 0 or -1.
INT IMP_PageCtm(ImpMatrix* out, const LayoutRecord* layout, INT cellIndex, INT sideIndex, const DeviceRecord* pdev);

// At each logical page start: the identity while the page record captures
// matrices, else the page transformation of the current cell, set through
// RJOB_ApplyPageCtm. 0 or -1.
INT IMP_ApplyCellCtm(DeviceRecord* pdev);

// The rectangle of cell index `cellIndex` on the current side in device
// pixels (left, top, right, bottom) into `rect` (written). 0 or -1.
INT IMP_CellRect(DeviceRecord* pdev, INT* rect, INT cellIndex);

// 1 when the current cell is landscape as the application sees it, else 0;
// 1 for a missing record.
INT IMP_GetCellOrientation(const DeviceRecord* pdev);

// The page transformation of the poster-marks and cell-borders layouts of the
// current cell and side. 0 or -1.
INT IMP_PosterMarksMatrix(DeviceRecord* pdev, ImpMatrix* out);
INT IMP_CellBordersMatrix(DeviceRecord* pdev, ImpMatrix* out);

// The matrix of one bitmap-watermark tile at (`x`, `y`) pixels in cell
// orientation `orientation` (0 or 1) into `out`. 0 or -1.
INT IMP_WatermarkTileMatrix(DeviceRecord* pdev, ImpMatrix* out, LONG x, LONG y, INT orientation);
