// Pictures read from PNG and JPEG files with libpng and libjpeg into a
// device-independent bitmap an application can hand to StretchDIBits.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace printhost {

// The most pixels (and the longest side) a picture may have: larger ones
// would need more memory than a page of the printer's largest paper at its
// highest resolution, many times over.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 27;
inline constexpr std::uint32_t kMaxPictureSide = 65535;

// A 24-bit bottom-up DIB: rows of BGR pixels, each padded to 4 bytes.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<BYTE> bits;
  BITMAPINFO info{};
};

enum class PictureFormat { kNone, kPng, kJpeg };

// The format a file's first bytes announce.
PictureFormat SniffPicture(const std::string& bytes);

// Decodes a whole file's bytes (read); on failure answers false with what
// was wrong in `problem` ("damaged PNG: ...", "a picture of W x H pixels is
// too large to print ..."), and `picture` is left empty.
bool DecodePicture(const std::string& bytes, PictureFormat format, Picture* picture, std::string* problem);

}  // namespace printhost
