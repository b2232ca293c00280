// Floating-point colour arithmetic: Lab to XYZ, 3 x 3 matrices and the white
// adaptation to D65.
#include <gtest/gtest.h>

#include <cmath>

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
