// Brush selection: a brush becomes the PCL XL pen or brush source, as a
// converted solid colour, a 1-bit pattern with a two-entry palette, a colour
// pattern, or, while a watermark overlay is drawn, the watermark screen.
#include <algorithm>
#include <cstring>

#include "color/color_convert.h"
#include "color/color_detect.h"
#include "device_record.h"
#include "job/overlay_modes.h"
#include "pclxl/xl_operators.h"
#include "vector/brushes.h"

namespace {

// RAS_SelectBrush settles the raster operation and background, then sends a solid colour or passes
// a realized brush to the hatch, mono or colour pattern setter. Those setters handle pen and brush
// one after the other, and use RAS_SetSolidColor where the pattern comes down to a single colour.
// Other patterns have their colours converted by RAS_ConvertColors, which also decides between
// gray and RGB, and leave through SendPattern. The setters answer written, no colour or failed,
// and the selection reduces that to 1 or 0.
constexpr WORD kBrushSettingResolution = 20;
constexpr WORD kBrushSettingPatternDpi = 348;
constexpr WORD kBrushSettingResolutionScale = 386;
constexpr WORD kBrushSettingWatermarkColor = 301;

// The divisor standing in for a resolution setting of 0.
constexpr LONG kBrushFallbackDpi = 600;

constexpr BYTE kBrushBlack[3] = {0, 0, 0};
constexpr BYTE kBrushWhite[3] = {255, 255, 255};

// Answers of the pattern writers.
constexpr INT kPatternWritten = 1;
// Nothing was sent for the colour, because its conversion failed or, in DirectPatternOne, memory
// ran out. Transfer modes may already have been written by then.
constexpr INT kPatternNoColor = 0;
constexpr INT kPatternWriteFailed = -1;

// The three bytes of a 32-bit colour value, lowest first.
struct ColorBytes {
  BYTE b[3];
};
// 0x00112233 becomes 33, 22, 11. For engine colours that is blue, green, red, the order the
// setters here expect.
ColorBytes BytesOf(ULONG value) {
  return ColorBytes{{static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16)}};
}

INT* DetectCell(DeviceRecord* pdev) {
  return static_cast<INT*>(pdev->colorDetect);
}

// Both transfer modes: 0 opaque, 1 transparent. False when a write was lost.
bool SetTransferModes(DeviceRecord* pdev, BYTE mode) {
  // Both modes are written before either result is tested, so a failure of the first does not skip
  // the second.
  const INT source = XL_SetSourceTxMode(pdev, mode);
  const INT pattern = XL_SetPatternTxMode(pdev, mode);
  return source == 0 && pattern == 0;
}

// The overlay's second pass is drawn: the selection paints a watermark screen.
bool WatermarkOverlay(const DeviceRecord* pdev) {
  return RJOB_IsOverlayDrawing(pdev) == 1 && RJOB_GetWatermarkOverlayMode(pdev) != 0;
}

// Runs `one` for the pen and then the brush when both are the target; the
// first answer that is not "written" wins.
template <typename One>
INT ForEachTarget(INT target, One&& one) {
  if (target != RAS_TARGET_BOTH) return one(target);
  const INT pen = one(RAS_TARGET_PEN);
  // Runs even if the pen failed; the pen's answer then still decides the result.
  const INT brush = one(RAS_TARGET_BRUSH);
  return pen != kPatternWritten ? pen : brush;
}

// Sends a raster pattern to the pen or brush with its destination size.
INT SendPattern(DeviceRecord* pdev, INT target, XlRasterPattern* pattern, const POINTL* origin, INT selector) {
  const LONG resolution = PDEV_GetSettingShort(pdev, kBrushSettingResolution);
  const LONG scale = RAS_GetPatternScale(pdev, selector);
  // Source pixels become device pixels: 16 pixels at resolution 600 with scale 4 give 16 * 600 * 4
  // / 1200 = 32. The division comes last so that the fraction is dropped only once.
  pattern->destWidth = static_cast<WORD>(pattern->sourceWidth * resolution * scale / 1200);
  pattern->destHeight = static_cast<WORD>(pattern->sourceHeight * resolution * scale / 1200);
  pattern->patternId = 0;
  pattern->persistence = 0;
  pattern->compression = 0;
  // Only the low 16 bits of the origin are kept and read as signed, so 0xFFFF becomes -1.
  pattern->originX = origin != nullptr ? static_cast<SHORT>(origin->x & 0xFFFF) : 0;
  pattern->originY = origin != nullptr ? static_cast<SHORT>(origin->y & 0xFFFF) : 0;
  const INT written = target == RAS_TARGET_PEN ? XL_SetPenRasterPattern(pdev, pattern)
                                               : XL_SetBrushRasterPattern(pdev, pattern);
  return written == 0 ? kPatternWritten : kPatternWriteFailed;
}

// Whether every valid bit of the rows equals the first pixel's bit.
bool UniformBits(const BYTE* rows, LONG width, LONG height, bool* bit) {
  *bit = height > 0 && width > 0 && (rows[0] & 0x80) != 0;
  const DWORD rowBytes = (static_cast<DWORD>(width) + 31) / 32 * 4;
  const DWORD fullBytes = static_cast<DWORD>(width) / 8;
  const BYTE fill = *bit ? 0xFF : 0x00;
  // Covers the valid bits of the last partial byte, highest first: width 10 leaves 2 bits, and
  // 0xFF00 >> 2 cut to a byte is 0xC0. Padding bits beyond the width can hold anything.
  const BYTE tailMask = static_cast<BYTE>(0xFF00 >> (width % 8));
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = rows + static_cast<std::size_t>(y) * rowBytes;
    for (DWORD i = 0; i < fullBytes; ++i) {
      if (row[i] != fill) return false;
    }
    if ((width % 8) != 0 && ((row[fullBytes] ^ fill) & tailMask) != 0) return false;
  }
  return true;
}

// Bit 0 paints color0; bit 1 paints color1 when opaque and leaves the page alone when transparent.
// Cases that show one colour or nothing are settled first, and the rest become a two-entry palette
// with the rows sent as they are.
INT MonoPatternOne(DeviceRecord* pdev, INT target, INT background, const BYTE* color0, const BYTE* color1,
                   const POINTL* origin, LONG width, LONG height, const BYTE* rows, INT selector) {
  const bool opaque = background != RAS_BACKGROUND_TRANSPARENT;
  if (opaque && std::memcmp(color0, color1, 3) == 0) {
    if (!SetTransferModes(pdev, 0)) return kPatternWriteFailed;
    return RAS_SetSolidColor(pdev, color0, target, FALSE);
  }
  bool bit = false;
  if (UniformBits(rows, width, height, &bit)) {
    if (!SetTransferModes(pdev, 0)) return kPatternWriteFailed;
    // All bits are 1 and those are transparent, so nothing may be painted: the target is set to
    // null instead of to a colour.
    if (!opaque && bit) {
      const INT written = target == RAS_TARGET_PEN ? XL_SetPenNull(pdev) : XL_SetBrushNull(pdev);
      return written == 0 ? kPatternWritten : kPatternWriteFailed;
    }
    return RAS_SetSolidColor(pdev, opaque && bit ? color1 : color0, target, FALSE);
  }
  BYTE entries[6];
  std::memcpy(entries, color0, 3);
  // In transparent mode the printer treats white as the see-through colour, so the second entry is
  // white whatever color1 holds.
  std::memcpy(entries + 3, opaque ? color1 : kBrushWhite, 3);
  if (!SetTransferModes(pdev, opaque ? 0 : 1)) return kPatternWriteFailed;
  BYTE converted[6];
  std::memcpy(converted, entries, sizeof converted);
  const DWORD convertedEntries = opaque ? 2 : 1;
  const INT kind = RAS_ConvertColors(pdev, DetectCell(pdev), pdev->colorObject, entries, convertedEntries, 1,
                                     converted, FALSE);
  if (kind == 0) return kPatternNoColor;
  BYTE palette[6];
  XlRasterPattern pattern{};
  if (kind == CLR_RESULT_GRAY) {
    palette[0] = converted[0];
    palette[1] = opaque ? converted[1] : 255;
    // A foreground that converts to pure white would turn transparent as well, so it is moved to
    // 254, which still prints.
    if (!opaque && palette[0] == 255) palette[0] = 254;
    pattern.colorSpace = 1;
    pattern.paletteLength = 2;
  } else {
    for (int e = 0; e < 2; ++e) {
      const BYTE* from = e == 1 && !opaque ? kBrushWhite : converted + 3 * e;
      // Converted colours hold blue first while the palette is sent red first, hence the reversal.
      palette[3 * e] = from[2];
      palette[3 * e + 1] = from[1];
      palette[3 * e + 2] = from[0];
    }
    if (!opaque && palette[0] == 255 && palette[1] == 255 && palette[2] == 255) {
      palette[0] = palette[1] = palette[2] = 254;
    }
    pattern.colorSpace = 2;
    pattern.paletteLength = 6;
  }
  pattern.paletteDepth = 2;
  pattern.palette = palette;
  pattern.colorMapping = 1;
  pattern.colorDepth = 0;
  pattern.sourceWidth = static_cast<WORD>(width);
  pattern.sourceHeight = static_cast<WORD>(height);
  pattern.padMultiple = 4;
  // Rows keep their 32-bit alignment, matching padMultiple 4: 10 pixels by 8 rows make 4 * 8 = 32
  // bytes.
  pattern.dataLength = (static_cast<DWORD>(width) + 31) / 32 * 4 * static_cast<DWORD>(height);
  pattern.data = rows;
  return SendPattern(pdev, target, &pattern, origin, selector);
}

// Whether all `count` 3-byte values starting at `p` equal the first.
bool AllEqual(const BYTE* p, DWORD count, std::size_t stride) {
  for (DWORD i = 1; i < count; ++i) {
    if (std::memcmp(p, p + i * stride, 3) != 0) return false;
  }
  return true;
}

INT IndexedPatternOne(DeviceRecord* pdev, INT target, const POINTL* origin, const RealizedBrush* brush) {
  const DWORD bits = brush->format == RAS_PATTERN_1BPP ? 1 : brush->format == RAS_PATTERN_4BPP ? 4 : 8;
  const DWORD slots = 1u << bits;
  // The translation may have more or fewer entries than the format can index. Extra ones are
  // ignored and missing ones stay zero from the initializer.
  const DWORD realized = std::min(brush->paletteEntries, slots);
  BYTE entries[3 * 256] = {};
  for (DWORD i = 0; i < realized; ++i) {
    std::memcpy(entries + 3 * i, BytesOf(RAS_RealizedPaletteEntry(brush, i)).b, 3);
  }
  // The test for 0 is needed because AllEqual is true of an empty list; a brush without a palette
  // goes on with the zeroed table.
  if (realized != 0 && AllEqual(entries, realized, 3)) {
    return RAS_SetSolidColor(pdev, entries, target, FALSE);
  }
  BYTE converted[3 * 256];
  const INT kind =
      RAS_ConvertColors(pdev, DetectCell(pdev), pdev->colorObject, entries, slots, 1, converted, FALSE);
  if (kind == 0) return kPatternNoColor;
  BYTE palette[3 * 256];
  XlRasterPattern pattern{};
  if (kind == CLR_RESULT_GRAY) {
    // A gray result is packed to one byte an entry, so the first `slots` bytes are the whole
    // palette.
    std::memcpy(palette, converted, slots);
    pattern.colorSpace = 1;
    pattern.paletteLength = static_cast<WORD>(slots);
  } else {
    for (DWORD i = 0; i < slots; ++i) {
      palette[3 * i] = converted[3 * i + 2];
      palette[3 * i + 1] = converted[3 * i + 1];
      palette[3 * i + 2] = converted[3 * i];
    }
    pattern.colorSpace = 2;
    pattern.paletteLength = static_cast<WORD>(3 * slots);
  }
  pattern.paletteDepth = 2;
  pattern.palette = palette;
  pattern.colorMapping = 1;
  pattern.colorDepth = static_cast<BYTE>(bits == 1 ? 0 : bits == 4 ? 1 : 2);
  pattern.sourceWidth = static_cast<WORD>(brush->width);
  pattern.sourceHeight = static_cast<WORD>(brush->height);
  pattern.padMultiple = 4;
  pattern.dataLength = (static_cast<DWORD>(brush->width) * bits + 31) / 32 * 4 * static_cast<DWORD>(brush->height);
  pattern.data = RAS_RealizedPattern(brush);
  return SendPattern(pdev, target, &pattern, origin, 1);
}

INT DirectPatternOne(DeviceRecord* pdev, INT target, const POINTL* origin, const RealizedBrush* brush) {
  const DWORD pixels = static_cast<DWORD>(brush->width) * static_cast<DWORD>(brush->height);
  const BYTE* source = RAS_RealizedPattern(brush);
  if (AllEqual(source, pixels, 3)) {
    return RAS_SetSolidColor(pdev, source, target, FALSE);
  }
  // Takes 3 bytes a pixel because gray or colour is not known until the conversion returns; a gray
  // result fills only the first third.
  auto* converted = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(pixels) * 3));
  if (converted == nullptr) return kPatternNoColor;
  const INT kind = RAS_ConvertColors(pdev, DetectCell(pdev), pdev->colorObject, source,
                                     static_cast<DWORD>(brush->width), static_cast<DWORD>(brush->height),
                                     converted, FALSE);
  INT answer = kPatternNoColor;
  if (kind != 0) {
    XlRasterPattern pattern{};
    if (kind == CLR_RESULT_GRAY) {
      pattern.colorSpace = 1;
      pattern.dataLength = pixels;
    } else {
      for (DWORD i = 0; i < pixels; ++i) std::swap(converted[3 * i], converted[3 * i + 2]);
      pattern.colorSpace = 2;
      // Cannot overflow 32 bits: RAS_RealizeBrush refuses a brush above 0x7FFFFFFF bytes, and
      // these pixels are part of one.
      pattern.dataLength = pixels * 3;
    }
    pattern.colorMapping = 0;
    pattern.colorDepth = 2;
    pattern.sourceWidth = static_cast<WORD>(brush->width);
    pattern.sourceHeight = static_cast<WORD>(brush->height);
    // The realized 24-bit rows follow each other without padding, so the printer must not expect
    // any.
    pattern.padMultiple = 1;
    pattern.data = converted;
    answer = SendPattern(pdev, target, &pattern, origin, 1);
  }
  // Freed only after SendPattern has returned, since the pattern points into this buffer. Failed
  // conversions pass here too.
  GlobalFree(converted);
  return answer;
}

}  // namespace

LONG RAS_GetPatternScale(DeviceRecord* pdev, INT selector) {
  const auto divisorOf = [pdev](WORD setting) {
    const LONG value = PDEV_GetSettingShort(pdev, setting);
    return value != 0 ? value : kBrushFallbackDpi;
  };
  if (PDEV_GetSettingShort(pdev, kBrushSettingResolutionScale) == 1) {
    // With this scale the resolution cancels out in SendPattern: at 600 it is 2, and 16 * 600 * 2
    // / 1200 is 16 again, one device pixel for each pattern pixel.
    return 1200 / divisorOf(kBrushSettingResolution);
  }
  const LONG scale = 1200 / divisorOf(kBrushSettingPatternDpi);
  // Selector 0, used by the hatches, halves the size: a pattern setting of 300 gives 4, or 2 for a
  // hatch.
  return selector == 0 ? scale / 2 : scale;
}

// Detection leaves its finding in `cell`, which the conversion then reads, so the two calls must
// keep this order and share the cell. `out` needs room for 3 bytes a pixel, though a gray answer
// means one byte each.
INT RAS_ConvertColors(DeviceRecord* pdev, INT* cell, ColorObject* object, const BYTE* pixels, DWORD width,
                      DWORD rows, BYTE* out, BOOL text) {
  if (pdev == nullptr) return 0;
  if (CLR_DetectImageColor(cell, &pdev->jobState.colorCollector, pdev, pixels, width, rows, nullptr, 0,
                           CLR_IMAGE_DIRECT, 24) != 0) {
    return 0;
  }
  const INT kind = CLR_ConvertObjectColors(object, cell, pdev, pdev->settings, pixels, out, width, rows,
                                           text ? CLR_KIND_TEXT : CLR_KIND_GRAPHICS, 1);
  // Folds every other result into 0, so callers have one value to test for failure.
  return kind == CLR_RESULT_COLOR || kind == CLR_RESULT_GRAY ? kind : 0;
}

// `color` holds blue first. A failed conversion returns before anything is written; after that the
// colour space goes out ahead of the pen or brush value, which is read in that space.
INT RAS_SetSolidColor(DeviceRecord* pdev, const BYTE* color, INT target, BOOL text) {
  BYTE out[3];
  const INT kind = RAS_ConvertColors(pdev, DetectCell(pdev), pdev->colorObject, color, 1, 1, out, text);
  if (kind == 0) return 0;
  const bool pen = target == RAS_TARGET_PEN || target == RAS_TARGET_BOTH;
  const bool brush = target == RAS_TARGET_BRUSH || target == RAS_TARGET_BOTH;
  // Results are ORed together, so one lost write is remembered even when later ones succeed.
  INT lost = 0;
  if (kind == CLR_RESULT_GRAY) {
    lost |= XL_SetColorSpace(pdev, 1);
    if (pen) lost |= XL_SetPenGray(pdev, out[0]);
    if (brush) lost |= XL_SetBrushGray(pdev, out[0]);
  } else {
    lost |= XL_SetColorSpace(pdev, 2);
    if (pen) lost |= XL_SetPenRgb(pdev, out[2], out[1], out[0]);
    if (brush) lost |= XL_SetBrushRgb(pdev, out[2], out[1], out[0]);
  }
  return lost == 0 ? kPatternWritten : kPatternWriteFailed;
}

INT RAS_SetMonoPattern(DeviceRecord* pdev, INT target, INT background, const BYTE* color0, const BYTE* color1,
                       const POINTL* origin, LONG width, LONG height, const BYTE* rows, INT scaleSelector) {
  // Null rows are accepted only with height 0, and sides are capped because they are later cast to
  // 16-bit fields.
  if (pdev == nullptr || color0 == nullptr || color1 == nullptr || (rows == nullptr && height > 0) || width < 0 ||
      height < 0 || width > 0xFFFF || height > 0xFFFF) {
    return kPatternWriteFailed;
  }
  return ForEachTarget(target, [&](INT one) {
    return MonoPatternOne(pdev, one, background, color0, color1, origin, width, height, rows, scaleSelector);
  });
}

INT RAS_SetHatchPattern(DeviceRecord* pdev, INT target, INT background, const BYTE* lineColor,
                        const BYTE* backgroundColor, const POINTL* origin, DWORD hatch) {
  const BYTE* rows = RAS_HatchPattern(hatch);
  if (rows == nullptr) return kPatternWriteFailed;
  // The line colour goes in as color0, so the 0 bits of the hatch draw the lines and the 1 bits
  // are the gaps, which vanish when the background is transparent.
  return RAS_SetMonoPattern(pdev, target, background, lineColor, backgroundColor, origin, 16, 16, rows, 0);
}

INT RAS_SetColorPattern(DeviceRecord* pdev, INT target, const POINTL* origin, const RealizedBrush* brush) {
  if (pdev == nullptr || brush == nullptr || brush->width <= 0 || brush->height <= 0) return kPatternWriteFailed;
  return ForEachTarget(target, [&](INT one) {
    // Set again for each target, and opaque in every case: a colour pattern takes no background
    // argument.
    if (!SetTransferModes(pdev, 0)) return kPatternWriteFailed;
    return brush->format == RAS_PATTERN_24BPP ? DirectPatternOne(pdev, one, origin, brush)
                                              : IndexedPatternOne(pdev, one, origin, brush);
  });
}

INT RAS_SetOverlayScreen(DeviceRecord* pdev, INT target, const BYTE* color, INT pass) {
  if (pdev == nullptr || color == nullptr) return kPatternWriteFailed;
  // 0xA0 ANDs the pattern with the page and 0xFA ORs it. The first pass clears the screen's 0 bits
  // to black, the second puts the colour there: a component of 0x80 gives 0, then 0 | 0x80 = 0x80.
  // White under AND and black under OR leave the page under the 1 bits unchanged.
  if (XL_SetRop(pdev, pass == 0 ? 0xA0 : 0xFA) != 0) return kPatternWriteFailed;
  const BYTE* zeros = pass == 0 ? kBrushBlack : color;
  const BYTE* ones = pass == 0 ? kBrushWhite : kBrushBlack;
  return RAS_SetMonoPattern(pdev, target, RAS_BACKGROUND_OPAQUE, zeros, ones, nullptr, 8, 8, RAS_OverlayScreen(), 1);
}

INT RAS_SelectBrush(DeviceRecord* pdev, INT target, const POINTL* origin, BRUSHOBJ* brush, const ROP4* rop4) {
  if (pdev == nullptr) return 0;
  INT pass = 0;
  if ((target & 0x80) != 0) {
    pass = 1;
    // A negated target marks the second overlay pass; negating its low byte restores it, so 0xFF
    // becomes 1 and 0xFE becomes 2.
    target = static_cast<BYTE>(-static_cast<BYTE>(target));
  }
  BYTE foreground = 0;
  INT background = RAS_BACKGROUND_OPAQUE;
  if (rop4 != nullptr) {
    foreground = static_cast<BYTE>(*rop4);
    // A pen keeps only these four operations; any other, such as 0xCC, is replaced by 0xF0, a
    // plain copy of the pen colour.
    if (target == RAS_TARGET_PEN && foreground != 0xA0 && foreground != 0xAA && foreground != 0xF0 &&
        foreground != 0xFA) {
      foreground = 0xF0;
    }
    if (XL_SetRop(pdev, foreground) != 0) return 0;
    // The high byte of the ROP4 governs the background. When it leaves the destination as it is,
    // the pattern's 1 bits must not paint.
    if (RAS_Rop3ToMix(static_cast<BYTE>(*rop4 >> 8)) == R2_NOP) background = RAS_BACKGROUND_TRANSPARENT;
  }
  // Without a brush only the transfer modes are put back to opaque; the current pen or brush
  // source stays.
  if (brush == nullptr) return SetTransferModes(pdev, 0) ? 1 : 0;
  // 0xFFFFFFFF is the engine's mark for a brush that is not solid and has to be realized.
  if (brush->iSolidColor != 0xFFFFFFFF) {
    if (WatermarkOverlay(pdev)) {
      // 0xRRGGBB; engine colours hold blue first, and the pattern palette
      // reverses them, so the printer receives red, green, blue.
      const ULONG value = static_cast<ULONG>(PDEV_GetSettingInt(pdev, kBrushSettingWatermarkColor));
      const ColorBytes watermark = BytesOf(value);
      const BYTE* color = watermark.b;
      if (CLR_DetectImageColor(DetectCell(pdev), &pdev->jobState.colorCollector, pdev, color, 1, 1, nullptr, 0,
                               CLR_IMAGE_DIRECT, 24) != 0) {
        return 0;
      }
      if (!SetTransferModes(pdev, 1)) return 0;
      return RAS_SetOverlayScreen(pdev, target, color, pass) == kPatternWritten ? 1 : 0;
    }
    if (!SetTransferModes(pdev, 0)) return 0;
    return RAS_SetSolidColor(pdev, BytesOf(brush->iSolidColor).b, target, FALSE) == kPatternWritten ? 1 : 0;
  }
  // The engine calls the driver's realization here if the brush has none yet; null means that it
  // failed.
  const auto* realized = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  if (realized == nullptr) return 0;
  const ColorBytes first = BytesOf(RAS_RealizedPaletteEntry(realized, 0));
  const ColorBytes second = BytesOf(RAS_RealizedPaletteEntry(realized, 1));
  INT answer;
  if (realized->hatch < RAS_FIRST_PATTERN_INDEX) {
    // Hatches take palette entry 1 as the line colour and entry 0 as the background, the reverse
    // of the 1-bit pattern below, where entry 0 belongs to bit 0.
    answer = RAS_SetHatchPattern(pdev, target, background, second.b, first.b, origin, realized->hatch);
  } else if (realized->format == RAS_PATTERN_1BPP) {
    answer = RAS_SetMonoPattern(pdev, target, background, first.b, second.b, origin, realized->width,
                                realized->height, RAS_RealizedPattern(realized), 1);
  } else {
    if (rop4 != nullptr && XL_SetRop(pdev, foreground) != 0) return 0;
    answer = RAS_SetColorPattern(pdev, target, origin, realized);
  }
  return answer == kPatternWritten ? 1 : 0;
}
