// DrvEnablePDEV's body over converted device modes of any content: the
// model's default settings buffer with bytes of the input written over it,
// then the scale, the paper-margin trailer, the paper-list mode and the model
// colour mode from the input, the marker and the sizes mostly right. Each
// enable gives a record or none; a record is disabled at once, and every
// heap block and engine object the enable made must be gone again.
//
// Input: byte 0 switches (bit 0 a wrong marker, bit 1 a wrong dmDriverExtra,
// bit 2 a short public part, bit 3 user margins on, bit 4 edge to edge),
// bytes 1-2 dmScale, 3-14 the trailer (paper code, index, four margins),
// 15-18 the paper-list mode, 19-22 the model colour mode, then patches of
// three bytes: a 16-bit offset into the settings buffer (taken modulo its
// size, the public part's size fields left alone) and the byte written there.
#include <windows.h>

#include <platform/testing.h>
#include <platform/testing_engine.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config_file.h"
#include "device_record.h"
#include "dm_client.h"
#include "entry/driver_entry.h"
#include "fuzz_linked_dm.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "settings/event_settings_block.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kEnableFuzzPrinter = TEXT("Enable Fuzz");
constexpr std::size_t kEnableFuzzHeader = 23;

struct EnableFuzzWorld {
  HANDLE printer = nullptr;
  std::vector<BYTE> block;  // the model's defaults as a converted device mode
};

EnableFuzzWorld& EnableFuzzFixture() {
  static EnableFuzzWorld world = [] {
    EnableFuzzWorld made;
    pt::MapDrive('F', KEST_ENABLE_FUZZ_FIXTURE);
    pt::SpoolerDescription spooler =
        pt::OnePrinterWorld(kEnableFuzzPrinter, TEXT("Enable Fuzz Driver"), TEXT("F:\\ZQM5530P.DDD"));
    pt::SpoolerForm slot;
    slot.name = TEXT("Custom Paper1");
    slot.width = 100000;
    slot.length = 150000;
    slot.imageable = RECTL{0, 0, 100000, 150000};
    spooler.forms = {slot};
    pt::ConfigureSpooler(spooler);
    if (!OpenPrinterW(const_cast<LPWSTR>(kEnableFuzzPrinter), &made.printer, nullptr)) std::abort();
    FUZZ_LoadLinkedDataManager(u"kestenablefuzz.dll");

    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("F:\\ZQM5530P.DDD"));
    if (context == nullptr) std::abort();
    // The first device font as the default font: the database names none.
    kest_test::EventSettingsSpec spec;
    spec.overrides = {{384, 1}, {385, 120}};
    spec.printerName = kEnableFuzzPrinter;
    made.block = kest_test::BuildEventSettingsBlock(context, spec);
    DDD_CloseModelContext(context);
    if (made.block.size() != PDEV_EVENT_BLOCK_SIZE) std::abort();
    return made;
  }();
  return world;
}

// The offset of a patch: anywhere in the settings buffer but the public
// part's two size fields, which the switches set.
std::size_t EnableFuzzOffset(WORD raw) {
  std::size_t offset = raw % PDEV_SETTINGS_BUFFER_SIZE;
  if (offset >= offsetof(DEVMODEW, dmSize) && offset < offsetof(DEVMODEW, dmFields)) offset += 8;
  return offset;
}

// One enable and disable; aborts when anything is left behind.
void EnableFuzzOnce(std::vector<BYTE>& block, HANDLE printer) {
  static int fakeDevice;
  const std::size_t heap = pt::LiveHeapBlockCount();
  const std::size_t engine = pt::LiveEngineObjectCount();
  GDIINFO gdi{};
  DEVINFO dev{};
  HSURF patterns[2] = {};
  DeviceRecord* pdev =
      PDEV_Enable(reinterpret_cast<DEVMODEW*>(block.data()), 2, patterns, sizeof gdi, reinterpret_cast<ULONG*>(&gdi),
                  sizeof dev, &dev, reinterpret_cast<HDEV>(&fakeDevice), printer);
  if (pdev != nullptr) {
    if (!PDEV_IsValid(pdev) || dev.hpalDefault == nullptr) std::abort();
    PDEV_Disable(pdev);
  }
  if (pt::LiveHeapBlockCount() != heap || pt::LiveEngineObjectCount() != engine) std::abort();
}

}  // namespace

// The device-font list asks the layer for the TrueType families, whose
// fontconfig keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnableFuzzWorld& world = EnableFuzzFixture();
  if (size < kEnableFuzzHeader) return 0;
  std::vector<BYTE> block = world.block;
  const BYTE switches = data[0];
  for (std::size_t at = kEnableFuzzHeader; at + 3 <= size; at += 3) {
    block[EnableFuzzOffset(static_cast<WORD>(data[at] | (data[at + 1] << 8)))] = data[at + 2];
  }
  // dmScale, and the user margins and edge to edge through the data manager.
  LE_WriteWord(block.data() + offsetof(DEVMODEW, dmScale), static_cast<WORD>(data[1] | (data[2] << 8)));
  std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
  const DWORD margins = (switches >> 3) & 1, edge = (switches >> 4) & 1;
  // A patch may have made a setting unreadable; the enable still has to cope.
  kest_test::SetSettingNumber(block.data(), printerSettings.data(), 387, margins);
  kest_test::SetSettingNumber(block.data(), printerSettings.data(), 383, edge);
  std::memcpy(block.data() + PDEV_TRAILER_OFFSET, data + 3, PDEV_TRAILER_SIZE);
  std::memcpy(block.data() + PDEV_LIST_MODE_OFFSET, data + 15, sizeof(DWORD));
  std::memcpy(block.data() + PDEV_COLOR_MODE_OFFSET, data + 19, sizeof(DWORD));
  if (switches & 1) LE_WriteWord(block.data() + PDEV_MARKER_OFFSET, static_cast<WORD>(PDEV_MARKER + 1));
  if (switches & 2) LE_WriteWord(block.data() + offsetof(DEVMODEW, dmDriverExtra), 1348);
  if (switches & 4) {
    // A public part of 156 bytes: the block ends where its sizes say.
    LE_WriteWord(block.data() + offsetof(DEVMODEW, dmSize), 156);
    block.resize(156 + static_cast<std::size_t>(PDEV_EVENT_BLOCK_SIZE - PDEV_PUBLIC_DEVMODE_SIZE));
  }
  EnableFuzzOnce(block, world.printer);
  return 0;
}
