// The main page's activation and one refresh after a combo change, each
// beside the limit of one display frame (16.7 ms): window 1 in its first
// layout, made from its own template of the driver's resource file with its
// own item table (the paper summary, the product image, the printer picture
// and the status-link indicator with their handlers, the job-type button and
// the generic items of the layout's main settings) over the default
// database, with the printer linked to the status monitor so that the
// indicator reads the monitor key and is painted. Activation is PSN_SETACTIVE
// with every picture painted once; the refresh follows a paper change (the
// paper summary shows it) and repaints. Both runs check that the paper
// summary was filled. The figures to read are share_of_frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_sheet.h"
#include "model_db/model_queries.h"
#include "page_engine/item_routing.h"
#include "page_parts/main_page.h"
#include "pages/main_page_items.h"
#include "status_monitor/status_monitor.h"

namespace {

constexpr double kFrameSeconds = 0.0167;
constexpr WORD kPaper = 8;
constexpr WORD kOwnTrayPaper = 453;
constexpr ULONG_PTR kNoOwnTrayPaper = 48;
constexpr INT kPageWidth = 420;
constexpr INT kPageHeight = 420;

class MainPageBenchWorld {
 public:
  MainPageBenchWorld() {
    if (sheet_.failure() != nullptr) return;
    ModelContext* model = sheet_.model();
    CollectPapers();
    // The printer is linked to the monitor and answers it; the page reads
    // both when it comes up.
    const ULONG_PTR linked = 1;
    LPVOID settings = sheet_.settings();
    LPVOID printer = sheet_.printerSettings();
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    if (DMAC_GetValue(SMON_SET_LINK, settings, printer, &type, &size, &old) != DMA_OK ||
        DMAC_SetValue(SMON_SET_LINK, settings, printer, type, size, &linked) != DMA_OK) {
      failure_ = "the monitor link setting";
      return;
    }
    // The default database gives the automatic tray no paper of its own:
    // 453 says so (48), as the tray's own choice would, so that the paper
    // summary can name the tray.
    const ULONG_PTR noOwnPaper = kNoOwnTrayPaper;
    if (DMAC_GetValue(kOwnTrayPaper, settings, printer, &type, &size, &old) != DMA_OK ||
        DMAC_SetValue(kOwnTrayPaper, settings, printer, type, size, &noOwnPaper) != DMA_OK) {
      failure_ = "the automatic tray's paper setting";
      return;
    }
    const DWORD bidi = 1;
    if (!SMON_WriteMonitorValue(sheet_.printer(), model, reinterpret_cast<const BYTE*>(&bidi), sizeof(bidi),
                                REG_DWORD, TEXT("BidiLink"))) {
      failure_ = "the monitor key";
      return;
    }
    if (!sheet_.MakeTemplatePage(PG_GetWindowEntry(1, PG_VARIANT_DEFAULT), kPageWidth, kPageHeight)) return;
    ShowWindow(sheet_.frame(), SW_SHOW);
    ShowWindow(sheet_.page(), SW_SHOW);
    Drain();
    failure_ = papers_.size() < 2 ? "fewer than two papers" : nullptr;
  }

  const char* failure() const { return failure_ != nullptr ? failure_ : sheet_.failure(); }

  // PSN_SETACTIVE and every picture painted once.
  void Activate() {
    sheet_.Notify(static_cast<UINT>(PSN_SETACTIVE));
    Paint();
  }
  void Deactivate() {
    sheet_.Notify(static_cast<UINT>(PSN_KILLACTIVE));
    Drain();
  }
  // The next paper written as the combo writes it, the refresh that follows
  // and the repaint it asks for.
  BOOL RefreshAfterPaperChange() {
    const DWORD paper = papers_[next_++ % papers_.size()];
    LPVOID settings = sheet_.data()->current.pSettings;
    LPVOID printer = sheet_.data()->current.pPrinterSettings;
    DMAC_SetValue(kPaper, settings, printer, DMA_TYPE_SHORT, 2, &paper);
    ControlContext context = sheet_.Context(WM_COMMAND);
    const WORD changed[] = {kPaper, 0};
    const BOOL refreshed = PG_RefreshWindowItems(&context, changed);
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    Paint();
    return refreshed;
  }
  bool IndicatorShown() const {
    return IsWindowVisible(GetDlgItem(sheet_.page(), MAINP_LINK_INDICATOR)) != FALSE;
  }
  // The paper summary's text, empty when the page left it so.
  bool SummaryFilled() const { return GetWindowTextLengthW(GetDlgItem(sheet_.page(), MAINP_PAPER_SUMMARY)) > 0; }
  void ClearSummary() { SetDlgItemTextW(sheet_.page(), MAINP_PAPER_SUMMARY, TEXT("")); }
  // Takes what the page posted; a paint still owed is done (WM_PAINT stays
  // in the queue until someone paints).
  void Drain() {
    MSG message;
    for (INT n = 0; n < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n)
      if (message.message == WM_PAINT) DispatchMessageW(&message);
  }

 private:
  void Paint() {
    RedrawWindow(sheet_.page(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  // Papers other than the custom size, whose dialog a refresh would open.
  void CollectPapers() {
    ModelContext* model = sheet_.model();
    for (WORD n = 1; papers_.size() < 8; ++n) {
      ModelRecord* option = nullptr;
      WORD optionType = 0;
      if (DDD_ReadItemRecordByIndex(FALSE, model->main, model->companion, kPaper, n, &optionType, &option) != DDD_OK)
        break;
      DWORD choice = 0;
      const DddTypedValue& v = reinterpret_cast<const DddOptionRecord*>(option)->value;
      const LPCVOID bytes = DDD_TypedValueData(&v);
      if (bytes != nullptr) std::memcpy(&choice, bytes, v.wLength < 4 ? v.wLength : 4);
      if (choice != MAINP_CUSTOM_PAPER) papers_.push_back(choice);
      DDD_ReleaseRecord(option);
    }
  }

  ui_bench::SheetBenchWorld sheet_{u"kestmainpagebench.dll"};
  const char* failure_ = "the page";
  std::vector<DWORD> papers_;
  std::size_t next_ = 0;
};

// Kept to the end of the process: destroyed with the static objects, its
// windows would meet the thread's message queue already gone.
MainPageBenchWorld& World() {
  static MainPageBenchWorld* world = new MainPageBenchWorld;
  return *world;
}

bool Ready(benchmark::State& state) {
  if (World().failure() == nullptr) return true;
  state.SkipWithError(World().failure());
  return false;
}

void BM_MainPageActivation(benchmark::State& state) {
  if (!Ready(state)) return;
  World().Activate();  // the first activation captures the backgrounds
  World().Deactivate();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    World().Activate();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    World().Deactivate();
    state.ResumeTiming();
  }
  World().ClearSummary();
  World().Activate();
  const bool shown = World().IndicatorShown();
  const bool summary = World().SummaryFilled();
  World().Deactivate();
  if (!shown) {
    state.SkipWithError("the indicator was not shown: the figure would leave out the link check's paint");
    return;
  }
  if (!summary) {
    state.SkipWithError("the paper summary stayed empty: the figure would leave out its texts");
    return;
  }
  const double perActivation = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_activation"] = perActivation * 1000;
  state.counters["share_of_frame"] = perActivation / kFrameSeconds;
}
BENCHMARK(BM_MainPageActivation)->Unit(benchmark::kMillisecond);

void BM_MainPageRefreshAfterComboChange(benchmark::State& state) {
  if (!Ready(state)) return;
  World().Activate();
  double seconds = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!World().RefreshAfterPaperChange()) ++failed;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  World().ClearSummary();
  World().RefreshAfterPaperChange();
  const bool summary = World().SummaryFilled();
  World().Deactivate();
  if (!summary) {
    state.SkipWithError("the paper summary stayed empty after a refresh: the figure would leave out its texts");
    return;
  }
  if (failed != 0) {
    state.SkipWithError("a refresh failed: the figure would time a cut-short cycle");
    return;
  }
  const double perRefresh = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_refresh"] = perRefresh * 1000;
  state.counters["share_of_frame"] = perRefresh / kFrameSeconds;
}
BENCHMARK(BM_MainPageRefreshAfterComboChange)->Unit(benchmark::kMillisecond);

void BM_OneDisplayFrame(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kFrameSeconds);
}
BENCHMARK(BM_OneDisplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
