// Image rows into ReadImage blocks, raw or compressed.
#include "raster/image_blocks.h"

#include <cstring>

#include "device_record.h"
#include "pclxl/xl_codes.h"
#include "pclxl/xl_operators.h"
#include "raster/delta_row.h"
#include "raster/rle.h"

namespace {

constexpr DWORD kRowAlignment = 4;
constexpr BYTE kZeroPadding[kRowAlignment] = {};

// The CompressMode of a block sent with a row method.
BYTE CompressModeOf(SHORT method) {
  switch (method) {
    case RAS_ROWS_RLE:
      return XL_COMPRESS_RLE;
    case RAS_ROWS_DELTA:
      return XL_COMPRESS_DELTA_ROW;
    default:
      return XL_COMPRESS_NONE;
  }
}

// Room for one block's compressed rows. RLE stays within 1.5 times the padded
// rows (rle.cpp); a delta row within its raw length plus one command byte per
// 8 bytes and its 2-byte length, which 3 bytes a row and 1.2 times the raw
// bytes cover.
DWORD CompressedCapacity(SHORT method, DWORD rawCapacity, DWORD rows) {
  if (method == RAS_ROWS_RLE) {
    return rawCapacity + rawCapacity / 2;
  }
  return 3 * rows + rawCapacity + (rawCapacity + 4) / 5;
}

void ReleaseBuffers(ImageBlock* block, BYTE* seed) {
  if (block->raw != nullptr) {
    GlobalFree(block->raw);
    block->raw = nullptr;
  }
  if (block->compressed != nullptr) {
    GlobalFree(block->compressed);
    block->compressed = nullptr;
  }
  if (seed != nullptr) {
    GlobalFree(seed);
  }
}

}  // namespace

BYTE* RAS_AppendRow(BYTE* destination, const BYTE* row, DWORD length, const BYTE* padding, DWORD padLength) {
  std::memcpy(destination, row, length);
  std::memcpy(destination + length, padding, padLength);
  return destination + length + padLength;
}

BYTE* RAS_AppendRleRow(BYTE* destination, const BYTE* row, DWORD length, const BYTE* padRle, DWORD padRleSize,
                       DWORD* total) {
  const DWORD produced = RAS_CompressRle(destination, row, length);
  std::memcpy(destination + produced, padRle, padRleSize);
  *total += produced + padRleSize;
  return destination + produced + padRleSize;
}

BYTE* RAS_AppendDeltaRow(BYTE* destination, const BYTE* row, BYTE* seed, DWORD length, DWORD* total) {
  const DWORD produced = RAS_CompressDeltaRow(destination, row, seed, length);
  std::memcpy(seed, row, length);
  *total += produced;
  return destination + produced;
}

INT RAS_WriteImageBlocks(DeviceRecord* pdev, DWORD rowLength, DWORD rowCount, ImageBlock* block,
                         const BYTE* pixels) {
  if (pdev == nullptr || block == nullptr) {
    return 0;
  }
  block->raw = nullptr;
  block->compressed = nullptr;
  if (rowCount == 0) {
    return 1;
  }
  // Start lines and block heights are 16-bit; a row longer than a block
  // cannot be sent in one.
  if (pixels == nullptr || rowLength == 0 || rowLength > RAS_BLOCK_BYTES || rowCount > 0xFFFF) {
    return 0;
  }
  const DWORD padLength = (kRowAlignment - rowLength % kRowAlignment) % kRowAlignment;
  const DWORD padded = rowLength + padLength;
  const ULONGLONG imageBytes = static_cast<ULONGLONG>(padded) * rowCount;
  const DWORD rowsPerBlock = imageBytes <= RAS_BLOCK_BYTES ? rowCount : RAS_BLOCK_BYTES / padded;
  const DWORD rawCapacity = rowsPerBlock * padded;

  block->paddedRowLength = padded;
  block->padLength = static_cast<WORD>(padLength);
  block->padRleSize = 0;
  block->raw = static_cast<BYTE*>(GlobalAlloc(GPTR, rawCapacity));
  if (block->raw == nullptr) {
    return 0;
  }

  SHORT method = block->method;
  if (method != RAS_ROWS_RLE && method != RAS_ROWS_DELTA) {
    method = RAS_ROWS_NONE;
  }
  if (method == RAS_ROWS_DELTA && padded > RAS_DELTA_ROW_MAX_LENGTH) {
    method = RAS_ROWS_NONE;
  }
  BYTE* seed = nullptr;
  if (method != RAS_ROWS_NONE) {
    block->compressed =
        static_cast<BYTE*>(GlobalAlloc(GPTR, CompressedCapacity(method, rawCapacity, rowsPerBlock)));
    if (method == RAS_ROWS_DELTA && block->compressed != nullptr) {
      seed = static_cast<BYTE*>(GlobalAlloc(GPTR, padded));  // zero-filled: the first seed row
    }
    if (block->compressed == nullptr || (method == RAS_ROWS_DELTA && seed == nullptr)) {
      // Without memory to compress, the image still goes out, raw.
      if (block->compressed != nullptr) {
        GlobalFree(block->compressed);
        block->compressed = nullptr;
      }
      method = RAS_ROWS_NONE;
    }
  }
  BYTE padRle[kRowAlignment] = {};
  if (method == RAS_ROWS_RLE) {
    block->padRleSize = static_cast<WORD>(RAS_CompressRle(padRle, kZeroPadding, padLength));
  }

  INT result = 1;
  const BYTE* source = pixels;
  for (DWORD start = 0; start < rowCount; start += rowsPerBlock) {
    const bool first = start == 0;
    const DWORD height = rowCount - start < rowsPerBlock ? rowCount - start : rowsPerBlock;
    block->startLine = static_cast<WORD>(start);
    block->height = static_cast<WORD>(height);
    block->rawBytes = height * padded;
    block->compressedBytes = 0;

    // Later RLE blocks are never sent raw, so they need no raw copy.
    const bool needRaw = first || method != RAS_ROWS_RLE;
    BYTE* raw = block->raw;
    BYTE* packed = block->compressed;
    for (DWORD row = 0; row < height; ++row, source += rowLength) {
      BYTE* const rawRow = raw;
      if (needRaw) {
        raw = RAS_AppendRow(raw, source, rowLength, kZeroPadding, padLength);
      }
      if (method == RAS_ROWS_RLE) {
        packed =
            RAS_AppendRleRow(packed, source, rowLength, padRle, block->padRleSize, &block->compressedBytes);
      } else if (method == RAS_ROWS_DELTA) {
        packed = RAS_AppendDeltaRow(packed, rawRow, seed, padded, &block->compressedBytes);
      }
    }
    if (first && method != RAS_ROWS_NONE && block->compressedBytes >= block->rawBytes) {
      method = RAS_ROWS_NONE;  // compression does not pay for this image
    }

    const bool compressed = method != RAS_ROWS_NONE;
    const DWORD bytes = compressed ? block->compressedBytes : block->rawBytes;
    if (XL_ReadImage(pdev, block->startLine, block->height, CompressModeOf(method), kRowAlignment, bytes) !=
            0 ||
        XL_WriteImageData(pdev, bytes, compressed ? block->compressed : block->raw) != 0) {
      result = 0;
      break;
    }
  }
  block->method = method;
  ReleaseBuffers(block, seed);
  return result;
}
