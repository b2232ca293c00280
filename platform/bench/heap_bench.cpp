// HeapAlloc + HeapFree beside malloc + free, one pair per iteration, over the
// block sizes the package asks for (16 bytes to a page), on one thread and on
// eight at once. Read the figure as the ratio of a heap row to the malloc row
// of the same size and thread count.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdlib>

namespace {

void SizeArgs(benchmark::internal::Benchmark* b) {
  for (int size : {16, 64, 256, 1024, 4096}) b->Arg(size);
  b->ThreadRange(1, 8);
  b->UseRealTime();
}

void BM_MallocFree(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree)->Apply(SizeArgs);

void BM_ProcessHeapAllocFree(benchmark::State& state) {
  const auto size = static_cast<SIZE_T>(state.range(0));
  HANDLE heap = GetProcessHeap();
  for (auto _ : state) {
    void* p = HeapAlloc(heap, 0, size);
    benchmark::DoNotOptimize(p);
    HeapFree(heap, 0, p);
  }
}
BENCHMARK(BM_ProcessHeapAllocFree)->Apply(SizeArgs);

// A mix the product makes: several live blocks of varied sizes, freed in an
// order other than their allocation.
template <bool kHeap>
void MixedLifetimes(benchmark::State& state) {
  constexpr int kLive = 64;
  void* live[kLive] = {};
  HANDLE heap = GetProcessHeap();
  unsigned seed = 12345u + static_cast<unsigned>(state.thread_index());
  for (auto _ : state) {
    seed = seed * 1103515245u + 12345u;
    const int slot = static_cast<int>((seed >> 16) % kLive);
    const SIZE_T size = 16 + ((seed >> 4) % 4081);
    if (kHeap) {
      HeapFree(heap, 0, live[slot]);
      live[slot] = HeapAlloc(heap, 0, size);
    } else {
      std::free(live[slot]);
      live[slot] = std::malloc(size);
    }
    benchmark::DoNotOptimize(live[slot]);
  }
  for (void* p : live) {
    if (kHeap) {
      HeapFree(heap, 0, p);
    } else {
      std::free(p);
    }
  }
}

void BM_MallocMixed(benchmark::State& state) {
  MixedLifetimes<false>(state);
}
BENCHMARK(BM_MallocMixed)->ThreadRange(1, 8)->UseRealTime();

void BM_ProcessHeapMixed(benchmark::State& state) {
  MixedLifetimes<true>(state);
}
BENCHMARK(BM_ProcessHeapMixed)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
