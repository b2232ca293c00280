// Merges device modes of any shape into the default device mode of the
// package's default model: with and without the DME,1 policies, in check
// modes 2 and 16. The device mode lies in a block of exactly its dmSize +
// dmDriverExtra bytes, so any read past them stops the run (ASan).
//
// Input: a flags byte (0x1 the policies' model, 0x2 mode 16, 0x4 printer
// setting 5201 on, 0x8 another model's name), u16 dmSize and u16
// dmDriverExtra (little-endian), then patches of the default device mode: u16
// offset, u8 length, that many bytes.
#include <windows.h>

#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "config_file.h"
#include "devmode/devmode.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "fuzz_linked_dm.h"

namespace {

namespace pt = platform::testing;

constexpr DWORD kHeaderBytes = 72;

struct World {
  ModelContext* plain = nullptr;
  ModelContext* policies = nullptr;
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

ModelContext* OpenModel() {
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("L:\\ZQM5530P.DDD"));
  if (context == nullptr) std::abort();
  WORD status = 0;
  LPWSTR name = DDD_GetModelName(context, &status);
  CFG_AttachContextTables(context, name);
  DDD_FreeMemory(name);
  return context;
}

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestfuzzdrv.dll", KEST_MODEL_DIR);
    w->plain = OpenModel();
    // The policies' model reads its configuration file when it opens.
    const std::string config = pt::LinuxPathOf(TEXT("C:\\Drivers\\ZQM5530P.cfg"));
    std::filesystem::create_directories(std::filesystem::path(config).parent_path());
    std::ofstream(config, std::ios::binary)
        << "[default]\r\nColorMode.enforced=gray\r\n[DME,1]\r\nbin.WindowsValue=1\r\nmedia.merge=1\r\n"
           "color.mode=2\r\nresolution.mode=1\r\ncollate.merge=2\r\nfields.FORMNAME=2\r\n";
    w->policies = OpenModel();
    if (ITEM_BuildDefaults(w->plain, w->settings.data(), w->printer.data(), TEXT("Fuzz Printer")) != 1)
      std::abort();
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  World& world = TheWorld();
  const BYTE flags = data[0];
  const WORD dmSize = static_cast<WORD>(data[1] | (data[2] << 8));
  const WORD driverExtra = static_cast<WORD>(data[3] | (data[4] << 8));

  // The application's device mode: the defaults, patched.
  std::vector<BYTE> model = world.settings;
  std::vector<BYTE> printer = world.printer;
  if ((flags & 0x8) != 0) {
    LPCWSTR other = TEXT("Another Printer");
    DMAC_SetValue(SETID_MODEL_NAME, model.data(), printer.data(), DMA_TYPE_TEXT, 32, &other);
  }
  std::memcpy(&model[68], &dmSize, sizeof(dmSize));
  std::memcpy(&model[70], &driverExtra, sizeof(driverExtra));
  for (size_t at = 5; at + 3 <= size;) {
    const size_t offset = (data[at] | (data[at + 1] << 8)) % model.size();
    const size_t length = std::min<size_t>({data[at + 2], size - at - 3, model.size() - offset});
    std::memcpy(&model[offset], data + at + 3, length);
    at += 3 + length;
  }
  // The block holds exactly what the device mode declares after the patches
  // (at least its header, which is read to learn that).
  WORD finalSize = 0, finalExtra = 0;
  std::memcpy(&finalSize, &model[68], sizeof(finalSize));
  std::memcpy(&finalExtra, &model[70], sizeof(finalExtra));
  const DWORD declared = std::max<DWORD>(kHeaderBytes, static_cast<DWORD>(finalSize) + finalExtra);
  std::vector<BYTE> block(declared, 0);
  std::memcpy(block.data(), model.data(), std::min<size_t>(declared, model.size()));

  const DWORD listSwitch = (flags & 0x4) != 0 ? 1 : 0;
  DMAC_SetValue(SETID_PAPER_LIST_SWITCH, world.settings.data(), printer.data(), DMA_TYPE_DWORD, 4, &listSwitch);
  std::vector<BYTE> output = world.settings;
  ModelContext* context = (flags & 0x1) != 0 ? world.policies : world.plain;
  const WORD mode = (flags & 0x2) != 0 ? DEVM_CHECK_OUTSIDE : DEVM_CHECK_SHEET;
  DEVM_MergeDevMode(context, output.data(), block.data(), printer.data(), nullptr, mode);
  output = world.settings;
  DEVM_MergeDevModeTraced(context, output.data(), block.data(), printer.data(), nullptr, mode);
  return 0;
}
