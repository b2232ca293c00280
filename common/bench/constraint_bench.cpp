// The check of every setting the default database describes, in mode 0 with
// the stored values and in mode 1 with each of the setting's choices
// proposed, beside the peer every check contains: finding the setting's
// record in the database (DDD_FindItemRecord and its release).
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "constraints/constraint_engine.h"
#include "bench/bench_driver.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

// One setting to check: its identifier, the type the data manager reports
// and, for mode 1, one of its choices.
struct CheckedSetting {
  WORD wId;
  WORD wType;
  // Holds the value zero-extended to 32 bits. Entries of the mode 0 list carry 0 here, which goes
  // unused because Check and Find then pass a null value.
  DWORD dwChoice;
};

// The real data manager, the default database, a printer using it and the
// default settings, for the life of one run.
class ConstraintBenchWorld {
 public:
  // The order matters: loading the data manager also maps drive L:, which the database path needs,
  // and the spooler must be configured before the printer is opened. Defaults are built only when
  // all three parts are there.
  ConstraintBenchWorld() {
    driver_ = BENCH_LoadDataManager(u"kestcnfbench.dll", &loaded_);

    pt::SpoolerDescription world = BENCH_DefaultWorld(TEXT("Bench Printer"));
    pt::ConfigureSpooler(world);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench Printer")), &printer_, &access);
    context_ = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    if (ready()) {
      ITEM_BuildDefaults(context_, settings_.data(), printerSettings_.data(), TEXT("Bench Printer"));
      // Runs after the defaults are built, because it reads each setting back from the two filled
      // blocks.
      CollectSettings();
    }
  }
  // Database and printer are closed while the data manager is still loaded, and the driver module
  // is freed last, as BENCH_LoadDataManager asks of its caller.
  ~ConstraintBenchWorld() {
    if (context_ != nullptr) DDD_CloseModelContext(context_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }

  bool ready() const { return loaded_ && context_ != nullptr && printer_ != nullptr; }

  // With fPropose the setting's dwChoice is passed as the proposed value. Without it the pointer
  // is null and the check has only the values stored in the two blocks.
  WORD Check(WORD wMode, const CheckedSetting& setting, BOOL fPropose, ConflictResult* pResult) {
    return CNF_CheckSetting(wMode, printer_, context_, settings_.data(), printerSettings_.data(), nullptr,
                            setting.wId, setting.wType, fPropose ? &setting.dwChoice : nullptr, pResult, nullptr,
                            0);
  }

  // The record is released within the call, so the timing covers finding and releasing together
  // and repeated iterations do not pile up records.
  WORD Find(const CheckedSetting& setting, BOOL fWithValue) {
    WORD type = 0;
    ModelRecord* record = nullptr;
    const WORD status = DDD_FindItemRecord(TRUE, context_->main, context_->companion, setting.wId,
                                           fWithValue ? &setting.dwChoice : nullptr, &type, &record);
    if (record != nullptr) DDD_ReleaseRecord(record);
    return status;
  }

  // Every described setting once (mode 0), every choice of it (mode 1).
  std::vector<CheckedSetting> settings;
  std::vector<CheckedSetting> choices;

 private:
  // Walks the printer features, then the document features, and fills both lists. A feature that
  // can't be read is passed over, as is one whose value the data manager does not return.
  void CollectSettings() {
    for (WORD type : {DDD_REC_PRINTER_FEATURE, DDD_REC_DOCUMENT_FEATURE}) {
      const WORD count = DDD_GetRecordCount(context_->main, type);
      // Record positions count from 1, so the last one equals the count; the options below are
      // numbered the same way.
      for (WORD position = 1; position <= count; ++position) {
        ModelRecord* feature = nullptr;
        if (DDD_ReadRecordByIndex(TRUE, context_->main, context_->companion, type, position, &feature) != DDD_OK)
          continue;
        const WORD id = feature->wId;
        WORD valueType = 0;
        INT size = 0;
        ULONG_PTR value = 0;
        // Only the status and the type are used from this read. Text settings are left out of both
        // lists, since a CheckedSetting has room for a DWORD value only.
        if (DMAC_GetValue(id, settings_.data(), printerSettings_.data(), &valueType, &size, &value) == DMA_OK &&
            valueType != DMA_TYPE_TEXT) {
          settings.push_back({id, valueType, 0});
          const auto* f = reinterpret_cast<const DddFeatureRecord*>(feature);
          for (WORD n = 1; n <= f->wOptionCount; ++n) {
            ModelRecord* option = nullptr;
            WORD optionType = 0;
            if (DDD_ReadItemRecordByIndex(FALSE, context_->main, context_->companion, id, n, &optionType,
                                          &option) != DDD_OK)
              continue;
            DWORD choice = 0;
            const DddTypedValue& v = reinterpret_cast<const DddOptionRecord*>(option)->value;
            const LPCVOID data = DDD_TypedValueData(&v);
            // At most four bytes are copied over a zeroed DWORD, so shorter values are
            // zero-extended: a wLength of 2 with bytes 05 00 gives 5. An option without data is
            // still listed, with choice 0.
            if (data != nullptr) std::memcpy(&choice, data, v.wLength < 4 ? v.wLength : 4);
            choices.push_back({id, valueType, choice});
            // Released only after the copy, because v refers into this record.
            DDD_ReleaseRecord(option);
          }
        }
        // f is the same record under another type, and the option loop reads its count on every
        // pass, so the feature is released only after that loop.
        DDD_ReleaseRecord(feature);
      }
    }
  }

  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  HANDLE printer_ = nullptr;
  ModelContext* context_ = nullptr;
  std::vector<BYTE> settings_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

// Built on the first call and shared by the four benchmarks until the program exits. WorldReady
// makes that call before any timed loop, so loading and collecting are not measured.
ConstraintBenchWorld& BenchWorld() {
  static ConstraintBenchWorld world;
  return world;
}

// An empty settings list counts as a failure too, as the loops would otherwise time nothing. After
// false the benchmark must return without entering its loop.
bool WorldReady(benchmark::State& state) {
  if (BenchWorld().ready() && !BenchWorld().settings.empty()) return true;
  state.SkipWithError("kestdm or the default database could not be loaded");
  return false;
}

void BM_CheckEverySettingMode0(benchmark::State& state) {
  if (!WorldReady(state)) return;
  // One result object is created outside the timed loop and reused by every check, which keeps its
  // allocation out of the figures.
  ConflictResult* result = CNF_CreateConflictResult();
  const auto& settings = BenchWorld().settings;
  for (auto _ : state) {
    for (const CheckedSetting& s : settings) benchmark::DoNotOptimize(BenchWorld().Check(0, s, FALSE, result));
  }
  // One item is one setting checked: 200 settings over 50 iterations count as 10,000 items. The
  // rate can therefore be compared with the record search over the same list.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(settings.size()));
  CNF_FreeConflictResult(result);
}
BENCHMARK(BM_CheckEverySettingMode0)->Unit(benchmark::kMicrosecond);

// The peer of the mode 0 run: the same settings in the same order, searched by identifier alone
// with no value.
void BM_FindEverySettingRecord(benchmark::State& state) {
  if (!WorldReady(state)) return;
  const auto& settings = BenchWorld().settings;
  for (auto _ : state) {
    for (const CheckedSetting& s : settings) benchmark::DoNotOptimize(BenchWorld().Find(s, FALSE));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(settings.size()));
}
BENCHMARK(BM_FindEverySettingRecord)->Unit(benchmark::kMicrosecond);

// Each choice is proposed on its own against the unchanged default blocks, so an iteration makes
// as many checks as there are collected choices.
void BM_CheckEveryChoiceMode1(benchmark::State& state) {
  if (!WorldReady(state)) return;
  ConflictResult* result = CNF_CreateConflictResult();
  const auto& choices = BenchWorld().choices;
  for (auto _ : state) {
    for (const CheckedSetting& s : choices) benchmark::DoNotOptimize(BenchWorld().Check(1, s, TRUE, result));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(choices.size()));
  CNF_FreeConflictResult(result);
}
BENCHMARK(BM_CheckEveryChoiceMode1)->Unit(benchmark::kMicrosecond);

// The peer of the mode 1 run: here the search is given the choice's value as well as the
// identifier.
void BM_FindEveryChoiceRecord(benchmark::State& state) {
  if (!WorldReady(state)) return;
  const auto& choices = BenchWorld().choices;
  for (auto _ : state) {
    for (const CheckedSetting& s : choices) benchmark::DoNotOptimize(BenchWorld().Find(s, TRUE));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(choices.size()));
}
BENCHMARK(BM_FindEveryChoiceRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
