// Brush and pen selection as the printer reads it: ROPs, solid colours,
// 1-bit and colour patterns, hatches and the watermark screen, decoded from
// the stream the selection writes.
#include <gtest/gtest.h>

#include <platform/testing_engine.h>

#include <string>
#include <vector>

#include "drawing_world.h"
#include "job/overlay_modes.h"
#include "output/output_channel.h"
#include "pclxl/xl_state_cache.h"
#include "xl_fixture.h"
#include "pclxl_decoder.h"
#include "vector/brushes.h"

namespace {

namespace pt = platform::testing;
using ByteList = std::vector<BYTE>;

// Checks what RAS_SelectBrush sends to the printer for a pen, a brush or both. Each test selects a
// brush on the device record, decodes the PCL XL written since the last look, and finds operators
// by name to compare their attributes. The selection simplifies where it can: patterns that come
// down to one colour go out as solid brushes, and those that paint nothing as a null brush.
// Because printer state is cached between selections, tests that need an operator repeated mark
// that state unknown first.
class BrushSelectTest : public drawing_world::DrawingWorld {
 protected:
  void SetUp() override {
    DrawingWorld::SetUp();
    // Annotation drawing keeps colours as they are, so the written colours
    // are the engine's.
    pdev->jobState.annotationMode = 1;
  }
};

TEST_F(BrushSelectTest, RopsForPensAndBrushes) {
  struct Case {
    INT target;
    ROP4 rop4;
    std::int64_t written;
  };
  // The written code is the ROP4's low byte, the foreground. A pen has no source to copy, so 0xCC
  // turns into the pattern copy 0xF0, whereas a brush keeps 0xCC and 0x66 unchanged.
  const Case cases[] = {
      {RAS_TARGET_PEN, 0xAAF0, 0xF0}, {RAS_TARGET_PEN, 0xCCCC, 0xF0}, {RAS_TARGET_PEN, 0xAAA0, 0xA0},
      {RAS_TARGET_BRUSH, 0xCCCC, 0xCC}, {RAS_TARGET_BRUSH, 0x6666, 0x66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop4);
    // The first two cases both end in 0xF0; without forgetting the cached state the second could
    // write no SetROP at all.
    XL_MarkStateUnknown(pdev.get());
    ASSERT_EQ(RAS_SelectBrush(pdev.get(), c.target, nullptr, nullptr, &c.rop4), 1);
    const pclxl::DecodeResult r = Written();
    const pclxl::Operator* rop = r.First("SetROP");
    ASSERT_NE(rop, nullptr);
    EXPECT_EQ(rop->At("ROP3").Integer(), c.written);
  }
}

TEST_F(BrushSelectTest, SolidColoursGoToThePenThenTheBrush) {
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BOTH, nullptr, Solid(0x00332211), nullptr), 1);
  const pclxl::DecodeResult r = Written();
  const pclxl::Operator* pen = r.First("SetPenSource");
  const pclxl::Operator* brush = r.First("SetBrushSource");
  ASSERT_NE(pen, nullptr);
  ASSERT_NE(brush, nullptr);
  // Offsets are positions in the stream, so this fixes the order of the two operators.
  EXPECT_LT(pen->offset, brush->offset);
  // The engine's bytes 11 22 33 go out reversed.
  EXPECT_EQ(brush->At("RGBColor").Bytes(), (ByteList{0x33, 0x22, 0x11}));
  EXPECT_EQ(r.First("SetColorSpace")->At("ColorSpace").Integer(), 2);
}

TEST_F(BrushSelectTest, MonoPatterns) {
  // Neighbouring rows are complements, so both palette entries are in use and the pattern cannot
  // be reduced by its bits alone.
  const std::vector<ByteList> stripes = {{0xAA}, {0x55}, {0xAA}, {0x55}, {0xAA}, {0x55}, {0xAA}, {0x55}};
  const std::vector<ByteList> ones(8, ByteList{0xFF});
  const ROP4 transparent = 0xAAF0;  // background R2_NOP
  // Transparent all-ones: nothing is painted.
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr,
                            Pattern(8, 8, BMF_1BPP, ones, pt::BuildTableXlate({0, 1}, {0x000000, 0xFFFFFF})),
                            &transparent),
            1);
  // One bits take the background, and a background of R2_NOP leaves the page as it is, so a
  // pattern of ones has nothing to draw.
  EXPECT_TRUE(Written().First("SetBrushSource")->Has("NullBrush"));
  // Opaque with equal colours: a solid brush.
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr,
                            Pattern(8, 8, BMF_1BPP, stripes, pt::BuildTableXlate({0, 1}, {0x0000FF, 0x0000FF})),
                            nullptr),
            1);
  pclxl::DecodeResult r = Written();
  // Both entries translate to the same colour, so no pattern needs to be downloaded, although the
  // bits differ.
  EXPECT_EQ(r.First("BeginRastPattern"), nullptr);
  EXPECT_EQ(r.First("SetBrushSource")->At("RGBColor").Bytes(), (ByteList{0, 0, 0xFF}));
  // Transparent ink that stays white is sent as 254; the background entry is white.
  const POINTL origin{0x12345, -2};
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, &origin,
                            Pattern(8, 8, BMF_1BPP, stripes, pt::BuildTableXlate({0, 1}, {0xFFFFFF, 0x000000})),
                            &transparent),
            1);
  r = Written();
  // In transparent mode the printer skips white pixels. Entry 0 is real white ink and would
  // vanish, so it is sent as 254; entry 1 is the background, black in the table, and is sent as
  // 255 precisely so that it is skipped.
  EXPECT_EQ(r.First("SetColorSpace")->At("PaletteData").Bytes(), (ByteList{254, 254, 254, 255, 255, 255}));
  EXPECT_EQ(r.First("SetSourceTxMode")->At("TxMode").Integer(), 1);
  const pclxl::Operator* begin = r.First("BeginRastPattern");
  ASSERT_NE(begin, nullptr);
  EXPECT_EQ(begin->At("ColorDepth").Integer(), 0);
  // Works out as 9600 / 1200 = 8, the pattern's own width.
  EXPECT_EQ(begin->At("DestinationSize").Integer(0), 8 * 600 * 2 / 1200);
  const pclxl::Value& placed = r.First("SetBrushSource")->At("PatternOrigin");
  // Origins go out as signed 16-bit values: 0x12345 keeps only its low half, while -2 survives
  // unchanged.
  EXPECT_EQ(placed.Integer(0), 0x2345);
  EXPECT_EQ(placed.Integer(1), -2);
}

TEST_F(BrushSelectTest, HatchesDrawInTheSecondEntryAtHalfScale) {
  BRUSHOBJ* hatch = Pattern(8, 8, BMF_1BPP, {}, pt::BuildTableXlate({0, 1}, {0xFFFFFF, 0x0000FF}), HS_CROSS);
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr, hatch, nullptr), 1);
  pclxl::DecodeResult r = Written();
  // The table's entries change places. Hatch bitmaps draw their lines with cleared bits, so index
  // 0 must hold the second entry, 0x0000FF, and index 1 the white ground.
  EXPECT_EQ(r.First("SetColorSpace")->At("PaletteData").Bytes(), (ByteList{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  const pclxl::Operator* begin = r.First("BeginRastPattern");
  ASSERT_NE(begin, nullptr);
  // The width is that of the built-in 16-pixel hatch, not of the 8 x 8 bitmap passed in; it is
  // then drawn 8 units wide.
  EXPECT_EQ(begin->At("SourceWidth").Integer(), 16);
  EXPECT_EQ(begin->At("DestinationSize").Integer(0), 8);
  const ByteList row7 = {0x00, 0x00, 0xFF, 0xFF};
  const pclxl::Operator* data = r.First("ReadRastPattern");
  ASSERT_NE(data, nullptr);
  // Rows are four bytes each, so row 7, the cross's horizontal line, starts at byte 28.
  EXPECT_EQ(ByteList(data->data.begin() + 28, data->data.begin() + 32), row7);
  // A 16 x 16 pattern keeps its size; with 348 = 0 the scale is that of 600.
  const std::vector<ByteList> checker(16, ByteList{0xF0, 0x0F});
  for (SHORT dpi : {SHORT{600}, SHORT{0}}) {
    SCOPED_TRACE(dpi);
    Set(348, static_cast<DWORD>(dpi));
    Rebind();
    // Keeps the second round from leaving out operators whose values match the first.
    XL_MarkStateUnknown(pdev.get());
    BRUSHOBJ* pattern = Pattern(16, 16, BMF_1BPP, checker, pt::BuildTableXlate({0, 1}, {0, 0xFFFFFF}));
    ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr, pattern, nullptr), 1);
    EXPECT_EQ(Written().First("BeginRastPattern")->At("DestinationSize").Integer(0), 16);
    EXPECT_EQ(RAS_GetPatternScale(pdev.get(), 0), 1);
  }
}

TEST_F(BrushSelectTest, ColourPatterns) {
  // A 148 x 148 24-bit pattern needs more than 16 bits of length.
  std::vector<ByteList> big(148, ByteList(148 * 3));
  for (std::size_t y = 0; y < big.size(); ++y) {
    // Each row starts 7 higher than the one above, so misplaced rows would change the data; the
    // first pixel is 0, 1, 2.
    for (std::size_t i = 0; i < big[y].size(); ++i) big[y][i] = static_cast<BYTE>(y * 7 + i);
  }
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr, Pattern(148, 148, BMF_24BPP, big, nullptr),
                            nullptr),
            1);
  pclxl::DecodeResult r = Written();
  const pclxl::Operator* data = r.First("ReadRastPattern");
  ASSERT_NE(data, nullptr);
  // 148 x 148 x 3 is 65,712 bytes, just past 65,535; a length cut to 16 bits would leave only 176.
  EXPECT_EQ(data->data.size(), 148u * 148u * 3u);
  // Rows are packed without filler, so the printer must be told not to expect the usual multiple
  // of four.
  EXPECT_EQ(data->At("PadBytesMultiple").Integer(), 1);
  // First and third bytes of each pixel exchanged.
  EXPECT_EQ(ByteList(data->data.begin(), data->data.begin() + 3), (ByteList{2, 1, 0}));
  EXPECT_EQ(r.First("BeginRastPattern")->At("ColorMapping").Integer(), 0);
  // An 8-bit pattern with five realized entries: a 768-byte palette, zero past
  // the fifteenth byte.
  std::vector<ByteList> indexed(4, ByteList{0, 1, 2, 3, 4, 0, 1, 2});
  XLATEOBJ* five = pt::BuildTableXlate({0, 1, 2, 3, 4}, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F});
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr, Pattern(8, 4, BMF_8BPP, indexed, five), nullptr),
            1);
  r = Written();
  const ByteList palette = r.First("SetColorSpace")->At("PaletteData").Bytes();
  // 256 entries of three bytes, whatever number the translation supplied.
  ASSERT_EQ(palette.size(), 768u);
  EXPECT_EQ(ByteList(palette.begin(), palette.begin() + 6), (ByteList{1, 2, 3, 4, 5, 6}));
  // The fifth and last supplied entry; the colour's high byte goes first.
  EXPECT_EQ(ByteList(palette.begin() + 12, palette.begin() + 15), (ByteList{0x0D, 0x0E, 0x0F}));
  // The unused entries must be cleared, since the printer is sent the whole palette.
  for (std::size_t i = 15; i < palette.size(); ++i) ASSERT_EQ(palette[i], 0) << i;
  EXPECT_EQ(r.First("BeginRastPattern")->At("ColorDepth").Integer(), 2);
  // One colour throughout: a solid brush.
  const std::vector<ByteList> flat(2, ByteList{9, 8, 7, 9, 8, 7});
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr, Pattern(2, 2, BMF_24BPP, flat, nullptr), nullptr),
            1);
  r = Written();
  EXPECT_EQ(r.First("BeginRastPattern"), nullptr);
  // The source bytes 9, 8, 7 are exchanged here just as in pattern data.
  EXPECT_EQ(r.First("SetBrushSource")->At("RGBColor").Bytes(), (ByteList{7, 8, 9}));
}

TEST_F(BrushSelectTest, AWatermarkOverlayPaintsTheScreenTwice) {
  // Undoes the fixture's annotation mode, so that the overlay's own colours are used.
  pdev->jobState.annotationMode = 0;
  pdev->jobState.watermarkMode = 1;
  pdev->jobSettings.watermarkUnclipped = 1;
  pdev->jobSettings.watermarkTreatment2 = 1;
  BRUSHOBJ* solid = Solid(0x00FFFFFF);
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), RAS_TARGET_BRUSH, nullptr, solid, nullptr), 1);
  pclxl::DecodeResult first = Written();
  // The negated target, cut to a byte, asks for the second pass over the same brush.
  ASSERT_EQ(RAS_SelectBrush(pdev.get(), static_cast<BYTE>(-RAS_TARGET_BRUSH), nullptr, solid, nullptr), 1);
  pclxl::DecodeResult second = Written();
  // 0xA0 ANDs the pattern with the page and 0xFA ORs it. Zero bits of the screen are first blacked
  // out and then filled with 10 20 30, giving exactly that colour; one bits AND with white and OR
  // with black, so the page shows through. Neither palette takes its colour from the white solid
  // brush. Swapping the passes or their palettes would break this.
  EXPECT_EQ(first.First("SetROP")->At("ROP3").Integer(), 0xA0);
  EXPECT_EQ(second.First("SetROP")->At("ROP3").Integer(), 0xFA);
  EXPECT_EQ(first.First("SetColorSpace")->At("PaletteData").Bytes(), (ByteList{0, 0, 0, 255, 255, 255}));
  // Setting 301 is 0xRRGGBB: the printer receives red, green, blue.
  EXPECT_EQ(second.First("SetColorSpace")->At("PaletteData").Bytes(), (ByteList{0x10, 0x20, 0x30, 0, 0, 0}));
  const pclxl::Operator* data = first.First("ReadRastPattern");
  ASSERT_NE(data, nullptr);
  // 0xBB clears columns 1 and 5, 0xEE columns 3 and 7, so the screen's dots are staggered between
  // these rows.
  EXPECT_EQ(data->data[0], 0xBB);
  EXPECT_EQ(data->data[8], 0xEE);
  EXPECT_EQ(first.First("BeginRastPattern")->At("SourceWidth").Integer(), 8);
  EXPECT_EQ(RJOB_GetWatermarkOverlayMode(pdev.get()), 1);
}

}  // namespace
