// 80-character runs per second through DrvTextOut's body into a file: in a
// resident font, in DejaVu Sans whose glyphs are already downloaded, and as
// bitmap glyphs already downloaded; beside the bare Text operator of the same
// 80 codes. And pages of new DejaVu Sans glyphs (every font removed between
// pages, as at page end) beside the same page's Text operators alone.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winddi.h>

#include <platform/testing_engine.h>

#include <memory>
#include <string>
#include <vector>

#include "color/color_object.h"
#include "device_record.h"
#include "fuzz_linked_dm.h"
#include "fonts/font_download.h"
#include "fonts/text_out.h"
#include "output/output_channel.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_state_cache.h"
#include "text_device_font.h"
#include "vector/clip_cache.h"

namespace {

namespace pt = platform::testing;

constexpr DWORD kRunChars = 80;
constexpr DWORD kPageLines = 60;
// Runs or pages between reopenings of the stream file.
constexpr int kReopenEvery = 4096;

std::u16string LineOf(DWORD line) {
  static const char16_t kWords[] =
      u"The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0123456789 "
      u"\u00e0\u00e9\u00ee\u00f5\u00fc\u00df\u00e7\u00f1 (sphinx of black quartz, judge my vow) \"#$%&*+-/<=>?@[]^_{|}~";
  constexpr std::size_t kLength = sizeof kWords / sizeof kWords[0] - 1;
  std::u16string text;
  for (DWORD i = 0; i < kRunChars; ++i) text.push_back(kWords[(line * 37 + i) % kLength]);
  return text;
}

// A device record writing into a file, with a device font, a colour object
// and a page open.
class TextBenchPage {
 public:
  TextBenchPage() : pdev_(std::make_unique<DeviceRecord>()) {
    static const bool loaded = [] {
      FUZZ_LoadLinkedDataManager(u"kesttextbench.dll");
      return true;
    }();
    (void)loaded;
    pdev_->printerSettings = printerSettings_.data();
    pdev_->signature = PDEV_SIGNATURE;
    pdev_->signatureTail = PDEV_SIGNATURE;
    pdev_->heap = HeapCreate(0, 0, 0);
    pdev_->jobState.jobFlags =
        RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
    object_ = static_cast<ColorObject*>(GlobalAlloc(GPTR, sizeof(ColorObject)));
    pdev_->colorObject = object_;
    pdev_->colorDetect = &cell_;
    channel_ = OUT_CreateChannel(nullptr);
    pdev_->outputChannel = channel_;
    surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_.get());
    pt::BrushSpec ink;
    ink.solidColor = 0;
    brush_ = pt::BuildBrush(ink);
    clip_ = pt::BuildRectClip(RECTL{0, 0, 4960, 7016});
    ok_ = pdev_->heap != nullptr && object_ != nullptr && channel_ != nullptr &&
          text_device_font::AddOne(pdev_.get(), fonts_, &record_) && Reopen();
  }
  ~TextBenchPage() {
    FONT_RemoveDownloadedFonts(pdev_.get());
    OUT_Destroy(channel_);
    FONT_FreeRecordWidths(pdev_.get());
    PATH_ResetClipCache(pdev_.get());
    EngDeleteClip(clip_);
    pt::DeleteBrush(brush_);
    GlobalFree(object_);
    HeapDestroy(pdev_->heap);
  }
  TextBenchPage(const TextBenchPage&) = delete;
  TextBenchPage& operator=(const TextBenchPage&) = delete;

  // A fresh file and page state (fonts forgotten, as a new page starts).
  bool Reopen() {
    FONT_RemoveDownloadedFonts(pdev_.get());
    XL_MarkStateUnknown(pdev_.get());
    PATH_ResetClipCache(pdev_.get());
    return OUT_OpenFile(channel_, TEXT("C:\\Windows\\Temp\\textbench.bin"), nullptr, 1) == 0;
  }
  bool ok() const { return ok_; }
  DeviceRecord* pdev() { return pdev_.get(); }

  BOOL Draw(FONTOBJ* font, STROBJ* string) {
    POINTL origin{0, 0};
    return FONT_TextOut(&surface_, string, font, clip_, nullptr, nullptr, brush_, nullptr, &origin,
                        R2_COPYPEN | (R2_COPYPEN << 8));
  }

 private:
  std::unique_ptr<DeviceRecord> pdev_;
  std::vector<BYTE> printerSettings_ = std::vector<BYTE>(PDEV_PRINTER_SETTINGS_SIZE, 0);
  ColorObject* object_ = nullptr;
  INT cell_ = 0;
  OutputChannel* channel_ = nullptr;
  DeviceFontEntry* fonts_[1] = {};
  FontRecordEntry record_{};
  SURFOBJ surface_{};
  BRUSHOBJ* brush_ = nullptr;
  CLIPOBJ* clip_ = nullptr;
  bool ok_ = false;
};

FONTOBJ* BenchFont(FLONG type) {
  pt::FontSpec spec;
  spec.path = pt::DejaVuSansPath();
  spec.flFontType = type;
  return pt::BuildFont(spec);
}

// Line `line` of a page in `font`, 25 device units a character.
STROBJ* BenchLine(FONTOBJ* font, DWORD line) {
  pt::StringSpec spec;
  spec.font = font;
  spec.text = LineOf(line);
  for (DWORD i = 0; i < kRunChars; ++i) {
    spec.glyphs.push_back({pt::GlyphOf(font, spec.text[i]), POINTL{static_cast<LONG>(200 + 25 * i),
                                                                   static_cast<LONG>(300 + 100 * line)}});
  }
  return pt::BuildString(spec);
}

void RunsOf(benchmark::State& state, FLONG type) {
  TextBenchPage page;
  FONTOBJ* font = BenchFont(type);
  STROBJ* line = font != nullptr ? BenchLine(font, 0) : nullptr;
  if (!page.ok() || line == nullptr || !page.Draw(font, line)) {
    state.SkipWithError("no page");
  } else {
    int runs = 0;
    for (auto _ : state) {
      // The same line at one place: the glyphs the font holds, the state cached.
      benchmark::DoNotOptimize(page.Draw(font, line));
      if (++runs % kReopenEvery == 0) {
        state.PauseTiming();
        page.Reopen();
        page.Draw(font, line);
        state.ResumeTiming();
      }
    }
    state.SetItemsProcessed(state.iterations());
  }
  if (line != nullptr) pt::DeleteString(line);
  if (font != nullptr) pt::DeleteFont(font);
}

void BM_ResidentRuns(benchmark::State& state) { RunsOf(state, FO_TYPE_DEVICE); }
void BM_DownloadedTrueTypeRuns(benchmark::State& state) { RunsOf(state, FO_TYPE_TRUETYPE); }
void BM_DownloadedBitmapRuns(benchmark::State& state) { RunsOf(state, FO_TYPE_RASTER); }

// The peer: the Text operator of 80 codes with its x spacing, alone.
void BM_BareTextOperator(benchmark::State& state) {
  TextBenchPage page;
  std::vector<WORD> codes(kRunChars);
  std::vector<SHORT> spacing(kRunChars, 25);
  for (DWORD i = 0; i < kRunChars; ++i) codes[i] = static_cast<WORD>(0x20 + i);
  if (!page.ok()) {
    state.SkipWithError("no page");
    return;
  }
  int runs = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(XL_Text(page.pdev(), kRunChars, codes.data(), TRUE, FALSE, spacing.data(), nullptr));
    if (++runs % kReopenEvery == 0) {
      state.PauseTiming();
      page.Reopen();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// A page of 60 lines in DejaVu Sans, its glyphs new to the page.
void BM_FirstPageOfNewGlyphs(benchmark::State& state) {
  TextBenchPage page;
  FONTOBJ* font = BenchFont(FO_TYPE_TRUETYPE);
  std::vector<STROBJ*> lines;
  for (DWORD l = 0; l < kPageLines && font != nullptr; ++l) lines.push_back(BenchLine(font, l));
  if (!page.ok() || font == nullptr) {
    state.SkipWithError("no page");
  } else {
    for (auto _ : state) {
      state.PauseTiming();
      page.Reopen();
      state.ResumeTiming();
      for (STROBJ* line : lines) benchmark::DoNotOptimize(page.Draw(font, line));
    }
    state.SetItemsProcessed(state.iterations());
  }
  for (STROBJ* line : lines) pt::DeleteString(line);
  if (font != nullptr) pt::DeleteFont(font);
}

// The peer of a page: its 60 Text operators alone.
void BM_BarePageOfTextOperators(benchmark::State& state) {
  TextBenchPage page;
  std::vector<WORD> codes(kRunChars);
  std::vector<SHORT> spacing(kRunChars, 25);
  for (DWORD i = 0; i < kRunChars; ++i) codes[i] = static_cast<WORD>(i);
  if (!page.ok()) {
    state.SkipWithError("no page");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    page.Reopen();
    state.ResumeTiming();
    for (DWORD l = 0; l < kPageLines; ++l) {
      benchmark::DoNotOptimize(XL_Text(page.pdev(), kRunChars, codes.data(), TRUE, FALSE, spacing.data(), nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BareTextOperator);
BENCHMARK(BM_ResidentRuns);
BENCHMARK(BM_DownloadedTrueTypeRuns);
BENCHMARK(BM_DownloadedBitmapRuns);
BENCHMARK(BM_BarePageOfTextOperators);
BENCHMARK(BM_FirstPageOfNewGlyphs);

}  // namespace

BENCHMARK_MAIN();
