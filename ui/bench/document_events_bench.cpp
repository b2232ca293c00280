// DrvDocumentEvent's CREATEDCPRE and CREATEDCPOST, as the engine sends them
// when an application makes a device or information context from its public
// device mode, on a printer of the default database, beside the limit of 5 ms
// for the pair (applications make such contexts while they lay out a
// document). The record is deleted again in each round, outside the timing.
// The figure to read is share_of_limit.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winddiui.h>
#include <winspool.h>

#include <chrono>
#include <vector>

#include "bench_printer.h"

namespace {

using DrvDocumentEventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);

using ui_bench::kPrinter;
constexpr double kLimitSecondsPerPair = 0.005;

class EventsBench {
 public:
  EventsBench() : event_(printer_.Export<DrvDocumentEventFn>("DrvDocumentEvent")) {
    devmode_.dmSpecVersion = DM_SPECVERSION;
    devmode_.dmSize = sizeof devmode_;
    devmode_.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    devmode_.dmPaperSize = DMPAPER_A4;
    devmode_.dmOrientation = DMORIENT_PORTRAIT;
  }
  bool ready() const { return event_ != nullptr && printer_.printer() != nullptr; }

  // CREATEDCPRE, then CREATEDCPOST with a device context: 1 when both did.
  bool CreatePair() {
    DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<LPWSTR>(kPrinter), &devmode_, FALSE};
    PDEVMODEW block = nullptr;
    const HANDLE printer = printer_.printer();
    const bool made = event_(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof block, &block) == 1;
    return event_(printer, Dc(), DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr) == 1 && made &&
           block == nullptr;
  }
  void DeleteRecord() { event_(printer_.printer(), Dc(), DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr); }

 private:
  static HDC Dc() { return reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x2000)); }
  ui_bench::KestuiPrinter printer_;
  DrvDocumentEventFn event_ = nullptr;
  DEVMODEW devmode_{};
};

void BM_CreateDcPreAndPost(benchmark::State& state) {
  EventsBench bench;
  if (!bench.ready() || !bench.CreatePair()) {
    state.SkipWithError("kestui or the printer could not be set up");
    return;
  }
  bench.DeleteRecord();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench.CreatePair());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench.DeleteRecord();
  }
  const double perPair = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_pair"] = perPair * 1000;
  state.counters["limit_ms_per_pair"] = kLimitSecondsPerPair * 1000;
  state.counters["share_of_limit"] = perPair / kLimitSecondsPerPair;
}
BENCHMARK(BM_CreateDcPreAndPost)->Unit(benchmark::kMicrosecond);

// The limit itself, as a benchmark of the pair's allowance.
void BM_LimitOfThePair(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kLimitSecondsPerPair);
}
BENCHMARK(BM_LimitOfThePair)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
