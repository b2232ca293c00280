// Taking an image's rows from an engine bitmap.
#include "raster/pixel_fetch.h"

#include <cstring>
#include <limits>
#include <utility>

#include "raster/downscale.h"

namespace {

// Copies a rectangle of an engine bitmap into one block of packed rows, and gives the colour of
// single pixels. RAS_FetchPixels drives the work: it checks bounds and sizes the output, then
// takes each row through realignment, then through masking, a plain copy or translation to 24
// bits, then through optional reduction and mirroring. The translation kind is worked out once per
// fetch, and the row routines expect it to fit the bit depth. Reduction applies only to 24-bit
// colour output, and may take several source rows for one output row, so rows must be fed in
// output order.
constexpr ULONG kWhite = 0xFFFFFF;

// Reverses the bits of a byte.
constexpr BYTE ReverseBits(BYTE b) {
  BYTE r = 0;
  for (int i = 0; i < 8; ++i) {
    // Bit 0 is taken first and pushed up by the later ones, so it ends as bit 7: 0xB0 gives 0x0D.
    r = static_cast<BYTE>((r << 1) | ((b >> i) & 1));
  }
  return r;
}

// Filled at compile time, so RAS_MirrorRow can reverse the eight 1-bit pixels of a byte with one
// lookup.
struct BitReversal {
  BYTE table[256];
  constexpr BitReversal() : table() {
    for (int i = 0; i < 256; ++i) table[i] = ReverseBits(static_cast<BYTE>(i));
  }
};
constexpr BitReversal kBitReversal;

// One source pixel of 16, 24 or 32 bits as the engine's colour value.
ULONG SourcePixel(const BYTE* p, DWORD bytes) {
  // The first byte is lowest: bytes 0x10, 0x20, 0x30 give 0x302010.
  ULONG value = p[0] | (static_cast<ULONG>(p[1]) << 8);
  if (bytes >= 3) value |= static_cast<ULONG>(p[2]) << 16;
  if (bytes == 4) value |= static_cast<ULONG>(p[3]) << 24;
  return value;
}

}  // namespace

ULONG RAS_PixelColor(const BYTE* row, DWORD i, XLATEOBJ* xlate, INT kind, DWORD bits) {
  if (bits <= 8) {
    const size_t bit = static_cast<size_t>(i) * bits;
    // Pixels are packed from the high bits down. With 4 bits and i = 3, `bit` is 12, so byte 1 is
    // shifted by 8 - 4 - 4 = 0 and its low nibble is the index.
    const DWORD index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    return xlate != nullptr ? XLATEOBJ_iXlate(xlate, index) & kWhite : index;
  }
  const DWORD bytes = bits / 8;
  const BYTE* p = row + static_cast<size_t>(i) * bytes;
  switch (kind) {
    case RAS_XLATE_SWAP:
      // Byte 2 goes lowest, in step with the swap branch of RAS_TranslateRow; the two must agree
      // on the order.
      return p[2] | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[0]) << 16);
    case RAS_XLATE_EACH:
      return xlate != nullptr ? XLATEOBJ_iXlate(xlate, SourcePixel(p, bytes)) & kWhite : 0;
    default:
      // A 16-bit pixel without a translation has no colour of its own.
      return bytes == 2 ? 0 : SourcePixel(p, 3);
  }
}

namespace {

// Clears the bits past the last pixel of a row of fewer than 8 bits a pixel.
void ClearTail(BYTE* row, DWORD width, DWORD bits) {
  // Ten 1-bit pixels use 10 bits, so byte 1 is masked with 0xC0 and keeps its top two. A row that
  // ends on a byte boundary is left alone, as row[used / 8] would lie past it.
  const size_t used = static_cast<size_t>(width) * bits;
  if (used % 8 != 0) {
    row[used / 8] &= static_cast<BYTE>(0xFF << (8 - used % 8));
  }
}

// The scratch blocks of one fetch, freed together.
struct FetchScratch {
  // Null means this fetch did not need the block. The destructor runs on each return, so the early
  // exits of RAS_FetchPixels need no cleanup of their own.
  BYTE* shifted = nullptr;
  BYTE* translated = nullptr;
  ~FetchScratch() {
    if (shifted != nullptr) GlobalFree(shifted);
    if (translated != nullptr) GlobalFree(translated);
  }
};

}  // namespace

DWORD RAS_BitsOfFormat(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

INT RAS_TranslationKind(XLATEOBJ* xlate, DWORD bits) {
  // Sources below 16 bits hold palette indices, which a colour fetch keeps as they are, so there
  // is nothing to probe.
  if (xlate == nullptr || bits < 16) {
    return RAS_XLATE_COPY;
  }
  if (bits == 16) {
    return RAS_XLATE_EACH;
  }
  // Each probe fills one byte of a pixel, and the answer shows where that byte lands. When the
  // bytes only trade places or stay put, RAS_TranslateRow can move bytes instead of calling the
  // engine for each new colour.
  const ULONG first = XLATEOBJ_iXlate(xlate, 0x000000FF);
  const ULONG second = XLATEOBJ_iXlate(xlate, 0x0000FF00);
  const ULONG third = XLATEOBJ_iXlate(xlate, 0x00FF0000);
  const ULONG fourth = XLATEOBJ_iXlate(xlate, 0xFF000000);
  if (first == 0xFF0000 && second == 0xFF00 && third == 0xFF && fourth == 0) {
    return RAS_XLATE_SWAP;
  }
  if (first == 0xFF && second == 0xFF00 && third == 0xFF0000) {
    if (fourth == 0) {
      return bits == 24 ? RAS_XLATE_EACH : RAS_XLATE_DROP_FOURTH;
    }
    if (fourth == 0xFF000000 && bits == 24) {
      return RAS_XLATE_COPY;
    }
  }
  return RAS_XLATE_EACH;
}

BYTE* RAS_TranslateRow(const BYTE* source, BYTE* destination, XLATEOBJ* xlate, INT kind, DWORD bits,
                       DWORD count) {
  const DWORD bytes = bits / 8;
  BYTE* out = destination;
  if (kind == RAS_XLATE_COPY && bits == 24) {
    std::memcpy(destination, source, static_cast<size_t>(count) * 3);
  } else if (kind == RAS_XLATE_SWAP) {
    for (DWORD i = 0; i < count; ++i, source += bytes, out += 3) {
      out[0] = source[2];
      out[1] = source[1];
      out[2] = source[0];
    }
  } else if (kind == RAS_XLATE_DROP_FOURTH || (kind == RAS_XLATE_COPY && bits == 32)) {
    for (DWORD i = 0; i < count; ++i, source += bytes, out += 3) {
      out[0] = source[0];
      out[1] = source[1];
      out[2] = source[2];
    }
  } else {
    // Runs of one colour are common in drawn images: translate each new
    // colour once.
    ULONG last = 0;
    ULONG translated = 0;
    // Without this flag a first pixel of value 0 would match the initial `last` and go out as 0
    // without being translated.
    bool known = false;
    for (DWORD i = 0; i < count; ++i, source += bytes, out += 3) {
      const ULONG value = SourcePixel(source, bytes);
      if (!known || value != last) {
        translated = xlate != nullptr ? XLATEOBJ_iXlate(xlate, value) : value;
        last = value;
        known = true;
      }
      out[0] = static_cast<BYTE>(translated);
      out[1] = static_cast<BYTE>(translated >> 8);
      out[2] = static_cast<BYTE>(translated >> 16);
    }
  }
  return destination;
}

BYTE* RAS_RowToMask(const BYTE* source, BYTE* destination, XLATEOBJ* xlate, INT kind, DWORD bits,
                    DWORD count) {
  // The loop only sets bits, so the row has to start clear; this also leaves the unused bits of
  // the last byte 0.
  std::memset(destination, 0, (static_cast<size_t>(count) + 7) / 8);
  for (DWORD i = 0; i < count; ++i) {
    if (RAS_PixelColor(source, i, xlate, kind, bits) == kWhite) {
      destination[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
    }
  }
  return destination;
}

void RAS_ShiftBits(const BYTE* source, BYTE* destination, DWORD bitCount, DWORD shift) {
  const size_t outBytes = (static_cast<size_t>(bitCount) + 7) / 8;
  if (shift == 0) {
    std::memcpy(destination, source, outBytes);
  } else {
    // The source holds the bits from `shift` on: never read past them.
    const size_t inBytes = (static_cast<size_t>(bitCount) + shift + 7) / 8;
    for (size_t i = 0; i < outBytes; ++i) {
      const BYTE next = i + 1 < inBytes ? source[i + 1] : 0;
      // With shift 5 and 10 bits, outBytes and inBytes are both 2: byte 0 joins the low three bits
      // of source[0] to the top five of source[1], and byte 1 has no successor, so zeros come in.
      destination[i] = static_cast<BYTE>((source[i] << shift) | (next >> (8 - shift)));
    }
  }
  if (bitCount % 8 != 0) {
    destination[outBytes - 1] &= static_cast<BYTE>(0xFF << (8 - bitCount % 8));
  }
}

void RAS_MirrorRow(BYTE* row, DWORD width, size_t byteLength, DWORD bits) {
  // A width of 0 would make the `- 1` end positions below wrap round.
  if (row == nullptr || width == 0) {
    return;
  }
  switch (bits) {
    case 1: {
      const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
      if (bytes > byteLength) return;
      // Swapping the bytes and then reversing each one reverses the whole bit string, padding
      // included. Five pixels abcde000 become 000edcba, and the shift of 3 below gives edcba000.
      for (size_t i = 0, j = bytes - 1; i < j; ++i, --j) std::swap(row[i], row[j]);
      for (size_t i = 0; i < bytes; ++i) row[i] = kBitReversal.table[row[i]];
      // The last pixel now sits `shift` bits in: move the row up to bit 7.
      const DWORD shift = (8 - width % 8) % 8;
      if (shift != 0) {
        for (size_t i = 0; i < bytes; ++i) {
          const BYTE next = i + 1 < bytes ? row[i + 1] : 0;
          row[i] = static_cast<BYTE>((row[i] << shift) | (next >> (8 - shift)));
        }
      }
      break;
    }
    case 4: {
      if ((static_cast<size_t>(width) + 1) / 2 > byteLength) return;
      auto nibble = [row](DWORD i) { return (row[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0xF; };
      // Writes one nibble and keeps its neighbour, so the padding nibble of an odd width is not
      // disturbed.
      auto put = [row](DWORD i, int v) {
        BYTE& b = row[i / 2];
        b = i % 2 == 0 ? static_cast<BYTE>((b & 0x0F) | (v << 4)) : static_cast<BYTE>((b & 0xF0) | v);
      };
      for (DWORD i = 0, j = width - 1; i < j; ++i, --j) {
        const int a = nibble(i);
        put(i, nibble(j));
        put(j, a);
      }
      break;
    }
    case 8:
      if (width > byteLength) return;
      for (DWORD i = 0, j = width - 1; i < j; ++i, --j) std::swap(row[i], row[j]);
      break;
    case 24:
      if (static_cast<size_t>(width) * 3 > byteLength) return;
      for (DWORD i = 0, j = width - 1; i < j; ++i, --j) {
        BYTE* a = row + static_cast<size_t>(i) * 3;
        BYTE* b = row + static_cast<size_t>(j) * 3;
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
        std::swap(a[2], b[2]);
      }
      break;
    default:
      break;
  }
}

INT RAS_SourceHolds(const SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint) {
  if (source == nullptr || size == nullptr || sourcePoint == nullptr || source->pvScan0 == nullptr) {
    return 0;
  }
  const DWORD bits = RAS_BitsOfFormat(source->iBitmapFormat);
  const LONG width = size->cx;
  const LONG height = size->cy;
  const POINTL at = *sourcePoint;
  // The width is subtracted from the bitmap's size rather than added to at.x, so a large at.x
  // cannot overflow the test.
  if (bits == 0 || width <= 0 || height <= 0 || at.x < 0 || at.y < 0 || at.x > source->sizlBitmap.cx - width ||
      at.y > source->sizlBitmap.cy - height) {
    return 0;
  }
  const ptrdiff_t delta = source->lDelta;
  // lDelta is negative for a bitmap stored bottom-up; only its magnitude says how many bytes a row
  // has.
  const size_t stride = static_cast<size_t>(delta < 0 ? -delta : delta);
  return (static_cast<size_t>(bits) * static_cast<size_t>(at.x + width) + 7) / 8 <= stride ? 1 : 0;
}

SIZEL RAS_FetchedSize(DWORD sourceBits, const SIZEL* size, const DownscaleHolder* downscale, INT mode) {
  SIZEL out = *size;
  // A downscaler made for another source size is ignored, and the image keeps its own size.
  if (mode == RAS_FETCH_COLOR && RAS_FetchedBits(sourceBits, mode) == 24 && RAS_IsDownscaleActive(downscale) == 1 &&
      downscale->record->sourceWidth == size->cx && downscale->record->sourceHeight == size->cy) {
    out.cx = downscale->record->targetWidth;
    out.cy = downscale->record->targetHeight;
  }
  return out;
}

DWORD RAS_FetchedBits(DWORD sourceBits, INT mode) {
  if (mode == RAS_FETCH_MASK) return 1;
  return sourceBits <= 8 ? sourceBits : 24;
}

BYTE* RAS_FetchPixels(SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint, XLATEOBJ* xlate, INT mode,
                      HGLOBAL* memory, DownscaleHolder* downscale, DWORD flip) {
  if (source == nullptr || size == nullptr || sourcePoint == nullptr || memory == nullptr ||
      source->pvScan0 == nullptr || (mode != RAS_FETCH_COLOR && mode != RAS_FETCH_MASK)) {
    return nullptr;
  }
  *memory = nullptr;
  const DWORD bits = RAS_BitsOfFormat(source->iBitmapFormat);
  const LONG width = size->cx;
  const LONG height = size->cy;
  const POINTL at = *sourcePoint;
  if (bits == 0 || RAS_SourceHolds(source, size, sourcePoint) != 1) {
    return nullptr;
  }
  if (xlate == nullptr && (bits == 16 || bits == 32) && mode == RAS_FETCH_COLOR) {
    return nullptr;  // no colours without a translation
  }
  const DWORD outBits = RAS_FetchedBits(bits, mode);
  const SIZEL fetched = RAS_FetchedSize(bits, size, downscale, mode);
  // RAS_FetchedSize changes the size only after finding an active record, so a difference means
  // there is one to use. A target equal to the source takes the plain path.
  DownscaleRecord* reducer = fetched.cx != width || fetched.cy != height ? downscale->record : nullptr;
  const DWORD outWidth = static_cast<DWORD>(fetched.cx);
  const DWORD outHeight = static_cast<DWORD>(fetched.cy);
  const size_t rowBytes = (static_cast<size_t>(outBits) * outWidth + 7) / 8;
  // Keeps rowBytes * outHeight from wrapping to a block smaller than the rows written into it.
  if (rowBytes > std::numeric_limits<size_t>::max() / outHeight) {
    return nullptr;
  }
  const size_t sourceRowBytes = (static_cast<size_t>(bits) * static_cast<size_t>(width) + 7) / 8;
  // For a 1-bit source at x = 13, startByte is 1 and shift is 5. From 8 bits a pixel up, the shift
  // is always 0.
  const DWORD shift = static_cast<DWORD>((static_cast<size_t>(at.x) * bits) % 8);
  const size_t startByte = static_cast<size_t>(at.x) * bits / 8;

  FetchScratch scratch;
  if (shift != 0) {
    scratch.shifted = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, sourceRowBytes + 1));
    if (scratch.shifted == nullptr) return nullptr;
  }
  if (reducer != nullptr) {
    scratch.translated = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(width) * 3));
    if (scratch.translated == nullptr) return nullptr;
  }
  // Zeroed, so output rows the reducer never delivers stay 0 instead of holding stray memory.
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rowBytes * outHeight);
  if (handle == nullptr) {
    return nullptr;
  }
  BYTE* pixels = static_cast<BYTE*>(GlobalLock(handle));
  if (pixels == nullptr) {
    GlobalFree(handle);
    return nullptr;
  }

  const INT kind = RAS_TranslationKind(xlate, bits);
  const BYTE* scan0 = static_cast<const BYTE*>(source->pvScan0);
  DWORD kept = 0;
  for (LONG r = 0; r < height; ++r) {
    // Flipping happens while reading, so the reducer already sees the rows in output order. With
    // height 100, r = 0 reads row 99 of the rectangle.
    const LONG y = at.y + ((flip & RAS_FLIP_Y) != 0 ? height - 1 - r : r);
    const BYTE* row = scan0 + static_cast<ptrdiff_t>(y) * source->lDelta + startByte;
    if (shift != 0) {
      RAS_ShiftBits(row, scratch.shifted, static_cast<DWORD>(width) * bits, shift);
      row = scratch.shifted;
    }
    BYTE* out = pixels + rowBytes * kept;
    // A 1-bit source is already one bit a pixel, so in mask mode it takes the copy below, without
    // translation.
    if (mode == RAS_FETCH_MASK && bits != 1) {
      RAS_RowToMask(row, out, xlate, kind, bits, static_cast<DWORD>(width));
    } else if (bits <= 8) {
      std::memcpy(out, row, rowBytes);
      ClearTail(out, static_cast<DWORD>(width), bits);
    } else if (reducer != nullptr) {
      RAS_TranslateRow(row, scratch.translated, xlate, kind, bits, static_cast<DWORD>(width));
      const INT produced = RAS_DownscaleFeed(reducer, scratch.translated, static_cast<DWORD>(width) * 3, 24);
      if (produced <= 0 || kept >= outHeight) {
        continue;  // more rows needed, or a row lost: the rest still goes out
      }
      RAS_GetDownscaledRow(reducer, out, static_cast<DWORD>(rowBytes));
    } else {
      RAS_TranslateRow(row, out, xlate, kind, bits, static_cast<DWORD>(width));
    }
    if ((flip & RAS_FLIP_X) != 0) {
      // Done last, on the finished row, so it works with the output's width and depth, not the
      // source's.
      RAS_MirrorRow(out, outWidth, rowBytes, outBits);
    }
    // Counts rows written, not rows read: a `continue` above skips it, so the next output row
    // reuses the same place.
    ++kept;
  }
  *memory = handle;
  return pixels;
}
