// STARTPAGE and ENDPAGE of one A4 page at 600 dpi as kestui handles them on
// every page of a job with a repeated, framed text watermark at 45 degrees
// and the annotation line: the margins sent at the page start, then the
// overlay query, the watermark's copies and the annotation drawn at the page
// end, into a recording device context whose escapes a scripted renderer
// answers. Beside the limit of 1 ms per page (work done on every page must
// not slow printing). The record is taken in each round, outside the timing.
// The figure to read is share_of_limit.
#include <benchmark/benchmark.h>
#include <platform/testing.h>
#include <winddiui.h>
#include <winspool.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_driver.h"
#include "dm_client.h"
#include "escape_protocol.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "overlays/page_overlays.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;
using DrvDocumentEventFn = int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID);

constexpr WCHAR kPrinter[] = TEXT("Bench Printer");
constexpr double kLimitSecondsPerPage = 0.001;
constexpr WORD kSetMarginRecord = 387;

template <std::size_t N>
void Fill(WCHAR (&field)[N], const std::u16string& text) {
  std::memset(field, 0, sizeof field);
  for (std::size_t i = 0; i < text.size() && i + 1 < N; ++i) field[i] = static_cast<WCHAR>(text[i]);
}

class OverlayBench {
 public:
  OverlayBench() {
    driver_ = BENCH_LoadDataManager(u"kestoverlaybench.dll", &loaded_);
    pt::SpoolerDescription world = BENCH_DefaultWorld(kPrinter);
    world.driverDirectory = TEXT("C:\\Drivers\\x64\\3");
    world.drivers[0].configFile = TEXT("kestui.dll");
    pt::ConfigureSpooler(world);
    OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, nullptr);
    if (!loaded_ || printer_ == nullptr) return;
    model_ = DDD_OpenModelContext(printer_);
    if (model_ == nullptr) return;
    if (ITEM_BuildDefaults(model_, settings_.data(), printerSettings_.data(), kPrinter) != 1) return;
    // A 36-point bold "CONFIDENTIAL" at 45 degrees in a rectangle, repeated
    // over the page; the annotation in 9 points.
    bool set = SetNumber(OVERLAY_SET_RESOLUTION, 600) && SetNumber(OVERLAY_SET_WATERMARK_ON_PAGE, 0) &&
               SetNumber(OVERLAY_SET_WATERMARK_POSITION, 0) &&
               SetNumber(OVERLAY_SET_WATERMARK_FRAME, OVERLAY_FRAME_RECTANGLE) &&
               SetNumber(OVERLAY_SET_WATERMARK_COLOR, RGB(200, 60, 60)) && SetNumber(kSetMarginRecord, 0);
    const std::u16string text = u"CONFIDENTIAL";
    const WCHAR* textValue = reinterpret_cast<const WCHAR*>(text.c_str());
    set = set && DMAC_SetValue(OVERLAY_SET_WATERMARK_TEXT, settings_.data(), printerSettings_.data(), DMA_TYPE_TEXT,
                               static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &textValue) == DMA_OK;
    LOGFONTW font{};
    font.lfHeight = 36;
    font.lfWeight = FW_BOLD;
    font.lfEscapement = font.lfOrientation = 450;
    set = set && SetFont(OVERLAY_SET_WATERMARK_FONT, font);
    font = LOGFONTW{};
    font.lfHeight = 9;
    set = set && SetFont(OVERLAY_SET_ANNOTATION_FONT, font);
    if (!set) return;
    // The renderer's answers: an A4 page at 600 dpi, the page's watermark and
    // the annotation, every field placed.
    flags_.pageWatermark = 1;
    flags_.annotation = 1;
    const FLOAT paper[4] = {0, 0, 4960, 7016};
    const FLOAT drawing[4] = {100, 100, 4860, 6916};
    std::memcpy(flags_.paperArea, paper, sizeof paper);
    std::memcpy(flags_.drawingArea, drawing, sizeof drawing);
    annotation_.annotationOn = 1;
    const SHORT positions[6] = {0x101, 0x101, 0x201, 0x303, 0x301, 0x301};
    std::memcpy(annotation_.switches, positions, sizeof positions);
    Fill(annotation_.userName, u"ann");
    Fill(annotation_.userAndHost, u"ann\\HOST");
    Fill(annotation_.documentName, u"Quarterly report.docx");
    Fill(annotation_.date, u"12/16/2026");
    Fill(annotation_.time, u"08:50");
    annotation_.pageNumber = 3;
    ui_ = LoadLibraryW(TEXT("kestui.dll"));
    if (ui_ == nullptr) return;
    event_ = reinterpret_cast<DrvDocumentEventFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(ui_, "DrvDocumentEvent")));
    if (event_ == nullptr) return;
    dc_ = pt::CreateRecordingDC([this](int code, const std::vector<BYTE>&, BYTE* output, int outputSize) {
      return Answer(code, output, outputSize);
    });
    // The device context's record in kestui, as CreateDCW makes it.
    DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<LPWSTR>(kPrinter), nullptr, FALSE};
    PDEVMODEW block = nullptr;
    const bool made =
        event_(printer_, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof block, &block) == 1;
    created_ = event_(printer_, dc_, DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr) == 1 && made;
  }
  ~OverlayBench() {
    if (created_) event_(printer_, dc_, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    if (dc_ != nullptr) pt::FinishRecordingDC(dc_);
    if (ui_ != nullptr) FreeLibrary(ui_);
    if (model_ != nullptr) DDD_CloseModelContext(model_);
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (loaded_) DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    if (driver_ != nullptr) FreeLibrary(driver_);
  }
  OverlayBench(const OverlayBench&) = delete;
  OverlayBench& operator=(const OverlayBench&) = delete;

  bool ready() const { return created_; }

  // One page's STARTPAGE and ENDPAGE: true when both succeeded.
  bool Page() {
    return event_(printer_, dc_, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) == 1 &&
           event_(printer_, dc_, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr) == 1;
  }
  // The page's recorded calls; `texts` (may be null) counts its texts drawn.
  std::size_t TakeRecord(std::size_t* texts = nullptr) {
    const std::vector<std::string> record = pt::TakeDcRecord(dc_);
    if (texts != nullptr) {
      *texts = 0;
      for (const std::string& line : record) *texts += line.rfind("TextOutW ", 0) == 0 ? 1 : 0;
    }
    return record.size();
  }

 private:
  int Answer(int code, BYTE* output, int outputSize) {
    auto give = [&](const void* data, std::size_t size) {
      if (output != nullptr) std::memcpy(output, data, std::min<std::size_t>(size, static_cast<std::size_t>(outputSize)));
    };
    if (code == DRVESC_QUERY_PAGE_OVERLAY) give(&flags_, sizeof flags_);
    if (code == DRVESC_GET_SETTINGS) give(settings_.data(), settings_.size());
    if (code == DRVESC_GET_ANNOTATION) give(&annotation_, sizeof annotation_);
    return 1;
  }
  bool SetNumber(WORD id, DWORD value) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    return DMAC_GetValue(id, settings_.data(), printerSettings_.data(), &type, &size, &current) == DMA_OK &&
           DMAC_SetValue(id, settings_.data(), printerSettings_.data(), type, size, &value) == DMA_OK;
  }
  bool SetFont(WORD id, const LOGFONTW& font) {
    const LOGFONTW* value = &font;
    return DMAC_SetValue(id, settings_.data(), printerSettings_.data(), DMA_TYPE_FONT, sizeof font, &value) == DMA_OK;
  }

  HMODULE driver_ = nullptr;
  bool loaded_ = false;
  HANDLE printer_ = nullptr;
  ModelContext* model_ = nullptr;
  std::vector<BYTE> settings_ = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  EscOverlayFlags flags_{};
  EscAnnotationBlock annotation_{};
  HMODULE ui_ = nullptr;
  DrvDocumentEventFn event_ = nullptr;
  HDC dc_ = nullptr;
  bool created_ = false;
};

void BM_OverlayPageStartAndEnd(benchmark::State& state) {
  OverlayBench bench;
  if (!bench.ready() || !bench.Page()) {
    state.SkipWithError("kestui, the settings or the page could not be set up");
    return;
  }
  std::size_t texts = 0;
  const std::size_t calls = bench.TakeRecord(&texts);
  if (texts < 10) {
    state.SkipWithError("the page drew no repeated watermark");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench.Page());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench.TakeRecord();
  }
  const double perPage = seconds / static_cast<double>(state.iterations());
  state.counters["recorded_calls_per_page"] = static_cast<double>(calls);
  state.counters["texts_per_page"] = static_cast<double>(texts);
  state.counters["ms_per_page"] = perPage * 1000;
  state.counters["limit_ms_per_page"] = kLimitSecondsPerPage * 1000;
  state.counters["share_of_limit"] = perPage / kLimitSecondsPerPage;
}
BENCHMARK(BM_OverlayPageStartAndEnd)->Unit(benchmark::kMicrosecond);

// The limit itself, as a benchmark of the page's allowance.
void BM_LimitOfAPage(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kLimitSecondsPerPage);
}
BENCHMARK(BM_LimitOfAPage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
