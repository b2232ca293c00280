// The engine simulation hands drivers objects that behave as the engine's:
// brushes realize once through the driver, paths and clips enumerate in order
// and direction, fonts are real faces, bitmaps hold real pixels.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <winddi.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace pt = platform::testing;

namespace {

// Compares the number of live engine objects before and after each test, so a test using this
// fixture must delete every engine object it builds, including on its happy path's last line.
// Tests that create nothing in the engine can do without it, as the character set test at the end
// does.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline_ = pt::LiveEngineObjectCount();
    // Throws away calls logged before this test, so a test that reads the log, such as the bitmap
    // one expecting exactly two entries, sees only its own.
    pt::TakeEngineCalls();
  }
  // This also runs after a fatal ASSERT has left the test body early. Cleanup skipped that way
  // shows up here as a second failure, so look at the first failure before hunting a leak.
  void TearDown() override { EXPECT_EQ(pt::LiveEngineObjectCount(), baseline_) << "an engine object leaked"; }
  std::size_t baseline_ = 0;
};

// The realize callbacks are plain functions with no context of their own, so they count through
// this global. Each check sets it to zero first, after building the brush.
int g_realizeCalls = 0;
// Plays the driver's part in realizing a brush. It stores the hatch number and the first pattern
// byte in the realization, which lets the test prove from the returned memory that both arguments
// reached the driver.
BOOL APIENTRY RealizeIntoEightBytes(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ*,
                                    ULONG hatch) {
  ++g_realizeCalls;
  auto* bytes = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, 8));
  if (bytes == nullptr || pattern == nullptr) return FALSE;
  bytes[0] = static_cast<BYTE>(hatch);
  bytes[1] = static_cast<BYTE*>(pattern->pvScan0)[0];
  return TRUE;
}
// Counts the request but allocates nothing, so the brush is left without a realization.
BOOL APIENTRY RefuseToRealize(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  ++g_realizeCalls;
  return FALSE;
}

TEST_F(EngineTest, PatternBrushIsRealizedOnceByTheDriver) {
  HBITMAP pattern = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(pattern, nullptr);
  pt::FillBitmap(pattern, {{0x5A}});
  pt::BrushSpec spec;
  spec.hatch = 7;
  spec.pattern = pattern;
  spec.realize = RealizeIntoEightBytes;
  BRUSHOBJ* brush = pt::BuildBrush(spec);
  // The all-ones colour marks a brush that is not solid, which tells a driver to ask for a
  // realization instead of using the colour.
  EXPECT_EQ(brush->iSolidColor, 0xFFFFFFFFu);
  // Building the brush must not call the driver; the realization is made on the first request.
  EXPECT_EQ(brush->pvRbrush, nullptr);

  g_realizeCalls = 0;
  auto* first = static_cast<BYTE*>(BRUSHOBJ_pvGetRbrush(brush));
  ASSERT_NE(first, nullptr);
  // The second request must return the same memory without another callback, so the count stays at
  // 1.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), first);
  EXPECT_EQ(g_realizeCalls, 1);
  EXPECT_EQ(first[0], 7);
  EXPECT_EQ(first[1], 0x5A);
  EXPECT_EQ(brush->pvRbrush, first);
  pt::DeleteBrush(brush);

  // A refused realization yields no brush and is asked again next time.
  spec.realize = RefuseToRealize;
  brush = pt::BuildBrush(spec);
  g_realizeCalls = 0;
  // A null result is not remembered: two requests give two callbacks, hence the count of 2 below.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), nullptr);
  EXPECT_EQ(g_realizeCalls, 2);
  pt::DeleteBrush(brush);

  // A solid brush needs no realization and reports its colour.
  pt::BrushSpec solid;
  solid.solidColor = 0x00112233;
  solid.rgb = 0x00332211;
  solid.realize = RealizeIntoEightBytes;
  brush = pt::BuildBrush(solid);
  g_realizeCalls = 0;
  // Null is the right answer here and is no refusal: the callback is set on the brush, yet the
  // count of 0 shows it was not asked.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), nullptr);
  EXPECT_EQ(g_realizeCalls, 0);
  // The two colours hold the same bytes in opposite order, so this shows that the brush colour
  // comes from rgb and not from solidColor.
  EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(brush), 0x00332211u);
  pt::DeleteBrush(brush);
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(pattern)));
}

TEST_F(EngineTest, PathEnumeratesItsBatchesInOrderWithTheirFlags) {
  using pt::ToFix;
  // The first batch opens a figure and leaves it unfinished, the second ends and closes it, and
  // the third is a complete figure made of one Bezier. This covers a figure that spans batches as
  // well as one that fits in a single batch.
  const std::vector<pt::PathBatch> batches = {
      {PD_BEGINSUBPATH | PD_RESETSTYLE, {{ToFix(0), ToFix(0)}, {ToFix(10), ToFix(0)}}},
      {PD_ENDSUBPATH | PD_CLOSEFIGURE, {{ToFix(10), ToFix(10)}}},
      {PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS,
       {{ToFix(20), ToFix(20)}, {ToFix(25), ToFix(-5)}, {ToFix(30), ToFix(40)}, {ToFix(35), ToFix(20)}}},
  };
  PATHOBJ* path = pt::BuildPath(batches);
  EXPECT_TRUE(path->fl & PO_BEZIERS);
  EXPECT_EQ(path->cCurves, 4u);  // two lines, the closing line, one Bezier
  // The second pass proves that PATHOBJ_vEnumStart rewinds a path that has already been read to
  // its end.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    PATHOBJ_vEnumStart(path);
    PATHDATA pd{};
    for (std::size_t i = 0; i < batches.size(); ++i) {
      const BOOL more = PATHOBJ_bEnum(path, &pd);
      // The return value says whether more batches follow, not whether this call delivered one.
      // Three batches give TRUE, TRUE, FALSE, so a caller must use the data before it tests the
      // result.
      EXPECT_EQ(more, i + 1 < batches.size() ? TRUE : FALSE);
      EXPECT_EQ(pd.flags, batches[i].flags);
      ASSERT_EQ(pd.count, batches[i].points.size());
      for (ULONG p = 0; p < pd.count; ++p) {
        EXPECT_EQ(pd.pptfx[p].x, batches[i].points[p].x);
        EXPECT_EQ(pd.pptfx[p].y, batches[i].points[p].y);
      }
    }
    // Asking again after the last batch yields an empty one, with no old points left in the count.
    EXPECT_FALSE(PATHOBJ_bEnum(path, &pd));
    EXPECT_EQ(pd.count, 0u);
  }
  RECTFX bounds;
  PATHOBJ_vGetBounds(path, &bounds);
  EXPECT_EQ(bounds.xLeft, 0);
  // The top of -5 and the bottom of 40 belong to the two inner Bezier control points, which the
  // curve itself does not reach. The bounds therefore enclose the control points, not the tight
  // outline.
  EXPECT_EQ(bounds.yTop, ToFix(-5));
  EXPECT_EQ(bounds.xRight, ToFix(35));
  EXPECT_EQ(bounds.yBottom, ToFix(40));
  EngDeletePath(path);
}

TEST_F(EngineTest, ComplexClipEnumeratesInTheRequestedDirection) {
  // A 2 x 2 grid of rectangles given in a shuffled order.
  const RECTL a{0, 0, 10, 10}, b{10, 0, 20, 10}, c{0, 10, 10, 20}, d{10, 10, 20, 20};
  // The order d, a, c, b matters: it matches none of the four directed orders, and CD_ANY is
  // expected to return it unchanged.
  CLIPOBJ* clip = pt::BuildComplexClip({d, a, c, b});
  EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip->rclBounds.right, 20);
  // Pairs a direction with the order it must produce. The vertical part picks the row and the
  // horizontal part the order within it, so CD_RIGHTUP takes the bottom row first, left to right:
  // c, d, a, b.
  struct Case {
    ULONG direction;
    std::vector<RECTL> order;
  } cases[] = {
      {CD_RIGHTDOWN, {a, b, c, d}}, {CD_LEFTDOWN, {b, a, d, c}}, {CD_RIGHTUP, {c, d, a, b}},
      {CD_LEFTUP, {d, c, b, a}},    {CD_ANY, {d, a, c, b}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction);
    // The limit of 10 is above the real number, so the exact count of 4 comes back. Each start
    // also rewinds the clip for the next direction.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, k.direction, 10), 4u);
    // A buffer of three rectangles takes two calls.
    struct {
      // Same layout as ENUMRECTS, a count followed by rectangles, but with room for three.
      ULONG c;
      RECTL arcl[3];
    } buffer;
    std::vector<RECTL> seen;
    BOOL more;
    int calls = 0;
    do {
      // The byte size decides how many rectangles fit: the first call returns three and TRUE, the
      // second the remaining one and FALSE.
      more = CLIPOBJ_bEnum(clip, sizeof buffer, reinterpret_cast<ULONG*>(&buffer));
      // The rectangles are collected before the loop tests the result, because the last batch
      // arrives together with FALSE.
      for (ULONG i = 0; i < buffer.c; ++i) seen.push_back(buffer.arcl[i]);
      // The cap of ten calls in the loop condition keeps an enumeration that never ends from
      // hanging the test.
      ++calls;
    } while (more && calls < 10);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(seen[i].left, k.order[i].left) << i;
      EXPECT_EQ(seen[i].top, k.order[i].top) << i;
    }
  }
  // Four rectangles exceed the limit of 3, so the all-ones value is returned instead of a count.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_ANY, 3), 0xFFFFFFFFu);

  // The path is a separate object that the caller must delete, apart from the clip. It holds one
  // closed figure of four points for each rectangle.
  PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
  ASSERT_NE(outline, nullptr);
  PATHOBJ_vEnumStart(outline);
  PATHDATA pd;
  int figures = 0;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(outline, &pd);
    EXPECT_EQ(pd.count, 4u);
    EXPECT_TRUE(pd.flags & PD_CLOSEFIGURE);
    ++figures;
  } while (more);
  EXPECT_EQ(figures, 4);
  EngDeletePath(outline);
  EngDeleteClip(clip);

  // A simple rectangular clip can be enumerated too and gives exactly one rectangle, so the single
  // slot in ENUMRECTS is enough and the first call already reports that nothing follows.
  CLIPOBJ* rect = pt::BuildRectClip(RECTL{5, 6, 7, 8});
  EXPECT_EQ(CLIPOBJ_cEnumStart(rect, TRUE, CT_RECTANGLES, CD_ANY, 100), 1u);
  ENUMRECTS one;
  EXPECT_FALSE(CLIPOBJ_bEnum(rect, sizeof one, reinterpret_cast<ULONG*>(&one)));
  EXPECT_EQ(one.c, 1u);
  EXPECT_EQ(one.arcl[0].bottom, 8);
  EngDeleteClip(rect);
}

TEST_F(EngineTest, TrueTypeFontsAreRealFaces) {
  // The font file is read separately so that the bytes the engine hands out can be compared with
  // it in full.
  std::ifstream in(pt::DejaVuSansPath(), std::ios::binary);
  ASSERT_TRUE(in) << "fonts-dejavu-core is not installed";
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  pt::FontSpec spec;
  spec.path = pt::DejaVuSansPath();
  spec.emHeight = 100;
  FONTOBJ* font = pt::BuildFont(spec);
  ASSERT_NE(font, nullptr);
  ULONG size = 0;
  const void* bytes = FONTOBJ_pvTrueTypeFontFile(font, &size);
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(size, file.size());
  EXPECT_EQ(std::memcmp(bytes, file.data(), size), 0);

  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  ASSERT_NE(ifi, nullptr);
  // dpwszFamilyName is an offset in bytes from the start of the structure, so the pointer must be
  // cast to BYTE before the addition.
  const auto* family =
      reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
  EXPECT_EQ(std::u16string(family), u"DejaVu Sans");
  EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
  EXPECT_EQ(ifi->fsSelection & FM_SEL_REGULAR, FM_SEL_REGULAR);

  // An 'I' is a filled bar: tall, narrow, ink on every row.
  HGLYPH glyph = pt::GlyphOf(font, U'I');
  ASSERT_NE(glyph, 0u);
  GLYPHDATA* data = nullptr;
  // One glyph is asked for as a bitmap. The returned data is not freed here, and its bits are read
  // again in the string checks, so the font must stay alive until then.
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<void**>(&data)), 1u);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->hg, glyph);
  EXPECT_GT(data->fxD, 0);
  const GLYPHBITS* bits = data->gdf.pgb;
  EXPECT_GT(bits->sizlBitmap.cy, 50);
  EXPECT_LT(bits->sizlBitmap.cx, bits->sizlBitmap.cy);
  EXPECT_LT(bits->ptlOrigin.y, 0);  // above the baseline
  // Glyph rows are padded to whole bytes only, not to four as in engine bitmaps: a width of 10
  // gives (10 + 7) / 8 = 2 bytes.
  const std::size_t stride = (bits->sizlBitmap.cx + 7) / 8;
  // Testing the first byte of a row is enough because the bar of an 'I' starts within the first
  // eight columns of its bitmap.
  for (LONG y = 0; y < bits->sizlBitmap.cy; ++y) EXPECT_NE(bits->aj[y * stride], 0) << y;

  // The glyph set maps the euro sign to the face's glyph.
  const FD_GLYPHSET* set = FONTOBJ_pfdg(font);
  ASSERT_NE(set, nullptr);
  bool found = false;
  // Each run covers the characters from wcLow up to, but not including, wcLow + cGlyphs, and phg
  // is indexed by the distance from wcLow.
  for (ULONG r = 0; r < set->cRuns; ++r) {
    const WCRUN& run = set->awcrun[r];
    if (run.wcLow <= 0x20AC && 0x20AC < run.wcLow + run.cGlyphs) {
      EXPECT_EQ(run.phg[0x20AC - run.wcLow], pt::GlyphOf(font, U'\u20AC'));
      found = true;
    }
  }
  EXPECT_TRUE(found);

  // A string enumerates its glyphs with positions, and bitmaps when asked.
  pt::StringSpec text;
  text.glyphs = {{glyph, {100, 200}}, {pt::GlyphOf(font, U'x'), {130, 200}}};
  text.text = u"Ix";
  text.font = font;
  STROBJ* string = pt::BuildString(text);
  EXPECT_EQ(STROBJ_dwGetCodePage(string), 1252u);
  ULONG count = 0;
  GLYPHPOS* pos = nullptr;
  STROBJ_vEnumStart(string);
  // FALSE means that nothing follows, not that the call failed: both glyphs arrive in this one
  // batch.
  EXPECT_FALSE(STROBJ_bEnumPositionsOnly(string, &count, &pos));
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(pos[1].ptl.x, 130);
  // Enumerating positions only leaves the glyph data pointer null, so a driver must not follow it
  // in this mode.
  EXPECT_EQ(pos[0].pgdf, nullptr);
  // The first enumeration has used up the string, so it is rewound before asking again with
  // bitmaps.
  STROBJ_vEnumStart(string);
  EXPECT_FALSE(STROBJ_bEnum(string, &count, &pos));
  ASSERT_NE(pos[0].pgdf, nullptr);
  EXPECT_EQ(pos[0].pgdf->pgb->sizlBitmap.cy, bits->sizlBitmap.cy);
  // The string refers to the font, so it is deleted first.
  pt::DeleteString(string);
  pt::DeleteFont(font);
}

TEST_F(EngineTest, BitmapsHoldPixelsAndDrawingFallbacksAreLogged) {
  // Without BMF_TOPDOWN the bitmap is bottom-up. The pair differs only in this flag, so the checks
  // below isolate its effect on lDelta and pvScan0.
  HBITMAP up = EngCreateBitmap(SIZEL{3, 2}, 0, BMF_24BPP, 0, nullptr);
  HBITMAP down = EngCreateBitmap(SIZEL{3, 2}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(up, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(up));
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->iType, STYPE_BITMAP);
  EXPECT_EQ(so->cjBits, 24u);  // rows of 9 bytes padded to 12
  EXPECT_EQ(so->lDelta, -12);  // bottom-up: the first scan line is the last in memory
  EXPECT_EQ(static_cast<BYTE*>(so->pvScan0), static_cast<BYTE*>(so->pvBits) + 12);
  SURFOBJ* td = EngLockSurface(reinterpret_cast<HSURF>(down));
  EXPECT_EQ(td->lDelta, 12);
  EXPECT_EQ(td->pvScan0, td->pvBits);

  pt::BrushSpec solid;
  solid.solidColor = 0x00A0B0C0;
  BRUSHOBJ* brush = pt::BuildBrush(solid);
  // Right and bottom are exclusive, so in a 3 x 2 bitmap this covers just pixels 1 and 2 of the
  // second row.
  RECTL r{1, 1, 3, 2};
  EXPECT_TRUE(
      EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush, nullptr, 0xF0F0));
  // Stepping by lDelta moves one row down the image for either orientation; here it is negative
  // and moves back in memory.
  const BYTE* row1 = static_cast<BYTE*>(so->pvScan0) + so->lDelta;
  // Pixel 0 lies left of the rectangle and must stay blank. Pixel 1 starts at byte 3 and holds the
  // colour low byte first, so 0xA0B0C0 is stored as C0, B0, A0.
  EXPECT_EQ(row1[0], 0);
  EXPECT_EQ(row1[3], 0xC0);
  EXPECT_EQ(row1[5], 0xA0);
  POINTL origin{0, 0};
  EXPECT_TRUE(EngCopyBits(td, so, nullptr, nullptr, &r, &origin));
  EXPECT_EQ(static_cast<BYTE*>(td->pvScan0)[12 + 3], 0);  // copied from (0,0), which is blank
  // A copy is logged as an EngBitBlt with the source copy operation 0xCCCC and the word "source",
  // so two different calls give two entries of the same form.
  const std::vector<std::string> calls = pt::TakeEngineCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "EngBitBlt rop4=0xF0F0 dest=(1,1)-(3,2)");
  EXPECT_EQ(calls[1], "EngBitBlt rop4=0xCCCC dest=(1,1)-(3,2) source");

  // The refused deletion must leave the bitmap usable: the same handle is unlocked and then
  // deleted successfully below.
  EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(up)));  // still locked
  EngUnlockSurface(so);
  EngUnlockSurface(td);
  pt::DeleteBrush(brush);
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(up)));
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(down)));
  // A second deletion of the same handle must fail and not touch anything else.
  EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(down)));

  // The device handles are arbitrary non-null values which this test only passes on and compares,
  // never follows.
  HSURF device = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x10), SIZEL{4960, 7016}, BMF_24BPP);
  ASSERT_NE(device, nullptr);
  HDEV hdev = reinterpret_cast<HDEV>(0x20);
  // An association with flags the engine does not accept fails, and must leave the surface free
  // for the valid one that follows.
  EXPECT_FALSE(EngAssociateSurface(device, hdev, 0x80000000));
  EXPECT_TRUE(EngAssociateSurface(device, hdev, 0x24EB));
  SURFOBJ* dso = EngLockSurface(device);
  EXPECT_EQ(dso->iType, STYPE_DEVICE);
  EXPECT_EQ(dso->hdev, hdev);
  EXPECT_EQ(dso->sizlBitmap.cy, 7016);
  EngUnlockSurface(dso);
  EXPECT_TRUE(EngDeleteSurface(device));
}

TEST_F(EngineTest, TranslationsAndTransformsMapValues) {
  // The first list is the source palette and the second holds the translated colour for each
  // index, so index 0 becomes white and index 1 black.
  XLATEOBJ* xlate = pt::BuildTableXlate({0x000000, 0xFFFFFF}, {0x00FFFFFF, 0x00000000});
  EXPECT_EQ(XLATEOBJ_iXlate(xlate, 0), 0x00FFFFFFu);
  EXPECT_EQ(XLATEOBJ_iXlate(xlate, 1), 0u);
  ULONG palette[4] = {};
  // Room for four entries is offered, but the result is the palette's real size of 2.
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, 4, palette), 2u);
  EXPECT_EQ(palette[1], 0xFFFFFFu);
  ASSERT_NE(XLATEOBJ_piVector(xlate), nullptr);
  pt::DeleteXlate(xlate);
  XLATEOBJ* trivial = pt::BuildTrivialXlate();
  EXPECT_EQ(XLATEOBJ_iXlate(trivial, 0x123456), 0x123456u);
  pt::DeleteXlate(trivial);

  // Gives a matrix and the class the engine must report for it, from identity through offset and
  // scale to general, here a quarter turn.
  struct Case {
    XFORML m;
    ULONG kind;
  } cases[] = {
      {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
      {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
      {{2, 0, 0, 3, 0, 0}, GX_SCALE},
      {{0, 1, -1, 0, 0, 0}, GX_GENERAL},
  };
  for (const Case& c : cases) {
    XFORMOBJ* xo = pt::BuildXform(c.m);
    XFORML out;
    EXPECT_EQ(XFORMOBJ_iGetXform(xo, &out), c.kind);
    // In the general case eM12 is 1 and eM21 is -1, so a transposed matrix would be caught here.
    EXPECT_EQ(out.eM21, c.m.eM21);
    pt::DeleteXform(xo);
  }
  XFORMOBJ* xo = pt::BuildXform({2, 0, 0, 3, 10, 20});
  POINTL in[1] = {{1, 1}}, out[1];
  // Scaling comes before the offset: x = 2 * 1 + 10 = 12 and y = 3 * 1 + 20 = 23.
  EXPECT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOL, 1, in, out));
  EXPECT_EQ(out[0].x, 12);
  EXPECT_EQ(out[0].y, 23);
  // The same mapping with the result in 28.4 fixed point, so 12 becomes 192.
  EXPECT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, in, out));
  EXPECT_EQ(out[0].x, 12 * 16);
  POINTL back[1];
  EXPECT_TRUE(XFORMOBJ_bApplyXform(xo, XF_INV_LTOL, 1, out, back));
  // The inverse reads its input as plain integers, although out still holds fixed-point values. So
  // x is (192 - 10) / 2 = 91, not the original 1.
  EXPECT_EQ(back[0].x, (12 * 16 - 10) / 2);
  pt::DeleteXform(xo);
}

TEST_F(EngineTest, ServicesAllocateLockAndDivide) {
  auto* zeroed = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x74736574));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(zeroed[i], 0);
  EngFreeMem(zeroed);
  // A request for zero bytes yields null, not an empty block.
  EXPECT_EQ(EngAllocMem(0, 0, 0), nullptr);
  void* user = EngAllocUserMem(16, 0);
  ASSERT_NE(user, nullptr);
  EngFreeUserMem(user);

  HSEMAPHORE sem = EngCreateSemaphore();
  ASSERT_NE(sem, nullptr);
  EngAcquireSemaphore(sem);
  EngAcquireSemaphore(sem);  // the engine's semaphores are re-entrant
  EngReleaseSemaphore(sem);
  EngReleaseSemaphore(sem);
  EngDeleteSemaphore(sem);

  struct {
    // The quotient is rounded to the nearest integer, with halves going away from zero: 10 * 3 / 4
    // = 7.5 gives 8, and -10 * 1 / 4 = -2.5 gives -3. Truncation would give 7 and -2.
    INT a, b, c, expected;
  } cases[] = {{10, 3, 4, 8}, {10, 1, 4, 3}, {-10, 1, 4, -3}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 0, 3, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(EngMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;

  EXPECT_FALSE(EngCheckAbort(nullptr));
  pt::SetEngineJobAborted(true);
  EXPECT_TRUE(EngCheckAbort(nullptr));
  // The abort state outlives this test unless it is cleared, and would then be seen by later ones.
  pt::SetEngineJobAborted(false);
}

// A handle kept after its object died never names a later object, even one
// that took the same memory: the engine's palettes, surfaces and semaphores
// and GDI's objects and device contexts, each made, deleted and made again
// many times over.
TEST_F(EngineTest, HandlesOfDeletedObjectsNeverNameLaterOnes) {
  ULONG colours[2] = {0, 0xFFFFFF};
  HPALETTE firstPalette = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
  ASSERT_NE(firstPalette, nullptr);
  ASSERT_TRUE(EngDeletePalette(firstPalette));
  HSURF firstSurface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  ASSERT_NE(firstSurface, nullptr);
  ASSERT_TRUE(EngDeleteSurface(firstSurface));
  HGDIOBJ firstBrush = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_NE(firstBrush, nullptr);
  ASSERT_TRUE(DeleteObject(firstBrush));
  HDC firstDc = CreateCompatibleDC(nullptr);
  ASSERT_NE(firstDc, nullptr);
  ASSERT_TRUE(DeleteDC(firstDc));
  // Taken once the first four objects are gone, so it is the level each round must return to.
  const std::size_t objects = pt::LiveEngineObjectCount();
  for (int round = 0; round < 50; ++round) {
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
    HSURF surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    HGDIOBJ brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC dc = CreateCompatibleDC(nullptr);
    // These checks are fatal because the stale handles are deleted just below: if one equalled a
    // new handle, that deletion would destroy the object just made and blur the cause.
    ASSERT_NE(palette, firstPalette) << round;
    ASSERT_NE(surface, firstSurface) << round;
    ASSERT_NE(brush, firstBrush) << round;
    ASSERT_NE(dc, firstDc) << round;
    EXPECT_FALSE(EngDeletePalette(firstPalette));
    EXPECT_FALSE(EngDeleteSurface(firstSurface));
    EXPECT_EQ(EngLockSurface(firstSurface), nullptr);
    EXPECT_FALSE(DeleteObject(firstBrush));
    EXPECT_FALSE(DeleteDC(firstDc));
    // Four objects are alive but the count rises by only two, for the palette and the surface. The
    // brush and the device context are not in it, so the fixture's leak check does not cover them.
    // It also shows that the refused deletions removed nothing.
    EXPECT_EQ(pt::LiveEngineObjectCount(), objects + 2);
    EXPECT_TRUE(EngDeletePalette(palette));
    EXPECT_TRUE(EngDeleteSurface(surface));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteDC(dc));
  }
  EXPECT_EQ(pt::LiveEngineObjectCount(), objects);
}

// Finds the glyph handle of a Unicode character in a glyph set; -1 when absent.
long long HandleOf(const FD_GLYPHSET* set, WCHAR c) {
  for (ULONG r = 0; r < set->cRuns; ++r) {
    const WCRUN& run = set->awcrun[r];
    if (c >= run.wcLow && c < run.wcLow + run.cGlyphs) return run.phg[c - run.wcLow];
  }
  return -1;
}

TEST_F(EngineTest, ComputedGlyphSetMapsUnicodeToTheCodePageBytes) {
  // Asks for all 256 bytes of the page. Each glyph handle is the byte itself, which is why the
  // checks below compare handles with code page values.
  FD_GLYPHSET* set = EngComputeGlyphSet(1252, 0, 256);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(HandleOf(set, 0x20AC), 0x80);  // the euro sign
  EXPECT_EQ(HandleOf(set, u'A'), 0x41);
  EXPECT_EQ(HandleOf(set, 0x00E9), 0xE9);
  EXPECT_EQ(HandleOf(set, 0x0153), 0x9C);
  EXPECT_EQ(HandleOf(set, 0x3042), -1);
  // Runs ascend without overlap, count every glyph once and point inside the block.
  ULONG total = 0;
  const auto* begin = reinterpret_cast<const BYTE*>(set);
  for (ULONG r = 0; r < set->cRuns; ++r) {
    const WCRUN& run = set->awcrun[r];
    if (r > 0) {
      // The right-hand side is the last character of the previous run: a run from 0x41 with 26
      // glyphs ends at 0x5A, so the next may start at 0x5B at the earliest.
      EXPECT_GT(run.wcLow, set->awcrun[r - 1].wcLow + set->awcrun[r - 1].cGlyphs - 1);
    }
    const auto* handles = reinterpret_cast<const BYTE*>(run.phg);
    EXPECT_GE(handles, begin);
    // The handle arrays must lie within the cjThis bytes of the set, which is what lets a single
    // EngFreeMem release everything.
    EXPECT_LE(handles + run.cGlyphs * sizeof(HGLYPH), begin + set->cjThis);
    total += run.cGlyphs;
  }
  EXPECT_EQ(total, set->cGlyphsSupported);
  EXPECT_GE(total, 250u);
  EngFreeMem(set);

  // Page 0 is the ANSI code page; in a double-byte page the lead bytes stand
  // for no glyph of their own.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  // Starts at byte 0x80 and takes 0x80 of them, which is the upper half of the page, 0x80 to 0xFF.
  set = EngComputeGlyphSet(0, 0x80, 0x80);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(HandleOf(set, 0xFF71), 0xB1);  // half-width katakana A
  EXPECT_EQ(HandleOf(set, 0x20AC), -1);
  for (ULONG r = 0; r < set->cRuns; ++r) {
    for (USHORT i = 0; i < set->awcrun[r].cGlyphs; ++i)
      EXPECT_FALSE(IsDBCSLeadByteEx(932, set->awcrun[r].phg[i]));
  }
  EngFreeMem(set);
  // The ANSI code page is shared state. The conversion test below expects 1252 on entry, so it is
  // put back here.
  ASSERT_TRUE(pt::SetAnsiCodePage(1252));

  // The refused requests are a negative start, an empty range, a range running past the last byte
  // (200 + 100 = 300, over 256), a start beyond it, and an unknown page.
  struct {
    INT codePage, first, count;
  } refused[] = {{1252, -1, 10}, {1252, 0, 0}, {1252, 200, 100}, {1252, 256, 1}, {12345, 0, 256}};
  for (const auto& c : refused)
    EXPECT_EQ(EngComputeGlyphSet(c.codePage, c.first, c.count), nullptr) << c.codePage << " " << c.first;
}

TEST_F(EngineTest, TextConversionsFollowTheAnsiCodePageAndCutWholeCharacters) {
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(ansi, 1252);
  EXPECT_EQ(oem, 437);

  char latin[] = "caf\xE9 \x80";
  WCHAR wide[16] = {};
  // Starts with a value that no conversion here produces, so a call that failed to report its
  // length would be noticed.
  ULONG bytes = 99;
  // Sizes are in bytes on both sides and the terminator is not included: six input bytes become
  // six wide characters, or 12 bytes.
  EngMultiByteToUnicodeN(wide, sizeof wide, &bytes, latin, 6);
  EXPECT_EQ(bytes, 12u);
  EXPECT_EQ(std::u16string(wide, 6), u"caf\u00E9 \u20AC");
  // A buffer of five bytes holds two characters.
  WCHAR small[4] = {0x1111, 0x1111, 0x1111, 0x1111};
  // Only whole characters are written, so of the five bytes four are used. The filler value in
  // small[2] proves that the odd byte was left alone.
  EngMultiByteToUnicodeN(small, 5, &bytes, latin, 6);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(small[1], u'a');
  EXPECT_EQ(small[2], 0x1111);

  WCHAR text[] = u"\u20ACx";
  char out[8] = {};
  // The input length of 4 is in bytes, that is two wide characters, and each becomes one byte in
  // page 1252.
  EngUnicodeToMultiByteN(out, sizeof out, &bytes, text, 4);
  EXPECT_EQ(bytes, 2u);
  EXPECT_EQ(std::string(out, 2), "\x80x");

  // In a double-byte page a character whose second byte does not fit is left out.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(ansi, 932);
  // Each of these two characters takes two bytes in page 932, so the full result needs four.
  WCHAR kana[] = u"\u3042\u3044";
  struct {
    // A room of 3 holds one whole character and leaves a byte unused, giving 2. A room of 1 holds
    // none, giving 0, and not half a character.
    ULONG room, expected;
  } cuts[] = {{8, 4}, {4, 4}, {3, 2}, {1, 0}};
  for (const auto& c : cuts) {
    char sjis[8] = {};
    EngUnicodeToMultiByteN(sjis, c.room, &bytes, kana, 4);
    EXPECT_EQ(bytes, c.expected) << c.room;
    if (c.expected >= 2) {
      EXPECT_EQ(std::string(sjis, 2), "\x82\xA0");
    }
  }
  char sjisText[] = "\x82\xA0\x82\xA2";
  EngMultiByteToUnicodeN(wide, sizeof wide, &bytes, sjisText, 4);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(std::u16string(wide, 2), kana);
  // Puts the shared code page back for the tests that follow.
  ASSERT_TRUE(pt::SetAnsiCodePage(1252));
}

// Every raster operation is computed bit by bit from pattern, source and
// destination; the mask picks the foreground or background operation and the
// clip limits where anything changes.
TEST_F(EngineTest, BitBltComputesFourOperandRasterOperations) {
  HBITMAP dest = EngCreateBitmap(SIZEL{4, 1}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
  HBITMAP source = EngCreateBitmap(SIZEL{4, 1}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
  HBITMAP mask = EngCreateBitmap(SIZEL{4, 1}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  HBITMAP pattern = EngCreateBitmap(SIZEL{2, 1}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
  // The last source pixel differs from the others, so a result that ignored the position within
  // the row would show.
  pt::FillBitmap(source, {{0x33, 0x33, 0x33, 0x34}});
  pt::FillBitmap(mask, {{0xA0}});  // 1 0 1 0
  pt::FillBitmap(pattern, {{0x10, 0x20}});
  SURFOBJ* d = EngLockSurface(reinterpret_cast<HSURF>(dest));
  SURFOBJ* s = EngLockSurface(reinterpret_cast<HSURF>(source));
  SURFOBJ* m = EngLockSurface(reinterpret_cast<HSURF>(mask));
  pt::BrushSpec solidSpec;
  solidSpec.solidColor = 0x55;
  BRUSHOBJ* solid = pt::BuildBrush(solidSpec);
  pt::BrushSpec patternSpec;
  patternSpec.pattern = pattern;
  BRUSHOBJ* tiled = pt::BuildBrush(patternSpec);
  // The table needs 0x35 entries because the highest source value used as an index is 0x34.
  std::vector<ULONG> table(0x35, 0);
  table[0x33] = 0x77;
  table[0x34] = 0x78;
  XLATEOBJ* xlate = pt::BuildTableXlate(std::vector<ULONG>(0x35, 0), table);
  // The two rectangles cover pixels 0 and 2 and leave 1 and 3 outside the clip.
  CLIPOBJ* split = pt::BuildComplexClip({{0, 0, 1, 1}, {2, 0, 3, 1}});

  // One operation with its operands and the four expected pixels, starting from a destination of
  // 0x0F. The low byte of rop4 applies where the mask is 1 and the high byte where it is 0: 0xAACC
  // copies the source at pixels 0 and 2 and keeps the destination at 1 and 3. 0xB8 takes
  // destination bits where the source bit is 1 and brush bits elsewhere, so 0x0F, 0x33 and 0x55
  // give 0x47.
  struct Case {
    const char* name;
    ROP4 rop4;
    bool withSource, withMask, withClip, withXlate;
    BRUSHOBJ* brush;
    std::vector<BYTE> expected;
  } cases[] = {
      {"source copy", 0xCCCC, true, false, false, false, nullptr, {0x33, 0x33, 0x33, 0x34}},
      {"source and", 0x8888, true, false, false, false, nullptr, {0x03, 0x03, 0x03, 0x04}},
      {"source paint", 0xEEEE, true, false, false, false, nullptr, {0x3F, 0x3F, 0x3F, 0x3F}},
      {"source invert", 0x6666, true, false, false, false, nullptr, {0x3C, 0x3C, 0x3C, 0x3B}},
      {"pattern invert", 0x5A5A, false, false, false, false, solid, {0x5A, 0x5A, 0x5A, 0x5A}},
      {"destination where source", 0xB8B8, true, false, false, false, solid, {0x47, 0x47, 0x47, 0x45}},
      {"destination invert", 0x5555, false, false, false, false, nullptr, {0xF0, 0xF0, 0xF0, 0xF0}},
      {"blackness", 0x0000, false, false, false, false, nullptr, {0x00, 0x00, 0x00, 0x00}},
      {"whiteness", 0xFFFF, false, false, false, false, nullptr, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"masked copy", 0xAACC, true, true, false, false, nullptr, {0x33, 0x0F, 0x33, 0x0F}},
      {"masked brush over source", 0xCCF0, true, true, false, false, solid, {0x55, 0x33, 0x55, 0x34}},
      {"clipped", 0xFFFF, false, false, true, false, nullptr, {0xFF, 0x0F, 0xFF, 0x0F}},
      {"tiled pattern", 0xF0F0, false, false, false, false, tiled, {0x20, 0x10, 0x20, 0x10}},
      {"translated source", 0xCCCC, true, false, false, true, nullptr, {0x77, 0x77, 0x77, 0x78}},
  };
  for (const Case& c : cases) {
    // Each case changes the destination, so it is refilled to keep the cases independent of their
    // order.
    pt::FillBitmap(dest, {{0x0F, 0x0F, 0x0F, 0x0F}});
    RECTL r{0, 0, 4, 1};
    POINTL zero{0, 0};
    // Moves the two-pixel pattern one to the right. Pixel 0 then takes pattern column 1, so the
    // row begins with 0x20 instead of 0x10; a zero origin could not show whether it is honoured.
    POINTL brushOrigin{1, 0};
    EXPECT_TRUE(EngBitBlt(d, c.withSource ? s : nullptr, c.withMask ? m : nullptr,
                          c.withClip ? split : nullptr, c.withXlate ? xlate : nullptr, &r,
                          c.withSource ? &zero : nullptr, c.withMask ? &zero : nullptr, c.brush, &brushOrigin,
                          c.rop4))
        << c.name;
    const auto* px = static_cast<const BYTE*>(d->pvScan0);
    EXPECT_EQ(std::vector<BYTE>(px, px + 4), c.expected) << c.name;
  }
  // An operation that needs an operand it was not given changes nothing and fails.
  RECTL r{0, 0, 4, 1};
  // 0xCC depends on the source and 0xF0 on the brush; both are null here.
  EXPECT_FALSE(
      EngBitBlt(d, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_FALSE(
      EngBitBlt(d, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
  pt::TakeEngineCalls();

  EngDeleteClip(split);
  pt::DeleteXlate(xlate);
  pt::DeleteBrush(solid);
  pt::DeleteBrush(tiled);
  // A locked surface cannot be deleted, so the locks are released before the loop. The tiled brush
  // that uses the pattern bitmap is already gone by then.
  EngUnlockSurface(d);
  EngUnlockSurface(s);
  EngUnlockSurface(m);
  for (HBITMAP b : {dest, source, mask, pattern}) EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(b)));
}

TEST_F(EngineTest, AFontSpecTransformIsTheFontObjectsTransform) {
  pt::FontSpec spec;
  spec.path = pt::DejaVuSansPath();
  spec.emHeight = 100;
  // Built before the transform is set on the same spec, so this font keeps the default scaling
  // while the next one gets the explicit matrix.
  FONTOBJ* scaled = pt::BuildFont(spec);
  spec.transform = XFORML{0.5f, 0.0f, 0.0f, -0.25f, 0.0f, 0.0f};
  FONTOBJ* given = pt::BuildFont(spec);
  ASSERT_NE(scaled, nullptr);
  ASSERT_NE(given, nullptr);
  POINTL in{2048, 2048};
  POINTL out{};
  // Without one, the em scale: 2048 units per em at 100 pixels.
  ASSERT_TRUE(XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(scaled), XF_LTOL, 1, &in, &out));
  // 2048 * 100 / 2048 = 100. Both axes come out positive, so the default does not flip y.
  EXPECT_EQ(out.x, 100);
  EXPECT_EQ(out.y, 100);
  ASSERT_TRUE(XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(given), XF_LTOFX, 1, &in, &out));
  // The given matrix replaces the em scale and is not combined with it: 2048 * 0.5 = 1024 and 2048
  // * -0.25 = -512, times 16 for fixed point. The em height of 100 plays no part.
  EXPECT_EQ(out.x, 1024 * 16);
  EXPECT_EQ(out.y, -512 * 16);
  pt::DeleteFont(scaled);
  pt::DeleteFont(given);
}

TEST(Charsets, TranslateCharsetInfoTiesSetsToCodePagesAndSignatureBits) {
  // Ties a character set to its code page and its single bit in the font signature. Every row is
  // looked up from all three sides, so each value must identify its row alone.
  struct Case {
    UINT charset;
    UINT codePage;
    DWORD csb;
  };
  const Case cases[] = {
      {ANSI_CHARSET, 1252, 1u << 0},      {EASTEUROPE_CHARSET, 1250, 1u << 1}, {RUSSIAN_CHARSET, 1251, 1u << 2},
      {GREEK_CHARSET, 1253, 1u << 3},     {THAI_CHARSET, 874, 1u << 16},       {SHIFTJIS_CHARSET, 932, 1u << 17},
      {GB2312_CHARSET, 936, 1u << 18},    {HANGUL_CHARSET, 949, 1u << 19},     {CHINESEBIG5_CHARSET, 950, 1u << 20},
      {SYMBOL_CHARSET, 42, 1u << 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    CHARSETINFO info{};
    // For a character set or code page the pointer argument carries the number itself and points
    // at nothing, hence the casts.
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(c.charset)), &info,
                                     TCI_SRCCHARSET));
    EXPECT_EQ(info.ciCharset, c.charset);
    EXPECT_EQ(info.ciACP, c.codePage);
    EXPECT_EQ(info.fs.fsCsb[0], c.csb);
    CHARSETINFO byPage{};
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(c.codePage)), &byPage,
                                     TCI_SRCCODEPAGE));
    EXPECT_EQ(byPage.ciCharset, c.charset);
    DWORD signature[2] = {c.csb, 0};
    CHARSETINFO bySignature{};
    // Only this form passes a real pointer, to the two code page words of a font signature.
    ASSERT_TRUE(TranslateCharsetInfo(signature, &bySignature, TCI_SRCFONTSIG));
    EXPECT_EQ(bySignature.ciCharset, c.charset);
  }
  // The default and OEM sets name no code page; nor do unknown values or forms.
  CHARSETINFO info{};
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(DEFAULT_CHARSET)), &info,
                                    TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(OEM_CHARSET)), &info,
                                    TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(437)), &info, TCI_SRCCODEPAGE));
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(0)), &info, 7));
  // In the signature form null is a missing pointer, whereas in the other forms the same bits
  // would be the value 0.
  EXPECT_FALSE(TranslateCharsetInfo(nullptr, &info, TCI_SRCFONTSIG));
  // The value 0 is ANSI_CHARSET, which is valid, so it is the null output that makes this call
  // fail.
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(0)), nullptr, TCI_SRCCHARSET));
}

}  // namespace
