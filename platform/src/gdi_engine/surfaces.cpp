// Surfaces, bitmaps and palettes of the engine, and the drawing services a
// driver falls back to. Bitmap surfaces hold real pixels; device surfaces are
// the driver's own and only carry their size, format and hooks.
#include <platform/testing_engine.h>

#include <cstdio>
#include <cstring>

#include "../failure_injection.h"
#include "engine_objects.h"

namespace platform::engine {
namespace {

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

ULONG next_uniq = 1;

std::string RectText(const RECTL* r) {
  if (r == nullptr) return "null";
  char text[80];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r->left, r->top, r->right, r->bottom);
  return text;
}

// Writes one pixel value into a bitmap surface; the caller has checked the
// coordinates.
void PutPixel(SURFOBJ* so, LONG x, LONG y, ULONG value) {
  BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
      row[x / 8] = (value & 1) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
      break;
    }
    case BMF_4BPP: {
      BYTE& b = row[x / 2];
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
      std::memcpy(row + 3 * x, &value, 3);
      break;
    case BMF_32BPP:
      std::memcpy(row + 4 * x, &value, 4);
      break;
    default:
      break;
  }
}

// Fills a rectangle of a bitmap surface, limited to the surface.
void FillRect(SURFOBJ* so, const RECTL& r, ULONG value) {
  if (so->iType != STYPE_BITMAP || so->pvScan0 == nullptr) return;
  const LONG left = std::max<LONG>(r.left, 0);
  const LONG top = std::max<LONG>(r.top, 0);
  const LONG right = std::min<LONG>(r.right, so->sizlBitmap.cx);
  const LONG bottom = std::min<LONG>(r.bottom, so->sizlBitmap.cy);
  for (LONG y = top; y < bottom; ++y) {
    for (LONG x = left; x < right; ++x) PutPixel(so, x, y, value);
  }
}

}  // namespace

Surface* SurfaceFromHandle(HSURF hsurf) {
  return FindAs<Surface>(hsurf);
}

Surface* SurfaceFromObject(const SURFOBJ* so) {
  if (so == nullptr) return nullptr;
  return SurfaceFromHandle(so->hsurf);
}

// Makes a surface record and registers it under its handle (the address of
// the record's SURFOBJ, which is unique while the surface lives).
static HSURF NewSurface(std::unique_ptr<Surface> surface) {
  std::lock_guard<std::recursive_mutex> guard(EngineLock());
  Surface* raw = surface.get();
  raw->so.hsurf = reinterpret_cast<HSURF>(&raw->so);
  raw->so.iUniq = next_uniq++;
  Register(&raw->so, std::move(surface));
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
  surface->so.iType = STYPE_DEVICE;
  return platform::engine::NewSurface(std::move(surface));
}

HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  if (platform::ShouldFail("EngCreateBitmap")) return nullptr;
  const ULONG bpp = platform::engine::BitsPerPixel(iFormat);
  if (sizl.cx <= 0 || sizl.cy <= 0 || bpp == 0 || sizl.cx > 0x10000 || sizl.cy > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The engine rounds each row up to 32 bits unless the caller's bits come with
  // their own row width.
  const std::size_t minimum = (static_cast<std::size_t>(sizl.cx) * bpp + 7) / 8;
  std::size_t stride = ((static_cast<std::size_t>(sizl.cx) * bpp + 31) / 32) * 4;
  if (pvBits != nullptr) {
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
    surface->ownBits.assign(so.cjBits, 0);
    so.pvBits = surface->ownBits.data();
  }
  BYTE* bits = static_cast<BYTE*>(so.pvBits);
  if (fl & BMF_TOPDOWN) {
    so.pvScan0 = bits;
    so.lDelta = static_cast<LONG>(stride);
  } else {
    so.pvScan0 = bits + stride * static_cast<std::size_t>(sizl.cy - 1);
    so.lDelta = -static_cast<LONG>(stride);
  }
  return reinterpret_cast<HBITMAP>(platform::engine::NewSurface(std::move(surface)));
}

BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* s = platform::engine::SurfaceFromHandle(hsurf);
  if (s == nullptr || hdev == nullptr || (flHooks & ~static_cast<FLONG>(HOOK_FLAGS)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->so.hdev = hdev;
  s->hooks = flHooks;
  s->associated = true;
  return TRUE;
}

BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  Surface* s = platform::engine::SurfaceFromHandle(hsurf);
  if (s == nullptr || s->locks > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return platform::engine::Unregister(hsurf);
}

SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  Surface* s = platform::engine::SurfaceFromHandle(hsurf);
  if (s == nullptr) return nullptr;
  ++s->locks;
  return &s->so;
}

VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  Surface* s = platform::engine::SurfaceFromObject(pso);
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
  const void* key = palette.get();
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
  (void)psoMask;
  (void)pco;
  (void)pxlo;
  (void)pptlMask;
  (void)pptlBrush;
  if (platform::engine::SurfaceFromObject(psoTrg) == nullptr || prclTrg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char rop[16];
  std::snprintf(rop, sizeof rop, "0x%04X", rop4 & 0xFFFF);
  platform::engine::RecordCall(std::string("EngBitBlt rop4=") + rop +
                               " dest=" + platform::engine::RectText(prclTrg) + (psoSrc ? " source" : ""));
  // Pattern copy with a solid brush, whiteness and blackness paint bitmaps;
  // other raster operations are only recorded.
  const ULONG rop3 = rop4 & 0xFF;
  if (rop3 == 0xF0 && pbo != nullptr && pbo->iSolidColor != 0xFFFFFFFF) {
    platform::engine::FillRect(psoTrg, *prclTrg, pbo->iSolidColor);
  } else if (rop3 == 0x00) {
    platform::engine::FillRect(psoTrg, *prclTrg, 0);
  } else if (rop3 == 0xFF) {
    platform::engine::FillRect(psoTrg, *prclTrg, 0xFFFFFFFF);
  } else if (rop3 == 0xCC && psoSrc != nullptr && pptlSrc != nullptr && psoSrc->iType == STYPE_BITMAP &&
             psoTrg->iType == STYPE_BITMAP && psoSrc->iBitmapFormat == psoTrg->iBitmapFormat &&
             platform::engine::BitsPerPixel(psoSrc->iBitmapFormat) >= 8) {
    const std::size_t bytes = platform::engine::BitsPerPixel(psoSrc->iBitmapFormat) / 8;
    for (LONG y = prclTrg->top; y < prclTrg->bottom; ++y) {
      const LONG sy = pptlSrc->y + (y - prclTrg->top);
      if (y < 0 || y >= psoTrg->sizlBitmap.cy || sy < 0 || sy >= psoSrc->sizlBitmap.cy) continue;
      for (LONG x = prclTrg->left; x < prclTrg->right; ++x) {
        const LONG sx = pptlSrc->x + (x - prclTrg->left);
        if (x < 0 || x >= psoTrg->sizlBitmap.cx || sx < 0 || sx >= psoSrc->sizlBitmap.cx) continue;
        std::memcpy(
            static_cast<BYTE*>(psoTrg->pvScan0) + static_cast<std::ptrdiff_t>(y) * psoTrg->lDelta + x * bytes,
            static_cast<BYTE*>(psoSrc->pvScan0) + static_cast<std::ptrdiff_t>(sy) * psoSrc->lDelta +
                sx * bytes,
            bytes);
      }
    }
  }
  return TRUE;
}

BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  (void)psoMask;
  (void)pco;
  (void)pxlo;
  (void)pca;
  (void)pptlHTOrg;
  (void)pptlMask;
  if (platform::engine::SurfaceFromObject(psoDest) == nullptr || psoSrc == nullptr || prclDest == nullptr ||
      prclSrc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::engine::RecordCall("EngStretchBlt mode=" + std::to_string(iMode) +
                               " dest=" + platform::engine::RectText(prclDest) +
                               " src=" + platform::engine::RectText(prclSrc));
  return TRUE;
}

BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  (void)pco;
  (void)pxlo;
  if (psoSrc == nullptr || pptlSrc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A copy is a source-copy blit; the log shows it as one.
  return EngBitBlt(psoDest, psoSrc, nullptr, nullptr, nullptr, prclDest, pptlSrc, nullptr, nullptr, nullptr,
                   0xCCCC);
}

BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  (void)pco;
  (void)pxo;
  (void)pbo;
  (void)pptlBrushOrg;
  if (platform::engine::SurfaceFromObject(pso) == nullptr || ppo == nullptr || plineattrs == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::engine::RecordCall("EngStrokePath curves=" + std::to_string(ppo->cCurves) +
                               " mix=" + std::to_string(mix));
  return TRUE;
}

BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          MIX mix, FLONG flOptions) {
  (void)pco;
  (void)pbo;
  (void)pptlBrushOrg;
  if (platform::engine::SurfaceFromObject(pso) == nullptr || ppo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::engine::RecordCall("EngFillPath curves=" + std::to_string(ppo->cCurves) +
                               " mix=" + std::to_string(mix) + " options=" + std::to_string(flOptions));
  return TRUE;
}

}  // extern "C"

namespace platform::testing {

void FillBitmap(HBITMAP bitmap, const std::vector<std::vector<BYTE>>& rows) {
  Surface* s = platform::engine::SurfaceFromHandle(reinterpret_cast<HSURF>(bitmap));
  if (s == nullptr || s->so.iType != STYPE_BITMAP) return;
  const std::size_t stride = static_cast<std::size_t>(s->so.lDelta < 0 ? -s->so.lDelta : s->so.lDelta);
  for (std::size_t y = 0; y < rows.size() && y < static_cast<std::size_t>(s->so.sizlBitmap.cy); ++y) {
    BYTE* row = static_cast<BYTE*>(s->so.pvScan0) + static_cast<std::ptrdiff_t>(y) * s->so.lDelta;
    std::memcpy(row, rows[y].data(), std::min(stride, rows[y].size()));
  }
}

}  // namespace platform::testing
