// Glyphs per second through FONT_QueryAdvanceWidths: a font whose codes all
// sit in the direct table, and one whose codes are found by the binary search
// over the pair table. The peer in the same run is a plain copy of the same
// number of 16-bit widths out of a table (memcpy), the floor of any lookup.
#include <benchmark/benchmark.h>
#include <platform/testing_engine.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fonts/device_fonts.h"
#include "device_record.h"
#include "fonts/device_font_block_writer.h"

namespace {

namespace pt = platform::testing;
constexpr std::size_t kGlyphs = 4096;

struct Setup {
  std::unique_ptr<DeviceRecord> pdev = std::make_unique<DeviceRecord>();
  FONTOBJ* font = nullptr;
  std::vector<HGLYPH> glyphs;
  std::vector<USHORT> widths = std::vector<USHORT>(kGlyphs);

  explicit Setup(bool pairs) {
    pdev->signature = pdev->signatureTail = PDEV_SIGNATURE;
    pdev->heap = HeapCreate(0, 0, 0);
    font_block::Spec s;
    s.faceName = s.familyName = "Bench";
    if (pairs) {
      s.extended = true;
      for (std::uint16_t code = 0x8140; code < 0x8140 + 2000; ++code)
        s.pairs.push_back({code, static_cast<std::uint16_t>(500 + code % 400)});
      for (std::size_t i = 0; i < kGlyphs; ++i) glyphs.push_back(0x8140 + (i * 7919) % 2000);
    } else {
      for (int code = 32; code <= 126; ++code) s.directWidths.push_back(static_cast<std::uint16_t>(500 + code));
      for (std::size_t i = 0; i < kGlyphs; ++i) glyphs.push_back(32 + (i * 31) % 95);
    }
    const std::vector<std::uint8_t> block = font_block::Write(s);
    DeviceFontEntry* entry = FONT_BuildDeviceFontEntry(pdev->heap, block.data(), static_cast<DWORD>(block.size()));
    pdev->deviceFonts = static_cast<DeviceFontEntry**>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof entry));
    pdev->deviceFonts[0] = entry;
    pdev->deviceFontCount = entry != nullptr ? 1 : 0;
    pt::FontSpec spec;
    spec.path = pt::DejaVuSansPath();
    spec.flFontType = FO_TYPE_DEVICE;
    spec.transform = XFORML{0.1f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f};
    font = pt::BuildFont(spec);
  }
  ~Setup() {
    pt::DeleteFont(font);
    HeapDestroy(pdev->heap);
  }
};

void Query(benchmark::State& state, bool pairs) {
  Setup setup(pairs);
  if (setup.pdev->deviceFontCount != 1 || setup.font == nullptr) {
    state.SkipWithError("the font could not be built");
    return;
  }
  for (auto _ : state) {
    const BOOL ok = FONT_QueryAdvanceWidths(setup.pdev.get(), setup.font, QAW_GETWIDTHS, setup.glyphs.data(),
                                            setup.widths.data(), kGlyphs);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(setup.widths.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kGlyphs));
}

void BM_AdvanceWidthsDirectTable(benchmark::State& state) {
  Query(state, false);
}
void BM_AdvanceWidthsPairSearch(benchmark::State& state) {
  Query(state, true);
}

// The peer: copying as many widths as a query answers.
void BM_CopyWidthsPeer(benchmark::State& state) {
  std::vector<USHORT> source(kGlyphs, 600);
  std::vector<USHORT> target(kGlyphs);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kGlyphs * sizeof(USHORT));
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kGlyphs));
}

BENCHMARK(BM_AdvanceWidthsDirectTable);
BENCHMARK(BM_AdvanceWidthsPairSearch);
BENCHMARK(BM_CopyWidthsPeer);

}  // namespace
