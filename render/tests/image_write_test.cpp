// Images written from engine bitmaps, read back through the decoder: colour
// spaces, palettes, gray printing, row compression, JPEG bands, masks,
// rotation, queueing for an enhancement run and failures midway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image_world.h"
#if KEST_WITH_JPEG
#include "jpeg_decode.h"
#endif

namespace {

using image_world::BgrPattern;
using image_world::ImagesOf;
using image_world::PackedRows;
using image_world::Pixels;
using image_world::RedFirst;
using image_world::SentImage;
using image_world::TestBitmap;
namespace pt = platform::testing;

// Rows of a bitmap back to back.
Pixels Joined(const std::vector<Pixels>& rows) {
  // No padding goes between the rows, which matches the form of SentImage::rows.
  Pixels out;
  for (const Pixels& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

// `count` rows of a `width`-pixel 24-bit photograph: smooth fields.
std::vector<Pixels> PhotoRows(LONG width, LONG height) {
  // The low byte is blue, then green, then red. At 32 x 32 the highest values are 31 * 4 = 124 for
  // blue and green and 62 * 2 = 124 for red, so no channel wraps and there is no hard edge for
  // JPEG to blur.
  return PackedRows(width, height, 24, [](LONG x, LONG y) {
    return static_cast<ULONG>((x * 4) & 0xFF) | (static_cast<ULONG>((y * 4) & 0xFF) << 8) |
           (static_cast<ULONG>(((x + y) * 2) & 0xFF) << 16);
  });
}

class ImageWriteTest : public image_world::ImageWorld {
 protected:
  void SetUp() override {
    ImageWorld::SetUp();
    // Without the enhancement flag an image is written at once. Tests that want it queued set the
    // flag themselves.
    object->imageFlags = 0;
    trivial = pt::BuildTrivialXlate();
  }

  void TearDown() override {
    // A failed assertion can leave a test while an injected failure is still armed. It is cleared
    // first, so that the releases below do not run into it.
    pt::ClearFailures();
    pt::DeleteXlate(trivial);
    for (XLATEOBJ* x : xlates) pt::DeleteXlate(x);
    for (BRUSHOBJ* b : brushes) pt::DeleteBrush(b);
    ImageWorld::TearDown();
  }

  // The table is handed back as it came, so it can be built and registered in one expression.
  // TearDown deletes it, even when an assertion ends the test early.
  XLATEOBJ* Keep(XLATEOBJ* x) {
    xlates.push_back(x);
    return x;
  }

  INT Write(SURFOBJ* source, SIZEL size, RECTL dest, XLATEOBJ* xlate, BOOL plainCopy = TRUE,
            POINTL at = {0, 0}, CLIPOBJ* clip = nullptr) {
    // Source pixels per destination unit, without offsets: 6 pixels drawn 12 wide give 0.5. The
    // absolute value keeps the scale positive for a mirrored rectangle; an empty one would divide
    // by zero.
    const FLOAT matrix[6] = {static_cast<FLOAT>(size.cx) / static_cast<FLOAT>(std::labs(dest.right - dest.left)), 0,
                             0, static_cast<FLOAT>(size.cy) / static_cast<FLOAT>(std::labs(dest.bottom - dest.top)),
                             0, 0};
    // The result is 1 when the image was written or queued and 0 when it failed, which the tests
    // below rely on.
    return RAS_WriteImage(pdev.get(), source, &size, &at, &dest, xlate, matrix, clip, nullptr, plainCopy);
  }

  // The colour steps of the next image for the settings as they are now.
  void Prepare(SURFOBJ* source, DWORD bits, BYTE rop3 = 0xCC, DWORD width = 8, DWORD height = 8) {
    // The settings are bound first, so that a value changed with Set reaches the conversion. The
    // call leaves its decision in the colour object's image flags, so it has to come before the
    // Write it is meant for.
    BindSettings();
    ASSERT_EQ(CLR_PrepareImageConversion(object, Queue(), pdev->settings, pdev.get(), source, width, height, bits,
                                         2, rop3, 3),
              0);
  }

  XLATEOBJ* trivial = nullptr;
  std::vector<XLATEOBJ*> xlates;
  std::vector<BRUSHOBJ*> brushes;
};

TEST_F(ImageWriteTest, RgbImagesGoOutRedFirst) {
  // The three channels differ from each other, so a wrong byte order shows. Pixel (1, 0) is
  // 0x102030 + 40 = 0x102058: it is stored as 58 20 10 and must be sent as 10 20 58.
  const std::vector<Pixels> rows = PackedRows(6, 4, 24, [](LONG x, LONG y) { return ULONG(x * 40 + y * 7 + 0x102030 * x); });
  TestBitmap source(6, 4, BMF_24BPP, rows);
  // The bitmap belongs to the engine, so reordering to red first must happen in a copy. The bytes
  // are compared again after the write.
  const Pixels before = source.Bytes();
  ASSERT_EQ(Write(source.Surface(), {6, 4}, RECTL{10, 20, 22, 28}, trivial), 1);
  EXPECT_EQ(source.Bytes(), before);
  const pclxl::DecodeResult decoded = Written();
  // The whole list is compared, so an additional operator, such as a page rotation, fails the test
  // as well.
  EXPECT_EQ(NamesOf(decoded),
            (std::vector<std::string>{"SetCursor", "SetColorSpace", "BeginImage", "ReadImage", "EndImage"}));
  EXPECT_EQ(decoded.First("SetColorSpace")->At("ColorSpace").Integer(), 2);
  EXPECT_EQ(decoded.First("SetCursor")->At("Point").Integer(0), 10);
  EXPECT_EQ(decoded.First("SetCursor")->At("Point").Integer(1), 20);
  const std::vector<SentImage> images = ImagesOf(decoded);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].mapping, 0);
  EXPECT_EQ(images[0].depth, 2);
  // The destination is 22 - 10 = 12 by 28 - 20 = 8, twice the source, yet the rows below are the 6
  // x 4 source pixels: scaling is left to the printer.
  EXPECT_EQ(images[0].destWidth, 12);
  EXPECT_EQ(images[0].destHeight, 8);
  EXPECT_EQ(images[0].rows, RedFirst(Joined(rows)));
}

TEST_F(ImageWriteTest, IndexedImagesSendTheirPaletteRedFirst) {
  struct Case {
    ULONG format;
    DWORD bits;
    std::int64_t depth;
  } cases[] = {{BMF_1BPP, 1, 0}, {BMF_4BPP, 4, 1}, {BMF_8BPP, 8, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // Each pass looks for a SetColorSpace of its own. With the cached state dropped it cannot be
    // left out as already known to the printer.
    XL_MarkStateUnknown(pdev.get());
    const DWORD entries = 1u << c.bits;
    std::vector<ULONG> colors;
    Pixels paletteRgb;
    for (DWORD i = 0; i < entries; ++i) {
      // Entry 1 is 0x400000 + 0x030507 = 0x430507, sent as 43 05 07. The mask keeps the sum within
      // 24 bits, which it would exceed from entry 64 on.
      const ULONG color = (i * 0x030507u + 0x400000u) & 0xFFFFFF;  // 0x00RRGGBB
      colors.push_back(color);
      paletteRgb.insert(paletteRgb.end(), {BYTE(color >> 16), BYTE(color >> 8), BYTE(color)});
    }
    std::vector<ULONG> indices(entries);
    for (DWORD i = 0; i < entries; ++i) indices[i] = i;
    XLATEOBJ* table = Keep(pt::BuildTableXlate(indices, colors));
    // The modulo keeps each index inside the palette. Eleven pixels make rows of 2, 6 and 11
    // bytes, none a multiple of four, so wrong padding would show at each depth.
    const std::vector<Pixels> rows = PackedRows(11, 3, c.bits, [&](LONG x, LONG y) { return ULONG((x * 3 + y) % entries); });
    TestBitmap source(11, 3, c.format, rows);
    ASSERT_EQ(Write(source.Surface(), {11, 3}, RECTL{0, 0, 11, 3}, table), 1);
    const pclxl::DecodeResult decoded = Written();
    const pclxl::Operator* space = decoded.First("SetColorSpace");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->At("ColorSpace").Integer(), 2);
    EXPECT_EQ(space->At("PaletteData").Bytes(), paletteRgb);
    const std::vector<SentImage> images = ImagesOf(decoded);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].mapping, 1);
    EXPECT_EQ(images[0].depth, c.depth);
    // The indices go out unchanged, as the colours travel only in the palette.
    EXPECT_EQ(images[0].rows, Joined(rows));
  }
}

TEST_F(ImageWriteTest, BlackAndWhitePrintingSendsGray) {
  // The new value has no effect on the colour object until Prepare binds the settings again.
  Set(270, 1);
  // An 8-bit image keeps its palette, one gray byte an entry.
  std::vector<ULONG> colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  XLATEOBJ* table = Keep(pt::BuildTableXlate({0, 1, 2, 3, 4}, colors));
  const std::vector<Pixels> indexRows = PackedRows(5, 2, 8, [](LONG x, LONG) { return ULONG(x); });
  TestBitmap indexed(5, 2, BMF_8BPP, indexRows);
  Prepare(indexed.Surface(), 8);
  EXPECT_NE(object->imageFlags & CLR_IMAGE_FLAG_GRAY, 0);
  ASSERT_EQ(Write(indexed.Surface(), {5, 2}, RECTL{0, 0, 5, 2}, table), 1);
  pclxl::DecodeResult decoded = Written();
  ASSERT_NE(decoded.First("SetColorSpace"), nullptr);
  EXPECT_EQ(decoded.First("SetColorSpace")->At("ColorSpace").Integer(), 1);
  // Gray is (green x 151 + blue x 28 + red x 77) >> 8; the emitter fills
  // the table up to 16 entries.
  Pixels grayPalette = {0, 76, 150, 27, 255};
  // Pure red gives 255 * 77 >> 8 = 76, green 255 * 151 >> 8 = 150, and blue 255 * 28 >> 8 = 27.
  // The weights add up to 256, so white stays 255. The other 11 entries are zero.
  grayPalette.resize(16, 0);
  EXPECT_EQ(decoded.First("SetColorSpace")->At("PaletteData").Bytes(), grayPalette);
  std::vector<SentImage> images = ImagesOf(decoded);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].mapping, 1);
  EXPECT_EQ(images[0].rows, Joined(indexRows));

  // A 24-bit image goes out one gray byte a pixel.
  const std::vector<Pixels> rgbRows = {{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0}};
  // The bytes are blue first, so the three pixels are red, white and green, which become the 76,
  // 255 and 150 expected below.
  TestBitmap rgb(3, 1, BMF_24BPP, rgbRows);
  Prepare(rgb.Surface(), 24);
  ASSERT_EQ(Write(rgb.Surface(), {3, 1}, RECTL{0, 0, 3, 1}, trivial), 1);
  decoded = Written();
  images = ImagesOf(decoded);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].mapping, 0);
  EXPECT_EQ(images[0].depth, 2);
  EXPECT_EQ(images[0].rows, (Pixels{76, 255, 150}));
}

TEST_F(ImageWriteTest, RowModeUsesRleForGrayAndDeltaRowForRgb) {
  tempFile.compressionMode = OUT_COMPRESS_ROWS;
  // Both halves of a row are flat and all rows are alike, which suits run lengths as well as delta
  // rows. A row is 64 * 3 = 192 bytes and needs no padding.
  const std::vector<Pixels> flat = PackedRows(64, 8, 24, [](LONG x, LONG) { return ULONG(x < 32 ? 0x808080 : 0x204060); });
  TestBitmap source(64, 8, BMF_24BPP, flat);
  ASSERT_EQ(Write(source.Surface(), {64, 8}, RECTL{0, 0, 64, 8}, trivial), 1);
  std::vector<SentImage> images = ImagesOf(Written());
  ASSERT_EQ(images.size(), 1u);
  // A single entry means that all eight rows went out in one block.
  EXPECT_EQ(images[0].modes, (std::vector<std::int64_t>{3}));
  EXPECT_EQ(images[0].rows, RedFirst(Joined(flat)));

  Set(270, 1);
  // The same bitmap is prepared again, now for gray, so the changed compression mode comes from
  // the colour setting and not from the picture.
  Prepare(source.Surface(), 24);
  XL_MarkStateUnknown(pdev.get());
  ASSERT_EQ(Write(source.Surface(), {64, 8}, RECTL{0, 0, 64, 8}, trivial), 1);
  images = ImagesOf(Written());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].modes, (std::vector<std::int64_t>{1}));
  Pixels gray;
  // The left half stays 0x80 because the weights add up to 256. The right half, 0x204060, gives
  // 9664 + 2688 + 2464 = 14816, and 14816 >> 8 = 57.
  for (std::size_t i = 0; i < 64 * 8; ++i) gray.push_back(i % 64 < 32 ? 0x80 : (0x40 * 151 + 0x60 * 28 + 0x20 * 77) >> 8);
  EXPECT_EQ(images[0].rows, gray);
}

#if KEST_WITH_JPEG
TEST_F(ImageWriteTest, JpegModeSendsPlainCopiesAsOneBand) {
  tempFile.compressionMode = OUT_COMPRESS_JPEG;
  const std::vector<Pixels> rows = PhotoRows(32, 32);
  TestBitmap source(32, 32, BMF_24BPP, rows);
  // The destination is twice the source. The single block below still counts 32 rows, those of the
  // source.
  ASSERT_EQ(Write(source.Surface(), {32, 32}, RECTL{0, 0, 64, 64}, trivial), 1);
  const pclxl::DecodeResult decoded = Written();
  const pclxl::Operator* read = decoded.First("ReadImage");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(decoded.All("ReadImage").size(), 1u);
  EXPECT_EQ(read->At("CompressMode").Integer(), 2);
  EXPECT_EQ(read->At("PadBytesMultiple").Integer(), 3);
  EXPECT_EQ(read->At("BlockHeight").Integer(), 32);
  jpeg_test::DecodedInfo info{};
  Pixels pixels(32 * 32 * 3);
  ASSERT_TRUE(jpeg_test::DecodeInto(read->data.data(), read->data.size(), pixels.data(), pixels.size(), &info));
  EXPECT_EQ(info.components, 3);
  const Pixels expected = RedFirst(Joined(rows));
  // JPEG is lossy, so the bytes are compared within a tolerance. Swapped channels would still be
  // caught: at x = 31, y = 0 red is 62 and blue is 124, further apart than 24.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_NEAR(pixels[i], expected[i], 24) << "byte " << i;
  }
}

TEST_F(ImageWriteTest, JpegModeLeavesSmallCopiesAndFailedBandsToBlocks) {
  tempFile.compressionMode = OUT_COMPRESS_JPEG;
  // Each case takes away one condition for JPEG: enough size, a plain copy, or a working
  // read-back. The image must then arrive as uncompressed blocks with the right pixels, and the
  // write must still return 1.
  struct Case {
    const char* name;
    LONG side;
    BOOL plainCopy;
    const char* failing;  // a layer function failing once, or null
  } cases[] = {
      {"16 x 16", 16, TRUE, nullptr},
      {"not a plain copy", 32, FALSE, nullptr},
      {"read-back fails", 32, TRUE, "ReadFile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XL_MarkStateUnknown(pdev.get());
    const std::vector<Pixels> rows = PhotoRows(c.side, c.side);
    TestBitmap source(c.side, c.side, BMF_24BPP, rows);
    // The failure is armed after the bitmap is built, so that the first ReadFile counted is one
    // made by the write.
    if (c.failing != nullptr) pt::FailNthCall(c.failing, 1);
    ASSERT_EQ(Write(source.Surface(), {c.side, c.side}, RECTL{0, 0, c.side, c.side}, trivial, c.plainCopy), 1);
    // Cleared before Written, so that neither the flush nor the next case meets a failure that was
    // not used up.
    pt::ClearFailures();
    const std::vector<SentImage> images = ImagesOf(Written());
    ASSERT_EQ(images.size(), 1u);
    // One image with a single mode-0 block also shows that the abandoned JPEG band left nothing in
    // the stream.
    EXPECT_EQ(images[0].modes, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(images[0].rows, RedFirst(Joined(rows)));
  }
}

TEST_F(ImageWriteTest, PackedGrayPaletteImagesStayBlocksInJpegMode) {
  tempFile.compressionMode = OUT_COMPRESS_JPEG;
  Set(270, 1);
  XLATEOBJ* table = Keep(pt::BuildTableXlate({0, 1, 2, 3}, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
  // At 40 x 40 the picture is larger than the 16 x 16 copy that is refused for its size. What
  // keeps it out of JPEG is its depth: two pixels share a byte, so the bytes are not gray samples.
  const std::vector<Pixels> rows = PackedRows(40, 40, 4, [](LONG x, LONG y) { return ULONG((x + y) % 4); });
  TestBitmap source(40, 40, BMF_4BPP, rows);
  Prepare(source.Surface(), 4);
  ASSERT_EQ(Write(source.Surface(), {40, 40}, RECTL{0, 0, 40, 40}, table), 1);
  const std::vector<SentImage> images = ImagesOf(Written());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].modes, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(images[0].depth, 1);
  // The packed indices arrive unchanged, 20 bytes a row, and keep their meaning through the
  // palette.
  EXPECT_EQ(images[0].rows, Joined(rows));
}

TEST_F(ImageWriteTest, GrayPaletteImagesBecomeDirectGrayJpeg) {
  tempFile.compressionMode = OUT_COMPRESS_JPEG;
  Set(270, 1);
  std::vector<ULONG> colors(256);
  std::vector<ULONG> indices(256);
  for (ULONG i = 0; i < 256; ++i) {
    // With three equal channels the gray of entry i is i * 256 >> 8 = i. The samples expected from
    // the JPEG are therefore the index bytes themselves.
    colors[i] = i * 0x010101;
    indices[i] = i;
  }
  XLATEOBJ* ramp = Keep(pt::BuildTableXlate(indices, colors));
  const std::vector<Pixels> rows = PackedRows(40, 40, 8, [](LONG x, LONG y) { return ULONG((x * 3 + y * 2) & 0xFF); });
  TestBitmap source(40, 40, BMF_8BPP, rows);
  Prepare(source.Surface(), 8);
  ASSERT_EQ(Write(source.Surface(), {40, 40}, RECTL{0, 0, 40, 40}, ramp), 1);
  const pclxl::DecodeResult decoded = Written();
  const pclxl::Operator* read = decoded.First("ReadImage");
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->At("CompressMode").Integer(), 2);
  EXPECT_EQ(decoded.First("SetColorSpace")->At("ColorSpace").Integer(), 1);
  // Lossy compression may shift a value slightly. That is harmless for a gray level but would pick
  // another entry if it were an index, so the image goes out as direct gray without a palette.
  EXPECT_FALSE(decoded.First("SetColorSpace")->Has("PaletteData"));
  EXPECT_EQ(decoded.First("BeginImage")->At("ColorMapping").Integer(), 0);
  jpeg_test::DecodedInfo info{};
  Pixels pixels(40 * 40);
  ASSERT_TRUE(jpeg_test::DecodeInto(read->data.data(), read->data.size(), pixels.data(), pixels.size(), &info));
  EXPECT_EQ(info.components, 1);
  // The largest index is 39 * 3 + 39 * 2 = 195, so the mask never wraps the ramp and the picture
  // stays smooth enough for the narrow tolerance of 12.
  const Pixels expected = Joined(rows);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_NEAR(pixels[i], expected[i], 12) << "pixel " << i;
  }
}
#endif

TEST_F(ImageWriteTest, TwoColorSourcesGoOutAsMasks) {
  BRUSHOBJ* solid = pt::BuildBrush(pt::BrushSpec{0x00FF00, 0x00FF00});
  brushes.push_back(solid);
  BRUSHOBJ* pattern = pt::BuildBrush(pt::BrushSpec{});
  brushes.push_back(pattern);
  XLATEOBJ* blackWhite = Keep(pt::BuildTableXlate({0, 1}, {0x000000, 0xFFFFFF}));
  XLATEOBJ* whiteBlack = Keep(pt::BuildTableXlate({0, 1}, {0xFFFFFF, 0x000000}));
  XLATEOBJ* blackGray = Keep(pt::BuildTableXlate({0, 1}, {0x000000, 0x808080}));
  // Nine pixels need two bytes a row, and only the top bit of the second byte belongs to the
  // picture.
  const std::vector<Pixels> bits = {{0xA5, 0x80}, {0x3C, 0x00}, {0xFF, 0x80}};
  TestBitmap mono(9, 3, BMF_1BPP, bits);
  const std::vector<Pixels> bw = {{0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  const std::vector<Pixels> grayPixel = {{0, 0, 0, 0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80}};
  TestBitmap rgb(3, 1, BMF_24BPP, bw);
  TestBitmap rgbGray(3, 1, BMF_24BPP, grayPixel);
  // Each byte here is 0 or 255, yet the middle pixel is neither black nor white. The check has to
  // look at whole pixels, not at single bytes.
  TestBitmap rgbYellow(3, 1, BMF_24BPP, {{0, 0, 0, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}});
  // The fourth byte of a 32-bit pixel is no part of its colour.
  TestBitmap quad(3, 1, BMF_32BPP, {{0, 0, 0, 0x12, 0xFF, 0xFF, 0xFF, 0x34, 0xFF, 0xFF, 0xFF, 0}});
  // The middle pixel has a full blue byte and a full fourth byte. The fourth must not count
  // towards white, nor may the pixel pass because its bytes are all 0 or 255.
  TestBitmap quadBlue(3, 1, BMF_32BPP, {{0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}});
  const SIZEL monoSize{9, 3};
  const SIZEL rgbSize{3, 1};
  const POINTL origin{0, 0};
  // A source counts as two-colour when its pixels or palette are only black and white, the brush
  // is solid and the raster operation is 0xB8 or 0xE2. Each case expecting 0 breaks one of these
  // conditions.
  struct Case {
    const char* name;
    SURFOBJ* source;
    const SIZEL* size;
    XLATEOBJ* xlate;
    BRUSHOBJ* brush;
    BYTE rop3;
    INT expected;
  } cases[] = {
      {"1-bit black and white, 0xB8", mono.Surface(), &monoSize, blackWhite, solid, 0xB8, 1},
      {"1-bit white and black, 0xE2", mono.Surface(), &monoSize, whiteBlack, solid, 0xE2, 1},
      {"1-bit with a gray entry", mono.Surface(), &monoSize, blackGray, solid, 0xB8, 0},
      {"plain copy", mono.Surface(), &monoSize, blackWhite, solid, 0xCC, 0},
      {"pattern brush", mono.Surface(), &monoSize, blackWhite, pattern, 0xB8, 0},
      {"no brush", mono.Surface(), &monoSize, blackWhite, nullptr, 0xB8, 0},
      {"24-bit black and white", rgb.Surface(), &rgbSize, trivial, solid, 0xB8, 1},
      {"24-bit with one gray pixel", rgbGray.Surface(), &rgbSize, trivial, solid, 0xB8, 0},
      {"24-bit with one yellow pixel", rgbYellow.Surface(), &rgbSize, nullptr, solid, 0xB8, 0},
      {"32-bit black and white", quad.Surface(), &rgbSize, nullptr, solid, 0xE2, 1},
      {"32-bit with one blue pixel", quadBlue.Surface(), &rgbSize, trivial, solid, 0xE2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RAS_IsTwoColorImage(c.source, c.size, &origin, c.xlate, c.brush, 2, c.rop3), c.expected) << c.name;
  }

  const RECTL dest{5, 6, 23, 12};
  // This table lists white before black. The palette follows that order, so the source bits can be
  // sent without being inverted.
  ASSERT_EQ(RAS_WriteMaskImage(pdev.get(), mono.Surface(), &monoSize, &origin, &dest, whiteBlack, nullptr), 1);
  pclxl::DecodeResult decoded = Written();
  EXPECT_EQ(decoded.First("SetColorSpace")->At("ColorSpace").Integer(), 2);
  EXPECT_EQ(decoded.First("SetColorSpace")->At("PaletteData").Bytes(), (Pixels{255, 255, 255, 0, 0, 0}));
  std::vector<SentImage> images = ImagesOf(decoded);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].mapping, 1);
  EXPECT_EQ(images[0].depth, 0);
  EXPECT_EQ(images[0].width, 9);
  EXPECT_EQ(images[0].destWidth, 18);
  // The rows are the source's own bytes, two a row with the padding taken off.
  EXPECT_EQ(images[0].rows, (Pixels{0xA5, 0x80, 0x3C, 0x00, 0xFF, 0x80}));

  // Other sources: black then white, a bit set for each white pixel.
  XL_MarkStateUnknown(pdev.get());
  ASSERT_EQ(RAS_WriteMaskImage(pdev.get(), rgb.Surface(), &rgbSize, &origin, &dest, trivial, nullptr), 1);
  decoded = Written();
  EXPECT_EQ(decoded.First("SetColorSpace")->At("PaletteData").Bytes(), (Pixels{0, 0, 0, 255, 255, 255}));
  images = ImagesOf(decoded);
  ASSERT_EQ(images.size(), 1u);
  // The pixels are black, white, white, which gives the bits 011 from the top: 0110 0000, or 0x60.
  EXPECT_EQ(images[0].rows, (Pixels{0x60}));
}

TEST_F(ImageWriteTest, RotatedPagesTurnLargeImagesOfEightBitsAndMore) {
  // This field makes the page count as rotated. It is set on the record directly, without a job
  // behind it.
  pdev->jobState.paperMismatch = 1;
  std::vector<ULONG> indices(256);
  std::vector<ULONG> colors(256);
  for (ULONG i = 0; i < 256; ++i) {
    indices[i] = i;
    colors[i] = i * 0x010203;
  }
  XLATEOBJ* table = Keep(pt::BuildTableXlate(indices, colors));
  struct Case {
    ULONG format;
    DWORD bits;
    bool turned;
  } cases[] = {{BMF_24BPP, 24, true}, {BMF_8BPP, 8, true}, {BMF_4BPP, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    XL_MarkStateUnknown(pdev.get());
    // The mask keeps each value within the pixel's depth, 15 at 4 bits and 255 at 8. Limiting the
    // shift to 24 keeps the expression valid for deeper formats too.
    const std::vector<Pixels> rows = PackedRows(100, 65, c.bits, [&](LONG x, LONG y) { return ULONG((x * 5 + y * 3) & ((1u << std::min<DWORD>(c.bits, 24)) - 1)); });
    TestBitmap source(100, 65, c.format, rows);
    ASSERT_EQ(Write(source.Surface(), {100, 65}, RECTL{10, 20, 110, 85}, c.bits == 24 ? trivial : table), 1);
    const pclxl::DecodeResult decoded = Written();
    const std::vector<SentImage> images = ImagesOf(decoded);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(decoded.All("SetPageRotation").size(), c.turned ? 2u : 0u);
    // A turned image swaps its sides, so its source width is the bitmap's height of 65. The 4-bit
    // image keeps its 100 pixels and brings no rotation operators.
    EXPECT_EQ(images[0].width, c.turned ? 65 : 100);
    if (c.turned) {
      // In the turned coordinates the cursor's x is the negated bottom edge, -(20 + 65) = -85, and
      // its y is the left edge, 10.
      EXPECT_EQ(decoded.First("SetCursor")->At("Point").Integer(0), -(20 + 65));
      EXPECT_EQ(decoded.First("SetCursor")->At("Point").Integer(1), 10);
    }
  }
}

TEST_F(ImageWriteTest, EnhancedRunsQueueTheirImages) {
  // The flag and the mode are set directly, without Prepare, so the test depends only on how the
  // writer treats a run that is already marked for enhancement.
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  object->enhancementMode = 2;
  const std::vector<Pixels> first = PhotoRows(8, 4);
  const std::vector<Pixels> second = PackedRows(8, 4, 24, [](LONG x, LONG y) { return ULONG(x * 9 + y * 300); });
  TestBitmap a(8, 4, BMF_24BPP, first);
  TestBitmap b(8, 4, BMF_24BPP, second);
  ASSERT_EQ(Write(a.Surface(), {8, 4}, RECTL{0, 0, 8, 4}, trivial), 1);
  ASSERT_EQ(Write(b.Surface(), {8, 4}, RECTL{0, 4, 8, 8}, trivial), 1);
  // Nothing may reach the stream before the flush. Both images wait in the queue until then.
  EXPECT_TRUE(Written().operators.empty());
  EXPECT_EQ(Queue()->count, 2u);
  ASSERT_EQ(RAS_FlushImageQueue(pdev.get(), 1), 0);
  const std::vector<SentImage> images = ImagesOf(Written());
  ASSERT_EQ(images.size(), 2u);
  // The expected bytes get the fake library's correction one by one and are then put red first.
  // The two pictures differ, so images flushed in the wrong order would fail as well.
  auto enhanced = [](Pixels p) {
    for (BYTE& v : p) v = testsupport::FakeEnhancementLibrary::Corrected(v);
    return RedFirst(p);
  };
  EXPECT_EQ(images[0].rows, enhanced(Joined(first)));
  EXPECT_EQ(images[1].rows, enhanced(Joined(second)));
}

TEST_F(ImageWriteTest, NoMemoryWhileQueueingFlushesAndWritesAtOnce) {
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  object->enhancementMode = 2;
  const std::vector<Pixels> rows = PhotoRows(8, 4);
  TestBitmap source(8, 4, BMF_24BPP, rows);
  // With a single failure the flush writes the waiting image and the new one follows at once: two
  // images, result 1. If allocations go on failing after the flush, the new image is lost: only
  // the waiting one is written, and the result is 0.
  struct Case {
    const char* name;
    unsigned failingAlloc;  // the GlobalAlloc call that fails
    bool andAfter;
    INT result;
    std::size_t written;  // images written by the call
  } cases[] = {
      {"taking the pixels, then again after the flush", 1, true, 0, 1},
      {"taking the pixels", 1, false, 1, 2},
      {"the queue entry", 2, false, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A flush that makes room ends the run: each case starts one.
    object->imageFlags |= CLR_IMAGE_FLAG_ENHANCE;
    // One image is queued before the failure is armed, so that the flush has something to write
    // and its output can be counted.
    ASSERT_EQ(Write(source.Surface(), {8, 4}, RECTL{0, 0, 8, 4}, trivial), 1);
    ASSERT_EQ(Queue()->count, 1u);
    Written();
    // The count is taken while an image is still queued. The failing call empties the queue, so
    // fewer blocks may remain afterwards but not more, hence the comparison with LE.
    const std::size_t blocks = pt::LiveHeapBlockCount();
    pt::FailNthCall("GlobalAlloc", c.failingAlloc, c.andAfter);
    EXPECT_EQ(Write(source.Surface(), {8, 4}, RECTL{0, 4, 8, 8}, trivial), c.result);
    pt::ClearFailures();
    EXPECT_EQ(Queue()->count, 0u);
    EXPECT_EQ(ImagesOf(Written()).size(), c.written);
    EXPECT_LE(pt::LiveHeapBlockCount(), blocks);
  }
}

TEST_F(ImageWriteTest, AFailingSinkEndsTheImageAndKeepsWhatWasWritten) {
  // The picture holds 200 * 100 * 3 = 60000 bytes of uneven values, which has to take more than
  // one WriteFile for the second call to fail.
  const std::vector<Pixels> rows = PackedRows(200, 100, 24, [](LONG x, LONG y) { return ULONG(x * 2654435761u ^ y * 40503u); });
  TestBitmap source(200, 100, BMF_24BPP, rows);
  const std::size_t blocks = pt::LiveHeapBlockCount();
  pt::FailNthCall("WriteFile", 2);
  EXPECT_EQ(Write(source.Surface(), {200, 100}, RECTL{0, 0, 200, 100}, trivial), 0);
  pt::ClearFailures();
  // The failed write must give back whatever it allocated on the way, so the count is equal and
  // not merely lower.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
  // What reached the file before the failing write is the image's start:
  // the same image written again begins with it.
  const Pixels kept = ReadHostFile(kImagePath);
  ASSERT_FALSE(kept.empty());
  XL_MarkStateUnknown(pdev.get());
  // The cached state was dropped just before, so this write sends the same opening operators as
  // the first. Without that the two beginnings could not match byte for byte.
  ASSERT_EQ(Write(source.Surface(), {200, 100}, RECTL{0, 0, 200, 100}, trivial), 1);
  EXPECT_EQ(OUT_Flush(channel), 0);
  const Pixels all = ReadHostFile(kImagePath);
  // The file must hold the kept bytes and at least as many again, which also keeps the comparison
  // below inside the vector.
  ASSERT_GE(all.size(), 2 * kept.size());
  // The second image has to start right behind the kept bytes. This holds only if nothing buffered
  // at the time of the failure is written later.
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.begin() + static_cast<std::ptrdiff_t>(kept.size())));
}

TEST_F(ImageWriteTest, NoSourceWritesNothing) {
  const SIZEL size{4, 4};
  const POINTL at{0, 0};
  const RECTL dest{0, 0, 4, 4};
  // A null source counts as nothing to draw, not as a failure, so the result is 1. The null matrix
  // and colour table must not be touched on this path.
  EXPECT_EQ(RAS_WriteImage(pdev.get(), nullptr, &size, &at, &dest, nullptr, nullptr, nullptr, nullptr, TRUE), 1);
  EXPECT_TRUE(Written().operators.empty());
}

}  // namespace
