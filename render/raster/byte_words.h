// Eight bytes at a time for the row compressors' scans.
#pragma once

#include <windows.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace raster_words {

// The byte arithmetic below reads a word's first byte as its lowest.
static_assert(std::endian::native == std::endian::little);

inline std::uint64_t Load8(const BYTE* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store8(BYTE* p, std::uint64_t v) {
  std::memcpy(p, &v, sizeof v);
}

// A mask whose lowest set bit is the top bit of the first zero byte of `x` in
// memory order (bytes above that one may be flagged wrongly; they are never
// looked at); 0 when no byte is zero.
inline std::uint64_t FirstZeroByteMask(std::uint64_t x) {
  return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// The memory index (0 to 7) of the lowest flagged or non-zero byte of a
// non-zero word loaded by Load8 (little-endian: byte 0 is the low byte).
inline DWORD FirstFlaggedByte(std::uint64_t x) {
  return static_cast<DWORD>(std::countr_zero(x)) >> 3;
}

}  // namespace raster_words
