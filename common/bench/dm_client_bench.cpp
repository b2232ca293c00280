// Reading every setting through the client: binding, the guarded call into the
// real data manager and the offset-to-address step.
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include <vector>

#include "dm_client.h"
#include "module_paths.h"
#include "settings_ids.h"

namespace {

void BM_ClientGetAllSettings(benchmark::State& state) {
  namespace pt = platform::testing;
  pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
  pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
  pt::FakeModule driverModule;
  driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
  pt::RegisterFakeModule(u"kestdrvbench.dll", driverModule);
  HMODULE driver = LoadLibraryW(TEXT("kestdrvbench.dll"));
  UTIL_InitModulePaths(driver, nullptr);
  if (!DMAC_LoadDataManager(driver)) {
    state.SkipWithError("kestdm could not be loaded");
    return;
  }

  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  std::vector<WORD> ids;
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) ids.push_back(row->wId);
  }
  for (auto _ : state) {
    for (WORD id : ids) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      benchmark::DoNotOptimize(DMAC_GetValue(id, settings.data(), printer.data(), &type, &size, &value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));

  DMAC_UnloadDataManager();
  UTIL_UnloadResourceModule();
  FreeLibrary(driver);
}
BENCHMARK(BM_ClientGetAllSettings);

}  // namespace
