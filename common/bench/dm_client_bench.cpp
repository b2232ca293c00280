// Reading every setting through the client: binding, the guarded call into the
// real data manager and the offset-to-address step, beside the peer: the same
// reads made straight through the data manager's entry point, unguarded.
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include <vector>

#include "dm_client.h"
#include "module_paths.h"
#include "settings_ids.h"

namespace {

// The real data manager loaded through the client, with blocks to read from
// and every identifier of the table.
class ClientWorld {
 public:
  ClientWorld() {
    namespace pt = platform::testing;
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    pt::FakeModule driverModule;
    driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
    pt::RegisterFakeModule(u"kestdrvbench.dll", driverModule);
    driver_ = LoadLibraryW(TEXT("kestdrvbench.dll"));
    UTIL_InitModulePaths(driver_, nullptr);
    loaded_ = DMAC_LoadDataManager(driver_) != FALSE;
    for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
      for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) ids.push_back(row->wId);
    }
  }
  ~ClientWorld() {
    DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }
  bool loaded() const { return loaded_; }

  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  std::vector<WORD> ids;

 private:
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
};

// Times one read of every identifier per iteration.
template <class Read>
void ReadEverySetting(benchmark::State& state, ClientWorld& world, Read read) {
  for (auto _ : state) {
    for (WORD id : world.ids) {
      ULONG_PTR value = 0;
      benchmark::DoNotOptimize(read(id, &value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.ids.size()));
}

void BM_ClientGetAllSettings(benchmark::State& state) {
  ClientWorld world;
  if (!world.loaded()) {
    state.SkipWithError("kestdm could not be loaded");
    return;
  }
  ReadEverySetting(state, world, [&](WORD id, ULONG_PTR* value) {
    WORD type = 0;
    INT size = 0;
    return DMAC_GetValue(id, world.settings.data(), world.printer.data(), &type, &size, value);
  });
}
BENCHMARK(BM_ClientGetAllSettings);

// The peer: the data manager's own entry point, bound by name as the client
// binds it, called without the guard.
void BM_DataManagerGetAllSettings(benchmark::State& state) {
  ClientWorld world;
  HMODULE dataManager = world.loaded() ? GetModuleHandleW(TEXT("kestdm.dll")) : nullptr;
  const auto getValue = dataManager == nullptr
                            ? nullptr
                            : reinterpret_cast<PFN_DMA_GETVALUE>(reinterpret_cast<void (*)()>(
                                  GetProcAddress(dataManager, "dma_GetValue")));
  if (getValue == nullptr) {
    state.SkipWithError("kestdm could not be loaded");
    return;
  }
  ReadEverySetting(state, world, [&](WORD id, ULONG_PTR* value) {
    WORD type = 0;
    DWORD size = 0;
    WORD block = 0;
    return getValue(id, world.settings.data(), world.printer.data(), &type, &size, value, &block);
  });
}
BENCHMARK(BM_DataManagerGetAllSettings);

}  // namespace
