// Random values of the settings the paper arithmetic reads, written into the
// default settings of the package's default model, through paper
// dimensions, output extent, fit scale, zoom, the paper line and the shown
// and stored halftone levels. Every call must return; no extent and no
// percentage may come out below 0.
//
// Input: a byte choosing a paper id for the dimension calls, then records of
// five bytes: a setting (index into the list below) and its value (u32,
// little-endian), written in the setting's own type; values the data manager
// refuses are skipped.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devmode/devmode_internal.h"
#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "page_engine/paper_geometry.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");

// The settings a record can write: the layout, the user size, the custom
// slots' sizes and the halftone levels.
std::vector<WORD> FuzzedSettings() {
  std::vector<WORD> ids = {7, 8, 262, 263, 267, 268, 295, 296, 321, 383, 1281, 1283, 1863, 1864};
  for (WORD id = 5889; id <= 5928; ++id) ids.push_back(id);
  for (WORD id = 392; id <= 403; ++id) ids.push_back(id);
  return ids;
}

// Paper ids the dimension calls are asked about besides the settings' own.
constexpr WORD kPapers[] = {1, 9, 11, 256, 262, 263, 287, 301, 512, 600, 0, 0xFFFF};

struct World {
  std::vector<BYTE> defaults = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerDefaults = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  HANDLE printer = nullptr;
  ModelContext* model = nullptr;
  HWND window = nullptr;
  SheetState state{};
  SheetData sheet{};
  std::vector<WORD> settings = FuzzedSettings();
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    pt::ResetFileSystem();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_MODEL_DIR);
    pt::MapDrive('L', KEST_MODEL_DIR);
    FUZZ_LoadLinkedDataManager(u"kestuipaperfuzz.dll");
    pt::SpoolerDescription spooler =
        pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("L:\\ZQM5530P.DDD"));
    pt::ConfigureSpooler(spooler);
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &w->printer, nullptr)) std::abort();
    w->model = DDD_OpenModelContext(w->printer);
    if (w->model == nullptr || UTIL_ResourceModule() == nullptr ||
        ITEM_BuildDefaults(w->model, w->defaults.data(), w->printerDefaults.data(), kPrinter) != 1)
      std::abort();
    w->state.hPrinter = w->printer;
    w->state.pModelContext = w->model;
    w->sheet.pState = &w->state;
    w->window = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    if (w->window == nullptr) std::abort();
    SetWindowLongPtrW(w->window, DWLP_USER, reinterpret_cast<LONG_PTR>(&w->sheet));
    return w;
  }();
  return *world;
}

void Check(bool fHolds) {
  if (!fHolds) std::abort();
}

void WriteSetting(LPVOID pSettings, LPVOID pPrinterSettings, WORD wId, DWORD dwValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &current) != DMA_OK) return;
  DMAC_SetValue(wId, pSettings, pPrinterSettings, type, size, &dwValue);
}

// The arithmetic over one paper id: dimensions, extents and the scale onto
// the output paper.
void Measure(World& w, LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaper, WORD wOutput) {
  SIZEL size{}, printable{};
  POINTL a{}, b{};
  PG_GetPaperDimensions(w.model, pSettings, pPrinterSettings, wPaper, DMA_TYPE_WORD, &size, &printable, &a,
                        &b);
  for (BOOL whole : {FALSE, TRUE}) {
    INT across = 0, along = 0;
    if (PG_GetOutputExtent(w.model, pSettings, pPrinterSettings, wPaper, DMA_TYPE_WORD, whole, &across,
                           &along))
      Check(across >= 0 && along >= 0);
  }
  INT percent = 0;
  PG_ComputeFitScale(w.model, pSettings, pPrinterSettings, wPaper, wOutput, DMA_TYPE_WORD, &percent);
  Check(percent >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  World& w = TheWorld();
  std::vector<BYTE> settings = w.defaults;
  std::vector<BYTE> printer = w.printerDefaults;
  for (size_t at = 1; at + 5 <= size; at += 5) {
    DWORD value = 0;
    std::memcpy(&value, data + at + 1, sizeof(value));
    WriteSetting(settings.data(), printer.data(), w.settings[data[at] % w.settings.size()], value);
  }
  w.sheet.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
  w.state.pSlotTable = PG_CreateSlotTable(nullptr, 0);
  if (w.state.pSlotTable == nullptr) std::abort();

  INT paper = 0;
  INT output = 0;
  DEVM_ReadNumber(8, settings.data(), printer.data(), &paper);
  DEVM_ReadNumber(PG_SETTING_OUTPUT_PAPER, settings.data(), printer.data(), &output);
  if (output == PG_OUTPUT_AS_PAPER) output = paper;
  Measure(w, settings.data(), printer.data(), static_cast<WORD>(paper), static_cast<WORD>(output));
  Measure(w, settings.data(), printer.data(), kPapers[data[0] % std::size(kPapers)],
          static_cast<WORD>(paper));

  ControlContext context{};
  if (!PG_InitControlContext(&context, w.window, nullptr, 1, WM_COMMAND, 1)) std::abort();
  INT zoom = 0;
  PG_GetZoomPercent(&context, &zoom);
  Check(zoom >= 0);
  WCHAR line[128];
  CTL_FormatPaperSummary(&context, line, static_cast<INT>(std::size(line)));

  for (WORD id = 392; id <= 403; ++id) {
    WORD type = 0;
    INT valueSize = 0;
    ULONG_PTR stored = 0;
    if (DMAC_GetValue(id, settings.data(), printer.data(), &type, &valueSize, &stored) != DMA_OK) continue;
    const INT32 value = static_cast<INT32>(stored);
    INT32 shown = 0;
    INT32 back = 0;
    CTL_ScaleItemValue(0, id, type, &value, &shown);
    Check(shown >= -4 && shown <= 29);
    CTL_ScaleItemValue(1, id, type, &shown, &back);
  }
  PG_FreeSlotTable(w.state.pSlotTable);
  w.state.pSlotTable = nullptr;
  return 0;
}
