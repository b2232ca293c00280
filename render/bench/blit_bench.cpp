// Blits per second through the blit core on a record with its page open,
// writing into a file: 10,000 small brush rectangles whose state the
// graphics-state cache already holds, 64 x 64 24-bit image blits, and the
// two-colour test over a 4,960 x 100 band. Each case has its peer in the
// same run: copying the bytes the call writes or reads with memcpy. Divide a
// case's items per second by its peer's for its figure.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winddi.h>

#include <platform/testing_engine.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "color/color_object.h"
#include "device_record.h"
#include "output/output_channel.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_state_cache.h"
#include "raster/blit_core.h"
#include "raster/image_queue.h"
#include "raster/image_rotation.h"
#include "raster/image_write.h"
#include "vector/clip_cache.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kBlitBenchPath = TEXT("C:\\Windows\\Temp\\blit_bench.bin");
constexpr int kBlitBenchFills = 10000;
constexpr LONG kBlitBenchTile = 64;
constexpr LONG kBlitBandWidth = 4960;
constexpr LONG kBlitBandRows = 100;

// A device record of an open page writing into a file, and its surface.
class BlitBenchPage {
 public:
  BlitBenchPage() : pdev_(std::make_unique<DeviceRecord>()) {
    pdev_->signature = PDEV_SIGNATURE;
    pdev_->signatureTail = PDEV_SIGNATURE;
    pdev_->heap = HeapCreate(0, 0, 0);
    pdev_->jobState.jobFlags =
        RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
    std::memset(&object_, 0, sizeof object_);
    pdev_->colorObject = &object_;
    pdev_->colorDetect = &cell_;
    RAS_CreateImageQueue(reinterpret_cast<ImageQueue**>(&pdev_->imageQueue));
    pdev_->rotateBuffer = RAS_CreateRotateBuffer();
    tempFile_.compressionMode = OUT_COMPRESS_NONE;
    pdev_->imageTempFile = &tempFile_;
    channel_ = OUT_CreateChannel(nullptr);
    pdev_->outputChannel = channel_;
    OUT_OpenFile(channel_, kBlitBenchPath, nullptr, 1);
    XL_MarkStateUnknown(pdev_.get());
    PATH_ResetClipCache(pdev_.get());
    surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_.get());
    surface_.iType = STYPE_DEVICE;
    surface_.sizlBitmap = SIZEL{kBlitBandWidth, 7016};
  }
  ~BlitBenchPage() {
    OUT_Destroy(channel_);
    RAS_DestroyImageQueue(reinterpret_cast<ImageQueue**>(&pdev_->imageQueue));
    RAS_FreeRotateBuffer(pdev_->rotateBuffer);
    PATH_ResetClipCache(pdev_.get());
    HeapDestroy(pdev_->heap);
  }

  SURFOBJ* Surface() { return &surface_; }
  DeviceRecord* pdev() { return pdev_.get(); }

 private:
  std::unique_ptr<DeviceRecord> pdev_;
  ColorObject object_;
  INT cell_ = 0;
  TempPrintFile tempFile_{};
  OutputChannel* channel_ = nullptr;
  SURFOBJ surface_{};
};

// A top-down bitmap of `format` filled by `value(x, y)` (one byte each).
template <typename ValueOf>
HBITMAP BlitBenchBitmap(LONG width, LONG height, ULONG format, ValueOf value) {
  HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr);
  SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  const LONG stride = surface->lDelta;
  for (LONG y = 0; y < height; ++y) {
    BYTE* row = static_cast<BYTE*>(surface->pvScan0) + static_cast<std::ptrdiff_t>(y) * stride;
    for (LONG i = 0; i < stride; ++i) row[i] = value(i, y);
  }
  EngUnlockSurface(surface);
  return bitmap;
}

// Brush rectangles (ROP4 0xF0F0, no brush) of 20 x 10 pixels: after the
// first, every state they set is already the printer's.
void BM_BlitSmallFills(benchmark::State& state) {
  BlitBenchPage page;
  for (auto _ : state) {
    for (int i = 0; i < kBlitBenchFills; ++i) {
      RECTL box{(i % 200) * 20, (i / 200) * 10, (i % 200) * 20 + 20, (i / 200) * 10 + 10};
      if (!RAS_BitBltCore(page.Surface(), nullptr, nullptr, nullptr, nullptr, &box, &box, nullptr, nullptr, nullptr,
                          nullptr, 0xF0F0)) {
        state.SkipWithError("a fill failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBlitBenchFills);
}
BENCHMARK(BM_BlitSmallFills)->Unit(benchmark::kMillisecond);

// The peer: copying the 14 bytes of one Rectangle operator as many times.
void BM_BlitSmallFillsPeer(benchmark::State& state) {
  std::vector<BYTE> from(14, 0x5A);
  std::vector<BYTE> to(14 * static_cast<std::size_t>(kBlitBenchFills));
  for (auto _ : state) {
    for (int i = 0; i < kBlitBenchFills; ++i) std::memcpy(to.data() + static_cast<std::size_t>(i) * 14, from.data(), 14);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlitBenchFills);
}
BENCHMARK(BM_BlitSmallFillsPeer)->Unit(benchmark::kMillisecond);

// 64 x 64 24-bit images, plain copies, through the image blit.
void BM_BlitImageTiles(benchmark::State& state) {
  BlitBenchPage page;
  HBITMAP bitmap = BlitBenchBitmap(kBlitBenchTile, kBlitBenchTile, BMF_24BPP,
                                   [](LONG x, LONG y) { return static_cast<BYTE>(x * 7 + y * 13); });
  SURFOBJ* source = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  const SIZEL size{kBlitBenchTile, kBlitBenchTile};
  const POINTL at{0, 0};
  LONG n = 0;
  for (auto _ : state) {
    const RECTL dest{(n % 60) * kBlitBenchTile, (n / 60 % 90) * kBlitBenchTile, (n % 60 + 1) * kBlitBenchTile,
                     (n / 60 % 90 + 1) * kBlitBenchTile};
    ++n;
    if (RAS_ImageBlt(page.pdev(), nullptr, source, nullptr, &size, &at, nullptr, &dest, nullptr, nullptr, nullptr,
                     RAS_BLIT_CLASS_IMAGE, 0xCC) != 1) {
      state.SkipWithError("an image blit failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * kBlitBenchTile * kBlitBenchTile * 3);
  EngUnlockSurface(source);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}
BENCHMARK(BM_BlitImageTiles);

// The peer: copying one tile's 12,288 bytes.
void BM_BlitImageTilesPeer(benchmark::State& state) {
  std::vector<BYTE> from(kBlitBenchTile * kBlitBenchTile * 3, 0x33);
  std::vector<BYTE> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
}
BENCHMARK(BM_BlitImageTilesPeer);

// The two-colour test over a band that is all black and white, so every
// pixel is looked at.
void BM_BlitTwoColorBand(benchmark::State& state) {
  HBITMAP bitmap = BlitBenchBitmap(kBlitBandWidth, kBlitBandRows, BMF_24BPP,
                                   [](LONG i, LONG y) { return static_cast<BYTE>((i / 3 + y) % 2 != 0 ? 0xFF : 0); });
  SURFOBJ* source = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  pt::BrushSpec solid;
  solid.solidColor = 0;
  BRUSHOBJ* brush = pt::BuildBrush(solid);
  const SIZEL size{kBlitBandWidth, kBlitBandRows};
  const POINTL at{0, 0};
  for (auto _ : state) {
    if (RAS_IsTwoColorImage(source, &size, &at, nullptr, brush, RAS_BLIT_CLASS_IMAGE, 0xB8) != 1) {
      state.SkipWithError("the band was not taken as two colours");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kBlitBandWidth * kBlitBandRows * 3);
  pt::DeleteBrush(brush);
  EngUnlockSurface(source);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}
BENCHMARK(BM_BlitTwoColorBand)->Unit(benchmark::kMillisecond);

// The peer: copying the band's bytes.
void BM_BlitTwoColorBandPeer(benchmark::State& state) {
  std::vector<BYTE> from(static_cast<std::size_t>(kBlitBandWidth) * kBlitBandRows * 3, 0xFF);
  std::vector<BYTE> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
}
BENCHMARK(BM_BlitTwoColorBandPeer)->Unit(benchmark::kMillisecond);

}  // namespace
