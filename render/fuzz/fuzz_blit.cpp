// Bit-block transfers of any shape through the blit core and the image blit:
// random ROP4s, destination and size rectangles (flipped, empty, huge),
// source and mask points (negative, past the end), clips, brushes and
// translations, over bitmaps of formats 1-6 in both row orders. Nothing may
// read outside a surface, and every stream written must decode.
//
// Input: a shape byte (format, row order, which call), width, height, the
// ROP4 (2 bytes), the destination and size rectangles and the source and
// mask points (16-bit values, each scaled by a shift byte), a byte choosing
// clip, brush and translation, then pixel bytes.
#include <windows.h>
#include <winddi.h>

#include <platform/testing.h>
#include <platform/testing_engine.h>
#include <platform/testing_xlate.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "color/color_object.h"
#include "device_record.h"
#include "output/output_channel.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_state_cache.h"
#include "pclxl_decoder.h"
#include "raster/blit_core.h"
#include "raster/image_queue.h"
#include "raster/image_rotation.h"
#include "vector/clip_cache.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kBlitFuzzStreamPath = TEXT("C:\\Windows\\Temp\\fuzz_blit.bin");
constexpr ULONG kBlitFuzzFormats[6] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};

// Takes bytes from the input, zeros once it is used up.
class BlitFuzzBytes {
 public:
  BlitFuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  BYTE Next() { return at_ < size_ ? data_[at_++] : 0; }
  WORD Word() { return static_cast<WORD>(Next() | Next() << 8); }
  // A signed 16-bit value moved left by up to 15 bits: small, large and
  // near the ends of the 32-bit range.
  LONG Coordinate() {
    const auto value = static_cast<std::int16_t>(Word());
    const BYTE shift = Next() % 16;
    return static_cast<LONG>(static_cast<std::int64_t>(value) * (std::int64_t{1} << shift));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::vector<BYTE> BlitFuzzStream() {
  std::ifstream file(pt::LinuxPathOf(kBlitFuzzStreamPath), std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BlitFuzzBytes in(data, size);
  const BYTE shape = in.Next();
  const ULONG format = kBlitFuzzFormats[shape % 6];
  const bool topDown = (shape & 0x08) != 0;
  const BYTE call = static_cast<BYTE>(shape >> 4) % 3;
  const LONG width = in.Next() % 80 + 1;
  const LONG height = in.Next() % 64 + 1;
  const ROP4 rop4 = in.Word();
  RECTL dest{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
  RECTL sizeRect{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
  POINTL sourcePoint{in.Coordinate(), in.Coordinate()};
  POINTL maskPoint{in.Coordinate(), in.Coordinate()};
  const BYTE choice = in.Next();

  HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  if (bitmap == nullptr) return 0;
  SURFOBJ* source = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  const LONG stride = source->lDelta < 0 ? -source->lDelta : source->lDelta;
  for (LONG y = 0; y < height; ++y) {
    BYTE* row = static_cast<BYTE*>(source->pvScan0) + static_cast<std::ptrdiff_t>(y) * source->lDelta;
    for (LONG i = 0; i < stride; ++i) row[i] = in.Next();
  }
  HBITMAP maskBitmap = EngCreateBitmap(SIZEL{width, height}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* mask = (choice & 0x40) != 0 ? EngLockSurface(reinterpret_cast<HSURF>(maskBitmap)) : nullptr;

  XLATEOBJ* xlate = nullptr;
  switch (choice % 4) {
    case 1: xlate = pt::BuildTrivialXlate(); break;
    case 2: xlate = pt::BuildTableXlate({0, 1}, {0x000000, 0xFFFFFF}); break;
    case 3: xlate = pt::BuildChannelXlate(pt::ChannelXlate::k565); break;
    default: break;
  }
  CLIPOBJ* clip = nullptr;
  switch ((choice >> 2) % 4) {
    case 1: clip = pt::BuildRectClip(RECTL{0, 0, 60, 60}); break;
    case 2: clip = pt::BuildComplexClip({RECTL{0, 0, 30, 30}, RECTL{40, 0, 90, 30}}); break;
    case 3: clip = pt::BuildTrivialClip(RECTL{0, 0, 4000, 4000}); break;
    default: break;
  }
  pt::BrushSpec solid;
  solid.solidColor = (choice & 0x10) != 0 ? 0x000000 : 0xFFFFFF;
  BRUSHOBJ* brush = (choice & 0x20) != 0 ? pt::BuildBrush(solid) : nullptr;

  // A record with a page open on it, writing into a file.
  auto pdev = std::make_unique<DeviceRecord>();
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->heap = HeapCreate(0, 0, 0);
  pdev->jobState.jobFlags =
      RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
  pdev->jobState.pageColorMode = RJOB_PAGE_COLOR_COLOR;
  auto* object = static_cast<ColorObject*>(GlobalAlloc(GPTR, sizeof(ColorObject)));
  pdev->colorObject = object;
  INT cell = 0;
  pdev->colorDetect = &cell;
  ImageQueue* queue = nullptr;
  RAS_CreateImageQueue(&queue);
  pdev->imageQueue = queue;
  pdev->rotateBuffer = RAS_CreateRotateBuffer();
  TempPrintFile tempFile{};
  tempFile.compressionMode = OUT_COMPRESS_ROWS;
  pdev->imageTempFile = &tempFile;
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  OUT_OpenFile(channel, kBlitFuzzStreamPath, nullptr, 1);
  pdev->outputChannel = channel;
  XL_MarkStateUnknown(pdev.get());
  PATH_ResetClipCache(pdev.get());
  SURFOBJ device{};
  device.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
  device.iType = STYPE_DEVICE;
  device.sizlBitmap = SIZEL{4960, 7016};

  if (call == 0) {
    RAS_BitBltCore(&device, source, mask, clip, xlate, &dest, &dest, &sourcePoint, &maskPoint, brush, nullptr, rop4);
  } else if (call == 1) {
    RAS_BitBltCore(&device, source, mask, clip, xlate, &dest, &sizeRect, &sourcePoint, &maskPoint, brush, nullptr,
                   rop4);
  } else {
    // Differences of any two coordinates, kept inside 32 bits.
    auto extent = [](LONG from, LONG to) {
      const std::int64_t d = static_cast<std::int64_t>(to) - from;
      return static_cast<LONG>(d > 0x7FFFFFFF ? 0x7FFFFFFF : d < -0x7FFFFFFF ? -0x7FFFFFFF : d);
    };
    const SIZEL transfer{extent(sizeRect.left, sizeRect.right), extent(sizeRect.top, sizeRect.bottom)};
    RAS_ImageBlt(pdev.get(), clip, source, mask, &transfer, &sourcePoint, &maskPoint, &dest, xlate, brush, nullptr,
                 RAS_BLIT_CLASS_IMAGE, static_cast<BYTE>(rop4));
  }

  OUT_Flush(channel);
  OUT_Destroy(channel);
  const std::vector<BYTE> stream = BlitFuzzStream();
  if (!stream.empty() && !pclxl::Decode(stream).ok) __builtin_trap();

  if (brush != nullptr) pt::DeleteBrush(brush);
  if (clip != nullptr) EngDeleteClip(clip);
  RAS_DestroyImageQueue(&queue);
  RAS_FreeRotateBuffer(pdev->rotateBuffer);
  PATH_ResetClipCache(pdev.get());
  OUT_DeleteTempFile(&tempFile);
  GlobalFree(object);
  HeapDestroy(pdev->heap);
  if (xlate != nullptr) pt::DeleteXlate(xlate);
  if (mask != nullptr) EngUnlockSurface(mask);
  EngDeleteSurface(reinterpret_cast<HSURF>(maskBitmap));
  EngUnlockSurface(source);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  return 0;
}
