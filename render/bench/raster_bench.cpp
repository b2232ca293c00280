// Throughput of the raster compression on one 600 dpi band of an A4 page
// (4,960 pixels wide, 128 rows), photographic and text-like, 24-bit and gray,
// each beside memcpy of the same bytes. The counter "ratio" is raw bytes per
// compressed byte.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "output/temp_print_file.h"
#include "raster/delta_row.h"
#include "raster/image_description.h"
#include "raster/jpeg_band.h"
#include "raster/rle.h"

namespace {

constexpr DWORD kWidth = 4960;  // A4 at 600 dpi
constexpr DWORD kRows = 128;

enum Content { kPhoto = 0, kText = 1 };
enum Pixels { kRgb = 0, kGray = 1 };

struct BandData {
  DWORD rowBytes;
  std::vector<BYTE> bytes;
};

std::uint32_t Next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// A photograph: smooth light and colour fields with fine detail and sensor
// noise. Text: black strokes of 12-point glyphs on white paper.
BandData MakeBand(Content content, Pixels pixels) {
  const DWORD components = pixels == kRgb ? 3 : 1;
  BandData band{kWidth * components,
                std::vector<BYTE>(static_cast<std::size_t>(kWidth) * components * kRows)};
  std::uint32_t state = 12345;
  for (DWORD y = 0; y < kRows; ++y) {
    for (DWORD x = 0; x < kWidth; ++x) {
      BYTE bgr[3];
      if (content == kPhoto) {
        const double light =
            128 + 60 * std::sin(x / 300.0) * std::cos(y / 90.0) + 20 * std::sin(x / 23.0 + y / 17.0);
        for (int c = 0; c < 3; ++c) {
          const double v = light + 30 * std::sin((x + 700 * c) / (500.0 + 80 * c)) +
                           static_cast<int>(Next(state) % 25) - 12;
          bgr[c] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      } else {
        // Glyph cells of 50 x 100 pixels; each glyph a few 6-pixel strokes.
        const DWORD cell = x / 50;
        const DWORD cx = x % 50;
        const DWORD cy = (y + 20) % 100;
        const std::uint32_t glyph = cell * 2654435761u;
        const bool inLine = cy >= 20 && cy < 90 && cell % 9 != 8;  // a space every ninth cell
        const bool stem = (glyph & 1) != 0 && cx >= 8 && cx < 14;
        const bool bar = (glyph & 2) != 0 && cy >= 50 && cy < 56 && cx >= 8 && cx < 40;
        const bool bowl = (glyph & 4) != 0 && cx >= 34 && cx < 40 && cy >= 50;
        const BYTE v = inLine && (stem || bar || bowl) ? 0 : 255;
        bgr[0] = bgr[1] = bgr[2] = v;
      }
      BYTE* p = &band.bytes[static_cast<std::size_t>(y) * band.rowBytes + x * components];
      if (pixels == kRgb) {
        std::memcpy(p, bgr, 3);
      } else {
        *p = static_cast<BYTE>((bgr[0] * 29 + bgr[1] * 150 + bgr[2] * 77) >> 8);
      }
    }
  }
  return band;
}

const BandData& Band(benchmark::State& state) {
  static const BandData bands[2][2] = {{MakeBand(kPhoto, kRgb), MakeBand(kPhoto, kGray)},
                                       {MakeBand(kText, kRgb), MakeBand(kText, kGray)}};
  return bands[state.range(0)][state.range(1)];
}

void Label(benchmark::State& state) {
  state.SetLabel(std::string(state.range(0) == kPhoto ? "photo" : "text") +
                 (state.range(1) == kRgb ? " 24-bit" : " gray"));
}

void BM_Memcpy(benchmark::State& state) {
  const BandData& band = Band(state);
  std::vector<BYTE> out(band.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), band.bytes.data(), band.bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * band.bytes.size()));
  Label(state);
}

void BM_Rle(benchmark::State& state) {
  const BandData& band = Band(state);
  std::vector<BYTE> out(band.bytes.size() * 3 / 2 + 16);
  DWORD total = 0;
  for (auto _ : state) {
    total = 0;
    for (DWORD y = 0; y < kRows; ++y) {
      total += RAS_CompressRle(out.data() + total, band.bytes.data() + y * band.rowBytes, band.rowBytes);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * band.bytes.size()));
  state.counters["ratio"] = static_cast<double>(band.bytes.size()) / total;
  Label(state);
}

void BM_DeltaRow(benchmark::State& state) {
  const BandData& band = Band(state);
  std::vector<BYTE> out(band.bytes.size() + band.bytes.size() / 8 + 3 * kRows);
  const std::vector<BYTE> zeros(band.rowBytes, 0);
  DWORD total = 0;
  for (auto _ : state) {
    total = 0;
    const BYTE* seed = zeros.data();
    for (DWORD y = 0; y < kRows; ++y) {
      const BYTE* row = band.bytes.data() + y * band.rowBytes;
      total += RAS_CompressDeltaRow(out.data() + total, row, seed, band.rowBytes);
      seed = row;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * band.bytes.size()));
  state.counters["ratio"] = static_cast<double>(band.bytes.size()) / total;
  Label(state);
}

// The whole band compressor: libjpeg, the temporary file and the read-back.
void BM_Jpeg(benchmark::State& state) {
  const BandData& band = Band(state);
  TempPrintFile file{};
  file.compressionMode = OUT_COMPRESS_JPEG;
  std::vector<BYTE> work(band.bytes.size());
  DWORD length = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), band.bytes.data(), band.bytes.size());
    BYTE format = state.range(1) == kRgb ? RAS_FORMAT_RGB : RAS_FORMAT_GRAY;
    BYTE code = RAS_CODE_NONE;
    length = static_cast<DWORD>(band.bytes.size());
    state.ResumeTiming();
    if (RAS_CompressJpegBand(&file, &format, kWidth, kRows, &code, &length, work.data()) != RAS_JPEG_DONE) {
      state.SkipWithError("the band did not compress");
      break;
    }
  }
  OUT_DeleteTempFile(&file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * band.bytes.size()));
  state.counters["ratio"] = static_cast<double>(band.bytes.size()) / length;
  Label(state);
}

void Bands(benchmark::internal::Benchmark* b) {
  b->ArgNames({"text", "gray"});
  for (int content : {kPhoto, kText}) {
    for (int pixels : {kRgb, kGray}) {
      b->Args({content, pixels});
    }
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Memcpy)->Apply(Bands);
BENCHMARK(BM_Rle)->Apply(Bands);
BENCHMARK(BM_DeltaRow)->Apply(Bands);
BENCHMARK(BM_Jpeg)->Apply(Bands);

}  // namespace
