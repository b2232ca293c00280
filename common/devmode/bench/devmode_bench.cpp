// The merge the document events run (DEVM_MergeDevModeTraced) with the trace
// log off, beside the plain merge it wraps (the peer: what the wrapping costs
// on top) and a copy of the settings buffer (the floor of any merge). The
// application's device mode is foreign, flags every public pair and A4 by code.
// The default set over the default database, beside the build of the defaults
// it follows on a property sheet (the peer).
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "bench/bench_driver.h"
#include "config_file.h"
#include "devmode/devmode.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "trace_log.h"

namespace {

namespace pt = platform::testing;

class DevmodeBench {
 public:
  DevmodeBench() {
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
    pt::FakeModule driverModule;
    driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
    driverModule.strings[DMAC_IDS_RESOURCE_FILE] = u"kestres.xrs";
    pt::RegisterFakeModule(u"kestdrvdevmode.dll", driverModule);
    driver_ = LoadLibraryW(TEXT("kestdrvdevmode.dll"));
    UTIL_InitModulePaths(driver_, nullptr);
    loaded_ = DMAC_LoadDataManager(driver_) != FALSE;
    TRACE_LoadSettings();
    context_ = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    printer_ = OpenPrinter();
    if (!loaded_ || context_ == nullptr ||
        ITEM_BuildDefaults(context_, defaults_.data(), printerSettings_.data(), TEXT("Bench")) != 1)
      return;
    input_ = defaults_;
    LPCWSTR other = TEXT("Another Printer");
    DMAC_SetValue(SETID_MODEL_NAME, input_.data(), printerSettings_.data(), DMA_TYPE_TEXT, 32, &other);
    const DWORD fields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX |
                         DM_TTOPTION | DM_COLLATE | DM_PRINTQUALITY;
    DMAC_SetValue(SETID_FIELDS, input_.data(), printerSettings_.data(), DMA_TYPE_DWORD, 4, &fields);
    const SHORT a4 = DMPAPER_A4;
    DMAC_SetValue(SETID_PAPER_SIZE, input_.data(), printerSettings_.data(), DMA_TYPE_SHORT, 2, &a4);
    ready_ = printer_ != nullptr && !TRACE_IsEnabled();
  }
  ~DevmodeBench() {
    if (context_ != nullptr) DDD_CloseModelContext(context_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }
  bool Ready(benchmark::State& state) const {
    if (ready_) return true;
    state.SkipWithError("kestdm, the default database or the printer could not be set up, or tracing is on");
    return false;
  }
  ModelContext* context() const { return context_; }
  HANDLE printer() const { return printer_; }
  std::vector<BYTE>& defaults() { return defaults_; }
  std::vector<BYTE>& input() { return input_; }
  LPVOID printerSettings() { return printerSettings_.data(); }

 private:
  static HANDLE OpenPrinter() {
    pt::SpoolerDescription world = BENCH_DefaultWorld(TEXT("Bench"));
    pt::ConfigureSpooler(world);
    HANDLE handle = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench")), &handle, nullptr) ? handle : nullptr;
  }

  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  bool ready_ = false;
  ModelContext* context_ = nullptr;
  HANDLE printer_ = nullptr;
  std::vector<BYTE> defaults_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> input_;
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

// The floor: a copy of the whole settings buffer.
void BM_CopySettingsBuffer(benchmark::State& state) {
  DevmodeBench bench;
  if (!bench.Ready(state)) return;
  std::vector<BYTE> output(DMA_SETTINGS_BUFFER_SIZE);
  for (auto _ : state) {
    std::memcpy(output.data(), bench.defaults().data(), output.size());
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_CopySettingsBuffer);

template <INT (*Merge)(ModelContext*, LPVOID, LPCVOID, LPVOID, HANDLE, WORD)>
void MergeLoop(benchmark::State& state) {
  DevmodeBench bench;
  if (!bench.Ready(state)) return;
  std::vector<BYTE> output(DMA_SETTINGS_BUFFER_SIZE);
  for (auto _ : state) {
    std::memcpy(output.data(), bench.defaults().data(), output.size());
    if (Merge(bench.context(), output.data(), bench.input().data(), bench.printerSettings(), bench.printer(),
              DEVM_CHECK_SHEET) != 1) {
      state.SkipWithError("the merge failed");
      return;
    }
  }
}

// The peer: the merge without policies or dumps.
void BM_MergeDevMode(benchmark::State& state) {
  MergeLoop<DEVM_MergeDevMode>(state);
}
BENCHMARK(BM_MergeDevMode)->Unit(benchmark::kMicrosecond);

void BM_MergeDevModeTracedTraceOff(benchmark::State& state) {
  MergeLoop<DEVM_MergeDevModeTraced>(state);
}
BENCHMARK(BM_MergeDevModeTracedTraceOff)->Unit(benchmark::kMicrosecond);

// The peer: every default of the model into a settings buffer and printer
// settings.
void BM_BuildDefaults(benchmark::State& state) {
  DevmodeBench bench;
  if (!bench.Ready(state)) return;
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE), printer(DMA_PRINTER_SETTINGS_SIZE);
  for (auto _ : state) {
    if (ITEM_BuildDefaults(bench.context(), settings.data(), printer.data(), TEXT("Bench")) != 1) {
      state.SkipWithError("the defaults were not built");
      return;
    }
  }
}
BENCHMARK(BM_BuildDefaults)->Unit(benchmark::kMicrosecond);

// One pass of the default set over defaults that settle at once.
void BM_DefaultSet(benchmark::State& state) {
  DevmodeBench bench;
  if (!bench.Ready(state)) return;
  DefaultSetSlot slots[DEVM_DEFAULT_SET_SLOTS] = {};
  for (auto _ : state) {
    WORD lastId = 0;
    WORD* changed = nullptr;
    if (DEVM_ResolveAllItems(nullptr, bench.printer(), bench.context(), bench.defaults().data(),
                             bench.printerSettings(), &changed, nullptr, slots, &lastId) != DEVM_DEFAULT_SET_DONE) {
      state.SkipWithError("the default set did not settle");
      return;
    }
  }
}
BENCHMARK(BM_DefaultSet)->Unit(benchmark::kMicrosecond);

}  // namespace
