// What the fuzz targets of device modes from outside share: a printer of the
// package's default model with the driver's default settings, and a device
// mode made of the input in a block of exactly its dmSize + dmDriverExtra
// bytes (at least its header), so that any read past them stops the run.
//
// Input (the device-mode merge's format, whose seeds serve here too): a flags
// byte (the target's own), u16 dmSize and u16 dmDriverExtra (little-endian),
// then patches of the driver's default device mode: u16 offset, u8 length,
// that many bytes.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"

struct DevmodeFuzzWorld {
  std::vector<BYTE> defaults = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  HANDLE printer = nullptr;
};

inline constexpr WCHAR kDevmodeFuzzPrinter[] = TEXT("Fuzz Printer");

// The printer "Fuzz Printer" of the default model, opened once per process.
inline DevmodeFuzzWorld& DevmodeFuzzTheWorld() {
  namespace pt = platform::testing;
  static DevmodeFuzzWorld* world = [] {
    auto* w = new DevmodeFuzzWorld;
    FUZZ_OpenDriverWorld(u"kestuifuzz.dll", KEST_MODEL_DIR);
    pt::SpoolerDescription spooler =
        pt::OnePrinterWorld(kDevmodeFuzzPrinter, TEXT("Fuzz Driver"), TEXT("L:\\ZQM5530P.DDD"));
    pt::ConfigureSpooler(spooler);
    if (!OpenPrinterW(const_cast<LPWSTR>(kDevmodeFuzzPrinter), &w->printer, nullptr)) std::abort();
    ModelContext* context = DDD_OpenModelContext(w->printer);
    std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
    if (context == nullptr ||
        ITEM_BuildDefaults(context, w->defaults.data(), printerSettings.data(), kDevmodeFuzzPrinter) != 1)
      std::abort();
    DDD_CloseModelContext(context);
    return w;
  }();
  return *world;
}

// The input's dmSize and dmDriverExtra (bytes 1-4) and its patches (from
// byte 5 on) applied to `model`, in a block of exactly the bytes the result
// declares, never fewer than its header. The input has at least 5 bytes.
inline std::vector<BYTE> DevmodeFuzzPatch(std::vector<BYTE> model, const uint8_t* data, size_t size) {
  constexpr DWORD kHeaderBytes = 72;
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
  return block;
}

// The input's device mode over the driver's default one (size at least 5).
inline std::vector<BYTE> DevmodeFuzzBlock(const DevmodeFuzzWorld& world, const uint8_t* data, size_t size) {
  return DevmodeFuzzPatch(std::vector<BYTE>(world.defaults.begin(), world.defaults.begin() + DMA_DEVMODE_SIZE), data,
                          size);
}
