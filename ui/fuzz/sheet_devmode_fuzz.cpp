// Device modes of any shape through the document-sheet exports without a
// sheet: DrvDocumentPropertySheets with no sheet record and
// DrvDocumentProperties without a prompt, on a printer of the package's
// default model. The device mode lies in a block of exactly its dmSize +
// dmDriverExtra bytes (at least its header), so any read past them stops the
// run (ASan). Every call answers the size, 1 or -1, hands back a whole device
// mode or its public part, and leaves no memory block behind.
//
// Input (the device-mode merge's format, whose seeds serve here too): a flags
// byte (its low bits pick the mode), u16 dmSize and u16 dmDriverExtra
// (little-endian), then patches of the driver's default device mode: u16
// offset, u8 length, that many bytes.
#include <windows.h>
#include <winddiui.h>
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

namespace {

namespace pt = platform::testing;

constexpr DWORD kHeaderBytes = 72;
constexpr DWORD kDevModeBytes = 1568;
constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");
constexpr DWORD kModes[8] = {0, DM_COPY, DM_UPDATE, DM_COPY | DM_USER_DEFAULT, DM_IN_BUFFER | DM_OUT_BUFFER,
                             DM_COPY | DM_NOPERMISSION, DM_UPDATE | DM_ADVANCED, DM_IN_BUFFER};

struct World {
  std::vector<BYTE> defaults = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  HANDLE printer = nullptr;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    pt::ResetFileSystem();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::MapDrive('L', KEST_MODEL_DIR);
    FUZZ_LoadLinkedDataManager(u"kestuifuzz.dll");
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

// The output a caller gets back: unwritten, a whole device mode, or the
// public part alone (dmDriverExtra 0).
void CheckOutput(const BYTE* output, LONG answer) {
  const auto* dm = reinterpret_cast<const DEVMODEW*>(output);
  if (answer != 1 || dm->dmSize == 0) return;
  if (dm->dmDriverExtra != 0 && dm->dmSize + dm->dmDriverExtra != kDevModeBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  World& world = TheWorld();
  const DWORD mode = kModes[data[0] & 7];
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
  const std::size_t heap = pt::LiveHeapBlockCount();
  // A global output block: setting 1341 of the result may ask its size.
  auto* output = static_cast<BYTE*>(GlobalAlloc(GPTR, kDevModeBytes));
  if (output == nullptr) std::abort();
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = world.printer;
  header.pszPrinterName = name;
  header.pdmIn = devmode;
  header.pdmOut = reinterpret_cast<PDEVMODEW>(output);
  header.fMode = mode;
  const LONG sheets = DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header));
  if (sheets != 1 && sheets != -1 && sheets != static_cast<LONG>(kDevModeBytes)) std::abort();
  if (header.cbOut != kDevModeBytes) std::abort();
  CheckOutput(output, sheets);
  std::memset(output, 0, kDevModeBytes);
  const LONG properties =
      DrvDocumentProperties(nullptr, world.printer, name, reinterpret_cast<PDEVMODEW>(output), devmode, mode);
  if (properties != IDOK && properties != -1 && properties != static_cast<LONG>(kDevModeBytes)) std::abort();
  CheckOutput(output, properties);
  GlobalFree(output);
  if (pt::LiveHeapBlockCount() != heap) std::abort();
  return 0;
}
