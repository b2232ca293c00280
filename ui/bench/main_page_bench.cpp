// The main page's activation and one refresh after a combo change, each
// beside the limit of one display frame (16.7 ms): a page of the main page's
// own items (the product image, the printer picture and the status-link
// indicator with their handlers, the job-type button, the paper combo that
// watches for the custom size, and generic combos for the main settings the
// default database describes) over the default database, with the printer
// linked to the status monitor so that the indicator reads the monitor key
// and is painted. Activation is PSN_SETACTIVE with every picture painted
// once; the refresh follows a paper change and repaints. The figures to read
// are share_of_frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_sheet.h"
#include "model_db/model_queries.h"
#include "page_engine/item_routing.h"
#include "pages/main_page.h"
#include "pages/main_page_pictures.h"
#include "status_monitor/status_monitor.h"

namespace {

constexpr INT kWindow = 1;
constexpr double kFrameSeconds = 0.0167;
constexpr INT kFirstGenericControl = 4100;
constexpr WORD kPaper = 8;
// The main settings of the first layout beside the paper.
constexpr WORD kMainSettings[] = {334, 265, 16, 320, 18, 341, 445, 444, 331, 270, 12};

class MainPageBenchWorld {
 public:
  MainPageBenchWorld() {
    if (sheet_.failure() != nullptr) return;
    ModelContext* model = sheet_.model();
    items_.reserve(16);
    settingLists_.reserve(16);
    items_.push_back(CtrlInfo{MAINP_PRODUCT_IMAGE, 0, nullptr, PG_KIND_PICTURE, &PG_HandleProductImage,
                              &PG_ProductImageSpec, PG_NONE, PG_NONE, nullptr});
    items_.push_back(CtrlInfo{ILL_MAIN_OPTIONS_PICTURE_CONTROL, 0, nullptr, PG_KIND_PICTURE, nullptr,
                              &PG_StatusPictureSpec, PG_NONE, PG_NONE, nullptr});
    items_.push_back(CtrlInfo{MAINP_LINK_INDICATOR, 0, nullptr, PG_KIND_PICTURE, &SMON_HandleStatusLinkPicture,
                              &PG_StatusLinkSpec, PG_NONE, PG_NONE, nullptr});
    items_.push_back(PG_UnboundItem(MAINP_JOB_TYPE_BUTTON, PG_KIND_BUTTON, &PG_HandleJobTypeButton, nullptr));
    settingLists_.push_back(ItemSetting{kPaper, PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH});
    items_.push_back(CtrlInfo{MAINP_PAPER_COMBO, 1, &settingLists_.back(), PG_KIND_COMBO, &PG_HandlePaperCombo,
                              nullptr, PG_NONE, PG_NONE, nullptr});
    INT control = kFirstGenericControl;
    for (WORD id : kMainSettings) {
      WORD recordType = 0;
      ModelRecord* record = nullptr;
      const WORD found = DDD_FindItemRecord(TRUE, model->main, model->companion, id, nullptr, &recordType, &record);
      if (record != nullptr) DDD_ReleaseRecord(record);
      if (found != DDD_OK) continue;
      settingLists_.push_back(ItemSetting{id, PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH});
      items_.push_back(CtrlInfo{control++, 1, &settingLists_.back(), PG_KIND_COMBO, nullptr, nullptr, PG_NONE,
                                PG_NONE, nullptr});
    }
    genericCount_ = control - kFirstGenericControl;
    CollectPapers();
    if (!sheet_.MakePage(items_.data(), static_cast<WORD>(items_.size()), kWindow, 420)) return;
    MakeControls();
    // The printer is linked to the monitor and answers it.
    const ULONG_PTR linked = 1;
    LPVOID settings = sheet_.data()->current.pSettings;
    LPVOID printer = sheet_.data()->current.pPrinterSettings;
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    if (DMAC_GetValue(SMON_SET_LINK, settings, printer, &type, &size, &old) != DMA_OK ||
        DMAC_SetValue(SMON_SET_LINK, settings, printer, type, size, &linked) != DMA_OK) {
      failure_ = "the monitor link setting";
      return;
    }
    const DWORD bidi = 1;
    if (!SMON_WriteMonitorValue(sheet_.printer(), model, reinterpret_cast<const BYTE*>(&bidi), sizeof(bidi),
                                REG_DWORD, TEXT("BidiLink"))) {
      failure_ = "the monitor key";
      return;
    }
    ShowWindow(sheet_.frame(), SW_SHOW);
    ShowWindow(sheet_.page(), SW_SHOW);
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof(record);
    record.lParam = reinterpret_cast<LPARAM>(sheet_.data());
    sheet_.Send(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record));
    failure_ = papers_.size() < 2 ? "fewer than two papers" : nullptr;
  }

  const char* failure() const { return failure_ != nullptr ? failure_ : sheet_.failure(); }
  INT genericCount() const { return genericCount_; }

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

  void MakeControls() {
    HWND page = sheet_.page();
    const auto child = [&](LPCWSTR cls, DWORD style, INT id, INT x, INT y, INT w, INT h) {
      CreateWindowExW(0, cls, TEXT(""), WS_CHILD | WS_VISIBLE | style, x, y, w, h, page,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    child(TEXT("STATIC"), SS_NOTIFY, MAINP_PRODUCT_IMAGE, 10, 10, 90, 60);
    child(TEXT("STATIC"), SS_NOTIFY, ILL_MAIN_OPTIONS_PICTURE_CONTROL, 110, 10, 140, 90);
    child(TEXT("STATIC"), SS_NOTIFY, MAINP_LINK_INDICATOR, 260, 10, 24, 16);
    child(TEXT("BUTTON"), BS_PUSHBUTTON, MAINP_JOB_TYPE_BUTTON, 300, 10, 90, 22);
    child(TEXT("COMBOBOX"), CBS_DROPDOWNLIST, MAINP_PAPER_COMBO, 10, 110, 200, 200);
    for (INT i = 0; i < genericCount_; ++i)
      child(TEXT("COMBOBOX"), CBS_DROPDOWNLIST, kFirstGenericControl + i, 10 + 210 * (i % 2), 140 + 24 * (i / 2), 200,
            200);
  }

  ui_bench::SheetBenchWorld sheet_{u"kestmainpagebench.dll"};
  const char* failure_ = "the page";
  std::vector<ItemSetting> settingLists_;
  std::vector<CtrlInfo> items_;
  std::vector<DWORD> papers_;
  INT genericCount_ = 0;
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
  World().Activate();
  const bool shown = World().IndicatorShown();
  World().Deactivate();
  if (!shown) {
    state.SkipWithError("the indicator was not shown: the figure would leave out the link check's paint");
    return;
  }
  const double perActivation = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_activation"] = perActivation * 1000;
  state.counters["share_of_frame"] = perActivation / kFrameSeconds;
  state.counters["generic_items"] = World().genericCount();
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
  World().Deactivate();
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
