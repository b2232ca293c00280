// Reading and writing every setting of the table once per iteration, beside
// the peer: reading the same fields straight from precomputed addresses, the
// least a lookup by identifier can cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "le_bytes.h"
#include "settings_ids.h"
#include "value_access.h"

namespace {

// One table row reduced to what the timed loops need. For a text, size is the capacity of its
// field, not the length of a string.
struct Setting {
  WORD id;
  WORD type;
  INT size;
};

// Flattens the table into one list: a range with null pEntries ends the outer walk, and identifier
// 0 ends the rows of a range.
std::vector<Setting> AllSettings() {
  std::vector<Setting> all;
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      // Types not named below keep four bytes.
      INT size = 4;
      if (row->wType == DMA_TYPE_SHORT || row->wType == DMA_TYPE_WORD) size = 2;
      if (row->wType == DMA_TYPE_BYTE) size = 1;
      if (row->wType == DMA_TYPE_TEXT) size = static_cast<INT>(row->dwCapacity);
      if (row->wType == DMA_TYPE_FONT) size = static_cast<INT>(DMA_FONT_RECORD_SIZE);
      all.push_back({row->wId, row->wType, size});
    }
  }
  return all;
}

// The list is built before the timed loop, so walking the table is not measured, only the lookup
// and read by identifier.
void BM_GetAllSettings(benchmark::State& state) {
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  const std::vector<Setting> all = AllSettings();
  for (auto _ : state) {
    for (const Setting& s : all) {
      // These outputs are set to zero again for each setting, and that small cost is part of the
      // measured time.
      WORD type = 0;
      DWORD size = 0;
      ULONG_PTR value = 0;
      WORD block = 0;
      benchmark::DoNotOptimize(
          dma_GetValue(s.id, settings.data(), printer.data(), &type, &size, &value, &block));
      benchmark::DoNotOptimize(value);
    }
  }
  // Counts settings, not passes, so the rate per item can be set beside that of
  // BM_DirectFieldReads, which takes its fields from the same rows.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_GetAllSettings);

void BM_DirectFieldReads(benchmark::State& state) {
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  // Holds raw addresses into the two buffers, which therefore must not be resized once the list is
  // filled.
  struct Field {
    const BYTE* at;
    DWORD width;
  };
  std::vector<Field> fields;
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    // The extension block lies directly behind the device block in the same buffer; other block
    // numbers use the printer buffer.
    const BYTE* base = range->wBlock == DMA_BLOCK_DEVMODE    ? settings.data()
                       : range->wBlock == DMA_BLOCK_EXTENSION ? settings.data() + DMA_DEVMODE_SIZE
                                                             : printer.data();
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row)
      fields.push_back({base + row->uOffset, SETID_TypeWidth(row->wType)});
  }
  for (auto _ : state) {
    for (const Field& f : fields) {
      ULONG_PTR value = static_cast<ULONG_PTR>(LE_ReadBytes(f.at, f.width));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fields.size()));
}
BENCHMARK(BM_DirectFieldReads);

void BM_SetAllSettings(benchmark::State& state) {
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  const std::vector<Setting> all = AllSettings();
  static const WCHAR kText[] = TEXT("A");
  LOGFONTW font{};
  const void* text = kText;
  const void* record = &font;
  const DWORD number = 1;
  for (auto _ : state) {
    for (const Setting& s : all) {
      // Numbers are passed by their address, but texts and fonts by the address of a pointer to
      // them.
      const void* value = &number;
      if (s.type == DMA_TYPE_TEXT) value = &text;
      if (s.type == DMA_TYPE_FONT) value = &record;
      benchmark::DoNotOptimize(dma_SetValue(s.id, settings.data(), printer.data(), s.type, s.size, value));
    }
    // Makes the compiler treat the buffers as read here, so the stores of a pass cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_SetAllSettings);

}  // namespace
