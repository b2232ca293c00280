// Pictures as photo viewers show them (EXIF orientation of JPEG and PNG,
// bands that tile the turned picture), JPEG files sent as their own bytes,
// and text in every script drawn with a face that has its glyphs.
#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <functional>

#include "picture_reader.h"
#include "printhost_world.h"
#include "sanitizer_build.h"
#include "text_faces.h"

#if defined(KEST_UNDER_ASAN)
// The sanitizer's allocator calls these on every malloc and free.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#endif

namespace printhost_test {
namespace {

using printhost::Picture;
using printhost::PictureFormat;

// A TIFF structure holding one orientation entry, in either byte order.
std::string ExifBlock(int orientation, bool little = true) {
  const auto put = [&](std::string* s, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) s->push_back(static_cast<char>(v >> (8 * (little ? k : bytes - 1 - k))));
  };
  std::string t = little ? "II" : "MM";
  put(&t, 42, 2);
  put(&t, 8, 4);
  put(&t, 1, 2);                                // one entry
  put(&t, 0x0112, 2);                           // Orientation
  put(&t, 3, 2);                                // SHORT
  put(&t, 1, 4);                                // one value
  put(&t, static_cast<std::uint32_t>(orientation), 2);
  put(&t, 0, 2);
  put(&t, 0, 4);                                // no next IFD
  return t;
}

// The 3 x 2 picture A B C / D E F, each pixel its own colour.
std::array<BYTE, 3> Colour(std::uint32_t x, std::uint32_t y) {
  return {static_cast<BYTE>(40 + x * 80), static_cast<BYTE>(30 + y * 150), 7};
}

// With the EXIF block `exif` and a compressed comment `comment`, either
// left out when empty.
std::string SixPixelPng(const std::string& exif, const std::string& comment = {}) {
  PngWriteSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &sink, PngSinkWrite, PngSinkFlush);
  png_set_IHDR(png, info, 3, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_byte> exifBytes(exif.begin(), exif.end());
  if (!exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(exifBytes.size()), exifBytes.data());
  std::string commentText = comment;
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_zTXt;
  text.key = const_cast<png_charp>("Comment");
  text.text = commentText.data();
  text.text_length = commentText.size();
  if (!comment.empty()) png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < 2; ++y) {
    std::vector<png_byte> row;
    for (std::uint32_t x = 0; x < 3; ++x)
      for (BYTE c : Colour(x, y)) row.push_back(c);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return sink.bytes;
}

// The red, green, blue of picture pixel (x, y), y from the top.
std::array<BYTE, 3> RgbAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~static_cast<std::size_t>(3);
  const BYTE* at = p.bits.data() + stride * (p.height - 1 - y) + x * 3;
  return {at[2], at[1], at[0]};
}

TEST(HostPictures, EveryExifOrientationTurnsThePictureAsPhotoViewersDo) {
  // Each row of the turned picture, as the letters of the stored one
  // (A B C on the top row, D E F below).
  struct Case {
    int orientation;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {1, {"ABC", "DEF"}}, {2, {"CBA", "FED"}}, {3, {"FED", "CBA"}}, {4, {"DEF", "ABC"}},
      {5, {"AD", "BE", "CF"}}, {6, {"DA", "EB", "FC"}}, {7, {"FC", "EB", "DA"}}, {8, {"CF", "BE", "AD"}},
  };
  for (const Case& c : cases) {
    for (bool little : {true, false}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (little ? " II" : " MM"));
      const std::string block = ExifBlock(c.orientation, little);
      EXPECT_EQ(printhost::ExifOrientation(reinterpret_cast<const BYTE*>(block.data()), block.size()),
                c.orientation);
      Picture picture;
      std::string problem;
      ASSERT_TRUE(printhost::DecodePicture(SixPixelPng(block), PictureFormat::kPng, &picture, &problem)) << problem;
      ASSERT_EQ(picture.height, c.rows.size());
      ASSERT_EQ(picture.width, c.rows[0].size());
      for (std::uint32_t y = 0; y < picture.height; ++y)
        for (std::uint32_t x = 0; x < picture.width; ++x) {
          const int letter = c.rows[y][x] - 'A';
          EXPECT_EQ(RgbAt(picture, x, y), Colour(letter % 3, letter / 3)) << x << "," << y;
        }
    }
  }
  // Damaged or absent orientations leave the picture as stored.
  for (const std::string& bad : {ExifBlock(0), ExifBlock(9), std::string("II*\0\xFF\xFF\xFF\x7F", 8),
                                 std::string("XX*\0\x08\0\0\0", 8), ExifBlock(6).substr(0, 14), std::string()}) {
    EXPECT_EQ(printhost::ExifOrientation(reinterpret_cast<const BYTE*>(bad.data()), bad.size()), 1);
  }
}

// The largest single block of memory allocated while `run` runs; false when
// the build cannot tell (only the sanitizer's allocator reports blocks).
bool LargestBlock(const std::function<void()>& run, std::size_t* largest) {
#if defined(KEST_UNDER_ASAN)
  static std::atomic<bool> watching{false};
  static std::atomic<std::size_t> most{0};
  static const int installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, std::size_t size) {
        if (!watching.load()) return;
        std::size_t seen = most.load();
        while (size > seen && !most.compare_exchange_weak(seen, size)) {
        }
      },
      [](const volatile void*) {});
  if (installed == 0) return false;
  most = 0;
  watching = true;
  run();
  watching = false;
  *largest = most;
  return true;
#else
  run();
  (void)largest;
  return false;
#endif
}

TEST(HostPictures, AnExifLengthNeverSetsAsideMoreThanTheFileHolds) {
  // A 3 x 4 grey PNG whose eXIf chunk says it holds 2,130,706,458 bytes (it
  // swallows the pixels and the end): refused in one line, from memory or
  // from a file, without libpng ever setting that length aside.
  const std::string file = tooltest::ReadWhole(std::string(KEST_PICTURE_CORPUS) + "/exif_length_past_end.png");
  ASSERT_EQ(file.size(), 127u);
  ScratchFolder folder;
  folder.Write("exif.png", file);
  printhost::PictureSource inMemory, onDisk;
  inMemory.bytes = &file;
  onDisk.path = (folder / "exif.png").string();
  for (const printhost::PictureSource& source : {inMemory, onDisk}) {
    SCOPED_TRACE(source.bytes != nullptr ? "in memory" : "a file");
    printhost::PictureFacts facts;
    std::string problem;
    bool read = true;
    std::size_t largest = 0;
    const bool known =
        LargestBlock([&] { read = printhost::ReadPictureFacts(source, PictureFormat::kPng, &facts, &problem); },
                     &largest);
    EXPECT_FALSE(read);
    EXPECT_EQ(problem, "damaged PNG: the file ends early (its eXIf chunk is 2130706458 bytes long)");
    if (known) {
      EXPECT_LT(largest, std::size_t{1} << 20);
    }
  }

  // Whole files with an EXIF of orientation 6. Padded out, it is turned
  // while it fits libpng's block limit; beyond it, it is skipped unread and
  // the picture prints as stored. Chunks the reader does not use are
  // skipped unread: a comment of 4 MiB (a few kilobytes deflated) is never
  // inflated.
  struct Case {
    std::size_t exifBytes;  // 0: as it is
    std::size_t commentBytes;
    std::uint32_t width, height;
    std::size_t mostBlock;
  };
  const Case cases[] = {
      {std::size_t{1} << 20, 0, 2, 3, printhost::kMostPngBlock},
      {printhost::kMostPngBlock + 1, 0, 3, 2, printhost::kMostPngBlock},
      {0, std::size_t{4} << 20, 2, 3, std::size_t{1} << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exifBytes) + " bytes of EXIF, " + std::to_string(c.commentBytes) + " of comment");
    std::string exif = ExifBlock(6);
    if (c.exifBytes != 0) exif.resize(c.exifBytes, '\0');
    const std::string png = SixPixelPng(exif, std::string(c.commentBytes, 'x'));
    ASSERT_LT(png.size(), exif.size() + (std::size_t{64} << 10));
    Picture picture;
    std::string problem;
    std::size_t largest = 0;
    bool decoded = false;
    const bool known = LargestBlock(
        [&] { decoded = printhost::DecodePicture(png, PictureFormat::kPng, &picture, &problem); }, &largest);
    ASSERT_TRUE(decoded) << problem;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(RgbAt(picture, 0, 0), c.width == 3 ? Colour(0, 0) : Colour(0, 1));
    if (known) {
      EXPECT_LE(largest, c.mostBlock);
    }
  }
}

// A JPEG of w x h whose left half is red and right half blue, with an EXIF
// orientation when `orientation` is not 0.
std::string HalvesJpeg(std::uint32_t w, std::uint32_t h, int orientation, bool progressive = false,
                       bool cmyk = false) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;  // NOLINT: libjpeg's own type
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = cmyk ? 4 : 3;
  c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  if (orientation != 0) {
    const std::string app1 = std::string("Exif\0\0", 6) + ExifBlock(orientation, false);
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                      static_cast<unsigned>(app1.size()));
  }
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * c.input_components);
  while (c.next_scanline < h) {
    for (std::uint32_t x = 0; x < w; ++x) {
      JSAMPLE* p = row.data() + x * c.input_components;
      if (cmyk) {  // stored inverted, as Adobe's files are: 255 is no ink
        p[0] = 255;
        p[1] = x < w / 2 ? 0 : 255;
        p[2] = x < w / 2 ? 0 : 255;
        p[3] = 255;
      } else {
        p[0] = x < w / 2 ? 255 : 0;
        p[1] = 0;
        p[2] = x < w / 2 ? 0 : 255;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

TEST(HostPictures, JpegOrientationAndBandsTileTheTurnedPicture) {
  // A JPEG tagged 6 (a phone held upright): the red left half comes out on top.
  Picture photo;
  std::string problem;
  ASSERT_TRUE(printhost::DecodePicture(HalvesJpeg(64, 32, 6), PictureFormat::kJpeg, &photo, &problem)) << problem;
  ASSERT_EQ(photo.width, 32u);
  ASSERT_EQ(photo.height, 64u);
  EXPECT_GT(RgbAt(photo, 16, 8)[0], 200);
  EXPECT_GT(RgbAt(photo, 16, 56)[2], 200);
  // Bands of two rows, in every orientation, put together give the whole.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string file = SixPixelPng(ExifBlock(orientation));
    Picture whole;
    ASSERT_TRUE(printhost::DecodePicture(file, PictureFormat::kPng, &whole, &problem)) << problem;
    printhost::PictureSource source;
    source.bytes = &file;
    printhost::PictureFacts facts;
    ASSERT_TRUE(printhost::ReadPictureFacts(source, PictureFormat::kPng, &facts, &problem));
    const std::size_t stride = (static_cast<std::size_t>(whole.width) * 3 + 3) & ~std::size_t{3};
    std::vector<BYTE> assembled(whole.bits.size(), 0);
    std::vector<int> covered(whole.height, 0);
    ASSERT_TRUE(printhost::ReadPictureBands(
        source, facts, stride * 2,
        [&](std::uint32_t top, const BITMAPINFO& info, const BYTE* bits) {
          const std::uint32_t rows = static_cast<std::uint32_t>(info.bmiHeader.biHeight);
          EXPECT_LE(rows, 2u);
          EXPECT_EQ(info.bmiHeader.biWidth, static_cast<LONG>(whole.width));
          for (std::uint32_t r = 0; r < rows; ++r) ++covered[top + r];
          std::memcpy(assembled.data() + stride * (whole.height - top - rows), bits, stride * rows);
          return true;
        },
        &problem))
        << problem;
    EXPECT_EQ(covered, std::vector<int>(whole.height, 1));
    EXPECT_EQ(assembled, whole.bits);
  }
}

TEST(HostPrints, JpegGoesAsJpegWherePrintersDecodeItElsePixels) {
  ScratchFolder folder;
  folder.Write("plain.jpg", HalvesJpeg(800, 600, 0));
  folder.Write("progressive.jpg", HalvesJpeg(800, 600, 0, true));
  folder.Write("cmyk.jpg", HalvesJpeg(800, 600, 0, false, true));
  folder.Write("phone.jpg", HalvesJpeg(800, 600, 6));
  folder.Write("grey.jpg", MakeGrayJpeg(800, 600));
  struct Case {
    const char* file;
    const char* options;
    const char* note;
    bool asJpeg;
  };
  // A colour JPEG in monochrome is declined by the driver, which cannot grey
  // what the printer decodes: drawn as pixels, it is greyed like any picture
  // (the job check finds no colour on its MONOCHROME page). A grey one goes
  // as it is.
  const Case cases[] = {
      {"plain.jpg", "", "; JPEG sent as JPEG", true},
      {"plain.jpg", "-o color=auto", "; JPEG sent as JPEG", true},
      {"plain.jpg", "-o color=mono", "; JPEG sent as pixels (the driver declined this JPEG)", false},
      {"grey.jpg", "-o color=mono", "; JPEG sent as JPEG", true},
      {"progressive.jpg", "", "; JPEG sent as pixels (progressive)", false},
      {"cmyk.jpg", "", "; JPEG sent as pixels (CMYK)", false},
      {"phone.jpg", "", "; JPEG sent as pixels (turned by its EXIF orientation)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.options);
    const std::string job = std::string(c.file) + ".prn";
    const HostPrint print = PrintInto(folder, std::string(c.file) + " " + c.options + " --output " + job, job);
    EXPECT_THAT(print.run.out, testing::HasSubstr(c.note));
    ASSERT_EQ(print.printed.pages.size(), 1u);
    bool jpegImage = false;
    for (const pclxl::Operator* op : print.printed.pages[0].operators) {
      const pclxl::Attribute* mode = op->name == "ReadImage" ? op->Find("CompressMode") : nullptr;
      if (mode != nullptr && !mode->value.IsReal() && mode->value.Integer() == 2) jpegImage = true;
    }
    EXPECT_EQ(jpegImage, c.asJpeg);
    const std::uintmax_t fileSize = fs::file_size(folder / c.file);
    if (c.asJpeg) {
      // The job is the file's bytes and a few hundred more.
      EXPECT_LT(print.printed.bytes.size(), fileSize + fileSize / 20 + 4096);
    }
  }
  // The phone photo is turned: portrait, taller than wide.
  const HostPrint phone = PrintInto(folder, "phone.jpg --output phone2.prn", "phone2.prn");
  EXPECT_THAT(phone.run.out, testing::StartsWith("printed JPEG picture of 800 x 600 (EXIF orientation 6)"));
  EXPECT_EQ(phone.printed.pages[0].Angle(), 0);
}

TEST(HostText, EveryScriptFindsAFaceAndTheRestIsNamedOnce) {
  printhost::TextFaces faces;
  // Latin, Greek and Cyrillic are the listing face's own; CJK comes from
  // an installed face; an unassigned code point from none.
  for (char32_t c : {U'A', U'\u03A9', U'\u0416'}) EXPECT_EQ(faces.FamilyOf(c), "") << static_cast<int>(c);
  for (char32_t c : {U'\u4E2D', U'\u65E5', U'\uD55C', U'\u3042'}) EXPECT_NE(faces.FamilyOf(c), "") << static_cast<int>(c);
  EXPECT_EQ(faces.FamilyOf(U'\u0378'), "");
  EXPECT_EQ(faces.FamilyOf(U'\u0378'), "");
  EXPECT_EQ(faces.Missing(), std::vector<char32_t>{U'\u0378'});
  EXPECT_EQ(faces.MissingCount(), 2u);
  EXPECT_EQ(printhost::MissingGlyphWarning(faces.Missing(), faces.MissingCount()),
            "2 characters have no glyph in any installed font and print as boxes: U+0378");
  EXPECT_EQ(printhost::ColumnsOf(U'\u4E2D'), 2);
  EXPECT_EQ(printhost::ColumnsOf(U'A'), 1);

  ScratchFolder folder;
  folder.Write("scripts.txt", "Latin \u00e9t\u00e9, \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac, "
                              "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430, \u4e2d\u6587 "
                              "\u65e5\u672c\u8a9e \ud55c\uad6d\uc5b4, \u0378\n");
  const HostPrint print = PrintInto(folder, "scripts.txt --output scripts.prn", "scripts.prn");
  EXPECT_EQ(print.run.err,
            "kestprint: warning: 1 character has no glyph in any installed font and prints as a box: U+0378\n");
  // The listing face and a second face for the CJK text.
  std::set<std::string> fonts;
  for (const pclxl::Operator* op : print.printed.pages[0].operators) {
    if (op->name != "SetFont") continue;
    const pclxl::Attribute* name = op->Find("FontName");
    if (name != nullptr) fonts.insert(name->value.Text());
  }
  EXPECT_EQ(fonts.size(), 2u);
}

}  // namespace
}  // namespace printhost_test
