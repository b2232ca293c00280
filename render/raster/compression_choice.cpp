// Whether an image band may go out as JPEG.
#include "output/temp_print_file.h"
#include "raster/image_blocks.h"
#include "raster/image_description.h"
#include "raster/jpeg_band.h"

// Starts from the uncompressed choice and moves to JPEG only in a KEST_WITH_JPEG build when each
// test holds, so a null image, block or temp file yields uncompressed. The choice is returned and,
// unless `method` is null, also stored there.
INT RAS_ChooseCompression([[maybe_unused]] const ImageDescription* image,
                          [[maybe_unused]] const ImageBlock* block, INT* method) {
  INT choice = RAS_CHOOSE_UNCOMPRESSED;
#if KEST_WITH_JPEG
  if (image != nullptr && block != nullptr && image->tempFile != nullptr &&
      image->tempFile->compressionMode == OUT_COMPRESS_JPEG && image->kind == RAS_KIND_SOURCE_BITMAP &&
      block->rawBytes >= RAS_JPEG_MIN_BYTES &&
      (image->format == RAS_FORMAT_RGB || image->format == RAS_FORMAT_GRAY ||
       image->format == RAS_FORMAT_GRAY_PALETTE)) {
    choice = RAS_CHOOSE_JPEG;
  }
#endif
  if (method != nullptr) {
    *method = choice;
  }
  return choice;
}
