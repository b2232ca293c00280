// What the colour benchmarks share: rows of an A4 photograph at 600 dpi
// (4,960 pixels a row), converted one after the other so that the converters
// see a real image's values rather than one row again and again.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../tests/page_bands.h"

namespace photo_rows {

constexpr DWORD kRowPixels = page_bands::kA4Width;

// Runs `convert(source row, destination row)` over the band's rows in turn;
// each run counts `itemsPerRow` items.
template <class Convert>
void Run(benchmark::State& state, const page_bands::Band& band, DWORD rows, std::int64_t itemsPerRow,
         Convert convert) {
  std::vector<BYTE> dst(band.rowBytes);
  DWORD y = 0;
  for (auto _ : state) {
    convert(band.Row(y), dst.data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    y = y + 1 == rows ? 0 : y + 1;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * itemsPerRow);
}

}  // namespace photo_rows
