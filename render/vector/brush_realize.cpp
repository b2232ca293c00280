// DrvRealizeBrush: a pattern or hatch brush kept as the selection reads it.
#include <cstring>

#include "device_record.h"
#include "vector/brushes.h"

namespace {

// Bits a pixel and the realized format of an engine bitmap format; 0 bits for
// a format a pattern cannot have.
struct PatternLayout {
  // Size of a pixel as stored, not as supplied: 16-bit and 32-bit sources both end up at 24.
  DWORD bits;
  DWORD format;
};

PatternLayout LayoutOf(ULONG bitmapFormat) {
  switch (bitmapFormat) {
    case BMF_1BPP: return {1, RAS_PATTERN_1BPP};
    case BMF_4BPP: return {4, RAS_PATTERN_4BPP};
    case BMF_8BPP: return {8, RAS_PATTERN_8BPP};
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP: return {24, RAS_PATTERN_24BPP};
    default: return {0, 0};
  }
}

// Copies the pattern's rows into `out`: indexed rows as they are (aligned to
// 32 bits), every other format translated or copied to packed 3-byte pixels.
void StorePatternRows(const SURFOBJ* pattern, XLATEOBJ* xlate, DWORD rowBytes, BYTE* out) {
  const LONG width = pattern->sizlBitmap.cx;
  const LONG height = pattern->sizlBitmap.cy;
  const BYTE* scan0 = static_cast<const BYTE*>(pattern->pvScan0);
  for (LONG y = 0; y < height; ++y) {
    // The offset is computed in 64 bits and keeps its sign, since lDelta is negative for a
    // bottom-up bitmap.
    const BYTE* row = scan0 + static_cast<LONGLONG>(y) * pattern->lDelta;
    switch (pattern->iBitmapFormat) {
      case BMF_1BPP:
      case BMF_4BPP:
      case BMF_8BPP:
        std::memcpy(out, row, rowBytes);
        out += rowBytes;
        break;
      case BMF_24BPP:
        std::memcpy(out, row, static_cast<std::size_t>(width) * 3);
        // Advances by the pixels alone, without padding: a row 5 pixels wide takes 15 bytes
        // although rowBytes is 16. DirectPatternOne relies on this packing.
        out += static_cast<std::size_t>(width) * 3;
        break;
      default:
        for (LONG x = 0; x < width; ++x) {
          ULONG pixel;
          if (pattern->iBitmapFormat == BMF_16BPP) {
            pixel = static_cast<ULONG>(row[2 * x] | (row[2 * x + 1] << 8));
          } else {
            const BYTE* p = row + 4 * static_cast<std::size_t>(x);
            pixel = static_cast<ULONG>(p[0]) | static_cast<ULONG>(p[1]) << 8 | static_cast<ULONG>(p[2]) << 16 |
                    static_cast<ULONG>(p[3]) << 24;
          }
          const ULONG color = XLATEOBJ_iXlate(xlate, pixel);
          out[0] = static_cast<BYTE>(color);
          out[1] = static_cast<BYTE>(color >> 8);
          out[2] = static_cast<BYTE>(color >> 16);
          out += 3;
        }
        break;
    }
  }
}

// The translation's table entries, or none.
DWORD TableEntries(const XLATEOBJ* xlate) {
  if (xlate == nullptr || (xlate->flXlate & XO_TABLE) == 0 || xlate->pulXlate == nullptr) {
    return 0;
  }
  return xlate->cEntries;
}

// The largest pattern side kept: PCL XL sizes are 16-bit.
constexpr LONG kMaxPatternSide = 0xFFFF;

}  // namespace

// An index past the table reads as 0, so the selection can ask for entries 0 and 1 without
// checking the count.
ULONG RAS_RealizedPaletteEntry(const RealizedBrush* brush, DWORD index) {
  if (brush == nullptr || index >= brush->paletteEntries) {
    return 0;
  }
  ULONG value;
  std::memcpy(&value, reinterpret_cast<const BYTE*>(brush) + brush->paletteOffset + 4 * index, sizeof value);
  return value;
}

// Builds one block holding the header, then the pattern rows, then the palette, and leaves it with
// the engine, from which RAS_SelectBrush fetches it. Every refusal comes before the allocation, so
// no half-filled brush is left behind.
BOOL RAS_RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* /*mask*/, XLATEOBJ* xlate,
                      ULONG hatch) {
  if (brush == nullptr || target == nullptr || pattern == nullptr ||
      !PDEV_IsValid(reinterpret_cast<const DeviceRecord*>(target->dhpdev))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const PatternLayout layout = LayoutOf(pattern->iBitmapFormat);
  if (layout.bits == 0) {
    return FALSE;
  }
  const LONG width = pattern->sizlBitmap.cx;
  const LONG height = pattern->sizlBitmap.cy;
  // Lower indexes are hatches, whose rows come from RAS_HatchPattern at selection time; for them
  // no bitmap rows are checked or stored.
  const bool isPattern = hatch >= RAS_FIRST_PATTERN_INDEX;
  if (isPattern && (width <= 0 || height <= 0 || width > kMaxPatternSide || height > kMaxPatternSide ||
                    pattern->pvScan0 == nullptr)) {
    return FALSE;
  }
  // Rounds up to whole 32-bit words: 10 pixels at 1 bit give (10 + 31) / 32 * 4 = 4 bytes.
  const DWORD rowBytes = isPattern ? (static_cast<DWORD>(width) * layout.bits + 31) / 32 * 4 : 0;
  // Needs 64 bits: at the largest side, 24-bit rows of 196,608 bytes times 65,535 rows exceed 12
  // billion.
  const ULONGLONG patternBytes = static_cast<ULONGLONG>(rowBytes) * (isPattern ? height : 0);
  const DWORD entries = TableEntries(xlate);
  const ULONGLONG total = sizeof(RealizedBrush) + patternBytes + 4ULL * entries;
  // Must precede the cast to ULONG below, which would otherwise cut the size and let the copies
  // overrun the block.
  if (total > 0x7FFFFFFF) {
    return FALSE;
  }
  auto* realized = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(total)));
  if (realized == nullptr) {
    return FALSE;
  }
  realized->width = width;
  realized->height = height;
  realized->format = layout.format;
  realized->flags = pattern->fjBitmap | 1u;
  realized->paletteEntries = entries;
  // For a hatch patternBytes is 0, so the palette directly follows the header.
  realized->paletteOffset = static_cast<DWORD>(sizeof(RealizedBrush) + patternBytes);
  realized->hatch = hatch;
  BYTE* bytes = reinterpret_cast<BYTE*>(realized);
  if (isPattern) {
    StorePatternRows(pattern, xlate, rowBytes, bytes + sizeof(RealizedBrush));
  }
  if (entries != 0) {
    // xlate cannot be null here, because TableEntries returns a nonzero count only after checking
    // it and its table.
    std::memcpy(bytes + realized->paletteOffset, xlate->pulXlate, 4ULL * entries);
  }
  return TRUE;
}
