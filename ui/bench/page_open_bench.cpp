// Opening a page of 30 bound items over the default database (its paper list
// built, the real constraint engine), as WM_INITDIALOG and PSN_SETACTIVE
// reach it, and one refresh after a paper change, beside their limits of
// 100 ms and 20 ms and beside the peer every opening contains: the same
// constraint checks called directly (each choice of each bound setting). The
// figures to read are share_of_limit and times_checks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_sheet.h"
#include "constraints/constraint_engine.h"
#include "model_db/model_queries.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "setting_names.h"

namespace {

constexpr INT kItems = 30;
constexpr INT kWindow = 2;
constexpr INT kFirstControl = 4000;
constexpr double kOpenLimitSeconds = 0.100;
constexpr double kRefreshLimitSeconds = 0.020;

struct Choice {
  WORD wId;
  WORD wType;
  DWORD dwValue;
};

class PageBenchWorld {
 public:
  PageBenchWorld() {
    if (sheet_.failure() != nullptr) return;
    CollectItems();
    if (items_.size() < static_cast<std::size_t>(kItems)) {
      shortOfItems_ = true;
      return;
    }
    if (!sheet_.MakePage(items_.data(), static_cast<WORD>(items_.size()), kWindow, 800)) return;
    for (INT i = 0; i < static_cast<INT>(items_.size()); ++i)
      CreateWindowExW(0, TEXT("COMBOBOX"), TEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10 + 24 * i, 200,
                      200, sheet_.page(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControl + i)), nullptr,
                      nullptr);
  }

  const char* failure() const { return shortOfItems_ ? "settings with values" : sheet_.failure(); }

  bool ready() const { return !shortOfItems_ && sheet_.failure() == nullptr && sheet_.page() != nullptr; }

  // WM_INITDIALOG and PSN_SETACTIVE of the page, as the frame sends them.
  void Open() {
    sheet_.state().dwPending = 0;  // the sheet's first window: the opening checks too
    sheet_.OpenPage();
  }

  // Cancel: the bindings go, the settings are as they were.
  void Close() {
    sheet_.Notify(static_cast<UINT>(PSN_RESET));
    sheet_.state().dwApplyDone = 0;
    PG_FreeChangeMessages(&sheet_.state().pChangeMessages);
    MSG message;
    while (PeekMessageW(&message, sheet_.page(), 0, 0, PM_REMOVE)) {
    }
  }

  // A paper change written behind the page, and the refresh it asks for.
  BOOL RefreshAfterPaper(DWORD dwPaper) {
    LPVOID settings = sheet_.data()->current.pSettings;
    LPVOID printer = sheet_.data()->current.pPrinterSettings;
    DMAC_SetValue(SETID_PAPER_SIZE, settings, printer, DMA_TYPE_SHORT, 2, &dwPaper);
    ControlContext context = sheet_.Context(WM_COMMAND);
    const WORD changed[] = {SETID_PAPER_SIZE, 0};
    return PG_RefreshWindowItems(&context, changed);
  }

  WORD Check(const Choice& c, ConflictResult* pResult) {
    return CNF_CheckSetting(1, sheet_.printer(), sheet_.model(), sheet_.settings(), sheet_.printerSettings(), nullptr,
                            c.wId, c.wType, &c.dwValue, pResult, nullptr, 0);
  }

  std::vector<Choice> choices;
  std::vector<DWORD> papers;

 private:
  // The paper first, then the settings the database has records of whose
  // values are not texts (choices or ranges), each on a combo box of its own.
  void CollectItems() {
    ModelContext* model = sheet_.model();
    std::vector<WORD> ids{SETID_PAPER_SIZE};
    for (WORD id = 1; id < PG_FIRST_UNSTORED_ID && ids.size() < static_cast<std::size_t>(kItems); ++id) {
      WORD recordType = 0;
      ModelRecord* record = nullptr;
      const WORD found = DDD_FindItemRecord(TRUE, model->main, model->companion, id, nullptr, &recordType, &record);
      if (record != nullptr) DDD_ReleaseRecord(record);
      WORD valueType = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      if (found != DDD_OK || id == SETID_PAPER_SIZE ||
          DMAC_GetValue(id, sheet_.settings(), sheet_.printerSettings(), &valueType, &size, &value) != DMA_OK ||
          valueType == DMA_TYPE_TEXT)
        continue;
      ids.push_back(id);
    }
    // The database describes fewer settings than that: the page shows some
    // of them twice, as pages show a setting in a list and in a picture.
    const std::size_t described = ids.size();
    for (std::size_t i = 0; described != 0 && ids.size() < static_cast<std::size_t>(kItems); ++i)
      ids.push_back(ids[i % described]);
    for (WORD id : ids) {
      WORD valueType = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      DMAC_GetValue(id, sheet_.settings(), sheet_.printerSettings(), &valueType, &size, &value);
      for (WORD n = 1;; ++n) {
        ModelRecord* option = nullptr;
        WORD optionType = 0;
        if (DDD_ReadItemRecordByIndex(FALSE, model->main, model->companion, id, n, &optionType, &option) != DDD_OK)
          break;
        DWORD choice = 0;
        const DddTypedValue& v = reinterpret_cast<const DddOptionRecord*>(option)->value;
        const LPCVOID bytes = DDD_TypedValueData(&v);
        if (bytes != nullptr) std::memcpy(&choice, bytes, v.wLength < 4 ? v.wLength : 4);
        choices.push_back({id, valueType, choice});
        if (id == SETID_PAPER_SIZE && papers.size() < n) papers.push_back(choice);  // once
        DDD_ReleaseRecord(option);
      }
    }
    settingLists_.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      settingLists_[i] = ItemSetting{ids[i], PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH};
      items_.push_back(CtrlInfo{kFirstControl + static_cast<INT>(i), 1, &settingLists_[i], PG_KIND_COMBO, nullptr,
                                nullptr, PG_NONE, PG_NONE, nullptr});
    }
  }

  ui_bench::SheetBenchWorld sheet_{u"kestpagebench.dll"};
  bool shortOfItems_ = false;
  std::vector<ItemSetting> settingLists_;
  std::vector<CtrlInfo> items_;
};

// Kept to the end of the process: destroyed with the static objects, its
// windows would meet the thread's message queue already gone.
PageBenchWorld& World() {
  static PageBenchWorld* world = new PageBenchWorld;
  return *world;
}

bool Ready(benchmark::State& state) {
  if (World().ready()) return true;
  static const std::string reason =
      std::string("could not be set up: ") + (World().failure() != nullptr ? World().failure() : "");
  state.SkipWithError(reason.c_str());
  return false;
}

void BM_OpenPage(benchmark::State& state) {
  if (!Ready(state)) return;
  World().Open();  // the model caches what it read once
  World().Close();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    World().Open();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    World().Close();
    state.ResumeTiming();
  }
  const double perOpen = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_open"] = perOpen * 1000;
  state.counters["share_of_limit"] = perOpen / kOpenLimitSeconds;
}
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterPaperChange(benchmark::State& state) {
  if (!Ready(state) || World().papers.size() < 2) {
    if (World().papers.size() < 2) state.SkipWithError("the default database has fewer than two papers");
    return;
  }
  World().Open();
  std::size_t next = 0;
  double seconds = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    const DWORD paper = World().papers[next++ % World().papers.size()];
    const auto start = std::chrono::steady_clock::now();
    const BOOL refreshed = World().RefreshAfterPaper(paper);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!refreshed) ++failed;
  }
  World().Close();
  if (failed != 0) {
    state.SkipWithError("a refresh failed: the figure would time a cut-short cycle");
    return;
  }
  const double perRefresh = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_refresh"] = perRefresh * 1000;
  state.counters["share_of_limit"] = perRefresh / kRefreshLimitSeconds;
}
BENCHMARK(BM_RefreshAfterPaperChange)->Unit(benchmark::kMillisecond);

// The peer: every choice of the page's settings checked directly, the work
// an opening cannot do without.
void BM_TheSameChecksDirectly(benchmark::State& state) {
  if (!Ready(state)) return;
  ConflictResult* result = CNF_CreateConflictResult();
  for (auto _ : state)
    for (const Choice& c : World().choices) benchmark::DoNotOptimize(World().Check(c, result));
  CNF_FreeConflictResult(result);
  state.counters["checks"] = static_cast<double>(World().choices.size());
}
BENCHMARK(BM_TheSameChecksDirectly)->Unit(benchmark::kMillisecond);

void BM_LimitOfAnOpening(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kOpenLimitSeconds);
}
BENCHMARK(BM_LimitOfAnOpening)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LimitOfARefresh(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kRefreshLimitSeconds);
}
BENCHMARK(BM_LimitOfARefresh)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
