// Poster imposition.
#include "job/poster_tiles.h"

#include <cmath>

#include "device_record.h"
#include "job/imposed_pages.h"
#include "job/imposition_layout.h"
#include "job/page_sequence.h"
#include "job/session_framing.h"
#include "output/page_recording.h"
#include "pclxl/xl_state_cache.h"

namespace {

// Each tile: its BeginPage and its matrices (the EndPage is in the page's bytes).
constexpr DWORD kPosterTileKinds = RJOB_REPLAY_BEGIN_PAGE | RJOB_REPLAY_MATRICES;

// Exactly one of the two entries is non-zero.
bool PosterOneOf(FLOAT a, FLOAT b) {
  // Comparing the two tests, not the two values: (2, 0) and (0, -2) pass, while (0, 0) and (2, 2)
  // are refused.
  return (a != 0.0f) != (b != 0.0f);
}

INT PosterSign(FLOAT v) {
  return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

}  // namespace

INT POSTER_TileWalk(const ImpMatrix& page, FLOAT tileWidth, FLOAT tileHeight, INT columns, INT rows,
                    PosterTileWalk* walk) {
  if (walk == nullptr || columns < 1 || rows < 1) return -1;
  // Tested before PosterOneOf, because a NaN compares unequal to 0 and would count there as a
  // non-zero entry.
  for (FLOAT v : page.m)
    if (!std::isfinite(v)) return -1;
  const FLOAT* m = page.m;
  if (!PosterOneOf(m[0], m[1]) || !PosterOneOf(m[2], m[3])) return -1;
  PosterTileWalk w{};
  w.page = page;
  w.tileWidth = tileWidth;
  w.tileHeight = tileHeight;
  w.columns = columns;
  w.rows = rows;
  w.xFastest = TRUE;
  w.xStep = 1;
  w.yStep = 1;
  // A page turned by a quarter walks down its own lines: across the tiles'
  // rows first, from the last row up.
  if (PosterSign(m[1]) * PosterSign(m[2]) < 0) {
    // Either quarter turn gives m[1] and m[2] opposite signs; an unturned page has 0 in both, so
    // its product is 0 and the defaults above stay.
    w.yStep = -1;
    w.xFastest = FALSE;
  }
  w.xStart = 0;
  w.xEnd = columns - 1;
  // Start and end are both inclusive: 3 rows run from 0 to 2, or from 2 to 0 with a step of -1.
  w.yStart = w.yStep > 0 ? 0 : rows - 1;
  w.yEnd = w.yStep > 0 ? rows - 1 : 0;
  *walk = w;
  return 0;
}

INT POSTER_TileMatrix(const PosterTileWalk& walk, INT tile, INT* x, INT* y, ImpMatrix* out) {
  if (x == nullptr || y == nullptr || out == nullptr || walk.columns < 1 || walk.rows < 1 || tile < 0 ||
      tile >= walk.columns * walk.rows)
    return -1;
  // The faster index is the remainder and the slower one the quotient. On a 3 x 3 grid, tile 5 is
  // column 2, row 1 for an unturned page; for a turned one i is 1 and j is 2, and yStart 2 with
  // yStep -1 makes that column 1, row 0.
  const INT i = walk.xFastest ? tile % walk.columns : tile / walk.rows;
  const INT j = walk.xFastest ? tile / walk.columns : tile % walk.rows;
  *x = walk.xStart + i * walk.xStep;
  *y = walk.yStart + j * walk.yStep;
  *out = walk.page;
  // Just the translation changes, so scale and turn are the same on every tile. With tiles 4800
  // pixels wide, column 2 shifts the page by -9600 pixels, which brings its part onto the sheet.
  out->m[4] -= static_cast<FLOAT>(*x) * walk.tileWidth;
  out->m[5] -= static_cast<FLOAT>(*y) * walk.tileHeight;
  return 0;
}

INT POSTER_WalkForPage(const LayoutRecord* layout, PosterTileWalk* walk) {
  if (layout == nullptr || walk == nullptr) return -1;
  const INT columns = layout->posterColumns;
  const INT rows = layout->posterRows;
  if (columns < 1 || rows < 1) return -1;
  CellParams params;
  if (IMP_FillCellParams(layout, &params) != 0) return -1;
  // The enlarged sheet, in 0.1 mm.
  const PaperGeometry& sheet = layout->currentPaper;
  const LONG printableWidth = static_cast<LONG>(sheet.printableWidth) * columns;
  const LONG printableHeight = static_cast<LONG>(sheet.printableHeight) * rows;
  // The offsets count once per edge of the whole grid, not once per tile: a printable width of
  // 2000 with a left offset of 50 on 2 columns gives 4000 + 100 = 4100, and the printable area
  // then ends at 4050.
  const LONG width = printableWidth + 2 * static_cast<LONG>(sheet.leftOffset);
  const LONG height = printableHeight + 2 * static_cast<LONG>(sheet.topOffset);
  params.sheetWidth = IMP_Pixels(layout, static_cast<FLOAT>(width), IMP_AXIS_X);
  params.sheetHeight = IMP_Pixels(layout, static_cast<FLOAT>(height), IMP_AXIS_Y);
  params.sheetLeft = IMP_Pixels(layout, sheet.leftOffset, IMP_AXIS_X);
  params.sheetTop = IMP_Pixels(layout, sheet.topOffset, IMP_AXIS_Y);
  params.sheetRight = IMP_Pixels(layout, static_cast<FLOAT>(sheet.leftOffset + printableWidth), IMP_AXIS_X);
  params.sheetBottom = IMP_Pixels(layout, static_cast<FLOAT>(sheet.topOffset + printableHeight), IMP_AXIS_Y);
  ImpMatrix cell;
  ImpMatrix page;
  if (IMP_CellMatrix(&cell, &params, 1, 1, nullptr) != 0 || IMP_DeviceMatrix(layout, &params, &cell, &page) != 0)
    return -1;
  // Steps of the printable size, not the paper size, let each tile continue where its neighbour's
  // printable area stops.
  return POSTER_TileWalk(page, IMP_Pixels(layout, sheet.printableWidth, IMP_AXIS_X),
                         IMP_Pixels(layout, sheet.printableHeight, IMP_AXIS_Y), columns, rows, walk);
}

INT POSTER_BeginPageRecord(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const JobSettings& job = pdev->jobSettings;
  if (job.booklet != 0 || job.nup > 1) return -1;
  // A poster that needs the page store gathers its pages in one group; otherwise POSTER_EndPage
  // writes each page and closes its group at once, so room for one is enough.
  return RJOB_BeginImposedPage(pdev, job.pageStoreNeeded != 0 ? RJOB_GROUP_MANY : RJOB_GROUP_SINGLE,
                               RJOB_KINDS_POSTER_PAGE);
}

INT POSTER_ReplayPage(DeviceRecord* pdev, WORD page) {
  if (pdev == nullptr) return -1;
  // The page's own paper and landscape flag are read into a copy, so the walk is computed without
  // changing the device's layout.
  LayoutRecord layout = pdev->layout;
  BOOL blank = FALSE;
  PosterTileWalk walk;
  if (RJOB_ReadImposedPage(pdev, page, &layout, &blank) != 0 || POSTER_WalkForPage(&layout, &walk) != 0) return -1;
  const INT tiles = walk.columns * walk.rows;
  const bool reverse = pdev->jobSettings.reverseOrder != 0;
  INT result = 0;
  for (INT n = 0; n < tiles && result == 0; ++n) {
    // With reverse order a 2 x 2 grid goes out as tiles 3, 2, 1, 0.
    const INT tile = reverse ? tiles - 1 - n : n;
    INT x = 0;
    INT y = 0;
    ImpMatrix matrix;
    result = POSTER_TileMatrix(walk, tile, &x, &y, &matrix);
    if (result == 0) result = RJOB_ReplayPage(pdev, page, kPosterTileKinds, matrix.m, RJOB_REPLAY_NONE, 0, RJOB_REPLAY_NONE);
  }
  // Done after a failed tile too: the last tile's matrix must not be taken for the current one by
  // the page that follows.
  if (pdev->pageTransform == nullptr || XL_RestartPageTransform(pdev->pageTransform) != 0) result = -1;
  return result != 0 ? -1 : 0;
}

INT POSTER_EndPage(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const RenderJobState& state = pdev->jobState;
  const WORD page = static_cast<WORD>(state.groupFirstPage + state.groupPageCount);
  if (RJOB_EndRecordedPage(pdev, page) != 0) return -1;
  const INT result = POSTER_ReplayPage(pdev, page);
  // The group is closed even when a tile failed, but not before the tiles are written:
  // RJOB_ReplayPage returns 0 and writes nothing once no recording is active.
  return (result | RJOB_EndRecording(pdev)) != 0 ? -1 : 0;
}
