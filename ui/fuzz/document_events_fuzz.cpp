// Application device modes of any shape through the document events that
// take one: CREATEDCPRE (then CREATEDCPOST and DELETEDC) and RESETDCPRE (then
// RESETDCPOST), on a printer of the package's default model. The device mode
// lies in a block of exactly its dmSize + dmDriverExtra bytes (at least its
// header), so any read past them stops the run (ASan). Every input must give
// a whole settings block, a converted block passed on, or -1, and leave no
// record and no memory behind.
//
// Input: a flags byte (bit 0: reset instead of create; bit 1: no device
// mode; bit 2: the marker 24 written at byte 5,456), u16 dmSize and u16
// dmDriverExtra (little-endian), then patches of a settings block over the
// model's defaults: u16 offset, u8 length, that many bytes.
#include <windows.h>
#include <winddiui.h>

#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ui_driver_abi.h"
#include "escape_protocol.h"
#include "events/document_events.h"
#include "devmode_fuzz_input.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");

struct World {
  std::vector<BYTE> defaults = std::vector<BYTE>(PDEV_EVENT_BLOCK_SIZE, 0);
  HANDLE printer = nullptr;
  std::size_t heapBlocks = 0;  // after the first input: every later one ends with as many
  bool warm = false;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    FUZZ_OpenDriverWorld(u"kestuievfuzz.dll", KEST_MODEL_DIR);
    // What the library's attach does for the events: the record list's
    // lock (the stand-in driver module is the library's own module here).
    DOCEV_InitRecordList();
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

int Event(HANDLE printer, HDC hdc, int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) {
  return DrvDocumentEvent(printer, hdc, event, cbIn, in, cbOut, out);
}

// A block handed out must be whole: the converted shape and the marker.
void CheckBlock(PDEVMODEW block) {
  if (block == nullptr) return;
  if (GlobalSize(block) != PDEV_EVENT_BLOCK_SIZE || block->dmSize != PDEV_PUBLIC_DEVMODE_SIZE ||
      block->dmDriverExtra != PDEV_EVENT_DRIVER_EXTRA ||
      reinterpret_cast<const BYTE*>(block)[PDEV_MARKER_OFFSET] != PDEV_MARKER)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  World& world = TheWorld();
  const BYTE flags = data[0];
  std::vector<BYTE> model = world.defaults;
  if ((flags & 4) != 0) model[PDEV_MARKER_OFFSET] = PDEV_MARKER;
  std::vector<BYTE> given = DevmodeFuzzPatch(std::move(model), data, size);
  PDEVMODEW devmode = (flags & 2) != 0 ? nullptr : reinterpret_cast<PDEVMODEW>(given.data());
  const HDC dc = reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x2000));

  PDEVMODEW block = nullptr;
  int result = 0;
  if ((flags & 1) != 0) {
    result = Event(world.printer, dc, DOCUMENTEVENT_RESETDCPRE, sizeof devmode, &devmode, sizeof block, &block);
    if (result != 1 && result != -1) std::abort();
    if (result == -1 && block != nullptr) std::abort();
    CheckBlock(block);
    Event(world.printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof block, &block, 0, nullptr);
  } else {
    DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<LPWSTR>(kPrinter), devmode, FALSE};
    result = Event(world.printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof block, &block);
    if (result != 1 && result != -1) std::abort();
    if (result == -1 && block != nullptr) std::abort();
    CheckBlock(block);
    Event(world.printer, dc, DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr);
    // Exactly one record when the creation succeeded, none otherwise.
    if (result == 1 && Event(world.printer, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr) != 1) std::abort();
  }
  const std::size_t heap = pt::LiveHeapBlockCount();
  if (!world.warm) {
    world.heapBlocks = heap;
    world.warm = true;
  } else if (heap != world.heapBlocks) {
    std::abort();
  }
  return 0;
}
