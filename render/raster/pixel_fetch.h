// Taking an image's pixels from the engine's surface row by row: translated
// to 24-bit blue-green-red or kept as palette indices, realigned when the
// source x is not on a byte boundary, mirrored for a flipped destination,
// reduced when a downsampler is active, or turned into a 1-bit mask.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>

struct DownscaleHolder;

// Fetch modes.
enum : INT {
  RAS_FETCH_COLOR = 0,
  RAS_FETCH_MASK = 1,  // one bit a pixel, set for white
};

// Flip flags of a destination.
enum : DWORD {
  RAS_FLIP_X = 0x1,  // right < left: every row mirrored
  RAS_FLIP_Y = 0x2,  // bottom < top: rows taken from the last upwards
};

// Translation kinds of a source.
enum : INT {
  RAS_XLATE_COPY = 0,
  RAS_XLATE_EACH = 2,       // every pixel through XLATEOBJ_iXlate
  RAS_XLATE_SWAP = 6,       // red and blue exchanged
  RAS_XLATE_DROP_FOURTH = 10,  // the first three of four bytes
};

// 1, 4, 8, 16, 24 or 32 for the engine formats BMF_1BPP to BMF_32BPP, else 0.
DWORD RAS_BitsOfFormat(ULONG format);

// How a source of `bits` per pixel is translated by `xlate` (null: copy):
// 24- and 32-bit sources are probed with four colours.
INT RAS_TranslationKind(XLATEOBJ* xlate, DWORD bits);

// Writes `count` pixels of `source` (read, `bits` 16, 24 or 32) as 24-bit
// blue-green-red pixels to `destination` (written) by `kind`; answers
// `destination`.
BYTE* RAS_TranslateRow(const BYTE* source, BYTE* destination, XLATEOBJ* xlate, INT kind, DWORD bits,
                       DWORD count);

// Writes `count` pixels of `source` (read, 4 to 32 bits) as a 1-bit row to
// `destination` (written, (count + 7) / 8 bytes): a bit set, most significant
// first, for every white (0xFFFFFF) pixel after translation; answers
// `destination`.
BYTE* RAS_RowToMask(const BYTE* source, BYTE* destination, XLATEOBJ* xlate, INT kind, DWORD bits,
                    DWORD count);

// Copies `bitCount` bits of `source` (read) starting `shift` bits (1..7) into
// its first byte to `destination` (written) so that they start at bit 7 of
// its first byte; the last byte's unused bits are 0.
void RAS_ShiftBits(const BYTE* source, BYTE* destination, DWORD bitCount, DWORD shift);

// Reverses the `width` pixels of `row` (read and written, `byteLength`
// bytes, `bits` 1, 4, 8 or 24) in place.
void RAS_MirrorRow(BYTE* row, DWORD width, size_t byteLength, DWORD bits);

// The bits a fetched pixel keeps: 1 in mask mode, the source's own for 1, 4
// and 8 bits, else 24.
DWORD RAS_FetchedBits(DWORD sourceBits, INT mode);

// The colour of pixel `i` of `row` (read; `bits` per pixel, counted from
// the row's first byte) after translation by `kind`, as 0x00RRGGBB with blue
// lowest; palette indices go through `xlate` (null: the index itself).
ULONG RAS_PixelColor(const BYTE* row, DWORD i, XLATEOBJ* xlate, INT kind, DWORD bits);

// 1 when `size` pixels from `sourcePoint` lie inside `source`, its rows
// holding them, else 0.
INT RAS_SourceHolds(const SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint);

// The size of the fetched image: the target size of an active `downscale`
// made for this source size in colour mode, else `size`.
SIZEL RAS_FetchedSize(DWORD sourceBits, const SIZEL* size, const DownscaleHolder* downscale, INT mode);

// Takes `size` pixels of `source` (read) from `sourcePoint` in `mode`,
// flipped by `flip` (RAS_FLIP_*), reduced by an active `downscale`. The rows
// ((bits x width + 7) / 8 bytes each, back to back, width and height the
// reduced ones) in locked movable memory whose handle goes to *memory
// (written); the caller unlocks and frees it. Null on a bad argument or
// without memory.
BYTE* RAS_FetchPixels(SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint, XLATEOBJ* xlate, INT mode,
                      HGLOBAL* memory, DownscaleHolder* downscale, DWORD flip);
