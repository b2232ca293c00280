// The row compressors as they were before their scans went a word and a
// pair mask at a time: the reference that the faster code must match byte
// for byte. Kept only for the tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace raster_reference {

inline std::uint64_t Load8(const BYTE* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline bool HasZeroByte(std::uint64_t x) {
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

namespace rle {
constexpr DWORD kMaxRun = 127;
constexpr DWORD kMaxLiteral = 127;

// True when none of the 8 bytes at `s` equals the byte after it (reads 9).
inline bool EightDifferFromTheirSuccessors(const BYTE* s) {
  return !HasZeroByte(Load8(s) ^ Load8(s + 1));
}

template <bool kWrite>
DWORD Compress(BYTE* out, const BYTE* s, DWORD n) {
  DWORD produced = 0;
  DWORD pos = 0;
  const DWORD last = n - 1;
  while (pos < n) {
    if (pos < last && s[pos] == s[pos + 1]) {
      const BYTE value = s[pos];
      const DWORD left = n - pos;
      const DWORD limit = left < kMaxRun ? left : kMaxRun;
      DWORD run = 2;
      while (run < limit && s[pos + run] == value) {
        ++run;
      }
      if (kWrite) {
        out[produced] = static_cast<BYTE>(257 - run);  // 1 - run as a signed byte
        out[produced + 1] = value;
      }
      produced += 2;
      pos += run;
      if (pos == last) {
        if (kWrite) {
          out[produced] = 0;
          out[produced + 1] = s[pos];
        }
        produced += 2;
        ++pos;
      }
      continue;
    }
    DWORD length = 0;
    // Photographs are mostly literal: step over eight bytes at a time while
    // no two neighbours are equal, then find the exact end byte by byte.
    while (length + 8 <= kMaxLiteral && pos + length + 8 < last &&
           EightDifferFromTheirSuccessors(s + pos + length)) {
      length += 8;
    }
    while (length < kMaxLiteral && pos + length < last && s[pos + length] != s[pos + length + 1]) {
      ++length;
    }
    if (pos + length == last) {
      ++length;  // the literal reaches the end: it takes the last byte too
    }
    if (kWrite) {
      out[produced] = static_cast<BYTE>(length - 1);
      std::memcpy(out + produced + 1, s + pos, length);
    }
    produced += length + 1;
    pos += length;
  }
  return produced;
}

}  // namespace rle

inline DWORD CompressRle(BYTE* destination, const BYTE* source, DWORD count) {
  if (source == nullptr || count == 0) {
    return 0;
  }
  return destination != nullptr ? rle::Compress<true>(destination, source, count)
                                : rle::Compress<false>(nullptr, source, count);
}

namespace delta {
constexpr DWORD kMaxDeltaRow = 58252;
constexpr DWORD kMaxReplacement = 8;
constexpr DWORD kOffsetInCommand = 31;  // low five bits all set: the offset continues

// The first index at or after `i` where row and seed differ, or `length`.
// Text-like rows are mostly unchanged, so the equal stretch is skipped eight
// bytes at a time.
inline DWORD SkipEqual(const BYTE* row, const BYTE* seed, DWORD i, DWORD length) {
  while (length - i >= 8 && Load8(row + i) == Load8(seed + i)) {
    i += 8;
  }
  while (i < length && row[i] == seed[i]) {
    ++i;
  }
  return i;
}

// True when all 8 bytes at `row` differ from those at `seed`.
inline bool EightChanged(const BYTE* row, const BYTE* seed) {
  return !HasZeroByte(Load8(row) ^ Load8(seed));
}

inline DWORD WriteDeltaCommand(BYTE* destination, const BYTE* bytes, DWORD offset, DWORD count) {
  if (destination == nullptr || bytes == nullptr || count == 0 || count > kMaxReplacement) {
    return 0;
  }
  BYTE* p = destination;
  const BYTE countBits = static_cast<BYTE>((count - 1) << 5);
  if (offset < kOffsetInCommand) {
    *p++ = static_cast<BYTE>(countBits | offset);
  } else {
    *p++ = static_cast<BYTE>(countBits | kOffsetInCommand);
    DWORD rest = offset - kOffsetInCommand;
    while (rest >= 255) {
      *p++ = 0xFF;
      rest -= 255;
    }
    *p++ = static_cast<BYTE>(rest);
  }
  std::memcpy(p, bytes, count);
  p += count;
  return static_cast<DWORD>(p - destination);
}

inline DWORD CompressDeltaRow(BYTE* destination, const BYTE* row, const BYTE* seed, DWORD length) {
  if (destination == nullptr || (length != 0 && (row == nullptr || seed == nullptr)) ||
      length > kMaxDeltaRow) {
    return 0;
  }
  BYTE* p = destination + 2;
  DWORD previousEnd = 0;
  DWORD i = SkipEqual(row, seed, 0, length);
  while (i < length) {
    const DWORD start = i;
    if (length - i >= kMaxReplacement && EightChanged(row + i, seed + i)) {
      i += kMaxReplacement;  // a photograph changes nearly every byte
    } else {
      while (i < length && i - start < kMaxReplacement && row[i] != seed[i]) {
        ++i;
      }
    }
    p += WriteDeltaCommand(p, row + start, start - previousEnd, i - start);
    previousEnd = i;
    i = SkipEqual(row, seed, i, length);
  }
  const DWORD commands = static_cast<DWORD>(p - destination - 2);
  destination[0] = static_cast<BYTE>(commands & 0xFF);
  destination[1] = static_cast<BYTE>(commands >> 8);
  return commands + 2;
}
}  // namespace delta

using delta::CompressDeltaRow;

}  // namespace raster_reference
