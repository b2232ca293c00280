// Sending an image whose pixels are final: the turn for rotated pages, the
// JPEG band, and the block way with its palette or colour space.
#include <cstring>

#include "device_record.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_operators.h"
#include "raster/image_blocks.h"
#include "raster/image_description.h"
#include "raster/image_rotation.h"
#include "raster/image_write.h"
#include "raster/red_blue_swap.h"
#if KEST_WITH_JPEG
#include "raster/jpeg_band.h"
#endif

namespace {

// Images of at most this many pixels a side are cheaper to send unturned.
constexpr DWORD kRotateMinSide = 64;

// PCL XL values of an image.
constexpr BYTE kMapDirect = 0;
constexpr BYTE kMapIndexed = 1;
constexpr BYTE kDepth8 = 2;
constexpr BYTE kPaletteDepth8 = 2;
constexpr BYTE kJpegCompressMode = 2;
constexpr WORD kJpegPadMultiple = 3;
constexpr SHORT kRotateOn = 90;
constexpr SHORT kRotateBack = 270;

DWORD JobCompressionMode(const ImageDescription* image) {
  return image->tempFile != nullptr ? image->tempFile->compressionMode : OUT_COMPRESS_NONE;
}

BYTE DepthCodeOf(DWORD bits) {
  // The depth counts bits per colour component, so 24-bit RGB pixels are also sent as depth 8.
  return bits == 1 ? 0 : bits == 4 ? 1 : kDepth8;
}

bool HasPalette(const ImageDescription* image) {
  return image->format == RAS_FORMAT_GRAY_PALETTE || image->format == RAS_FORMAT_COLOR_PALETTE;
}

POINTL CursorOf(const ImageDescription* image) {
  return POINTL{static_cast<LONG>(image->destX), static_cast<LONG>(image->destY)};
}

WORD DestExtent(LONG extent) {
  return static_cast<WORD>(extent < 0 ? -extent : extent);
}

// The colour space, or the palette with it (red first for RGB entries).
INT WriteColorSpace(DeviceRecord* pdev, const ImageDescription* image, BYTE colorSpace) {
  if (!HasPalette(image)) {
    return XL_SetColorSpace(pdev, colorSpace);
  }
  BYTE palette[RAS_PALETTE_BYTES];
  // A length beyond the local array counts as 0, which keeps the copy within bounds.
  const WORD length = image->paletteBytes <= RAS_PALETTE_BYTES ? image->paletteBytes : 0;
  std::memcpy(palette, image->palette, length);
  if (colorSpace == RAS_SPACE_RGB) {
    // The swap works on the local copy, so the description keeps its blue-first palette. A length
    // of 6 is two entries.
    RAS_SwapRedBlue(palette, length / 3, 1);
  }
  return XL_SetColorSpacePalette(pdev, colorSpace, kPaletteDepth8, length, palette);
}

}  // namespace

// The result 1 covers both a sent band and a declined one; the caller tells them apart by the
// compression code. Every refusal comes before the first write, so the block way can still start
// from a clean stream position.
INT RAS_WriteImageJpeg([[maybe_unused]] DeviceRecord* pdev, [[maybe_unused]] ImageDescription* image,
                       [[maybe_unused]] ImageBlock* block, [[maybe_unused]] const BYTE* pixels) {
#if KEST_WITH_JPEG
  if (pdev == nullptr || image == nullptr || block == nullptr || pixels == nullptr || image->width == 0 ||
      image->height == 0) {
    return 1;
  }
  const bool rgb = image->format == RAS_FORMAT_RGB;
  // Gray palettes of 1- or 4-bit indices are packed: they go the block way.
  if (image->format == RAS_FORMAT_GRAY_PALETTE && image->bitsPerPixel != 8) {
    return 1;
  }
  const size_t bytes = static_cast<size_t>(image->width) * image->height * (rgb ? 3 : 1);
  // The raw size field holds 32 bits. A larger count is clamped here and then refused by the test
  // below.
  block->rawBytes = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
  if (bytes > 0xFFFFFFFFu || RAS_ChooseCompression(image, block, nullptr) != RAS_CHOOSE_JPEG) {
    return 1;
  }
  BYTE* band = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, bytes));
  if (band == nullptr) {
    return 1;  // the block way needs no copy
  }
  // The changes for JPEG are made on a copy, so after a refusal the original description still
  // fits the block way.
  ImageDescription jpeg;
  std::memcpy(&jpeg, image, sizeof jpeg);
  if (image->format == RAS_FORMAT_GRAY_PALETTE) {
    // Direct gray: each index looked up in the one-byte gray palette.
    BYTE lookup[256] = {};
    // Indices beyond the palette keep the value 0. With the palette bytes 0 and 255, index 1
    // becomes 255 and index 5 becomes 0.
    std::memcpy(lookup, image->palette, image->paletteBytes < 256 ? image->paletteBytes : 256);
    for (size_t i = 0; i < bytes; ++i) band[i] = lookup[pixels[i]];
    jpeg.format = RAS_FORMAT_GRAY;
    jpeg.paletteEntries = 0;
    jpeg.paletteBytes = 0;
  } else {
    std::memcpy(band, pixels, bytes);
  }
  // The field holds the raw size going in. After the compression it is used as the length of the
  // data in the band.
  jpeg.totalBytes = static_cast<DWORD>(bytes);
  const INT compressed = RAS_CompressImageJpeg(&jpeg, band);
  if (compressed != RAS_JPEG_DONE || HasPalette(&jpeg)) {
    GlobalFree(band);
    return 1;
  }
  const BYTE space = rgb ? RAS_SPACE_RGB : RAS_SPACE_GRAY;
  INT result = 0;
  // From here operators reach the output, so a failure answers 0 and the block way is not tried
  // after it.
  if (XL_SetCursor(pdev, CursorOf(image)) == 0 && XL_SetColorSpace(pdev, space) == 0 &&
      XL_BeginImage(pdev, kMapDirect, kDepth8, image->width, image->height, DestExtent(image->destWidth),
                    DestExtent(image->destHeight)) == 0 &&
      XL_ReadImage(pdev, 0, image->height, kJpegCompressMode, kJpegPadMultiple, jpeg.totalBytes) == 0 &&
      XL_WriteImageData(pdev, jpeg.totalBytes, band) == 0) {
    image->compression = RAS_CODE_JPEG;
    result = 1;
  }
  GlobalFree(band);
  return result;
#else
  return 1;
#endif
}

INT RAS_SendImage(DeviceRecord* pdev, ImageDescription* image, BYTE* pixels, BYTE colorSpace, DWORD bits,
                  BOOL tryJpeg, LONG cursorHeight) {
  if (pdev == nullptr || image == nullptr || pixels == nullptr) {
    return 0;
  }
  ImageDescription sent;
  // The turn and the compression code change this copy. The caller's description receives only the
  // final compression code.
  std::memcpy(&sent, image, sizeof sent);
  BYTE* rows = pixels;

  bool turned = false;
  // Both sides must exceed 64: an image of 64 by 500 pixels goes out unturned.
  if (pdev->jobState.paperMismatch != 0 && sent.width > kRotateMinSide && sent.height > kRotateMinSide) {
    const size_t stride = (static_cast<size_t>(bits) * sent.width + 7) / 8;
    BYTE* turnedRows = nullptr;
    // An alignment of 1 leaves the turned rows unpadded, matching the row length computed for the
    // blocks. A refusal, for example at 1 or 4 bits, leaves the copy as it was and the image is
    // sent unturned.
    if (RAS_RotateImage90(pdev->rotateBuffer, sent.width, sent.height, stride, bits, pixels, 1, &turnedRows) ==
        RAS_ROTATE_DONE) {
      turned = true;
      rows = turnedRows;
      const LONG left = static_cast<LONG>(image->destX);
      const LONG top = static_cast<LONG>(image->destY);
      // The swapped values are read from the caller's description, because the copy is being
      // overwritten line by line.
      sent.width = image->height;
      sent.height = image->width;
      sent.destWidth = image->destHeight;
      sent.destHeight = image->destWidth;
      // The cursor is given in the turned page's coordinates. With left 50, top 100 and a cursor
      // height of 200, it becomes x -300 and y 50.
      sent.destX = static_cast<FLOAT>(-(top + cursorHeight));
      sent.destY = static_cast<FLOAT>(left);
      if (XL_SetPageRotation(pdev, kRotateOn) != 0) {
        return 0;
      }
    }
  }

  INT result = 1;
  ImageBlock block{};
  if (tryJpeg && JobCompressionMode(&sent) == OUT_COMPRESS_JPEG) {
    result = RAS_WriteImageJpeg(pdev, &sent, &block, rows);
  }
  // A result of 1 without the JPEG code means that nothing was written yet, so the image goes out
  // in blocks.
  if (result == 1 && sent.compression != RAS_CODE_JPEG) {
    const bool palette = HasPalette(&sent);
    if (XL_SetCursor(pdev, CursorOf(&sent)) != 0 || WriteColorSpace(pdev, &sent, colorSpace) != 0) {
      result = 0;
    } else {
      const DWORD rowLength = static_cast<DWORD>((static_cast<size_t>(bits) * sent.width + 7) / 8);
      // The swap has to follow the JPEG attempt, which takes its pixels blue first. It changes the
      // rows in place: the rotation buffer after a turn, otherwise the caller's pixels.
      if (!palette && colorSpace == RAS_SPACE_RGB) {
        RAS_SwapRedBlue(rows, sent.width, sent.height);
      }
      // The JPEG attempt may have left its raw size in the block, so it starts again from zero.
      block = ImageBlock{};
      block.destX = static_cast<LONG>(sent.destX);
      block.destY = static_cast<LONG>(sent.destY);
      block.ownPalette = palette ? 1 : 0;
      block.colorSpace = colorSpace;
      block.colorDepth = DepthCodeOf(bits);
      // Row compression uses run lengths for gray and delta rows for RGB, colour palettes
      // included. Other job modes send the rows uncompressed.
      block.method = JobCompressionMode(&sent) == OUT_COMPRESS_ROWS
                         ? (colorSpace == RAS_SPACE_GRAY ? RAS_ROWS_RLE : RAS_ROWS_DELTA)
                         : RAS_ROWS_NONE;
      if (XL_BeginImage(pdev, palette ? kMapIndexed : kMapDirect, block.colorDepth, sent.width, sent.height,
                        DestExtent(sent.destWidth), DestExtent(sent.destHeight)) != 0 ||
          RAS_WriteImageBlocks(pdev, rowLength, sent.height, &block, rows) != 1) {
        result = 0;
      }
    }
  }
  // Both ways leave the image open, so it is ended here once. The 270 degrees added to the earlier
  // 90 complete a full circle and restore the page's orientation.
  if (result == 1) {
    image->compression = sent.compression;
    if (XL_EndImage(pdev) != 0 || (turned && XL_SetPageRotation(pdev, kRotateBack) != 0)) {
      result = 0;
    }
  }
  return result;
}
