// Throughput of the temporary print file: 16 MiB in 64 KiB writes through
// OUT_WriteTempFile beside bare WriteFile on a file of the same folder, both
// over the layer. Bytes per second; the ratio of the two is the cost of the
// tracked size and the short-write check.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <vector>

#include "output/temp_print_file.h"

namespace {

constexpr DWORD kChunk = 64 * 1024;
constexpr DWORD kChunks = 256;  // 16 MiB a pass

std::vector<BYTE> Chunk() {
  std::vector<BYTE> bytes(kChunk);
  for (DWORD i = 0; i < kChunk; ++i) bytes[i] = static_cast<BYTE>(i * 31 + i / 251);
  return bytes;
}

void BM_TempFileWrite(benchmark::State& state) {
  const std::vector<BYTE> chunk = Chunk();
  TempPrintFile file{};
  OUT_ResetTempFile(&file, 0, nullptr);
  if (OUT_CreateTempFile(&file) != 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  for (auto _ : state) {
    OUT_SeekTempFile(&file, 0);
    for (DWORD i = 0; i < kChunks; ++i) {
      benchmark::DoNotOptimize(OUT_WriteTempFile(&file, chunk.data(), kChunk));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunk * kChunks);
  OUT_DeleteTempFile(&file);
}
BENCHMARK(BM_TempFileWrite)->Unit(benchmark::kMillisecond);

void BM_BareWriteFile(benchmark::State& state) {
  const std::vector<BYTE> chunk = Chunk();
  WCHAR folder[MAX_PATH];
  WCHAR name[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, TEXT("ZQB"), 0, name);
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    state.SkipWithError("no file");
    return;
  }
  for (auto _ : state) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    for (DWORD i = 0; i < kChunks; ++i) {
      DWORD written = 0;
      benchmark::DoNotOptimize(WriteFile(file, chunk.data(), kChunk, &written, nullptr));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunk * kChunks);
  CloseHandle(file);
  DeleteFileW(name);
}
BENCHMARK(BM_BareWriteFile)->Unit(benchmark::kMillisecond);

}  // namespace
