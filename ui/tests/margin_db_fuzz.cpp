// Arbitrary bytes as the model database of a printer, as the model-database
// target reads them, through the search for user papers whose stored margins
// no longer fit (per user and with the printer's set) and the dimensions of
// every paper record and of the user size, and through the options picture's
// tooltips: the mask of its trays, the options' places and each tray's tip
// rule. Every call must answer a status; no extent may come out below 0, no
// rule other than 0-3.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz_linked_dm.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "page_engine/margin_checks.h"
#include "page_engine/option_tips.h"
#include "page_engine/paper_geometry.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz");

struct World {
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  HANDLE printer = nullptr;
};

// The real data manager with the default model's settings, and a printer
// whose driver data file is the input, with margins stored for the user size
// and a custom slot both per user and in printer data.
World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    pt::ResetFileSystem();
    pt::ResetRegistry();
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_MODEL_DIR);
    pt::MapDrive('L', KEST_MODEL_DIR);
    FUZZ_LoadLinkedDataManager(u"kestuimarginfuzz.dll");
    pt::ConfigureSpooler(pt::OnePrinterWorld(TEXT("Default"), TEXT("Fuzz Driver"), TEXT("L:\\ZQM5530P.DDD")));
    HANDLE defaults = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("Default")), &defaults, nullptr)) std::abort();
    ModelContext* model = DDD_OpenModelContext(defaults);
    if (model == nullptr ||
        ITEM_BuildDefaults(model, w->settings.data(), w->printerSettings.data(), kPrinter) != 1)
      std::abort();
    DDD_CloseModelContext(model);
    ClosePrinter(defaults);

    // The default model's companion beside the input, so that the default
    // database among the seeds opens with it.
    std::filesystem::copy_file(pt::LinuxPathOf(TEXT("L:\\ZQM5530P.DAT")),
                               pt::LinuxPathOf(TEXT("C:\\ZQM5530P.DAT")),
                               std::filesystem::copy_options::overwrite_existing);
    pt::ConfigureSpooler(pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("C:\\FUZZ.DDD")));
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &w->printer, nullptr)) std::abort();
    const LONG wide[4] = {3000, 3000, 3000, 3000};
    MarginSet* set = USTORE_LoadMarginSet(w->printer);
    if (set == nullptr) std::abort();
    USTORE_SetMargins(w->printer, 256, wide, set, USTORE_LAYOUT_PORTRAIT);
    USTORE_SetMargins(w->printer, 262, wide, set, USTORE_LAYOUT_PORTRAIT);
    USTORE_SaveMarginSet(w->printer, set);
    USTORE_FreeMarginSet(set);
    return w;
  }();
  return *world;
}

void Check(bool fHolds) {
  if (!fHolds) std::abort();
}

void CheckDimensions(ModelContext* pContext, World& w, WORD wPaper) {
  SIZEL size{}, printable{};
  POINTL a{}, b{};
  PG_GetPaperDimensions(pContext, w.settings.data(), w.printerSettings.data(), wPaper, DMA_TYPE_WORD, &size,
                        &printable, &a, &b);
  INT across = 0, along = 0;
  if (PG_GetOutputExtent(pContext, w.settings.data(), w.printerSettings.data(), wPaper, DMA_TYPE_WORD, FALSE,
                         &across, &along))
    Check(across >= 0 && along >= 0);
}

// The options picture's reads: the mask, each row's place and the tip rule
// of each tray for a few papers and types.
void CheckOptionTips(ModelContext* pContext) {
  DWORD mask = 0;
  if (!CTL_BuildOptionIconMask(pContext, &mask)) Check(mask == 0);
  Check((mask & ~0x0FFFu) == 0);
  const OptionTipRow* rows = CTL_GetOptionTipRows();
  for (INT i = 0; i < PG_OPTION_TIP_ROWS; ++i) {
    RECT rect{1, 2, 3, 4};
    if (!CTL_GetOptionPictureRect(pContext, rows[i].wPositionItem, &rect)) Check(IsRectEmpty(&rect) != FALSE);
    for (INT size : {1, 9, 273, 275})
      for (INT type : {1, 2}) {
        const INT mode = CTL_GetTrayTipMode(nullptr, pContext, rows[i].wOptionKind, size, type);
        Check(mode >= 0 && mode <= 3);
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();  // first: it makes the drive the path lies on
  static const std::string path = pt::LinuxPathOf(TEXT("C:\\FUZZ.DDD"));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\FUZZ.DDD"));
  if (context == nullptr) return 0;
  for (BOOL perUser : {FALSE, TRUE}) {
    WORD papers[PG_USER_PAPERS_MAX];
    const INT found = PG_FindPapersWithBadMargins(w.printer, w.settings.data(), w.printerSettings.data(),
                                                  context, perUser, papers);
    Check(found == PG_MARGINS_FIT || found == PG_MARGINS_DO_NOT_FIT || found == PG_MARGINS_FAILED);
    for (WORD paper : papers) Check(paper == 0 || paper == 256 || (paper >= 262 && paper <= 301));
  }
  const WORD records = DDD_GetRecordCount(context->main, DDD_REC_PAPER);
  for (WORD position = 1; position <= records && position <= 64; ++position) {
    ModelRecord* record = nullptr;
    if (DDD_ReadRecordByIndex(FALSE, context->main, context->companion, DDD_REC_PAPER, position, &record) !=
            DDD_OK ||
        record == nullptr)
      continue;
    const WORD id = record->wId;
    DDD_ReleaseRecord(record);
    CheckDimensions(context, w, id);
  }
  CheckDimensions(context, w, 256);
  CheckOptionTips(context);
  DDD_CloseModelContext(context);
  return 0;
}
