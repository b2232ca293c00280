// PNG and JPEG decoding for the print host, a row at a time. Both libraries
// report errors by jumping back out of their calls: every entry into them
// sets its own jump point, and whatever must survive the jump lives in the
// reader object, not in the function that set it.
#include "picture_reader.h"

#include <png.h>
#include <windows.h>

#include <algorithm>
#include <cinttypes>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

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

// ---- EXIF ---------------------------------------------------------------------

// Reads a 16- or 32-bit number of the TIFF structure's byte order.
std::uint32_t TiffNumber(const BYTE* p, int bytes, bool little) {
  std::uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= static_cast<std::uint32_t>(p[little ? k : bytes - 1 - k]) << (8 * k);
  return v;
}

// The orientation among a JPEG's saved APP1 markers; 1 when none says.
int JpegOrientation(jpeg_decompress_struct* info) {
  for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
    return ExifOrientation(m->data + 6, m->data_length - 6);
  }
  return 1;
}

// ---- Where the bytes come from --------------------------------------------------

// A file already in memory, or one read as the decoder asks.
class Input {
 public:
  bool Open(const PictureSource& source, std::string* problem) {
    bytes_ = source.bytes;
    at_ = 0;
    if (bytes_ != nullptr) {
      size_ = bytes_->size();
      return true;
    }
    file_ = std::fopen(source.path.c_str(), "rb");
    if (file_ == nullptr) *problem = "cannot be read (no such file, or no permission)";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(source.path, error);
    size_ = error ? kUnknown : static_cast<std::uint64_t>(size);
    return file_ != nullptr;
  }
  ~Input() {
    if (file_ != nullptr) std::fclose(file_);
  }
  // Up to `count` bytes into `out`; the number read.
  std::size_t Read(BYTE* out, std::size_t count) {
    if (file_ != nullptr) {
      const std::size_t n = std::fread(out, 1, count, file_);
      at_ += n;
      return n;
    }
    const std::size_t n = std::min(count, bytes_->size() - at_);
    std::memcpy(out, bytes_->data() + at_, n);
    at_ += n;
    return n;
  }
  // The first `count` bytes, read without moving on; shorter at the end.
  std::string Peek(std::size_t count) {
    if (file_ == nullptr) return bytes_->substr(0, count);
    std::string head(count, '\0');
    head.resize(std::fread(head.data(), 1, count, file_));
    std::rewind(file_);
    return head;
  }
  std::FILE* file() const { return file_; }
  const std::string* bytes() const { return bytes_; }
  // How many bytes are left to read; false when the size is not known (a
  // file whose size the system does not tell).
  bool Left(std::uint64_t* left) const {
    if (size_ == kUnknown || at_ > size_) return false;
    *left = size_ - at_;
    return true;
  }

 private:
  static constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
  const std::string* bytes_ = nullptr;
  std::size_t at_ = 0;
  std::uint64_t size_ = kUnknown;
  std::FILE* file_ = nullptr;
};

// One decoder of either format: the header, then rows from the top.
class RowDecoder {
 public:
  virtual ~RowDecoder() = default;
  // Reads the header into `facts`.
  virtual bool Start(const PictureSource& source, PictureFacts* facts, std::string* problem) = 0;
  // Decodes the next row into `bgr` (width x 3 bytes, BGR over white).
  virtual bool Next(BYTE* bgr, std::string* problem) = 0;
};

// ---- PNG ----------------------------------------------------------------------

class PngDecoder : public RowDecoder {
 public:
  ~PngDecoder() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }

  bool Start(const PictureSource& source, PictureFacts* facts, std::string* problem) override {
    if (!input_.Open(source, problem)) return false;
    // A picture too large to print is refused on its header alone, before
    // libpng reads (or misses) anything after it.
    const std::string head = input_.Peek(24);
    if (head.size() == 24 && head.compare(12, 4, "IHDR") == 0) {
      const auto word = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(head[at + k]);
        return v;
      };
      facts->width = static_cast<std::uint32_t>(word(16));
      facts->height = static_cast<std::uint32_t>(word(20));
      if (word(16) > 0 && word(20) > 0 && !SizeAllowed(word(16), word(20))) {
        *problem = SizeProblem(word(16), word(20));
        return false;
      }
    }
    png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, this, Error, Warning, nullptr, Allocate, Release);
    if (png_ == nullptr) return Fail(problem);
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr || setjmp(png_jmpbuf(png_))) return Fail(problem);
    png_set_read_fn(png_, this, Read);
    png_set_chunk_malloc_max(png_, kMostPngBlock);
    // Of the chunks that may come after the header only the EXIF is used:
    // libpng skips the others unread rather than keeping texts, profiles and
    // palettes of suggestions (each up to the limit above once inflated) for
    // nobody.
    static const png_byte kExifChunk[] = {'e', 'X', 'I', 'f', '\0'};
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, kExifChunk, 1);
    // The header may declare any size: it is checked before a row is read.
    png_set_user_limits(png_, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    facts->format = PictureFormat::kPng;
    facts->width = width_;
    facts->height = height_;
    if (!SizeAllowed(width_, height_)) {
      *problem = SizeProblem(width_, height_);
      return false;
    }
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png_, info_, &exifSize, &exif) != 0 && exif != nullptr)
      facts->orientation = ExifOrientation(exif, exifSize);
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    rgba_.resize(static_cast<std::size_t>(width_) * 4);
    if (passes > 1) {
      // Interlaced rows come back in several passes over the whole picture.
      if (static_cast<std::uint64_t>(width_) * height_ > kMaxInterlacedPixels) {
        *problem = "an interlaced PNG of " + std::to_string(width_) + " x " + std::to_string(height_) +
                   " pixels is too large to print (at most " + std::to_string(kMaxInterlacedPixels) +
                   " pixels when interlaced)";
        return false;
      }
      whole_.resize(static_cast<std::size_t>(width_) * 4 * height_);
      std::vector<png_bytep> rows(height_);
      for (png_uint_32 y = 0; y < height_; ++y) rows[y] = whole_.data() + static_cast<std::size_t>(y) * width_ * 4;
      png_read_image(png_, rows.data());
    }
    return true;
  }

  bool Next(BYTE* bgr, std::string* problem) override {
    if (!ReadRow(problem)) return false;
    const BYTE* rgba = whole_.empty() ? rgba_.data() : whole_.data() + static_cast<std::size_t>(row_) * width_ * 4;
    ++row_;
    // Laid over white.
    for (std::uint32_t x = 0; x < width_; ++x, rgba += 4, bgr += 3) {
      const unsigned a = rgba[3];
      for (int c = 0; c < 3; ++c) bgr[2 - c] = static_cast<BYTE>((rgba[c] * a + 255 * (255 - a) + 127) / 255);
    }
    return true;
  }

 private:
  // Reads the next row of a picture that is not interlaced into rgba_.
  [[gnu::noinline]] bool ReadRow(std::string* problem) {
    if (!whole_.empty()) return true;
    if (setjmp(png_jmpbuf(png_))) return Fail(problem);
    png_read_row(png_, rgba_.data(), nullptr);
    return true;
  }
  static void Read(png_structp png, png_bytep out, png_size_t count) {
    auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (self->input_.Read(out, count) != count) png_error(png, "the file ends early");
    // libpng sets aside as much memory as a chunk's length says before it
    // reads the chunk (its EXIF reader then fills it a byte at a time): a
    // length beyond what is left of the file is refused as it is read.
    std::uint64_t left = 0;
    if (count != 8 || png_get_io_state(png) != (PNG_IO_READING | PNG_IO_CHUNK_HDR) || !self->input_.Left(&left))
      return;
    const std::uint64_t length = png_get_uint_32(out);
    if (length + 4 <= left) return;  // the data and its CRC
    const bool named = std::all_of(out + 4, out + 8, [](png_byte c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    char text[100];
    std::snprintf(text, sizeof text, "the file ends early (its %.*s%schunk is %" PRIu64 " bytes long)", named ? 4 : 0,
                  reinterpret_cast<const char*>(out + 4), named ? " " : "", length);
    png_error(png, text);
  }
  // No block libpng asks for may be larger than kMostPngBlock: libpng holds
  // the chunks it keeps to that limit, but its EXIF reader asks for the
  // chunk's whole length unchecked. Refused, the EXIF is skipped (libpng
  // warns and reads on) and the picture prints as stored.
  static png_voidp Allocate(png_structp, png_alloc_size_t size) {
    return size <= kMostPngBlock ? std::malloc(size) : nullptr;
  }
  static void Release(png_structp, png_voidp block) { std::free(block); }
  static void Error(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
    std::snprintf(self->message_, sizeof self->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void Warning(png_structp, png_const_charp) {}
  [[gnu::noinline]] bool Fail(std::string* problem) {
    *problem = std::string("damaged PNG: ") + (message_[0] != 0 ? message_ : "out of memory");
    return false;
  }

  Input input_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::uint32_t width_ = 0, height_ = 0, row_ = 0;
  std::vector<BYTE> rgba_;
  std::vector<BYTE> whole_;
  char message_[200] = {0};
};

// ---- JPEG ---------------------------------------------------------------------

class JpegDecoder : public RowDecoder {
 public:
  JpegDecoder() {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = Exit;
    errors_.manager.emit_message = Message;
  }
  ~JpegDecoder() override {
    if (created_) jpeg_destroy_decompress(&info_);
  }

  bool Start(const PictureSource& source, PictureFacts* facts, std::string* problem) override {
    if (!input_.Open(source, problem)) return false;
    if (setjmp(errors_.jump)) return Fail(problem);
    jpeg_create_decompress(&info_);
    created_ = true;
    if (input_.file() != nullptr) {
      jpeg_stdio_src(&info_, input_.file());
    } else {
      // libjpeg takes the length as a 32-bit number on Windows.
      if (input_.bytes()->size() > std::numeric_limits<DWORD>::max()) {
        *problem = "damaged JPEG: the file is over 4 GiB";
        return false;
      }
      jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(input_.bytes()->data()),
                   static_cast<DWORD>(input_.bytes()->size()));
    }
    jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info_, TRUE);
    facts->format = PictureFormat::kJpeg;
    facts->width = info_.image_width;
    facts->height = info_.image_height;
    facts->orientation = JpegOrientation(&info_);
    facts->components = info_.num_components;
    facts->baseline = !info_.progressive_mode && !info_.arith_code;
    facts->cmyk = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    if (!SizeAllowed(info_.image_width, info_.image_height)) {
      *problem = SizeProblem(info_.image_width, info_.image_height);
      return false;
    }
    // CMYK pictures (Adobe's are stored inverted) become RGB here.
    info_.out_color_space = facts->cmyk ? JCS_CMYK : JCS_RGB;
    if (checkOnly_) {
      // A check keeps no pixels: the samples stay in the file's own colour
      // space, are not smoothed, and come out at an eighth of the size, where
      // each block's pixel is its DC term alone. The entropy-coded data of
      // every block, AC terms included, is still decoded to its end, so a
      // corrupt, cut or misplaced stretch fails as it does at full size.
      info_.out_color_space = info_.jpeg_color_space;
      info_.do_fancy_upsampling = FALSE;
      info_.scale_num = 1;
      info_.scale_denom = 8;
    }
    jpeg_start_decompress(&info_);
    row_.resize(static_cast<std::size_t>(info_.output_width) * info_.output_components);
    return true;
  }

  // Asked before Start: the decoder only checks the file (see Drain).
  void CheckOnly() { checkOnly_ = true; }

  // Decodes every row that is left and throws the pixels away.
  bool Drain(std::string* problem) {
    const std::size_t rowBytes = row_.size();
    const std::size_t batch = static_cast<std::size_t>(std::max(1, info_.rec_outbuf_height));
    scratch_.resize(rowBytes * batch);
    scratchRows_.resize(batch);
    for (std::size_t k = 0; k < batch; ++k) scratchRows_[k] = scratch_.data() + rowBytes * k;
    return ReadToEnd(problem);
  }

  bool Next(BYTE* bgr, std::string* problem) override {
    if (!ReadRow(problem)) return false;
    const BYTE* in = row_.data();
    const std::uint32_t width = info_.output_width;
    if (info_.out_color_space == JCS_CMYK) {
      // Adobe's files store CMYK inverted (255 is no ink); others as is.
      const unsigned flip = info_.saw_Adobe_marker ? 0 : 255;
      for (std::uint32_t x = 0; x < width; ++x, in += 4, bgr += 3) {
        const unsigned k = in[3] ^ flip;
        bgr[0] = static_cast<BYTE>(((in[2] ^ flip) * k + 127) / 255);
        bgr[1] = static_cast<BYTE>(((in[1] ^ flip) * k + 127) / 255);
        bgr[2] = static_cast<BYTE>(((in[0] ^ flip) * k + 127) / 255);
      }
    } else {
      for (std::uint32_t x = 0; x < width; ++x, in += 3, bgr += 3) {
        bgr[0] = in[2];
        bgr[1] = in[1];
        bgr[2] = in[0];
      }
    }
    return true;
  }

 private:
  struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
  };
  [[gnu::noinline]] bool ReadRow(std::string* problem) {
    if (setjmp(errors_.jump)) return Fail(problem);
    JSAMPROW rows[1] = {row_.data()};
    if (jpeg_read_scanlines(&info_, rows, 1) != 1) {
      *problem = "damaged JPEG: the file ends early";
      return false;
    }
    return true;
  }
  // Decodes the rest of the picture a few rows at a time into one scratch
  // buffer, then reads on to the end of the image, so that damage anywhere
  // in the file (a scan cut short, a marker out of place, bytes after the
  // last scan) is found.
  // The scratch rows are made before the jump point: nothing that owns
  // memory may be made after it.
  [[gnu::noinline]] bool ReadToEnd(std::string* problem) {
    if (setjmp(errors_.jump)) return Fail(problem);
    const JDIMENSION batch = static_cast<JDIMENSION>(scratchRows_.size());
    while (info_.output_scanline < info_.output_height) {
      if (jpeg_read_scanlines(&info_, scratchRows_.data(), batch) == 0) {
        *problem = "damaged JPEG: the file ends early";
        return false;
      }
    }
    jpeg_finish_decompress(&info_);
    return true;
  }
  static void Exit(j_common_ptr info) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
  }
  // Warnings about damaged data (level -1) end the decode too: a picture
  // printed with grey where its data was missing is not the picture.
  static void Message(j_common_ptr info, int level) {
    if (level < 0) Exit(info);
  }
  [[gnu::noinline]] bool Fail(std::string* problem) {
    *problem = std::string("damaged JPEG: ") + errors_.message;
    return false;
  }

  Input input_;
  jpeg_decompress_struct info_{};
  Errors errors_{};
  bool created_ = false;
  bool checkOnly_ = false;
  std::vector<BYTE> row_;
  std::vector<BYTE> scratch_;
  std::vector<JSAMPROW> scratchRows_;
};

std::unique_ptr<RowDecoder> StartDecoder(const PictureSource& source, PictureFormat format, PictureFacts* facts,
                                         std::string* problem) {
  std::unique_ptr<RowDecoder> decoder;
  if (format == PictureFormat::kPng) decoder = std::make_unique<PngDecoder>();
  if (format == PictureFormat::kJpeg) decoder = std::make_unique<JpegDecoder>();
  if (decoder == nullptr) {
    *problem = "not a PNG or JPEG picture";
    return nullptr;
  }
  *facts = PictureFacts{};
  if (!decoder->Start(source, facts, problem)) return nullptr;
  return decoder;
}

// Where source pixel (sx, sy) of a w x h picture goes once turned as
// `orientation` says (the EXIF meaning: 2 mirrors, 3 turns half round, 6
// turns a quarter clockwise, 8 a quarter anticlockwise, 5 and 7 mirror across
// a diagonal).
void Turned(int orientation, std::uint32_t w, std::uint32_t h, std::uint32_t sx, std::uint32_t sy,
            std::uint32_t* ox, std::uint32_t* oy) {
  switch (orientation) {
    case 2: *ox = w - 1 - sx; *oy = sy; break;
    case 3: *ox = w - 1 - sx; *oy = h - 1 - sy; break;
    case 4: *ox = sx; *oy = h - 1 - sy; break;
    case 5: *ox = sy; *oy = sx; break;
    case 6: *ox = h - 1 - sy; *oy = sx; break;
    case 7: *ox = h - 1 - sy; *oy = w - 1 - sx; break;
    case 8: *ox = sy; *oy = w - 1 - sx; break;
    default: *ox = sx; *oy = sy; break;
  }
}

}  // namespace

int ExifOrientation(const BYTE* tiff, std::size_t size) {
  if (tiff == nullptr || size < 8) return 1;
  bool little = false;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    little = true;
  } else if (!(tiff[0] == 'M' && tiff[1] == 'M')) {
    return 1;
  }
  if (TiffNumber(tiff + 2, 2, little) != 42) return 1;
  const std::uint32_t ifd = TiffNumber(tiff + 4, 4, little);
  if (ifd < 8 || ifd > size - 2) return 1;
  const std::uint32_t entries = TiffNumber(tiff + ifd, 2, little);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t at = static_cast<std::size_t>(ifd) + 2 + static_cast<std::size_t>(i) * 12;
    if (at + 12 > size) return 1;
    if (TiffNumber(tiff + at, 2, little) != 0x0112) continue;
    // A SHORT (type 3) of count 1, its value in the entry itself.
    if (TiffNumber(tiff + at + 2, 2, little) != 3 || TiffNumber(tiff + at + 4, 4, little) != 1) return 1;
    const std::uint32_t value = TiffNumber(tiff + at + 8, 2, little);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

std::size_t StrideOf(std::uint32_t width) {
  return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

void FillHeader(BITMAPINFO* info, std::uint32_t width, std::uint32_t rows) {
  *info = BITMAPINFO{};
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = static_cast<LONG>(width);
  h.biHeight = static_cast<LONG>(rows);
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(StrideOf(width) * rows);
}

PictureFormat SniffPicture(const std::string& bytes) {
  static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return PictureFormat::kPng;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    return PictureFormat::kJpeg;
  return PictureFormat::kNone;
}

bool ReadPictureFacts(const PictureSource& source, PictureFormat format, PictureFacts* facts,
                      std::string* problem) {
  return StartDecoder(source, format, facts, problem) != nullptr;
}

bool JpegDecodes(const PictureSource& source, std::string* problem) {
  JpegDecoder decoder;
  decoder.CheckOnly();
  PictureFacts facts;
  return decoder.Start(source, &facts, problem) && decoder.Drain(problem);
}

bool ReadPictureBands(const PictureSource& source, const PictureFacts& facts, std::size_t bandBytes,
                      const BandSink& sink, std::string* problem) {
  const std::uint32_t w = facts.width, h = facts.height;
  const std::uint32_t outW = facts.OrientedWidth(), outH = facts.OrientedHeight();
  const std::size_t stride = StrideOf(outW);
  const bool turned = facts.orientation >= 5;
  // A band is some rows of the turned picture: rows of the file when it
  // is not turned a quarter, else columns of the file, one pass each.
  const std::uint32_t bandRows =
      static_cast<std::uint32_t>(std::clamp<std::size_t>(bandBytes / stride, 1, outH));
  std::vector<BYTE> band(stride * bandRows, 0);
  std::vector<BYTE> row(static_cast<std::size_t>(w) * 3);
  BITMAPINFO info;
  std::unique_ptr<RowDecoder> decoder;
  PictureFacts again;
  const auto restart = [&] {
    decoder = StartDecoder(source, facts.format, &again, problem);
    return decoder != nullptr && again.width == w && again.height == h;
  };
  // Hands the band of turned rows [top, top + rows) to the sink.
  const auto emit = [&](std::uint32_t top, std::uint32_t rows) {
    FillHeader(&info, outW, rows);
    // The band's rows sit at the end of the buffer when it is short, so the
    // bottom-up DIB starts where its first row is.
    return sink(top, info, band.data() + stride * (bandRows - rows));
  };
  // The buffer row of turned row `oy` in a band starting at `top` of `rows`.
  const auto bandRow = [&](std::uint32_t oy, std::uint32_t top, std::uint32_t rows) {
    return band.data() + stride * (bandRows - rows) + stride * (rows - 1 - (oy - top));
  };
  if (!turned) {
    if (!restart()) return false;
    const bool upsideDown = facts.orientation == 3 || facts.orientation == 4;
    for (std::uint32_t y0 = 0; y0 < h; y0 += bandRows) {
      const std::uint32_t rows = std::min(bandRows, h - y0);
      const std::uint32_t top = upsideDown ? h - y0 - rows : y0;
      for (std::uint32_t y = y0; y < y0 + rows; ++y) {
        if (!decoder->Next(row.data(), problem)) return false;
        std::uint32_t ox = 0, oy = 0;
        Turned(facts.orientation, w, h, 0, y, &ox, &oy);
        BYTE* out = bandRow(oy, top, rows);
        if (facts.orientation == 2 || facts.orientation == 3) {
          for (std::uint32_t x = 0; x < w; ++x) std::memcpy(out + (w - 1 - x) * 3, row.data() + x * 3, 3);
        } else {
          std::memcpy(out, row.data(), row.size());
        }
      }
      if (!emit(top, rows)) return true;
    }
    return true;
  }
  // Turned a quarter: each band is a strip of the file's columns, read in
  // a pass of its own.
  for (std::uint32_t top = 0; top < outH; top += bandRows) {
    const std::uint32_t rows = std::min(bandRows, outH - top);
    if (!restart()) return false;
    // The file's columns that become the band's rows.
    const bool fromLeft = facts.orientation == 5 || facts.orientation == 6;
    const std::uint32_t first = fromLeft ? top : w - top - rows;
    for (std::uint32_t sy = 0; sy < h; ++sy) {
      if (!decoder->Next(row.data(), problem)) return false;
      for (std::uint32_t sx = first; sx < first + rows; ++sx) {
        std::uint32_t ox = 0, oy = 0;
        Turned(facts.orientation, w, h, sx, sy, &ox, &oy);
        std::memcpy(bandRow(oy, top, rows) + ox * 3, row.data() + sx * 3, 3);
      }
    }
    if (!emit(top, rows)) return true;
  }
  return true;
}

bool DecodePicture(const std::string& bytes, PictureFormat format, Picture* picture, std::string* problem) {
  *picture = Picture{};
  PictureSource source;
  source.bytes = &bytes;
  PictureFacts facts;
  if (!ReadPictureFacts(source, format, &facts, problem)) return false;
  Picture whole;
  whole.width = facts.OrientedWidth();
  whole.height = facts.OrientedHeight();
  const std::size_t stride = StrideOf(whole.width);
  whole.bits.assign(stride * whole.height, 0xFF);
  FillHeader(&whole.info, whole.width, whole.height);
  const bool ok = ReadPictureBands(
      source, facts, stride * whole.height,
      [&](std::uint32_t top, const BITMAPINFO& info, const BYTE* bits) {
        // Bottom-up: the band's last row is the lowest, rows [top, top + rows).
        const std::uint32_t rows = static_cast<std::uint32_t>(info.bmiHeader.biHeight);
        std::memcpy(whole.bits.data() + stride * (whole.height - top - rows), bits, stride * rows);
        return true;
      },
      problem);
  if (!ok) return false;
  *picture = std::move(whole);
  return true;
}

}  // namespace printhost
