// Building blocks of the colour converter, shared by its files and its tests.
#pragma once

#include <windows.h>

#include "color/icc_byte_source.h"
#include "color/icc_conversion.h"

// Reads until count bytes are in buffer (written) or the source ends; returns
// the number read (less than count at the end or on a read error).
DWORD ICC_ReadFully(IccByteSource* source, BYTE* buffer, DWORD count);

// Zero-filled movable global memory, locked; null when there is none.
void* ICC_AllocLocked(DWORD size);
// Unlocks and frees a block of ICC_AllocLocked; a null pointer does nothing.
void ICC_FreeLocked(void* block);

// Loads a profile from an open source (read); the file variant adds opening and
// closing around it.
int ICC_LoadProfileFromSource(ColorConversion* conversion, IccByteSource* source);

// 3 x 3 matrices are row-major arrays of nine doubles.
// Converts L*, a*, b* to X, Y, Z (xyz written) against the white (read).
void ICC_LabToXyz(double l, double a, double b, const double white[3], double xyz[3]);
// out (written) = in (read) inverted; FALSE when in is singular.
BOOL ICC_InvertMatrix3(const double in[9], double out[9]);
// out (written) = left x right (both read); out may not alias an input.
void ICC_MultiplyMatrix3(const double left[9], const double right[9], double out[9]);
// The matrix (written) that takes XYZ relative to white (read) to linear sRGB
// with the white adapted to D65.
void ICC_BuildAdaptationMatrix(const double white[3], double out[9]);

// Fills curve (256 entries, written) from a 'curv' tag of size bytes (read).
// Returns 0, or -3 when the tag is too short for its own count.
int ICC_BuildCurveFromTrc(const BYTE* tag, DWORD size, WORD curve[256]);

// Resamples a table of m entries (read) to n entries (written) by linear
// interpolation, truncating. The 8-bit member reads bytes and scales them by 256,
// the 16-bit member reads big-endian 16-bit values. m and n are at least 2.
void ICC_ResampleTable8(const BYTE* src, DWORD m, WORD* dst, DWORD n);
void ICC_ResampleTable16(const BYTE* src, DWORD m, WORD* dst, DWORD n);

// Samples a CLUT of points^3 entries of three values (read) at grid position
// (r, g, b) / 16, each 0..16, by tetrahedral interpolation; out (written) is in
// 16-bit scale, rounded to the nearest integer.
void ICC_SampleLut8(const BYTE* clut, DWORD points, int r, int g, int b, DWORD out[3]);
void ICC_SampleLut16(const BYTE* clut, DWORD points, int r, int g, int b, DWORD out[3]);

// Fills the conversion's input curves and its allocated grid from a whole
// 'mft1' / 'mft2' tag of size bytes (read), for the connection space signature
// ('XYZ ' or 'Lab ') and the media white (read). Returns 0, -3 when the tag is
// shorter than its own counts, -7 for degenerate data, -8 without memory.
int ICC_BuildGridFromLut8(ColorConversion* conversion, const BYTE* tag, DWORD size, DWORD connectionSpace,
                          const double white[3]);
int ICC_BuildGridFromLut16(ColorConversion* conversion, const BYTE* tag, DWORD size, DWORD connectionSpace,
                           const double white[3]);

// Big-endian readers; the caller has checked that the bytes exist.
inline DWORD IccReadU32(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) |
         (static_cast<DWORD>(p[2]) << 8) | static_cast<DWORD>(p[3]);
}
inline WORD IccReadU16(const BYTE* p) {
  return static_cast<WORD>((p[0] << 8) | p[1]);
}
// A signed 15.16 fixed-point number.
inline double IccReadS15Fixed16(const BYTE* p) {
  return static_cast<double>(static_cast<std::int32_t>(IccReadU32(p))) / 65536.0;
}

// Four-character signatures as big-endian 32-bit values.
constexpr DWORD IccSig(char a, char b, char c, char d) {
  return (static_cast<DWORD>(static_cast<BYTE>(a)) << 24) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 8) | static_cast<DWORD>(static_cast<BYTE>(d));
}
