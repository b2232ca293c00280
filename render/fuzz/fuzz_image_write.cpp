// Engine bitmaps of every format and row order through the image writer and
// the pending-image queue: random pixels, translations, source points,
// flips, reductions, the rotation flag, the job's compression mode and the
// enhancement run. Every stream written must decode.
#include <windows.h>
#include <winddi.h>

#include <platform/testing.h>
#include <platform/testing_engine.h>
#include <platform/testing_xlate.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "color/color_convert.h"
#include "color/color_object.h"
#include "device_record.h"
#include "fuzz_stream_file.h"
#include "output/output_channel.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_state_cache.h"
#include "pclxl_decoder.h"
#include "raster/downscale.h"
#include "raster/image_queue.h"
#include "raster/image_rotation.h"
#include "raster/image_write.h"
#include "vector/clip_cache.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kFuzzStreamPath = TEXT("C:\\Windows\\Temp\\fuzz_images.bin");
constexpr ULONG kFuzzFormats[6] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
constexpr DWORD kFuzzModes[3] = {OUT_COMPRESS_NONE, OUT_COMPRESS_JPEG, OUT_COMPRESS_ROWS};

// Takes bytes from the input, zeros once it is used up.
class ImageFuzzBytes {
 public:
  // The bytes are borrowed, not copied, so the input must outlive the reader.
  ImageFuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  BYTE Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Null means no translation. The caller owns any other result and gives it back with
// pt::DeleteXlate.
XLATEOBJ* TranslationOf(BYTE choice, ImageFuzzBytes& in) {
  switch (choice % 7) {
    case 0: return nullptr;
    case 1: return pt::BuildTrivialXlate();
    case 2: return pt::BuildChannelXlate(pt::ChannelXlate::kRedBlueSwap);
    case 3: return pt::BuildChannelXlate(pt::ChannelXlate::kFourthByteDropped);
    case 4: return pt::BuildChannelXlate(pt::ChannelXlate::k555);
    case 5: return pt::BuildChannelXlate(pt::ChannelXlate::k565);
    default: {
      // The table has 1 to 256 entries whatever the bitmap's format, so pixels may hold indices
      // past its end.
      const ULONG entries = in.Next() + 1u;
      std::vector<ULONG> indices(entries);
      std::vector<ULONG> colors(entries);
      for (ULONG i = 0; i < entries; ++i) {
        indices[i] = i;
        // A byte of 0x10 gives 0x102030, and an odd companion byte inverts the low 24 bits to
        // 0xEFDFCF.
        colors[i] = (static_cast<ULONG>(in.Next()) * 0x010203u) ^ (in.Next() & 1 ? 0xFFFFFF : 0);
      }
      return pt::BuildTableXlate(indices, colors);
    }
  }
}

}  // namespace

// Input is consumed in a fixed order: shape, width, height, placing, flags, two destination sizes,
// the pixel rows, the translation with its table, then the reduction. Adding or moving a read
// shifts the meaning of every later byte in saved inputs. An input that ends within the pixels
// leaves no translation and no reduction, as both choices read zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ImageFuzzBytes in(data, size);
  const BYTE shape = in.Next();
  // Format and row order share one byte, yet each pairing can be reached: shape 2 is 8 bpp
  // bottom-up, shape 8 is 8 bpp top-down.
  const ULONG format = kFuzzFormats[shape % 6];
  const bool topDown = (shape & 0x08) != 0;
  const LONG width = in.Next() % 96 + 1;
  const LONG height = in.Next() % 80 + 1;
  const BYTE placing = in.Next();
  // The modulo keeps the source point inside the bitmap, so the transfer is at least 1 by 1. With
  // width 5 and a low nibble of 9, x is 4 and one column is left.
  const POINTL at{(placing & 0x0F) % width, (placing >> 4) % height};
  const SIZEL transfer{width - at.x, height - at.y};
  const BYTE flags = in.Next();
  const LONG destWidth = in.Next() % 200 + 1;
  const LONG destHeight = in.Next() % 200 + 1;
  RECTL dest{10, 20, 10 + destWidth, 20 + destHeight};
  // Swapped edges ask for a mirrored image; the size stays the same.
  if ((flags & 0x01) != 0) std::swap(dest.left, dest.right);
  if ((flags & 0x02) != 0) std::swap(dest.top, dest.bottom);

  HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  if (bitmap == nullptr) return 0;
  SURFOBJ* source = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  const LONG stride = source->lDelta < 0 ? -source->lDelta : source->lDelta;
  for (LONG y = 0; y < height; ++y) {
    // lDelta is negative for a bottom-up bitmap, whose pvScan0 is its top row at the high end of
    // memory. The step must keep the sign, while the fill length needs the absolute value. Row
    // padding is filled from the input too.
    BYTE* row = static_cast<BYTE*>(source->pvScan0) + static_cast<std::ptrdiff_t>(y) * source->lDelta;
    for (LONG i = 0; i < stride; ++i) row[i] = in.Next();
  }
  XLATEOBJ* xlate = TranslationOf(in.Next(), in);

  auto pdev = std::make_unique<DeviceRecord>();
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->heap = HeapCreate(0, 0, 0);
  pdev->jobState.paperMismatch = (flags & 0x04) != 0 ? 1 : 0;
  auto* object = static_cast<ColorObject*>(GlobalAlloc(GPTR, sizeof(ColorObject)));
  object->imageFlags = static_cast<WORD>(((flags & 0x08) != 0 ? CLR_IMAGE_FLAG_GRAY : 0) |
                                         ((flags & 0x10) != 0 ? CLR_IMAGE_FLAG_ENHANCE : 0));
  pdev->colorObject = object;
  INT cell = 0;
  pdev->colorDetect = &cell;
  ImageQueue* queue = nullptr;
  RAS_CreateImageQueue(&queue);
  pdev->imageQueue = queue;
  pdev->rotateBuffer = RAS_CreateRotateBuffer();
  TempPrintFile tempFile{};
  // Bit 7 counts here and also turns the clip on, so mode and clip are not independent: flags 0x80
  // gives 4 % 3 = 1, JPEG with a clip.
  tempFile.compressionMode = kFuzzModes[(flags >> 5) % 3];
  pdev->imageTempFile = &tempFile;
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  OUT_OpenFile(channel, kFuzzStreamPath, nullptr, 1);
  pdev->outputChannel = channel;
  XL_MarkStateUnknown(pdev.get());
  PATH_ResetClipCache(pdev.get());
  // The destination starts at (10, 20), so this clip cuts only images wider than 50 or higher than
  // 40.
  CLIPOBJ* clip = (flags & 0x80) != 0 ? pt::BuildRectClip(RECTL{0, 0, 60, 60}) : nullptr;

  DownscaleHolder holder{};
  const BYTE reduce = in.Next();
  if ((reduce & 1) != 0) {
    holder.record = RAS_CreateDownscale();
    // Targets stay within 1 and the transfer size: reduce 7 over 10 columns gives 8.
    const WORD targetWidth = static_cast<WORD>(reduce % transfer.cx + 1);
    const WORD targetHeight = static_cast<WORD>(in.Next() % transfer.cy + 1);
    if (holder.record != nullptr &&
        RAS_InitDownscale(holder.record, static_cast<WORD>(transfer.cx), static_cast<WORD>(transfer.cy),
                          targetWidth, targetHeight) == 1) {
      // The target sizes are set only after a successful set-up. Otherwise they stay 0, the loop
      // leaves the record alone and the teardown frees it.
      holder.targetWidth = targetWidth;
      holder.targetHeight = targetHeight;
    }
  }

  const FLOAT matrix[6] = {1.0f, 0, 0, 1.0f, 0, 0};
  const BOOL plainCopy = (reduce & 2) != 0;
  for (int image = 0; image < 2; ++image) {
    RAS_WriteImage(pdev.get(), source, &transfer, &at, &dest, xlate, matrix, clip, &holder, plainCopy);
    if (holder.record != nullptr && holder.targetWidth != 0) {
      // A reduction runs once: the next image goes at full size.
      RAS_FreeDownscale(holder.record);
      // Clearing the holder also keeps the teardown from freeing the record twice.
      holder = DownscaleHolder{};
    }
  }
  RAS_WriteMaskImage(pdev.get(), source, &transfer, &at, &dest, xlate, nullptr);
  RAS_FlushImageQueue(pdev.get(), (reduce & 4) != 0 ? 1 : 0);
  // The queue must be empty after the flush, whichever flag it was given.
  if (queue->count != 0) __builtin_trap();

  OUT_Flush(channel);
  // The channel is finished before its file is read back, so buffered output is in the stream. The
  // record's pointer to it must not be used after this.
  OUT_Destroy(channel);
  const std::vector<BYTE> stream = FuzzReadStreamFile(kFuzzStreamPath);
  // An empty stream is accepted, as a run may write nothing.
  if (!stream.empty() && !pclxl::Decode(stream).ok) __builtin_trap();

  if (holder.record != nullptr) RAS_FreeDownscale(holder.record);
  if (clip != nullptr) EngDeleteClip(clip);
  RAS_DestroyImageQueue(&queue);
  RAS_FreeRotateBuffer(pdev->rotateBuffer);
  PATH_ResetClipCache(pdev.get());
  OUT_DeleteTempFile(&tempFile);
  GlobalFree(object);
  HeapDestroy(pdev->heap);
  if (xlate != nullptr) pt::DeleteXlate(xlate);
  EngUnlockSurface(source);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  return 0;
}
