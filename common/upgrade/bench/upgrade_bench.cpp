// Loading a printer's settings over the default database (every capability
// query and enable start with it): a current record, one of an older driver
// that is migrated, and one of the 0x4004 layout that takes two steps; the
// printer's default device mode with them; and converting a hand-built
// 0x4004 device mode. Beside them: building the model's defaults (the peer:
// what a printer without stored settings costs) and a copy of the record
// (the floor).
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
#include "upgrade/devmode_convert.h"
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

// What every enable starts with: the printer's default device mode, then its
// printer settings (a current record).
void BM_LoadPrinterDevmodeAndSettings(benchmark::State& state) {
  UpgradeBench bench;
  if (!bench.Ready(state)) return;
  if (!bench.Store(0x2186, 0x5135, 5312)) {
    state.SkipWithError("the record could not be stored");
    return;
  }
  std::vector<BYTE> devmode(DMA_DEVMODE_SIZE);
  std::vector<BYTE> output(DMA_PRINTER_SETTINGS_SIZE);
  for (auto _ : state) {
    DWORD size = DMA_DEVMODE_SIZE;
    BOOL ok = FALSE;
    PRINTER_INFO_2W* info = DEVM_LoadPrinterDevmode(bench.printer(), bench.context(), devmode.data(), &size, &ok);
    if (info != nullptr) GlobalFree(info);
    benchmark::DoNotOptimize(UPG_LoadPrinterSettings(bench.printer(), output.data(), bench.context()));
  }
}
BENCHMARK(BM_LoadPrinterDevmodeAndSettings);

// A device mode of the 0x4004 layout (4,920 bytes: dmSize 220, the private
// part up to its last block) rebuilt, migrated and its settings moved.
void BM_Convert4004Devmode(benchmark::State& state) {
  UpgradeBench bench;
  if (!bench.Ready(state) || !bench.Store(0x2186, 0x5135, 5312)) return;
  std::vector<BYTE> image(4920, 0);
  LE_WriteWord(image.data() + 64, 0x0401);
  LE_WriteWord(image.data() + 68, 220);
  LE_WriteWord(image.data() + 70, 4700);
  LE_WriteWord(image.data() + 220, 0x4004);
  LE_WriteWord(image.data() + 222, 0x1900);
  const char16_t name[] = u"ZQ Lumora M5530 PCL 6";
  for (DWORD i = 0; name[i] != 0; ++i) LE_WriteWord(image.data() + 224 + 2 * i, name[i]);
  std::vector<BYTE> output(DMA_DEVMODE_SIZE);
  if (UPG_ConvertDevmode(image.data(), output.data(), TEXT("Bench"), bench.context()) != UPG_MIGRATED) {
    state.SkipWithError("the image was not converted");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(UPG_ConvertDevmode(image.data(), output.data(), TEXT("Bench"), bench.context()));
  }
}
BENCHMARK(BM_Convert4004Devmode);

}  // namespace
