// The bodies of the engine's blits, stretches and copies: each checks what the
// engine handed it and passes the transfer to the blit core with the size
// and source position its call implies.
#include "raster/blit_core.h"

#include "vector/path_write.h"

namespace {

constexpr ROP4 kEntrySourceCopy = 0xCCCC;
constexpr ULONG kEntryEraseWhite = 0xFFFFFFFF;

// The top-left pixel of a source rectangle given in either order.
POINTL SourceCornerOf(const RECTL& sourceRect) {
  RECTL normal;
  PATH_NormalizeRect(&normal, sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom);
  return POINTL{normal.left, normal.top};
}

BOOL RefuseArguments() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

BOOL RAS_BitBlt(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                RECTL* destRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                ROP4 rop4) {
  if (destination == nullptr || destRect == nullptr) return RefuseArguments();
  // A blit's transfer has the destination's size.
  return RAS_BitBltCore(destination, source, mask, clip, xlate, destRect, destRect, sourcePoint, maskPoint, brush,
                        brushOrigin, rop4);
}

BOOL RAS_StretchBlt(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT*, POINTL*, RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint, ULONG) {
  return RAS_StretchBltRop(destination, source, mask, clip, xlate, destRect, sourceRect, maskPoint, nullptr,
                           kEntrySourceCopy);
}

BOOL RAS_StretchBltRop(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4) {
  if (destination == nullptr || sourceRect == nullptr) return RefuseArguments();
  POINTL corner = SourceCornerOf(*sourceRect);
  return RAS_BitBltCore(destination, source, mask, clip, xlate, destRect, sourceRect, &corner, maskPoint, brush,
                        nullptr, rop4);
}

BOOL RAS_CopyBits(SURFOBJ* destination, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                  POINTL* sourcePoint) {
  if (destination == nullptr || source == nullptr || destRect == nullptr) return RefuseArguments();
  if (source->iType != STYPE_BITMAP && destination->iType == STYPE_BITMAP) {
    // The engine reads the page back before it composes on it: the page is
    // taken as white, as the printer starts it. Only the bitmap's own pixels
    // are erased.
    RECTL area;
    PATH_NormalizeRect(&area, destRect->left, destRect->top, destRect->right, destRect->bottom);
    if (area.left < 0) area.left = 0;
    if (area.top < 0) area.top = 0;
    if (area.right > destination->sizlBitmap.cx) area.right = destination->sizlBitmap.cx;
    if (area.bottom > destination->sizlBitmap.cy) area.bottom = destination->sizlBitmap.cy;
    if (area.right <= area.left || area.bottom <= area.top) return TRUE;
    return EngEraseSurface(destination, &area, kEntryEraseWhite);
  }
  if (destination->iType == STYPE_DEVICE) {
    return RAS_BitBltCore(destination, source, nullptr, clip, xlate, destRect, destRect, sourcePoint, nullptr,
                          nullptr, nullptr, kEntrySourceCopy);
  }
  return RefuseArguments();
}
