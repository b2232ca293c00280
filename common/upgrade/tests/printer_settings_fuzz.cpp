// Converts stored printer settings of any shape with the package's default
// model: every version word, length and model code, and bytes anywhere in the
// record. The record lies in a block of exactly the 5,312 bytes the load
// guarantees, so any read or write past it stops the run (ASan).
//
// Input: u16 driver version, u16 data version, u16 length, u16 model code
// (little-endian), then patches of the default record: u16 offset, u8 length,
// that many bytes.
#include <windows.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dm_client.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "upgrade/settings_upgrade.h"

namespace {

namespace pt = platform::testing;

struct UpfWorld {
  ModelContext* context = nullptr;
  std::vector<BYTE> defaults = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

UpfWorld& UpfTheWorld() {
  static UpfWorld* world = [] {
    auto* w = new UpfWorld;
    pt::ResetFileSystem();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::MapDrive('L', KEST_MODEL_DIR);
    FUZZ_LoadLinkedDataManager(u"kestupgfuzz.dll");
    w->context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    if (w->context == nullptr) std::abort();
    std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
    if (ITEM_BuildDefaults(w->context, settings.data(), w->defaults.data(), TEXT("Fuzz")) != 1) std::abort();
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  UpfWorld& world = UpfTheWorld();
  // A block of exactly the record's size.
  BYTE* stored = static_cast<BYTE*>(std::malloc(DMA_PRINTER_SETTINGS_SIZE));
  std::memcpy(stored, world.defaults.data(), DMA_PRINTER_SETTINGS_SIZE);
  // Length (8202) at 0, data version (8204) at 2, driver version (8203) at 4,
  // model code (5137) at 1188.
  LE_WriteWord(stored + 4, static_cast<WORD>(data[0] | (data[1] << 8)));
  LE_WriteWord(stored + 2, static_cast<WORD>(data[2] | (data[3] << 8)));
  LE_WriteWord(stored + 0, static_cast<WORD>(data[4] | (data[5] << 8)));
  LE_WriteWord(stored + 1188, static_cast<WORD>(data[6] | (data[7] << 8)));
  size_t at = 8;
  while (at + 3 <= size) {
    const size_t offset = data[at] | (data[at + 1] << 8);
    const size_t length = data[at + 2];
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    if (offset < DMA_PRINTER_SETTINGS_SIZE) {
      const size_t fits = DMA_PRINTER_SETTINGS_SIZE - offset;
      std::memcpy(stored + offset, data + at, take < fits ? take : fits);
    }
    at += take;
  }
  BYTE* output = static_cast<BYTE*>(std::malloc(DMA_PRINTER_SETTINGS_SIZE));
  const INT result = UPG_ConvertPrinterSettings(stored, output, world.context);
  if (result < UPG_FAILED || result > UPG_DEFAULTS) std::abort();
  std::free(output);
  std::free(stored);
  return 0;
}
