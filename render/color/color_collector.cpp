// The page's colour collector: reset, switch-off, counting colours of pixels
// and palettes, merging two collectors and the page colour code.
#include "color/color_collector.h"

// Gathers the distinct 24-bit colours of a page into a fixed slot array until more turn up than
// the capacity allows, and then switches the collector off. Initialisation sets capacity and mode
// and must come before any adding. Pixels reach CLR_AddColor through a row feed that resolves
// palette indexes and drops repeats, while merging passes another collector's stored slots to it
// directly. The shared enabled field ends the scanning loops early, and the page colour code
// reports the count while that field is still set. Bad arguments give -1; running out of room is
// not an error and gives 0.
INT CLR_InitColorCollector(ColorCollector* collector, INT enable, INT capacity, DWORD mode) {
  if (collector == nullptr || capacity < 0 || capacity > CLR_COLLECTOR_MAX_CAPACITY) {
    return -1;
  }
  collector->enabled = enable != 0 ? 1 : 0;
  collector->count = 0;
  collector->capacity = static_cast<WORD>(capacity);
  collector->mode = mode;
  for (DWORD& slot : collector->slots) {
    slot = CLR_COLLECTOR_FREE_SLOT;
  }
  return 0;
}

// Count and slots stay as they are, so CLR_AddColorList can still read the colours from a
// collector that was switched off.
INT CLR_DisableColorCollector(ColorCollector* collector) {
  if (collector == nullptr) {
    return -1;
  }
  collector->enabled = 0;
  return 0;
}

namespace {

// Multiplying a gray byte by this copies it into all three channels: 0x80 becomes 0x808080. A
// 24-bit colour is a multiple of it exactly when its three bytes are equal.
constexpr DWORD kCollectorGrayOne = 0x010101;

// Initialisation stores the mode unchecked, so an unknown one is first refused when a colour is
// added, even if the collector is off.
bool CollectorKnowsMode(DWORD mode) {
  return mode == CLR_COLLECT_IGNORE_WHITE || mode == CLR_COLLECT_ALL || mode == CLR_COLLECT_GRAY_AS_BLACK;
}

// The 24-bit colour of palette entry `index`: three bytes (colour flag 1) or
// one gray byte (flag 0); black at or past the entry count, as the printer's
// zero-padded palette holds it.
DWORD PaletteColor(const BYTE* palette, DWORD entries, DWORD index, INT colorFlag) {
  if (index >= entries) {
    return 0;
  }
  if (colorFlag != 0) {
    // The first byte lands in the high position: 0x10, 0x20, 0x30 gives 0x102030.
    const BYTE* entry = palette + static_cast<size_t>(index) * 3;
    return static_cast<DWORD>(entry[0]) << 16 | static_cast<DWORD>(entry[1]) << 8 | entry[2];
  }
  return palette[index] * kCollectorGrayOne;
}

// Adds colours one at a time, skipping a colour equal to the one just added
// (adding it again changes nothing), and tells when to stop.
class CollectorFeed {
 public:
  explicit CollectorFeed(ColorCollector* collector) : collector_(collector) {}
  // false once the collector is off or refused a colour.
  bool Add(DWORD color) {
    if (haveLast_ && color == last_) {
      return true;
    }
    haveLast_ = true;
    last_ = color;
    const INT result = CLR_AddColor(collector_, color);
    // Results are ORed, so one -1 sticks and keeps Running false for the rest of the row.
    result_ |= result;
    return result == 0 && collector_->enabled != 0;
  }
  // Tested before each pixel, so a collector that is already off costs no pixel reads.
  bool Running() const { return result_ == 0 && collector_->enabled != 0; }
  INT Result() const { return result_; }

 private:
  ColorCollector* collector_;
  DWORD last_ = 0;
  bool haveLast_ = false;
  INT result_ = 0;
};

// Bits is a compile-time choice, which leaves one unpacking branch in each instantiation's pixel
// loop.
template <DWORD Bits>
INT CollectIndexedRow(ColorCollector* collector, const BYTE* row, DWORD width, INT colorFlag, const BYTE* palette,
                      DWORD entries) {
  if (collector == nullptr || row == nullptr || palette == nullptr) {
    return -1;
  }
  CollectorFeed feed(collector);
  bool seen[2] = {false, false};
  for (DWORD x = 0; x < width && feed.Running(); ++x) {
    DWORD index;
    if constexpr (Bits == 1) {
      // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
      index = (row[x >> 3] >> (7 - (x & 7))) & 1u;
    } else if constexpr (Bits == 4) {
      // Even pixels sit in the high nibble, odd ones in the low nibble.
      index = (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0Fu;
    } else {
      index = row[x];
    }
    feed.Add(PaletteColor(palette, entries, index, colorFlag));
    if constexpr (Bits == 1) {
      seen[index] = true;
      // A 1-bit row has two possible indexes; once both were fed, the remaining pixels cannot add
      // a colour.
      if (seen[0] && seen[1]) {
        break;
      }
    }
  }
  return feed.Result();
}

}  // namespace

INT CLR_AddColor(ColorCollector* collector, DWORD color) {
  if (collector == nullptr || !CollectorKnowsMode(collector->mode)) {
    return -1;
  }
  if (collector->enabled == 0) {
    return 0;
  }
  // The top byte is dropped so that it cannot make equal colours compare as different.
  color &= 0xFFFFFF;
  // This has to precede the gray test: white is a multiple of 0x010101 too and would otherwise be
  // counted as black.
  if (collector->mode != CLR_COLLECT_ALL && color == 0xFFFFFF) {
    return 0;
  }
  if (collector->mode == CLR_COLLECT_GRAY_AS_BLACK && color % kCollectorGrayOne == 0) {
    color = 0;
  }
  const WORD held = collector->count < CLR_COLLECTOR_SLOTS ? collector->count : CLR_COLLECTOR_SLOTS;
  for (WORD i = 0; i < held; ++i) {
    if (collector->slots[i] == color) {
      return 0;
    }
  }
  const WORD count = static_cast<WORD>(collector->count + 1);
  collector->count = count;
  // With capacity 2, the third distinct colour raises count to 3, is not stored and switches the
  // collector off. With capacity 0 the first counted colour does so.
  if (count > collector->capacity || count > CLR_COLLECTOR_SLOTS) {
    collector->enabled = 0;
    return 0;
  }
  collector->slots[count - 1] = color;
  return 0;
}

INT CLR_CollectRow1(ColorCollector* collector, const BYTE* row, DWORD width, INT colorFlag, const BYTE* palette,
                    DWORD entries) {
  return CollectIndexedRow<1>(collector, row, width, colorFlag, palette, entries);
}

INT CLR_CollectRow4(ColorCollector* collector, const BYTE* row, DWORD width, INT colorFlag, const BYTE* palette,
                    DWORD entries) {
  return CollectIndexedRow<4>(collector, row, width, colorFlag, palette, entries);
}

INT CLR_CollectRow8(ColorCollector* collector, const BYTE* row, DWORD width, INT colorFlag, const BYTE* palette,
                    DWORD entries) {
  return CollectIndexedRow<8>(collector, row, width, colorFlag, palette, entries);
}

INT CLR_CollectImageColors(ColorCollector* collector, const BYTE* pixels, DWORD width, DWORD rows, DWORD bits,
                           INT colorFlag, const BYTE* palette, DWORD entries) {
  // A palette is required for indexed depths but not for 24 bits, where pixels carry their own
  // colour.
  if (collector == nullptr || pixels == nullptr || (bits != 1 && bits != 4 && bits != 8 && bits != 24) ||
      (bits != 24 && palette == nullptr)) {
    return -1;
  }
  // With colour flag 0, a "24-bit" image holds one gray byte per pixel.
  const size_t pixelBytes = colorFlag != 0 ? 3 : 1;
  size_t rowBytes;
  switch (bits) {
    // Rows are packed to whole bytes with no further alignment: 10 pixels take 2 bytes at 1 bit
    // and 5 bytes at 4 bits.
    case 1: rowBytes = (static_cast<size_t>(width) + 7) >> 3; break;
    case 4: rowBytes = (static_cast<size_t>(width) + 1) >> 1; break;
    case 8: rowBytes = width; break;
    default: rowBytes = static_cast<size_t>(width) * pixelBytes; break;
  }
  INT result = 0;
  for (DWORD y = 0; y < rows && collector->enabled != 0 && result == 0; ++y) {
    const BYTE* row = pixels + rowBytes * y;
    switch (bits) {
      case 1: result |= CLR_CollectRow1(collector, row, width, colorFlag, palette, entries); break;
      case 4: result |= CLR_CollectRow4(collector, row, width, colorFlag, palette, entries); break;
      case 8: result |= CLR_CollectRow8(collector, row, width, colorFlag, palette, entries); break;
      default: {
        CollectorFeed feed(collector);
        for (DWORD x = 0; x < width && feed.Running(); ++x) {
          const BYTE* p = row + pixelBytes * x;
          feed.Add(colorFlag != 0 ? static_cast<DWORD>(p[0]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[2]
                                  : p[0] * kCollectorGrayOne);
        }
        result |= feed.Result();
        break;
      }
    }
  }
  return result;
}

INT CLR_AddColorList(ColorCollector* collector, const ColorCollector* other) {
  if (collector == nullptr || other == nullptr) {
    return -1;
  }
  // A collector that overflowed counted one colour more than it stored.
  WORD count = other->count < other->capacity ? other->count : other->capacity;
  count = count < CLR_COLLECTOR_SLOTS ? count : CLR_COLLECTOR_SLOTS;
  INT result = 0;
  for (WORD i = 0; i < count && collector->enabled != 0; ++i) {
    // Going through CLR_AddColor applies this collector's own mode and capacity and skips colours
    // it already holds.
    result |= CLR_AddColor(collector, other->slots[i]);
  }
  return result;
}

// Code 2 with a running collector carries the count above the low four bits: 3 colours give 3 * 16
// + 2 = 0x32. Other codes, or a collector that is off, pass the code through unchanged.
INT CLR_GetPageColorCode(const ColorCollector* collector, BYTE code, BYTE* out) {
  if (collector == nullptr || out == nullptr) {
    return -1;
  }
  *out = code == 2 && collector->enabled != 0 ? static_cast<BYTE>(collector->count * 16 + 2) : code;
  return 0;
}
