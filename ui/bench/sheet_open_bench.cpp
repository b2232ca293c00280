// Opening the document sheet through the common property sheet, from the
// call until its first page is painted, beside the limit of 300 ms a person
// waits for a sheet without noticing. The sheet opens over the default
// database with plain page templates (sheettest.xrs of the whole-sheet
// tests); the figure to read is share_of_limit.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>
#include <winspool.h>

#include <chrono>
#include <string>

#include "bench/bench_driver.h"
#include "sheets/sheets.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;

constexpr double kOpenLimitSeconds = 0.300;
constexpr WCHAR kPrinter[] = TEXT("Bench Printer");

class SheetBenchWorld {
 public:
  SheetBenchWorld() {
    driver_ = BENCH_LoadDataManager(u"kestsheetbench.dll", &loaded_, u"sheettest.xrs");
    pt::ConfigureSpooler(BENCH_DefaultWorld(kPrinter));
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &access);
    ready_ = loaded_ && printer_ != nullptr && UTIL_ResourceModule() != nullptr;
  }
  ~SheetBenchWorld() {
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }
  bool ready() const { return ready_; }

  // Opens the sheet, stops the clock once its first page has painted and
  // cancels it: the seconds to the painted page, or a negative figure when
  // the sheet did not open.
  double OpenOnce() {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer_;
    header.pszPrinterName = const_cast<LPWSTR>(kPrinter);
    header.pdmOut = reinterpret_cast<PDEVMODEW>(output_);
    header.fMode = DM_COPY | DM_PROMPT;
    // The opening may tell the user of settings it settled.
    pt::ResetMessageBoxes();
    for (int i = 0; i < 4; ++i) pt::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, std::nullopt});
    double seconds = -1;
    const auto start = std::chrono::steady_clock::now();
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      const auto shown = pt::ReadPropertySheet(sheet);
                                      if (shown && !shown->pages.empty() && shown->pages[0].window != nullptr) {
                                        UpdateWindow(shown->pages[0].window);
                                        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                                start)
                                                      .count();
                                      }
                                      pt::ClickSheetButton(sheet, pt::SheetButton::kCancel);
                                    }});
    DWORD result = 0;
    if (UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result) <
        0)
      seconds = -1;
    pt::ResetModals();
    pt::ResetMessageBoxes();
    return seconds;
  }

 private:
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  bool ready_ = false;
  HANDLE printer_ = nullptr;
  BYTE output_[UIDRV_SHEET_DEVMODE_SIZE] = {};
};

SheetBenchWorld& World() {
  static SheetBenchWorld world;
  return world;
}

void BM_OpenDocumentSheet(benchmark::State& state) {
  if (!World().ready()) {
    state.SkipWithError("the data manager, the printer or sheettest.xrs could not be set up");
    return;
  }
  World().OpenOnce();  // the caches that live as long as the process
  double seconds = 0;
  for (auto _ : state) {
    const double once = World().OpenOnce();
    if (once < 0) {
      state.SkipWithError("the sheet did not open");
      return;
    }
    seconds += once;
  }
  const double perOpen = seconds / static_cast<double>(state.iterations());
  state.counters["ms_to_first_page"] = perOpen * 1000;
  state.counters["share_of_limit"] = perOpen / kOpenLimitSeconds;
}
BENCHMARK(BM_OpenDocumentSheet)->Unit(benchmark::kMillisecond);

void BM_LimitOfAnOpening(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kOpenLimitSeconds);
}
BENCHMARK(BM_LimitOfAnOpening)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

