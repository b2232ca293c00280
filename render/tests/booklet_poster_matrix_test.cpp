// The matrices of booklet and poster imposition, checked against corner
// points worked out by hand: at 254 dpi one pixel is 0.1 mm, so a page of
// 150 x 200 mm is 1500 x 2000 pixels and a sheet of 200 x 300 mm 2000 x 3000.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "imposition_fixture.h"
#include "job/booklet_imposition.h"
#include "job/poster_tiles.h"

namespace {

using namespace imposition_test;

// A paper of `width` x `height` (0.1 mm) printable to its edges.
PaperGeometry EdgeToEdgePaper(SHORT width, SHORT height) {
  PaperGeometry p{};
  p.paperValue = 256;
  p.width = width;
  p.height = height;
  p.printableWidth = width;
  p.printableHeight = height;
  p.knownPaper = 1;
  return p;
}

// A booklet's layout: a 1500 x 2000 page (as a portrait record) on a
// 2000 x 3000 sheet at 254 dpi.
LayoutRecord BookletMatrixLayout(bool landscape, LONG binding, WORD gutter, DWORD shrink) {
  LayoutRecord l = OneUpLayout();
  l.xResolution = 254;
  l.yResolution = 254;
  l.pagePaper = EdgeToEdgePaper(1500, 2000);
  l.currentPaper = EdgeToEdgePaper(2000, 3000);
  l.landscape = landscape ? 1 : 0;
  l.nupLandscape = l.landscape;
  l.cellLandscape = l.landscape;
  l.bookletBinding = binding;
  l.gutterOn = gutter != 0 ? 1 : 0;
  l.gutter = gutter;
  l.setting1292 = shrink;
  return l;
}

using Corner = std::pair<PointF, PointF>;  // a page point and where it lands on the sheet

TEST(BookletMatrix, PagesLandOnTheirHalvesOfTheTurnedSheet) {
  constexpr FLOAT k = 1400.0f / 1500.0f;  // the page shrunk into a half narrowed by the gutter
  struct Case {
    const char* what;
    bool landscape;
    LONG binding;
    WORD gutter;
    DWORD shrink;
    INT position;
    std::vector<Corner> corners;
  };
  const std::vector<Case> cases = {
      {"portrait, binding 1, position 0: the lower half", false, 1, 0, 0, 0,
       {{{0, 0}, {0, 3000}}, {{1500, 0}, {0, 1500}}, {{0, 2000}, {2000, 3000}}}},
      {"portrait, binding 1, position 1: the upper half", false, 1, 0, 0, 1,
       {{{0, 0}, {0, 1500}}, {{1500, 0}, {0, 0}}, {{0, 2000}, {2000, 1500}}}},
      {"portrait, binding 2 turns the sheet by half: position 0 above", false, 2, 0, 0, 0,
       {{{0, 0}, {2000, 0}}, {{1500, 0}, {2000, 1500}}, {{0, 2000}, {0, 0}}}},
      {"portrait, binding 2, position 1 below", false, 2, 0, 0, 1,
       {{{0, 0}, {2000, 1500}}, {{1500, 0}, {2000, 3000}}, {{0, 2000}, {0, 1500}}}},
      {"landscape, binding 1, position 0", true, 1, 0, 0, 0,
       {{{0, 0}, {2000, 3000}}, {{2000, 0}, {0, 3000}}, {{0, 1500}, {2000, 1500}}}},
      {"landscape, binding 1, position 1", true, 1, 0, 0, 1,
       {{{0, 0}, {2000, 1500}}, {{2000, 0}, {0, 1500}}, {{2000, 1500}, {0, 0}}}},
      {"a 10 mm gutter shifts position 0 off the fold", false, 1, 100, 0, 0,
       {{{0, 0}, {0, 3100}}, {{1500, 0}, {0, 1600}}}},
      {"and position 1", false, 1, 100, 0, 1, {{{0, 0}, {0, 1400}}, {{1500, 0}, {0, -100}}}},
      {"setting 1292 shrinks position 0 instead", false, 1, 100, 1, 0,
       {{{0, 0}, {0, 3000}}, {{1500, 2000}, {2000 * k, 1600}}}},
      {"and position 1", false, 1, 100, 1, 1, {{{0, 0}, {0, 1400}}, {{1500, 2000}, {2000 * k, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayoutRecord layout = BookletMatrixLayout(c.landscape, c.binding, c.gutter, c.shrink);
    ImpMatrix m;
    ASSERT_EQ(BOOK_PageMatrix(&layout, 0, c.position, &m), 0);
    for (const auto& [page, sheet] : c.corners) {
      const PointF at = Apply(m, page.x, page.y);
      EXPECT_NEAR(at.x, sheet.x, 0.05f) << page.x << "," << page.y;
      EXPECT_NEAR(at.y, sheet.y, 0.05f) << page.x << "," << page.y;
    }
  }
}

TEST(BookletMatrix, OddPagesTakeTheMirroredAlignment) {
  // A 1000-wide page in a 1500-wide half, aligned by cell order 1 (to the
  // right of its cell): the even page moves 500 towards the fold, the odd
  // page takes code 0 and stays at the outer edge.
  LayoutRecord layout = BookletMatrixLayout(false, 1, 0, 0);
  layout.pagePaper = EdgeToEdgePaper(1000, 2000);
  layout.cellOrder = 1;
  ImpMatrix even;
  ImpMatrix odd;
  ASSERT_EQ(BOOK_PageMatrix(&layout, 4, 0, &even), 0);
  ASSERT_EQ(BOOK_PageMatrix(&layout, 5, 0, &odd), 0);
  EXPECT_NEAR(Apply(even, 0, 0).y, 2500, 0.05f);
  EXPECT_NEAR(Apply(odd, 0, 0).y, 3000, 0.05f);
  CellParams params;
  const std::pair<DWORD, DWORD> mirrored[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 4}};
  const std::pair<DWORD, DWORD> mirroredTurned[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, 4}};
  for (DWORD nupLandscape : {0u, 1u}) {
    layout.nupLandscape = nupLandscape;
    for (const auto& [code, odds] : nupLandscape != 0 ? mirroredTurned : mirrored) {
      layout.cellOrder = code;
      ASSERT_EQ(BOOK_CellParams(&layout, 2, 0, &params), 0);
      EXPECT_EQ(params.cellOrder, code);
      ASSERT_EQ(BOOK_CellParams(&layout, 3, 1, &params), 0);
      EXPECT_EQ(params.cellOrder, odds) << "code " << code << " N-up landscape " << nupLandscape;
    }
  }
  EXPECT_EQ(BOOK_CellParams(&layout, 0, 2, &params), -1);
}

TEST(PosterTiles, TheWalkFollowsThePageTurn) {
  using Tiles = std::vector<std::pair<INT, INT>>;
  struct Case {
    const char* what;
    ImpMatrix page;
    Tiles tiles;
  };
  const Case cases[] = {
      {"unrotated: x varies fastest", ImpMatrix{{2, 0, 0, 2, 10, 20}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"half turn: as unrotated", ImpMatrix{{-2, 0, 0, -2, 10, 20}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"quarter turn: y fastest, from the last row", ImpMatrix{{0, 2, -2, 0, 10, 20}}, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
      {"the other quarter turn", ImpMatrix{{0, -2, 2, 0, 10, 20}}, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
      {"a turned mirror image keeps x fastest", ImpMatrix{{0, 2, 2, 0, 10, 20}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosterTileWalk walk;
    ASSERT_EQ(POSTER_TileWalk(c.page, 100, 300, 2, 2, &walk), 0);
    Tiles tiles;
    for (INT t = 0; t < 4; ++t) {
      INT x = -1;
      INT y = -1;
      ImpMatrix tile;
      ASSERT_EQ(POSTER_TileMatrix(walk, t, &x, &y, &tile), 0);
      tiles.emplace_back(x, y);
      // The page matrix moved by whole tiles.
      ImpMatrix expected = c.page;
      expected.m[4] -= 100.0f * x;
      expected.m[5] -= 300.0f * y;
      ExpectNear(tile, expected, 1e-4f);
    }
    EXPECT_EQ(tiles, c.tiles);
    INT x = 0;
    INT y = 0;
    ImpMatrix tile;
    EXPECT_EQ(POSTER_TileMatrix(walk, 4, &x, &y, &tile), -1);
  }
}

TEST(PosterTiles, SkewedOrNonFiniteMatricesFail) {
  const FLOAT nan = std::numeric_limits<FLOAT>::quiet_NaN();
  const FLOAT inf = std::numeric_limits<FLOAT>::infinity();
  const ImpMatrix bad[] = {
      ImpMatrix{{1, 0.5f, 0, 1, 0, 0}}, ImpMatrix{{1, 0, 0.5f, 1, 0, 0}}, ImpMatrix{{1, 0, 0, 0, 0, 0}},
      ImpMatrix{{0, 0, 0, 1, 0, 0}},    ImpMatrix{{nan, 0, 0, 1, 0, 0}},  ImpMatrix{{1, 0, 0, 1, inf, 0}},
  };
  for (const ImpMatrix& m : bad) {
    PosterTileWalk walk;
    EXPECT_EQ(POSTER_TileWalk(m, 100, 100, 2, 2, &walk), -1) << ::testing::PrintToString(m.m);
  }
}

TEST(PosterTiles, ThePageFillsTheEnlargedSheetEvenPastShortLengths) {
  // A page on its own paper, enlarged over the grid: its printable area
  // covers the grid's, and each tile's matrix brings its part onto one sheet.
  struct Case {
    const char* what;
    SHORT paper;  // square paper, 0.1 mm
    SHORT tiles;
  };
  const Case cases[] = {
      {"A-size 2 x 2", 2100, 2},
      {"900 mm, 3 x 3", 9000, 3},
      {"900 mm, 4 x 4: the enlarged sheet passes 32,767 tenths", 9000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutRecord layout = OneUpLayout();
    layout.xResolution = 254;
    layout.yResolution = 254;
    PaperGeometry paper = A4Paper();
    paper.width = paper.height = c.paper;
    paper.printableWidth = paper.printableHeight = static_cast<SHORT>(c.paper - 84);
    layout.pagePaper = paper;
    layout.currentPaper = paper;
    layout.posterColumns = layout.posterRows = c.tiles;
    PosterTileWalk walk;
    ASSERT_EQ(POSTER_WalkForPage(&layout, &walk), 0);
    const FLOAT printable = static_cast<FLOAT>(c.paper - 84);
    EXPECT_FLOAT_EQ(walk.tileWidth, printable);
    EXPECT_FLOAT_EQ(walk.tileHeight, printable);
    const PointF origin = Apply(walk.page, 0, 0);
    const PointF far = Apply(walk.page, printable, printable);
    EXPECT_NEAR(origin.x, 42, 0.5f);
    EXPECT_NEAR(origin.y, 42, 0.5f);
    EXPECT_NEAR(far.x, 42 + c.tiles * printable, 1.0f);
    EXPECT_NEAR(far.y, 42 + c.tiles * printable, 1.0f);
    // The last tile shows the page's far corner at its own sheet's printable corner.
    INT x = 0;
    INT y = 0;
    ImpMatrix last;
    ASSERT_EQ(POSTER_TileMatrix(walk, c.tiles * c.tiles - 1, &x, &y, &last), 0);
    EXPECT_EQ(x, c.tiles - 1);
    EXPECT_EQ(y, c.tiles - 1);
    const PointF corner = Apply(last, printable, printable);
    EXPECT_NEAR(corner.x, 42 + printable, 1.0f);
    EXPECT_NEAR(corner.y, 42 + printable, 1.0f);
  }
}

}  // namespace
