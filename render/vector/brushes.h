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
