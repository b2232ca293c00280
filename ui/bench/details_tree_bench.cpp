// The manage dialog's details tree filled for a favourite that differs from
// the model's defaults in 40 settings, as it is at every selection in the
// favourites list, beside a limit of 100 ms, over the details tree tests'
// model of device kind 4 (FAVTREE) with the margins set per paper. The figure
// to read is share_of_limit: the time of one filling over the limit, to stay
// below 1.
#include <benchmark/benchmark.h>

#include <commctrl.h>

#include <chrono>
#include <vector>

#include "bench/bench_sheet.h"
#include "favorites/details_tree.h"
#include "favorites/favorites_state.h"
#include "stores/user_store.h"

namespace {

constexpr INT kWindow = 36;
constexpr WORD kSlot = 2;
constexpr INT kChangedSettings = 40;
constexpr double kLimitSeconds = 0.100;
constexpr DWORD kItemSets = 0x8000000;

// Numbers of the tree's tables, changed until 40 of them took a new value.
constexpr WORD kCandidates[] = {
    387,  334,  1834, 1835, 268,  16,   320,  18,   341,  445,  444,  331,  270,  12,   265,  388,  438,  453,  1313, 441,  389,  437,  342,
    343,  1329, 7,    295,  264,  1337, 294,  1330, 1281, 263,  267,  1283, 268,  269,  382,  459,  460,  461,
    387,  383,  1334, 1320, 458,  456,  457,  1332, 1333, 440,  1331, 1336, 1344, 1341, 1350, 1357, 1318, 1307,
    1310, 1316, 454,  455,  1293, 1294, 1302, 330,  1319, 443,  345,  1325, 386,  1342, 464,  1343, 384,  385,
    271,  1314, 1346, 274,  282,  278,  275,  283,  279,  276,  284,  280,  277,  285,  281};

class DetailsTreeBenchWorld {
 public:
  DetailsTreeBenchWorld() {
    if (!sheet_.MakePage(nullptr, 0, kWindow, 600)) return;
    sheet_.state().adwCapabilities[0] |= kItemSets;
    failure_ = "the changed settings";
    LPVOID settings = sheet_.settings();
    LPVOID printer = sheet_.printerSettings();
    for (WORD id : kCandidates) {
      if (changed_ == kChangedSettings) break;
      WORD type = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      if (DMAC_GetValue(id, settings, printer, &type, &size, &value) != DMA_OK || type == DMA_TYPE_TEXT ||
          type == DMA_TYPE_FONT)
        continue;
      const ULONG_PTR other = (value & 0xFF) == 1 ? 2 : 1;
      if (DMAC_SetValue(id, settings, printer, type, size, &other) != DMA_OK) continue;
      ULONG_PTR now = 0;
      if (DMAC_GetValue(id, settings, printer, &type, &size, &now) == DMA_OK && now != value) ++changed_;
    }
    if (changed_ < kChangedSettings) return;
    failure_ = "the favourite";
    const DWORD flag = FAV_FLAG_USER;
    if (!USTORE_WriteFavorite(sheet_.printer(), sheet_.model(), kSlot, settings, TEXT("Forty"), TEXT(""), &flag))
      return;
    favorites_.nSlotCount = 24;
    FAV_SetState(&sheet_.state(), &favorites_);
    sheet_.OpenPage();
    tree_ = CreateWindowExW(0, WC_TREEVIEWW, TEXT(""), WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 10, 10, 400, 500,
                            sheet_.page(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(FAV_DETAILS_TREE)),
                            nullptr, nullptr);
    failure_ = tree_ == nullptr ? "the tree" : nullptr;
  }
  ~DetailsTreeBenchWorld() {
    FAV_SetState(&sheet_.state(), nullptr);
    if (favorites_.pScratchSettings != nullptr) GlobalFree(favorites_.pScratchSettings);
  }

  const char* failure() const { return failure_ != nullptr ? failure_ : sheet_.failure(); }

  BOOL Fill() {
    ControlContext context = sheet_.Context(WM_COMMAND);
    const BOOL filled = FAV_ShowFavoriteDetails(&context, sheet_.page(), sheet_.model(), kSlot, tree_);
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    return filled;
  }

  INT Rows() const { return static_cast<INT>(SendMessageW(tree_, TVM_GETCOUNT, 0, 0)); }

 private:
  ui_bench::SheetBenchWorld sheet_{u"kestdetailstreebench.dll", FixtureModel()};

  static LPCWSTR FixtureModel() {
    platform::testing::MapDrive('F', KEST_ITEM_KIND_FIXTURES);
    return TEXT("F:\\FAVTREE.DDD");
  }
  FavoritesState favorites_{};
  HWND tree_ = nullptr;
  INT changed_ = 0;
  const char* failure_ = "the page";
};

// Kept to the end of the process: destroyed with the static objects, its
// windows would meet the thread's message queue already gone.
DetailsTreeBenchWorld& World() {
  static DetailsTreeBenchWorld* world = new DetailsTreeBenchWorld;
  return *world;
}

void BM_FillDetailsTree(benchmark::State& state) {
  if (World().failure() != nullptr) {
    state.SkipWithError(World().failure());
    return;
  }
  double seconds = 0;
  std::int64_t fills = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!World().Fill()) {
      state.SkipWithError("the tree was not filled");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++fills;
  }
  const double each = fills > 0 ? seconds / static_cast<double>(fills) : 0;
  state.counters["rows"] = World().Rows();
  state.counters["ms_per_fill"] = each * 1e3;
  state.counters["limit_ms"] = kLimitSeconds * 1e3;
  state.counters["share_of_limit"] = each / kLimitSeconds;
}
BENCHMARK(BM_FillDetailsTree)->Unit(benchmark::kMillisecond);

}  // namespace

