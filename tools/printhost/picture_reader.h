// Pictures read from PNG and JPEG files with libpng and libjpeg, a row at a
// time, and turned as their EXIF orientation says, into device-independent
// bitmaps an application hands to StretchDIBits: the whole picture for small
// ones, bands of rows for files of any size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace printhost {

// The most pixels (and the longest side) a picture may have. Files are
// drawn in bands, so the limit is not memory but time: a picture this large
// takes seconds to decode, and no printer page holds more detail.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;
inline constexpr std::uint32_t kMaxPictureSide = 65535;
// An interlaced PNG arrives in passes over the whole picture, so it is read
// whole: it may have at most this many pixels.
inline constexpr std::uint64_t kMaxInterlacedPixels = std::uint64_t{1} << 25;
// The largest block of memory libpng may take for a PNG (a row, or the EXIF:
// an EXIF chunk any larger is skipped).
inline constexpr std::size_t kMostPngBlock = std::size_t{8} << 20;
// The most bytes of pixels the band reader holds at once.
inline constexpr std::size_t kBandBytes = std::size_t{24} << 20;

// A 24-bit bottom-up DIB: rows of BGR pixels, each padded to 4 bytes.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<BYTE> bits;
  BITMAPINFO info{};
};

// The bytes of one row of a 24-bit DIB `width` pixels wide, padded to 4.
std::size_t StrideOf(std::uint32_t width);
// The header of a bottom-up 24-bit DIB of `width` x `rows`.
void FillHeader(BITMAPINFO* info, std::uint32_t width, std::uint32_t rows);

enum class PictureFormat { kNone, kPng, kJpeg };

// The format a file's first bytes announce.
PictureFormat SniffPicture(const std::string& bytes);

// What a picture's header says, read without decoding its pixels.
struct PictureFacts {
  PictureFormat format = PictureFormat::kNone;
  std::uint32_t width = 0;  // as stored, before the orientation
  std::uint32_t height = 0;
  int orientation = 1;  // EXIF orientation 1-8 (1: as stored)
  // JPEG only: what a printer's JPEG decoder needs to know.
  int components = 0;
  bool baseline = false;  // sequential Huffman coding (not progressive, not arithmetic)
  bool cmyk = false;
  // The size once turned: orientations 5 to 8 swap the sides.
  std::uint32_t OrientedWidth() const { return orientation >= 5 ? height : width; }
  std::uint32_t OrientedHeight() const { return orientation >= 5 ? width : height; }
};

// The EXIF orientation in a TIFF structure (an Exif block after its
// "Exif\0\0" prefix, or a PNG eXIf chunk) of `size` bytes; 1 when the
// structure is damaged or holds no valid orientation.
int ExifOrientation(const BYTE* tiff, std::size_t size);

// Where a picture's bytes come from: a file already read, or a file read as
// it is decoded.
struct PictureSource {
  const std::string* bytes = nullptr;  // the whole file, or
  std::string path;                    // the file's path
};

// Reads the header of a picture; false with the problem ("damaged PNG: ...",
// "a picture of W x H pixels is too large to print ...").
bool ReadPictureFacts(const PictureSource& source, PictureFormat format, PictureFacts* facts, std::string* problem);

// Decodes a JPEG whole into a sink that keeps nothing: true when libjpeg
// reads every row and the end of the image without an error or a warning of
// damaged data; else false with the problem ("damaged JPEG: ..."). A JPEG
// that goes to the printer as its own bytes is checked so first, as the
// printer has no way to say it could not decode it.
bool JpegDecodes(const PictureSource& source, std::string* problem);

// Receives one band of the turned picture: a bottom-up 24-bit DIB of
// `info` (its height the band's rows) whose top row is row `top` of the
// turned picture. Answers false to stop.
using BandSink = std::function<bool(std::uint32_t top, const BITMAPINFO& info, const BYTE* bits)>;

// Decodes the picture in bands of at most `bandBytes` bytes, turned as
// `facts` says, and hands each band to `sink`. The bands cover the turned
// picture once, not necessarily from the top down. False with the problem.
bool ReadPictureBands(const PictureSource& source, const PictureFacts& facts, std::size_t bandBytes,
                      const BandSink& sink, std::string* problem);

// Decodes a whole file's bytes (read), turned as its EXIF orientation says;
// on failure answers false with what was wrong in `problem`, and `picture`
// is left empty.
bool DecodePicture(const std::string& bytes, PictureFormat format, Picture* picture, std::string* problem);

}  // namespace printhost
