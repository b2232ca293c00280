// Input curves from 'curv' tags and the resampling of lut tables.
#include <gtest/gtest.h>

#include <vector>

#include "color/icc_internal.h"
#include "icc_fixture_builder.h"

namespace {

using icc_fixture::Curv;

// Fills the curve with 0xABCD before the call, so a test can tell an entry that was never written
// from a computed one. The builder's return value is handed back only when the caller passes
// `result`.
std::vector<WORD> CurveOf(const icc_fixture::Bytes& tag, int* result = nullptr) {
  std::vector<WORD> curve(256, 0xABCD);
  const int r = ICC_BuildCurveFromTrc(tag.data(), static_cast<DWORD>(tag.size()), curve.data());
  if (result != nullptr) {
    *result = r;
  }
  return curve;
}

// A lone entry is a gamma in 8.8 fixed point, so 256 means 1.0 and must match the empty tag. The
// factor 257 stretches a byte over the full 16 bits: 255 x 257 = 65535.
TEST(IccCurve, IdentityFromNoEntriesAndFromGammaOne) {
  for (const auto& tag : {Curv({}), Curv({256})}) {
    const auto curve = CurveOf(tag);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(curve[i], 257 * i) << i;
    }
  }
}

TEST(IccCurve, TwoHundredFiftySixEntriesAreCopied) {
  std::vector<std::uint16_t> entries(256);
  for (int i = 0; i < 256; ++i) {
    // The sequence wraps and jumps up and down (i = 8 gives 63365, i = 9 gives 5748), so an entry
    // taken from a neighbouring index or blended with one would show.
    entries[i] = static_cast<std::uint16_t>((i * 7919 + 13) % 65536);
  }
  const auto curve = CurveOf(Curv(entries));
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(curve[i], entries[i]) << i;
  }
}

// Index i falls at position i x (n - 1) / 255 among n entries. With three entries, index 128 is at
// 256/255, just 1/255 past the middle one.
TEST(IccCurve, OtherCountsInterpolateAndTruncate) {
  struct Case {
    std::vector<std::uint16_t> entries;
    int index;
    WORD expected;
  };
  const Case cases[] = {
      {{0, 1000, 65535}, 0, 0},
      {{0, 1000, 65535}, 1, 7},        // 1000 x 2/255 = 7.84
      {{0, 1000, 65535}, 128, 1253},   // 1000 + 64535 / 255 = 1253.08
      {{0, 1000, 65535}, 254, 65028},  // 1000 + 64535 x 253/255 = 65028.8
      {{0, 1000, 65535}, 255, 65535},
      {{1000, 0}, 1, 996},  // falling: 996.08
      {{1000, 0}, 255, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurveOf(Curv(c.entries))[c.index], c.expected)
        << c.entries.size() << " entries, index " << c.index;
  }
}

// Index 51 is exactly 0.2 of the range, so gamma 2.0 gives 0.04 x 65535 = 2621.4, truncated to
// 2621.
TEST(IccCurve, SingleEntryIsAnEightDotEightGamma) {
  struct Case {
    std::uint16_t stored;
    int index;
    WORD expected;
  };
  // 512 is gamma 2.0, 128 is gamma 0.5: trunc(65535 x (i / 255)^gamma).
  const Case cases[] = {
      {512, 51, 2621}, {512, 128, 16512}, {512, 255, 65535}, {128, 128, 46431}, {128, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CurveOf(Curv({c.stored}))[c.index], c.expected) << c.stored << " at " << c.index;
  }
}

TEST(IccCurve, CountsBeyondTheTagAreRefused) {
  auto claimsMore = Curv({1, 2});
  // The count is big-endian in bytes 8 to 11, so this changes its lowest byte.
  claimsMore[11] = 5;  // count 5, two entries present
  auto huge = Curv({1, 2});
  // Doubled in 32 bits, this count wraps to 4, exactly the bytes the two entries take, so a size
  // check done after the wrap would accept it.
  huge[8] = 0x80;  // count 0x80000002: twice that overflows 32 bits
  // Ten bytes end in the middle of the count field.
  const icc_fixture::Bytes tooShort = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0};
  for (const auto& tag : {claimsMore, huge, tooShort}) {
    int result = 0;
    const auto curve = CurveOf(tag, &result);
    EXPECT_EQ(result, ICC_ERR_READ);
    EXPECT_EQ(curve[0], 0xABCD);  // nothing written
  }
}

TEST(IccResample, EndsKeptInteriorTruncatedAndBytesScaled) {
  const BYTE wide[] = {0x00, 0x00, 0xFF, 0xFF};  // 0, 65535
  std::vector<WORD> out(4096);
  ICC_ResampleTable16(wide, 2, out.data(), 4096);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 16);        // 65535 / 4095 = 16.004
  EXPECT_EQ(out[4094], 65518);  // 65535 x 4094 / 4095 = 65518.99
  EXPECT_EQ(out[4095], 65535);

  const BYTE narrow[] = {0, 10, 255};
  std::vector<WORD> five(5);
  // Bytes are widened by 256, not 257, so 255 ends at 65280. Position 1.5 gives 2560 + 62720 / 2 =
  // 33920.
  ICC_ResampleTable8(narrow, 3, five.data(), 5);
  // Positions 0, 0.5, 1, 1.5, 2 over 0, 2560, 65280.
  const WORD expected[] = {0, 1280, 2560, 33920, 65280};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(five[i], expected[i]) << i;
  }
}

}  // namespace
