// Loading a printer's settings over the default database (every capability
// query and enable start with it): a current record, one of an older driver
// that is migrated, and one of the 0x4004 layout that takes two steps, beside
// building the model's defaults (the peer: what a printer without stored
// settings costs) and a copy of the record (the floor).
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "bench/bench_driver.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "stores/chunked_data.h"
#include "upgrade/settings_upgrade.h"

namespace {

namespace pt = platform::testing;

class UpgradeBench {
 public:
  UpgradeBench() {
    driver_ = BENCH_LoadDataManager(u"kestdrvupgrade.dll", &loaded_);
    context_ = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    printer_ = OpenPrinter();
    std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
    ready_ = loaded_ && context_ != nullptr && printer_ != nullptr &&
             ITEM_BuildDefaults(context_, settings.data(), defaults_.data(), TEXT("DummyName")) == 1;
  }
  ~UpgradeBench() {
    if (context_ != nullptr) DDD_CloseModelContext(context_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }
  bool Ready(benchmark::State& state) const {
    if (ready_) return true;
    state.SkipWithError("kestdm, the default database or the printer could not be set up");
    return false;
  }
  // Stores the defaults under other version words as "PrinterData".
  bool Store(WORD wDriverVersion, WORD wDataVersion, WORD wLength) {
    std::vector<BYTE> record = defaults_;
    LE_WriteWord(record.data() + 0, wLength);        // 8202
    LE_WriteWord(record.data() + 2, wDataVersion);   // 8204
    LE_WriteWord(record.data() + 4, wDriverVersion); // 8203
    return PRND_WriteIndexedData(printer_, record.data(), static_cast<DWORD>(record.size()),
                                 PRND_PRINTER_SETTINGS) != FALSE;
  }
  ModelContext* context() const { return context_; }
  HANDLE printer() const { return printer_; }
  const std::vector<BYTE>& defaults() const { return defaults_; }

 private:
  static HANDLE OpenPrinter() {
    pt::ResetRegistry();
    pt::SpoolerDescription world = BENCH_DefaultWorld(TEXT("Bench"));
    pt::ConfigureSpooler(world);
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench")), &handle, &access) ? handle : nullptr;
  }

  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  bool ready_ = false;
  ModelContext* context_ = nullptr;
  HANDLE printer_ = nullptr;
  std::vector<BYTE> defaults_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

// The floor: a copy of the record.
void BM_CopyPrinterSettings(benchmark::State& state) {
  UpgradeBench bench;
  if (!bench.Ready(state)) return;
  std::vector<BYTE> output(DMA_PRINTER_SETTINGS_SIZE);
  for (auto _ : state) {
    std::memcpy(output.data(), bench.defaults().data(), output.size());
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_CopyPrinterSettings);

// The peer: the defaults a printer without stored settings gets.
void BM_BuildPrinterDefaults(benchmark::State& state) {
  UpgradeBench bench;
  if (!bench.Ready(state)) return;
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE);
  std::vector<BYTE> output(DMA_PRINTER_SETTINGS_SIZE);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ITEM_BuildDefaults(bench.context(), settings.data(), output.data(), TEXT("DummyName")));
  }
}
BENCHMARK(BM_BuildPrinterDefaults);

// args: driver version, data version, stored length.
void BM_LoadPrinterSettings(benchmark::State& state) {
  UpgradeBench bench;
  if (!bench.Ready(state)) return;
  if (!bench.Store(static_cast<WORD>(state.range(0)), static_cast<WORD>(state.range(1)),
                   static_cast<WORD>(state.range(2)))) {
    state.SkipWithError("the record could not be stored");
    return;
  }
  std::vector<BYTE> output(DMA_PRINTER_SETTINGS_SIZE);
  for (auto _ : state) {
    benchmark::DoNotOptimize(UPG_LoadPrinterSettings(bench.printer(), output.data(), bench.context()));
  }
}
BENCHMARK(BM_LoadPrinterSettings)
    ->Args({0x2186, 0x5135, 5312})   // current: copied
    ->Args({0x2100, 0x5003, 5312})   // older driver: migrated
    ->Args({0x1800, 0x4004, 5312});  // oldest layouts: two steps

}  // namespace
