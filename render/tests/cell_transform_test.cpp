// Cell and page matrices: placement of a page on its sheet, the grid walk,
// scaling, fit and alignment, binding placement, mirroring, the half turns of
// manual duplex, and the algebra the matrices rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <random>
#include <set>
#include <utility>

#include "imposition_fixture.h"
#include "job/cell_transform.h"
#include "job/imposition_layout.h"

namespace {

using namespace imposition_test;

// Tenths of a millimetre to dots at 600 per inch: an inch is 254 tenths, so Px(254) is 600 and the
// sheet's 4.2 mm offset, Px(42), is about 99.2. The result stays fractional, which is why the
// comparisons below use tolerances.
FLOAT Px(FLOAT tenths) { return tenths * 600.0f / 254.0f; }

// Builds the matrix for a cell and side that both count from 0, unlike IMP_CellMatrix, which the
// binding test below calls with values from 1. The manual duplex flag lives in the job settings
// and not in the layout, so it is set on the record after RecordWith. A refused layout is reported
// by EXPECT, since a function that returns a value cannot use ASSERT, and the test then goes on
// with whatever m holds.
ImpMatrix PageCtmOf(const LayoutRecord& layout, INT cell = 0, INT side = 0, DWORD manualDuplex = 0) {
  auto pdev = RecordWith(layout);
  pdev->jobSettings.manualDuplex = manualDuplex;
  ImpMatrix m{};
  EXPECT_EQ(IMP_PageCtm(&m, &layout, cell, side, pdev.get()), 0);
  return m;
}

// One page per sheet needs no scaling, so the matrix is a pure shift: the page point (100, 200)
// lands near (199.2, 299.2). Three points are tried because the origin alone would not reveal a
// wrong scale.
TEST(CellTransform, OneUpPortraitPutsThePageOnTheSheetsPrintableCorner) {
  const ImpMatrix m = PageCtmOf(OneUpLayout());
  for (auto [x, y] : {std::pair<FLOAT, FLOAT>{0, 0}, {100, 200}, {4000, 6000}}) {
    const PointF p = Apply(m, x, y);
    EXPECT_NEAR(p.x, Px(42) + x, 0.05f) << x << "," << y;
    EXPECT_NEAR(p.y, Px(42) + y, 0.05f) << x << "," << y;
  }
}

TEST(CellTransform, ScaleFiftyHalvesThePageAndAlignmentFourCentresIt) {
  LayoutRecord l = OneUpLayout();
  l.scalingOn = 1;
  l.scale = 50;
  ImpMatrix m = PageCtmOf(l);
  EXPECT_NEAR(m.m[0], 0.5f, 1e-6f);  // z 0.5, k 1
  EXPECT_NEAR(m.m[3], 0.5f, 1e-6f);
  EXPECT_NEAR(Apply(m, 0, 0).x, Px(42), 0.05f);

  // With the layout's default cell order the halved page stays at the printable corner; order 4
  // moves it to the middle of the cell.
  l.cellOrder = 4;
  m = PageCtmOf(l);
  // The printable size is the A4 sheet less 4.2 mm on both sides: 2100 - 84 = 2016 and 2970 - 84 =
  // 2886. Page and cell share this size, so the page's centre must land on the cell's centre
  // whatever the scale: 99.2 + 4762.2 / 2 is about 2480.3, half the sheet's width of 4960.6.
  const FLOAT w = Px(2016), h = Px(2886);
  const PointF centre = Apply(m, w / 2, h / 2);
  EXPECT_NEAR(centre.x, Px(42) + w / 2, 0.05f);
  EXPECT_NEAR(centre.y, Px(42) + h / 2, 0.05f);
}

TEST(CellTransform, CellRectanglesFollowTheNupOrder) {
  struct Case {
    DWORD order;
    const char* corners[4];  // cells 1-4
  };
  const Case cases[] = {
      {3, {"top left", "top right", "bottom left", "bottom right"}},
      {0, {"bottom left", "bottom right", "top left", "top right"}},
  };
  for (const Case& c : cases) {
    LayoutRecord l = OneUpLayout();
    SetGrid(&l, 4, 2, 2, 0);
    l.nupOrder = c.order;
    auto pdev = RecordWith(l);
    // The middle of the whole sheet, 2480 by 3507 dots after truncation. A cell is named by its
    // upper left corner: a left edge short of midX is the left column, and a top edge short of
    // midY is the top row, since y grows downwards.
    const INT midX = static_cast<INT>(Px(1050)), midY = static_cast<INT>(Px(1485));
    for (INT i = 0; i < 4; ++i) {
      // The rectangle is left, top, right, bottom, which the two order checks below rely on.
      INT r[4] = {};
      ASSERT_EQ(IMP_CellRect(pdev.get(), r, i), 0);
      EXPECT_LT(r[0], r[2]);
      EXPECT_LT(r[1], r[3]);
      const std::string where = std::string(r[1] < midY ? "top" : "bottom") + (r[0] < midX ? " left" : " right");
      EXPECT_EQ(where, c.corners[i]) << "order " << c.order << " cell " << i + 1;
    }
  }
}

// There are 32 steps and 32 cells, so positions that are all in range and all distinct prove that
// the walk neither skips nor repeats a cell.
TEST(CellTransform, EveryOrderCodeVisitsEachCellOfAFourByEightGridOnce) {
  for (INT code = 0; code < 8; ++code) {
    std::set<std::pair<INT, INT>> seen;
    for (INT n = 0; n < 32; ++n) {
      // Starting at -1 makes an output that the call leaves unwritten fail the range check.
      INT v = -1, w = -1;
      IMP_GridPosition(code, n, 4, 8, &v, &w);
      ASSERT_TRUE(v >= 0 && v < 4 && w >= 0 && w < 8) << code << ":" << n;
      seen.insert({v, w});
    }
    EXPECT_EQ(seen.size(), 32u) << "code " << code;
  }
}

TEST(CellTransform, EveryNupOrderFillsTheSheetWithDistinctCells) {
  for (DWORD nupLandscape : {0u, 1u}) {
    // The layout's order runs from 0 to 6 here, while IMP_GridPosition above is tried with the
    // codes 0 to 7: the two numberings have different ranges.
    for (DWORD order = 0; order <= 6; ++order) {
      LayoutRecord l = OneUpLayout();
      l.nupLandscape = nupLandscape;
      SetGrid(&l, 32, 4, 8, 1);
      l.nupOrder = order;
      auto pdev = RecordWith(l);
      // Two cells that shared a place would have the same upper left corner, so 32 distinct
      // corners mean that no two cells coincide. Overlap of cells with different corners is not
      // detected here.
      std::set<std::pair<INT, INT>> corners;
      for (INT i = 0; i < 32; ++i) {
        INT r[4] = {};
        ASSERT_EQ(IMP_CellRect(pdev.get(), r, i), 0);
        corners.insert({r[0], r[1]});
      }
      EXPECT_EQ(corners.size(), 32u) << "order " << order << " landscape " << nupLandscape;
    }
  }
}

// A binding amount is measured from the sheet's edge, and the 4.2 mm that the printer cannot reach
// already count towards it. Amount 1 therefore moves an edge by 200 - 42 = 158 tenths and amount 2
// by 100 - 42 = 58. A shift moves both edges alike; shrink only moves just the edge at the
// binding, so the area narrows.
TEST(CellTransform, BindingPlacementMovesOrNarrowsThePrintableArea) {
  struct Case {
    const char* what;
    DWORD placement, binding, shrinkOnly;
    INT side;                 // from 1
    FLOAT leftMove, rightMove;  // of the one cell, in 0.1 mm
  };
  // Amount 1 is 20 mm, amount 2 is 10 mm; the sheet's offsets are 4.2 mm.
  const Case cases[] = {
      {"left edge, front: shifted", 1, IMP_BINDING_LONG, 0, 1, 158, 158},
      {"left edge, shrink only", 1, IMP_BINDING_LONG, 1, 1, 158, 0},
      {"long edge back: mirrored to the right with amount 2", 1, IMP_BINDING_LONG, 0, 2, -58, -58},
      {"short edge back: left stays left", 1, IMP_BINDING_SHORT, 0, 2, 58, 58},
      {"one-sided back: amount 1, unchanged edge", 1, IMP_BINDING_NONE, 0, 2, 158, 158},
      {"right edge, shrink only", 2, IMP_BINDING_NONE, 1, 1, 0, -158},
  };
  for (const Case& c : cases) {
    LayoutRecord l = OneUpLayout();
    l.placement = c.placement;
    l.binding = c.binding;
    l.setting1283 = c.shrinkOnly;
    l.placementAmounts[0] = 200;
    l.placementAmounts[1] = 100;
    CellParams p{};
    ASSERT_EQ(IMP_FillCellParams(&l, &p), 0);
    ImpMatrix m{};
    FLOAT rect[4] = {};
    // Cell and side count from 1 in this call, so side 2 is the back of the sheet.
    ASSERT_EQ(IMP_CellMatrix(&m, &p, 1, c.side, rect), 0) << c.what;
    // 42 and 2058 are the unmoved left and right edges, the latter being 2100 - 42. In the first
    // case the left edge ends at 42 + 158 = 200 tenths, exactly the 20 mm asked for.
    EXPECT_NEAR(rect[0], Px(42 + c.leftMove), 0.05f) << c.what;
    EXPECT_NEAR(rect[2], Px(2058 + c.rightMove), 0.05f) << c.what;
  }
}

// Mode 1 turns landscape pages only, mode 2 portrait pages only, and mode 3 both. A turned page
// has its origin where the unturned page has its opposite corner, so the plain matrix supplies the
// expected point and no dot values are needed.
TEST(CellTransform, MirrorModesTurnThePageWithinItsPrintableArea) {
  struct Case {
    BYTE mirror;
    DWORD landscape;
    bool turned;
  };
  const Case cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, false}, {1, 1, true},
                        {2, 0, true},  {2, 1, false}, {3, 0, true},  {3, 1, true}};
  for (const Case& c : cases) {
    LayoutRecord l = OneUpLayout();
    l.landscape = c.landscape;
    l.nupLandscape = c.landscape;
    l.cellLandscape = c.landscape;
    // The plain matrix must be taken before the mirror is set on the same layout, as it is the
    // reference for the mirrored one.
    const ImpMatrix plain = PageCtmOf(l);
    l.mirror = c.mirror;
    const ImpMatrix mirrored = PageCtmOf(l);
    CellParams p{};
    ASSERT_EQ(IMP_FillCellParams(&l, &p), 0);
    const FLOAT w = p.pageRight - p.pageLeft, h = p.pageBottom - p.pageTop;
    const PointF corner = Apply(mirrored, 0, 0);
    const PointF expected = c.turned ? Apply(plain, w, h) : Apply(plain, 0, 0);
    EXPECT_NEAR(corner.x, expected.x, 0.1f) << int(c.mirror) << "/" << c.landscape;
    EXPECT_NEAR(corner.y, expected.y, 0.1f) << int(c.mirror) << "/" << c.landscape;
  }
}

// An ordinary source turns the back for long-edge binding, and the manual source for short-edge
// binding, so the source swaps which binding needs the turn. Without the manual duplex flag the
// back stays as it is.
TEST(CellTransform, TheBackOfAManualDuplexSheetTurnsByItsBinding) {
  struct Case {
    DWORD binding;
    SHORT source;
    DWORD manualDuplex;
    bool turned;
  };
  const Case cases[] = {
      {IMP_BINDING_LONG, 1, 1, true},   {IMP_BINDING_LONG, 1, 0, false},
      {IMP_BINDING_SHORT, 1, 1, false}, {IMP_BINDING_SHORT, IMP_SOURCE_MANUAL, 1, true},
      {IMP_BINDING_LONG, IMP_SOURCE_MANUAL, 1, false},
  };
  for (const Case& c : cases) {
    LayoutRecord l = OneUpLayout();
    l.binding = c.binding;
    l.mediaSource = c.source;
    const ImpMatrix back = PageCtmOf(l, 0, 1, c.manualDuplex);
    const ImpMatrix unturned = PageCtmOf(l, 0, 1, 0);
    // The half turn follows the page's own matrix and uses the full 2100 by 2970 sheet instead of
    // the printable area, because it is the sheet of paper that is turned over.
    const ImpMatrix expected = c.turned ? IMP_Then(unturned, IMP_Half(Px(2100), Px(2970))) : unturned;
    ExpectNear(back, expected, 0.01f);
    // The front is never turned.
    ExpectNear(PageCtmOf(l, 0, 0, c.manualDuplex), PageCtmOf(l, 0, 0, 0), 0.0f);
  }
}

// Cells 0 to 31 are accepted even on a one-up layout, so the limit is the largest grid of 4 by 8
// and not the layout's own page count. Sides are 0 and 1.
TEST(CellTransform, RefusesCellsSidesAndPagesItCannotPlace) {
  const LayoutRecord l = OneUpLayout();
  auto pdev = RecordWith(l);
  ImpMatrix m{};
  EXPECT_EQ(IMP_PageCtm(&m, &l, 32, 0, pdev.get()), -1);
  EXPECT_EQ(IMP_PageCtm(&m, &l, 31, 0, pdev.get()), 0);
  EXPECT_EQ(IMP_PageCtm(&m, &l, 0, 2, pdev.get()), -1);
  EXPECT_EQ(IMP_PageCtm(&m, &l, 0, -1, pdev.get()), -1);
  EXPECT_EQ(IMP_PageCtm(&m, &l, 0, 0, nullptr), -1);

  // A page without a printable height cannot be fitted into a cell.
  LayoutRecord flat = OneUpLayout();
  // The record still holds the intact layout from above, so the refusal shows that the paper sizes
  // are read from the layout argument.
  flat.pagePaper.printableHeight = 0;
  EXPECT_EQ(IMP_PageCtm(&m, &flat, 0, 0, pdev.get()), -1);
  flat.scalingOn = 1;  // a fixed scale needs no fit
  EXPECT_EQ(IMP_PageCtm(&m, &flat, 0, 0, pdev.get()), 0);
}

// The result is 1 for landscape and 0 for portrait. One page per sheet follows the page's own
// orientation; a four-up cell follows the sheet's; a rotated two-up cell and a booklet cell are
// the opposite of the sheet's.
TEST(CellTransform, CellOrientationAsTheApplicationSeesIt) {
  struct Case {
    LONG booklet;
    WORD nup;
    DWORD rotated, nupLandscape, landscape;
    INT expected;
  };
  // In the one-up rows nupLandscape contradicts the expected result, and in the other rows
  // landscape does, so reading the wrong field fails.
  const Case cases[] = {
      {0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 0}, {0, 2, 1, 0, 0, 1}, {0, 2, 1, 1, 1, 0},
      {0, 4, 0, 1, 0, 1}, {0, 4, 0, 0, 1, 0}, {1, 1, 0, 0, 0, 1}, {1, 1, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    LayoutRecord l = OneUpLayout();
    l.nup = c.nup;
    l.nupRotated = c.rotated;
    l.nupLandscape = c.nupLandscape;
    l.landscape = c.landscape;
    auto pdev = RecordWith(l);
    pdev->jobSettings.booklet = c.booklet;
    EXPECT_EQ(IMP_GetCellOrientation(pdev.get()), c.expected)
        << c.booklet << " " << c.nup << " " << c.rotated << " " << c.nupLandscape << " " << c.landscape;
  }
  // Without a record the answer is 1, the same value as landscape, and not an error code such as
  // -1.
  EXPECT_EQ(IMP_GetCellOrientation(nullptr), 1);
}

// Mirror modes choose by the orientation passed in, as they do for pages, but have no effect in
// the four-up case. Booklet and mirror turns add up, each being a half turn of the whole sheet.
TEST(CellTransform, WatermarkTilesTurnForBookletsAndMirrors) {
  struct Case {
    LONG booklet;
    LONG bookletBinding;
    BYTE mirror;
    WORD nup;
    INT orientation;
    int halfTurns;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0}, {0, 0, 2, 1, 0, 1},
      {0, 0, 3, 1, 1, 1}, {0, 0, 3, 4, 1, 0}, {1, 1, 0, 1, 0, 1}, {1, 1, 0, 1, 1, 0}, {1, 2, 0, 1, 0, 2},
      {1, 2, 3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    LayoutRecord plainLayout = OneUpLayout();
    auto plainRecord = RecordWith(plainLayout);
    ImpMatrix plain{};
    ASSERT_EQ(IMP_WatermarkTileMatrix(plainRecord.get(), &plain, 120, 240, c.orientation), 0);

    LayoutRecord l = OneUpLayout();
    l.mirror = c.mirror;
    l.nup = c.nup;
    l.bookletBinding = c.bookletBinding;
    auto pdev = RecordWith(l);
    pdev->jobSettings.booklet = c.booklet;
    ImpMatrix tile{};
    ASSERT_EQ(IMP_WatermarkTileMatrix(pdev.get(), &tile, 120, 240, c.orientation), 0);
    ImpMatrix expected = plain;
    // Two half turns cancel, so the case with a count of 2 expects the plain tile again, apart
    // from rounding.
    for (int i = 0; i < c.halfTurns; ++i) expected = IMP_Then(expected, IMP_Half(Px(2100), Px(2970)));
    ExpectNear(tile, expected, 0.01f);
  }
  auto pdev = RecordWith(OneUpLayout());
  ImpMatrix m{};
  // Only the orientations 0 and 1 exist; 2 is refused.
  EXPECT_EQ(IMP_WatermarkTileMatrix(pdev.get(), &m, 0, 0, 2), -1);
}

// What is drawn at the origin after a tile's escape lands at the tile's
// offset on the page: where the page's own matrix puts that point, for an
// upright and a turned page. On the upright A4 page that is the sheet's
// printable corner (4.2 mm) plus the offset.
TEST(CellTransform, TilesLandAtTheirOffsetOnThePage) {
  auto pdev = RecordWith(OneUpLayout());
  const std::pair<LONG, LONG> offsets[] = {{0, 0}, {120, 240}, {2111, 0}, {4402, 6758}, {0, 6758}};
  for (INT orientation : {0, 1}) {
    ImpMatrix page{};
    // A tile at offset 0, 0 gives the page's own matrix, the reference for the other offsets.
    ASSERT_EQ(IMP_WatermarkTileMatrix(pdev.get(), &page, 0, 0, orientation), 0);
    for (const auto& [x, y] : offsets) {
      SCOPED_TRACE(::testing::Message() << orientation << ": " << x << "," << y);
      ImpMatrix tile{};
      ASSERT_EQ(IMP_WatermarkTileMatrix(pdev.get(), &tile, x, y, orientation), 0);
      // The second point lies away from the tile's origin, so a tile with the right offset but a
      // wrong scale or rotation fails too.
      for (auto [a, b] : {std::pair<FLOAT, FLOAT>{0, 0}, {300, 75}}) {
        const PointF at = Apply(tile, a, b);
        const PointF expected = Apply(page, static_cast<FLOAT>(x) + a, static_cast<FLOAT>(y) + b);
        EXPECT_NEAR(at.x, expected.x, 0.05f);
        EXPECT_NEAR(at.y, expected.y, 0.05f);
      }
      // The absolute position is checked for the upright page only, where the offset is simply
      // added to the printable corner.
      if (orientation == 0) {
        EXPECT_NEAR(Apply(tile, 0, 0).x, Px(42) + static_cast<FLOAT>(x), 0.05f);
        EXPECT_NEAR(Apply(tile, 0, 0).y, Px(42) + static_cast<FLOAT>(y), 0.05f);
      }
    }
  }
}

// An application's escape may name any position: the far ones saturate
// rather than wrap, so a larger position never lands nearer the origin.
TEST(CellTransform, FarTilePositionsSaturate) {
  auto pdev = RecordWith(OneUpLayout());
  ImpMatrix far{}, farther{}, extreme{};
  ASSERT_EQ(IMP_WatermarkTileMatrix(pdev.get(), &far, 0, 3000000, 0), 0);
  // 50331648 is 768 times 65536, so cut to 16 bits it would be 0 and land at the page's origin.
  // Both far positions must give the same y instead.
  ASSERT_EQ(IMP_WatermarkTileMatrix(pdev.get(), &farther, 0, 50331648, 0), 0);
  // The extremes of the integer range need only be accepted; the matrix they yield is not
  // compared.
  ASSERT_EQ(IMP_WatermarkTileMatrix(pdev.get(), &extreme, INT_MIN, INT_MAX, 1), 0);
  EXPECT_FLOAT_EQ(Apply(far, 0, 0).y, Apply(farther, 0, 0).y);
}

// The matrix algebra, over random matrices.
TEST(CellTransform, MatrixAlgebraHoldsForRandomMatrices) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(2024);
  std::uniform_real_distribution<FLOAT> value(-50.0f, 50.0f);
  auto any = [&] {
    ImpMatrix m;
    for (FLOAT& v : m.m) v = value(random);
    return m;
  };
  for (int round = 0; round < 200; ++round) {
    const ImpMatrix a = any(), b = any(), c = any();
    const ImpMatrix left = IMP_Then(IMP_Then(a, b), c);
    const ImpMatrix right = IMP_Then(a, IMP_Then(b, c));
    for (int i = 0; i < 6; ++i) {
      // Products of three matrices with entries up to 50 reach hundreds of thousands, where a
      // float's rounding exceeds any fixed small tolerance. The error is therefore taken relative
      // to the entry, with 1 as the least divisor so that entries near zero do not inflate it.
      const FLOAT scale = std::max(1.0f, std::fabs(left.m[i]));
      EXPECT_NEAR(left.m[i] / scale, right.m[i] / scale, 1e-4f);
    }
    const FLOAT p = value(random), q = value(random);
    // The tolerance of 0 is deliberate in these four checks: a value less itself, and a product
    // with 1 or 0, are exact in floating point.
    ExpectNear(IMP_Then(IMP_Translate(p, q), IMP_Translate(-p, -q)), IMP_Identity(), 0.0f);
    ExpectNear(IMP_Then(IMP_Flip(p), IMP_Flip(p)), IMP_Identity(), 0.0f);
    ExpectNear(IMP_Then(IMP_Half(p, q), IMP_Half(p, q)), IMP_Identity(), 0.0f);
    ExpectNear(IMP_Then(a, IMP_Identity()), a, 0.0f);
  }
}

// Random layouts: every matrix is finite, or the call refuses the layout.
TEST(CellTransform, RandomLayoutsGiveFiniteMatricesOrFail) {
  std::mt19937 random(77);
  // Both ends are included, and lo must not exceed hi.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  static constexpr WORD kNups[] = {1, 2, 4, 8, 16, 32};
  // Entry g belongs to entry g of kNups, and columns times rows equals the page count: 4 by 8 is
  // 32. The two tables must be changed together.
  static constexpr SHORT kGrid[][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 4}, {4, 4}, {4, 8}};
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    LayoutRecord l = OneUpLayout();
    for (PaperGeometry* p : {&l.pagePaper, &l.currentPaper}) {
      p->width = static_cast<SHORT>(pick(0, 6000));
      p->height = static_cast<SHORT>(pick(0, 6000));
      // The width is drawn first because it bounds the printable width. The lower end of -10
      // brings in zero and negative sizes, which a layout to be fitted may be refused for.
      p->printableWidth = static_cast<SHORT>(pick(-10, p->width));
      p->printableHeight = static_cast<SHORT>(pick(-10, p->height));
      p->leftOffset = static_cast<SHORT>(pick(0, 300));
      p->topOffset = static_cast<SHORT>(pick(0, 300));
      p->leftMargin = static_cast<SHORT>(pick(0, 500));
      p->rightMargin = static_cast<SHORT>(pick(0, 500));
      p->topMargin = static_cast<SHORT>(pick(0, 500));
      p->bottomMargin = static_cast<SHORT>(pick(0, 500));
    }
    const int g = pick(0, 5);
    l.nupLandscape = static_cast<DWORD>(pick(0, 1));
    // The odd entries are the 2, 8 and 32 page grids, whose two counts differ; they get the last
    // argument 1, the square grids 0.
    SetGrid(&l, kNups[g], kGrid[g][0], kGrid[g][1], g % 2 == 1 ? 1 : 0);
    l.landscape = static_cast<DWORD>(pick(0, 1));
    l.mirror = static_cast<BYTE>(pick(0, 3));
    l.binding = static_cast<DWORD>(pick(0, 2));
    l.placement = static_cast<DWORD>(pick(0, 4));
    l.placementAmounts[0] = static_cast<WORD>(pick(0, 400));
    l.placementAmounts[1] = static_cast<WORD>(pick(0, 400));
    l.setting1283 = static_cast<DWORD>(pick(0, 1));
    l.scalingOn = static_cast<DWORD>(pick(0, 1));
    l.scale = static_cast<WORD>(pick(25, 400));
    l.nupOrder = static_cast<DWORD>(pick(0, 6));
    l.cellOrder = static_cast<DWORD>(pick(0, 4));
    l.shiftMode = static_cast<DWORD>(pick(0, 2));
    l.shiftX = static_cast<SHORT>(pick(-300, 300));
    l.shiftY = static_cast<SHORT>(pick(-300, 300));
    l.mediaSource = static_cast<SHORT>(pick(1, 4));
    // The cell is drawn from the full 0 to 31 whatever the grid, as the call accepts cells beyond
    // the layout's page count.
    const INT cell = pick(0, 31), side = pick(0, 1);
    auto pdev = RecordWith(l);
    pdev->jobSettings.manualDuplex = static_cast<DWORD>(pick(0, 1));
    ImpMatrix m{};
    if (IMP_PageCtm(&m, &l, cell, side, pdev.get()) != 0) {
      ++refused;
      continue;
    }
    for (FLOAT v : m.m) ASSERT_TRUE(std::isfinite(v)) << "round " << round;
  }
  // Both outcomes must occur, otherwise the test could pass with every layout refused or without
  // trying a bad one.
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 2000);
}

}  // namespace
