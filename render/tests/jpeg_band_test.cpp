// The JPEG band compressor against libjpeg's own decompressor, and its
// answers when the temporary print file or libjpeg fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/temp_print_file.h"
#include "raster/image_description.h"
#include "raster/jpeg_band.h"
#include "page_bands.h"
#include "raster_codecs.h"

#include "jpeg_decode.h"

namespace {

using raster_test::Bytes;

using jpeg_test::DecodedInfo;
using jpeg_test::DecodeInto;

struct Band {
  BYTE format;
  DWORD width;
  DWORD height;
  Bytes pixels;  // raw rows, then room to spare when the test asks for it
  DWORD byteLength;
  BYTE compression = RAS_CODE_NONE;
};

Band SolidRgb(DWORD width, DWORD height, BYTE b, BYTE g, BYTE r) {
  Band band{RAS_FORMAT_RGB, width, height, {}, width * height * 3};
  for (DWORD i = 0; i < width * height; ++i) {
    band.pixels.insert(band.pixels.end(), {b, g, r});
  }
  return band;
}

Band GrayRamp(DWORD width, DWORD height) {
  Band band{RAS_FORMAT_GRAY, width, height, Bytes(width * height), width * height};
  for (DWORD y = 0; y < height; ++y) {
    for (DWORD x = 0; x < width; ++x) {
      band.pixels[y * width + x] = static_cast<BYTE>((x + y) * 255 / (width + height));
    }
  }
  return band;
}

// A photographic band: smooth colour fields with a little noise, large
// enough that libjpeg empties its output buffer several times.
Band Photo(DWORD width, DWORD height) {
  Band band{RAS_FORMAT_RGB, width, height, raster_test::NoiseBytes(width * height * 3, 5),
            width * height * 3};
  for (DWORD i = 0; i < width * height; ++i) {
    const DWORD x = i % width;
    const DWORD y = i / width;
    band.pixels[i * 3] = static_cast<BYTE>(x + band.pixels[i * 3] % 48);
    band.pixels[i * 3 + 1] = static_cast<BYTE>(y + band.pixels[i * 3 + 1] % 48);
    band.pixels[i * 3 + 2] = static_cast<BYTE>((x ^ y) + band.pixels[i * 3 + 2] % 48);
  }
  return band;
}

// The JPEG the compressor made before it read blue-green-red rows itself:
// libjpeg in JCS_RGB (or gray) over rows with red first, quality 83 with
// baseline tables, optimised Huffman coding, written to memory.
Bytes ReferenceJpeg(const Band& band) {
  const bool rgb = band.format == RAS_FORMAT_RGB;
  const DWORD rowBytes = band.width * (rgb ? 3 : 1);
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&c, &out, &length);
  c.image_width = band.width;
  c.image_height = band.height;
  c.input_components = rgb ? 3 : 1;
  c.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  c.optimize_coding = TRUE;
  jpeg_set_quality(&c, 83, TRUE);
  jpeg_start_compress(&c, TRUE);
  Bytes row(rowBytes);
  for (DWORD y = 0; y < band.height; ++y) {
    const BYTE* source = band.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
    for (DWORD i = 0; i < rowBytes; ++i) {
      row[i] = rgb ? source[i - i % 3 + 2 - i % 3] : source[i];
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&c, &pointer, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes jpeg(out, out + length);
  std::free(out);
  return jpeg;
}

class JpegBandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ClearFailures();
    file_.compressionMode = OUT_COMPRESS_JPEG;
  }
  void TearDown() override {
    platform::testing::ClearFailures();
    OUT_DeleteTempFile(&file_);
  }

  INT Compress(Band& band) {
    return RAS_CompressJpegBand(&file_, &band.format, band.width, band.height, &band.compression,
                                &band.byteLength, band.pixels.data());
  }

  // Compresses and expects the band to have become a JPEG of its size.
  void ExpectJpeg(Band& band, int components, DecodedInfo* info, Bytes* decoded) {
    ASSERT_EQ(Compress(band), RAS_JPEG_DONE);
    EXPECT_EQ(band.format, RAS_FORMAT_JPEG);
    EXPECT_EQ(band.compression, RAS_CODE_JPEG);
    ASSERT_GT(band.byteLength, 0u);
    decoded->assign(static_cast<std::size_t>(band.width) * band.height * components, 0);
    ASSERT_TRUE(DecodeInto(band.pixels.data(), band.byteLength, decoded->data(), decoded->size(), info));
    EXPECT_EQ(info->width, band.width);
    EXPECT_EQ(info->height, band.height);
    EXPECT_EQ(info->components, components);
  }

  TempPrintFile file_{};
};

// Rows are blue, green, red: a red source must decode red.
TEST_F(JpegBandTest, RgbBandDecodesInItsColours) {
  Band red = SolidRgb(32, 32, 0x00, 0x00, 0xFF);
  DecodedInfo info{};
  Bytes pixels;
  ExpectJpeg(red, 3, &info, &pixels);
  EXPECT_LT(red.byteLength, 32u * 32 * 3);
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    ASSERT_GE(pixels[i], 240) << "pixel " << i / 3;
    ASSERT_LE(pixels[i + 1], 15);
    ASSERT_LE(pixels[i + 2], 15);
  }
}

// Compressed bytes are those of the red-first rows in JCS_RGB, whatever way
// the compressor hands its rows to libjpeg: photographs (several output
// pieces), odd sizes, noise and gray.
TEST_F(JpegBandTest, TheJpegIsThatOfRedFirstRows) {
  const page_bands::Band a4 = page_bands::MakeBand(page_bands::kPhoto, page_bands::kRgb, 4960, 16, 500);
  Band page{RAS_FORMAT_RGB, 4960, 16, a4.bytes, static_cast<DWORD>(a4.bytes.size())};
  Band noise{RAS_FORMAT_RGB, 97, 31, raster_test::NoiseBytes(97 * 31 * 3, 11), 97 * 31 * 3};
  Band bands[] = {Photo(256, 128), page, noise, SolidRgb(33, 7, 0x10, 0x80, 0xF0), GrayRamp(61, 45)};
  for (Band& band : bands) {
    SCOPED_TRACE(testing::Message() << band.width << " x " << band.height);
    const Bytes expected = ReferenceJpeg(band);
    ASSERT_EQ(Compress(band), RAS_JPEG_DONE);
    EXPECT_EQ(Bytes(band.pixels.begin(), band.pixels.begin() + band.byteLength), expected);
  }
}

TEST_F(JpegBandTest, GrayBandDecodesGray) {
  Band ramp = GrayRamp(64, 48);
  const Bytes original = ramp.pixels;
  DecodedInfo info{};
  Bytes pixels;
  ExpectJpeg(ramp, 1, &info, &pixels);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_NEAR(pixels[i], original[i], 6) << "pixel " << i;
  }
}

// The temporary file is reused from its start: a smaller band after a larger
// one reads back only its own bytes.
TEST_F(JpegBandTest, BandsReuseTheTemporaryFile) {
  Band photo = Photo(256, 128);
  DecodedInfo info{};
  Bytes pixels;
  ExpectJpeg(photo, 3, &info, &pixels);
  EXPECT_GT(photo.byteLength, 2 * 4096u);  // several pieces of libjpeg's buffer
  const std::u16string name(file_.name);
  Band red = SolidRgb(32, 32, 0x00, 0x00, 0xFF);
  ExpectJpeg(red, 3, &info, &pixels);
  EXPECT_EQ(std::u16string(file_.name), name);
  EXPECT_GE(pixels[0], 240);
}

// Kept only when smaller than the raw rows; otherwise the rows stay as they are.
TEST_F(JpegBandTest, AJpegNotSmallerIsNotUsed) {
  Band small = GrayRamp(8, 8);
  const Bytes original = small.pixels;
  EXPECT_EQ(Compress(small), RAS_JPEG_NOT_SMALLER);
  EXPECT_EQ(small.pixels, original);
  EXPECT_EQ(small.byteLength, 64u);
  EXPECT_EQ(small.format, RAS_FORMAT_GRAY);
  EXPECT_EQ(small.compression, RAS_CODE_NONE);

  // The same rows in a roomier buffer give the JPEG's size: a length equal to
  // it is still refused, one byte more takes it.
  Band roomy = small;
  roomy.pixels.resize(2048);
  roomy.byteLength = 2048;
  ASSERT_EQ(Compress(roomy), RAS_JPEG_DONE);
  const DWORD jpegSize = roomy.byteLength;
  for (DWORD length : {jpegSize, jpegSize + 1}) {
    Band again = small;
    again.pixels.resize(2048);
    again.byteLength = length;
    EXPECT_EQ(Compress(again), length == jpegSize ? RAS_JPEG_NOT_SMALLER : RAS_JPEG_DONE);
  }
}

TEST_F(JpegBandTest, MissingOrBadArguments) {
  Band band = GrayRamp(32, 32);
  BYTE format = RAS_FORMAT_GRAY;
  BYTE code = RAS_CODE_NONE;
  DWORD length = 1024;
  BYTE* p = band.pixels.data();
  EXPECT_EQ(RAS_CompressJpegBand(nullptr, &format, 32, 32, &code, &length, p), RAS_JPEG_BAD_ARGUMENT);
  EXPECT_EQ(RAS_CompressJpegBand(&file_, nullptr, 32, 32, &code, &length, p), RAS_JPEG_BAD_ARGUMENT);
  EXPECT_EQ(RAS_CompressJpegBand(&file_, &format, 32, 32, nullptr, &length, p), RAS_JPEG_BAD_ARGUMENT);
  EXPECT_EQ(RAS_CompressJpegBand(&file_, &format, 32, 32, &code, nullptr, p), RAS_JPEG_BAD_ARGUMENT);
  EXPECT_EQ(RAS_CompressJpegBand(&file_, &format, 32, 32, &code, &length, nullptr), RAS_JPEG_BAD_ARGUMENT);
  EXPECT_EQ(RAS_CompressJpegBand(&file_, &format, 0, 32, &code, &length, p), RAS_JPEG_BAD_ARGUMENT);
  // Rows the buffer does not hold, and pixels that are not rows of gray or RGB.
  EXPECT_EQ(RAS_CompressJpegBand(&file_, &format, 32, 33, &code, &length, p), RAS_JPEG_BAD_ARGUMENT);
  format = RAS_FORMAT_RGB;
  EXPECT_EQ(RAS_CompressJpegBand(&file_, &format, 32, 32, &code, &length, p), RAS_JPEG_BAD_ARGUMENT);
  for (BYTE other : {RAS_FORMAT_JPEG, RAS_FORMAT_COLOR_PALETTE}) {
    format = other;
    EXPECT_EQ(RAS_CompressJpegBand(&file_, &format, 32, 32, &code, &length, p), RAS_JPEG_BAD_ARGUMENT);
  }
  EXPECT_EQ(RAS_CompressImageJpeg(nullptr, p), RAS_JPEG_BAD_ARGUMENT);
  EXPECT_EQ(OUT_IsTempFileUsable(&file_), -1);  // nothing was created for them
}

// Failures of the temporary file and inside libjpeg leave the raw rows for
// the caller, print nothing, leak nothing, and the next band works.
TEST_F(JpegBandTest, FailuresLeaveTheRowsUntouched) {
  struct Case {
    const char* name;
    const char* function;
    unsigned nth;
    bool photo;  // a band of several output pieces
    INT expected;
  } cases[] = {
      // The first CreateFileW reserves the name; the second opens the file.
      {"temporary file cannot be created", "CreateFileW", 2, false, RAS_JPEG_NO_TEMP_FILE},
      {"seek before the read-back", "SetFilePointer", 2, false, RAS_JPEG_NO_TEMP_FILE},
      {"seek inside libjpeg", "SetFilePointer", 1, true, RAS_JPEG_FAILED},
      {"write of the last piece", "WriteFile", 1, false, RAS_JPEG_FAILED},
      {"write of a full piece", "WriteFile", 1, true, RAS_JPEG_FAILED},
      {"write of a later piece", "WriteFile", 2, true, RAS_JPEG_FAILED},
      {"read-back", "ReadFile", 1, false, RAS_JPEG_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OUT_DeleteTempFile(&file_);
    Band band = c.photo ? Photo(256, 128) : SolidRgb(32, 32, 0x00, 0x00, 0xFF);
    const Bytes original = band.pixels;
    const DWORD rawLength = band.byteLength;
    const std::size_t blocksBefore = platform::testing::LiveHeapBlockCount();

    // A failed write asks for disk space; the user stops the job.
    const bool asks = std::string(c.function) == "WriteFile";
    if (asks) platform::testing::ExpectMessageBox({IDCANCEL, std::nullopt, std::nullopt, std::nullopt});
    ::testing::internal::CaptureStderr();
    platform::testing::FailNthCall(c.function, c.nth);
    EXPECT_EQ(Compress(band), c.expected);
    platform::testing::ClearFailures();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(platform::testing::PendingMessageBoxes(), 0u);
    EXPECT_EQ(platform::testing::ShownMessageBoxes().size(), asks ? 1u : 0u);
    platform::testing::ResetMessageBoxes();

    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocksBefore);
    EXPECT_EQ(band.pixels, original);
    EXPECT_EQ(band.byteLength, rawLength);
    EXPECT_EQ(band.format, RAS_FORMAT_RGB);
    EXPECT_EQ(band.compression, RAS_CODE_NONE);

    DecodedInfo info{};
    Bytes pixels;
    ExpectJpeg(band, 3, &info, &pixels);
  }
}

TEST_F(JpegBandTest, ImageDescriptionGoesAsOneBand) {
  Band ramp = GrayRamp(40, 30);
  ImageDescription image{};
  image.width = 40;
  image.height = 30;
  image.kind = RAS_KIND_SOURCE_BITMAP;
  image.format = RAS_FORMAT_GRAY_PALETTE;  // looked up into direct gray by the image code
  image.compression = RAS_CODE_NONE;
  image.totalBytes = 40 * 30;
  image.tempFile = &file_;
  ASSERT_EQ(RAS_CompressImageJpeg(&image, ramp.pixels.data()), RAS_JPEG_DONE);
  EXPECT_EQ(image.format, RAS_FORMAT_JPEG);
  EXPECT_EQ(image.compression, RAS_CODE_JPEG);
  Bytes pixels(40 * 30);
  DecodedInfo info{};
  ASSERT_TRUE(DecodeInto(ramp.pixels.data(), image.totalBytes, pixels.data(), pixels.size(), &info));
  EXPECT_EQ(info.width, 40u);
  EXPECT_EQ(info.height, 30u);
  EXPECT_EQ(info.components, 1);
}

}  // namespace
