// Delta-row compression. A command byte holds the replacement count less one
// in its top three bits and the offset in its low five; an offset of 31 or
// more continues in bytes of 255 and a final byte below 255. The offset
// counts the unchanged bytes since the end of the previous replacement.
#include "raster/delta_row.h"

#include <bit>
#include <cstring>

#include "raster/byte_words.h"

namespace {

constexpr DWORD kMaxReplacement = 8;
constexpr DWORD kOffsetInCommand = 31;  // low five bits all set: the offset continues

// The command byte and the offset's continuation bytes at `p`; answers the
// byte after them.
inline BYTE* PutCommand(BYTE* p, DWORD offset, DWORD count) {
  const BYTE countBits = static_cast<BYTE>((count - 1) << 5);
  if (offset < kOffsetInCommand) {
    *p++ = static_cast<BYTE>(countBits | offset);
    return p;
  }
  *p++ = static_cast<BYTE>(countBits | kOffsetInCommand);
  DWORD rest = offset - kOffsetInCommand;
  while (rest >= 255) {
    *p++ = 0xFF;
    rest -= 255;
  }
  *p++ = static_cast<BYTE>(rest);
  return p;
}

}  // namespace

DWORD RAS_WriteDeltaCommand(BYTE* destination, const BYTE* bytes, DWORD offset, DWORD count) {
  if (destination == nullptr || bytes == nullptr || count == 0 || count > kMaxReplacement) {
    return 0;
  }
  BYTE* p = PutCommand(destination, offset, count);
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
  // A command's bytes go as one 8-byte store, even for fewer, while that store
  // stays inside the room the caller gives (length + length / 8 + 3 bytes);
  // the next command overwrites what lies past them.
  const SIZE_T room = static_cast<SIZE_T>(length) + length / 8 + 3;
  DWORD previousEnd = 0;
  DWORD i = 0;
  // Eight bytes of row and seed compared at once give both the unchanged
  // stretch to skip and the length of the next command.
  while (length - i >= kMaxReplacement) {
    const std::uint64_t differ = raster_words::Load8(row + i) ^ raster_words::Load8(seed + i);
    if ((differ & 0xFF) == 0) {
      if (differ != 0) {
        i += raster_words::FirstFlaggedByte(differ);
        continue;
      }
      // Text-like rows are mostly unchanged: skip whole words.
      i += kMaxReplacement;
      while (length - i >= kMaxReplacement && raster_words::Load8(row + i) == raster_words::Load8(seed + i)) {
        i += kMaxReplacement;
      }
      continue;
    }
    // Up to the first unchanged byte; none: all eight (64 bits / 8).
    const DWORD count = static_cast<DWORD>(std::countr_zero(raster_words::FirstZeroByteMask(differ))) >> 3;
    p = PutCommand(p, i - previousEnd, count);
    if (static_cast<SIZE_T>(p - destination) + 8 <= room) {
      raster_words::Store8(p, raster_words::Load8(row + i));
    } else {
      std::memcpy(p, row + i, count);
    }
    p += count;
    i += count;
    previousEnd = i;
  }
  // The last few bytes one at a time.
  for (;;) {
    while (i < length && row[i] == seed[i]) {
      ++i;
    }
    if (i == length) {
      break;
    }
    DWORD count = 1;
    while (i + count < length && row[i + count] != seed[i + count]) {
      ++count;
    }
    p = PutCommand(p, i - previousEnd, count);
    std::memcpy(p, row + i, count);
    p += count;
    i += count;
    previousEnd = i;
  }
  const DWORD commands = static_cast<DWORD>(p - destination - 2);
  destination[0] = static_cast<BYTE>(commands & 0xFF);
  destination[1] = static_cast<BYTE>(commands >> 8);
  return commands + 2;
}
