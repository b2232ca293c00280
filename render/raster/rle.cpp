// PackBits row compression. A header byte h followed by data: 0..127 copies
// the next h + 1 bytes, 0x81..0xFF repeats the next byte 1 - h times (as a
// signed byte); 0x80 is never written.
//
// Rows go out one at a time, so the choices below only have to be those the
// printer decodes; they are made so that the output is stable byte for byte:
//   - two equal bytes always start a run (at most 127 bytes);
//   - a single byte left after a run is written as a one-byte literal;
//   - a literal collects bytes that differ from their successor, at most 127;
//     one that reaches the end of the row also takes the last byte (up to 128).
// Worst case: a literal of one byte costs two, a run of two costs two, and a
// literal always ends at a run, so the densest bad row alternates "a bb",
// four bytes per three: (4n + 2) / 3 for n bytes. With the row's zero padding
// that stays within 1.5 times the padded length, which is what the block
// writer allocates.
#include "raster/rle.h"

#include <cstring>

#include "raster/byte_words.h"

namespace {

constexpr DWORD kMaxRun = 127;
constexpr DWORD kMaxLiteral = 127;

// True when none of the 8 bytes at `s` equals the byte after it (reads 9).
bool EightDifferFromTheirSuccessors(const BYTE* s) {
  return !raster_words::HasZeroByte(raster_words::Load8(s) ^ raster_words::Load8(s + 1));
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

}  // namespace

DWORD RAS_CompressRle(BYTE* destination, const BYTE* source, DWORD count) {
  if (source == nullptr || count == 0) {
    return 0;
  }
  return destination != nullptr ? Compress<true>(destination, source, count)
                                : Compress<false>(nullptr, source, count);
}
