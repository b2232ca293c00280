// Loading a 4,000 x 3,000 24-bit watermark file with the grey conversion on,
// beside ReadFile of the same file's bytes into a buffer in the same run.
// Bytes per second of file.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "illustrations/bitmap_file.h"

namespace {

constexpr DWORD kWidth = 4000;
constexpr DWORD kHeight = 3000;
// Rows in a BMP are padded to a multiple of 4 bytes. 4000 * 3 = 12000 already is one, so no
// padding is written; a width of 4001 would need 12004 instead of 12003.
constexpr DWORD kStride = kWidth * 3;
constexpr DWORD kImage = kStride * kHeight;
constexpr DWORD kFileSize = 14 + 40 + kImage;

// Appends the low `bytes` bytes of value, lowest first, as BMP headers store numbers: 54 in 4
// bytes becomes 36 00 00 00 in hex.
void Le(std::vector<BYTE>& out, DWORD value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// C:\photo.bmp in the layer's file system: a colour photograph-like ramp.
const WCHAR* BenchFile() {
  // The static's initialiser runs once, so both benchmarks share one file and the file system is
  // reset only before the first.
  static const WCHAR* path = [] {
    platform::testing::ResetFileSystem();
    std::vector<BYTE> file;
    file.reserve(kFileSize);
    file.push_back('B');
    file.push_back('M');
    Le(file, kFileSize, 4);
    Le(file, 0, 4);
    Le(file, 54, 4);
    for (DWORD v : {DWORD{40}, kWidth, kHeight}) Le(file, v, 4);
    Le(file, 1, 2);
    Le(file, 24, 2);
    for (DWORD v : {DWORD{0}, kImage, DWORD{3780}, DWORD{3780}, DWORD{0}, DWORD{0}}) Le(file, v, 4);
    // The fixed seed gives the same pixels in every run. The top three bits of state add 0 to 7 to
    // the blue byte, which comes first, before green and red.
    std::uint32_t state = 12345;
    for (DWORD y = 0; y < kHeight; ++y) {
      for (DWORD x = 0; x < kWidth; ++x) {
        state = state * 1664525u + 1013904223u;
        file.push_back(static_cast<BYTE>(x / 16 + (state >> 29)));
        file.push_back(static_cast<BYTE>(y / 12));
        file.push_back(static_cast<BYTE>((x + y) / 28));
      }
    }
    static const WCHAR name[] = {'C', ':', '\\', 'p', 'h', 'o', 't', 'o', '.', 'b', 'm', 'p', 0};
    // The stream is flushed and closed as the lambda returns, before a benchmark can open the
    // path.
    std::ofstream out(platform::testing::LinuxPathOf(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return name;
  }();
  return path;
}

void BM_LoadBitmapFileGrey(benchmark::State& state) {
  const WCHAR* path = BenchFile();
  for (auto _ : state) {
    HGLOBAL block = STAMP_LoadBitmapFile(path, nullptr, TRUE);
    if (block == nullptr) {
      state.SkipWithError("the file did not load");
      break;
    }
    benchmark::DoNotOptimize(block);
    // Freed inside the loop, so the time includes the release and blocks don't pile up.
    GlobalFree(block);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_LoadBitmapFileGrey)->Unit(benchmark::kMillisecond);

void BM_ReadFileSameBytes(benchmark::State& state) {
  const WCHAR* path = BenchFile();
  // Allocated once, outside the timing; opening and closing the file are timed.
  std::vector<BYTE> buffer(kFileSize);
  for (auto _ : state) {
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD read = 0;
    // The order matters: ReadFile is reached only with a valid handle, and a short read counts as
    // a failure.
    if (file == INVALID_HANDLE_VALUE || !ReadFile(file, buffer.data(), kFileSize, &read, nullptr) ||
        read != kFileSize) {
      state.SkipWithError("the file did not read");
      // The break skips the CloseHandle below, so an opened file is closed here.
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      break;
    }
    CloseHandle(file);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_ReadFileSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
