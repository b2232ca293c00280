// Building the default database's paper list against 300 user forms, and a
// match by size over the same forms, each beside the spooler enumeration of
// those forms that both begin with (the peer: the floor neither can go below).
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_driver.h"
#include "dm_client.h"
#include "dme_policies.h"
#include "model_db/model_db.h"
#include "module_paths.h"
#include "paper/form_match.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr int kUserForms = 300;

// The real data manager, the default database with the form-database mode on,
// and one printer of that model whose spooler holds 300 user forms (the slot
// form named like paper record 262 first).
class PaperBench {
 public:
  PaperBench() {
    driver_ = BENCH_LoadDataManager(u"kestdrvpaper.dll", &loaded_);
    context_ = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    {
      std::ofstream config(pt::LinuxPathOf(TEXT("C:\\PAPER.cfg")), std::ios::binary | std::ios::trunc);
      config << "[DME,1]\r\nformdb.mode=1\r\n";
    }
    if (context_ != nullptr) context_->policies = DME_LoadPolicies(TEXT("C:\\PAPER.cfg"), 1);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (loaded_ &&
        DMAC_GetValue(SETID_PAPER_LIST_SWITCH, nullptr, printerSettings_.data(), &type, &size, &value) == DMA_OK) {
      value = 1;
      DMAC_SetValue(SETID_PAPER_LIST_SWITCH, settings_.data(), printerSettings_.data(), type, size, &value);
    }
    printer_ = OpenPrinterWithForms();
  }
  ~PaperBench() {
    if (context_ != nullptr) {
      PAPER_FreePaperList(context_);
      DDD_CloseModelContext(context_);
    }
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }
  bool Ready(benchmark::State& state) const {
    if (loaded_ && context_ != nullptr && printer_ != nullptr &&
        PAPER_IsPaperListEnabled(context_, const_cast<BYTE*>(printerSettings_.data())) != 0)
      return true;
    state.SkipWithError("kestdm, the default database or the spooler world could not be set up");
    return false;
  }
  ModelContext* context() const { return context_; }
  HANDLE printer() const { return printer_; }
  LPVOID settings() { return settings_.data(); }
  LPVOID printerSettings() { return printerSettings_.data(); }

 private:
  static HANDLE OpenPrinterWithForms() {
    pt::SpoolerDescription world = BENCH_DefaultWorld(TEXT("Bench"));
    for (int i = 0; i < kUserForms; ++i) {
      pt::SpoolerForm form;
      const std::string name = i == 0 ? std::string("Custom Paper1") : "Bench form " + std::to_string(i);
      form.name.assign(name.begin(), name.end());
      form.width = 100000 + 300 * i;  // 100 to 190 mm wide: inside the custom limits
      form.length = 150000 + 400 * i;
      world.forms.push_back(form);
    }
    pt::ConfigureSpooler(world);
    HANDLE handle = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench")), &handle, nullptr) ? handle : nullptr;
  }

  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  ModelContext* context_ = nullptr;
  HANDLE printer_ = nullptr;
  std::vector<BYTE> settings_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

// The peer: the size query and the fill of the same forms.
void BM_EnumerateForms(benchmark::State& state) {
  PaperBench bench;
  if (!bench.Ready(state)) return;
  std::vector<BYTE> buffer;
  for (auto _ : state) {
    DWORD needed = 0, count = 0;
    EnumFormsW(bench.printer(), 1, nullptr, 0, &needed, &count);
    buffer.resize(needed);
    benchmark::DoNotOptimize(EnumFormsW(bench.printer(), 1, buffer.data(), needed, &needed, &count));
  }
}
BENCHMARK(BM_EnumerateForms)->Unit(benchmark::kMicrosecond);

void BM_BuildPaperList(benchmark::State& state) {
  PaperBench bench;
  if (!bench.Ready(state)) return;
  for (auto _ : state) {
    if (PAPER_BuildPaperList(bench.printer(), bench.context(), bench.printerSettings()) != PAPER_OK ||
        !PAPER_HasPaperList(bench.context())) {
      state.SkipWithError("the list was not built");
      return;
    }
    PAPER_FreePaperList(bench.context());
  }
}
BENCHMARK(BM_BuildPaperList)->Unit(benchmark::kMicrosecond);

// A4 by size: the first of its forms the model knows.
void BM_MatchFormBySize(benchmark::State& state) {
  PaperBench bench;
  if (!bench.Ready(state)) return;
  const PaperSpec key{0, 2100, 2970, nullptr};
  for (auto _ : state) {
    PaperSpec result{};
    if (!PAPER_MatchFormBySize(bench.context(), bench.settings(), bench.printerSettings(), bench.printer(),
                               PAPER_MATCH_SIZE, &key, &result)) {
      state.SkipWithError("A4 was not matched");
      return;
    }
    PAPER_FreeSpecName(&result);
  }
}
BENCHMARK(BM_MatchFormBySize)->Unit(benchmark::kMicrosecond);

}  // namespace
