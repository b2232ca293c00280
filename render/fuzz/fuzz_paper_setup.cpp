// The enable-time paper set-up driven by an application's device mode of any
// content: paper fields, paper code, width and length, a form name of 32
// characters terminated or not, the orientation, and the driver's own
// edge-to-edge and output-size settings, in or out of paper-list mode. The
// model is the paper fixture (the default database with a granularity of 8
// and papers of its own); the spooler holds the built-in forms and a few odd
// user forms. The set-up answers two usable papers or a clean failure, and
// freeing the papers returns the heap to where it was.
//
// Input: byte 0 the device-mode fields (bit 0 orientation, 1 paper size, 2
// length, 3 width, 4 form name), byte 1 the switches (bit 0 landscape, bit 1
// edge to edge, bit 2 paper-list mode), then little-endian 16-bit values:
// paper code, width, length (0.1 mm) and the output size; the rest is the form
// name field and the bytes after it.
#include <windows.h>

#include <platform/testing.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config_file.h"
#include "device_record.h"
#include "dm_client.h"
#include "model_db/model_db.h"
#include "module_paths.h"
#include "paper/paper_setup.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "value_access.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kPaperFuzzPrinter = TEXT("Paper Fuzz");
constexpr std::size_t kPaperFuzzHeader = 10;

pt::SpoolerForm PaperFuzzForm(const WCHAR* name, LONG width, LONG length, RECTL area) {
  pt::SpoolerForm form;
  form.name = name;
  form.width = width;
  form.length = length;
  form.imageable = area;
  return form;
}

// The fixture, the printer and the data manager, made once for the run.
struct PaperFuzzWorld {
  HANDLE printer = nullptr;
  ModelContext* context = nullptr;
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
};

PaperFuzzWorld& PaperFuzzFixture() {
  static PaperFuzzWorld world = [] {
    PaperFuzzWorld made;
    pt::MapDrive('F', KEST_PAPER_FUZZ_FIXTURE);
    pt::SpoolerDescription spooler =
        pt::OnePrinterWorld(kPaperFuzzPrinter, TEXT("Paper Fuzz Driver"), TEXT("F:\\ZQM5530P.DDD"));
    const pt::SpoolerText longName(40, TEXT('L'));
    spooler.forms = {
        PaperFuzzForm(TEXT("Custom Paper1"), 100000, 150000, RECTL{0, 0, 100000, 150000}),
        // Named like model papers: one of the model's size, one far smaller than its margins.
        PaperFuzzForm(TEXT("Near Paper"), 200500, 299500, RECTL{0, 0, 200500, 299500}),
        PaperFuzzForm(TEXT("Slot Size"), 2000, 3000, RECTL{0, 0, 2000, 3000}),
        // A label whose imageable top and bottom are given the wrong way round.
        PaperFuzzForm(TEXT("Label"), 100000, 60000, RECTL{1000, 5000, 99000, 2000}),
        PaperFuzzForm(longName.c_str(), 150000, 200000, RECTL{0, 0, 150000, 200000}),
        PaperFuzzForm(TEXT("Empty"), 0, 0, RECTL{0, 0, 0, 0}),
        PaperFuzzForm(TEXT("Sliver"), 300, 2970000, RECTL{0, 0, 300, 2970000}),
    };
    pt::ConfigureSpooler(spooler);
    if (!OpenPrinterW(const_cast<LPWSTR>(kPaperFuzzPrinter), &made.printer, nullptr)) std::abort();

    // The real data manager, linked in, behind a module of the name the driver's string gives.
    pt::FakeModule dataManager;
    dataManager.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&dma_GetValue));
    dataManager.exports["dma_SetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&dma_SetValue));
    pt::RegisterFakeModule(u"kestdmpaper.dll", dataManager);
    pt::FakeModule driverModule;
    driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdmpaper.dll";
    pt::RegisterFakeModule(u"kestpaperdrv.dll", driverModule);
    HMODULE module = LoadLibraryW(TEXT("kestpaperdrv.dll"));
    if (module == nullptr) std::abort();
    UTIL_InitModulePaths(module, nullptr);
    if (!DMAC_LoadDataManager(module)) std::abort();

    made.context = DDD_OpenModelContextFromPath(TEXT("F:\\ZQM5530P.DDD"));
    if (made.context == nullptr) std::abort();
    // The database makes its reusable string buffers on first use: one
    // set-up over every lookup runs before the heap is counted.
    auto* warm = static_cast<DeviceRecord*>(GlobalAlloc(GPTR, sizeof(DeviceRecord)));
    if (warm == nullptr) std::abort();
    warm->printerSettings = made.printerSettings.data();
    warm->printer = made.printer;
    warm->modelContext = made.context;
    PAPER_Setup(warm);
    PAPER_FreeRecords(warm);
    GlobalFree(warm);
    return made;
  }();
  return world;
}

WORD PaperFuzzWord(const std::uint8_t* data) { return static_cast<WORD>(data[0] | (data[1] << 8)); }

// A device-mode field at its offset in the settings buffer.
template <typename Field>
void PaperFuzzPut(DeviceRecord* pdev, std::size_t offset, Field value) {
  std::memcpy(pdev->settings + offset, &value, sizeof(value));
}

// Writes a driver setting in its own type and size.
void PaperFuzzSet(DeviceRecord* pdev, WORD id, DWORD value) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (DMAC_GetValue(id, pdev->settings, pdev->printerSettings, &type, &size, &current) != DMA_OK) std::abort();
  DMAC_SetValue(id, pdev->settings, pdev->printerSettings, type, size, &value);
}

// A name ends within its field.
bool PaperFuzzNameEnds(const PaperRecord& paper) {
  return paper.name[PDEV_PAPER_NAME_CHARS - 1] == 0;
}

// A size and an imageable area that is neither empty nor turned inside out.
bool PaperFuzzHasGeometry(const PaperRecord& paper) {
  return paper.width > 0 && paper.length > 0 && paper.left < paper.right && paper.top < paper.bottom;
}

bool PaperFuzzIsCleared(const PaperRecord& paper) {
  static const PaperRecord empty{};
  return std::memcmp(&paper, &empty, sizeof(PaperRecord)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PaperFuzzWorld& world = PaperFuzzFixture();
  if (size < kPaperFuzzHeader) return 0;
  auto* pdev = static_cast<DeviceRecord*>(GlobalAlloc(GPTR, sizeof(DeviceRecord)));
  if (pdev == nullptr) std::abort();
  std::memset(world.printerSettings.data(), 0, world.printerSettings.size());
  pdev->printerSettings = world.printerSettings.data();
  pdev->printer = world.printer;
  pdev->modelContext = world.context;
  pdev->paperListMode = (data[1] & 0x4) != 0 ? 1 : 0;

  // The application's device mode, written where the data manager reads it.
  const DWORD fields = (data[0] & 0x1 ? PAPER_DM_ORIENTATION : 0) | (data[0] & 0x2 ? PAPER_DM_PAPERSIZE : 0) |
                       (data[0] & 0x4 ? DM_PAPERLENGTH : 0) | (data[0] & 0x8 ? DM_PAPERWIDTH : 0) |
                       (data[0] & 0x10 ? PAPER_DM_FORMNAME : 0);
  const SHORT orientation = (data[1] & 0x1) != 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  PaperFuzzPut(pdev, offsetof(DEVMODEW, dmFields), fields);
  PaperFuzzPut(pdev, offsetof(DEVMODEW, dmOrientation), orientation);
  PaperFuzzPut(pdev, offsetof(DEVMODEW, dmPaperSize), PaperFuzzWord(data + 2));
  PaperFuzzPut(pdev, offsetof(DEVMODEW, dmPaperWidth), PaperFuzzWord(data + 4));
  PaperFuzzPut(pdev, offsetof(DEVMODEW, dmPaperLength), PaperFuzzWord(data + 6));
  // The form name field and what follows it, as much as the input gives.
  const std::size_t nameAt = offsetof(DEVMODEW, dmFormName);
  const std::size_t nameBytes = std::min<std::size_t>(size - kPaperFuzzHeader, sizeof(DEVMODEW) - nameAt);
  std::memcpy(pdev->settings + nameAt, data + kPaperFuzzHeader, nameBytes);
  PaperFuzzSet(pdev, PAPER_SETID_EDGE_TO_EDGE, (data[1] & 0x2) != 0 ? 1 : 0);
  PaperFuzzSet(pdev, PAPER_SETID_OUTPUT_SIZE, PaperFuzzWord(data + 8));

  const std::size_t blocksBefore = pt::LiveHeapBlockCount();
  if (PAPER_Setup(pdev) == 1) {
    const PaperRecord& document = pdev->documentPaper;
    const PaperRecord& output = pdev->outputPaper;
    if (!PaperFuzzNameEnds(document) || !PaperFuzzNameEnds(output)) std::abort();
    if (!PaperFuzzHasGeometry(document)) std::abort();
    // An output paper is either whole or the model default's record without geometry of its own.
    const bool recordOnly = output.kind == PDEV_PAPER_DEFAULT && output.modelPaper != nullptr && output.width == 0;
    if (!recordOnly && !PaperFuzzHasGeometry(output)) std::abort();
  } else if (!PaperFuzzIsCleared(pdev->documentPaper) || !PaperFuzzIsCleared(pdev->outputPaper)) {
    std::abort();
  }
  PAPER_FreeRecords(pdev);
  if (pdev->documentPaper.modelPaper != nullptr || pdev->outputPaper.modelPaper != nullptr) std::abort();
  // The database keeps reusable buffers it makes on first use: only fewer blocks than before may show.
  if (pt::LiveHeapBlockCount() != blocksBefore) std::abort();
  GlobalFree(pdev);
  return 0;
}
