// JPEG for photographic bands: whether a band may go out as JPEG, and the
// compressor that runs libjpeg into the job's temporary print file and reads
// the result back over the band's raw rows.
//
// The compressor exists only where libjpeg does (KEST_WITH_JPEG, always on
// Linux); without it RAS_ChooseCompression never answers JPEG.
#pragma once

#include <windows.h>

struct ImageBlock;
struct ImageDescription;
struct TempPrintFile;

// Answers of RAS_ChooseCompression.
enum : INT {
  RAS_CHOOSE_UNCOMPRESSED = 1,
  RAS_CHOOSE_JPEG = 4,
};

// Answers of the JPEG band compressor.
enum : INT {
  RAS_JPEG_DONE = 0,
  RAS_JPEG_NOT_SMALLER = 3,   // the caller keeps its raw rows
  RAS_JPEG_NO_TEMP_FILE = 5,  // the temporary print file could not be made or positioned
  RAS_JPEG_BAD_ARGUMENT = 16,
  RAS_JPEG_FAILED = 0x1005,  // libjpeg failed or the read-back fell short; the rows are untouched
};

// The smallest band worth a JPEG: below it the tables alone outweigh the gain.
constexpr DWORD RAS_JPEG_MIN_BYTES = 1024;

// RAS_CHOOSE_JPEG when the job asks for JPEG (compression mode 4 of the
// description's temporary file), the image comes from a source bitmap, the
// block (read) holds at least RAS_JPEG_MIN_BYTES raw bytes and the pixels are
// direct RGB, direct gray or gray-palette indices; else RAS_CHOOSE_UNCOMPRESSED.
// The answer is also stored in `method` (written, may be null).
INT RAS_ChooseCompression(const ImageDescription* image, const ImageBlock* block, INT* method);

#if KEST_WITH_JPEG
// Compresses `height` rows of `width` pixels at `pixels` (read; replaced by
// the JPEG data on RAS_JPEG_DONE) as one baseline JPEG at quality 83: 24-bit
// blue-green-red pixels for RAS_FORMAT_RGB, one gray byte a pixel for the gray
// formats. `byteLength` (read and written) gives the raw size and becomes the
// JPEG size; `format` (read and written) becomes RAS_FORMAT_JPEG and
// `compression` (written) RAS_CODE_JPEG. The JPEG is kept only when it is
// smaller than the raw rows. Answers RAS_JPEG_*.
INT RAS_CompressJpegBand(TempPrintFile* file, BYTE* format, DWORD width, DWORD height, BYTE* compression,
                         DWORD* byteLength, BYTE* pixels);

// RAS_CompressJpegBand over the whole image of `image` (read and written):
// its temporary file, format, width, height as the band height, compression
// code and total bytes.
INT RAS_CompressImageJpeg(ImageDescription* image, BYTE* pixels);
#endif
