// Converts stored printer settings, device modes and stored settings buffers
// of any shape with the package's default model: every version word, size and
// model code, and bytes anywhere. Each input lies in a block of exactly the
// bytes it claims or was stored with, so any read past them stops the run
// (ASan). Numbers are little-endian; patches are u16 offset, u8 length and
// that many bytes over the defaults.
#include <windows.h>

#include <platform/testing.h>
#include <winspool.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_driver.h"
#include "dm_client.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/settings_upgrade.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kUpfPrinter = TEXT("Fuzz Printer");

struct UpfWorld {
  ModelContext* context = nullptr;
  HANDLE printer = nullptr;
  std::vector<BYTE> defaults = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
};

// One printer on the default database, opened with administrator access.
HANDLE UpfOpenPrinter() {
  pt::SpoolerDescription world = BENCH_DefaultWorld(kUpfPrinter);
  pt::ConfigureSpooler(world);
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kUpfPrinter), &handle, &access)) std::abort();
  return handle;
}

UpfWorld& UpfTheWorld() {
  static UpfWorld* world = [] {
    auto* w = new UpfWorld;
    FUZZ_OpenDriverWorld(u"kestupgfuzz.dll", KEST_MODEL_DIR);
    w->context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
    if (w->context == nullptr) std::abort();
    if (ITEM_BuildDefaults(w->context, w->settings.data(), w->defaults.data(), kUpfPrinter) != 1) std::abort();
    w->printer = UpfOpenPrinter();
    return w;
  }();
  return *world;
}

// Copies patches (u16 offset, u8 length, bytes) into a block.
void UpfPatch(const uint8_t* data, size_t size, size_t at, BYTE* block, size_t cbBlock) {
  while (at + 3 <= size) {
    const size_t offset = data[at] | (data[at + 1] << 8);
    const size_t length = data[at + 2];
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    if (offset < cbBlock) {
      const size_t fits = cbBlock - offset;
      std::memcpy(block + offset, data + at, take < fits ? take : fits);
    }
    at += take;
  }
}

// Printer settings: the versions and model code, then patches of the record.
void UpfPrinterSettings(UpfWorld& world, const uint8_t* data, size_t size) {
  // A block of exactly the record's size.
  BYTE* stored = static_cast<BYTE*>(std::malloc(DMA_PRINTER_SETTINGS_SIZE));
  std::memcpy(stored, world.defaults.data(), DMA_PRINTER_SETTINGS_SIZE);
  // Length (8202) at 0, data version (8204) at 2, driver version (8203) at 4,
  // model code (5137) at 1188.
  LE_WriteWord(stored + 4, static_cast<WORD>(data[0] | (data[1] << 8)));
  LE_WriteWord(stored + 2, static_cast<WORD>(data[2] | (data[3] << 8)));
  LE_WriteWord(stored + 0, static_cast<WORD>(data[4] | (data[5] << 8)));
  LE_WriteWord(stored + 1188, static_cast<WORD>(data[6] | (data[7] << 8)));
  UpfPatch(data, size, 8, stored, DMA_PRINTER_SETTINGS_SIZE);
  BYTE* output = static_cast<BYTE*>(std::malloc(DMA_PRINTER_SETTINGS_SIZE));
  const INT result = UPG_ConvertPrinterSettings(stored, output, world.context);
  if (result < UPG_FAILED || result > UPG_DEFAULTS) std::abort();
  std::free(output);
  std::free(stored);
}

// A device mode (kind 1) or a stored settings buffer (kind 2): dmSize,
// dmDriverExtra, settings 257 and 258, the block's length for kind 2, then
// patches. The device mode lies in a block of exactly dmSize + dmDriverExtra
// bytes (at least its header); a settings buffer in exactly its length.
void UpfDevmode(UpfWorld& world, BYTE bKind, const uint8_t* data, size_t size) {
  if (size < 10) return;
  const WORD dmSize = static_cast<WORD>(data[0] | (data[1] << 8));
  const WORD extra = static_cast<WORD>(data[2] | (data[3] << 8));
  const size_t declared = static_cast<size_t>(dmSize) + extra;
  const size_t length = bKind == 1 ? (declared > 72 ? declared : 72) : static_cast<size_t>(data[8] | (data[9] << 8));
  BYTE* block = static_cast<BYTE*>(std::malloc(length + 1));
  const size_t fromDefaults = length < world.settings.size() ? length : world.settings.size();
  std::memset(block, 0, length + 1);
  std::memcpy(block, world.settings.data(), fromDefaults);
  auto header = [&] {
    if (length < 72) return;
    LE_WriteWord(block + 68, dmSize);
    LE_WriteWord(block + 70, extra);
  };
  header();
  if (length >= 224) {
    LE_WriteWord(block + 220, static_cast<WORD>(data[4] | (data[5] << 8)));
    LE_WriteWord(block + 222, static_cast<WORD>(data[6] | (data[7] << 8)));
  }
  UpfPatch(data, size, 10, block, length);
  // A device mode's block is what its header says; the header of a stored
  // buffer may be patched to say anything.
  if (bKind == 1) header();
  std::vector<BYTE> output(DMA_SETTINGS_BUFFER_SIZE);
  const INT result = bKind == 1 ? UPG_ConvertDevmode(block, output.data(), kUpfPrinter, world.context)
                                : UPG_ConvertSettingsBuffer(world.printer, block, static_cast<DWORD>(length),
                                                            output.data());
  if (result < UPG_FAILED || result > UPG_DEFAULTS) std::abort();
  std::free(block);
}

}  // namespace

// Input: one byte choosing printer settings (0), a device mode (1) or a stored
// settings buffer (2), then that kind's fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  UpfWorld& world = UpfTheWorld();
  const BYTE kind = data[0] % 3;
  if (kind == 0) {
    UpfPrinterSettings(world, data + 1, size - 1);
  } else {
    UpfDevmode(world, kind, data + 1, size - 1);
  }
  return 0;
}
