// Colour-temperature and gamma presets, and the fixed tables behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "color/icc_conversion.h"
#include "icc_test_conversions.h"
#include "color/icc_tables.h"

namespace {

// Pixels are stored blue first, so out[0] is blue and out[2] is red.
void Convert(const ColorConversion& c, BYTE blue, BYTE green, BYTE red, BYTE out[3]) {
  const BYTE in[3] = {blue, green, red};
  ICC_ApplyConversion(&c, in, out, 1);
}

TEST(IccPreset, GraysOfThe6500KelvinPreset) {
  struct Case {
    // Ten times the gamma, so 22 means 2.2.
    int gammaCode;
    BYTE in;
    BYTE out;
  };
  // Gamma 1.0 treats the input as linear, so grays come out lighter; gamma 2.2
  // is close to sRGB's own curve.
  const Case cases[] = {{10, 51, 124},  {10, 128, 188}, {22, 51, 47},
                        {22, 128, 129}, {10, 0, 0},     {22, 255, 255}};
  for (const auto& c : cases) {
    icc_test::ZeroedConversion conv;
    ASSERT_EQ(ICC_InitPresetConversion(&conv, 6500, c.gammaCode), 0);
    EXPECT_EQ(conv.mode, ICC_MODE_MATRIX);
    EXPECT_EQ(conv.whitePreserving, 0);
    BYTE out[3];
    Convert(conv, c.in, c.in, c.in, out);
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_EQ(out[ch], c.out) << "gamma code " << c.gammaCode << " gray " << int(c.in) << " byte " << ch;
    }
  }
}

// The two curves differ most near black, where sRGB has a linear part. Byte 12 at gamma 2.2 is
// about 0.0012 linear, which encodes to roughly 4, so a bound much below nine would fail.
TEST(IccPreset, Gamma22At6500KelvinKeepsEveryGrayWithinNineLevels) {
  icc_test::ZeroedConversion conv;
  ASSERT_EQ(ICC_InitPresetConversion(&conv, 6500, 22), 0);
  BYTE in[256 * 3];
  BYTE out[256 * 3];
  for (int i = 0; i < 256; ++i) {
    in[3 * i] = in[3 * i + 1] = in[3 * i + 2] = static_cast<BYTE>(i);
  }
  ICC_ApplyConversion(&conv, in, out, 256);
  // Covers every byte and not an average per pixel, so a tint in a single channel counts as well.
  int worst = 0;
  for (int i = 0; i < 256 * 3; ++i) {
    worst = std::max(worst, std::abs(out[i] - in[i]));
  }
  EXPECT_LE(worst, 9);
}

TEST(IccPreset, WarmAndColdPresetsKeepWhiteAndStayInsideTheEncodingTable) {
  for (int kelvin : {5000, 9300}) {
    for (int gamma : {10, 14, 18, 22, 26}) {
      icc_test::ZeroedConversion conv;
      ASSERT_EQ(ICC_InitPresetConversion(&conv, kelvin, gamma), 0);
      EXPECT_EQ(conv.whitePreserving, 1);
      BYTE out[3];
      Convert(conv, 255, 255, 255, out);
      EXPECT_EQ(out[0], 255) << kelvin << " " << gamma;
      EXPECT_EQ(out[1], 255) << kelvin << " " << gamma;
      EXPECT_EQ(out[2], 255) << kelvin << " " << gamma;
    }
  }
  // Near white at 5000 K the top-cell corners exceed the 12-bit range; the
  // result is held at the table's last entry instead of reading past it.
  icc_test::ZeroedConversion warm;
  ASSERT_EQ(ICC_InitPresetConversion(&warm, 5000, 10), 0);
  // Checks the premise of this case: without a corner above 0xFFFF, the conversion below would not
  // show that the result is held.
  EXPECT_GT(warm.topCellCorners[6][0], 0xFFFF);  // corner (F, F, E), red
  BYTE out[3];
  Convert(warm, 240, 255, 255, out);
  EXPECT_EQ(out[2], 255);
  EXPECT_LT(out[0], 255);  // blue drops: the warm preset tints near-white
}

TEST(IccPreset, UnknownValuesAreRefused) {
  struct Case {
    int kelvin;
    int gamma;
  };
  for (const auto& c : {Case{6000, 22}, Case{6500, 12}, Case{0, 0}, Case{9300, 27}}) {
    icc_test::ZeroedConversion conv;
    // Both fields start out set, so the checks after the call prove that a refusal resets them.
    // With an untouched zeroed struct, leftover values could pass unnoticed.
    conv.mode = ICC_MODE_MATRIX;
    conv.whitePreserving = 1;
    EXPECT_EQ(ICC_InitPresetConversion(&conv, c.kelvin, c.gamma), -1) << c.kelvin << " " << c.gamma;
    EXPECT_EQ(conv.mode, ICC_MODE_NONE);
    EXPECT_EQ(conv.whitePreserving, 0);
  }
  // A null conversion is refused with the same -1, even though the preset itself is valid.
  EXPECT_EQ(ICC_InitPresetConversion(nullptr, 6500, 22), -1);
}

TEST(IccTables, FixedTablesFollowTheirFormulas) {
  for (int i = 0; i < ICC_ENCODING_ENTRIES; ++i) {
    const double x = i / 4095.0;
    // The linear part covers entries 0 to 12, since 0.0031308 x 4095 is about 12.8. Entry 12 gives
    // 9.65 and is stored as 10.
    const double encoded = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
    ASSERT_EQ(kIccOutputEncoding[i], static_cast<int>(std::floor(255.0 * encoded + 0.5))) << i;
  }
  const int codes[ICC_GAMMA_TABLE_COUNT] = {10, 14, 18, 22, 26};
  for (int t = 0; t < ICC_GAMMA_TABLE_COUNT; ++t) {
    for (int i = 0; i < 256; ++i) {
      // Code 10 reduces to i x 257, so entry 51 is 13107; the other codes bend that line.
      const double v = 65535.0 * std::pow(i / 255.0, codes[t] / 10.0);
      ASSERT_EQ(kIccGammaTables[t][i], static_cast<int>(std::floor(v + 0.5))) << codes[t] << " " << i;
    }
  }
}

}  // namespace
