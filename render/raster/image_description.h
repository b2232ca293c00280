// What the image code keeps about one image between taking its pixels and
// writing it (a queued image keeps it with its pixels), and the pixel format
// codes shared with the raster compression.
#pragma once

#include <windows.h>

struct TempPrintFile;

// Pixel formats of an image's kept pixels.
enum : BYTE {
  RAS_FORMAT_GRAY = 3,           // direct 8-bit gray
  RAS_FORMAT_RGB = 4,            // direct 24-bit, blue, green, red per pixel
  RAS_FORMAT_JPEG = 5,           // JPEG-compressed data
  RAS_FORMAT_GRAY_PALETTE = 10,  // 8-bit indexed with a gray palette
  RAS_FORMAT_COLOR_PALETTE = 11  // 8-bit indexed with a colour palette
};

// Where an image's pixels come from.
enum : BYTE {
  RAS_KIND_NO_SOURCE = 1,
  RAS_KIND_SOURCE_BITMAP = 2,
};

// Compression codes of an image.
enum : BYTE {
  RAS_CODE_NONE = 1,
  RAS_CODE_JPEG = 4,  // the image went out as JPEG
};

constexpr DWORD RAS_PALETTE_BYTES = 256 * 3;

struct ImageDescription {
  FLOAT destX;  // top-left corner on the device
  FLOAT destY;
  FLOAT matrix[6];  // image to destination: scale x, 0, 0, scale y, 0, 0
  WORD width;       // pixels
  WORD height;      // rows; the whole image is one band when it goes out as JPEG
  BYTE kind;        // RAS_KIND_*
  BYTE format;      // RAS_FORMAT_*
  BYTE paletteDepth;
  WORD paletteEntries;
  WORD paletteBytes;
  BYTE palette[RAS_PALETTE_BYTES];
  BYTE bitsPerPixel;  // at most 8 for indexed pixels, else 8 per component
  BYTE compression;   // RAS_CODE_*
  DWORD totalBytes;   // of the kept pixels (of the JPEG data once compressed)
  LONG destWidth;     // device units
  LONG destHeight;
  TempPrintFile*
      tempFile;  // the job's image file: JPEG spools through it; it holds the job's compression mode
};
