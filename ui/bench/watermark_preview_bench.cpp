// One paint of the watermark preview with a repeated, framed 36-point text
// at 30 degrees, the document at 600 dpi: the page picture composed, the
// palette built and every copy of the text and its frame drawn into a memory
// DC of the preview's size. Beside the limit of one display frame (16.7 ms):
// the preview repaints whenever a watermark setting changes. The figure to
// read is share_of_limit.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winspool.h>

#include <chrono>
#include <vector>

#include "bench/bench_driver.h"
#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "utilities.h"
#include "watermarks/stamp_sync.h"
#include "watermarks/watermark_preview.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Bench Printer");
// About 16.67 ms; both the divisor of share_of_limit and the fixed time the limit's own benchmark
// reports.
constexpr double kLimitSeconds = 1.0 / 60.0;
constexpr LONG kWidth = 172;
constexpr LONG kHeight = 230;

// Owns everything a paint needs. The constructor returns at the first step that fails, leaving
// ready_ false, and the destructor then releases only what the null and false initial values show
// was acquired.
class PreviewBench {
 public:
  PreviewBench() {
    driver_ = BENCH_LoadDataManager(u"kestpreviewbench.dll", &loaded_);
    pt::ConfigureSpooler(BENCH_DefaultWorld(kPrinter));
    OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, nullptr);
    if (!loaded_ || printer_ == nullptr) return;
    state_.hPrinter = printer_;
    state_.pModelContext = DDD_OpenModelContext(printer_);
    // Fills both settings buffers, so it has to run before the stamp and the resolution are
    // written over the defaults.
    if (state_.pModelContext == nullptr ||
        ITEM_BuildDefaults(state_.pModelContext, settings_.data(), printerSettings_.data(), kPrinter) != 1)
      return;
    StampRecord stamp{};
    USTORE_LoadDefaultStamp(&stamp, USTORE_NEUTRAL_STAMP_ROW);
    lstrcpynW(stamp.szName, TEXT("Bench"), STAMP_NAME_CHARS);
    lstrcpynW(stamp.szText, TEXT("CONFIDENTIAL"), STAMP_TEXT_CHARS);
    // Inked() searches for this exact colour; change both together or the count drops to zero.
    stamp.dwColor = RGB(200, 60, 60);
    stamp.bSetting302 = 1;
    stamp.dwSetting1287 = 0;
    stamp.dwSetting1288 = 1;
    stamp.font.lfHeight = 36;
    stamp.font.lfWeight = FW_BOLD;
    // GDI counts these angles in tenths of a degree, so 300 is 30 degrees.
    stamp.font.lfEscapement = stamp.font.lfOrientation = 300;
    if (STAMP_ApplyRecord(&stamp, settings_.data(), printerSettings_.data()) != STAMP_APPLIED) return;
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    const DWORD dpi = 600;
    // The read supplies the type and size that the write hands back; the current value itself is
    // not used.
    if (DMAC_GetValue(20, settings_.data(), printerSettings_.data(), &type, &size, &current) != DMA_OK ||
        DMAC_SetValue(20, settings_.data(), printerSettings_.data(), type, size, &dpi) != DMA_OK)
      return;
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a 1x1 monochrome bitmap, and a bitmap
    // compatible with that would lose the colour Inked() looks for.
    bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    if (dc_ == nullptr || bitmap_ == nullptr) return;
    old_ = SelectObject(dc_, bitmap_);
    ready_ = true;
  }
  ~PreviewBench() {
    if (dc_ != nullptr) {
      // A bitmap cannot be deleted while selected into a DC, so the original object goes back
      // first.
      SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (state_.pModelContext != nullptr) DDD_CloseModelContext(state_.pModelContext);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    if (driver_ != nullptr) FreeLibrary(driver_);
  }
  // A copy would release the same handles a second time.
  PreviewBench(const PreviewBench&) = delete;
  PreviewBench& operator=(const PreviewBench&) = delete;

  bool ready() const { return ready_; }
  bool Paint() {
    const RECT client{0, 0, kWidth, kHeight};
    return STAMP_PaintPreviewOf(&state_, nullptr, nullptr, dc_, &client, settings_.data(), printerSettings_.data());
  }
  // Pixels of the watermark's colour in the last picture.
  LONG Inked() {
    // Blended shades do not count, only exact matches. It makes 172 * 230 = 39,560 GetPixel calls,
    // so it stays outside the timed loop.
    LONG count = 0;
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x) count += GetPixel(dc_, x, y) == RGB(200, 60, 60) ? 1 : 0;
    return count;
  }

 private:
  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  HANDLE printer_ = nullptr;
  SheetState state_{};
  std::vector<BYTE> settings_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  bool ready_ = false;
};

void BM_RepeatedFramedTextPreview(benchmark::State& state) {
  PreviewBench bench;
  // This first paint is untimed; it proves the setup works and leaves the picture that Inked()
  // reads.
  if (!bench.ready() || !bench.Paint()) {
    state.SkipWithError("the settings or the preview could not be set up");
    return;
  }
  const LONG inked = bench.Inked();
  // 500 pixels is about 1.3% of the picture; fewer means the timing would describe a nearly empty
  // paint.
  if (inked < 500) {
    state.SkipWithError("the preview drew no repeated watermark");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench.Paint());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The mean over all iterations: 0.5 s for 100 paints gives 5 ms each, a share of 0.3.
  const double perPaint = seconds / static_cast<double>(state.iterations());
  state.counters["inked_pixels"] = static_cast<double>(inked);
  state.counters["ms_per_paint"] = perPaint * 1000;
  state.counters["limit_ms"] = kLimitSeconds * 1000;
  state.counters["share_of_limit"] = perPaint / kLimitSeconds;
}
BENCHMARK(BM_RepeatedFramedTextPreview)->Unit(benchmark::kMicrosecond);

// The limit itself: one display frame.
void BM_LimitOfOneFrame(benchmark::State& state) {
  // Does no work; each iteration just reports the limit, giving a reference row of about 16,667
  // microseconds.
  for (auto _ : state) state.SetIterationTime(kLimitSeconds);
}
// UseManualTime makes the library take the time set in the loop instead of the measured one.
BENCHMARK(BM_LimitOfOneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
