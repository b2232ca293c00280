// The queries the default settings are built from, over the package's default
// database: every feature's default, and each choice found again by its value.
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include <vector>

#include "model_queries.h"

namespace {

struct Feature {
  WORD setting;
  std::vector<std::vector<BYTE>> probes;  // each choice's value, as four bytes
};

// The default pair and its features with their choices' values.
ModelContext* OpenDefault(benchmark::State& state, std::vector<Feature>* features) {
  platform::testing::MapDrive('L', KEST_LIBRARY_DIR);
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
  if (context == nullptr) {
    state.SkipWithError("the default database does not open");
    return nullptr;
  }
  for (WORD type : {WORD{DDD_REC_PRINTER_FEATURE}, WORD{DDD_REC_DOCUMENT_FEATURE}}) {
    for (WORD position = 1; position <= DDD_GetRecordCount(context->main, type); ++position) {
      ModelRecord* record = nullptr;
      if (DDD_ReadRecordByIndex(TRUE, context->main, context->companion, type, position, &record) != DDD_OK)
        continue;
      Feature feature{record->wId, {}};
      const WORD count = reinterpret_cast<DddFeatureRecord*>(record)->wOptionCount;
      DDD_ReleaseRecord(record);
      for (WORD choice = 1; choice <= count; ++choice) {
        OptionInfo* info = nullptr;
        WORD status = 0;
        if (!DDD_GetOption(context, feature.setting, choice, &info, &status)) continue;
        std::vector<BYTE> probe(4, 0);
        for (WORD i = 0; i < info->cbValue && i < 4; ++i)
          probe[i] = static_cast<const BYTE*>(info->pValue)[i];
        feature.probes.push_back(probe);
        DDD_FreeOptionInfo(&info);
      }
      features->push_back(feature);
    }
  }
  return context;
}

void BM_ItemDefaultOfEveryFeature(benchmark::State& state) {
  std::vector<Feature> features;
  ModelContext* context = OpenDefault(state, &features);
  if (context == nullptr) return;
  for (auto _ : state) {
    for (const Feature& feature : features) {
      LPVOID block = nullptr;
      WORD type = 0;
      benchmark::DoNotOptimize(
          DDD_GetItemDefault(context->main, context->companion, feature.setting, &block, &type));
      DDD_FreeMemory(block);
    }
  }
  state.counters["features"] = static_cast<double>(features.size());
  DDD_CloseModelContext(context);
}
BENCHMARK(BM_ItemDefaultOfEveryFeature);

// Looks every choice up by its value once; answers the number of lookups.
std::size_t FindEveryChoice(ModelContext* context, const std::vector<Feature>& features) {
  std::size_t lookups = 0;
  for (const Feature& feature : features) {
    for (const std::vector<BYTE>& probe : feature.probes) {
      WORD type = 0;
      ModelRecord* record = nullptr;
      benchmark::DoNotOptimize(DDD_FindItemRecord(FALSE, context->main, context->companion, feature.setting,
                                                  probe.data(), &type, &record));
      DDD_ReleaseRecord(record);
      ++lookups;
    }
  }
  return lookups;
}

void BM_FindItemRecordByValue(benchmark::State& state) {
  std::vector<Feature> features;
  ModelContext* context = OpenDefault(state, &features);
  if (context == nullptr) return;
  std::size_t lookups = 0;
  for (auto _ : state) lookups = FindEveryChoice(context, features);
  state.counters["lookups"] = static_cast<double>(lookups);
  DDD_CloseModelContext(context);
}
BENCHMARK(BM_FindItemRecordByValue);

// The same lookups, each once, on a pair opened for them: the first lookup of
// a feature reads and keeps its records, so this is the cold cost. Beside
// BM_OpenDefaultPair (model_db_bench.cpp), the open alone.
void BM_OpenAndFindEveryChoiceOnce(benchmark::State& state) {
  std::vector<Feature> features;
  ModelContext* probing = OpenDefault(state, &features);
  if (probing == nullptr) return;
  DDD_CloseModelContext(probing);
  for (auto _ : state) {
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    benchmark::DoNotOptimize(FindEveryChoice(context, features));
    DDD_CloseModelContext(context);
  }
}
BENCHMARK(BM_OpenAndFindEveryChoiceOnce);

}  // namespace
