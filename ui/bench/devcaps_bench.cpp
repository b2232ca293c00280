// DrvDeviceCapabilities for the paper names, as an application's print dialog
// asks it (the count, then the names), on a printer of the default database,
// beside its limit: 1 ms a call, since a dialog asks dozens of times as it
// opens. The figure to read is share_of_limit (the measured time of a query
// and its fill over 2 ms, the limit of the two calls).
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <chrono>
#include <vector>

#include "bench_printer.h"

namespace {

using DrvDeviceCapabilitiesFn = DWORD(WINAPI*)(HANDLE, PWSTR, WORD, VOID*, PDEVMODEW);

using ui_bench::kPrinter;
constexpr double kLimitSecondsPerCall = 0.001;

class CapabilitiesBench {
 public:
  CapabilitiesBench() : capabilities_(printer_.Export<DrvDeviceCapabilitiesFn>("DrvDeviceCapabilities")) {}
  bool ready() const { return capabilities_ != nullptr && printer_.printer() != nullptr; }

  // The count, then the names into an array of that many: the count answered.
  DWORD PaperNames(std::vector<WCHAR>& names) {
    WCHAR name[sizeof kPrinter / sizeof(WCHAR)];
    std::copy(std::begin(kPrinter), std::end(kPrinter), name);
    const DWORD count = capabilities_(printer_.printer(), name, DC_PAPERNAMES, nullptr, nullptr);
    if (count == 0 || count == 0xFFFFFFFFu) return 0;
    names.assign(static_cast<std::size_t>(count) * 64, 0);
    return capabilities_(printer_.printer(), name, DC_PAPERNAMES, names.data(), nullptr);
  }

 private:
  ui_bench::KestuiPrinter printer_;
  DrvDeviceCapabilitiesFn capabilities_ = nullptr;
};

void BM_PaperNamesQueryAndFill(benchmark::State& state) {
  CapabilitiesBench bench;
  std::vector<WCHAR> names;
  if (!bench.ready() || bench.PaperNames(names) == 0) {
    state.SkipWithError("kestui or the printer could not be set up");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench.PaperNames(names));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perPair = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_call"] = perPair / 2 * 1000;
  state.counters["limit_ms_per_call"] = kLimitSecondsPerCall * 1000;
  state.counters["share_of_limit"] = perPair / (2 * kLimitSecondsPerCall);
}
BENCHMARK(BM_PaperNamesQueryAndFill)->Unit(benchmark::kMicrosecond);

// The limit itself, as a benchmark of two calls' allowance.
void BM_LimitOfTwoCalls(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(2 * kLimitSecondsPerCall);
}
BENCHMARK(BM_LimitOfTwoCalls)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
