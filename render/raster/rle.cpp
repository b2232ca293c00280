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
// writer allocates, and it is the room a destination must give.
//
// Speed: photographs are literals of a few dozen bytes between runs of two.
// The row's equal-neighbour pairs are read as 64-bit masks (16 bytes a
// compare), so a literal's or run's end is one count of zero or one bits, and
// away from the row's ends a literal is copied as a fixed 128 bytes: no branch
// depends on where a literal ends.
#include "raster/rle.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr DWORD kMaxRun = 127;
constexpr DWORD kMaxLiteral = 127;
constexpr DWORD kPairWindow = 64;  // bits of one pair mask
// The window moves on once a position lies this far into it, so that a
// lookup always sees at least 48 known pairs.
constexpr DWORD kPairWindowSlack = 16;

// Bit k set when byte `from + k` equals the byte after it, for the pairs
// before `last` (the last byte has none); the other bits clear.
std::uint64_t EqualPairs(const BYTE* s, DWORD from, DWORD last) {
  std::uint64_t mask = 0;
  if (last - from >= kPairWindow) {
    // Reads s[from] to s[from + 64], all inside the row.
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
      const BYTE* p = s + from + part * 16;
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
      mask |= static_cast<std::uint64_t>(bits) << (part * 16);
    }
#else
    for (DWORD k = 0; k < kPairWindow; ++k) {
      mask |= static_cast<std::uint64_t>(s[from + k] == s[from + k + 1]) << k;
    }
#endif
    return mask;
  }
  for (DWORD k = 0; from + k < last; ++k) {
    mask |= static_cast<std::uint64_t>(s[from + k] == s[from + k + 1]) << k;
  }
  return mask;
}

// The row's equal-neighbour pairs seen through a 64-pair window that follows
// the compressor along the row; positions only move forward.
class PairWindow {
 public:
  PairWindow(const BYTE* s, DWORD last) : m_s(s), m_last(last), m_mask(EqualPairs(s, 0, last)) {}

  // The pairs from `pos` on (bit 0 is pos), with `known` (written) the number
  // of bits that mean something; the bits above them are clear.
  std::uint64_t From(DWORD pos, DWORD* known) {
    if (pos - m_base > kPairWindowSlack) {
      m_base = pos;
      m_mask = EqualPairs(m_s, pos, m_last);
    }
    *known = kPairWindow - (pos - m_base);
    return m_mask >> (pos - m_base);
  }

 private:
  const BYTE* m_s;
  DWORD m_last;
  DWORD m_base = 0;
  std::uint64_t m_mask;
};

// How many pairs from `pos` on are equal in a row, counting no further than
// `cap`.
inline DWORD EqualPairsFrom(PairWindow& pairs, DWORD pos, DWORD cap) {
  DWORD n = 0;
  while (n < cap) {
    DWORD known = 0;
    const std::uint64_t bits = pairs.From(pos + n, &known);
    const auto ones = static_cast<DWORD>(std::countr_one(bits));  // never past `known`: those bits are clear
    n += ones;
    if (ones < known) {
      break;
    }
  }
  return n < cap ? n : cap;
}

// How many pairs from `pos` on differ in a row, counting no further than
// `cap`.
inline DWORD UnequalPairsFrom(PairWindow& pairs, DWORD pos, DWORD cap) {
  DWORD n = 0;
  while (n < cap) {
    DWORD known = 0;
    const std::uint64_t bits = pairs.From(pos + n, &known);
    const auto zeros = static_cast<DWORD>(std::countr_zero(bits));
    if (zeros < known) {
      n += zeros;
      break;
    }
    n += known;
  }
  return n < cap ? n : cap;
}

// Copies a literal of 1 to 128 bytes exactly (nothing past its end is
// written), in overlapping 16-, 8- or 4-byte moves instead of a byte loop.
inline void CopyLiteral(BYTE* out, const BYTE* in, DWORD length) {
  if (length >= 16) {
    DWORD done = 0;
    for (; done + 16 <= length; done += 16) {
      std::memcpy(out + done, in + done, 16);
    }
    if (done < length) {
      std::memcpy(out + length - 16, in + length - 16, 16);
    }
  } else if (length >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + length - 8, in + length - 8, 8);
  } else if (length >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + length - 4, in + length - 4, 4);
  } else {
    for (DWORD i = 0; i < length; ++i) {
      out[i] = in[i];
    }
  }
}

// The room the destination must give: the most any row of n bytes takes.
inline SIZE_T RleRoom(DWORD n) {
  return (4 * static_cast<SIZE_T>(n) + 2) / 3;
}

template <bool kWrite>
DWORD Compress(BYTE* out, const BYTE* s, DWORD n) {
  // Far from either end a literal is copied as 128 bytes whatever its length
  // (no branch on it); the bytes past it are overwritten by what follows,
  // and the copy stays inside the source row and the destination's room.
  const SIZE_T room = RleRoom(n);
  DWORD produced = 0;
  DWORD pos = 0;
  const DWORD last = n - 1;
  PairWindow pairs(s, last);
  while (pos < n) {
    DWORD known = 0;
    const std::uint64_t bits = pairs.From(pos, &known);
    if ((bits & 1) != 0) {
      // A run: the byte and every following one that equals its predecessor.
      const BYTE value = s[pos];
      const DWORD left = n - pos;
      const DWORD limit = left < kMaxRun ? left : kMaxRun;
      DWORD equal = static_cast<DWORD>(std::countr_one(bits));
      if (equal >= known) {
        equal = EqualPairsFrom(pairs, pos, limit - 1);
      }
      const DWORD run = (equal < limit - 1 ? equal : limit - 1) + 1;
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
    // The literal stops before the first byte that starts a run, after 127
    // bytes, or at the last byte, which it then takes too.
    const DWORD limit = last - pos < kMaxLiteral ? last - pos : kMaxLiteral;
    DWORD length = static_cast<DWORD>(std::countr_zero(bits));
    if (length >= known) {
      length = UnequalPairsFrom(pairs, pos, limit);
    }
    if (length > limit) {
      length = limit;
    }
    if (pos + length == last) {
      ++length;
    }
    if (kWrite) {
      out[produced] = static_cast<BYTE>(length - 1);
      if (n - pos >= kMaxLiteral + 1 && produced + 1 + kMaxLiteral + 1 <= room) {
        std::memcpy(out + produced + 1, s + pos, kMaxLiteral + 1);
      } else {
        CopyLiteral(out + produced + 1, s + pos, length);
      }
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
