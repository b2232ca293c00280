// Floating-point colour arithmetic: Lab to XYZ, 3 x 3 matrices and the white
// adaptation to D65.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "color/icc_constants.h"
#include "color/icc_internal.h"
#include "color/icc_matrix.h"

namespace {

TEST(IccMatrix, InverseTimesMatrixIsIdentityAndSingularIsRefused) {
  double inverse[9];
  ASSERT_TRUE(ICC_InvertMatrix3(kIccAdaptationBasis, inverse));
  double product[9];
  ICC_MultiplyMatrix3(kIccAdaptationBasis, inverse, product);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-12) << i;
  }
  const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
  EXPECT_FALSE(ICC_InvertMatrix3(singular, inverse));
}

TEST(IccMatrix, MultiplyIsLeftTimesRight) {
  const double left[9] = {1, 2, 0, 0, 1, 0, 0, 0, 1};
  const double right[9] = {1, 0, 0, 3, 1, 0, 0, 0, 1};
  double out[9];
  ICC_MultiplyMatrix3(left, right, out);
  const double expected[9] = {7, 2, 0, 3, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) {
    EXPECT_DOUBLE_EQ(out[i], expected[i]) << i;
  }
}

TEST(IccMatrix, FixedPointTruncatesTowardZeroAndRefusesWhatDoesNotFit) {
  const double in[9] = {1.0,      -1.0,     0.5, 1.0 / 65536.0 * 2.9, -1.0 / 65536.0 * 2.9, 0,
                        32767.99, -32768.0, 3.0};
  std::int32_t out[9];
  ASSERT_TRUE(IccStoreFixedMatrix(in, out));
  const std::int32_t expected[9] = {65536, -65536, 32768, 2, -2, 0, 2147482992, INT32_MIN, 196608};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(out[i], expected[i]) << i;
  }
  for (double bad : {32768.0, -32768.01, double(NAN), double(INFINITY)}) {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    m[4] = bad;
    EXPECT_FALSE(IccStoreFixedMatrix(m, out)) << bad;
  }
}

TEST(IccLab, BothBranchesOfEachComponent) {
  const double white[3] = {0.9642, 1.0, 0.8249};
  double xyz[3];
  ICC_LabToXyz(100.0, 0.0, 0.0, white, xyz);
  EXPECT_NEAR(xyz[0], 0.9642, 1e-12);
  EXPECT_NEAR(xyz[1], 1.0, 1e-12);
  EXPECT_NEAR(xyz[2], 0.8249, 1e-12);

  // Mid gray: t = 66 / 116 on all three.
  ICC_LabToXyz(50.0, 0.0, 0.0, white, xyz);
  const double t3 = std::pow(66.0 / 116.0, 3);
  EXPECT_NEAR(xyz[1], t3, 1e-12);
  EXPECT_NEAR(xyz[0], 0.9642 * t3, 1e-12);

  // Dark: L* below 8 takes the linear part for Y, and a strongly negative a*
  // pushes u below the knee.
  ICC_LabToXyz(4.0, -40.0, 30.0, white, xyz);
  const double t = 7.787 * 4.0 / 903.29 + 16.0 / 116.0;
  EXPECT_NEAR(xyz[1], 4.0 / 903.29, 1e-12);
  EXPECT_NEAR(xyz[0], 0.9642 * (t - 40.0 / 500.0 - 16.0 / 116.0) / 7.787, 1e-12);
  EXPECT_NEAR(xyz[2], 0.8249 * (t - 30.0 / 200.0 - 16.0 / 116.0) / 7.787, 1e-12);
}

TEST(IccAdaptation, D65WhiteNeedsNoAdaptationAndD50WhiteLandsOnSrgbWhite) {
  const double d65[3] = {0.9504, 1.0, 1.0889};
  double m[9];
  ICC_BuildAdaptationMatrix(d65, m);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(m[i], kIccXyzToLinearSrgb[i], 1e-4) << i;
  }

  ICC_BuildAdaptationMatrix(kIccD50, m);
  for (int row = 0; row < 3; ++row) {
    const double v = m[row * 3] * kIccD50[0] + m[row * 3 + 1] * kIccD50[1] + m[row * 3 + 2] * kIccD50[2];
    EXPECT_NEAR(v, 1.0, 2e-3) << row;
  }
}

}  // namespace

namespace {

// A CLUT of points^3 entries whose value at grid index (i, j, k) is given by f,
// the same in all three outputs but scaled per output so that a mixed-up
// channel shows; stored as big-endian 16-bit values.
template <class F>
std::vector<BYTE> Clut16(DWORD points, F f) {
  std::vector<BYTE> clut;
  for (DWORD i = 0; i < points; ++i)
    for (DWORD j = 0; j < points; ++j)
      for (DWORD k = 0; k < points; ++k)
        for (int c = 1; c <= 3; ++c) {
          const unsigned v = f(i, j, k) * c;
          clut.push_back(static_cast<BYTE>(v >> 8));
          clut.push_back(static_cast<BYTE>(v));
        }
  return clut;
}

TEST(IccSampleLut, GridPointsAreExactAndCellsInterpolateAlongTheirTetrahedron) {
  // Corner values that no single plane fits: each tetrahedron gives its own answer.
  const auto cube =
      Clut16(2, [](DWORD i, DWORD j, DWORD k) { return 1000 * i + 3000 * j + 9000 * k + 7000 * i * j * k; });
  struct Case {
    int r, g, b;
    DWORD expected;  // first output
  };
  const Case cases[] = {
      {0, 0, 0, 0},       {16, 16, 16, 20000},
      {16, 0, 16, 10000}, {8, 8, 8, 10000},  // halfway on the main diagonal
      {12, 4, 0, 1500},                      // r > g > b: 0.75 x 1000 + 0.25 x (4000 - 1000)
      {4, 12, 0, 2500},                      // g > r > b: 0.75 x 3000 + 0.25 x (4000 - 3000)
      {0, 4, 12, 7500},                      // b > g > r: 0.75 x 9000 + 0.25 x (12000 - 9000)
      {1, 0, 0, 63},                         // 62.5 rounds up; the third output 187.5 to 188
  };
  for (const auto& c : cases) {
    DWORD out[3];
    ICC_SampleLut16(cube.data(), 2, c.r, c.g, c.b, out);
    EXPECT_EQ(out[0], c.expected) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(out[2], c.r == 1 ? 188u : 3 * c.expected) << c.r << "," << c.g << "," << c.b;
  }

  // Three points per axis: step 8 lands on the middle point exactly, and the
  // 8-bit member scales bytes by 256.
  const auto three = Clut16(3, [](DWORD i, DWORD j, DWORD k) { return 100 * i * i + 10 * j + k; });
  DWORD out[3];
  ICC_SampleLut16(three.data(), 3, 8, 16, 8, out);
  EXPECT_EQ(out[0], 100u + 20u + 1u);
  std::vector<BYTE> bytes = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33,
                             14, 24, 34, 15, 25, 35, 16, 26, 36, 17, 27, 37};
  ICC_SampleLut8(bytes.data(), 2, 16, 16, 16, out);
  EXPECT_EQ(out[0], 17u << 8);
  EXPECT_EQ(out[2], 37u << 8);
}

}  // namespace
