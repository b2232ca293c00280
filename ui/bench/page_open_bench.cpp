// Opening a page of 30 bound items over the default database (its paper list
// built, the real constraint engine), as WM_INITDIALOG and PSN_SETACTIVE
// reach it, and one refresh after a paper change, beside their limits of
// 100 ms and 20 ms and beside the peer every opening contains: the same
// constraint checks called directly (each choice of each bound setting). The
// figures to read are share_of_limit and times_checks.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <prsht.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_driver.h"
#include "constraints/constraint_engine.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/change_messages.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;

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
    driver_ = BENCH_LoadDataManager(u"kestpagebench.dll", &loaded_);
    pt::ConfigureSpooler(BENCH_DefaultWorld(TEXT("Bench Printer")));
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench Printer")), &printer_, &access);
    failure_ = "the data manager or the printer";
    if (!loaded_ || printer_ == nullptr) return;
    model_ = DDD_OpenModelContext(printer_);
    failure_ = "the default database or the resource file";
    if (model_ == nullptr || UTIL_ResourceModule() == nullptr) return;
    ITEM_BuildDefaults(model_, settings_.data(), printerSettings_.data(), TEXT("Bench Printer"));
    failure_ = "the paper list";
    if (PAPER_BuildPaperList(printer_, model_, printerSettings_.data()) == 0) return;
    CollectItems();
    failure_ = items_.size() < static_cast<std::size_t>(kItems) ? "settings with values" : "the sheet records or the page";
    state_.hPrinter = printer_;
    state_.pModelContext = model_;
    state_.dwPermission = 1;
    state_.nSheetKind = 0x12;
    PG_LoadModelFeatures(&state_, model_->main);
    SettingsSet opened{settings_.data(), printerSettings_.data(), 0, nullptr};
    data_ = PG_CreateSheetData(nullptr, &state_, &opened, nullptr);
    info_ = WndInfo{items_.data(), static_cast<WORD>(items_.size()), 0, nullptr, nullptr, 0};
    entry_ = WndInfoEntry{kWindow, &info_, nullptr};
    const WndInfoEntry* list[] = {&entry_};
    state_.pSlotTable = PG_CreateSlotTable(list, 1);
    frame_ = CreateWindowExW(0, TEXT("#32770"), TEXT("Sheet"), WS_POPUP, 0, 0, 600, 800, nullptr, nullptr,
                             nullptr, nullptr);
    page_ = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_CHILD, 0, 0, 600, 800, frame_, nullptr, nullptr,
                            nullptr);
    for (INT i = 0; i < static_cast<INT>(items_.size()); ++i)
      CreateWindowExW(0, TEXT("COMBOBOX"), TEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10 + 24 * i, 200,
                      200, page_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControl + i)), nullptr,
                      nullptr);
  }
  ~PageBenchWorld() {
    if (frame_ != nullptr) DestroyWindow(frame_);
    if (state_.pSlotTable != nullptr) PG_FreeSlotTable(state_.pSlotTable);
    PG_FreeChangeMessages(&state_.pChangeMessages);
    if (data_ != nullptr) PG_FreeSheetData(&data_);
    if (model_ != nullptr) DDD_CloseModelContext(model_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }

  const char* failure() const { return failure_; }

  bool ready() const {
    return data_ != nullptr && state_.pSlotTable != nullptr && page_ != nullptr &&
           static_cast<INT>(items_.size()) == kItems;
  }

  // WM_INITDIALOG and PSN_SETACTIVE of the page, as the frame sends them.
  void Open() {
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof(record);
    record.lParam = reinterpret_cast<LPARAM>(data_);
    state_.dwPending = 0;  // the sheet's first window: the opening checks too
    Send(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record));
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = frame_;
    notify.hdr.code = static_cast<UINT>(PSN_SETACTIVE);
    Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  }

  // Cancel: the bindings go, the settings are as they were.
  void Close() {
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = frame_;
    notify.hdr.code = static_cast<UINT>(PSN_RESET);
    Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    state_.dwApplyDone = 0;
    PG_FreeChangeMessages(&state_.pChangeMessages);
    MSG message;
    while (PeekMessageW(&message, page_, 0, 0, PM_REMOVE)) {
    }
  }

  // A paper change written behind the page, and the refresh it asks for.
  BOOL RefreshAfterPaper(DWORD dwPaper) {
    LPVOID settings = data_->current.pSettings;
    LPVOID printer = data_->current.pPrinterSettings;
    DMAC_SetValue(SETID_PAPER_SIZE, settings, printer, DMA_TYPE_SHORT, 2, &dwPaper);
    ControlContext context{};
    PG_InitControlContext(&context, page_, frame_, kWindow, WM_COMMAND, PG_TYPE_PAGE);
    const WORD changed[] = {SETID_PAPER_SIZE, 0};
    return PG_RefreshWindowItems(&context, changed);
  }

  WORD Check(const Choice& c, ConflictResult* pResult) {
    return CNF_CheckSetting(1, printer_, model_, settings_.data(), printerSettings_.data(), nullptr, c.wId, c.wType,
                            &c.dwValue, pResult, nullptr, 0);
  }

  std::vector<Choice> choices;
  std::vector<DWORD> papers;

 private:
  INT_PTR Send(UINT uMessage, WPARAM wParam, LPARAM lParam) {
    return PG_RunDispatchStub(page_, uMessage, wParam, lParam, kWindow, PG_TYPE_PAGE, nullptr, 0);
  }

  // The paper first, then the settings the database has records of whose
  // values are not texts (choices or ranges), each on a combo box of its own.
  void CollectItems() {
    std::vector<WORD> ids{SETID_PAPER_SIZE};
    for (WORD id = 1; id < PG_FIRST_UNSTORED_ID && ids.size() < static_cast<std::size_t>(kItems); ++id) {
      WORD recordType = 0;
      ModelRecord* record = nullptr;
      const WORD found = DDD_FindItemRecord(TRUE, model_->main, model_->companion, id, nullptr, &recordType, &record);
      if (record != nullptr) DDD_ReleaseRecord(record);
      WORD valueType = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      if (found != DDD_OK || id == SETID_PAPER_SIZE ||
          DMAC_GetValue(id, settings_.data(), printerSettings_.data(), &valueType, &size, &value) != DMA_OK ||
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
      DMAC_GetValue(id, settings_.data(), printerSettings_.data(), &valueType, &size, &value);
      for (WORD n = 1;; ++n) {
        ModelRecord* option = nullptr;
        WORD optionType = 0;
        if (DDD_ReadItemRecordByIndex(FALSE, model_->main, model_->companion, id, n, &optionType, &option) != DDD_OK)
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

  const char* failure_ = nullptr;
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  HANDLE printer_ = nullptr;
  ModelContext* model_ = nullptr;
  std::vector<BYTE> settings_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  SheetState state_{};
  SheetData* data_ = nullptr;
  std::vector<ItemSetting> settingLists_;
  std::vector<CtrlInfo> items_;
  WndInfo info_{};
  WndInfoEntry entry_{};
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
};

PageBenchWorld& World() {
  static PageBenchWorld world;
  return world;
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
