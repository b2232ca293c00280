// The JPEG band compressor: libjpeg writes into the job's temporary print
// file through a destination manager of our own, and the result is read back
// over the band's raw rows when it is smaller. The only file that includes
// libjpeg's headers.
//
// libjpeg reports errors by calling error_exit, which must not return. Ours
// jumps back into RAS_CompressJpegBand, which then destroys the compressor.
// Everything libjpeg and the jump touch lives in one heap block whose pointer
// is set before setjmp and never changed, no object with a destructor lives
// in the frames a jump leaves, and messages are not printed.
#include "raster/jpeg_band.h"

#include <windows.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// windows.h names INT32 already (Windows does so in basetsd.h, whose guard
// libjpeg's configuration header looks for); libjpeg must not name it again.
#if !defined(_BASETSD_H_) && !defined(_BASETSD_H)
#define _BASETSD_H_
#endif
// libjpeg's headers need <cstdio> first, and jerror.h follows jpeglib.h.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "output/temp_print_file.h"
#include "raster/image_description.h"
#include "raster/red_blue_swap.h"

namespace {

constexpr int kQuality = 83;

// How 24-bit rows (blue, green, red) reach libjpeg. libjpeg-turbo reads that
// order itself (JCS_EXT_BGR) and computes the same YCbCr as from the swapped
// row in JCS_RGB, so the JPEG is the same byte for byte; a plain libjpeg gets
// each row swapped into a scratch row.
#ifdef JCS_EXTENSIONS
constexpr J_COLOR_SPACE kRgbInput = JCS_EXT_BGR;
constexpr bool kRgbRowsNeedSwap = false;
#else
constexpr J_COLOR_SPACE kRgbInput = JCS_RGB;
constexpr bool kRgbRowsNeedSwap = true;
#endif
constexpr size_t kOutputBufferBytes = 4096;

struct JpegErrorHandler {
  jpeg_error_mgr manager;  // first: libjpeg sees only this part
  jmp_buf resume;
};

struct JpegBand {
  jpeg_compress_struct compressor;
  JpegErrorHandler error;
};

// The destination manager: libjpeg's 4,096-byte buffer goes to the temporary
// file at `position` each time it fills and once more at the end.
struct TempFileDestination {
  jpeg_destination_mgr manager;  // first: libjpeg sees only this part
  TempPrintFile* file;
  INT position;  // where the next piece goes in the file
  DWORD count;   // bytes written for this image
  JOCTET* buffer;
};

TempFileDestination* DestinationOf(j_compress_ptr compressor) {
  return reinterpret_cast<TempFileDestination*>(compressor->dest);
}

void RAS_JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorHandler*>(info->err)->resume, 1);
}

// libjpeg's messages would go to stderr; a driver has none to show them on.
void RAS_JpegSilentMessage(j_common_ptr) {}

// Writes `length` bytes of the buffer at the destination's position; a seek or
// write that fails raises libjpeg's file-write error.
void WritePiece(j_compress_ptr compressor, TempFileDestination* destination, DWORD length) {
  if (length == 0) {
    return;
  }
  if (OUT_SeekTempFile(destination->file, destination->position) != destination->position ||
      OUT_WriteTempFile(destination->file, destination->buffer, length) != static_cast<INT>(length)) {
    ERREXIT(compressor, JERR_FILE_WRITE);
  }
  destination->position += static_cast<INT>(length);
  destination->count += length;
}

void RAS_JpegInitDestination(j_compress_ptr compressor) {
  TempFileDestination* destination = DestinationOf(compressor);
  destination->buffer = static_cast<JOCTET*>((*compressor->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(compressor), JPOOL_IMAGE, kOutputBufferBytes * sizeof(JOCTET)));
  destination->count = 0;
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = kOutputBufferBytes;
}

boolean RAS_JpegEmptyBuffer(j_compress_ptr compressor) {
  TempFileDestination* destination = DestinationOf(compressor);
  // libjpeg calls this with the buffer full, whatever free_in_buffer says.
  WritePiece(compressor, destination, kOutputBufferBytes);
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = kOutputBufferBytes;
  return TRUE;
}

void RAS_JpegTermDestination(j_compress_ptr compressor) {
  TempFileDestination* destination = DestinationOf(compressor);
  WritePiece(compressor, destination,
             static_cast<DWORD>(kOutputBufferBytes - destination->manager.free_in_buffer));
}

// Points the compressor at `file`, from its start. The manager is allocated
// once per compressor, from the pool that lives as long as the compressor.
void RAS_JpegSetDestination(j_compress_ptr compressor, TempPrintFile* file) {
  if (compressor->dest == nullptr) {
    compressor->dest = static_cast<jpeg_destination_mgr*>((*compressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(compressor), JPOOL_PERMANENT, sizeof(TempFileDestination)));
  }
  TempFileDestination* destination = DestinationOf(compressor);
  destination->manager.init_destination = RAS_JpegInitDestination;
  destination->manager.empty_output_buffer = RAS_JpegEmptyBuffer;
  destination->manager.term_destination = RAS_JpegTermDestination;
  destination->file = file;
  destination->position = 0;
  destination->count = 0;
  destination->buffer = nullptr;
}

// Everything between setjmp and the compressor's destruction. An error inside
// libjpeg does not come back here: it jumps to RAS_CompressJpegBand.
INT CompressBand(JpegBand* band, TempPrintFile* file, BYTE* format, DWORD width, DWORD height,
                 BYTE* compression, DWORD* byteLength, BYTE* pixels) {
  j_compress_ptr compressor = &band->compressor;
  const bool rgb = *format == RAS_FORMAT_RGB;
  const DWORD rowBytes = rgb ? width * 3 : width;

  jpeg_create_compress(compressor);
  RAS_JpegSetDestination(compressor, file);
  compressor->image_width = width;
  compressor->image_height = height;
  compressor->input_components = rgb ? 3 : 1;
  compressor->in_color_space = rgb ? kRgbInput : JCS_GRAYSCALE;
  jpeg_set_defaults(compressor);
  compressor->optimize_coding = TRUE;
  jpeg_set_quality(compressor, kQuality, TRUE);
  jpeg_start_compress(compressor, TRUE);

  // The caller's rows stay as they are until the JPEG is known to be used.
  // Without libjpeg-turbo's blue-green-red input, an RGB row goes through a
  // scratch row with red first.
  JSAMPROW scratch = nullptr;
  if (rgb && kRgbRowsNeedSwap) {
    scratch = static_cast<JSAMPROW>(
        (*compressor->mem->alloc_small)(reinterpret_cast<j_common_ptr>(compressor), JPOOL_IMAGE, rowBytes));
  }
  for (DWORD y = 0; y < height; ++y) {
    BYTE* const source = pixels + static_cast<size_t>(y) * rowBytes;
    JSAMPROW row = source;
    if (scratch != nullptr) {
      RAS_CopySwapRedBlue(scratch, source, width);
      row = scratch;
    }
    jpeg_write_scanlines(compressor, &row, 1);
  }
  jpeg_finish_compress(compressor);

  const DWORD count = DestinationOf(compressor)->count;
  if (count >= *byteLength) {
    return RAS_JPEG_NOT_SMALLER;
  }
  if (OUT_SeekTempFile(file, 0) != 0) {
    return RAS_JPEG_NO_TEMP_FILE;
  }
  // Read into memory of the compressor first, so that a short read leaves the
  // raw rows for the caller to send instead.
  auto* jpeg = static_cast<JOCTET*>(
      (*compressor->mem->alloc_large)(reinterpret_cast<j_common_ptr>(compressor), JPOOL_PERMANENT, count));
  if (OUT_ReadTempFile(file, jpeg, count) != static_cast<INT>(count)) {
    return RAS_JPEG_FAILED;
  }
  std::memcpy(pixels, jpeg, count);
  *byteLength = count;
  *format = RAS_FORMAT_JPEG;
  *compression = RAS_CODE_JPEG;
  return RAS_JPEG_DONE;
}

}  // namespace

INT RAS_CompressJpegBand(TempPrintFile* file, BYTE* format, DWORD width, DWORD height, BYTE* compression,
                         DWORD* byteLength, BYTE* pixels) {
  if (file == nullptr || format == nullptr || compression == nullptr || byteLength == nullptr ||
      pixels == nullptr || width == 0 || height == 0) {
    return RAS_JPEG_BAD_ARGUMENT;
  }
  const bool rgb = *format == RAS_FORMAT_RGB;
  if (!rgb && *format != RAS_FORMAT_GRAY && *format != RAS_FORMAT_GRAY_PALETTE) {
    return RAS_JPEG_BAD_ARGUMENT;
  }
  // Every row is read from the caller's buffer: it must hold them all.
  const ULONGLONG rawBytes = static_cast<ULONGLONG>(width) * height * (rgb ? 3 : 1);
  if (rawBytes > *byteLength) {
    return RAS_JPEG_BAD_ARGUMENT;
  }
  if (OUT_IsTempFileUsable(file) != 1 && OUT_CreateTempFile(file) != 0) {
    return RAS_JPEG_NO_TEMP_FILE;
  }

  JpegBand* const band = static_cast<JpegBand*>(GlobalAlloc(GPTR, sizeof(JpegBand)));
  if (band == nullptr) {
    return RAS_JPEG_FAILED;
  }
  band->compressor.err = jpeg_std_error(&band->error.manager);
  band->error.manager.error_exit = RAS_JpegErrorExit;
  band->error.manager.output_message = RAS_JpegSilentMessage;
  INT result = RAS_JPEG_FAILED;
  if (setjmp(band->error.resume) == 0) {
    result = CompressBand(band, file, format, width, height, compression, byteLength, pixels);
  }
  jpeg_destroy_compress(&band->compressor);
  GlobalFree(band);
  return result;
}

INT RAS_CompressImageJpeg(ImageDescription* image, BYTE* pixels) {
  if (image == nullptr) {
    return RAS_JPEG_BAD_ARGUMENT;
  }
  return RAS_CompressJpegBand(image->tempFile, &image->format, image->width, image->height,
                              &image->compression, &image->totalBytes, pixels);
}
