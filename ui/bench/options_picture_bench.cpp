// WM_PAINT of the installed-options picture (control 1310) over a model with
// 40 image records, each with a condition that holds, so that every paint
// reads every record, tests its condition and draws its image over the
// captured background; beside it, in the same run, one BitBlt of the same
// area from a memory DC, the least any paint of that area costs. The figure
// to read is paint_per_blit.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <chrono>
#include <vector>

#include "bench/bench_driver.h"
#include "dm_client.h"
#include "illustrations/picture_engine.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "picture_page.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;

class PictureBenchWorld {
 public:
  PictureBenchWorld() {
    driver_ = BENCH_LoadDataManager(u"kestpicturebench.dll", &loaded_);
    pt::MapDrive('M', KEST_PICTURE_BENCH_MODELS);
    pt::ConfigureSpooler(pt::OnePrinterWorld(TEXT("Bench Printer"), TEXT("Bench Driver"), TEXT("M:\\PICTBNCH.DDD")));
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench Printer")), &printer_, &access);
    failure_ = "the data manager or the printer";
    if (!loaded_ || printer_ == nullptr) return;
    model_ = DDD_OpenModelContext(printer_);
    failure_ = "the bench database or the resource file";
    if (model_ == nullptr || UTIL_ResourceModule() == nullptr) return;
    if (DDD_GetRecordCount(model_->main, DDD_REC_IMAGE) != 40) return;
    ITEM_BuildDefaults(model_, settings_.data(), printerSettings_.data(), TEXT("Bench Printer"));
    failure_ = "the page";
    if (!picture_page::OpenPicturePage(&page_, model_, settings_.data(), printerSettings_.data())) return;
    control_ = GetDlgItem(page_.page, ILL_OPTIONS_PICTURE_CONTROL);
    if (control_ == nullptr || !ILL_SubclassControl(page_.page, ILL_OPTIONS_PICTURE_CONTROL)) return;
    GetClientRect(control_, &client_);
    HDC dc = GetDC(control_);
    peerDc_ = CreateCompatibleDC(dc);
    peerBitmap_ = CreateCompatibleBitmap(dc, client_.right, client_.bottom);
    ReleaseDC(control_, dc);
    if (peerDc_ == nullptr || peerBitmap_ == nullptr) return;
    SelectObject(peerDc_, peerBitmap_);
    // The first paint captures the background; every later one reuses it.
    RedrawWindow(control_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    failure_ = nullptr;
  }
  ~PictureBenchWorld() {
    if (peerDc_ != nullptr) DeleteDC(peerDc_);
    if (peerBitmap_ != nullptr) DeleteObject(peerBitmap_);
    picture_page::ClosePicturePage(&page_);
    if (model_ != nullptr) DDD_CloseModelContext(model_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver_);
  }

  const char* failure() const { return failure_; }

  // The engine: one WM_PAINT of the picture.
  void Paint() {
    InvalidateRect(control_, nullptr, FALSE);
    UpdateWindow(control_);
  }
  // The peer: the same area copied once.
  BOOL Blit() {
    HDC dc = GetDC(control_);
    const BOOL done = BitBlt(dc, 0, 0, client_.right, client_.bottom, peerDc_, 0, 0, SRCCOPY);
    ReleaseDC(control_, dc);
    return done;
  }
  // Whether the last paint drew the first image (its code pixel).
  bool Painted() const { return pt::WindowPixel(control_, 0, 0) == RGB(0x10, 0x01, 0xA5); }

 private:
  const char* failure_ = "the data manager";
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  HANDLE printer_ = nullptr;
  ModelContext* model_ = nullptr;
  std::vector<BYTE> settings_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  picture_page::PicturePage page_;
  HWND control_ = nullptr;
  RECT client_{};
  HDC peerDc_ = nullptr;
  HBITMAP peerBitmap_ = nullptr;
};

// Made once and left for the process's end: the layer's own statics may be
// gone before a static world's destructor would run.
PictureBenchWorld& World() {
  static PictureBenchWorld* world = new PictureBenchWorld;
  return *world;
}

// Both in one run, alternating, so that the ratio compares like with like.
void BM_OptionsPicturePaint(benchmark::State& state) {
  if (World().failure() != nullptr) {
    state.SkipWithError(World().failure());
    return;
  }
  double paint = 0;
  double blit = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    World().Paint();
    paint += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    World().Blit();
    blit += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  World().Paint();
  if (!World().Painted()) {
    state.SkipWithError("the picture was not painted");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_paint"] = paint / n * 1e6;
  state.counters["us_blit"] = blit / n * 1e6;
  state.counters["paint_per_blit"] = blit > 0 ? paint / blit : 0;
}
BENCHMARK(BM_OptionsPicturePaint)->Unit(benchmark::kMicrosecond);

}  // namespace
