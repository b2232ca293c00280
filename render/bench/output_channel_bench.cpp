// Throughput of the output channel: OUT_Write calls of 1, 16 and 350,000
// bytes into a file sink and into the page store, beside bare WriteFile calls
// of the same sizes on a file of the same folder, and the replay loop that
// reads a stored page back in 1,024-byte chunks and writes them on, beside a
// bare ReadFile/WriteFile loop of the same chunks. Bytes per second; each
// figure is read as a ratio to its bare peer of the same run.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <vector>

#include "output/output_channel.h"
#include "output/page_store.h"

namespace {

constexpr const WCHAR* kBenchFile = TEXT("C:\\Windows\\Temp\\channel_bench.bin");
constexpr const WCHAR* kBenchPeer = TEXT("C:\\Windows\\Temp\\channel_peer.bin");
constexpr const WCHAR* kBenchSource = TEXT("C:\\Windows\\Temp\\channel_source.bin");
constexpr DWORD kSmallTotal = 1u << 18;  // bytes a pass of small writes
constexpr DWORD kLargeTotal = 350000u * 12;
constexpr DWORD kReplayPage = 4u << 20;
constexpr DWORD kReplayChunk = 1024;

DWORD TotalFor(DWORD size) {
  return size >= 4096 ? kLargeTotal : kSmallTotal;
}

std::vector<BYTE> BenchBytes(DWORD length) {
  std::vector<BYTE> bytes(length);
  for (DWORD i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(i * 31 + i / 251);
  return bytes;
}

// One pass: `total` bytes in calls of `size` through the channel.
void WritePass(OutputChannel* channel, const std::vector<BYTE>& bytes, DWORD size, DWORD total) {
  for (DWORD done = 0; done < total; done += size) {
    benchmark::DoNotOptimize(OUT_Write(channel, size, bytes.data() + done % (bytes.size() - size + 1)));
  }
  benchmark::DoNotOptimize(OUT_Flush(channel));
}

void BM_ChannelToFile(benchmark::State& state) {
  const DWORD size = static_cast<DWORD>(state.range(0));
  const DWORD total = TotalFor(size);
  const std::vector<BYTE> bytes = BenchBytes(size + 4096);
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  if (channel == nullptr || OUT_OpenFile(channel, kBenchFile, nullptr, 1) != 0) {
    state.SkipWithError("no output file");
    OUT_Destroy(channel);
    return;
  }
  for (auto _ : state) {
    SetFilePointer(channel->file, 0, nullptr, FILE_BEGIN);
    WritePass(channel, bytes, size, total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
  OUT_Close(channel);
  OUT_Destroy(channel);
  DeleteFileW(kBenchFile);
}
BENCHMARK(BM_ChannelToFile)->Arg(1)->Arg(16)->Arg(350000)->Unit(benchmark::kMillisecond);

void BM_ChannelToPageStore(benchmark::State& state) {
  const DWORD size = static_cast<DWORD>(state.range(0));
  const DWORD total = TotalFor(size);
  const std::vector<BYTE> bytes = BenchBytes(size + 4096);
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  if (channel == nullptr) {
    state.SkipWithError("no channel");
    return;
  }
  // The page store is the only sink: no printer is written.
  channel->mode = OUT_MODE_PRINTER;
  for (auto _ : state) {
    state.PauseTiming();
    const bool begun = OUT_BeginPageStore(channel, 0, sizeof(PageInfoEntry), 4) == 0 &&
                       OUT_BeginStoredPage(channel, 0) == 0;
    state.ResumeTiming();
    if (!begun) {
      state.SkipWithError("no page store");
      break;
    }
    WritePass(channel, bytes, size, total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
  OUT_EndPageStore(channel);
  channel->mode = OUT_MODE_CLOSED;
  OUT_Destroy(channel);
}
BENCHMARK(BM_ChannelToPageStore)->Arg(1)->Arg(16)->Arg(350000)->Unit(benchmark::kMillisecond);

HANDLE CreateBenchFile(const WCHAR* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void BM_BareWriteFile(benchmark::State& state) {
  const DWORD size = static_cast<DWORD>(state.range(0));
  const DWORD total = TotalFor(size);
  const std::vector<BYTE> bytes = BenchBytes(size + 4096);
  const HANDLE file = CreateBenchFile(kBenchPeer);
  if (file == INVALID_HANDLE_VALUE) {
    state.SkipWithError("no file");
    return;
  }
  for (auto _ : state) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    for (DWORD done = 0; done < total; done += size) {
      DWORD written = 0;
      benchmark::DoNotOptimize(
          WriteFile(file, bytes.data() + done % (bytes.size() - size + 1), size, &written, nullptr));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
  CloseHandle(file);
  DeleteFileW(kBenchPeer);
}
BENCHMARK(BM_BareWriteFile)->Arg(1)->Arg(16)->Arg(350000)->Unit(benchmark::kMillisecond);

// A stored page of 4 MiB without records, replayed into a file sink in the
// session code's pattern: 1,024-byte reads, each written on.
void BM_ReplayLoop(benchmark::State& state) {
  const std::vector<BYTE> bytes = BenchBytes(kReplayPage);
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  if (channel == nullptr) {
    state.SkipWithError("no channel");
    return;
  }
  channel->mode = OUT_MODE_PRINTER;
  bool ready = OUT_BeginPageStore(channel, 0, sizeof(PageInfoEntry), 4) == 0 && OUT_BeginStoredPage(channel, 0) == 0 &&
               OUT_Write(channel, kReplayPage, bytes.data()) == static_cast<INT>(kReplayPage) &&
               OUT_EndStoredPage(channel) == 0 && OUT_OpenFile(channel, kBenchFile, nullptr, 1) == 0;
  if (!ready) {
    state.SkipWithError("no stored page");
  }
  for (auto _ : state) {
    if (!ready) break;
    SetFilePointer(channel->file, 0, nullptr, FILE_BEGIN);
    OUT_OpenStoredPage(channel, 0);
    BYTE chunk[kReplayChunk];
    INT read = 0;
    do {
      read = OUT_ReadStoredData(channel, kReplayChunk, chunk);
      if (read > 0) OUT_Write(channel, static_cast<DWORD>(read), chunk);
    } while (read == static_cast<INT>(kReplayChunk));
    BYTE header[OUT_RECORD_HEADER_SIZE];
    benchmark::DoNotOptimize(OUT_ReadStoredRecordHeader(channel, header));
    benchmark::DoNotOptimize(OUT_Flush(channel));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReplayPage);
  OUT_CloseFile(channel, nullptr);
  OUT_EndPageStore(channel);
  channel->mode = OUT_MODE_CLOSED;
  OUT_Destroy(channel);
  DeleteFileW(kBenchFile);
}
BENCHMARK(BM_ReplayLoop)->Unit(benchmark::kMillisecond);

// The peer of the replay loop: ReadFile of 1,024-byte chunks from one file,
// WriteFile of each into another.
void BM_BareReplayLoop(benchmark::State& state) {
  const std::vector<BYTE> bytes = BenchBytes(kReplayPage);
  const HANDLE source = CreateBenchFile(kBenchSource);
  const HANDLE target = CreateBenchFile(kBenchPeer);
  DWORD written = 0;
  if (source == INVALID_HANDLE_VALUE || target == INVALID_HANDLE_VALUE ||
      !WriteFile(source, bytes.data(), kReplayPage, &written, nullptr)) {
    state.SkipWithError("no files");
  }
  for (auto _ : state) {
    SetFilePointer(source, 0, nullptr, FILE_BEGIN);
    SetFilePointer(target, 0, nullptr, FILE_BEGIN);
    BYTE chunk[kReplayChunk];
    DWORD read = 0;
    do {
      if (!ReadFile(source, chunk, kReplayChunk, &read, nullptr)) break;
      WriteFile(target, chunk, read, &written, nullptr);
    } while (read == kReplayChunk);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReplayPage);
  CloseHandle(source);
  CloseHandle(target);
  DeleteFileW(kBenchSource);
  DeleteFileW(kBenchPeer);
}
BENCHMARK(BM_BareReplayLoop)->Unit(benchmark::kMillisecond);

}  // namespace
