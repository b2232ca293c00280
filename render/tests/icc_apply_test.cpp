// Applying conversions: channel order, the copy cases and the grid path.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "color/icc_conversion.h"
#include "icc_test_conversions.h"
#include "color/icc_tables.h"

namespace {

// Identity curves and a matrix with the given 16.16 coefficients.
icc_test::ZeroedConversion MatrixConversion(std::initializer_list<std::int32_t> m) {
  icc_test::ZeroedConversion c;
  for (int ch = 0; ch < 3; ++ch) {
    for (int i = 0; i < 256; ++i) {
      c.inputCurves[ch][i] = static_cast<WORD>(i * 257);
    }
  }
  std::copy(m.begin(), m.end(), c.matrix);
  c.mode = ICC_MODE_MATRIX;
  return c;
}

BYTE Encode(int component) {
  return kIccOutputEncoding[(component * 257) >> 4];
}

TEST(IccApply, RedIsByteTwoOnTheWayInAndOut) {
  // Output red = input red only; green and blue get nothing.
  const icc_test::ZeroedConversion c = MatrixConversion({65536, 0, 0, 0, 0, 0, 0, 0, 0});
  const BYTE in[] = {0, 0, 200, 200, 0, 0, 0, 200, 0};  // red, blue, green pixels
  BYTE out[9];
  ICC_ApplyConversion(&c, in, out, 3);
  const BYTE expected[] = {0, 0, Encode(200), 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(out, expected, 9));
}

TEST(IccApply, MatrixResultsAreHeldInsideTwelveBits) {
  // Twice red, minus red: the first overflows 4095, the second goes negative.
  const icc_test::ZeroedConversion c = MatrixConversion({131072, 0, 0, 0, 0, 0, -65536, 0, 0});
  const BYTE in[] = {0, 0, 255};
  BYTE out[3];
  ICC_ApplyConversion(&c, in, out, 1);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[0], 0);
}

TEST(IccApply, CopiesAndNoOps) {
  const BYTE in[] = {1, 2, 3, 4, 5, 6};
  icc_test::ZeroedConversion none;
  none.mode = ICC_MODE_NONE;
  for (const ColorConversion* c :
       {static_cast<const ColorConversion*>(nullptr), static_cast<const ColorConversion*>(&none)}) {
    BYTE out[6] = {};
    ICC_ApplyConversion(c, in, out, 2);
    EXPECT_EQ(0, std::memcmp(in, out, 6));
  }

  const icc_test::ZeroedConversion c = MatrixConversion({65536, 0, 0, 0, 65536, 0, 0, 0, 65536});
  BYTE out[6] = {9, 9, 9, 9, 9, 9};
  ICC_ApplyConversion(&c, in, out, 0);
  ICC_ApplyConversion(&c, nullptr, out, 2);
  ICC_ApplyConversion(&c, in, nullptr, 2);
  ICC_ApplyConversion(nullptr, in, out, 0);
  for (BYTE b : out) {
    EXPECT_EQ(b, 9);
  }
}

TEST(IccApply, GridInterpolatesEachChannelFromItsOwnAxis) {
  // A grid whose entry at (r, g, b) is (r, g, b) x 4096: linear in each axis,
  // so interpolation gives back the curve value and any mixed-up index or
  // channel shows.
  icc_test::ZeroedConversion c = MatrixConversion({});
  std::vector<WORD> grid(ICC_GRID_ENTRIES * 3);
  for (int r = 0; r < 17; ++r) {
    for (int g = 0; g < 17; ++g) {
      for (int b = 0; b < 17; ++b) {
        WORD* e = &grid[(r * 289 + g * 17 + b) * 3];
        e[0] = static_cast<WORD>(std::min(r * 4096, 65535));
        e[1] = static_cast<WORD>(std::min(g * 4096, 65535));
        e[2] = static_cast<WORD>(std::min(b * 4096, 65535));
      }
    }
  }
  c.grid = grid.data();
  c.mode = ICC_MODE_GRID;
  // Every tetrahedron gets visited: all orders of the three fractions.
  const BYTE samples[][3] = {{10, 100, 200}, {200, 100, 10}, {100, 10, 200}, {100, 200, 10},
                             {10, 200, 100}, {200, 10, 100}, {77, 77, 77},   {0, 0, 0}};
  for (const auto& s : samples) {
    BYTE out[3];
    ICC_ApplyConversion(&c, s, out, 1);
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_EQ(out[ch], Encode(s[ch]))
          << int(s[0]) << "," << int(s[1]) << "," << int(s[2]) << " byte " << ch;
    }
  }
  // The top cell's upper corner holds 65535, not 65536: at most one step low.
  const BYTE white[] = {255, 255, 255};
  BYTE out[3];
  ICC_ApplyConversion(&c, white, out, 1);
  for (BYTE v : out) {
    EXPECT_GE(v, 254);
  }
}

}  // namespace
