// ICC colour matching: a ColorConversion maps rows of 24-bit pixels (blue,
// green, red per pixel) to the printer's sRGB, built either from an ICC v2
// profile of the document's RGB source or from a colour-temperature and gamma
// preset.
#pragma once

#include <windows.h>

#include <cstdint>

#define ICC_GRID_POINTS 17
#define ICC_GRID_ENTRIES (ICC_GRID_POINTS * ICC_GRID_POINTS * ICC_GRID_POINTS)
#define ICC_GRID_BYTES (ICC_GRID_ENTRIES * 3 * 2)

#define ICC_MODE_NONE (-1)
#define ICC_MODE_MATRIX 0
#define ICC_MODE_GRID 1

// Results of ICC_LoadProfile and ICC_InitPresetConversion.
#define ICC_OK 0
#define ICC_ERR_NULL (-1)         // null conversion (or an unknown preset)
#define ICC_ERR_OPEN (-2)         // the file cannot be opened
#define ICC_ERR_READ (-3)         // short read, failed seek, or a length that does not fit
#define ICC_ERR_CLOSE (-4)        // everything succeeded but the file could not be closed
#define ICC_ERR_SIGNATURE (-5)    // no 'acsp' signature
#define ICC_ERR_COLOR_SPACE (-6)  // data colour space not RGB, or device class not accepted
#define ICC_ERR_INCOMPLETE (-7)   // bad connection space, no tags, nothing usable, degenerate data
#define ICC_ERR_NO_MEMORY (-8)    // out of memory, or the grid could not be built

// One conversion, filled in place; the colour object owns the record. A record
// starts zero-filled and is only applied after a successful build.
struct ColorConversion {
  WORD inputCurves[3][256];           // red, green, blue: 8-bit component to linear 16-bit
  std::int32_t matrix[9];             // row-major, 16.16 fixed point, linear RGB in to linear sRGB out
  WORD* grid;                         // 17^3 x (red, green, blue) linear 16-bit, red index slowest
  std::int32_t mode;                  // ICC_MODE_NONE, ICC_MODE_MATRIX or ICC_MODE_GRID
  std::int32_t topCellCorners[8][3];  // corner (r, g, b) in {0xEFFF, 0xFFFF}^3 at index r*4 + g*2 + b
  BYTE whitePreserving;               // set by the 5000 K and 9300 K presets only
};

// Builds conversion from the ICC profile file at path (ANSI). Returns ICC_OK or
// a negative code; on failure the mode is ICC_MODE_NONE and nothing stays allocated.
int ICC_LoadProfile(ColorConversion* conversion, LPCSTR path);

// Same as ICC_LoadProfile over a profile already in memory (size bytes at data).
int ICC_LoadProfileFromMemory(ColorConversion* conversion, const BYTE* data, DWORD size);

// Builds conversion from a preset: temperature 5000, 6500 or 9300 (kelvin) and
// gamma code 10, 14, 18, 22 or 26. Returns 0, or -1 (mode -1) for anything else.
int ICC_InitPresetConversion(ColorConversion* conversion, int temperature, int gammaCode);

// Converts pixelCount pixels from src to dst (3 bytes each, blue, green, red).
// A null conversion or mode -1 copies; a null src or dst does nothing.
void ICC_ApplyConversion(const ColorConversion* conversion, const BYTE* src, BYTE* dst, DWORD pixelCount);

// Frees the grid, sets mode -1 and clears the white-preserving flag; the record
// itself stays the caller's. -1 for a null conversion, else 0.
int ICC_ReleaseConversion(ColorConversion* conversion);
