// Pixels taken from engine bitmaps: translation kinds and the rows they give,
// realignment of sub-byte sources, both row orders, flips and mirroring.
#include <gtest/gtest.h>

#include <platform/testing_xlate.h>

#include <cstring>

#include "image_world.h"
#include "raster/downscale.h"
#include "raster/pixel_fetch.h"

namespace {

using image_world::PackedRows;
using image_world::Pixels;
using image_world::TestBitmap;
namespace pt = platform::testing;

// Fetched rows copied out, the memory released.
Pixels Fetch(SURFOBJ* source, SIZEL size, POINTL at, XLATEOBJ* xlate, INT mode, DWORD flip = 0,
             DownscaleHolder* downscale = nullptr) {
  // RAS_FetchPixels returns a locked pointer and hands the block behind it over through `memory`;
  // the caller has to unlock and free it. A null pointer becomes an empty result here.
  HGLOBAL memory = nullptr;
  BYTE* pixels = RAS_FetchPixels(source, &size, &at, xlate, mode, &memory, downscale, flip);
  if (pixels == nullptr) return {};
  // The size of the whole block is taken, so comparing with the expected bytes also checks that
  // the rows carry no padding and nothing follows them.
  const std::size_t bytes = GlobalSize(memory);
  Pixels out(pixels, pixels + bytes);
  GlobalUnlock(memory);
  GlobalFree(memory);
  return out;
}

// A pixel value that differs across the bitmap, within `bits`.
ULONG Sample(LONG x, LONG y, DWORD bits) {
  // For example (1, 0) gives 37 + 0 + 7 + 3 = 47, which is 15 in 4 bits and 1 in 1 bit.
  const ULONG v = static_cast<ULONG>(x * 37 + y * 101 + (x ^ y) * 7 + 3);
  // At 32 bits the multiplication fills the fourth byte too, (0, 0) giving 0x03030303, so a fetch
  // that fails to drop that byte shows up. The mask is built in 64 bits to keep the shift in
  // range.
  return bits >= 32 ? v * 0x01010101u : v & ((1ull << bits) - 1);
}

// Owns the translations a test builds. Keep records each one and passes it through, so it can
// stand inside a case table, and TearDown deletes them and disarms a forced allocation failure
// even when an assertion ended the test early.
class PixelFetchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (XLATEOBJ* x : xlates) pt::DeleteXlate(x);
    pt::ClearFailures();
  }
  XLATEOBJ* Keep(XLATEOBJ* x) {
    xlates.push_back(x);
    return x;
  }
  std::vector<XLATEOBJ*> xlates;
};

// The kind depends on the pixel depth as well as on the translation. An identity is a plain copy
// at 24 bits, but at 32 bits it has no shortcut, while dropping the fourth byte is the reverse. A
// table over 8-bit pixels counts as a copy whatever its entries are, because the rows keep the
// indices.
TEST_F(PixelFetchTest, TranslationKindsFromTheFourProbes) {
  struct Case {
    const char* name;
    XLATEOBJ* xlate;
    DWORD bits;
    INT kind;
  } cases[] = {
      {"identity, 24-bit", Keep(pt::BuildTrivialXlate()), 24, RAS_XLATE_COPY},
      {"identity, 32-bit", Keep(pt::BuildTrivialXlate()), 32, RAS_XLATE_EACH},
      {"fourth byte dropped, 24-bit", Keep(pt::BuildChannelXlate(pt::ChannelXlate::kFourthByteDropped)), 24,
       RAS_XLATE_EACH},
      {"fourth byte dropped, 32-bit", Keep(pt::BuildChannelXlate(pt::ChannelXlate::kFourthByteDropped)), 32,
       RAS_XLATE_DROP_FOURTH},
      {"red-blue swap, 24-bit", Keep(pt::BuildChannelXlate(pt::ChannelXlate::kRedBlueSwap)), 24, RAS_XLATE_SWAP},
      {"red-blue swap, 32-bit", Keep(pt::BuildChannelXlate(pt::ChannelXlate::kRedBlueSwap)), 32, RAS_XLATE_SWAP},
      {"5-6-5", Keep(pt::BuildChannelXlate(pt::ChannelXlate::k565)), 16, RAS_XLATE_EACH},
      {"any function", Keep(pt::BuildFunctionXlate([](ULONG c) { return c ^ 0x10; })), 24, RAS_XLATE_EACH},
      {"table of an 8-bit source", Keep(pt::BuildTableXlate({0, 1}, {0, 0xFFFFFF})), 8, RAS_XLATE_COPY},
      {"no translation", nullptr, 24, RAS_XLATE_COPY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RAS_TranslationKind(c.xlate, c.bits), c.kind) << c.name;
  }
}

TEST_F(PixelFetchTest, DirectSourcesBecomeBlueGreenRedRows) {
  const LONG width = 9;
  const LONG height = 4;
  struct Case {
    const char* name;
    ULONG format;
    DWORD bits;
    XLATEOBJ* xlate;
    // Compared for the 24-bit and 32-bit cases; the 16-bit ones are checked against a lower bound
    // instead.
    std::size_t calls;  // XLATEOBJ_iXlate calls for the whole fetch
  } cases[] = {
      {"24-bit swapped", BMF_24BPP, 24, Keep(pt::BuildChannelXlate(pt::ChannelXlate::kRedBlueSwap)), 4},
      {"24-bit copied", BMF_24BPP, 24, Keep(pt::BuildTrivialXlate()), 4},
      {"24-bit without translation", BMF_24BPP, 24, nullptr, 0},
      {"32-bit, fourth byte dropped", BMF_32BPP, 32,
       Keep(pt::BuildChannelXlate(pt::ChannelXlate::kFourthByteDropped)), 4},
      {"16-bit 5-5-5", BMF_16BPP, 16, Keep(pt::BuildChannelXlate(pt::ChannelXlate::k555)), 0},
      {"16-bit 5-6-5", BMF_16BPP, 16, Keep(pt::BuildChannelXlate(pt::ChannelXlate::k565)), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto value = [&](LONG x, LONG y) { return Sample(x, y, c.bits); };
    TestBitmap source(width, height, c.format, PackedRows(width, height, c.bits, value));
    // What each pixel must become, through the translation where there is one.
    Pixels expected;
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        const ULONG v = value(x, y);
        const ULONG color = c.xlate != nullptr ? XLATEOBJ_iXlate(c.xlate, v) : v;
        // Low byte first, three bytes a pixel and no row padding: 9 x 4 pixels make 108 bytes.
        expected.insert(expected.end(), {BYTE(color), BYTE(color >> 8), BYTE(color >> 16)});
      }
    }
    // The expected pixels were made with XLATEOBJ_iXlate as well, so the count restarts just
    // before the fetch.
    pt::ResetXlateCallCount();
    EXPECT_EQ(Fetch(source.Surface(), {width, height}, {0, 0}, c.xlate, RAS_FETCH_COLOR), expected);
    if (c.bits != 16) {
      // Only the four probes: every pixel is moved, none translated.
      EXPECT_EQ(pt::XlateCallCount(), c.calls);
    } else {
      // 16-bit pixels have no byte-moving shortcut, so calls beyond the four probes must appear.
      EXPECT_GT(pt::XlateCallCount(), 4u);
    }
  }
}

// Sources of every depth read from odd points of top-down and bottom-up
// bitmaps, straight and flipped, against pixels picked one by one.
TEST_F(PixelFetchTest, RowsFromAnyPointInBothRowOrdersAndFlips) {
  const LONG width = 23;
  const LONG height = 7;
  // The window is smaller than the bitmap and stays inside it from each start point; those with y
  // = 2 reach its last row (2 + 5 = 7).
  const SIZEL size{13, 5};
  struct Case {
    ULONG format;
    DWORD bits;
    // x = 3 starts inside a byte at 1 and 4 bits and forces a realignment; x = 8 at 1 bit and x =
    // 2 at 4 bits start on a byte boundary.
    POINTL at;
  } cases[] = {{BMF_1BPP, 1, {3, 1}}, {BMF_1BPP, 1, {8, 2}}, {BMF_4BPP, 4, {3, 1}}, {BMF_4BPP, 4, {2, 0}},
               {BMF_8BPP, 8, {5, 2}}, {BMF_24BPP, 24, {7, 1}}};
  for (const Case& c : cases) {
    auto value = [&](LONG x, LONG y) { return Sample(x, y, c.bits); };
    const std::vector<Pixels> rows = PackedRows(width, height, c.bits, value);
    TestBitmap topDown(width, height, c.format, rows, true);
    TestBitmap bottomUp(width, height, c.format, rows, false);
    const Pixels before = topDown.Bytes();
    for (DWORD flip : {0u, DWORD(RAS_FLIP_X), DWORD(RAS_FLIP_Y), DWORD(RAS_FLIP_X | RAS_FLIP_Y)}) {
      SCOPED_TRACE(testing::Message() << c.bits << " bits from (" << c.at.x << ", " << c.at.y << "), flip " << flip);
      // A flip turns the fetched window, not the whole bitmap: from x = 3 with RAS_FLIP_X, target
      // pixel 0 is source pixel 3 + 12 = 15. The wanted rows keep the depth of the source, so
      // indexed pixels come back as indices.
      const std::vector<Pixels> wanted = PackedRows(size.cx, size.cy, c.bits, [&](LONG x, LONG y) {
        const LONG sx = (flip & RAS_FLIP_X) != 0 ? size.cx - 1 - x : x;
        const LONG sy = (flip & RAS_FLIP_Y) != 0 ? size.cy - 1 - y : y;
        return value(c.at.x + sx, c.at.y + sy);
      });
      Pixels expected;
      for (const Pixels& row : wanted) expected.insert(expected.end(), row.begin(), row.end());
      XLATEOBJ* xlate = c.bits == 24 ? nullptr : Keep(pt::BuildTrivialXlate());
      EXPECT_EQ(Fetch(topDown.Surface(), size, c.at, xlate, RAS_FETCH_COLOR, flip), expected);
      // Both bitmaps hold the same picture, so the row order in memory must not show in the
      // result.
      EXPECT_EQ(Fetch(bottomUp.Surface(), size, c.at, xlate, RAS_FETCH_COLOR, flip), expected);
    }
    // Mirroring works on the copy.
    EXPECT_EQ(topDown.Bytes(), before);
  }
}

TEST_F(PixelFetchTest, MirroredRowsReversePixelsAndShiftInZeros) {
  // A 1-bit row of 13 pixels: 1011 0011 1000 1 reversed is 1000 1110 0110 1,
  // the three bits past the last pixel zero.
  Pixels one = {0xB3, 0x88};
  RAS_MirrorRow(one.data(), 13, one.size(), 1);
  EXPECT_EQ(one, (Pixels{0x8E, 0x68}));
  // Five nibbles fill two and a half bytes; the unused half must end up last again and not in
  // front of the first pixel.
  Pixels four = {0x12, 0x34, 0x50};
  RAS_MirrorRow(four.data(), 5, four.size(), 4);
  EXPECT_EQ(four, (Pixels{0x54, 0x32, 0x10}));
  Pixels eight = {1, 2, 3, 4};
  RAS_MirrorRow(eight.data(), 4, eight.size(), 8);
  EXPECT_EQ(eight, (Pixels{4, 3, 2, 1}));
  // Whole triples change places while the bytes inside each keep their order.
  Pixels rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  RAS_MirrorRow(rgb.data(), 3, rgb.size(), 24);
  EXPECT_EQ(rgb, (Pixels{7, 8, 9, 4, 5, 6, 1, 2, 3}));
}

TEST_F(PixelFetchTest, ShiftedBitsStartAtTheFirstByteAndEndInZeros) {
  const Pixels source = {0x0F, 0xF0, 0xAA};
  // Filled with 0xEE so that bits left unwritten would be seen.
  Pixels out(2, 0xEE);
  // Twelve bits from bit 4 on are eight ones and four zeros. The next source bits are 1010, so
  // without clearing the tail the second byte would be 0x0A.
  RAS_ShiftBits(source.data(), out.data(), 12, 4);
  EXPECT_EQ(out, (Pixels{0xFF, 0x00}));
  // Nine bits from bit 7 on: five ones, then four zeros. The 0xAA that follows must not leak into
  // the second byte.
  RAS_ShiftBits(source.data(), out.data(), 9, 7);
  EXPECT_EQ(out, (Pixels{0xF8, 0x00}));
}

TEST_F(PixelFetchTest, MasksSetABitForEveryWhitePixel) {
  XLATEOBJ* swap = Keep(pt::BuildChannelXlate(pt::ChannelXlate::kRedBlueSwap));
  // White, black, almost white, white: only exact white counts, which gives 1001 and, padded to a
  // byte, 0x90.
  const std::vector<Pixels> rows = {{0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}};
  TestBitmap rgb(4, 1, BMF_24BPP, rows);
  EXPECT_EQ(Fetch(rgb.Surface(), {4, 1}, {0, 0}, swap, RAS_FETCH_MASK), (Pixels{0x90}));
  // 4-bit indices through a table: entry 2 is white.
  XLATEOBJ* table = Keep(pt::BuildTableXlate({0, 1, 2}, {0x000000, 0x808080, 0xFFFFFF}));
  TestBitmap indexed(5, 1, BMF_4BPP, {{0x21, 0x02, 0x20}});
  // The row holds the indices 2, 1, 0, 2, 2; the four from x = 1 are 1, 0, 2, 2, so the bits are
  // 0011. The grey entry 1 stays clear.
  EXPECT_EQ(Fetch(indexed.Surface(), {4, 1}, {1, 0}, table, RAS_FETCH_MASK), (Pixels{0x30}));
}

TEST_F(PixelFetchTest, ReducedRowsAverageTheSource) {
  // 100 x 2 into 50 x 1: every target pixel the rounded mean of four.
  const std::vector<Pixels> rows = PackedRows(100, 2, 24, [](LONG x, LONG y) {
    const ULONG v = static_cast<ULONG>(x * 2 + y * 3);
    // Blue and green rise with x while red falls, so a mix-up of the channels or a missing mirror
    // changes the result.
    return v | (v << 8) | ((255 - v) << 16);
  });
  TestBitmap source(100, 2, BMF_24BPP, rows);
  DownscaleHolder holder{RAS_CreateDownscale(), 50, 1};
  ASSERT_NE(holder.record, nullptr);
  ASSERT_EQ(RAS_InitDownscale(holder.record, 100, 2, 50, 1), 1);
  const Pixels out = Fetch(source.Surface(), {100, 2}, {0, 0}, nullptr, RAS_FETCH_COLOR, RAS_FLIP_X, &holder);
  // The fetch only uses the reduction record; freeing it stays with the code that created it.
  RAS_FreeDownscale(holder.record);
  ASSERT_EQ(out.size(), 150u);
  for (LONG t = 0; t < 50; ++t) {
    // Mirrored: target t holds source pixels 98 - 2t and 99 - 2t.
    const LONG x = 98 - 2 * t;
    // The sum is 8x + 10, so the mean always ends in one half and tests the rounding. For t = 0, x
    // is 98 and the sum 794: 198.5 becomes 199, and red, 226 / 4 = 56.5, becomes 57.
    const ULONG sum = (x * 2) + (x * 2 + 2) + (x * 2 + 3) + (x * 2 + 5);
    EXPECT_EQ(out[t * 3], static_cast<BYTE>((sum * 256 + 512) / 1024)) << t;
    EXPECT_EQ(out[t * 3 + 2], static_cast<BYTE>(((1020 - sum) * 256 + 512) / 1024)) << t;
  }
}

TEST_F(PixelFetchTest, BadRequestsAndMissingMemoryGiveNothing) {
  TestBitmap source(8, 4, BMF_24BPP, {});
  HGLOBAL memory = nullptr;
  SIZEL size{8, 4};
  POINTL at{0, 0};
  SIZEL tooWide{9, 4};
  // Eight pixels from x = 1 would end at 9, one past the bitmap.
  POINTL outside{1, 0};
  EXPECT_EQ(RAS_FetchPixels(source.Surface(), &tooWide, &at, nullptr, RAS_FETCH_COLOR, &memory, nullptr, 0), nullptr);
  EXPECT_EQ(RAS_FetchPixels(source.Surface(), &size, &outside, nullptr, RAS_FETCH_COLOR, &memory, nullptr, 0),
            nullptr);
  TestBitmap wide(8, 4, BMF_32BPP, {});
  // A 32-bit source needs a translation; without one the fetch is refused, unlike at 24 bits.
  EXPECT_EQ(RAS_FetchPixels(wide.Surface(), &size, &at, nullptr, RAS_FETCH_COLOR, &memory, nullptr, 0), nullptr);
  // Counted after the bitmaps exist, so a difference could only come from the failing fetch.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(RAS_FetchPixels(source.Surface(), &size, &at, nullptr, RAS_FETCH_COLOR, &memory, nullptr, 0), nullptr);
  EXPECT_EQ(memory, nullptr);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

}  // namespace
