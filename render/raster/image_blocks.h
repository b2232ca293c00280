// An image's rows as ReadImage blocks: rows padded to 4 bytes, at most
// RAS_BLOCK_BYTES raw bytes a block, each block sent raw or compressed with
// RLE or delta row.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Raw bytes of one block at most: an image of any size streams through
// buffers of this bound.
constexpr DWORD RAS_BLOCK_BYTES = 350000;

// Row compression methods of an image.
enum : SHORT {
  RAS_ROWS_NONE = 0,
  RAS_ROWS_DELTA = 1,
  RAS_ROWS_RLE = 2,
};

// The state of one image's blocks while they are written. The caller fills
// the destination, the colour fields and the method; RAS_WriteImageBlocks
// fills the rest and leaves the method it used in the end.
struct ImageBlock {
  LONG destX;
  LONG destY;
  BYTE ownPalette;
  BYTE colorSpace;
  BYTE colorDepth;
  SHORT method;  // RAS_ROWS_*
  WORD startLine;
  WORD height;
  DWORD paddedRowLength;
  DWORD rawBytes;         // of the current block
  DWORD compressedBytes;  // of the current block
  WORD padLength;
  WORD padRleSize;   // RLE of one row's padding, compressed once per image
  BYTE* raw;         // the block's padded rows, while the image is written
  BYTE* compressed;  // the block's compressed rows, while the image is written
};

// Copies `length` bytes of `row` (read) and `padLength` bytes of `padding`
// (read) to `destination` (written); answers the byte after them.
BYTE* RAS_AppendRow(BYTE* destination, const BYTE* row, DWORD length, const BYTE* padding, DWORD padLength);

// Writes the RLE of `length` bytes of `row` (read) followed by the already
// compressed padding (`padRleSize` bytes at `padRle`, read) to `destination`
// (written), adds the bytes produced to `total` (read and written) and answers
// the byte after them.
BYTE* RAS_AppendRleRow(BYTE* destination, const BYTE* row, DWORD length, const BYTE* padRle, DWORD padRleSize,
                       DWORD* total);

// Writes the delta-row form of `length` bytes of `row` (read) against `seed`
// (read, then overwritten with the row) to `destination` (written), adds the
// bytes produced to `total` (read and written) and answers the byte after them.
BYTE* RAS_AppendDeltaRow(BYTE* destination, const BYTE* row, BYTE* seed, DWORD length, DWORD* total);

// Writes `rowCount` rows of `rowLength` bytes, back to back at `pixels`
// (read), as ReadImage blocks of the image begun by the caller, compressed by
// `block->method` (read; written back as the method used). Compression is
// kept only when it makes the first block smaller, and delta row only for
// rows whose commands fit their 16-bit length. 1 when every row was written,
// 0 for bad arguments, no memory for the raw block, or a failed write.
INT RAS_WriteImageBlocks(DeviceRecord* pdev, DWORD rowLength, DWORD rowCount, ImageBlock* block,
                         const BYTE* pixels);
