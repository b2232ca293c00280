// Rows per second through the converter for rows of 4,960 pixels (A4 at
// 600 dpi): the 17^3 grid, matrix mode and a plain copy for scale.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../tests/icc_fixture_builder.h"
#include "color/icc_conversion.h"

namespace {

constexpr DWORD kRowPixels = 4960;

std::vector<BYTE> Row() {
  std::vector<BYTE> row(kRowPixels * 3);
  for (std::size_t i = 0; i < row.size(); ++i) {
    row[i] = static_cast<BYTE>((i * 37 + i / 3 * 11) & 0xFF);
  }
  return row;
}

void Run(benchmark::State& state, const ColorConversion* conversion) {
  const std::vector<BYTE> src = Row();
  std::vector<BYTE> dst(src.size());
  for (auto _ : state) {
    ICC_ApplyConversion(conversion, src.data(), dst.data(), kRowPixels);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Grid(benchmark::State& state) {
  using namespace icc_fixture;
  const Bytes profile = ScannerProfile(Mft2(SrgbLikeLut(true, 17, 256, 4096, "Lab ")), "Lab ").Build();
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
  Run(state, nullptr);
}

BENCHMARK(BM_Grid);
BENCHMARK(BM_Matrix);
BENCHMARK(BM_MatrixWhitePreserving);
BENCHMARK(BM_Copy);

}  // namespace
