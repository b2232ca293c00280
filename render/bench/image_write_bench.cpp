// Rows and bytes per second of an A4 photograph band at 600 dpi (4,960
// pixels a row) through RAS_WriteImage into a file sink, beside memcpy of the
// source's bytes in the same run: identity with delta row, red and blue
// exchanged, 16-bit pixels translated one by one, the preset conversion,
// reduced from 600 to 300 dpi, and turned for a rotated page. Divide a case's
// bytes per second by memcpy's for its figure.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winddi.h>

#include <platform/testing_engine.h>
#include <platform/testing_xlate.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "../tests/page_bands.h"
#include "color/color_convert.h"
#include "color/color_object.h"
#include "color/icc_conversion.h"
#include "device_record.h"
#include "output/output_channel.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_state_cache.h"
#include "raster/downscale.h"
#include "raster/image_queue.h"
#include "raster/image_rotation.h"
#include "raster/image_write.h"
#include "vector/clip_cache.h"

namespace {

namespace pt = platform::testing;

// Times RAS_WriteImage on one photograph band in six settings, picked by the benchmark's argument,
// and a single memcpy of the same band. ImageBenchJob holds the device record and what it points
// to. The bitmap, translation object and matrix are built once per case; each pass then calls
// Restart outside the timing and writes the whole band. Bytes are counted as 24-bit pixels in each
// case, so the figures share one base with the memcpy.
constexpr LONG kBenchWidth = page_bands::kA4Width;
constexpr LONG kBenchRows = 96;
constexpr const WCHAR* kBenchPath = TEXT("C:\\Windows\\Temp\\image_bench.bin");

// The order matters: the registration runs from the first value to the last, and kLabels is
// indexed by it. A new case belongs between the two ends, with its label at the same position.
enum ImageCase { kIdentityDelta, kSwap, kSixteenBit, kPreset, kReduced, kRotated };

// Built on the first call and shared afterwards; both benchmarks make that call before their timed
// loops.
const page_bands::Band& Photo() {
  static const page_bands::Band band =
      page_bands::MakeBand(page_bands::kPhoto, page_bands::kRgb, kBenchWidth, kBenchRows);
  return band;
}

// The device record of a job writing into a file, with its colour object,
// detection cell, queue and rotation buffer.
class ImageBenchJob {
 public:
  // The record keeps pointers to object_, cell_ and tempFile_, so the job has to stay where it was
  // built. Zeroing object_ also leaves its preset null, which the destructor relies on.
  ImageBenchJob() : pdev_(std::make_unique<DeviceRecord>()) {
    pdev_->signature = PDEV_SIGNATURE;
    pdev_->signatureTail = PDEV_SIGNATURE;
    pdev_->heap = HeapCreate(0, 0, 0);
    std::memset(&object_, 0, sizeof object_);
    pdev_->colorObject = &object_;
    pdev_->colorDetect = &cell_;
    RAS_CreateImageQueue(reinterpret_cast<ImageQueue**>(&pdev_->imageQueue));
    pdev_->rotateBuffer = RAS_CreateRotateBuffer();
    tempFile_.compressionMode = OUT_COMPRESS_NONE;
    pdev_->imageTempFile = &tempFile_;
    channel_ = OUT_CreateChannel(nullptr);
    pdev_->outputChannel = channel_;
  }
  // The heap goes last, after everything reached through the record has been released. Only the
  // preset case sets object_.preset, so the other cases skip that release.
  ~ImageBenchJob() {
    OUT_Destroy(channel_);
    RAS_DestroyImageQueue(reinterpret_cast<ImageQueue**>(&pdev_->imageQueue));
    RAS_FreeRotateBuffer(pdev_->rotateBuffer);
    if (object_.preset != nullptr) ICC_ReleaseConversion(object_.preset);
    HeapDestroy(pdev_->heap);
  }

  // A fresh file and graphics state, as for a new page.
  void Restart() {
    // File, graphics state and clip cache are reset together, so that a pass does not lean on what
    // was sent to the previous file.
    OUT_OpenFile(channel_, kBenchPath, nullptr, 1);
    XL_MarkStateUnknown(pdev_.get());
    PATH_ResetClipCache(pdev_.get());
  }

  DeviceRecord* pdev() { return pdev_.get(); }
  ColorObject& object() { return object_; }
  TempPrintFile& tempFile() { return tempFile_; }

 private:
  std::unique_ptr<DeviceRecord> pdev_;
  ColorObject object_;
  INT cell_ = 0;
  TempPrintFile tempFile_{};
  OutputChannel* channel_ = nullptr;
};

// The photograph as a bitmap of `format`: 24-bit as it is, 16-bit packed
// 5-5-5.
HBITMAP PhotoBitmap(ULONG format) {
  // With no bits passed in, the engine allocates the pixels and sets the stride, which is why rows
  // are reached through lDelta. The caller deletes the bitmap.
  HBITMAP bitmap = EngCreateBitmap(SIZEL{kBenchWidth, kBenchRows}, 0, format, BMF_TOPDOWN, nullptr);
  SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  const page_bands::Band& photo = Photo();
  for (LONG y = 0; y < kBenchRows; ++y) {
    BYTE* row = static_cast<BYTE*>(surface->pvScan0) + static_cast<std::ptrdiff_t>(y) * surface->lDelta;
    const BYTE* from = photo.Row(static_cast<DWORD>(y));
    if (format == BMF_24BPP) {
      std::memcpy(row, from, static_cast<std::size_t>(kBenchWidth) * 3);
      continue;
    }
    for (LONG x = 0; x < kBenchWidth; ++x) {
      const BYTE* p = from + x * 3;
      // Keeps the top five bits of each byte. For the bytes 200, 100, 50 the parts are 25, 12 and
      // 6, so v is 6 << 10 | 12 << 5 | 25 = 0x1999, stored low byte first as 0x99, 0x19.
      const WORD v = static_cast<WORD>((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3));
      row[x * 2] = static_cast<BYTE>(v);
      row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
    }
  }
  EngUnlockSurface(surface);
  return bitmap;
}

void BM_ImageWrite(benchmark::State& state) {
  const auto which = static_cast<ImageCase>(state.range(0));
  ImageBenchJob job;
  const ULONG format = which == kSixteenBit ? BMF_16BPP : BMF_24BPP;
  HBITMAP bitmap = PhotoBitmap(format);
  SURFOBJ* source = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  XLATEOBJ* xlate = which == kSwap         ? pt::BuildChannelXlate(pt::ChannelXlate::kRedBlueSwap)
                    : which == kSixteenBit ? pt::BuildChannelXlate(pt::ChannelXlate::k555)
                                           : pt::BuildTrivialXlate();
  // The other cases keep the uncompressed mode set by the job's constructor.
  if (which == kIdentityDelta) job.tempFile().compressionMode = OUT_COMPRESS_ROWS;
  if (which == kPreset) {
    ColorObject& object = job.object();
    // The conversion lives inside the job's colour object, and the job's destructor releases it
    // through the preset pointer.
    ICC_InitPresetConversion(&object.conversions[0], 6500, 22);
    object.preset = &object.conversions[0];
    object.imageFlags = CLR_IMAGE_FLAG_PRESET;
  }
  // This field alone sets the rotated case apart; bitmap, rectangle and matrix match the identity
  // case.
  if (which == kRotated) job.pdev()->jobState.paperMismatch = 1;

  const SIZEL size{kBenchWidth, kBenchRows};
  const POINTL at{0, 0};
  // For the reduced case the destination is 2,480 by 48 while the matrix has 2 on its diagonal, so
  // the matrix leads from destination to source: column 100 comes from column 200. Otherwise both
  // sizes agree and the scale is 1.
  const LONG scale = which == kReduced ? 2 : 1;
  const RECTL dest{0, 0, kBenchWidth / scale, kBenchRows / scale};
  const FLOAT matrix[6] = {static_cast<FLOAT>(scale), 0, 0, static_cast<FLOAT>(scale), 0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    job.Restart();
    state.ResumeTiming();
    // Made anew in each pass and inside the timing, so the reduced case also pays for creating,
    // initialising and freeing its downscale record. In the other cases the record stays null.
    DownscaleHolder holder{};
    if (which == kReduced) {
      holder.record = RAS_CreateDownscale();
      holder.targetWidth = kBenchWidth / 2;
      holder.targetHeight = kBenchRows / 2;
      RAS_InitDownscale(holder.record, kBenchWidth, kBenchRows, holder.targetWidth, holder.targetHeight);
    }
    // Anything but 1 counts as failure; control still goes on to free the downscale record.
    if (RAS_WriteImage(job.pdev(), source, &size, &at, &dest, xlate, matrix, nullptr, &holder, TRUE) != 1) {
      state.SkipWithError("the image was not written");
    }
    if (holder.record != nullptr) RAS_FreeDownscale(holder.record);
  }
  // 4,960 * 96 * 3 = 1,428,480 bytes a pass. The 16-bit case is counted the same way, although its
  // bitmap holds two bytes a pixel.
  const std::int64_t bytes = static_cast<std::int64_t>(kBenchWidth) * kBenchRows * 3;
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBenchRows, benchmark::Counter::kIsRate);
  static const char* const kLabels[] = {"identity, delta row", "red-blue swap", "16-bit translated",
                                        "preset conversion",   "600 to 300 dpi", "rotated"};
  state.SetLabel(kLabels[which]);
  pt::DeleteXlate(xlate);
  // The lock is given back before the bitmap behind it is deleted.
  EngUnlockSurface(source);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

// The peer: the source's bytes copied once.
void BM_ImageSourceMemcpy(benchmark::State& state) {
  const page_bands::Band& photo = Photo();
  // Allocated once, so that the loop times the copy alone.
  std::vector<BYTE> out(photo.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), photo.bytes.data(), photo.bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * photo.bytes.size()));
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBenchRows, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ImageSourceMemcpy);
// Both ends are included, giving the arguments 0 to 5.
BENCHMARK(BM_ImageWrite)->DenseRange(kIdentityDelta, kRotated);
