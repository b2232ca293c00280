// An owner-drawn combo box of the default database's paper list, with its
// conflict marks: after a refresh of the page it is filled again and every
// entry is painted, beside the peer inside it, the layer filling a combo box
// with the same texts and drawing them (background and text) alone. The
// figure to read is engine_share: the part of the time the engine itself
// adds, to stay at most a quarter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_sheet.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/list_box.h"
#include "setting_names.h"

namespace {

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
    if (!sheet_.MakePage(kItems, 1, kWindow, 400)) return;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    for (INT id : {kCombo, kPeerCombo})
      CreateWindowExW(0, TEXT("COMBOBOX"), TEXT(""), style, 10, 10 + 30 * (id - kCombo), 300, 200, sheet_.page(),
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
  }

  const char* failure() const { return sheet_.failure(); }
  bool ready() const { return sheet_.failure() == nullptr && dc_ != nullptr; }

  // WM_INITDIALOG and PSN_SETACTIVE of the page, as the frame sends them;
  // the entries' texts are kept for the peer.
  BOOL Open() {
    sheet_.OpenPage();
    HWND combo = GetDlgItem(sheet_.page(), kCombo);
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
    ControlContext context = sheet_.Context(WM_COMMAND);
    const WORD changed[] = {SETID_PAPER_SIZE, 0};
    PG_RefreshWindowItems(&context, changed);
  }

  // The engine: the combo filled again and every entry drawn.
  BOOL FillAndPaint() {
    ControlContext context = sheet_.Context(WM_DRAWITEM);
    if (!CTL_FillList(&context, &kItems[0], &kSpec, PG_LIST_MODE_COMBO, TRUE, TRUE)) return FALSE;
    HWND combo = GetDlgItem(sheet_.page(), kCombo);
    const INT count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (INT i = 0; i < count; ++i) {
      DRAWITEMSTRUCT draw = Entry(combo, i);
      if (!CTL_DrawListEntry(&context, &kItems[0], &kSpec, &draw, PG_LIST_MODE_COMBO)) return FALSE;
    }
    return TRUE;
  }

  // The layer alone: the same texts into a combo box and drawn.
  void LayerAlone() {
    HWND combo = GetDlgItem(sheet_.page(), kPeerCombo);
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

  ui_bench::SheetBenchWorld sheet_{u"kestlistbench.dll"};
  HDC screen_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  std::vector<std::u16string> texts_;
};

// Kept to the end of the process: destroyed with the static objects, its
// windows would meet the thread's message queue already gone.
ListBenchWorld& World() {
  static ListBenchWorld* world = new ListBenchWorld;
  return *world;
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
