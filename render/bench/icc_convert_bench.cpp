// Pixels per second through the converter on the rows of an A4 photograph at
// 600 dpi (4,960 pixels a row, 1,024 different rows, one after the other, so
// that the interpolation sees a real image's fractions rather than one row
// again and again): the 17^3 grid beside Little CMS's cmsDoTransform from the
// same profile to sRGB, matrix mode, and a plain copy for scale.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstring>
#include <vector>

#include "../tests/icc_fixture_builder.h"
#include "../tests/page_bands.h"
#include "photo_rows.h"
#include "color/icc_conversion.h"

namespace {

constexpr DWORD kRowPixels = page_bands::kA4Width;
constexpr DWORD kPhotoRows = 1024;

// A band from the middle of the page: 1,024 rows of 14,880 bytes.
const page_bands::Band& Photo() {
  static const page_bands::Band band =
      page_bands::MakeBand(page_bands::kPhoto, page_bands::kRgb, kRowPixels, kPhotoRows, 3000);
  return band;
}

template <class Convert>
void RunRows(benchmark::State& state, Convert convert) {
  photo_rows::Run(state, Photo(), kPhotoRows, kRowPixels, convert);
}

void Run(benchmark::State& state, const ColorConversion* conversion) {
  RunRows(state, [conversion](const BYTE* src, BYTE* dst) { ICC_ApplyConversion(conversion, src, dst, kRowPixels); });
}

icc_fixture::Bytes GridProfile() {
  using namespace icc_fixture;
  return ScannerProfile(Mft2(SrgbLikeLut(true, 17, 256, 4096, "Lab ")), "Lab ").Build();
}

void BM_Grid(benchmark::State& state) {
  const icc_fixture::Bytes profile = GridProfile();
  ColorConversion c;
  std::memset(&c, 0, sizeof(c));
  if (ICC_LoadProfileFromMemory(&c, profile.data(), static_cast<DWORD>(profile.size())) != 0 ||
      c.mode != ICC_MODE_GRID) {
    state.SkipWithError("grid profile did not load");
    return;
  }
  Run(state, &c);
  ICC_ReleaseConversion(&c);
}

// The peer: Little CMS from the same profile bytes to its sRGB, blue-green-red
// bytes in and out, its default (optimised) transform.
void BM_LittleCms(benchmark::State& state) {
  const icc_fixture::Bytes profile = GridProfile();
  cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      source == nullptr ? nullptr
                        : cmsCreateTransform(source, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
  if (transform == nullptr) {
    state.SkipWithError("Little CMS made no transform");
  } else {
    RunRows(state, [transform](const BYTE* src, BYTE* dst) { cmsDoTransform(transform, src, dst, kRowPixels); });
    cmsDeleteTransform(transform);
  }
  cmsCloseProfile(srgb);
  if (source != nullptr) cmsCloseProfile(source);
}

void BM_Matrix(benchmark::State& state) {
  ColorConversion c;
  std::memset(&c, 0, sizeof(c));
  ICC_InitPresetConversion(&c, 6500, 22);
  Run(state, &c);
}

void BM_MatrixWhitePreserving(benchmark::State& state) {
  ColorConversion c;
  std::memset(&c, 0, sizeof(c));
  ICC_InitPresetConversion(&c, 5000, 22);
  Run(state, &c);
}

void BM_Copy(benchmark::State& state) {
  Run(state, static_cast<const ColorConversion*>(nullptr));
}

BENCHMARK(BM_Grid);
BENCHMARK(BM_LittleCms);
BENCHMARK(BM_Matrix);
BENCHMARK(BM_MatrixWhitePreserving);
BENCHMARK(BM_Copy);

}  // namespace
