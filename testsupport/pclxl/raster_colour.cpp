// Whether the direct RGB pixels of an image or raster pattern are all grey.
#include "raster_colour.h"

#include "pclxl_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>

#if PCLXL_CHECK_JPEG
#include <jpeglib.h>
#endif

namespace pclxl {
namespace {

// The format's enumerations for raster data.
constexpr std::int64_t kDirectPixel = 0;
constexpr std::int64_t kEightBits = 2;
// Compared with CompressMode in BlockHasColour; another value matches no branch there and the
// block counts as grey.
enum : std::int64_t { kNoCompression = 0, kRle = 1, kJpeg = 2, kDeltaRow = 3 };
constexpr std::int64_t kDefaultPadMultiple = 4;

// The fallback covers an absent attribute, a real one and any count but one, so the Integer call
// below cannot throw.
std::int64_t IntegerOr(const Operator& op, std::string_view name, std::int64_t missing) {
  const Attribute* a = op.Find(name);
  if (a == nullptr || a->value.IsReal() || a->value.Count() != 1) return missing;
  return a->value.Integer();
}

// Run-length blocks: a header n of 0..127 copies n + 1 bytes, -127..-1
// repeats the next byte 1 - n times, -128 does nothing.
std::optional<std::vector<std::uint8_t>> UndoRunLength(const std::vector<std::uint8_t>& in, std::size_t limit) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  // The limit is tested between runs only, so the output may pass it by up to 127 bytes;
  // BlockHasColour looks no further than its row count.
  while (i < in.size() && out.size() < limit) {
    // The sign decides the kind of run: byte 0xFE becomes -2 and repeats the next byte three
    // times, while 0x02 copies three bytes.
    const auto header = static_cast<std::int8_t>(in[i++]);
    if (header == -128) continue;
    if (header >= 0) {
      const std::size_t n = static_cast<std::size_t>(header) + 1;
      if (in.size() - i < n) return std::nullopt;
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(i + n));
      i += n;
    } else {
      if (i >= in.size()) return std::nullopt;
      out.insert(out.end(), static_cast<std::size_t>(1 - header), in[i++]);
    }
  }
  return out;
}

// Delta-row blocks: each row a 16-bit byte count and commands that replace
// bytes of the seed row (the previous row, across the blocks of one image).
std::optional<std::vector<std::uint8_t>> UndoDeltaRows(const std::vector<std::uint8_t>& in, std::size_t rows,
                                                       std::vector<std::uint8_t>& seed) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  // A row with a byte count of 0 has no commands and still emits the seed, which repeats the row
  // above.
  for (std::size_t r = 0; r < rows; ++r) {
    if (in.size() - i < 2) return std::nullopt;
    const std::size_t length = in[i] | (static_cast<std::size_t>(in[i + 1]) << 8);
    i += 2;
    if (in.size() - i < length) return std::nullopt;
    const std::size_t end = i + length;
    std::size_t pos = 0;
    while (i < end) {
      const std::uint8_t command = in[i++];
      // The top three bits hold the count less one, the low five the offset: 0x42 replaces 3 bytes
      // after skipping 2.
      const std::size_t count = static_cast<std::size_t>(command >> 5) + 1;
      std::size_t offset = command & 31;
      // An offset of 31 goes on in further bytes until one is below 255: 31, 255 and 10 add up to
      // 296.
      if (offset == 31) {
        std::uint8_t more = 0;
        do {
          if (i >= end) return std::nullopt;
          more = in[i++];
          offset += more;
        } while (more == 255);
      }
      pos += offset;
      // The first test keeps the subtraction after it from wrapping; the last keeps the new bytes
      // inside this row's byte count.
      if (pos > seed.size() || seed.size() - pos < count || end - i < count) return std::nullopt;
      std::copy(in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(i + count),
                seed.begin() + static_cast<std::ptrdiff_t>(pos));
      i += count;
      pos += count;
    }
    out.insert(out.end(), seed.begin(), seed.end());
  }
  return out;
}

#if PCLXL_CHECK_JPEG
// The manager must stay the first member, since JpegErrorExit casts the pointer to it back to the
// whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf resume;
};

// libjpeg requires that this handler never return to it, hence the jump.
void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->resume, 1); }
void JpegQuiet(j_common_ptr, int) {}

// Whether a JPEG block decodes to a pixel whose components differ; nullopt
// when it does not decode. Free of objects with destructors between setjmp
// and the end: a libjpeg error jumps back here.
std::optional<bool> JpegHasColour(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& row) {
  jpeg_decompress_struct d;
  JpegError error;
  d.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegQuiet;
  if (setjmp(error.resume) != 0) {
    jpeg_destroy_decompress(&d);
    return std::nullopt;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));  // NOLINT: libjpeg's type
  jpeg_read_header(&d, TRUE);
  d.out_color_space = d.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&d);
  bool colour = false;
  row.resize(static_cast<std::size_t>(d.output_width) * static_cast<std::size_t>(d.output_components));
  while (!colour && d.output_components == 3 && d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&d, rows, 1);
    for (std::size_t p = 0; p + 2 < row.size(); p += 3)
      if (row[p] != row[p + 1] || row[p] != row[p + 2]) colour = true;
  }
  // Rows may still be unread here after an early find; jpeg_finish_decompress would raise an error
  // then, while aborting does not.
  jpeg_abort_decompress(&d);
  jpeg_destroy_decompress(&d);
  return colour;
}
#endif

}  // namespace

void RasterColour::Begin(const Operator& begin, bool rgbDirect) {
  // The fallback -1 equals neither constant, so a missing attribute leaves the object inactive.
  active_ = rgbDirect && IntegerOr(begin, "ColorMapping", -1) == kDirectPixel &&
            IntegerOr(begin, "ColorDepth", -1) == kEightBits;
  width_ = active_ ? static_cast<std::size_t>(std::max<std::int64_t>(IntegerOr(begin, "SourceWidth", 0), 0)) : 0;
  // An empty seed makes the first delta-row block of this picture start from zeros instead of the
  // last picture's row.
  seed_.clear();
}

bool RasterColour::RowsHaveColour(const std::uint8_t* rows, std::size_t count, std::size_t padded) const {
  // Padding after the pixels is left out of the comparison, as its bytes are no colour.
  const std::size_t used = width_ * 3;
  for (std::size_t r = 0; r < count; ++r) {
    const std::uint8_t* p = rows + r * padded;
    for (std::size_t k = 0; k < used; k += 3)
      if (p[k] != p[k + 1] || p[k] != p[k + 2]) return true;
  }
  return false;
}

bool RasterColour::BlockHasColour(const Operator& read) {
  if (!active_ || width_ == 0 || read.data.empty()) return false;
  const std::int64_t mode = IntegerOr(read, "CompressMode", kNoCompression);
  const std::int64_t height = IntegerOr(read, "BlockHeight", 0);
  if (height <= 0) return false;
  const std::size_t rows = static_cast<std::size_t>(height);
  if (mode == kJpeg) {
#if PCLXL_CHECK_JPEG
    std::vector<std::uint8_t> row;
    return JpegHasColour(read.data, row).value_or(false);
#else
    // Without a JPEG decoder an RGB JPEG cannot be shown to be grey.
    return true;
#endif
  }
  std::int64_t multiple = IntegerOr(read, "PadBytesMultiple", kDefaultPadMultiple);
  if (multiple < 1) multiple = 1;
  const std::size_t pad = static_cast<std::size_t>(multiple);
  // Rounds the row up to the padding multiple: 5 pixels take 15 bytes, and with a multiple of 4
  // that gives (15 + 3) / 4 * 4 = 16.
  const std::size_t padded = (width_ * 3 + pad - 1) / pad * pad;
  std::optional<std::vector<std::uint8_t>> pixels;
  if (mode == kNoCompression) {
    pixels = read.data;
  } else if (mode == kRle) {
    pixels = UndoRunLength(read.data, padded * rows);
  } else if (mode == kDeltaRow) {
    // Later blocks of the same row size keep the seed, so their first row builds on the last row
    // of the block before.
    if (seed_.size() != padded) seed_.assign(padded, 0);
    pixels = UndoDeltaRows(read.data, rows, seed_);
  }
  if (!pixels) return false;
  // Only complete rows are judged: 40 bytes at 16 a row give 2, even when BlockHeight says 3.
  const std::size_t whole = std::min(rows, pixels->size() / padded);
  return RowsHaveColour(pixels->data(), whole, padded);
}

}  // namespace pclxl
