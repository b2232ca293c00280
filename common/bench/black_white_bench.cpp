// Throughput of the black-and-white conversion over one 600 dpi band of an A4
// page (4,960 pixels wide, 128 rows of 24-bit pixels), beside memcpy of the
// same bytes. Bytes per second of source.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "utilities.h"

namespace {

constexpr DWORD kWidth = 4960;  // A4 at 600 dpi
constexpr DWORD kRows = 128;
constexpr std::size_t kBytes = static_cast<std::size_t>(kWidth) * 3 * kRows;

// A page band of mostly white paper with text-like runs and light greys.
std::vector<BYTE> Band() {
  std::vector<BYTE> bytes(kBytes, 0xFF);
  std::uint32_t state = 777;
  for (std::size_t i = 0; i < kBytes; i += 3) {
    state = state * 1664525u + 1013904223u;
    const std::uint32_t r = state >> 24;
    if (r < 40) {
      bytes[i] = bytes[i + 1] = bytes[i + 2] = 0;
    } else if (r < 60) {
      bytes[i + 2] = 0xFE;
    }
  }
  return bytes;
}

void BM_RgbRowsToBlackWhite(benchmark::State& state) {
  const std::vector<BYTE> source = Band();
  std::vector<BYTE> dest(kBytes);
  for (auto _ : state) {
    UTIL_RgbRowsToBlackWhite(source.data(), dest.data(), kWidth, kRows);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_RgbRowsToBlackWhite);

void BM_PlainCopy(benchmark::State& state) {
  const std::vector<BYTE> source = Band();
  std::vector<BYTE> dest(kBytes);
  for (auto _ : state) {
    std::memcpy(dest.data(), source.data(), kBytes);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_PlainCopy);

}  // namespace
