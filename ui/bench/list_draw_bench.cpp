// An owner-drawn combo box of the default database's paper list, with its
// conflict marks: after a refresh of the page it is filled again and every
// entry is painted, beside the peer inside it, the layer filling a combo box
// with the same texts and drawing them (background and text) alone. The
// figure to read is engine_share: the part of the time the engine itself
// adds, to stay at most a quarter.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <prsht.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_driver.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/list_box.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;

constexpr INT kWindow = 2;
constexpr INT kCombo = 4000;
constexpr INT kPeerCombo = 4001;
constexpr INT kEntryHeight = 15;
constexpr double kShareLimit = 0.25;

constexpr ItemSetting kPaper[] = {{SETID_PAPER_SIZE, PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH}};
constexpr ListSpec kSpec = {PG_LIST_CHOICES, 0, 0, PG_LIST_STATE_ICONS, nullptr, nullptr, nullptr, nullptr};
const CtrlInfo kItems[] = {{kCombo, 1, kPaper, PG_KIND_COMBO, nullptr, &kSpec, PG_NONE, PG_NONE, nullptr}};

class ListBenchWorld {
 public:
  ListBenchWorld() {
    driver_ = BENCH_LoadDataManager(u"kestlistbench.dll", &loaded_);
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
    failure_ = "the sheet records or the page";
    state_.hPrinter = printer_;
    state_.pModelContext = model_;
    state_.dwPermission = 1;
    state_.nSheetKind = 0x12;
    PG_LoadModelFeatures(&state_, model_->main);
    SettingsSet opened{settings_.data(), printerSettings_.data(), 0, nullptr};
    data_ = PG_CreateSheetData(nullptr, &state_, &opened, nullptr);
    info_ = WndInfo{kItems, 1, 0, nullptr, nullptr, 0};
    entry_ = WndInfoEntry{kWindow, &info_, nullptr};
    const WndInfoEntry* list[] = {&entry_};
    state_.pSlotTable = PG_CreateSlotTable(list, 1);
    frame_ = CreateWindowExW(0, TEXT("#32770"), TEXT("Sheet"), WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                             nullptr, nullptr);
    page_ = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_CHILD, 0, 0, 600, 400, frame_, nullptr, nullptr,
                            nullptr);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    for (INT id : {kCombo, kPeerCombo})
      CreateWindowExW(0, TEXT("COMBOBOX"), TEXT(""), style, 10, 10 + 30 * (id - kCombo), 300, 200, page_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    screen_ = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, 300, kEntryHeight);
    SelectObject(dc_, bitmap_);
  }
  ~ListBenchWorld() {
    if (dc_ != nullptr) DeleteDC(dc_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (screen_ != nullptr) ReleaseDC(nullptr, screen_);
    if (frame_ != nullptr) DestroyWindow(frame_);
    if (state_.pSlotTable != nullptr) PG_FreeSlotTable(state_.pSlotTable);
    if (data_ != nullptr) PG_FreeSheetData(&data_);
    if (model_ != nullptr) DDD_CloseModelContext(model_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }

  const char* failure() const { return failure_; }
  bool ready() const { return data_ != nullptr && state_.pSlotTable != nullptr && page_ != nullptr && dc_ != nullptr; }

  // WM_INITDIALOG and PSN_SETACTIVE of the page, as the frame sends them;
  // the entries' texts are kept for the peer.
  BOOL Open() {
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof(record);
    record.lParam = reinterpret_cast<LPARAM>(data_);
    Send(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record));
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = frame_;
    notify.hdr.code = static_cast<UINT>(PSN_SETACTIVE);
    Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    HWND combo = GetDlgItem(page_, kCombo);
    texts_.clear();
    const INT count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (INT i = 0; i < count; ++i) {
      LPWSTR text = CTL_ReadListText(combo, PG_LIST_MODE_COMBO, i);
      if (text == nullptr) return FALSE;
      texts_.emplace_back(text);
      GlobalFree(text);
    }
    return count > 1;
  }

  // A refresh the page asks for, outside the timing.
  void Refresh() {
    ControlContext context{};
    PG_InitControlContext(&context, page_, frame_, kWindow, WM_COMMAND, PG_TYPE_PAGE);
    const WORD changed[] = {SETID_PAPER_SIZE, 0};
    PG_RefreshWindowItems(&context, changed);
  }

  // The engine: the combo filled again and every entry drawn.
  BOOL FillAndPaint() {
    ControlContext context{};
    PG_InitControlContext(&context, page_, frame_, kWindow, WM_DRAWITEM, PG_TYPE_PAGE);
    if (!CTL_FillList(&context, &kItems[0], &kSpec, PG_LIST_MODE_COMBO, TRUE, TRUE)) return FALSE;
    HWND combo = GetDlgItem(page_, kCombo);
    const INT count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (INT i = 0; i < count; ++i) {
      DRAWITEMSTRUCT draw = Entry(combo, i);
      if (!CTL_DrawListEntry(&context, &kItems[0], &kSpec, &draw, PG_LIST_MODE_COMBO)) return FALSE;
    }
    return TRUE;
  }

  // The layer alone: the same texts into a combo box and drawn.
  void LayerAlone() {
    HWND combo = GetDlgItem(page_, kPeerCombo);
    SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& text : texts_) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const DRAWITEMSTRUCT draw = Entry(combo, static_cast<INT>(i));
      FillRect(dc_, &draw.rcItem, GetSysColorBrush(COLOR_WINDOW));
      TextOutW(dc_, 20, 1, texts_[i].c_str(), static_cast<int>(texts_[i].size()));
    }
  }

  std::size_t entries() const { return texts_.size(); }

 private:
  INT_PTR Send(UINT uMessage, WPARAM wParam, LPARAM lParam) {
    return PG_RunDispatchStub(page_, uMessage, wParam, lParam, kWindow, PG_TYPE_PAGE, nullptr, 0);
  }

  DRAWITEMSTRUCT Entry(HWND combo, INT i) const {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
    draw.itemID = static_cast<UINT>(i);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = combo;
    draw.hDC = dc_;
    draw.rcItem = RECT{0, 0, 300, kEntryHeight};
    return draw;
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
  WndInfo info_{};
  WndInfoEntry entry_{};
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
  HDC screen_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  std::vector<std::u16string> texts_;
};

ListBenchWorld& World() {
  static ListBenchWorld world;
  return world;
}

bool Ready(benchmark::State& state) {
  static const bool opened = World().ready() && World().Open();
  if (opened) return true;
  static const std::string reason =
      std::string("could not be set up: ") + (World().failure() != nullptr ? World().failure() : "the paper combo");
  state.SkipWithError(reason.c_str());
  return false;
}

// Both in one run, alternating, so that the share compares like with like.
void BM_PaperComboFillAndPaint(benchmark::State& state) {
  if (!Ready(state)) return;
  double engine = 0;
  double layer = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    World().Refresh();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (!World().FillAndPaint()) ++failed;
    engine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    World().LayerAlone();
    layer += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (failed != 0) {
    state.SkipWithError("a fill or an entry's drawing failed");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(World().entries());
  state.counters["us_engine"] = engine / n * 1e6;
  state.counters["us_layer_alone"] = layer / n * 1e6;
  const double share = engine > 0 ? (engine - layer) / engine : 0;
  state.counters["engine_share"] = share;
  state.counters["share_of_limit"] = share / kShareLimit;
}
BENCHMARK(BM_PaperComboFillAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
