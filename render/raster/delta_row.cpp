// Delta-row compression. A command byte holds the replacement count less one
// in its top three bits and the offset in its low five; an offset of 31 or
// more continues in bytes of 255 and a final byte below 255. The offset
// counts the unchanged bytes since the end of the previous replacement.
#include "raster/delta_row.h"

#include <cstring>

#include "raster/byte_words.h"

namespace {

constexpr DWORD kMaxReplacement = 8;
constexpr DWORD kOffsetInCommand = 31;  // low five bits all set: the offset continues

// The first index at or after `i` where row and seed differ, or `length`.
// Text-like rows are mostly unchanged, so the equal stretch is skipped eight
// bytes at a time.
DWORD SkipEqual(const BYTE* row, const BYTE* seed, DWORD i, DWORD length) {
  while (length - i >= 8 && raster_words::Load8(row + i) == raster_words::Load8(seed + i)) {
    i += 8;
  }
  while (i < length && row[i] == seed[i]) {
    ++i;
  }
  return i;
}

// True when all 8 bytes at `row` differ from those at `seed`.
bool EightChanged(const BYTE* row, const BYTE* seed) {
  return !raster_words::HasZeroByte(raster_words::Load8(row) ^ raster_words::Load8(seed));
}

}  // namespace

DWORD RAS_WriteDeltaCommand(BYTE* destination, const BYTE* bytes, DWORD offset, DWORD count) {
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

DWORD RAS_CompressDeltaRow(BYTE* destination, const BYTE* row, const BYTE* seed, DWORD length) {
  if (destination == nullptr || (length != 0 && (row == nullptr || seed == nullptr)) ||
      length > RAS_DELTA_ROW_MAX_LENGTH) {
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
    p += RAS_WriteDeltaCommand(p, row + start, start - previousEnd, i - start);
    previousEnd = i;
    i = SkipEqual(row, seed, i, length);
  }
  const DWORD commands = static_cast<DWORD>(p - destination - 2);
  destination[0] = static_cast<BYTE>(commands & 0xFF);
  destination[1] = static_cast<BYTE>(commands >> 8);
  return commands + 2;
}
