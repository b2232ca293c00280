// The documents' readers: pictures decoded into the DIB that StretchDIBits
// takes, refused with the problem named, fitted and centred; text refused
// when it is not UTF-8 text.
#include <gmock/gmock.h>

#include <array>

#include "documents.h"
#include "host_failure.h"
#include "picture_document.h"
#include "picture_reader.h"
#include "printhost_world.h"

namespace printhost_test {
namespace {

using printhost::Picture;
using printhost::PictureFormat;

// The blue, green, red bytes of picture pixel (x, y), y counted from the top.
std::array<int, 3> PixelAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~static_cast<std::size_t>(3);
  const BYTE* at = p.bits.data() + stride * (p.height - 1 - y) + x * 3;
  return {at[0], at[1], at[2]};
}

TEST(HostPictures, PngAndJpegDecodeIntoABottomUpDib) {
  Picture png;
  std::string problem;
  const std::string pngBytes = MakePng(33, 20);
  ASSERT_EQ(printhost::SniffPicture(pngBytes), PictureFormat::kPng);
  ASSERT_TRUE(printhost::DecodePicture(pngBytes, PictureFormat::kPng, &png, &problem)) << problem;
  EXPECT_EQ(png.width, 33u);
  EXPECT_EQ(png.height, 20u);
  EXPECT_EQ(png.bits.size(), 100u * 20u);  // 99 bytes a row padded to 100
  EXPECT_EQ(png.info.bmiHeader.biHeight, 20);
  EXPECT_EQ(png.info.bmiHeader.biBitCount, 24);
  // The fixture's red grows along x, green along y, blue stays 128.
  EXPECT_EQ(PixelAt(png, 0, 0), (std::array<int, 3>{128, 0, 0}));
  EXPECT_EQ(PixelAt(png, 32, 19), (std::array<int, 3>{128, 19 * 255 / 20, 32 * 255 / 33}));

  Picture jpeg;
  const std::string jpegBytes = MakeJpeg(40, 30);
  ASSERT_EQ(printhost::SniffPicture(jpegBytes), PictureFormat::kJpeg);
  ASSERT_TRUE(printhost::DecodePicture(jpegBytes, PictureFormat::kJpeg, &jpeg, &problem)) << problem;
  EXPECT_EQ(jpeg.width, 40u);
  EXPECT_EQ(jpeg.height, 30u);
  const std::array<int, 3> corner = PixelAt(jpeg, 39, 29);
  EXPECT_NEAR(corner[2], 39 * 255 / 40, 12);  // red, within the codec's loss
  EXPECT_NEAR(corner[0], 60, 12);             // blue
  EXPECT_EQ(printhost::SniffPicture("plain text"), PictureFormat::kNone);
}

TEST(HostPictures, DamagedAndOversizedPicturesAreRefusedBeforeTheyAreRead) {
  const std::string png = MakePng(64, 64);
  const std::string jpeg = MakeJpeg(64, 64);
  std::string corrupt = png;
  corrupt[45] = static_cast<char>(corrupt[45] ^ 0x55);  // inside the image data
  struct Case {
    const char* what;
    std::string bytes;
    PictureFormat format;
    const char* problem;
  };
  const Case cases[] = {
      {"PNG cut in its data", png.substr(0, png.size() / 2), PictureFormat::kPng,
       "damaged PNG: the file ends early"},
      {"PNG cut in its header", png.substr(0, 20), PictureFormat::kPng, "damaged PNG"},
      {"PNG with a bad checksum", corrupt, PictureFormat::kPng, "damaged PNG"},
      {"PNG of 100000 x 100000", MakePng(100000, 100000, false), PictureFormat::kPng,
       "a picture of 100000 x 100000 pixels is too large to print"},
      {"PNG of 65536 x 1", MakePng(65536, 1, false), PictureFormat::kPng, "too large to print"},
      {"JPEG cut in its data", jpeg.substr(0, jpeg.size() / 2), PictureFormat::kJpeg, "damaged JPEG"},
      {"JPEG cut in its header", jpeg.substr(0, 30), PictureFormat::kJpeg, "damaged JPEG"},
  };
  for (const Case& c : cases) {
    Picture picture;
    std::string problem;
    EXPECT_FALSE(printhost::DecodePicture(c.bytes, c.format, &picture, &problem)) << c.what;
    EXPECT_THAT(problem, testing::HasSubstr(c.problem)) << c.what;
    EXPECT_TRUE(picture.bits.empty()) << c.what;
  }
}

TEST(HostPictures, FitKeepsTheAspectAndCentres) {
  struct Case {
    std::uint32_t w, h;
    int areaW, areaH;
    RECT expected;
  };
  const Case cases[] = {
      {100, 50, 1000, 1000, {0, 250, 1000, 750}},     // wide: as wide as the area
      {50, 100, 1000, 1000, {250, 0, 750, 1000}},     // tall: as tall as the area
      {4960, 7016, 4760, 6816, {0, 41, 4760, 6774}},  // a page-sized photo on A4's printable area
      {1, 1, 300, 200, {50, 0, 250, 200}},
      {100000, 1, 400, 400, {0, 199, 400, 200}},  // never thinner than one pixel
  };
  for (const Case& c : cases) {
    const RECT r = printhost::FitPicture(c.w, c.h, c.areaW, c.areaH);
    EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.expected.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.w << "x" << c.h;
  }
}

TEST(HostText, WhatIsNotUtf8TextIsRefusedAtItsByte) {
  struct Case {
    std::string bytes;
    const char* problem;  // empty: accepted
  };
  const Case cases[] = {
      {"plain ASCII\n", ""},
      {"\xEF\xBB\xBFwith a byte-order mark\n", ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80\n",
       ""},
      {"tab\tform feed\f\r\n", ""},
      {"over\xC0\xAFlong", "not UTF-8 text (byte 4)"},
      {"surrogate \xED\xA0\x80", "not UTF-8 text (byte 10)"},
      {"cut \xE2\x82", "not UTF-8 text (byte 4)"},
      {"bad \xE2\x28\xA1", "not UTF-8 text (byte 4)"},
      {"past U+10FFFF \xF4\x90\x80\x80", "not UTF-8 text (byte 14)"},
      {std::string("nul\0byte", 8), "binary data, not text (control byte 0x00 at byte 3)"},
      {"bell\x07", "binary data, not text (control byte 0x07 at byte 4)"},
      {"delete\x7F", "binary data, not text (byte 6)"},
  };
  for (const Case& c : cases) {
    std::string problem;
    try {
      printhost::MakeTextDocument("f.txt", c.bytes);
    } catch (const printhost::HostFailure& failure) {
      EXPECT_EQ(failure.status(), printhost::kExitFailed);
      problem = failure.what();
    }
    if (*c.problem == 0) {
      EXPECT_EQ(problem, "") << c.bytes;
    } else {
      EXPECT_EQ(problem, std::string("f.txt: ") + c.problem) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace printhost_test
