// Opening the package's default database pair and reading all its records;
// the section index the open builds, alone, to set beside the whole open.
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include "ddd_internal.h"
#include "ddd_walk.h"
#include "model_db.h"

namespace {

// The default pair from the build's driver folder; null (and the benchmark
// marked failed) when it does not open.
ModelContext* OpenDefault(benchmark::State& state) {
  platform::testing::MapDrive('L', KEST_LIBRARY_DIR);
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
  if (context == nullptr) state.SkipWithError("the default database does not open");
  return context;
}

void BM_OpenDefaultPair(benchmark::State& state) {
  for (auto _ : state) {
    ModelContext* context = OpenDefault(state);
    if (context == nullptr) return;
    DDD_CloseModelContext(context);
  }
}
BENCHMARK(BM_OpenDefaultPair);

void BM_BuildSectionIndex(benchmark::State& state) {
  ModelContext* context = OpenDefault(state);
  if (context == nullptr) return;
  for (auto _ : state) {
    DddFreeRecordIndex(context->main);
    benchmark::DoNotOptimize(DddBuildRecordIndex(context->main));
  }
  DDD_CloseModelContext(context);
}
BENCHMARK(BM_BuildSectionIndex);

void BM_ReadAllRecords(benchmark::State& state) {
  ModelContext* context = OpenDefault(state);
  if (context == nullptr) return;
  unsigned records = 0;
  for (auto _ : state) records = DddWalkEverything(context->main, context->companion);
  state.counters["records"] = records;
  DDD_CloseModelContext(context);
}
BENCHMARK(BM_ReadAllRecords);

void BM_OpenAndReadAll(benchmark::State& state) {
  for (auto _ : state) {
    ModelContext* context = OpenDefault(state);
    if (context == nullptr) return;
    benchmark::DoNotOptimize(DddWalkEverything(context->main, context->companion));
    DDD_CloseModelContext(context);
  }
}
BENCHMARK(BM_OpenAndReadAll);

}  // namespace
