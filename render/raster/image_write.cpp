// An engine bitmap written as a PCL XL image: its pixels taken, detected for
// page colour, queued for an enhancement run or converted and sent; and
// two-colour sources sent as 1-bit masks.
#include "raster/image_write.h"

#include <cstring>

#include "color/color_convert.h"
#include "color/color_detect.h"
#include "device_record.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_operators.h"
#include "raster/downscale.h"
#include "raster/image_blocks.h"
#include "raster/image_description.h"
#include "raster/image_queue.h"
#include "raster/pixel_fetch.h"

namespace {

constexpr ULONG kWhiteColor = 0xFFFFFF;
constexpr DWORD kTwoColorClass = 2;
constexpr BYTE kMaskPaletteDepth = 2;
constexpr BYTE kMaskMapping = 1;
constexpr BYTE kMaskDepth = 0;

// A destination rectangle made top-left to bottom-right, and how it was
// flipped.
struct Placement {
  RECTL rect;
  DWORD flip;
};

// The edges are put in order and the mirroring is kept apart as flags, which the pixel fetch
// applies. A rectangle from left 300 to right 100 becomes 100 to 300 with RAS_FLIP_X.
Placement PlacementOf(const RECTL& destination) {
  Placement p{destination, 0};
  if (destination.right < destination.left) {
    p.rect.left = destination.right;
    p.rect.right = destination.left;
    p.flip |= RAS_FLIP_X;
  }
  if (destination.bottom < destination.top) {
    p.rect.top = destination.bottom;
    p.rect.bottom = destination.top;
    p.flip |= RAS_FLIP_Y;
  }
  return p;
}

// The translation's table as an indexed source's palette: the first three
// bytes of each entry (blue first), at most one entry an index. The entry
// count.
DWORD TranslationPalette(XLATEOBJ* xlate, DWORD bits, BYTE* palette) {
  // Four bits allow 16 indices; a table of 10 entries reduces the count to 10. Without a table the
  // count stays 16 and each colour is asked of the engine.
  DWORD entries = 1u << bits;
  const ULONG* table = xlate->pulXlate;
  if (table != nullptr && xlate->cEntries != 0 && xlate->cEntries < entries) {
    entries = xlate->cEntries;
  }
  for (DWORD i = 0; i < entries; ++i) {
    const ULONG color = table != nullptr && i < xlate->cEntries ? table[i] : XLATEOBJ_iXlate(xlate, i);
    palette[i * 3] = static_cast<BYTE>(color);
    palette[i * 3 + 1] = static_cast<BYTE>(color >> 8);
    palette[i * 3 + 2] = static_cast<BYTE>(color >> 16);
  }
  return entries;
}

bool PaletteIsBlackWhite(const BYTE* palette, DWORD entries) {
  for (DWORD i = 0; i < entries * 3; ++i) {
    if (palette[i] != 0 && palette[i] != 0xFF) return false;
    // The index i - i % 3 is the first byte of the entry that holds byte i: for byte 4 it is byte
    // 3. An entry passes only when its three bytes are all 0 or all 0xFF.
    if (palette[i - i % 3] != palette[i]) return false;
  }
  return true;
}

// Locked fetched pixels, released in every case.
struct FetchedPixels {
  HGLOBAL memory = nullptr;
  BYTE* pixels = nullptr;
  ~FetchedPixels() { Release(); }
  // The block is unlocked only if a pixel pointer was obtained, then freed. Clearing both members
  // makes a second call harmless. After a successful RAS_QueueImage both are already null, so the
  // destructor leaves the queue's memory alone.
  void Release() {
    if (memory != nullptr) {
      if (pixels != nullptr) GlobalUnlock(memory);
      GlobalFree(memory);
    }
    memory = nullptr;
    pixels = nullptr;
  }
};

DWORD RowCompressionOf(const DeviceRecord* pdev) {
  return pdev->imageTempFile != nullptr ? pdev->imageTempFile->compressionMode : OUT_COMPRESS_NONE;
}

}  // namespace

INT RAS_WriteImage(DeviceRecord* pdev, SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint,
                   const RECTL* destination, XLATEOBJ* xlate, const FLOAT* matrix, CLIPOBJ* clip,
                   DownscaleHolder* downscale, BOOL plainCopy) {
  if (source == nullptr) {
    return 1;
  }
  if (pdev == nullptr || size == nullptr || sourcePoint == nullptr || destination == nullptr) {
    return 0;
  }
  const DWORD bits = RAS_BitsOfFormat(source->iBitmapFormat);
  const bool indexed = bits != 0 && bits <= 8;
  // Indexed pixels have no colours without a translation, since their palette is built from it.
  if (bits == 0 || (indexed && xlate == nullptr)) {
    return 0;
  }
  const Placement place = PlacementOf(*destination);
  const SIZEL fetched = RAS_FetchedSize(bits, size, downscale, RAS_FETCH_COLOR);
  // Width and height are stored as 16-bit values below, so a larger size is refused before the
  // casts. The test uses the fetched size, which the downscale may have changed.
  if (fetched.cx > 0xFFFF || fetched.cy > 0xFFFF) {
    return 0;
  }
  const WORD width = static_cast<WORD>(fetched.cx);
  const WORD height = static_cast<WORD>(fetched.cy);

  // Palette images stay out of the queue, because RAS_WriteQueuedImages treats each entry as three
  // bytes a pixel.
  bool queueing = CLR_GetImageMode(pdev->colorObject) == CLR_IMAGE_MODE_QUEUED && !indexed;
  FetchedPixels taken;
  taken.pixels = RAS_FetchPixels(source, size, sourcePoint, xlate, RAS_FETCH_COLOR, &taken.memory, downscale,
                                 place.flip);
  if (taken.pixels == nullptr && queueing) {
    // The queue's memory may be what is missing: send it and try once more.
    RAS_FlushImageQueue(pdev, 0);
    // After the flush this image is no longer queued; it is converted and sent at once.
    queueing = false;
    taken.pixels = RAS_FetchPixels(source, size, sourcePoint, xlate, RAS_FETCH_COLOR, &taken.memory, downscale,
                                   place.flip);
  }
  if (taken.pixels == nullptr) {
    return 0;
  }

  ImageDescription image;
  // Zeroing also covers the matrix. When none is passed, its y scale of 0 makes the flush fall
  // back on the destination height.
  std::memset(&image, 0, sizeof image);
  image.destX = static_cast<FLOAT>(place.rect.left);
  image.destY = static_cast<FLOAT>(place.rect.top);
  if (matrix != nullptr) {
    std::memcpy(image.matrix, matrix, sizeof image.matrix);
  }
  image.width = width;
  image.height = height;
  image.kind = RAS_KIND_SOURCE_BITMAP;
  image.format = indexed ? RAS_FORMAT_COLOR_PALETTE : RAS_FORMAT_RGB;
  image.paletteDepth = 2;
  image.bitsPerPixel = static_cast<BYTE>(indexed ? bits : 8);
  image.compression = RAS_CODE_NONE;
  // The ordered rectangle makes both extents zero or positive, whichever way the image was
  // flipped.
  image.destWidth = place.rect.right - place.rect.left;
  image.destHeight = place.rect.bottom - place.rect.top;
  image.tempFile = pdev->imageTempFile;
  const DWORD keptBits = indexed ? bits : 24;
  // Each row is rounded up to whole bytes. Ten pixels of 1 bit take 2 bytes a row, ten RGB pixels
  // take 30, so five rows make 10 and 150 bytes.
  const size_t totalBytes = (static_cast<size_t>(keptBits) * width + 7) / 8 * height;
  image.totalBytes = static_cast<DWORD>(totalBytes);
  BYTE sourcePalette[RAS_PALETTE_BYTES] = {};
  DWORD entries = 0;
  if (indexed) {
    entries = TranslationPalette(xlate, bits, sourcePalette);
    image.paletteEntries = static_cast<WORD>(entries);
  }

  const INT type = indexed ? CLR_IMAGE_INDEXED : CLR_IMAGE_DIRECT;
  // Detection comes before the queue branch, so queued images count for the page colour too, and
  // it sees the pixels as they were before conversion.
  if (CLR_DetectImageColor(static_cast<INT*>(pdev->colorDetect), &pdev->jobState.colorCollector, pdev,
                           taken.pixels, width, height, indexed ? sourcePalette : nullptr, entries, type,
                           keptBits) != 0) {
    return 0;
  }

  if (queueing) {
    // The ordered rectangle is handed over, since the flip is already in the pixels. On success
    // the queue owns them.
    const INT queued = RAS_QueueImage(static_cast<ImageQueue*>(pdev->imageQueue), clip, &place.rect, &image,
                                      &taken.pixels, &taken.memory);
    if (queued == 0) {
      return 1;
    }
    // Only -2 leads to sending the image directly; any other refusal fails the call.
    if (queued != -2) {
      return 0;
    }
    // No entry to be had: send what waits, then this image at once.
    if (RAS_FlushImageQueue(pdev, 0) != 0) {
      return 0;
    }
  }

  // This flag is set only for a palette of pure black and white entries, and not for plain copies.
  const INT paletteGray = indexed && !plainCopy && PaletteIsBlackWhite(sourcePalette, entries) ? 1 : 0;
  // Source and target are the same buffer, so the pixels are converted in place. Palettes are
  // converted from the local array into the description.
  const INT converted = CLR_ConvertImage(pdev->colorObject, taken.pixels, taken.pixels, width, height,
                                         indexed ? sourcePalette : nullptr, indexed ? image.palette : nullptr,
                                         entries, type, keptBits, paletteGray);
  BYTE colorSpace;
  DWORD sendBits = keptBits;
  if (converted == CLR_RESULT_GRAY) {
    colorSpace = RAS_SPACE_GRAY;
    if (indexed) {
      image.format = RAS_FORMAT_GRAY_PALETTE;
      // A gray palette has one byte an entry and a colour palette three: 16 entries take 16 or 48
      // bytes. For direct colour the entry count is 0, so the palette length is 0 too.
      image.paletteBytes = static_cast<WORD>(entries);
    } else {
      image.format = RAS_FORMAT_GRAY;
      // Gray pixels shrink from three bytes to one, so the depth for sending and the total size
      // must follow the conversion.
      sendBits = 8;
      image.totalBytes = static_cast<DWORD>(static_cast<size_t>(width) * height);
    }
  } else if (converted == CLR_RESULT_COLOR) {
    colorSpace = RAS_SPACE_RGB;
    image.paletteBytes = static_cast<WORD>(entries * 3);
  } else {
    return 0;
  }
  // Only plain copies may try JPEG. The cursor height is the destination height before any turn.
  return RAS_SendImage(pdev, &image, taken.pixels, colorSpace, sendBits, plainCopy, image.destHeight);
}

INT RAS_WriteMaskImage(DeviceRecord* pdev, SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint,
                       const RECTL* destination, XLATEOBJ* xlate, DownscaleHolder* downscale) {
  if (pdev == nullptr || source == nullptr || size == nullptr || sourcePoint == nullptr || destination == nullptr ||
      size->cx > 0xFFFF || size->cy > 0xFFFF) {
    return 0;
  }
  const DWORD bits = RAS_BitsOfFormat(source->iBitmapFormat);
  // By default index 0 is black and index 1 white. Only a 1-bit source replaces this, by its own
  // two translated colours.
  BYTE palette[6] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
  if (bits == 1) {
    for (DWORD i = 0; i < 2; ++i) {
      const ULONG color = xlate != nullptr ? XLATEOBJ_iXlate(xlate, i) & kWhiteColor : (i == 0 ? 0 : kWhiteColor);
      // Only exact white gives 0xFF bytes; every other colour becomes black. A translation that
      // swaps the two colours therefore swaps the palette, not the pixels.
      std::memset(palette + i * 3, color == kWhiteColor ? 0xFF : 0, 3);
    }
  }
  const Placement place = PlacementOf(*destination);
  if (XL_SetColorSpacePalette(pdev, RAS_SPACE_RGB, kMaskPaletteDepth, sizeof palette, palette) != 0) {
    return 0;
  }
  FetchedPixels taken;
  taken.pixels =
      RAS_FetchPixels(source, size, sourcePoint, xlate, RAS_FETCH_MASK, &taken.memory, downscale, place.flip);
  if (taken.pixels == nullptr) {
    return 0;
  }
  const WORD width = static_cast<WORD>(size->cx);
  const WORD height = static_cast<WORD>(size->cy);
  ImageBlock block{};
  block.destX = place.rect.left;
  block.destY = place.rect.top;
  block.ownPalette = 1;
  block.colorSpace = RAS_SPACE_RGB;
  block.colorDepth = kMaskDepth;
  // Mask rows use run lengths when the job compresses rows, even though the palette is RGB.
  block.method = RowCompressionOf(pdev) == OUT_COMPRESS_ROWS ? RAS_ROWS_RLE : RAS_ROWS_NONE;
  const WORD destWidth = static_cast<WORD>(place.rect.right - place.rect.left);
  const WORD destHeight = static_cast<WORD>(place.rect.bottom - place.rect.top);
  // The chain stops at the first failing write, so the image is ended only after all its blocks
  // went out. A row of 10 pixels takes (10 + 7) / 8 = 2 bytes.
  if (XL_SetCursor(pdev, POINTL{place.rect.left, place.rect.top}) != 0 ||
      XL_BeginImage(pdev, kMaskMapping, kMaskDepth, width, height, destWidth, destHeight) != 0 ||
      RAS_WriteImageBlocks(pdev, (static_cast<DWORD>(width) + 7) / 8, height, &block, taken.pixels) != 1 ||
      XL_EndImage(pdev) != 0) {
    return 0;
  }
  return 1;
}

INT RAS_IsTwoColorImage(SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint, XLATEOBJ* xlate,
                        BRUSHOBJ* brush, DWORD blitClass, BYTE rop3) {
  // A solid colour of 0xFFFFFFFF is the engine's mark for a brush that is not solid.
  if (blitClass != kTwoColorClass || (rop3 != 0xB8 && rop3 != 0xE2) || brush == nullptr ||
      brush->iSolidColor == 0xFFFFFFFF || source == nullptr) {
    return 0;
  }
  const DWORD bits = RAS_BitsOfFormat(source->iBitmapFormat);
  if (bits == 0) {
    return 0;
  }
  auto blackOrWhite = [](ULONG color) { return color == 0 || color == kWhiteColor; };
  // One bit has only two possible colours, so the translation of both indices decides and no pixel
  // is read.
  if (bits == 1) {
    if (xlate == nullptr) return 1;  // indices 0 and 1 are black and white
    return blackOrWhite(XLATEOBJ_iXlate(xlate, 0)) && blackOrWhite(XLATEOBJ_iXlate(xlate, 1)) ? 1 : 0;
  }
  // The loops below read the bitmap memory directly, so the requested rectangle is checked against
  // the source first.
  if (RAS_SourceHolds(source, size, sourcePoint) != 1) {
    return 0;
  }
  const INT kind = RAS_TranslationKind(xlate, bits);
  const BYTE* scan0 = static_cast<const BYTE*>(source->pvScan0);
  if ((bits == 24 || bits == 32) && kind != RAS_XLATE_EACH) {
    // Pixels whose bytes are their colour (in either channel order): black
    // or white is three equal bytes of 0 or 0xFF, read straight from the row.
    const size_t step = bits / 8;
    for (LONG y = 0; y < size->cy; ++y) {
      // The row offset is signed because lDelta is negative for bottom-up bitmaps.
      const BYTE* p = scan0 + static_cast<ptrdiff_t>(sourcePoint->y + y) * source->lDelta +
                      static_cast<size_t>(sourcePoint->x) * step;
      for (LONG x = 0; x < size->cx; ++x, p += step) {
        // The fourth byte of a 32-bit pixel is not examined. The first pixel of another colour
        // ends the scan.
        if ((p[0] != 0 && p[0] != 0xFF) || p[1] != p[0] || p[2] != p[0]) return 0;
      }
    }
    return 1;
  }
  for (LONG y = 0; y < size->cy; ++y) {
    const BYTE* row = scan0 + static_cast<ptrdiff_t>(sourcePoint->y + y) * source->lDelta;
    for (LONG x = 0; x < size->cx; ++x) {
      // The remaining formats and per-colour translations need each pixel's translated colour, so
      // they take this slower way.
      if (!blackOrWhite(RAS_PixelColor(row, static_cast<DWORD>(sourcePoint->x + x), xlate, kind, bits))) {
        return 0;
      }
    }
  }
  return 1;
}
