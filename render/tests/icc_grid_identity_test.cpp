// The grid conversion gives the same bytes as the branching tetrahedral
// interpolation it replaced (kept below as the reference), over the fixture
// scanner profiles, random grids and curves (ties between fractions
// included), every pixel of a coarse lattice and rows of an A4 photograph.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "color/icc_conversion.h"
#include "color/icc_tables.h"
#include "color/icc_tetrahedral.h"
#include "icc_fixture_builder.h"
#include "page_bands.h"

namespace {

// The previous grid routine, unchanged but for its name.
void ReferenceApplyGrid(const ColorConversion* conversion, const BYTE* src, BYTE* dst, DWORD pixelCount) {
  constexpr DWORD kCornerOffset[8] = {0, 1, 17, 18, 289, 290, 306, 307};
  auto limit12 = [](std::int64_t v) { return static_cast<DWORD>(v < 0 ? 0 : (v > 4095 ? 4095 : v)); };
  const WORD* grid = conversion->grid;
  for (DWORD i = 0; i < pixelCount; ++i, src += 3, dst += 3) {
    const DWORD r = conversion->inputCurves[0][src[2]];
    const DWORD g = conversion->inputCurves[1][src[1]];
    const DWORD b = conversion->inputCurves[2][src[0]];
    const WORD* base = grid + ((r >> 12) * 289 + (g >> 12) * 17 + (b >> 12)) * 3;
    const IccTetrahedron<DWORD> t = IccChooseTetrahedron<DWORD>(r & 0xFFF, g & 0xFFF, b & 0xFFF, 4096);
    std::int64_t out[3];
    for (int c = 0; c < 3; ++c) {
      out[c] = static_cast<std::int64_t>(t.w0) * base[c] +
               static_cast<std::int64_t>(t.w1) * base[kCornerOffset[t.k1] * 3 + c] +
               static_cast<std::int64_t>(t.w2) * base[kCornerOffset[t.k2] * 3 + c] +
               static_cast<std::int64_t>(t.w3) * base[kCornerOffset[7] * 3 + c];
    }
    dst[0] = kIccOutputEncoding[limit12(out[2] >> 16)];
    dst[1] = kIccOutputEncoding[limit12(out[1] >> 16)];
    dst[2] = kIccOutputEncoding[limit12(out[0] >> 16)];
  }
}

struct GridConversion : ColorConversion {
  GridConversion() { std::memset(static_cast<ColorConversion*>(this), 0, sizeof(ColorConversion)); }
};

void ExpectSameAsReference(const ColorConversion& c, const std::vector<BYTE>& pixels) {
  const DWORD count = static_cast<DWORD>(pixels.size() / 3);
  std::vector<BYTE> expected(pixels.size());
  std::vector<BYTE> out(pixels.size());
  ReferenceApplyGrid(&c, pixels.data(), expected.data(), count);
  ICC_ApplyConversion(&c, pixels.data(), out.data(), count);
  for (DWORD i = 0; i < count; ++i) {
    ASSERT_TRUE(std::memcmp(&out[i * 3], &expected[i * 3], 3) == 0)
        << "pixel " << i << " = " << int(pixels[i * 3]) << "," << int(pixels[i * 3 + 1]) << ","
        << int(pixels[i * 3 + 2]);
  }
}

// Every 5th value of each component, and rows of the photograph.
std::vector<BYTE> Samples() {
  std::vector<BYTE> pixels;
  for (int b = 0; b < 256; b += 5) {
    for (int g = 0; g < 256; g += 5) {
      for (int r = 0; r < 256; r += 5) {
        pixels.insert(pixels.end(), {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r)});
      }
    }
  }
  const page_bands::Band photo =
      page_bands::MakeBand(page_bands::kPhoto, page_bands::kRgb, page_bands::kA4Width, 8, 2000);
  pixels.insert(pixels.end(), photo.bytes.begin(), photo.bytes.end());
  return pixels;
}

std::uint32_t NextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

TEST(IccGridIdentity, FixtureProfilesConvertAsBefore) {
  using namespace icc_fixture;
  const std::vector<BYTE> pixels = Samples();
  const Bytes profiles[] = {
      ScannerProfile(Mft2(SrgbLikeLut(true, 17, 256, 4096, "Lab ")), "Lab ").Build(),
      ScannerProfile(Mft2(SrgbLikeLut(true, 9, 1024, 256, "XYZ ")), "XYZ ").Build(),
      ScannerProfile(Mft1(SrgbLikeLut(false, 33, 256, 256, "Lab ")), "Lab ").Build(),
  };
  for (const Bytes& profile : profiles) {
    GridConversion c;
    ASSERT_EQ(ICC_LoadProfileFromMemory(&c, profile.data(), static_cast<DWORD>(profile.size())), ICC_OK);
    ASSERT_EQ(c.mode, ICC_MODE_GRID);
    ExpectSameAsReference(c, pixels);
    ICC_ReleaseConversion(&c);
  }
}

// Random corners (the extremes 0 and 65535 among them) and curves; in every
// other round the curves take few fractions, so that two or three of a
// pixel's fractions tie and the choice between touching tetrahedra shows.
TEST(IccGridIdentity, RandomGridsAndCurvesConvertAsBefore) {
  const std::vector<BYTE> pixels = Samples();
  std::uint32_t state = 99;
  for (int round = 0; round < 6; ++round) {
    std::vector<WORD> grid(ICC_GRID_ENTRIES * 3);
    for (WORD& v : grid) {
      const std::uint32_t x = NextRandom(state);
      v = static_cast<WORD>(x % 8 == 0 ? 65535 : (x % 8 == 1 ? 0 : x));
    }
    GridConversion c;
    for (auto& curve : c.inputCurves) {
      for (WORD& v : curve) {
        const std::uint32_t x = NextRandom(state);
        v = static_cast<WORD>(round % 2 == 0 ? x : ((x >> 4) & 0xF000) | (x % 3) * 0x555);
      }
    }
    c.grid = grid.data();
    c.mode = ICC_MODE_GRID;
    SCOPED_TRACE(round);
    ExpectSameAsReference(c, pixels);
  }
}

}  // namespace
