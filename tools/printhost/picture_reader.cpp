// PNG and JPEG decoding for the print host. Both libraries report errors by
// jumping back out of their calls; every object that must survive the jump
// lives outside the function that set the jump point.
#include "picture_reader.h"

#include <png.h>
#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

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

namespace printhost {
namespace {

std::string SizeProblem(std::uint64_t width, std::uint64_t height) {
  return "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels is too large to print (at most " + std::to_string(kMaxPicturePixels) + " pixels, " +
         std::to_string(kMaxPictureSide) + " on a side)";
}

bool SizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// Makes the picture's DIB of a size already checked.
void Allocate(Picture* picture, std::uint32_t width, std::uint32_t height) {
  picture->width = width;
  picture->height = height;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  picture->bits.assign(stride * height, 0xFF);
  BITMAPINFOHEADER& h = picture->info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = static_cast<LONG>(width);
  h.biHeight = static_cast<LONG>(height);
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(picture->bits.size());
}

// The DIB row of picture row y (counted from the top).
BYTE* DibRow(Picture* picture, std::uint32_t y) {
  const std::size_t stride =
      (static_cast<std::size_t>(picture->width) * 3 + 3) & ~static_cast<std::size_t>(3);
  return picture->bits.data() + stride * (picture->height - 1 - y);
}

// ---- PNG ----------------------------------------------------------------------

struct PngSource {
  const std::string* bytes;
  std::size_t at;
  char message[200];
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->bytes->size() - source->at) png_error(png, "the file ends early");
  std::memcpy(out, source->bytes->data() + source->at, count);
  source->at += count;
}

void PngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Reads one RGBA row and lays it over white into the DIB.
void PutRgbaRow(const BYTE* rgba, Picture* picture, std::uint32_t y) {
  BYTE* out = DibRow(picture, y);
  for (std::uint32_t x = 0; x < picture->width; ++x, rgba += 4, out += 3) {
    const unsigned a = rgba[3];
    for (int c = 0; c < 3; ++c) out[2 - c] = static_cast<BYTE>((rgba[c] * a + 255 * (255 - a) + 127) / 255);
  }
}

// The size a PNG's header declares: the first chunk is IHDR, width and
// height its first two big-endian words. False when the header is not there.
bool PngDeclaredSize(const std::string& bytes, std::uint64_t* width, std::uint64_t* height) {
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return false;
  const auto word = [&](std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  *width = word(16);
  *height = word(20);
  return true;
}

// What a decode that jumped back reports. Kept out of the functions that call
// setjmp, so no string lives across the jump.
[[gnu::noinline]] void DecodeFailed(Picture* picture, std::string* problem, bool tooLarge, std::uint64_t width,
                                    std::uint64_t height, const char* damaged, const char* message) {
  picture->bits.clear();
  *problem = tooLarge ? SizeProblem(width, height) : std::string(damaged) + message;
}

bool DecodePng(const std::string& bytes, Picture* picture, std::string* problem) {
  // A picture too large to print is refused on its header alone, before
  // libpng reads (or misses) anything after it.
  std::uint64_t headerWidth = 0, headerHeight = 0;
  if (PngDeclaredSize(bytes, &headerWidth, &headerHeight) && headerWidth > 0 && headerHeight > 0 &&
      !SizeAllowed(headerWidth, headerHeight)) {
    *problem = SizeProblem(headerWidth, headerHeight);
    return false;
  }
  PngSource source{&bytes, 0, {0}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
  if (png == nullptr) {
    *problem = "damaged PNG: out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Made before the jump point, so a jump back frees them.
  std::vector<BYTE> row;
  std::vector<BYTE> whole;
  std::vector<png_bytep> rows;
  // Read after a jump back, so kept in memory.
  volatile bool tooLarge = false;
  volatile std::uint64_t declaredWidth = 0, declaredHeight = 0;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    DecodeFailed(picture, problem, tooLarge, declaredWidth, declaredHeight, "damaged PNG: ", source.message);
    return false;
  }
  png_set_read_fn(png, &source, PngRead);
  // The header may declare any size: it is checked before a row is read.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  declaredWidth = width;
  declaredHeight = height;
  if (!SizeAllowed(width, height)) {
    tooLarge = true;
    png_error(png, "too large");
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  Allocate(picture, width, height);
  row.resize(static_cast<std::size_t>(width) * 4);
  if (passes > 1) {
    // Interlaced rows come back in several passes: keep the whole image.
    whole.resize(static_cast<std::size_t>(width) * 4 * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = whole.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    for (png_uint_32 y = 0; y < height; ++y) PutRgbaRow(rows[y], picture, y);
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, row.data(), nullptr);
      PutRgbaRow(row.data(), picture, y);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- JPEG ---------------------------------------------------------------------

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings about damaged data (level -1) end the decode too: a picture
// printed with grey where its data was missing is not the picture.
void JpegMessage(j_common_ptr info, int level) {
  if (level < 0) JpegExit(info);
}

bool DecodeJpeg(const std::string& bytes, Picture* picture, std::string* problem) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegExit;
  errors.manager.emit_message = JpegMessage;
  std::vector<BYTE> row;
  // Read after a jump back, so kept in memory.
  volatile bool tooLarge = false;
  volatile std::uint64_t declaredWidth = 0, declaredHeight = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    DecodeFailed(picture, problem, tooLarge, declaredWidth, declaredHeight, "damaged JPEG: ", errors.message);
    return false;
  }
  jpeg_create_decompress(&info);
  // libjpeg takes the length as a 32-bit number on Windows.
  if (bytes.size() > std::numeric_limits<DWORD>::max()) {
    std::snprintf(errors.message, sizeof errors.message, "the file is over 4 GiB");
    std::longjmp(errors.jump, 1);
  }
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  declaredWidth = info.image_width;
  declaredHeight = info.image_height;
  if (!SizeAllowed(info.image_width, info.image_height)) {
    tooLarge = true;
    std::longjmp(errors.jump, 1);
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    std::snprintf(errors.message, sizeof errors.message, "CMYK pictures are not supported");
    std::longjmp(errors.jump, 1);
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  Allocate(picture, info.output_width, info.output_height);
  row.resize(static_cast<std::size_t>(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    const std::uint32_t y = info.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    BYTE* out = DibRow(picture, y);
    for (std::uint32_t x = 0; x < info.output_width; ++x) {
      out[x * 3] = row[x * 3 + 2];
      out[x * 3 + 1] = row[x * 3 + 1];
      out[x * 3 + 2] = row[x * 3];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

PictureFormat SniffPicture(const std::string& bytes) {
  static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return PictureFormat::kPng;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    return PictureFormat::kJpeg;
  return PictureFormat::kNone;
}

bool DecodePicture(const std::string& bytes, PictureFormat format, Picture* picture, std::string* problem) {
  *picture = Picture{};
  if (format == PictureFormat::kPng) return DecodePng(bytes, picture, problem);
  if (format == PictureFormat::kJpeg) return DecodeJpeg(bytes, picture, problem);
  *problem = "not a PNG or JPEG picture";
  return false;
}

}  // namespace printhost
