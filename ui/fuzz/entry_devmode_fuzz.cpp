// Device modes of any shape handed to the three exports that take one from
// outside: DrvConvertDevMode, DevQueryPrintEx and DrvDeviceCapabilities, on a
// printer of the package's default model. The device mode lies in a block of
// exactly its dmSize + dmDriverExtra bytes (at least its header), so any read
// past them stops the run (ASan); every input must get an answer and leave
// nothing allocated.
//
// Input (the device-mode merge's format, whose seeds serve here too): a flags
// byte (its high nibble picks the capability asked), u16 dmSize and u16
// dmDriverExtra (little-endian), then patches of the driver's default device
// mode: u16 offset, u8 length, that many bytes.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "entry/ui_driver_abi.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr DWORD kHeaderBytes = 72;
constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");
constexpr WORD kCapabilities[16] = {DC_PAPERS,    DC_PAPERNAMES,   DC_PAPERSIZE, DC_BINS,      DC_BINNAMES,
                                    DC_SIZE,      DC_EXTRA,        DC_FIELDS,    DC_DUPLEX,    DC_MINEXTENT,
                                    DC_MAXEXTENT, DC_ENUMRESOLUTIONS, DC_COPIES, DC_MEDIAREADY, DC_STAPLE,
                                    DC_COLLATE};
// Bytes of one element of each capability's array, at most.
constexpr DWORD kLargestElement = 64 * sizeof(WCHAR);

struct World {
  std::vector<BYTE> defaults = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  HANDLE printer = nullptr;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestuifuzz.dll", KEST_MODEL_DIR);
    pt::SpoolerDescription spooler = pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("L:\\ZQM5530P.DDD"));
    pt::ConfigureSpooler(spooler);
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &w->printer, nullptr)) std::abort();
    ModelContext* context = DDD_OpenModelContext(w->printer);
    std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
    if (context == nullptr ||
        ITEM_BuildDefaults(context, w->defaults.data(), printerSettings.data(), kPrinter) != 1)
      std::abort();
    DDD_CloseModelContext(context);
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  World& world = TheWorld();
  const BYTE flags = data[0];
  std::vector<BYTE> model(world.defaults.begin(), world.defaults.begin() + DMA_DEVMODE_SIZE);
  std::memcpy(&model[68], data + 1, 2);
  std::memcpy(&model[70], data + 3, 2);
  for (size_t at = 5; at + 3 <= size;) {
    const size_t offset = (data[at] | (data[at + 1] << 8)) % model.size();
    const size_t length = std::min<size_t>({data[at + 2], size - at - 3, model.size() - offset});
    std::memcpy(&model[offset], data + at + 3, length);
    at += 3 + length;
  }
  WORD finalSize = 0, finalExtra = 0;
  std::memcpy(&finalSize, &model[68], sizeof(finalSize));
  std::memcpy(&finalExtra, &model[70], sizeof(finalExtra));
  const DWORD declared = std::max<DWORD>(kHeaderBytes, static_cast<DWORD>(finalSize) + finalExtra);
  std::vector<BYTE> block(declared, 0);
  std::memcpy(block.data(), model.data(), std::min<size_t>(declared, model.size()));
  auto* devmode = reinterpret_cast<PDEVMODEW>(block.data());

  WCHAR name[sizeof kPrinter / sizeof(WCHAR)];
  std::memcpy(name, kPrinter, sizeof kPrinter);
  std::vector<BYTE> converted(DMA_DEVMODE_SIZE, 0);
  LONG cb = static_cast<LONG>(converted.size());
  DrvConvertDevMode(name, devmode, reinterpret_cast<PDEVMODEW>(converted.data()), &cb, CDM_CONVERT);

  WCHAR error[16];
  DEVQUERYPRINT_INFO query{sizeof query, 1, world.printer, devmode, error, 16, 0};
  DevQueryPrintEx(&query);

  const WORD capability = kCapabilities[flags >> 4];
  const DWORD count = DrvDeviceCapabilities(world.printer, name, capability, nullptr, devmode);
  if (count != 0xFFFFFFFFu && count > 0 && count < 4096) {
    // Pairs of 32-bit numbers are the largest element besides names.
    std::vector<BYTE> output(static_cast<size_t>(count) * kLargestElement, 0);
    DrvDeviceCapabilities(world.printer, name, capability, output.data(), devmode);
  }
  return 0;
}
