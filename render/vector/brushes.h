// Brushes: the realized form of pattern and hatch brushes, the standard hatch
// patterns and the tables between the engine's mixes and PCL XL ROP3 codes.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>

// Pixel formats of a realized pattern.
enum : DWORD {
  RAS_PATTERN_1BPP = 1,
  RAS_PATTERN_4BPP = 2,
  RAS_PATTERN_8BPP = 3,
  RAS_PATTERN_24BPP = 5,
};

// Hatch indices below this are the engine's standard hatches; a pattern brush
// carries this index or a larger one.
constexpr DWORD RAS_FIRST_PATTERN_INDEX = 6;

// The head of a realized brush; the pattern rows follow it directly, then the
// palette (paletteEntries 32-bit values, read through RAS_RealizedPaletteEntry
// since the offset need not be aligned).
struct RealizedBrush {
  LONG width;
  LONG height;
  DWORD format;          // RAS_PATTERN_*
  DWORD flags;           // the pattern bitmap's flags with bit 0 set
  DWORD paletteEntries;  // entries of the translation's table, else 0
  DWORD paletteOffset;   // from the start of the record
  DWORD hatch;           // 0..5 a standard hatch, else RAS_FIRST_PATTERN_INDEX or more
};
static_assert(sizeof(RealizedBrush) == 28);
static_assert(offsetof(RealizedBrush, format) == 8);
static_assert(offsetof(RealizedBrush, paletteOffset) == 20);
static_assert(offsetof(RealizedBrush, hatch) == 24);

// The pattern rows of a realized brush (read).
inline const BYTE* RAS_RealizedPattern(const RealizedBrush* brush) {
  return reinterpret_cast<const BYTE*>(brush) + sizeof(RealizedBrush);
}
// Palette entry `index` of a realized brush; 0 past the realized entries.
ULONG RAS_RealizedPaletteEntry(const RealizedBrush* brush, DWORD index);

// Rows of a standard hatch pattern: 16 rows of 4 bytes, 1 bits background and
// 0 bits the line. Null for an index above 5.
const BYTE* RAS_HatchPattern(DWORD hatch);
// The 8 x 8 screen painted under a watermark overlay: 8 rows of 4 bytes.
const BYTE* RAS_OverlayScreen();

// The ROP3 pair of a mix: foreground ROP3 in the low byte, background ROP3 in
// the next, each from the low four bits of its ROP2 code (R2_WHITE takes 0).
DWORD RAS_MixToRop3(MIX mix);
// The ROP2 code of one of the sixteen mix ROP3 codes; any other is R2_COPYPEN.
DWORD RAS_Rop3ToMix(BYTE rop3);

// DrvRealizeBrush: stores the pattern (or, for a hatch, only the palette) of
// `pattern` as a RealizedBrush on the engine's brush memory. TRUE once
// realized; FALSE with ERROR_INVALID_PARAMETER for a missing object or a
// target whose device record is not valid, FALSE for a pattern format or size
// that cannot be kept or no memory.
BOOL RAS_RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                      ULONG hatch);

// Targets of a selection; a target negated as a byte (0xFF, 0xFE, 0xFD)
// marks the second pass of a watermark overlay.
enum : INT {
  RAS_TARGET_PEN = 1,
  RAS_TARGET_BRUSH = 2,
  RAS_TARGET_BOTH = 3,
};

// Background modes of a pattern.
enum : INT {
  RAS_BACKGROUND_OPAQUE = 1,
  RAS_BACKGROUND_TRANSPARENT = 2,
};

struct DeviceRecord;
struct ColorObject;

// Makes `brush` (null: none) the PCL XL pen and/or brush source of `target`,
// with the ROP of `rop4` (null: none) written first. 1, or 0 when the brush
// could not be realized, its colour not converted or a write was lost.
INT RAS_SelectBrush(DeviceRecord* pdev, INT target, const POINTL* origin, BRUSHOBJ* brush, const ROP4* rop4);

// A solid colour (three bytes as the engine's solid colour holds them, read)
// as gray or RGB source of `target`. 1, 0 when the conversion failed, -1
// when a write was lost.
INT RAS_SetSolidColor(DeviceRecord* pdev, const BYTE* color, INT target, BOOL text);

// Detects and converts `width` x `rows` 3-byte pixels (read) into `out`
// (written: 3 bytes a pixel for a colour answer, 1 for gray). 1 colour, 2
// gray, 0 failure.
INT RAS_ConvertColors(DeviceRecord* pdev, INT* cell, ColorObject* object, const BYTE* pixels, DWORD width,
                      DWORD rows, BYTE* out, BOOL text);

// A 1-bit pattern (rows 32-bit aligned, read) in `color0` for 0 bits and
// `color1` for 1 bits. 1 written (or an emitter failed: -1), 0 when a colour
// could not be converted.
INT RAS_SetMonoPattern(DeviceRecord* pdev, INT target, INT background, const BYTE* color0, const BYTE* color1,
                       const POINTL* origin, LONG width, LONG height, const BYTE* rows, INT scaleSelector);
// A standard hatch: its lines in `lineColor`, the rest in `background` colour.
INT RAS_SetHatchPattern(DeviceRecord* pdev, INT target, INT background, const BYTE* lineColor,
                        const BYTE* backgroundColor, const POINTL* origin, DWORD hatch);
// A realized indexed or 24-bit pattern. As RAS_SetMonoPattern.
INT RAS_SetColorPattern(DeviceRecord* pdev, INT target, const POINTL* origin, const RealizedBrush* brush);
// One pass (0 or 1) of the watermark screen in `color`. As RAS_SetMonoPattern.
INT RAS_SetOverlayScreen(DeviceRecord* pdev, INT target, const BYTE* color, INT pass);
// The factor between a pattern's pixels and device pixels at 1200 dpi.
LONG RAS_GetPatternScale(DeviceRecord* pdev, INT selector);
