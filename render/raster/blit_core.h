// Bit-block transfers: the engine's blits, stretches and copies sorted by
// their ROP4 into filled rectangles, images, the no-op and the engine's own
// composition, and the bodies of DrvBitBlt, DrvStretchBlt and DrvCopyBits.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DeviceRecord;

// The transfer class of an image blit (the only class the engine's blits give).
constexpr DWORD RAS_BLIT_CLASS_IMAGE = 2;

// The source kind CLR_PrepareImageConversion is told for a blit.
constexpr DWORD RAS_BLIT_SOURCE_KIND = 3;

// How the core handles a ROP4.
enum : INT {
  RAS_ROUTE_FILL = 1,       // 0x0000 black, 0xFFFF white
  RAS_ROUTE_BRUSH = 2,      // a brush-only ROP4: a filled rectangle
  RAS_ROUTE_NOTHING = 3,    // 0xAAAA: the destination stays
  RAS_ROUTE_ENGINE = 4,     // foreground and background differ: EngBitBlt composes
  RAS_ROUTE_IMAGE = 5,      // a ROP3 that copies the source: an image
};

// The route of `rop4` (only its low 16 bits count); `hasMask` sends 0xAAA0
// and 0xAAF0 to the engine.
INT RAS_RouteOfRop4(ROP4 rop4, BOOL hasMask);

// 0 for the twelve ROP3 codes that leave the pattern out, else 1.
INT RAS_RopUsesPattern(BYTE rop3);

// 1 when `rect` (normalized, read) has the transfer's `size`, `clip` is a
// single rectangle and `rect` reaches beyond its bounds on some side, else 0.
INT RAS_IsClippedByRect(const SIZEL* size, CLIPOBJ* clip, const RECTL* rect);

// Cuts `rect` (normalized, read and written) to the bounds of `clip`. The
// result is empty (right <= left or bottom <= top) when they do not meet.
void RAS_IntersectClipRect(CLIPOBJ* clip, RECTL* rect);

// A source transfer brought inside its source surface (read and written):
// `sourcePoint` and `size` are the pixels taken, `destination` (as the caller
// gave it, flips included) where they land, `maskPoint` (null: none) the
// mask's first pixel.
struct BlitTransfer {
  POINTL sourcePoint;
  SIZEL size;
  RECTL destination;
  POINTL maskPoint;
};

// Moves a negative source point to 0 and cuts the size to what `source`
// (read) holds from there; each cut moves the matching destination edge by
// the cut times the destination-to-transfer ratio, so every pixel that stays
// lands where it would have. A negative mask point moves to 0. 1 when pixels
// remain, 0 when nothing is left to transfer.
INT RAS_CutToSource(const SURFOBJ* source, BlitTransfer* transfer);

// The image path of a source-copying ROP3: `size` pixels of `source` from
// `sourcePoint` into `destination` with `rop3`, the brush when the ROP3 uses
// the pattern, the clip and optional downsampling. 1 done (also when nothing
// remains of the source), 0 on a failure.
INT RAS_ImageBlt(DeviceRecord* pdev, CLIPOBJ* clip, SURFOBJ* source, SURFOBJ* mask, const SIZEL* size,
                 const POINTL* sourcePoint, const POINTL* maskPoint, const RECTL* destination, XLATEOBJ* xlate,
                 BRUSHOBJ* brush, const POINTL* brushOrigin, DWORD blitClass, BYTE rop3);

// The blit core of every transfer: `size` (read) gives the transfer size
// (the source rectangle of a stretch, else the destination rectangle) and
// `sourcePoint` its first source pixel. FALSE with ERROR_INVALID_PARAMETER
// for a missing destination surface, rectangle or size, a record that is not
// valid, or a source-copying ROP4 without a source; FALSE for any other
// failure (the last error untouched; what was written stays); TRUE when
// drawn, or at once while drawing is off for the page.
BOOL RAS_BitBltCore(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    RECTL* destRect, RECTL* size, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                    POINTL* brushOrigin, ROP4 rop4);

// The bodies of the engine's calls. Missing surfaces or rectangles set
// ERROR_INVALID_PARAMETER and answer FALSE.
BOOL RAS_BitBlt(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                RECTL* destRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                ROP4 rop4);
// The source rectangle is the transfer size and gives the source position.
BOOL RAS_StretchBlt(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect,
                    POINTL* maskPoint, ULONG mode);
// DrvStretchBltROP's transfer after its wrapper's checks: as RAS_StretchBlt
// with the brush and `rop4`.
BOOL RAS_StretchBltRop(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4);
// A copy from the device surface (the engine reading the page back) erases
// the bitmap's rectangle to white; a copy to the device surface is a
// source-copy blit; any other pair is refused.
BOOL RAS_CopyBits(SURFOBJ* destination, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                  POINTL* sourcePoint);
