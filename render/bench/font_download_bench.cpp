// Glyphs per second through soft-font download: runs whose glyphs the font
// already holds (the code lookup alone) beside copying their 16-bit values,
// and first downloads of 1,000 DejaVu Sans glyphs (character records into a
// file) beside copying the same outline bytes.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device_record.h"
#include "fonts/font_download.h"
#include "fonts/sfnt_builder.h"
#include "fonts/truetype_tables.h"
#include "output/output_channel.h"
#include "pclxl/xl_state_cache.h"

namespace {

// Runs 1,000 glyphs through the soft-font download and pairs each case with a memcpy loop.
// DownloadSink owns the device record, the font file, its parsed tables and the output channel,
// and hands out glyph runs to send. The known-glyph case downloads once before timing and then
// repeats the send; the first-download case drops the fonts and reopens the file after each pass,
// so the next one starts from nothing.
constexpr DWORD kBenchGlyphs = 1000;

class DownloadSink {
 public:
  DownloadSink()
      : pdev_(std::make_unique<DeviceRecord>()),
        file_(sfnt::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
    channel_ = OUT_CreateChannel(nullptr);
    // The chain stops at the first failure, so a null channel is never reopened; ok() is true only
    // when the channel, the file and the tables all worked.
    ok_ = channel_ != nullptr && Reopen() &&
          TT_ReadTables(file_.data(), static_cast<DWORD>(file_.size()), TEXT("DejaVu Sans"), &tables_) == 0;
    pdev_->outputChannel = channel_;
    FONT_NameTrueTypeFont(TEXT("DejaVu Sans"), FM_SEL_REGULAR, &name_);
  }
  // Fonts are removed while the record still points at a live channel.
  ~DownloadSink() {
    FONT_RemoveDownloadedFonts(pdev_.get());
    OUT_Destroy(channel_);
  }
  // The cached state is dropped along with the old file, so that settings sent to it are not taken
  // as present in the new one.
  bool Reopen() {
    XL_MarkStateUnknown(pdev_.get());
    return OUT_OpenFile(channel_, TEXT("C:\\Windows\\Temp\\fontbench.bin"), nullptr, 1) == 0;
  }
  bool ok() const { return ok_; }
  DeviceRecord* pdev() { return pdev_.get(); }
  const TrueTypeTables* tables() const { return &tables_; }
  const FontNameRecord* name() const { return &name_; }
  // Glyphs 3.. of the font, one run.
  std::vector<WORD> Run() const {
    std::vector<WORD> run(kBenchGlyphs);
    // Gives glyphs 3 to 1002.
    for (DWORD i = 0; i < kBenchGlyphs; ++i) run[i] = static_cast<WORD>(3 + i);
    return run;
  }
  // The count is fixed, so the run must hold at least kBenchGlyphs values.
  INT Send(std::vector<WORD>* run) {
    return FONT_DownloadGlyphs(pdev_.get(), nullptr, nullptr, kBenchGlyphs, nullptr, &name_, &tables_, run->data());
  }

 private:
  std::unique_ptr<DeviceRecord> pdev_;
  sfnt::Bytes file_;
  OutputChannel* channel_ = nullptr;
  TrueTypeTables tables_{};
  FontNameRecord name_{};
  bool ok_ = false;
};

void BM_KnownGlyphRuns(benchmark::State& state) {
  DownloadSink sink;
  std::vector<WORD> run = sink.Run();
  // Sending the run once here leaves only known glyphs for the timed loop.
  if (!sink.ok() ||
      FONT_EnsureFontDownloaded(sink.pdev(), FONT_METHOD_TRUETYPE, kBenchGlyphs, sink.name(), sink.tables()) != 0 ||
      sink.Send(&run) != 0) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) {
    // Refilling the run is timed; the peer builds one in each pass too, so both carry that cost.
    run = sink.Run();
    benchmark::DoNotOptimize(sink.Send(&run));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBenchGlyphs));
}

// Needs no ok() check, since Run() does not touch the font.
void BM_CopyGlyphValuesPeer(benchmark::State& state) {
  DownloadSink sink;
  std::vector<WORD> run(kBenchGlyphs);
  for (auto _ : state) {
    const std::vector<WORD> source = sink.Run();
    std::memcpy(run.data(), source.data(), kBenchGlyphs * sizeof(WORD));
    benchmark::DoNotOptimize(run.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBenchGlyphs));
}

void BM_FirstDownloads(benchmark::State& state) {
  DownloadSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) {
    std::vector<WORD> run = sink.Run();
    if (FONT_EnsureFontDownloaded(sink.pdev(), FONT_METHOD_TRUETYPE, kBenchGlyphs, sink.name(), sink.tables()) != 0 ||
        sink.Send(&run) != 0) {
      state.SkipWithError("download failed");
      return;
    }
    // Clearing up is kept out of the timing.
    state.PauseTiming();
    FONT_RemoveDownloadedFonts(sink.pdev());
    sink.Reopen();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBenchGlyphs));
}

void BM_CopyOutlinesPeer(benchmark::State& state) {
  DownloadSink sink;
  if (!sink.ok()) {
    state.SkipWithError("no font");
    return;
  }
  std::vector<BYTE> target(1 << 20);
  for (auto _ : state) {
    std::size_t at = 0;
    for (WORD glyph : sink.Run()) {
      const BYTE* data = nullptr;
      DWORD length = 0;
      TT_GlyphData(sink.tables(), glyph, &data, &length);
      // Starts again at the front when the next outline would not fit: at 1,048,000 with 900 bytes
      // to come, 1,048,900 exceeds 1,048,576.
      if (at + length > target.size()) at = 0;
      // A glyph without an outline, such as a space, has nothing to copy.
      if (length != 0) std::memcpy(target.data() + at, data, length);
      at += length;
    }
    benchmark::DoNotOptimize(target.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBenchGlyphs));
}

}  // namespace

BENCHMARK(BM_KnownGlyphRuns);
BENCHMARK(BM_CopyGlyphValuesPeer);
BENCHMARK(BM_FirstDownloads);
BENCHMARK(BM_CopyOutlinesPeer);
