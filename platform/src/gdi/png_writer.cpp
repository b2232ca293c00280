// PNG writing with libpng: every surface format is written as 8-bit RGB.
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "gdi_world.h"

namespace platform::gdi {

// Writes a rectangle of a surface to a file through libpng, converting one row at a time to RGB
// bytes. The file handle closes itself on every return, while the libpng structures must be
// destroyed by hand on each path. Success is reported only after the image is finished and the
// stream flushed.
bool WritePng(const Surface& surface, const RECT& area, const std::string& path) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  // A PNG has at least one pixel.
  if (width <= 0 || height <= 0) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Built before setjmp, so a jump back does not skip its construction or destructor; the same
  // buffer serves each row.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports errors by a long jump back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = surface.Pixel(x, y);
      // Offsets count from the area's left edge: with left 10, x 12 starts at byte 6.
      png_byte* p = &row[static_cast<std::size_t>(x - area.left) * 3];
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Bytes still buffered by stdio can fail to be written here, after libpng has finished without
  // an error.
  return std::fflush(file.get()) == 0;
}

}  // namespace platform::gdi
