// The blit core: every bit-block transfer sorted by its ROP4. Black and
// white fills and brush-only ROPs become filled rectangles, the no-op only
// sends the pending images, transfers whose foreground and background differ
// go back to the engine, and every source-copying ROP3 becomes an image.
#include "raster/blit_core.h"

#include <cstdint>

#include "color/color_convert.h"
#include "device_record.h"
#include "job/job_sequence.h"
#include "job/overlay_modes.h"
#include "pclxl/xl_operators.h"
#include "raster/downscale.h"
#include "raster/image_queue.h"
#include "raster/image_write.h"
#include "raster/pixel_fetch.h"
#include "vector/brushes.h"
#include "vector/clip_cache.h"
#include "vector/path_write.h"

namespace {

constexpr WORD kBlitRopBlack = 0x0000;
constexpr WORD kBlitRopWhite = 0xFFFF;
constexpr WORD kBlitRopNoOp = 0xAAAA;
constexpr BYTE kBlitFillRop3 = 0xF0;
constexpr BYTE kBlitGraySpace = 1;
constexpr BYTE kBlitRgbSpace = 2;
constexpr BYTE kBlitFillModeNonZero = 1;
constexpr BYTE kBlitOpaque = 0;
constexpr BYTE kBlitPlainCopyRop3 = 0xCC;
// PCL XL image sizes and extents are 16-bit.
constexpr std::int64_t kBlitLargestExtent = 0xFFFF;

// The brush-only ROP4s; 0xAAA0 and 0xAAF0 only without a mask.
constexpr WORD kBrushOnlyRops[] = {0x0505, 0x0A0A, 0x0F0F, 0x5050, 0x5555, 0x5A5A, 0x5F5F,
                                   0xA0A0, 0xA5A5, 0xAFAF, 0xF0F0, 0xF5F5, 0xFAFA};
constexpr WORD kBrushOnlyWithoutMask[] = {0xAAA0, 0xAAF0};

// ROP3s with no pattern term.
constexpr BYTE kPatternFreeRops[] = {0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE};

template <typename T, std::size_t N>
bool BlitListHolds(const T (&list)[N], T value) {
  for (T entry : list) {
    if (entry == value) return true;
  }
  return false;
}

// Width and height of a rectangle in either order, as 64-bit values.
std::int64_t ExtentX(const RECTL& r) {
  const std::int64_t d = static_cast<std::int64_t>(r.right) - r.left;
  return d < 0 ? -d : d;
}
std::int64_t ExtentY(const RECTL& r) {
  const std::int64_t d = static_cast<std::int64_t>(r.bottom) - r.top;
  return d < 0 ? -d : d;
}

RECTL Normalized(const RECTL& r) {
  RECTL out;
  PATH_NormalizeRect(&out, r.left, r.top, r.right, r.bottom);
  return out;
}

bool IsEmpty(const RECTL& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

DeviceRecord* BlitRecordOf(SURFOBJ* surface) {
  return reinterpret_cast<DeviceRecord*>(surface->dhpdev);
}

// While the user-interface driver draws a page overlay (a watermark or an
// annotation) the application's clip does not apply to it: an unclipped
// overlay writes no clip at all, a clipped one draws under the page's clip.
bool OverlayWritesNoClip(const DeviceRecord* pdev) {
  return RJOB_IsOverlayUnclipped(pdev) == 1;
}

CLIPOBJ* ClipOfTransfer(const DeviceRecord* pdev, CLIPOBJ* clip) {
  return RJOB_IsOverlayDrawing(pdev) != 0 ? nullptr : clip;
}

// The rectangle a fill or brush rectangle draws, with the clip put in force:
// a rectangle that only overhangs a single-rectangle clip is cut to it and
// drawn under no clip operator. 1 to draw `rect` (written), 0 when the clip
// failed, -1 when nothing of it lies inside the clip.
INT PlaceFillRect(DeviceRecord* pdev, CLIPOBJ* clip, const SIZEL& size, const RECTL& destRect, RECTL* rect) {
  *rect = Normalized(destRect);
  if (OverlayWritesNoClip(pdev)) return 1;
  if (RAS_IsClippedByRect(&size, clip, rect) == 1) {
    RAS_IntersectClipRect(clip, rect);
    if (IsEmpty(*rect)) return -1;
    return PATH_ApplyClip(pdev, nullptr, rect) == 1 ? 1 : 0;
  }
  return PATH_ApplyClip(pdev, clip, rect) == 1 ? 1 : 0;
}

// ROP4 0x0000 or 0xFFFF: a black or white rectangle with ROP 0xF0.
BOOL FillRect(DeviceRecord* pdev, CLIPOBJ* clip, const SIZEL& size, const RECTL& destRect, bool white) {
  RECTL rect;
  const INT placed = PlaceFillRect(pdev, clip, size, destRect, &rect);
  if (placed <= 0) return placed < 0 ? TRUE : FALSE;
  const BYTE level = white ? 0xFF : 0x00;
  if (XL_SetColorSpace(pdev, kBlitGraySpace) != 0 || XL_SetBrushGray(pdev, level) != 0 ||
      XL_SetPenNull(pdev) != 0) {
    return FALSE;
  }
  // The colour is still detected and converted as a graphics colour: page
  // colour detection sees it, and the colour space follows the answer.
  const BYTE color[3] = {level, level, level};
  BYTE converted[3];
  const INT kind = RAS_ConvertColors(pdev, static_cast<INT*>(pdev->colorDetect), pdev->colorObject, color, 1, 1,
                                     converted, FALSE);
  if (kind == 0) return FALSE;
  if (XL_SetColorSpace(pdev, kind == CLR_RESULT_GRAY ? kBlitGraySpace : kBlitRgbSpace) != 0) return FALSE;
  if (XL_SetFillMode(pdev, kBlitFillModeNonZero) != 0 || XL_SetPenNull(pdev) != 0 ||
      XL_SetRop(pdev, kBlitFillRop3) != 0 || XL_SetPatternTxMode(pdev, kBlitOpaque) != 0 ||
      XL_SetSourceTxMode(pdev, kBlitOpaque) != 0) {
    return FALSE;
  }
  return XL_Rectangle(pdev, rect.left, rect.top, rect.right, rect.bottom) == 0 ? TRUE : FALSE;
}

// A brush-only ROP4: the brush painted over the rectangle.
BOOL BrushRect(DeviceRecord* pdev, CLIPOBJ* clip, const SIZEL& size, const RECTL& destRect, BRUSHOBJ* brush,
               const POINTL* brushOrigin, ROP4 rop4) {
  RECTL rect;
  const INT placed = PlaceFillRect(pdev, clip, size, destRect, &rect);
  if (placed <= 0) return placed < 0 ? TRUE : FALSE;
  const POINTL origin = brushOrigin != nullptr ? *brushOrigin : POINTL{0, 0};
  const ROP4 selected = rop4 & 0xFFFF;
  if (RAS_SelectBrush(pdev, RAS_TARGET_BRUSH, &origin, brush, &selected) != 1) return FALSE;
  if (XL_SetPenNull(pdev) != 0 || XL_SetFillMode(pdev, kBlitFillModeNonZero) != 0) return FALSE;
  return XL_Rectangle(pdev, rect.left, rect.top, rect.right, rect.bottom) == 0 ? TRUE : FALSE;
}

// Sends what the pending-image queue holds before other drawing.
bool FlushPending(DeviceRecord* pdev) {
  return RAS_FlushImageQueue(pdev, 1) == 0;
}

// One axis of a source cut: `point` and `extent` brought inside [0, limit),
// the destination edges `start` and `end` (either order) moved with them.
// False when nothing remains.
bool CutAxis(LONG* point, LONG* extent, LONG limit, LONG* start, LONG* end) {
  const std::int64_t original = *extent;
  if (original <= 0) return false;
  std::int64_t first = *point;
  std::int64_t last = first + original;  // one past the last pixel
  if (first < 0) first = 0;
  if (last > limit) last = limit;
  if (last <= first) return false;
  // Source pixel s lands at start + (s - point) x (end - start) / extent.
  const std::int64_t span = static_cast<std::int64_t>(*end) - *start;
  const std::int64_t from = first - *point;
  const std::int64_t to = last - *point;
  const std::int64_t base = *start;
  *start = static_cast<LONG>(base + from * span / original);
  *end = static_cast<LONG>(base + to * span / original);
  *point = static_cast<LONG>(first);
  *extent = static_cast<LONG>(last - first);
  return true;
}

}  // namespace

INT RAS_RouteOfRop4(ROP4 rop4, BOOL hasMask) {
  const WORD rop = static_cast<WORD>(rop4 & 0xFFFF);
  if (rop == kBlitRopBlack || rop == kBlitRopWhite) return RAS_ROUTE_FILL;
  if (rop == kBlitRopNoOp) return RAS_ROUTE_NOTHING;
  if (BlitListHolds(kBrushOnlyRops, rop)) return RAS_ROUTE_BRUSH;
  if (BlitListHolds(kBrushOnlyWithoutMask, rop)) return hasMask ? RAS_ROUTE_ENGINE : RAS_ROUTE_BRUSH;
  if ((rop & 0xFF) != (rop >> 8)) return RAS_ROUTE_ENGINE;
  return RAS_ROUTE_IMAGE;
}

INT RAS_RopUsesPattern(BYTE rop3) {
  return BlitListHolds(kPatternFreeRops, rop3) ? 0 : 1;
}

INT RAS_IsClippedByRect(const SIZEL* size, CLIPOBJ* clip, const RECTL* rect) {
  if (size == nullptr || clip == nullptr || rect == nullptr || clip->iDComplexity != DC_RECT) return 0;
  if (ExtentX(*rect) != size->cx || ExtentY(*rect) != size->cy) return 0;
  const RECTL& bounds = clip->rclBounds;
  return rect->left < bounds.left || rect->top < bounds.top || rect->right > bounds.right ||
                 rect->bottom > bounds.bottom
             ? 1
             : 0;
}

void RAS_IntersectClipRect(CLIPOBJ* clip, RECTL* rect) {
  if (clip == nullptr || rect == nullptr) return;
  const RECTL& bounds = clip->rclBounds;
  if (rect->left < bounds.left) rect->left = bounds.left;
  if (rect->top < bounds.top) rect->top = bounds.top;
  if (rect->right > bounds.right) rect->right = bounds.right;
  if (rect->bottom > bounds.bottom) rect->bottom = bounds.bottom;
}

INT RAS_CutToSource(const SURFOBJ* source, BlitTransfer* transfer) {
  if (transfer == nullptr) return 0;
  if (transfer->maskPoint.x < 0) transfer->maskPoint.x = 0;
  if (transfer->maskPoint.y < 0) transfer->maskPoint.y = 0;
  if (source == nullptr) return 0;
  RECTL& dest = transfer->destination;
  if (!CutAxis(&transfer->sourcePoint.x, &transfer->size.cx, source->sizlBitmap.cx, &dest.left, &dest.right)) {
    return 0;
  }
  return CutAxis(&transfer->sourcePoint.y, &transfer->size.cy, source->sizlBitmap.cy, &dest.top, &dest.bottom)
             ? 1
             : 0;
}

INT RAS_ImageBlt(DeviceRecord* pdev, CLIPOBJ* clip, SURFOBJ* source, SURFOBJ* mask, const SIZEL* size,
                 const POINTL* sourcePoint, const POINTL* maskPoint, const RECTL* destination, XLATEOBJ* xlate,
                 BRUSHOBJ* brush, const POINTL* brushOrigin, DWORD blitClass, BYTE rop3) {
  (void)mask;  // a ROP3 has no mask term; only the mask point is kept in range
  if (pdev == nullptr || size == nullptr || destination == nullptr) return 0;
  BlitTransfer transfer{};
  transfer.size = *size;
  transfer.destination = *destination;
  if (sourcePoint != nullptr) transfer.sourcePoint = *sourcePoint;
  if (maskPoint != nullptr) transfer.maskPoint = *maskPoint;
  if (source != nullptr) {
    const DWORD bits = RAS_BitsOfFormat(source->iBitmapFormat);
    // Pixels are read from the bitmap's own rows: a surface without them,
    // or of a format the image path does not read, cannot be a source.
    if (bits == 0 || source->pvScan0 == nullptr || sourcePoint == nullptr) return 0;
    if (xlate == nullptr && bits != 24) return 0;
    if (RAS_CutToSource(source, &transfer) == 0) return 1;
  }
  const RECTL placed = Normalized(transfer.destination);
  if (IsEmpty(placed)) return 1;
  if (ExtentX(placed) > kBlitLargestExtent || ExtentY(placed) > kBlitLargestExtent ||
      transfer.size.cx > kBlitLargestExtent || transfer.size.cy > kBlitLargestExtent) {
    return 0;
  }

  const INT twoColor = RAS_IsTwoColorImage(source, &transfer.size, &transfer.sourcePoint, xlate, brush, blitClass,
                                           rop3);
  if (XL_SetRop(pdev, rop3) != 0) return 0;
  const POINTL origin = brushOrigin != nullptr ? *brushOrigin : POINTL{0, 0};
  BRUSHOBJ* selected = brush != nullptr && RAS_RopUsesPattern(rop3) == 1 ? brush : nullptr;
  if (RAS_SelectBrush(pdev, RAS_TARGET_BRUSH, &origin, selected, nullptr) != 1) return 0;
  // An image held for an enhancement run keeps its clip with it instead.
  clip = ClipOfTransfer(pdev, clip);
  if (CLR_GetImageMode(pdev->colorObject) != CLR_IMAGE_MODE_QUEUED && !OverlayWritesNoClip(pdev) &&
      PATH_ApplyClip(pdev, clip, &placed) != 1) {
    return 0;
  }

  DownscaleHolder downscale{};
  if (RAS_SetUpDownscale(pdev->settings, pdev->printerSettings, &downscale, source, &transfer.size,
                         &transfer.destination, blitClass, rop3) == 1 &&
      RAS_InitDownscale(downscale.record, static_cast<WORD>(transfer.size.cx), static_cast<WORD>(transfer.size.cy),
                        downscale.targetWidth, downscale.targetHeight) != 1) {
    RAS_FreeDownscale(downscale.record);
    downscale = DownscaleHolder{};
  }
  DownscaleHolder* reduce = downscale.record != nullptr ? &downscale : nullptr;
  const DWORD bits = source != nullptr ? RAS_BitsOfFormat(source->iBitmapFormat) : 0;
  const SIZEL kept = RAS_FetchedSize(bits, &transfer.size, reduce, RAS_FETCH_COLOR);
  const FLOAT matrix[6] = {static_cast<FLOAT>(kept.cx) / static_cast<FLOAT>(ExtentX(placed)), 0.0f, 0.0f,
                           static_cast<FLOAT>(kept.cy) / static_cast<FLOAT>(ExtentY(placed)), 0.0f, 0.0f};
  INT written;
  if (twoColor == 1) {
    written = RAS_WriteMaskImage(pdev, source, &transfer.size, &transfer.sourcePoint, &transfer.destination, xlate,
                                 nullptr);
  } else {
    written = RAS_WriteImage(pdev, source, &transfer.size, &transfer.sourcePoint, &transfer.destination, xlate,
                             matrix, clip, reduce, rop3 == kBlitPlainCopyRop3 ? TRUE : FALSE);
  }
  RAS_FreeDownscale(downscale.record);
  return written == 1 ? 1 : 0;
}

namespace {

// The drawing of a checked transfer on a valid record, by its route.
BOOL DrawTransfer(DeviceRecord* pdev, INT route, SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask,
                  CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect, const SIZEL& transferSize, POINTL* sourcePoint,
                  POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  if ((pdev->documentFlags & PDEV_DOC_FAILED) != 0 || (pdev->jobState.jobFlags & RJOB_FLAG_ABORTED) != 0) {
    return FALSE;
  }
  if ((pdev->documentFlags & PDEV_DOC_DRAWING_OFF) != 0) return TRUE;
  if (RJOB_EnsurePageStarted(pdev) == -1) return FALSE;

  // The engine's own composition below keeps the caller's clip; everything
  // this driver writes takes the overlay's choice.
  CLIPOBJ* const drawClip = ClipOfTransfer(pdev, clip);
  switch (route) {
    case RAS_ROUTE_FILL:
      if (!FlushPending(pdev)) return FALSE;
      return FillRect(pdev, drawClip, transferSize, *destRect, (rop4 & 0xFFFF) == kBlitRopWhite);
    case RAS_ROUTE_BRUSH:
      if (!FlushPending(pdev)) return FALSE;
      return BrushRect(pdev, drawClip, transferSize, *destRect, brush, brushOrigin, rop4);
    case RAS_ROUTE_NOTHING:
      return FlushPending(pdev) ? TRUE : FALSE;
    case RAS_ROUTE_ENGINE:
      // The engine's composition reads the page back and copies the result
      // through DrvCopyBits: nothing of this call may be held across it.
      if (!FlushPending(pdev)) return FALSE;
      return EngBitBlt(destination, source, mask, clip, xlate, destRect, sourcePoint, maskPoint, brush, brushOrigin,
                       rop4);
    default:
      break;
  }
  const BYTE rop3 = static_cast<BYTE>(rop4 & 0xFF);
  const RECTL placed = Normalized(*destRect);
  if (CLR_PrepareImageConversion(pdev->colorObject, static_cast<ImageQueue*>(pdev->imageQueue), pdev->settings,
                                 pdev, source, static_cast<DWORD>(ExtentX(placed)),
                                 static_cast<DWORD>(ExtentY(placed)), RAS_BitsOfFormat(source->iBitmapFormat),
                                 RAS_BLIT_CLASS_IMAGE, rop3, RAS_BLIT_SOURCE_KIND) != 0) {
    return FALSE;
  }
  return RAS_ImageBlt(pdev, clip, source, mask, &transferSize, sourcePoint, maskPoint, destRect, xlate, brush,
                      brushOrigin, RAS_BLIT_CLASS_IMAGE, rop3) == 1
             ? TRUE
             : FALSE;
}

}  // namespace

BOOL RAS_BitBltCore(SURFOBJ* destination, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    RECTL* destRect, RECTL* size, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                    POINTL* brushOrigin, ROP4 rop4) {
  if (destination == nullptr || destRect == nullptr || size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t width = ExtentX(*size);
  const std::int64_t height = ExtentY(*size);
  DeviceRecord* pdev = BlitRecordOf(destination);
  const INT route = RAS_RouteOfRop4(rop4, mask != nullptr ? TRUE : FALSE);
  if (PDEV_IsValid(pdev) == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      (route == RAS_ROUTE_IMAGE && (source == nullptr || sourcePoint == nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SIZEL transferSize{static_cast<LONG>(width), static_cast<LONG>(height)};
  // Only the argument checks above speak through the last error; the
  // engine's own answer passes through as it gave it.
  const DWORD lastError = GetLastError();
  const BOOL drawn = DrawTransfer(pdev, route, destination, source, mask, clip, xlate, destRect, transferSize,
                                  sourcePoint, maskPoint, brush, brushOrigin, rop4);
  if (!drawn && route != RAS_ROUTE_ENGINE) SetLastError(lastError);
  return drawn;
}
