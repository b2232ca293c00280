// Throughput of the raster compression on one 600 dpi band of an A4 page
// (4,960 pixels wide, 128 rows), photographic and text-like, 24-bit and gray,
// each beside a peer of the same bytes in the same run: memcpy for the row
// methods, plain libjpeg-turbo with the band compressor's settings (one
// in-memory destination, rows handed over as they are) for JPEG. The counter
// "ratio" is raw bytes per compressed byte.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if !defined(_BASETSD_H_) && !defined(_BASETSD_H)
#define _BASETSD_H_
#endif
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "../tests/page_bands.h"
#include "output/temp_print_file.h"
#include "raster/delta_row.h"
#include "raster/image_description.h"
#include "raster/jpeg_band.h"
#include "raster/rle.h"

namespace {

using page_bands::kGray;
using page_bands::kPhoto;
using page_bands::kRgb;
using page_bands::kText;
using BandData = page_bands::Band;

constexpr DWORD kWidth = page_bands::kA4Width;
constexpr DWORD kRows = 128;

const BandData& Band(benchmark::State& state) {
  static const BandData bands[2][2] = {
      {page_bands::MakeBand(kPhoto, kRgb, kWidth, kRows), page_bands::MakeBand(kPhoto, kGray, kWidth, kRows)},
      {page_bands::MakeBand(kText, kRgb, kWidth, kRows), page_bands::MakeBand(kText, kGray, kWidth, kRows)}};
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

// Both JPEG benchmarks start each round from a fresh copy of the band in the
// same work buffer (not timed), since the band compressor replaces its rows;
// the peer reads the same buffer, so the two see the same caches.
template <class Compress>
void RunJpeg(benchmark::State& state, Compress compress) {
  const BandData& band = Band(state);
  std::vector<BYTE> work(band.bytes.size());
  DWORD length = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), band.bytes.data(), band.bytes.size());
    state.ResumeTiming();
    length = compress(work.data(), state.range(1) == kRgb);
    if (length == 0) {
      state.SkipWithError("the band did not compress");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * band.bytes.size()));
  state.counters["ratio"] = static_cast<double>(band.bytes.size()) / length;
  Label(state);
}

// The whole band compressor: libjpeg, the temporary file and the read-back.
void BM_Jpeg(benchmark::State& state) {
  TempPrintFile file{};
  file.compressionMode = OUT_COMPRESS_JPEG;
  RunJpeg(state, [&file](BYTE* pixels, bool rgb) -> DWORD {
    BYTE format = rgb ? RAS_FORMAT_RGB : RAS_FORMAT_GRAY;
    BYTE code = RAS_CODE_NONE;
    DWORD length = kWidth * kRows * (rgb ? 3 : 1);
    return RAS_CompressJpegBand(&file, &format, kWidth, kRows, &code, &length, pixels) == RAS_JPEG_DONE ? length
                                                                                                       : 0;
  });
  OUT_DeleteTempFile(&file);
}

// The peer: libjpeg-turbo alone with the same settings (quality 83, baseline,
// optimised Huffman tables, one row a call) into memory it grows itself, the
// rows read as blue-green-red where they are.
void BM_PlainLibjpeg(benchmark::State& state) {
  RunJpeg(state, [](BYTE* pixels, bool rgb) -> DWORD {
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* out = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&compressor, &out, &length);
    compressor.image_width = kWidth;
    compressor.image_height = kRows;
    compressor.input_components = rgb ? 3 : 1;
#ifdef JCS_EXTENSIONS
    compressor.in_color_space = rgb ? JCS_EXT_BGR : JCS_GRAYSCALE;
#else
    compressor.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
#endif
    jpeg_set_defaults(&compressor);
    compressor.optimize_coding = TRUE;
    jpeg_set_quality(&compressor, 83, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    const DWORD rowBytes = kWidth * (rgb ? 3 : 1);
    for (DWORD y = 0; y < kRows; ++y) {
      JSAMPROW row = pixels + static_cast<std::size_t>(y) * rowBytes;
      jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    benchmark::DoNotOptimize(out);
    std::free(out);
    return static_cast<DWORD>(length);
  });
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
BENCHMARK(BM_PlainLibjpeg)->Apply(Bands);

}  // namespace
