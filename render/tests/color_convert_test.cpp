// Conversion of text and graphics colours and of images and palettes: which
// steps the settings choose, their order, and the run of image blits.
#include <gtest/gtest.h>

#include <vector>

#include "color/color_detect.h"
#include "color_world.h"
#include "icc_test_conversions.h"
#include "model_db/model_queries.h"
#include "raster/image_queue.h"
#include "utilities.h"

namespace {

using color_world::ColorWorld;
using Pixels = std::vector<BYTE>;
namespace pt = platform::testing;

// Converts pixels and palettes through the colour module and compares the bytes with references
// made by calling the single steps directly. The object tests write numbered settings, build the
// colour object, then run detection and conversion; detection fills a cell that the conversion
// reads. The conversion leaves its chosen steps in a path word of the object, so path checks must
// follow the call they belong to. The image tests choose steps by writing the object's image flags
// themselves. The last test feeds blits to one queue, whose run record carries over from blit to
// blit.
class ObjectColorTest : public ColorWorld {
 protected:
  // Converts one object's pixels as the drawing code does: detection first.
  INT Convert(const Pixels& in, Pixels* out, INT kind) {
    BindSettings();
    const DWORD width = static_cast<DWORD>(in.size() / 3);
    EXPECT_EQ(CLR_DetectImageColor(&cell, &collector, pdev.get(), in.data(), width, 1, nullptr, 0, 4, 24), 0);
    // The 0xEE fill marks bytes the conversion leaves alone. A gray result writes one byte per
    // pixel, so the rest of the buffer still shows the fill.
    out->assign(in.size(), 0xEE);
    return CLR_ConvertObjectColors(object, &cell, pdev.get(), settings.data(), in.data(), out->data(), width, 1,
                                   kind, 1);
  }

  WORD PathFlags(INT kind) const { return kind == CLR_KIND_TEXT ? object->textPathFlags : object->graphicsPathFlags; }

  INT cell = 0;
  ColorCollector collector{};
};

const Pixels kGray = {90, 90, 90};
// Bytes run blue, green, red, so the 200 in the third byte is red.
const Pixels kRed = {0, 0, 200};

Pixels Matrix(const ColourAdjustMatrix* matrix, Pixels p) {
  ICM_ApplyAdjustMatrix(matrix, p.data(), p.data(), static_cast<DWORD>(p.size() / 3));
  return p;
}

TEST_F(ObjectColorTest, OverlayColoursAreKeptBitForBit) {
  SetMany({{270, 2}, {455, 3}, {1314, 0}, {273, 7}, {274, 40}, {286, 1}, {287, 0}, {288, 0}});
  ASSERT_EQ(Create(), 0);
  // Both steps must exist, or unchanged output in the overlay cases would prove nothing.
  ASSERT_NE(object->textMatrix, nullptr);
  ASSERT_NE(object->preset, nullptr);
  struct Overlay {
    LONG watermarkMode, annotationMode, unclipped, clipped;
    bool overlay;
  };
  // Annotation mode alone makes an overlay, and so does watermark mode with either watermark
  // setting. Both modes together with the settings off do not, nor do the settings without a mode.
  const Overlay overlays[] = {
      {0, 1, 0, 0, true}, {1, 0, 1, 0, true}, {1, 0, 0, 1, true}, {1, 1, 0, 0, false}, {0, 0, 1, 1, false}};
  for (const Overlay& o : overlays) {
    pdev->jobState.watermarkMode = o.watermarkMode;
    pdev->jobState.annotationMode = o.annotationMode;
    pdev->jobSettings.watermarkUnclipped = o.unclipped;
    pdev->jobSettings.watermarkClipped = o.clipped;
    for (const Pixels* in : {&kGray, &kRed}) {
      Pixels out;
      const INT result = Convert(*in, &out, CLR_KIND_TEXT);
      // The condition reads as (overlay or red) ? colour : gray. With 455 = 3 gray text normally
      // becomes one gray byte, so a colour answer for kGray shows that the overlay case wins.
      EXPECT_EQ(result, o.overlay || in == &kRed ? CLR_RESULT_COLOR : CLR_RESULT_GRAY);
      // Outside an overlay kGray gives one gray byte and leaves 0xEE in the other two, so it
      // cannot equal 90, 90, 90.
      EXPECT_EQ(out == *in, o.overlay);
      EXPECT_EQ(PathFlags(CLR_KIND_TEXT) == 0, o.overlay);
    }
  }
}

TEST_F(ObjectColorTest, TrueGrayTextInColourMode) {
  SetMany({{270, 2}, {455, 1}, {1314, 0}, {273, 7}, {274, 40}, {1326, 1}});
  ASSERT_EQ(Create(), 0);
  ASSERT_NE(object->textGray, nullptr);
  Pixels out;
  // Gray text: one gray byte with the gray record, no colour steps.
  EXPECT_EQ(Convert(kGray, &out, CLR_KIND_TEXT), CLR_RESULT_GRAY);
  EXPECT_EQ(PathFlags(CLR_KIND_TEXT), CLR_PATH_TO_GRAY | CLR_PATH_GRAY_ADJUST);
  BYTE expected = 0;
  ICM_ApplyGrayAdjust(object->textGray, &kGray[0], &expected, 1);
  EXPECT_EQ(out[0], expected);
  EXPECT_EQ(out[1], 0xEE);  // one byte only
  // Red text: the colour steps.
  EXPECT_EQ(Convert(kRed, &out, CLR_KIND_TEXT), CLR_RESULT_COLOR);
  EXPECT_EQ(PathFlags(CLR_KIND_TEXT), CLR_PATH_MATRIX);
  EXPECT_EQ(out, Matrix(object->textMatrix, kRed));
  // Gray graphics: 455 names text only, so three bytes through the matrix.
  EXPECT_EQ(Convert(kGray, &out, CLR_KIND_GRAPHICS), CLR_RESULT_COLOR);
  EXPECT_EQ(out, Matrix(object->graphicsMatrix, kGray));
  // 455 = 3 names both; above 3 names none.
  Set(455, 3);
  EXPECT_EQ(Convert(kGray, &out, CLR_KIND_GRAPHICS), CLR_RESULT_GRAY);
  // 455 is read from the settings passed to each conversion, so a change works without building
  // the object again.
  Set(455, 4);
  EXPECT_EQ(Convert(kGray, &out, CLR_KIND_TEXT), CLR_RESULT_COLOR);
  EXPECT_EQ(PathFlags(CLR_KIND_TEXT), CLR_PATH_MATRIX);
}

TEST_F(ObjectColorTest, BlackAndWhitePrinting) {
  // 270 = 1: every text and graphics colour leaves as one gray byte, red
  // included, whatever 455 says; 454 then makes the kind black and white.
  SetMany({{270, 1}, {455, 0}, {454, 0}, {1314, 0}, {273, 7}, {274, 40}});
  ASSERT_EQ(Create(), 0);
  ASSERT_NE(object->textMatrix, nullptr);
  Pixels out;
  BYTE redGray = 0;
  UTIL_RgbToGray(kRed.data(), &redGray, 1, 1);
  for (const INT kind : {CLR_KIND_TEXT, CLR_KIND_GRAPHICS}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Convert(kRed, &out, kind), CLR_RESULT_GRAY);
    EXPECT_EQ(PathFlags(kind) & (CLR_PATH_TO_GRAY | CLR_PATH_MATRIX | CLR_PATH_BLACK_WHITE), CLR_PATH_TO_GRAY);
    EXPECT_EQ(out[0], redGray);
    EXPECT_EQ(Convert(kGray, &out, kind), CLR_RESULT_GRAY);
  }
  Set(454, 1);
  EXPECT_EQ(Convert(kRed, &out, CLR_KIND_TEXT), CLR_RESULT_GRAY);
  EXPECT_EQ(PathFlags(CLR_KIND_TEXT) & (CLR_PATH_TO_GRAY | CLR_PATH_BLACK_WHITE),
            CLR_PATH_TO_GRAY | CLR_PATH_BLACK_WHITE);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(Convert(kRed, &out, CLR_KIND_GRAPHICS), CLR_RESULT_GRAY);
  // 454 = 1 names text only; 454 = 3 below brings in graphics as well.
  EXPECT_EQ(PathFlags(CLR_KIND_GRAPHICS) & CLR_PATH_BLACK_WHITE, 0);
  Set(454, 3);
  const Pixels white = {255, 255, 255};
  EXPECT_EQ(Convert(white, &out, CLR_KIND_GRAPHICS), CLR_RESULT_GRAY);
  EXPECT_EQ(out[0], 255);
}

TEST_F(ObjectColorTest, ArgumentsAndSizes) {
  ASSERT_EQ(Create(), 0);
  BindSettings();
  Pixels out(3);
  EXPECT_EQ(CLR_ConvertObjectColors(object, &cell, pdev.get(), settings.data(), kRed.data(), out.data(), 1, 1, 2, 1),
            -1);
  EXPECT_EQ(CLR_ConvertObjectColors(nullptr, &cell, pdev.get(), settings.data(), kRed.data(), out.data(), 1, 1, 0, 1),
            -1);
  EXPECT_EQ(CLR_ConvertObjectColors(object, nullptr, pdev.get(), settings.data(), kRed.data(), out.data(), 1, 1, 0, 1),
            -1);
  WORD flags = 0;
  ObjectColorPlan plan{};
  plan.pathFlags = &flags;
  // 65536 is one more than 16 bits can hold, and either side at that size is refused. The plan's
  // path word is 0, so no step can be the cause.
  EXPECT_EQ(CLR_ApplyObjectPath(&plan, kRed.data(), out.data(), 65536, 1), CLR_ERR_DIMENSIONS);
  EXPECT_EQ(CLR_ApplyObjectPath(&plan, kRed.data(), out.data(), 1, 65536), CLR_ERR_DIMENSIONS);
  // The sizes are checked before the plan: a null plan with a bad size gives the size error, and
  // -1 only once the sizes are good.
  EXPECT_EQ(CLR_ApplyObjectPath(nullptr, kRed.data(), out.data(), 65536, 1), CLR_ERR_DIMENSIONS);
  EXPECT_EQ(CLR_ApplyObjectPath(nullptr, kRed.data(), out.data(), 1, 1), -1);
  EXPECT_EQ(CLR_SelectObjectPath(nullptr, &cell, pdev.get(), kRed.data(), 1, 1, 1), -1);
  // No work memory: the colours pass unchanged.
  flags = CLR_PATH_BLACK_WHITE;
  const Pixels many(3 * 1000, 7);
  // Starts at 0 while the input is 7, so finding 7 afterwards shows that the failing call copied
  // the pixels. In the second call black and white turns every 7 into 0.
  Pixels manyOut(many.size(), 0);
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(CLR_ApplyObjectPath(&plan, many.data(), manyOut.data(), 1000, 1), CLR_ERR_DIMENSIONS);
  pt::ClearFailures();
  EXPECT_EQ(manyOut, many);
  EXPECT_EQ(CLR_ApplyObjectPath(&plan, many.data(), manyOut.data(), 1000, 1), CLR_RESULT_COLOR);
  EXPECT_EQ(manyOut, Pixels(many.size(), 0));
}

TEST(ObjectColorSteps, CombinationsRunInTheirOrder) {
  icc_test::OwnedConversion preset, profile;
  ASSERT_EQ(ICC_InitPresetConversion(&preset, 5000, 14), 0);
  ASSERT_EQ(ICC_InitPresetConversion(&profile, 9300, 26), 0);
  ColourAdjustMatrix matrix;
  ICM_BuildAdjustMatrix(&matrix, 30, 60, -40);
  GrayAdjustRecord gray;
  ICM_BuildGrayAdjust(&gray, -20, 50);
  const Pixels in = {20, 120, 220, 255, 255, 255, 60, 60, 60, 255, 254, 255};
  const DWORD n = 4;
  // The reference: runs the single step functions in the order the conversion must keep. After the
  // gray step the pixels are one byte each, so the preset, profile and matrix steps are skipped
  // even when their flags are set.
  const auto chain = [&](WORD flags) {
    Pixels p = in;
    Pixels g(n);
    bool isGray = false;
    if (flags & CLR_PATH_TO_GRAY) {
      UTIL_RgbToGray(p.data(), g.data(), n, 1);
      isGray = true;
    }
    if (flags & CLR_PATH_GRAY_ADJUST) ICM_ApplyGrayAdjust(&gray, g.data(), g.data(), n);
    if (!isGray) {
      if (flags & CLR_PATH_PRESET) ICC_ApplyConversion(&preset, p.data(), p.data(), n);
      if (flags & CLR_PATH_FIRST_PROFILE) ICC_ApplyConversion(&profile, p.data(), p.data(), n);
      if (flags & CLR_PATH_MATRIX) ICM_ApplyAdjustMatrix(&matrix, p.data(), p.data(), n);
    }
    if (flags & CLR_PATH_BLACK_WHITE) {
      if (isGray) {
        for (BYTE& v : g) v = v == 255 ? 255 : 0;
      } else {
        UTIL_RgbRowsToBlackWhite(p.data(), p.data(), n, 1);
      }
    }
    return isGray ? g : p;
  };
  // Reordered, the colour steps give other bytes: the comparison below
  // tells the order.
  Pixels reordered = in;
  ICM_ApplyAdjustMatrix(&matrix, reordered.data(), reordered.data(), n);
  ICC_ApplyConversion(&profile, reordered.data(), reordered.data(), n);
  ICC_ApplyConversion(&preset, reordered.data(), reordered.data(), n);
  // If both orders gave equal bytes, the comparisons below would pass whatever order the
  // conversion used.
  ASSERT_NE(reordered, chain(CLR_PATH_PRESET | CLR_PATH_FIRST_PROFILE | CLR_PATH_MATRIX));

  const WORD combinations[] = {
      CLR_PATH_PRESET | CLR_PATH_FIRST_PROFILE | CLR_PATH_MATRIX,
      CLR_PATH_PRESET | CLR_PATH_MATRIX | CLR_PATH_BLACK_WHITE,
      CLR_PATH_FIRST_PROFILE | CLR_PATH_BLACK_WHITE,
      CLR_PATH_TO_GRAY | CLR_PATH_GRAY_ADJUST,
      CLR_PATH_TO_GRAY | CLR_PATH_BLACK_WHITE,  // gray 255 stays, other levels become 0
      CLR_PATH_TO_GRAY | CLR_PATH_GRAY_ADJUST | CLR_PATH_MATRIX,
  };
  for (WORD flags : combinations) {
    SCOPED_TRACE(flags);
    // The plan holds a pointer to the path word, so each round needs a variable of its own that
    // outlives both calls.
    WORD word = flags;
    ObjectColorPlan plan{&word, &matrix, &gray, &preset, &profile, 0, 0, 0};
    Pixels out(in.size(), 0xEE);
    // 2 x 2 covers the same 4 pixels that the reference takes as one run, since rows have no
    // padding.
    const INT result = CLR_ApplyObjectPath(&plan, in.data(), out.data(), 2, 2);
    const Pixels expected = chain(flags);
    EXPECT_EQ(result, (flags & CLR_PATH_TO_GRAY) ? CLR_RESULT_GRAY : CLR_RESULT_COLOR);
    // A gray result fills only the first 4 of 12 bytes; the cut drops the 0xEE rest before
    // comparing.
    out.resize(expected.size());
    EXPECT_EQ(out, expected);
    // In place gives the same.
    Pixels same = in;
    EXPECT_EQ(CLR_ApplyObjectPath(&plan, same.data(), same.data(), 2, 2), result);
    same.resize(expected.size());
    EXPECT_EQ(same, expected);
  }
}

// Builds an object with both a preset and an image matrix before each test. The tests then write
// imageFlags to pick the steps, so nothing depends on what Create() put there.
class ImageColorTest : public ColorWorld {
 protected:
  void SetUp() override {
    ColorWorld::SetUp();
    SetMany({{1314, 1}, {273, 4}, {277, 25}, {281, 30}, {286, 1}, {287, 2}, {288, 1}});
    ASSERT_EQ(Create(), 0);
    ASSERT_NE(object->imageMatrix, nullptr);
    ASSERT_NE(object->preset, nullptr);
  }
};

TEST_F(ImageColorTest, DirectPixelsRunPresetThenMatrix) {
  Pixels in(3 * 40);
  // The cast wraps modulo 256: byte 7 is 259 - 256 = 3. As 37 is odd, the 120 bytes are all
  // different.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = BYTE(i * 37);
  Pixels expected = in;
  ICC_ApplyConversion(object->preset, expected.data(), expected.data(), 40);
  ICM_ApplyAdjustMatrix(object->imageMatrix, expected.data(), expected.data(), 40);
  object->imageFlags = CLR_IMAGE_FLAG_PRESET | CLR_IMAGE_FLAG_MATRIX;
  Pixels out(in.size());
  EXPECT_EQ(CLR_ConvertImage(object, in.data(), out.data(), 8, 5, nullptr, nullptr, 0, 4, 24, 0), CLR_RESULT_COLOR);
  EXPECT_EQ(out, expected);
  Pixels same = in;
  EXPECT_EQ(CLR_ConvertImage(object, same.data(), same.data(), 8, 5, nullptr, nullptr, 0, 4, 24, 0), 1);
  EXPECT_EQ(same, expected);
  // No image flag: a copy.
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  // The enhancement flag is no step of this call, so the pixels come out as they went in.
  EXPECT_EQ(CLR_ConvertImage(object, in.data(), out.data(), 8, 5, nullptr, nullptr, 0, 4, 24, 0), 1);
  EXPECT_EQ(out, in);
  EXPECT_EQ(CLR_ConvertImage(object, in.data(), out.data(), 65536, 1, nullptr, nullptr, 0, 4, 24, 0), -5);
  EXPECT_EQ(CLR_ConvertImage(object, in.data(), out.data(), 8, 5, nullptr, nullptr, 0, 4, 16, 0), -1);
  EXPECT_EQ(CLR_ConvertImage(object, in.data(), out.data(), 8, 5, nullptr, nullptr, 0, 5, 24, 0), -1);
  EXPECT_EQ(CLR_ConvertImage(nullptr, in.data(), out.data(), 8, 5, nullptr, nullptr, 0, 4, 24, 0), -1);
}

TEST_F(ImageColorTest, AnIndexedImageConvertsItsPaletteEntriesOnly) {
  const Pixels palette = {10, 20, 30, 200, 100, 50};
  Pixels expected = palette;
  ICC_ApplyConversion(object->preset, expected.data(), expected.data(), 2);
  ICM_ApplyAdjustMatrix(object->imageMatrix, expected.data(), expected.data(), 2);
  object->imageFlags = CLR_IMAGE_FLAG_PRESET | CLR_IMAGE_FLAG_MATRIX;
  const Pixels pixels = {0x5A};
  Pixels pixelsOut = {0x77};
  // Two entries take 6 bytes; the 3 extra ones show a write past the entry count.
  Pixels paletteOut(palette.size() + 3, 0xEE);
  EXPECT_EQ(CLR_ConvertImage(object, pixels.data(), pixelsOut.data(), 8, 1, palette.data(), paletteOut.data(), 2, 11,
                             1, 0),
            CLR_RESULT_COLOR);
  EXPECT_EQ(Pixels(paletteOut.begin(), paletteOut.begin() + 6), expected);
  EXPECT_EQ(Pixels(paletteOut.begin() + 6, paletteOut.end()), Pixels(3, 0xEE));
  EXPECT_EQ(pixelsOut, Pixels{0x77});  // the pixels are not touched
  EXPECT_EQ(CLR_ConvertImage(object, pixels.data(), pixelsOut.data(), 8, 1, nullptr, paletteOut.data(), 2, 11, 1, 0),
            -1);
  EXPECT_EQ(CLR_ConvertImage(object, pixels.data(), pixelsOut.data(), 8, 1, palette.data(), paletteOut.data(), 2, 11,
                             2, 0),
            -1);
}

TEST_F(ImageColorTest, AGrayPaletteTakesTheImageWeights) {
  // With no flags set neither preset nor matrix can change the entries before they turn gray.
  object->imageFlags = 0;
  const Pixels palette = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};  // red, green, blue, white
  Pixels out(palette.size(), 0xEE);
  const Pixels pixels = {0};
  Pixels pixelsOut = {0};
  EXPECT_EQ(CLR_ConvertImage(object, pixels.data(), pixelsOut.data(), 1, 1, palette.data(), out.data(), 4, 11, 8, 1),
            CLR_RESULT_GRAY);
  // One byte per entry, packed: 4 entries fill 4 bytes, not 12. White is 255 although the three
  // single results add up to 253.
  EXPECT_EQ(Pixels(out.begin(), out.begin() + 4), (Pixels{76, 150, 27, 255}));
  EXPECT_EQ(object->imageFlags, CLR_IMAGE_FLAG_GRAY);
}

TEST(EnhancementRun, BlitsOfOneWidthOrHeightFormARun) {
  ImageQueue* queue = nullptr;
  ASSERT_EQ(RAS_CreateImageQueue(&queue), 0);
  struct Blit {
    DWORD width, height, bits, blitClass, rop, kind;
    INT answer;
    EnhancementRunRecord after;
  };
  // The answers are 6 for a new run, 7 for a blit that joins it and 8 for one that cannot be in a
  // run. The record holds kind, bits, the width and height still shared, then the first blit's
  // size. After 100x50, a 100x80 blit leaves 100 and 0; then 120x30 has another width and starts
  // anew.
  const Blit blits[] = {
      {100, 50, 24, 2, 0xCC, 3, 6, {3, 24, 100, 50, 100, 50}},
      {100, 80, 24, 2, 0xCC, 3, 7, {3, 24, 100, 0, 100, 50}},   // same width: the height is dropped
      {120, 30, 24, 2, 0xCC, 3, 6, {3, 24, 120, 30, 120, 30}},  // another width: a new run
      {90, 30, 24, 2, 0xCC, 3, 7, {3, 24, 0, 30, 120, 30}},     // same height: the width is dropped
      {70, 30, 24, 2, 0xCC, 3, 7, {3, 24, 0, 30, 120, 30}},
      {70, 30, 32, 2, 0xCC, 3, 6, {3, 32, 70, 30, 70, 30}},     // other bits
      {70, 30, 32, 2, 0xCC, 4, 6, {4, 32, 70, 30, 70, 30}},     // other source kind
      {70, 30, 32, 2, 0xB8, 4, 8, {}},                          // another ROP: cleared
      {70, 30, 32, 2, 0xCC, 4, 6, {4, 32, 70, 30, 70, 30}},
      {70, 30, 8, 2, 0xCC, 4, 8, {}},                           // 8-bit source
      {70, 30, 16, 1, 0xCC, 4, 8, {}},                          // another blit class
  };
  // All rows use one queue, so their order matters: the first 70x30 joins only because the blits
  // before it left height 30 as the shared side.
  for (const Blit& b : blits) {
    SCOPED_TRACE(testing::Message() << b.width << "x" << b.height << " bits " << b.bits << " rop " << b.rop);
    EXPECT_EQ(CLR_TrackEnhancementRun(queue, b.width, b.height, b.bits, b.blitClass, b.rop, b.kind), b.answer);
    EXPECT_EQ(std::memcmp(&queue->run, &b.after, sizeof b.after), 0);
  }
  EXPECT_EQ(CLR_TrackEnhancementRun(nullptr, 1, 1, 24, 2, 0xCC, 3), -1);
  ColorObject object{};
  EXPECT_EQ(CLR_GetImageMode(&object), 3);
  object.imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  EXPECT_EQ(CLR_GetImageMode(&object), 4);
  EXPECT_EQ(CLR_GetImageMode(nullptr), -1);
  RAS_DestroyImageQueue(&queue);
  EXPECT_EQ(queue, nullptr);
}

}  // namespace
