// Which bands may go out as JPEG.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "output/temp_print_file.h"
#include "raster/image_blocks.h"
#include "raster/image_description.h"
#include "raster/jpeg_band.h"

namespace {

// Pins down which image bands RAS_ChooseCompression picks for JPEG. Each row becomes a zeroed set
// of file, image and block records, linked so that the job's mode is reached only through the
// image's file pointer. The first test goes through the deciding values one at a time; the second
// takes away one part at a time from a band that would otherwise qualify.
struct ChoiceCase {
  const char* name;
  DWORD jobMode;
  BYTE kind;
  BYTE format;
  DWORD rawBytes;
  INT expected;
};

// A band of a job, its image and its block, as the image code hands them over.
struct ChoiceBand {
  // The image keeps a pointer to this object's own file member, so a copied ChoiceBand would still
  // point into the one it was copied from. Build each in place.
  explicit ChoiceBand(const ChoiceCase& c) {
    file.compressionMode = c.jobMode;
    image.kind = c.kind;
    image.format = c.format;
    image.tempFile = &file;
    block.rawBytes = c.rawBytes;
  }
  TempPrintFile file{};
  ImageDescription image{};
  ImageBlock block{};
};

TEST(RasterCompressionChoice, JpegOnlyForLargeEnoughDirectOrGrayBandsOfJpegJobs) {
  // Sizes are raw bytes at three per RGB pixel: 32 x 32 x 3 is 3,072 and passes, 16 x 16 x 3 is
  // 768 and does not. The limit of 1,024 is inclusive.
  const std::vector<ChoiceCase> cases = {
      {"32 x 32 RGB band", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_RGB, 3072, RAS_CHOOSE_JPEG},
      {"16 x 16 RGB band", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_RGB, 768,
       RAS_CHOOSE_UNCOMPRESSED},
      {"exactly 1,024 bytes", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_RGB, 1024,
       RAS_CHOOSE_JPEG},
      {"1,023 bytes", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_RGB, 1023,
       RAS_CHOOSE_UNCOMPRESSED},
      {"direct gray", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_GRAY, 4096, RAS_CHOOSE_JPEG},
      {"gray palette", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_GRAY_PALETTE, 4096,
       RAS_CHOOSE_JPEG},
      {"colour palette", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_COLOR_PALETTE, 4096,
       RAS_CHOOSE_UNCOMPRESSED},
      {"already JPEG", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_JPEG, 4096,
       RAS_CHOOSE_UNCOMPRESSED},
      {"no source bitmap", OUT_COMPRESS_JPEG, RAS_KIND_NO_SOURCE, RAS_FORMAT_RGB, 4096,
       RAS_CHOOSE_UNCOMPRESSED},
      {"row methods job", OUT_COMPRESS_ROWS, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_RGB, 4096,
       RAS_CHOOSE_UNCOMPRESSED},
      {"uncompressed job", OUT_COMPRESS_NONE, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_RGB, 4096,
       RAS_CHOOSE_UNCOMPRESSED},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChoiceBand band(c);
    // Starts at a value no row expects, so a call that returns the choice without storing it
    // fails.
    INT method = -7;
    EXPECT_EQ(RAS_ChooseCompression(&band.image, &band.block, &method), c.expected);
    EXPECT_EQ(method, c.expected);
  }
}

TEST(RasterCompressionChoice, MissingPartsMeanUncompressed) {
  // This band qualifies when whole, so each uncompressed answer below comes from the missing part
  // alone.
  ChoiceBand band(
      {"large RGB band", OUT_COMPRESS_JPEG, RAS_KIND_SOURCE_BITMAP, RAS_FORMAT_RGB, 4096, RAS_CHOOSE_JPEG});
  INT method = 0;
  EXPECT_EQ(RAS_ChooseCompression(nullptr, &band.block, &method), RAS_CHOOSE_UNCOMPRESSED);
  EXPECT_EQ(method, RAS_CHOOSE_UNCOMPRESSED);
  EXPECT_EQ(RAS_ChooseCompression(&band.image, nullptr, &method), RAS_CHOOSE_UNCOMPRESSED);
  // The output pointer is optional: without it the choice is still returned.
  EXPECT_EQ(RAS_ChooseCompression(&band.image, &band.block, nullptr), RAS_CHOOSE_JPEG);
  // Comes last because it changes the shared band; with no file there is no job mode to ask for
  // JPEG.
  band.image.tempFile = nullptr;
  EXPECT_EQ(RAS_ChooseCompression(&band.image, &band.block, &method), RAS_CHOOSE_UNCOMPRESSED);
}

}  // namespace
