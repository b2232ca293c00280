// Eight bytes at a time for the row compressors' scans.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace raster_words {

inline std::uint64_t Load8(const BYTE* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// True when some byte of `x` is zero.
inline bool HasZeroByte(std::uint64_t x) {
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

}  // namespace raster_words
