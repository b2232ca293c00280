// Surfaces, bitmaps and palettes of the engine, and the drawing services a
// driver falls back to. Bitmap surfaces hold real pixels; device surfaces are
// the driver's own and only carry their size, format and hooks.
#include <platform/testing_engine.h>

#include <cstdio>
#include <cstring>

#include "../failure_injection.h"
#include "../kernel_objects.h"
#include "engine_objects.h"

namespace platform::engine {
namespace {

// Returns 0 for an unknown format, which the surface creators use to refuse it.
ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

// Advanced under the engine lock in NewSurface, so no two surfaces share a number until the
// counter wraps.
ULONG next_uniq = 1;

std::string RectText(const RECTL* r) {
  if (r == nullptr) return "null";
  char text[80];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r->left, r->top, r->right, r->bottom);
  return text;
}

}  // namespace

// Writes one pixel value into a bitmap surface; the caller has checked the
// coordinates.
void PutPixel(SURFOBJ* so, LONG x, LONG y, ULONG value) {
  // pvScan0 is the top row, and lDelta is negative for a bottom-up bitmap. The signed product
  // therefore finds row y in both layouts.
  BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP: {
      // The leftmost pixel is the highest bit of its byte: x = 3 gives 0x10.
      const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
      row[x / 8] = (value & 1) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
      break;
    }
    case BMF_4BPP: {
      BYTE& b = row[x / 2];
      // An even x is the high half of the byte, an odd x the low half. The neighbour's half is
      // kept.
      b = (x % 2) ? ((b & 0xF0) | (value & 0x0F)) : ((b & 0x0F) | ((value & 0x0F) << 4));
      break;
    }
    case BMF_8BPP:
      row[x] = static_cast<BYTE>(value);
      break;
    case BMF_16BPP:
      std::memcpy(row + 2 * x, &value, 2);
      break;
    case BMF_24BPP:
      // memcpy writes the low three bytes and copes with addresses that are not aligned, as
      // happens with 3-byte pixels.
      std::memcpy(row + 3 * x, &value, 3);
      break;
    case BMF_32BPP:
      std::memcpy(row + 4 * x, &value, 4);
      break;
    default:
      break;
  }
}

namespace {

// Fills a rectangle of a bitmap surface, limited to the surface.
void FillRect(SURFOBJ* so, const RECTL& r, ULONG value) {
  if (so->iType != STYPE_BITMAP || so->pvScan0 == nullptr) return;
  // Limits the loops to the surface, since PutPixel does not check. A rectangle wholly outside
  // leaves them with nothing to do.
  const LONG left = std::max<LONG>(r.left, 0);
  const LONG top = std::max<LONG>(r.top, 0);
  const LONG right = std::min<LONG>(r.right, so->sizlBitmap.cx);
  const LONG bottom = std::min<LONG>(r.bottom, so->sizlBitmap.cy);
  for (LONG y = top; y < bottom; ++y) {
    for (LONG x = left; x < right; ++x) PutPixel(so, x, y, value);
  }
}

// Reads one pixel value of a bitmap surface; the caller has checked the coordinates.
ULONG GetPixel(const SURFOBJ* so, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
  ULONG value = 0;
  switch (so->iBitmapFormat) {
    case BMF_1BPP:
      // Moves the wanted bit down to position 0, the counterpart of the 0x80 >> (x % 8) in
      // PutPixel.
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP:
      return (x % 2) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    case BMF_8BPP:
      return row[x];
    case BMF_16BPP:
      std::memcpy(&value, row + 2 * x, 2);
      return value;
    case BMF_24BPP:
      std::memcpy(&value, row + 3 * x, 3);
      return value;
    case BMF_32BPP:
      std::memcpy(&value, row + 4 * x, 4);
      return value;
    default:
      return 0;
  }
}

// A raster operation of three operands, applied bit by bit: bit i of the code
// is the result for pattern, source and destination bits forming the index i.
ULONG ApplyRop3(BYTE rop3, ULONG p, ULONG s, ULONG d) {
  // Each set bit of the code adds the positions where the three operands form its index, with
  // pattern worth 4, source 2 and destination 1. Code 0xCC has bits 2, 3, 6 and 7 set, which are
  // the indices with a source bit of 1, so the result is s. Inverted operands also fill the bits
  // above the pixel's format, and the caller masks them off.
  ULONG result = 0;
  for (int index = 0; index < 8; ++index) {
    if (!(rop3 & (1 << index))) continue;
    result |= ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
  }
  return result;
}

// Rectangles that do not overlap give crossed edges instead of an empty marker. Loops that run
// from left to right do nothing with them, and BlitToDevice tests for the case.
RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

}  // namespace

// The parts of a rectangle a clip lets through.
std::vector<RECTL> ClipPieces(CLIPOBJ* pco, const RECTL& rect) {
  // A piece may come out empty or with crossed edges, so callers loop with a less-than test and do
  // not rely on a positive size.
  std::vector<RECTL> pieces;
  if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) {
    pieces.push_back(rect);
  } else if (pco->iDComplexity == DC_RECT) {
    pieces.push_back(Intersect(rect, pco->rclBounds));
  } else {
    // A complex clip is read in batches of up to 16 rectangles. The local struct has the layout of
    // ENUMRECTS, a count followed by the rectangles.
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
    struct {
      ULONG c;
      RECTL arcl[16];
    } batch;
    BOOL more = TRUE;
    while (more) {
      // The size passed tells the enumeration how many rectangles fit. The last batch comes with
      // FALSE, so its pieces are stored before the loop ends.
      more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
      for (ULONG i = 0; i < batch.c; ++i) pieces.push_back(Intersect(rect, batch.arcl[i]));
    }
  }
  return pieces;
}

namespace {

ULONG FormatMask(ULONG format) {
  const ULONG bpp = BitsPerPixel(format);
  // Shifting a 32-bit value by 32 is undefined, so full-width formats get their mask directly. At
  // 4 bpp the result is 0x0F.
  return bpp >= 32 ? 0xFFFFFFFF : ((1u << bpp) - 1);
}

}  // namespace

bool RopUsesSource(BYTE rop3) {
  // Compares the results for source 1 with those for source 0, which stand two bits apart. A
  // difference means that the source matters. 0xCC gives 0x33 ^ 0xCC = 0xFF, which the mask keeps
  // as 0x33, so yes. 0xF0 gives 0x3C ^ 0xF0 = 0xCC, which the mask clears, so no.
  return ((rop3 >> 2) ^ rop3) & 0x33;
}
bool RopUsesPattern(BYTE rop3) {
  // The same test for the pattern, whose two halves stand four bits apart: 0xF0 gives 0x0F after
  // masking, and 0xCC gives 0.
  return ((rop3 >> 4) ^ rop3) & 0x0F;
}
bool RopUsesDestination(BYTE rop3) {
  // The same test for the destination, in neighbouring bits: inversion, 0x55, gives 0x55 after
  // masking, and 0xCC gives 0.
  return ((rop3 >> 1) ^ rop3) & 0x55;
}

// Returns the brush's colour for one pixel. A solid brush answers at once, and a pattern is tiled
// in all directions from the origin. A pattern brush without a readable bitmap gives 0.
ULONG BrushPixel(BRUSHOBJ* pbo, const POINTL& origin, LONG x, LONG y) {
  if (pbo->iSolidColor != 0xFFFFFFFF) return pbo->iSolidColor;
  const Brush* brush = FindAs<Brush>(pbo);
  if (brush == nullptr || brush->pattern == nullptr || brush->pattern->pvScan0 == nullptr) return 0;
  const SURFOBJ* pat = brush->pattern;
  // The remainder is negative left of or above the origin, hence the correction below. With a
  // pattern 8 wide, origin 3 and x = 1, -2 becomes column 6.
  LONG px = (x - origin.x) % pat->sizlBitmap.cx;
  LONG py = (y - origin.y) % pat->sizlBitmap.cy;
  if (px < 0) px += pat->sizlBitmap.cx;
  if (py < 0) py += pat->sizlBitmap.cy;
  const ULONG p = GetPixel(pat, px, py);
  // The pattern's pixels may be in another format than the target, and the brush's translation
  // converts them.
  return brush->xlate != nullptr ? XLATEOBJ_iXlate(brush->xlate, p) : p;
}

// Paints a rectangle of a bitmap with a four-operand raster operation: the
// low byte of rop4 where the mask has a 1 (or everywhere without a mask), the
// high byte where it has a 0.
BOOL BlitToBitmap(SURFOBJ* psoTrg, const RECTL& rect, const Blit& b) {
  const BYTE fore = static_cast<BYTE>(b.rop4 & 0xFF);
  const BYTE back = static_cast<BYTE>((b.rop4 >> 8) & 0xFF);
  // With equal bytes the mask cannot change the outcome, so it is neither checked nor read.
  const bool masked = b.mask != nullptr && fore != back;
  // The background operation adds its operands only when a mask can select it. All checks come
  // before the first pixel is written, so a refused call leaves the target untouched.
  const bool needSource = RopUsesSource(fore) || (masked && RopUsesSource(back));
  const bool needPattern = RopUsesPattern(fore) || (masked && RopUsesPattern(back));
  if (needSource && (b.source == nullptr || b.sourcePoint == nullptr || b.source->iType != STYPE_BITMAP ||
                     b.source->pvScan0 == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (masked && (b.maskPoint == nullptr || b.mask->iBitmapFormat != BMF_1BPP || b.mask->pvScan0 == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The pattern: a solid colour, or the brush's pattern bitmap tiled from the brush origin.
  Brush* brush = nullptr;
  if (needPattern) {
    if (b.brush == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (b.brush->iSolidColor == 0xFFFFFFFF) {
      brush = FindAs<Brush>(b.brush);
      if (brush == nullptr || brush->pattern == nullptr || brush->pattern->pvScan0 == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
    }
  }
  // A missing brush origin means that tiling starts at the surface's corner.
  const POINTL brushOrigin = b.brushOrigin ? *b.brushOrigin : POINTL{0, 0};
  const ULONG formatMask = FormatMask(psoTrg->iBitmapFormat);
  const RECTL bounds{0, 0, psoTrg->sizlBitmap.cx, psoTrg->sizlBitmap.cy};
  // The rectangle is cut to the surface before the clip is applied, so every pixel below has valid
  // target coordinates.
  for (const RECTL& piece : ClipPieces(b.clip, Intersect(rect, bounds))) {
    for (LONG y = piece.top; y < piece.bottom; ++y) {
      for (LONG x = piece.left; x < piece.right; ++x) {
        BYTE rop3 = fore;
        if (masked) {
          // Offsets count from the original rectangle, not from the clipped piece, so clipping
          // does not shift the mask or the source. With rect.left 10 and a mask point of 0, target
          // x = 15 reads mask column 5.
          const LONG mx = b.maskPoint->x + (x - rect.left);
          const LONG my = b.maskPoint->y + (y - rect.top);
          if (mx < 0 || my < 0 || mx >= b.mask->sizlBitmap.cx || my >= b.mask->sizlBitmap.cy) continue;
          rop3 = GetPixel(b.mask, mx, my) ? fore : back;
        }
        ULONG s = 0;
        if (needSource) {
          const LONG sx = b.sourcePoint->x + (x - rect.left);
          const LONG sy = b.sourcePoint->y + (y - rect.top);
          // Target pixels with no source pixel behind them are left as they are, and the call
          // still succeeds.
          if (sx < 0 || sy < 0 || sx >= b.source->sizlBitmap.cx || sy >= b.source->sizlBitmap.cy) continue;
          s = GetPixel(b.source, sx, sy);
          // The source is translated before the operation, so that it is combined with the
          // destination as colours of the same format.
          if (b.xlate != nullptr) s = XLATEOBJ_iXlate(b.xlate, s);
        }
        const ULONG p = needPattern ? BrushPixel(b.brush, brushOrigin, x, y) : 0;
        const ULONG d = GetPixel(psoTrg, x, y);
        // The mask removes the high bits that inversion sets: at 4 bpp, inverting 3 gives
        // 0xFFFFFFFC, which is stored as 0x0C.
        PutPixel(psoTrg, x, y, ApplyRop3(rop3, p, s, d) & formatMask);
      }
    }
  }
  return TRUE;
}

// A device surface has no pixels the engine can touch: the engine draws the
// rectangle in a bitmap of the device's format, reading the device's pixels
// first through the driver's DrvCopyBits when the operation needs them, and
// hands the result back through DrvCopyBits with the clip. A device that did
// not hook DrvCopyBits cannot be drawn on by the engine.
BOOL BlitToDevice(Surface* target, const RECTL& rect, const Blit& b) {
  auto copyBits = FunctionAs<PFN_DrvCopyBits>(DriverFunction(target->so.hdev, INDEX_DrvCopyBits));
  // Both are needed: the hook flag given when the surface was associated and the function in the
  // driver's table.
  if (!(target->hooks & HOOK_COPYBITS) || copyBits == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const RECTL bounds{0, 0, target->so.sizlBitmap.cx, target->so.sizlBitmap.cy};
  const RECTL area = Intersect(rect, bounds);
  // A rectangle wholly off the surface is a success with nothing to draw, and no bitmap is made
  // for it.
  if (area.right <= area.left || area.bottom <= area.top) return TRUE;
  const SIZEL size{area.right - area.left, area.bottom - area.top};
  HSURF temp =
      reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, target->so.iBitmapFormat, BMF_TOPDOWN, nullptr));
  if (temp == nullptr) return FALSE;
  SURFOBJ* bitmap = EngLockSurface(temp);
  RECTL whole{0, 0, size.cx, size.cy};
  POINTL corner{area.left, area.top};
  XLATEOBJ* same = platform::engine::BuildTrivialXlate();
  BOOL ok = TRUE;
  const BYTE fore = static_cast<BYTE>(b.rop4 & 0xFF);
  const BYTE back = static_cast<BYTE>((b.rop4 >> 8) & 0xFF);
  // Fetches the present pixels only if one of the two operations reads them. A plain copy, 0xCCCC,
  // saves this call.
  if (RopUsesDestination(fore) || RopUsesDestination(back))
    ok = copyBits(bitmap, &target->so, nullptr, same, &whole, &corner);
  // The operation runs on the bitmap with every point moved by the rectangle's corner.
  POINTL source{0, 0}, maskAt{0, 0}, brushAt{0, 0};
  Blit moved = b;
  // The clip is in device coordinates and does not fit the temporary bitmap. It is applied by the
  // final DrvCopyBits instead.
  moved.clip = nullptr;
  if (b.sourcePoint) {
    // Cutting the rectangle to the surface may have moved its corner, and the source moves along.
    // With rect.left -20, area.left 0 and a source x of 5, reading starts at column 25.
    source = {b.sourcePoint->x + area.left - rect.left, b.sourcePoint->y + area.top - rect.top};
    moved.sourcePoint = &source;
  }
  if (b.maskPoint) {
    maskAt = {b.maskPoint->x + area.left - rect.left, b.maskPoint->y + area.top - rect.top};
    moved.maskPoint = &maskAt;
  }
  const POINTL origin = b.brushOrigin ? *b.brushOrigin : POINTL{0, 0};
  // Moves the tiling origin into the bitmap's coordinates so that the pattern stays in step with
  // the device. With origin 3 and area.left 100 it becomes -97, and bitmap column 0 gets the tile
  // column of device pixel 100.
  brushAt = {origin.x - area.left, origin.y - area.top};
  moved.brushOrigin = &brushAt;
  if (ok) ok = BlitToBitmap(bitmap, whole, moved);
  POINTL topLeft{0, 0};
  RECTL destination = area;
  if (ok) ok = copyBits(&target->so, bitmap, b.clip, same, &destination, &topLeft);
  platform::engine::DeleteXlate(same);
  // Unlocking has to come before the deletion, which a locked surface refuses.
  EngUnlockSurface(bitmap);
  EngDeleteSurface(temp);
  return ok;
}

Surface* SurfaceFromHandle(HSURF hsurf) {
  return FindAs<Surface>(hsurf);
}

// Maps a SURFOBJ back to the engine's record of it, or null if the pointer is null or is not the
// very object stored there.
Surface* SurfaceFromObject(const SURFOBJ* so) {
  if (so == nullptr) return nullptr;
  Surface* s = SurfaceFromHandle(so->hsurf);
  // A SURFOBJ the engine did not hand out (a copy, or freed memory still
  // naming a live handle) is refused.
  return s != nullptr && &s->so == so ? s : nullptr;
}

// Makes a surface record and registers it under a new handle.
static HSURF NewSurface(std::unique_ptr<Surface> surface) {
  // The lock covers both the unique number and the registration.
  std::lock_guard<std::recursive_mutex> guard(EngineLock());
  // Ownership moves to the registry, but the object stays at its address, so this pointer is still
  // good after the move.
  Surface* raw = surface.get();
  raw->so.hsurf = reinterpret_cast<HSURF>(platform::NewObjectHandle());
  raw->so.iUniq = next_uniq++;
  Register(raw->so.hsurf, std::move(surface));
  return raw->so.hsurf;
}

}  // namespace platform::engine

using platform::engine::Surface;

extern "C" {

HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (platform::ShouldFail("EngCreateDeviceSurface")) return nullptr;
  if (sizl.cx <= 0 || sizl.cy <= 0 || platform::engine::BitsPerPixel(iFormatCompat) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  surface->so.dhsurf = dhsurf;
  surface->so.sizlBitmap = sizl;
  surface->so.iBitmapFormat = iFormatCompat;
  // The type sends later drawing down the BlitToDevice path and makes FillRect leave the surface
  // alone.
  surface->so.iType = STYPE_DEVICE;
  return platform::engine::NewSurface(std::move(surface));
}

HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  if (platform::ShouldFail("EngCreateBitmap")) return nullptr;
  const ULONG bpp = platform::engine::BitsPerPixel(iFormat);
  // Limiting each side to 65536 also keeps the row arithmetic below in range.
  if (sizl.cx <= 0 || sizl.cy <= 0 || bpp == 0 || sizl.cx > 0x10000 || sizl.cy > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The engine rounds each row up to 32 bits unless the caller's bits come with
  // their own row width.
  const std::size_t minimum = (static_cast<std::size_t>(sizl.cx) * bpp + 7) / 8;
  std::size_t stride = ((static_cast<std::size_t>(sizl.cx) * bpp + 31) / 32) * 4;
  if (pvBits != nullptr) {
    // lWidth counts only together with the caller's bits. Rows narrower than the pixels need would
    // overlap, so they are refused.
    if (lWidth < 0 || static_cast<std::size_t>(lWidth) < minimum) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    stride = static_cast<std::size_t>(lWidth);
  }
  auto surface = std::make_unique<Surface>();
  SURFOBJ& so = surface->so;
  so.sizlBitmap = sizl;
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM));
  so.cjBits = static_cast<ULONG>(stride * static_cast<std::size_t>(sizl.cy));
  if (pvBits != nullptr) {
    so.pvBits = pvBits;
  } else {
    // The pixels live in the surface record and go with it. The vector must not be resized
    // afterwards, since pvBits and pvScan0 point into it.
    surface->ownBits.assign(so.cjBits, 0);
    so.pvBits = surface->ownBits.data();
  }
  BYTE* bits = static_cast<BYTE*>(so.pvBits);
  if (fl & BMF_TOPDOWN) {
    so.pvScan0 = bits;
    so.lDelta = static_cast<LONG>(stride);
  } else {
    // In a bottom-up bitmap the top row is stored last. With 3 rows of 4 bytes, pvScan0 is bits +
    // 8 and lDelta is -4, so row 2 is at bits.
    so.pvScan0 = bits + stride * static_cast<std::size_t>(sizl.cy - 1);
    so.lDelta = -static_cast<LONG>(stride);
  }
  return reinterpret_cast<HBITMAP>(platform::engine::NewSurface(std::move(surface)));
}

BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* s = platform::engine::SurfaceFromHandle(hsurf);
  // Hook flags outside HOOK_FLAGS are refused as a whole, and the surface stays unchanged.
  if (s == nullptr || hdev == nullptr || (flHooks & ~static_cast<FLONG>(HOOK_FLAGS)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->so.hdev = hdev;
  // A device the engine enabled lends the surface its driver record.
  if (platform::engine::Device* device = platform::engine::DeviceFromHandle(hdev))
    s->so.dhpdev = device->dhpdev;
  // Replaces any earlier hooks. BlitToDevice reads them to decide whether it may call the driver's
  // DrvCopyBits.
  s->hooks = flHooks;
  s->associated = true;
  return TRUE;
}

BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  Surface* s = platform::engine::SurfaceFromHandle(hsurf);
  // A locked surface is kept, because someone still holds a pointer to its SURFOBJ. Each
  // EngLockSurface needs its unlock before the deletion can succeed.
  if (s == nullptr || s->locks > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return platform::engine::Unregister(hsurf);
}

SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  Surface* s = platform::engine::SurfaceFromHandle(hsurf);
  if (s == nullptr) return nullptr;
  // Locks are counted and not exclusive. The pointer returned leads into the registered record and
  // dies with the surface.
  ++s->locks;
  return &s->so;
}

VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  Surface* s = platform::engine::SurfaceFromObject(pso);
  // A foreign or stale SURFOBJ is ignored, and an extra unlock cannot take the count below zero.
  if (s != nullptr && s->locks > 0) --s->locks;
}

BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (platform::engine::SurfaceFromObject(pso) == nullptr || prcl == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::engine::RecordCall("EngEraseSurface color=" + std::to_string(iColor) +
                               " rect=" + platform::engine::RectText(prcl));
  platform::engine::FillRect(pso, *prcl, iColor);
  return TRUE;
}

HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                   FLONG flBlue) {
  if (platform::ShouldFail("EngCreatePalette")) return nullptr;
  if (iMode != PAL_INDEXED && iMode != PAL_BITFIELDS && iMode != PAL_RGB && iMode != PAL_BGR &&
      iMode != PAL_CMYK) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only an indexed palette needs a colour table. In the other modes pulColors is not read.
  if (iMode == PAL_INDEXED && (cColors == 0 || pulColors == nullptr || cColors > 0x10000)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_unique<platform::engine::Palette>();
  palette->mode = iMode;
  if (iMode == PAL_INDEXED) palette->colors.assign(pulColors, pulColors + cColors);
  palette->masks[0] = flRed;
  palette->masks[1] = flGreen;
  palette->masks[2] = flBlue;
  const void* key = platform::NewObjectHandle();
  platform::engine::Register(key, std::move(palette));
  return reinterpret_cast<HPALETTE>(const_cast<void*>(key));
}

BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
  if (platform::engine::FindAs<platform::engine::Palette>(hpal) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return platform::engine::Unregister(hpal);
}

BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  Surface* target = platform::engine::SurfaceFromObject(psoTrg);
  if (target == nullptr || prclTrg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char rop[16];
  // Only the low 16 bits are the operation: the foreground code in the low byte, the background
  // code in the next.
  std::snprintf(rop, sizeof rop, "0x%04X", rop4 & 0xFFFF);
  platform::engine::RecordCall(std::string("EngBitBlt rop4=") + rop +
                               " dest=" + platform::engine::RectText(prclTrg) + (psoSrc ? " source" : "") +
                               (psoMask ? " mask" : ""));
  // An aggregate initialiser, so its order has to follow the fields of Blit.
  platform::engine::Blit blit{psoSrc, psoMask, pco, pxlo, pptlSrc, pptlMask, pbo, pptlBrush, rop4};
  // A bitmap with pixels in memory is painted directly. Anything else takes the detour over the
  // driver.
  if (psoTrg->iType == STYPE_BITMAP && psoTrg->pvScan0 != nullptr)
    return platform::engine::BlitToBitmap(psoTrg, *prclTrg, blit);
  return platform::engine::BlitToDevice(target, *prclTrg, blit);
}

BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  // A copy cannot do without a source, so a missing one is refused before a call is recorded.
  if (psoSrc == nullptr || pptlSrc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A copy is a source-copy blit; the log shows it as one.
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

}  // extern "C"

namespace platform::testing {

// Test helper that writes raw row bytes, with rows[0] as the top row in both bitmap layouts.
// Surplus rows are ignored.
void FillBitmap(HBITMAP bitmap, const std::vector<std::vector<BYTE>>& rows) {
  Surface* s = platform::engine::SurfaceFromHandle(reinterpret_cast<HSURF>(bitmap));
  if (s == nullptr || s->so.iType != STYPE_BITMAP) return;
  const std::size_t stride = static_cast<std::size_t>(s->so.lDelta < 0 ? -s->so.lDelta : s->so.lDelta);
  for (std::size_t y = 0; y < rows.size() && y < static_cast<std::size_t>(s->so.sizlBitmap.cy); ++y) {
    BYTE* row = static_cast<BYTE*>(s->so.pvScan0) + static_cast<std::ptrdiff_t>(y) * s->so.lDelta;
    // A short row leaves the rest of the bitmap's row as it was, and a long one is cut at the
    // stride so that it does not run into the next.
    std::memcpy(row, rows[y].data(), std::min(stride, rows[y].size()));
  }
}

}  // namespace platform::testing
