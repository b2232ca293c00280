// The document code on the renderer's hot paths: RJOB_EnsurePageStarted as
// every drawing call runs it with its page open, beside a 16-byte copy (the
// least a drawing call does with its arguments); and the replay of a 1 MB
// recorded page into a file, beside copying the same megabyte in memory.
// Each figure is read as a ratio to its peer of the same run.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device_record.h"
#include "job/job_sequence.h"
#include "job/session_framing.h"
#include "output/output_channel.h"
#include "output/page_store.h"

namespace {

constexpr const WCHAR* kJobBenchOutput = TEXT("C:\\Windows\\Temp\\job_bench_replay.bin");
constexpr DWORD kJobBenchPage = 1u << 20;
constexpr DWORD kJobBenchChunk = 4096;

std::unique_ptr<DeviceRecord> OpenPageRecord() {
  auto pdev = std::make_unique<DeviceRecord>();
  std::memset(pdev.get(), 0, sizeof(DeviceRecord));
  pdev->signature = pdev->signatureTail = PDEV_SIGNATURE;
  pdev->jobState.jobFlags =
      RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
  return pdev;
}

void BM_EnsurePageStartedWithPageOpen(benchmark::State& state) {
  std::unique_ptr<DeviceRecord> pdev = OpenPageRecord();
  for (auto _ : state) benchmark::DoNotOptimize(RJOB_EnsurePageStarted(pdev.get()));
}
BENCHMARK(BM_EnsurePageStartedWithPageOpen);

void BM_PeerCopy16Bytes(benchmark::State& state) {
  BYTE source[16] = {1, 2, 3};
  BYTE target[16];
  for (auto _ : state) {
    benchmark::DoNotOptimize(source);
    std::memcpy(target, source, sizeof target);
    benchmark::DoNotOptimize(target);
  }
}
BENCHMARK(BM_PeerCopy16Bytes);

void BM_ReplayOneMegabytePage(benchmark::State& state) {
  std::unique_ptr<DeviceRecord> pdev = OpenPageRecord();
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  pdev->outputChannel = channel;
  // The page store is recorded with no printer behind it; the replay goes to a file.
  channel->mode = OUT_MODE_PRINTER;
  std::vector<BYTE> bytes(kJobBenchChunk);
  for (DWORD i = 0; i < kJobBenchChunk; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 3);
  bool ready = OUT_BeginPageStore(channel, 0, sizeof(PageInfoEntry), 1) == 0 && OUT_BeginStoredPage(channel, 0) == 0;
  for (DWORD done = 0; ready && done < kJobBenchPage; done += kJobBenchChunk)
    ready = OUT_Write(channel, kJobBenchChunk, bytes.data()) == static_cast<INT>(kJobBenchChunk);
  ready = ready && OUT_EndStoredPage(channel) == 0 && OUT_OpenFile(channel, kJobBenchOutput, nullptr, 1) == 0;
  pdev->jobState.recordingState = RJOB_REC_ACTIVE;
  if (!ready) state.SkipWithError("no page store");
  for (auto _ : state) {
    if (!ready) break;
    SetFilePointer(channel->file, 0, nullptr, FILE_BEGIN);
    benchmark::DoNotOptimize(
        RJOB_ReplayPage(pdev.get(), 0, 0, nullptr, RJOB_REPLAY_NONE, 0, RJOB_REPLAY_NONE));
    benchmark::DoNotOptimize(OUT_Flush(channel));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kJobBenchPage);
  OUT_Close(channel);
  OUT_EndPageStore(channel);
  OUT_Destroy(channel);
  DeleteFileW(kJobBenchOutput);
}
BENCHMARK(BM_ReplayOneMegabytePage)->Unit(benchmark::kMillisecond);

void BM_PeerCopyOneMegabyte(benchmark::State& state) {
  std::vector<BYTE> source(kJobBenchPage, 0x5A);
  std::vector<BYTE> target(kJobBenchPage);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kJobBenchPage);
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kJobBenchPage);
}
BENCHMARK(BM_PeerCopyOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
