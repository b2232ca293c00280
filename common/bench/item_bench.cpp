// The default builder on the package's default database beside its own write
// pass (every item's value written once, without resolving a default), and the
// colour adjustment of an A4 row at 600 dpi beside the null-matrix copy.
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include <vector>

#include "colour_adjust.h"
#include "bench/bench_driver.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

// The real data manager and the default database, for the life of one run.
class DefaultModel {
 public:
  DefaultModel() {
    driver_ = BENCH_LoadDataManager(u"kestdrvbench.dll", &loaded_);
    context_ = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
  }
  ~DefaultModel() {
    if (context_ != nullptr) DDD_CloseModelContext(context_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }
  bool ready() const { return loaded_ && context_ != nullptr; }
  ModelContext* context() const { return context_; }

 private:
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  ModelContext* context_ = nullptr;
};

// The blocks a build fills; false (the run skipped) without the model.
bool Blocks(const DefaultModel& model, benchmark::State& state, std::vector<BYTE>* settings,
            std::vector<BYTE>* printer) {
  if (!model.ready()) {
    state.SkipWithError("kestdm or the default database could not be loaded");
    return false;
  }
  settings->assign(DMA_SETTINGS_BUFFER_SIZE, 0);
  printer->assign(DMA_PRINTER_SETTINGS_SIZE, 0);
  return true;
}

void BM_BuildDefaults(benchmark::State& state) {
  DefaultModel model;
  std::vector<BYTE> settings, printer;
  if (!Blocks(model, state, &settings, &printer)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ITEM_BuildDefaults(model.context(), settings.data(), printer.data(), TEXT("Bench Printer")));
  }
  state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}
BENCHMARK(BM_BuildDefaults)->Unit(benchmark::kMicrosecond);

// The peer: the same blocks and the same writes through the data manager, the
// values taken from a finished build instead of resolved.
void BM_WriteBuiltValues(benchmark::State& state) {
  DefaultModel model;
  std::vector<BYTE> settings, printer;
  if (!Blocks(model, state, &settings, &printer)) return;
  ITEM_BuildDefaults(model.context(), settings.data(), printer.data(), TEXT("Bench Printer"));
  struct Written {
    WORD id, type;
    INT size;
    ULONG_PTR value;
  };
  std::vector<Written> values;
  for (const ItemGroup* group = g_ItemGroups; group->dwGroup != ITEM_END_GROUP; ++group) {
    for (WORD i = 0; i < group->cItems; ++i) {
      Written w{group->pItems[i].wId, 0, 0, 0};
      if (DMAC_GetValue(w.id, settings.data(), printer.data(), &w.type, &w.size, &w.value) == DMA_OK)
        values.push_back(w);
    }
  }
  std::vector<BYTE> copySettings = settings;
  std::vector<BYTE> copyPrinter = printer;
  for (auto _ : state) {
    for (const Written& w : values) {
      ULONG_PTR value = w.value;
      // Texts and records are read as addresses in the source blocks.
      benchmark::DoNotOptimize(
          DMAC_SetValue(w.id, copySettings.data(), copyPrinter.data(), w.type, w.size, &value));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_WriteBuiltValues)->Unit(benchmark::kMicrosecond);

constexpr DWORD kA4RowPixels = 4960;  // 210 mm at 600 dpi

std::vector<BYTE> Row() {
  std::vector<BYTE> row(kA4RowPixels * 3);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<BYTE>(i * 37 + (i >> 5));
  return row;
}

void BM_ApplyAdjustMatrix(benchmark::State& state) {
  ColourAdjustMatrix matrix;
  ICM_BuildAdjustMatrix(&matrix, 20, -30, 40);
  const std::vector<BYTE> source = Row();
  std::vector<BYTE> destination(source.size());
  for (auto _ : state) {
    ICM_ApplyAdjustMatrix(&matrix, source.data(), destination.data(), kA4RowPixels);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ApplyAdjustMatrix);

void BM_NullMatrixCopy(benchmark::State& state) {
  const std::vector<BYTE> source = Row();
  std::vector<BYTE> destination(source.size());
  for (auto _ : state) {
    ICM_ApplyAdjustMatrix(nullptr, source.data(), destination.data(), kA4RowPixels);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_NullMatrixCopy);

}  // namespace
