// The favourites list's start-up and its first fill with 28 stored
// favourites (four built-ins and 24 of the user's, each read back and
// converted), beside the 50 ms share of the sheet's opening it may take. The
// figure to read is share_of_limit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_sheet.h"
#include "favorites/favorites.h"
#include "page_engine/keyed_list.h"
#include "stores/user_store.h"

namespace {

constexpr double kLimitSeconds = 0.050;
constexpr INT kSlots = 28;

class FavoritesBenchWorld {
 public:
  FavoritesBenchWorld() {
    if (sheet_.failure() != nullptr) return;
    items_[0] = CtrlInfo{FAV_COMBO, 0, nullptr, PG_KIND_NONE, &FAV_HandleFavoriteCombo, nullptr,
                         PG_NONE,   PG_NONE, nullptr};
    if (!sheet_.MakePage(items_, 1, 1, 200)) return;
    CreateWindowExW(0, TEXT("COMBOBOX"), TEXT(""),
                    WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10, 220, 200,
                    sheet_.page(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(FAV_COMBO)), nullptr, nullptr);
    // The page takes its SheetData; without a favourites state yet the
    // combo does nothing.
    sheet_.OpenPage();
    // The built-ins registered as a first sheet does, then the user's own
    // in every other slot.
    SheetState& state = sheet_.state();
    LPVOID settings = sheet_.data()->current.pSettings;
    LPVOID printer = sheet_.data()->current.pPrinterSettings;
    failure_ = "the first start";
    if (!FAV_CreateState(&state) || !FAV_InitFavoriteList(&state, settings, printer)) return;
    std::vector<WORD> index(kSlots, 0);
    const INT builtIns = PG_GetListCount(FAV_GetState(&state)->pEntries);
    for (INT i = 0; i < builtIns; ++i) index[i] = static_cast<WORD>(i + 1);
    const DWORD flag = FAV_FLAG_USER;
    for (INT slot = builtIns + 1; slot <= kSlots; ++slot) {
      WCHAR name[16];
      wsprintfW(name, TEXT("Mine %d"), slot);
      if (!USTORE_WriteFavorite(sheet_.printer(), sheet_.model(), static_cast<WORD>(slot), settings, name,
                                TEXT("A favourite of the user"), &flag))
        return;
      index[slot - 1] = static_cast<WORD>(slot);
    }
    if (!USTORE_WriteFavoriteIndex(sheet_.printer(), sheet_.model(), index.data(), kSlots)) return;
    FAV_FreeState(&state);
    failure_ = nullptr;
  }
  ~FavoritesBenchWorld() { FAV_FreeState(&sheet_.state()); }
  FavoritesBenchWorld(const FavoritesBenchWorld&) = delete;
  FavoritesBenchWorld& operator=(const FavoritesBenchWorld&) = delete;

  const char* failure() const { return failure_ != nullptr ? failure_ : sheet_.failure(); }

  // A new state, the start-up and the first fill; the entries filled.
  INT StartAndFill() {
    SheetState& state = sheet_.state();
    FAV_FreeState(&state);
    FAV_CreateState(&state);
    FAV_InitFavoriteList(&state, sheet_.data()->current.pSettings, sheet_.data()->current.pPrinterSettings);
    ControlContext context = sheet_.Context(WM_NOTIFY);
    FAV_FillFavoriteCombo(&context, &items_[0]);
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    return static_cast<INT>(SendDlgItemMessageW(sheet_.page(), FAV_COMBO, CB_GETCOUNT, 0, 0));
  }

 private:
  ui_bench::SheetBenchWorld sheet_{u"favbench.dll", TEXT("L:\\FAVMODEL.DDD")};
  CtrlInfo items_[1] = {};
  const char* failure_ = "the sheet";
};

void BM_FavoritesStartAndFirstFill(benchmark::State& state) {
  FavoritesBenchWorld world;
  if (world.failure() != nullptr) {
    state.SkipWithError(world.failure());
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const INT filled = world.StartAndFill();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (filled != kSlots) {
      static char why[80];
      snprintf(why, sizeof why, "%d of %d favourites filled", filled, kSlots);
      state.SkipWithError(why);
      return;
    }
  }
  const double perStart = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_start"] = perStart * 1000.0;
  state.counters["share_of_limit"] = perStart / kLimitSeconds;
}
BENCHMARK(BM_FavoritesStartAndFirstFill)->Unit(benchmark::kMillisecond);

}  // namespace
