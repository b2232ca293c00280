// Poster imposition: each page of a poster job is recorded, then written
// once per tile of a grid of 2 x 2, 3 x 3 or 4 x 4 sheets, enlarged over the
// whole grid with each tile's sheet showing its part.
#pragma once

#include <windows.h>

#include "job/cell_transform.h"

struct DeviceRecord;

// How the tiles of one page are walked: the page's matrix on the enlarged
// sheet, the tile size in pixels, the grid, and the order of the tiles.
struct PosterTileWalk {
  ImpMatrix page;
  FLOAT tileWidth;
  FLOAT tileHeight;
  INT columns;
  INT rows;
  INT xStart, xEnd, xStep;
  INT yStart, yEnd, yStep;
  BOOL xFastest;
};

// Fills `walk` (written) for `page` on a grid of `columns` x `rows` tiles of
// `tileWidth` x `tileHeight` pixels. -1 for a matrix that is skewed (a and b,
// or c and d, not exactly one of them non-zero) or has a non-finite entry,
// or an empty grid.
INT POSTER_TileWalk(const ImpMatrix& page, FLOAT tileWidth, FLOAT tileHeight, INT columns, INT rows,
                    PosterTileWalk* walk);

// Tile `tile` (from 0, below columns x rows) of `walk`: its column and row
// into `x` and `y` and its matrix (the page matrix moved by whole tiles)
// into `out`. 0 or -1.
INT POSTER_TileMatrix(const PosterTileWalk& walk, INT tile, INT* x, INT* y, ImpMatrix* out);

// The walk of a page whose paper and landscape flag are in `layout` (read):
// the page placed one-up on the sheet enlarged by the poster's columns and
// rows (computed in 32 bits: the enlarged sheet passes what the layout's
// fields hold), one tile being the current paper's printable area. 0 or -1.
INT POSTER_WalkForPage(const LayoutRecord* layout, PosterTileWalk* walk);

// The page record of a poster's physical page about to start. -1 for a
// booklet, an N-up job or a page record already open.
INT POSTER_BeginPageRecord(DeviceRecord* pdev);

// Writes stored page `page` once per tile, each with its BeginPage and its
// tile's matrix; the tiles backwards with reverse order. 0 or -1.
INT POSTER_ReplayPage(DeviceRecord* pdev, WORD page);

// At the end of a poster's physical page: ends the page record, writes the
// page's tiles and ends the recording group. 0 or -1.
INT POSTER_EndPage(DeviceRecord* pdev);
