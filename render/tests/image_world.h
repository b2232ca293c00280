// The image tests' world: the colour world's device record with its colour
// object, detection cell, pending-image queue, rotation buffer and image
// temporary file, an output channel into a file, and the sent images read
// back from the stream with their rows undone.
#pragma once

#include <platform/testing.h>
#include <platform/testing_engine.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "color/color_detect.h"
#include "color_world.h"
#include "engine_bitmaps.h"
#include "fake_nie.h"
#include "output/output_channel.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_state_cache.h"
#include "pclxl_decoder.h"
#include "raster/image_queue.h"
#include "raster/image_rotation.h"
#include "raster/image_write.h"
#include "raster_codecs.h"
#include "vector/clip_cache.h"
#include "xl_fixture.h"

namespace image_world {

namespace pt = platform::testing;
using engine_bitmaps::Pixels;
using engine_bitmaps::TestBitmap;
using engine_bitmaps::PackedRows;

// One image of the stream, from BeginImage to EndImage.
struct SentImage {
  // Mapping and depth start at -1 because 0 is a real value of both: mapping 0 means direct
  // pixels, depth 0 one bit a sample.
  std::int64_t mapping = -1;
  std::int64_t depth = -1;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t destWidth = 0;
  std::int64_t destHeight = 0;
  std::vector<std::int64_t> modes;  // CompressMode of each ReadImage
  Pixels rows;                      // unpadded rows, undone; empty for JPEG
  Pixels jpeg;                      // the JPEG data of a mode-2 block
  bool ok = true;                   // every block undone
};

// The images of a decoded stream, their rows without padding.
inline std::vector<SentImage> ImagesOf(const pclxl::DecodeResult& decoded) {
  // The walk keeps state between operators. The colour space holds until the next SetColorSpace,
  // across images too, while the row lengths and the seed belong to the image opened last, which
  // is the one that ReadImage adds to.
  std::vector<SentImage> images;
  Pixels seed;
  std::size_t rowLength = 0;
  std::size_t padded = 0;
  std::int64_t space = 0;
  for (const pclxl::Operator& op : decoded.operators) {
    if (op.name == "SetColorSpace") {
      space = op.At("ColorSpace").Integer();
    } else if (op.name == "BeginImage") {
      SentImage image;
      image.mapping = op.At("ColorMapping").Integer();
      image.depth = op.At("ColorDepth").Integer();
      image.width = op.At("SourceWidth").Integer();
      image.height = op.At("SourceHeight").Integer();
      image.destWidth = op.At("DestinationSize").Integer(0);
      image.destHeight = op.At("DestinationSize").Integer(1);
      const std::size_t bits = image.depth == 0 ? 1 : image.depth == 1 ? 4 : 8;
      // Direct RGB is three bytes a pixel; everything else one sample.
      const std::size_t samples = image.mapping == 0 && space == 2 ? 3 : 1;
      // The row length is rounded up to whole bytes, then to a multiple of four. Six RGB pixels
      // take (6 * 8 * 3 + 7) / 8 = 18 bytes and are padded to 20; nine one-bit pixels take 2 and
      // are padded to 4.
      rowLength = (static_cast<std::size_t>(image.width) * bits * samples + 7) / 8;
      padded = (rowLength + 3) / 4 * 4;
      // Delta rows build on the row before them, so a new image starts from a zero row of its own
      // padded length and not from what an earlier image left.
      seed.assign(padded, 0);
      images.push_back(image);
    } else if (op.name == "ReadImage" && !images.empty()) {
      SentImage& image = images.back();
      const std::int64_t mode = op.At("CompressMode").Integer();
      image.modes.push_back(mode);
      // JPEG data has no rows to unpad, so it leaves before the size check: rows stays empty and
      // ok stays true. A later JPEG block of the same image would replace this one.
      if (mode == 2) {
        image.jpeg = op.data;
        continue;
      }
      const std::size_t height = static_cast<std::size_t>(op.At("BlockHeight").Integer());
      std::optional<Pixels> block;
      if (mode == 1) {
        block = raster_test::UnpackBits(op.data);
      } else if (mode == 3) {
        block = raster_test::UndoDeltaRows(op.data, padded, height, seed);
      } else {
        block = op.data;
      }
      // A block that did not unpack, or that unpacked to another length, adds no rows and marks
      // the image. The walk goes on, so later blocks and images are still read.
      if (!block || block->size() != padded * height) {
        image.ok = false;
        continue;
      }
      // Only the first rowLength bytes of each padded row are kept, 18 of 20 in the RGB example,
      // so that the result compares directly with packed source rows.
      for (std::size_t r = 0; r < height; ++r) {
        image.rows.insert(image.rows.end(), block->begin() + static_cast<std::ptrdiff_t>(r * padded),
                          block->begin() + static_cast<std::ptrdiff_t>(r * padded + rowLength));
      }
    }
  }
  return images;
}

class ImageWorld : public color_world::ColorWorld {
 protected:
  static constexpr const WCHAR* kImagePath = TEXT("C:\\Windows\\Temp\\images.bin");

  void SetUp() override {
    ColorWorld::SetUp();
    UsePrinter(u"nie");
    fake = std::make_unique<testsupport::FakeEnhancementLibrary>(u"zqnie.dll");
    SetMany({{20, 600}, {21, 600}, {291, 2}, {1314, 0}});
    ASSERT_EQ(Create(), 0);
    BindSettings();
    pdev->printerSettings = printer.data();
    pdev->colorObject = object;
    pdev->heap = HeapCreate(0, 0, 0);
    ASSERT_NE(pdev->heap, nullptr);
    ASSERT_EQ(CLR_CreateDetectResult(reinterpret_cast<INT**>(&pdev->colorDetect)), 0);
    ASSERT_EQ(RAS_CreateImageQueue(reinterpret_cast<ImageQueue**>(&pdev->imageQueue)), 0);
    pdev->rotateBuffer = RAS_CreateRotateBuffer();
    ASSERT_NE(pdev->rotateBuffer, nullptr);
    // The device record points at this member, so a test picks row or JPEG compression by changing
    // the mode here, with no further call.
    tempFile.compressionMode = OUT_COMPRESS_NONE;
    pdev->imageTempFile = &tempFile;
    channel = OUT_CreateChannel(nullptr);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(OUT_OpenFile(channel, kImagePath, nullptr, 1), 0);
    pdev->outputChannel = channel;
    // With the cached printer state and clip dropped, the first image of a test has to send its
    // own colour space and cursor.
    XL_MarkStateUnknown(pdev.get());
    PATH_ResetClipCache(pdev.get());
    fake->TakeCalls();
  }

  void TearDown() override {
    // The parts held by the device record are released first and its heap is destroyed only after
    // them, because destroying a heap ends every block in it. The base class tears down last, as
    // the record is still used until then.
    RAS_DestroyImageQueue(reinterpret_cast<ImageQueue**>(&pdev->imageQueue));
    RAS_FreeRotateBuffer(pdev->rotateBuffer);
    pdev->rotateBuffer = nullptr;
    CLR_FreeDetectResult(reinterpret_cast<INT**>(&pdev->colorDetect));
    PATH_ResetClipCache(pdev.get());
    OUT_DeleteTempFile(&tempFile);
    OUT_Destroy(channel);
    HeapDestroy(pdev->heap);
    pdev->heap = nullptr;
    // The record's pointer is cleared before the object goes, so the base teardown cannot meet a
    // pointer to a destroyed object.
    pdev->colorObject = nullptr;
    CLR_DestroyColorObject(&object);
    fake.reset();
    ColorWorld::TearDown();
  }

  ImageQueue* Queue() { return static_cast<ImageQueue*>(pdev->imageQueue); }

  // The operators written since the last call, decoded.
  pclxl::DecodeResult Written() {
    // The operators are read from the file, not from the channel, so buffered bytes must be
    // flushed first. The position in taken carries over from call to call.
    EXPECT_EQ(OUT_Flush(channel), 0);
    return DecodeWrittenSince(kImagePath, &taken);
  }

  // Queues `pixels` (blue, green, red) of `width` x `height` drawn into
  // `dest` under `clip`.
  void QueuePixels(const Pixels& pixels, WORD width, WORD height, RECTL dest, CLIPOBJ* clip) {
    // The queue wants both the handle and the locked pointer of a movable block, so the pixels are
    // copied into one.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, pixels.size());
    ASSERT_NE(memory, nullptr);
    auto* locked = static_cast<BYTE*>(GlobalLock(memory));
    std::memcpy(locked, pixels.data(), pixels.size());
    ImageDescription image{};
    image.destX = static_cast<FLOAT>(dest.left);
    image.destY = static_cast<FLOAT>(dest.top);
    image.destWidth = dest.right - dest.left;
    image.destHeight = dest.bottom - dest.top;
    // The matrix holds source pixels per destination unit: 8 pixels drawn 16 wide give 0.5. The
    // destination must therefore have a width and height other than zero.
    image.matrix[0] = static_cast<FLOAT>(width) / static_cast<FLOAT>(image.destWidth);
    image.matrix[3] = static_cast<FLOAT>(height) / static_cast<FLOAT>(image.destHeight);
    image.width = width;
    image.height = height;
    image.kind = RAS_KIND_SOURCE_BITMAP;
    image.format = RAS_FORMAT_RGB;
    image.bitsPerPixel = 8;
    image.compression = RAS_CODE_NONE;
    image.totalBytes = static_cast<DWORD>(pixels.size());
    image.tempFile = &tempFile;
    ASSERT_EQ(RAS_QueueImage(Queue(), clip, &dest, &image, &locked, &memory), 0);
    // Both variables come back null: the queue has taken over the block, and this method must not
    // unlock or free it.
    EXPECT_EQ(locked, nullptr);
    EXPECT_EQ(memory, nullptr);
  }

  static std::vector<std::string> NamesOf(const pclxl::DecodeResult& decoded) {
    std::vector<std::string> names;
    // The views are copied into strings, so the list stays valid after the decoded stream is gone.
    for (std::string_view n : decoded.Names()) names.emplace_back(n);
    return names;
  }

  std::unique_ptr<testsupport::FakeEnhancementLibrary> fake;
  TempPrintFile tempFile{};
  OutputChannel* channel = nullptr;
  std::size_t taken = 0;
};

// `width` x `height` blue-green-red pixels that differ from pixel to pixel.
inline Pixels BgrPattern(DWORD width, DWORD height, BYTE seed) {
  Pixels pixels(static_cast<std::size_t>(width) * height * 3);
  // The value wraps at 256. The term i / 97 adds a slow drift: 256 bytes further on, i * 7 is back
  // at the same value, but the drift has grown by 2 or 3, so the pattern does not simply repeat.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(seed + i * 7 + i / 97);
  return pixels;
}

// The same pixels red first.
inline Pixels RedFirst(Pixels pixels) {
  // The vector is taken by value, so the caller's pixels keep their order. The bound i + 2 leaves
  // an incomplete pixel at the end as it is.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

}  // namespace image_world
