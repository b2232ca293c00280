// The bodies of DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath: the
// clip, the shape test that sends ellipses and rectangles as one operator,
// the pen and brush, the paint, and the watermark overlay's second pass.
#include <algorithm>

#include "device_record.h"
#include "job/cell_transform.h"
#include "job/job_sequence.h"
#include "job/overlay_modes.h"
#include "job/page_ctm.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "raster/image_queue.h"
#include "vector/brushes.h"
#include "vector/clip_cache.h"
#include "vector/path_write.h"
#include "vector/paths.h"

namespace {

// Drawing modes of the path core.
enum PathMode : INT {
  kPathStroke = 1,
  kPathFill = 2,
  kPathStrokeAndFill = 3,
};

// PCL XL FillMode values.
constexpr BYTE kPathFillNonZero = 0;
constexpr BYTE kPathFillEvenOdd = 1;

// What the engine handed the call.
struct PathCall {
  SURFOBJ* surface;
  PATHOBJ* path;
  CLIPOBJ* clip;
  XFORMOBJ* transform;
  BRUSHOBJ* strokeBrush;
  BRUSHOBJ* fillBrush;
  POINTL* brushOrigin;
  LINEATTRS* line;
  MIX mix;
  FLONG options;
  INT mode;
};

// What the shape test and the clip step decided.
struct PathShape {
  INT shapeClass = PATH_SHAPE_GENERAL;
  POINTFIX corners[4]{};  // the rectangle's points, class PATH_SHAPE_RECTANGLE
  RECTFX bounds{};        // the path's bounds in FIX
  bool clipDropped = false;
  RECTL clipRect{};  // the rectangular clip the rectangle is cut to when the clip was dropped
};

bool PathStrokes(INT mode) {
  return (mode & kPathStroke) != 0;
}
bool PathFills(INT mode) {
  return (mode & kPathFill) != 0;
}

// A closed batch of four points whose first edge is horizontal and whose
// other edges alternate: an axis-aligned rectangle.
bool IsAxisRectangle(const PATHDATA& data) {
  if (data.count != 4 || data.pptfx == nullptr || (data.flags & PD_BEZIERS) != 0 ||
      (data.flags & PD_CLOSEFIGURE) == 0) {
    return false;
  }
  const POINTFIX* p = data.pptfx;
  return p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[0].x == p[3].x;
}

// The path's only batch, when it is an axis-aligned rectangle: its points
// copied to `corners`.
bool SingleRectangle(PATHOBJ* path, POINTFIX* corners) {
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  const BOOL more = PATHOBJ_bEnum(path, &data);
  if (more || !IsAxisRectangle(data)) return false;
  std::copy(data.pptfx, data.pptfx + 4, corners);
  return true;
}

bool IdentityTransform(XFORMOBJ* transform) {
  XFORML unused;
  return transform != nullptr && XFORMOBJ_iGetXform(transform, &unused) == GX_IDENTITY;
}

// The shape class of the call's path.
INT ShapeClassOf(const PathCall& call, POINTFIX* corners) {
  const bool stroked = PathStrokes(call.mode);
  const bool styled = PATH_IsStyled(call.line);
  const bool geometric = call.line != nullptr && (call.line->fl & LA_GEOMETRIC) != 0;
  if ((call.path->fl & PO_ELLIPSE) != 0) {
    if (!stroked || (!styled && !geometric)) return PATH_SHAPE_ELLIPSE;
  }
  if (!SingleRectangle(call.path, corners)) return PATH_SHAPE_GENERAL;
  if (stroked && (styled || (geometric && !IdentityTransform(call.transform)))) return PATH_SHAPE_GENERAL;
  return PATH_SHAPE_RECTANGLE;
}

bool PathBoundsInside(const RECTL& inner, const RECTL& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Puts the clip in force for the path; a rectangle filled under a rectangular
// clip it leaves is cut to the clip instead. False when the clip could not be
// written.
bool ClipForPath(DeviceRecord* pdev, const PathCall& call, PathShape* shape) {
  PATHOBJ_vGetBounds(call.path, &shape->bounds);
  const RECTL device{shape->bounds.xLeft >> 4, shape->bounds.yTop >> 4, (shape->bounds.xRight + 16) >> 4,
                     (shape->bounds.yBottom + 16) >> 4};
  if (RJOB_IsOverlayUnclipped(pdev) == 1) return true;
  CLIPOBJ* clip = call.clip;
  POINTFIX unused[4];
  if (call.mode == kPathFill && clip != nullptr && clip->iDComplexity == DC_RECT &&
      !PathBoundsInside(device, clip->rclBounds) && SingleRectangle(call.path, unused)) {
    shape->clipDropped = true;
    shape->clipRect = clip->rclBounds;
    clip = nullptr;
  }
  return PATH_ApplyClip(pdev, clip, &device) != 0;
}

// The rectangle operator's corners, device units.
RECTL RectangleOf(const PathShape& shape) {
  const POINTFIX& p1 = shape.corners[1];
  const POINTFIX& p3 = shape.corners[3];
  RECTL fix{std::min(p1.x, p3.x), std::min(p1.y, p3.y), std::max(p1.x, p3.x), std::max(p1.y, p3.y)};
  if (fix.left == fix.right && fix.top == fix.bottom) {
    fix.right += 1;
    fix.bottom += 1;
  }
  if (shape.clipDropped) {
    // The clip rectangle in FIX, the products in 64 bits.
    const auto toFix = [](LONG v) { return static_cast<LONGLONG>(v) * 16; };
    const LONGLONG left = std::max<LONGLONG>(fix.left, toFix(shape.clipRect.left));
    const LONGLONG top = std::max<LONGLONG>(fix.top, toFix(shape.clipRect.top));
    const LONGLONG right = std::min<LONGLONG>(fix.right, toFix(shape.clipRect.right));
    const LONGLONG bottom = std::min<LONGLONG>(fix.bottom, toFix(shape.clipRect.bottom));
    if (left >= right || top >= bottom) return RECTL{0, 0, 0, 0};
    fix = RECTL{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                static_cast<LONG>(bottom)};
  }
  return RECTL{fix.left >> 4, fix.top >> 4, fix.right >> 4, fix.bottom >> 4};
}

// A stroke-only shape paints no interior, a fill-only shape no outline.
bool NullTheOtherSource(DeviceRecord* pdev, INT mode) {
  if (mode == kPathStroke) return XL_SetBrushNull(pdev) == 0;
  if (mode == kPathFill) return XL_SetPenNull(pdev) == 0;
  return true;
}

// The page matrix under a geometric pen: the engine's transform followed by
// the page's. False (nothing to change) for an identity transform or no page
// transform.
bool PenPageMatrix(DeviceRecord* pdev, XFORMOBJ* transform, FLOAT* saved, ImpMatrix* scaled) {
  if (pdev->pageTransform == nullptr || transform == nullptr) return false;
  XFORML engine{};
  const ULONG kind = XFORMOBJ_iGetXform(transform, &engine);
  if (kind == GX_IDENTITY || kind == DDI_ERROR) return false;
  ImpMatrix first{{engine.eM11, engine.eM12, engine.eM21, engine.eM22, engine.eDx, engine.eDy}};
  if (kind == GX_SCALE) first = ImpMatrix{{engine.eM11, 0.0f, 0.0f, engine.eM22, 0.0f, 0.0f}};
  XL_GetPageCtm(pdev->pageTransform, saved);
  ImpMatrix page;
  std::copy(saved, saved + 6, page.m);
  *scaled = IMP_Then(first, page);
  return true;
}

// Paints a general path: written, then filled or stroked. A geometric pen
// is drawn under the engine's transform so its width and dashes scale.
bool PaintGeneral(DeviceRecord* pdev, const PathCall& call) {
  if (PATH_WritePath(pdev, call.path, nullptr, 0) == 0) return false;
  if (call.mode == kPathFill) return XL_SetPenNull(pdev) == 0 && XL_PaintPath(pdev) == 0;
  FLOAT saved[6];
  ImpMatrix scaled;
  const bool geometric = (call.line->fl & LA_GEOMETRIC) != 0;
  const bool changed = geometric && PenPageMatrix(pdev, call.transform, saved, &scaled);
  if (changed && RJOB_ApplyPageCtm(pdev, scaled.m) != 0) return false;
  bool painted = NullTheOtherSource(pdev, call.mode) && XL_PaintPath(pdev) == 0;
  if (changed && RJOB_ApplyPageCtm(pdev, saved) != 0) painted = false;
  return painted;
}

// Steps pen, brush, fill mode and paint of one pass (0, or 1 for a
// watermark's second pass).
bool DrawPass(DeviceRecord* pdev, const PathCall& call, const PathShape& shape, INT pass) {
  if (PathStrokes(call.mode)) {
    LINEATTRS line = *call.line;
    // A rectangle shrunk to a point has no corners to join: a round join
    // makes it a dot.
    if (shape.shapeClass == PATH_SHAPE_RECTANGLE && shape.corners[1].x == shape.corners[3].x &&
        shape.corners[1].y == shape.corners[3].y) {
      line.iJoin = JOIN_ROUND;
    }
    if (PATH_SetPen(pdev, &line) == 0) return false;
  }
  const ROP4 rop = RAS_MixToRop3(call.mix);
  // The second pass names its targets negated as a byte.
  const INT penTarget = pass == 0 ? INT{RAS_TARGET_PEN} : INT{static_cast<BYTE>(-RAS_TARGET_PEN)};
  const INT brushTarget = pass == 0 ? INT{RAS_TARGET_BRUSH} : INT{static_cast<BYTE>(-RAS_TARGET_BRUSH)};
  if (PathStrokes(call.mode) && RAS_SelectBrush(pdev, penTarget, call.brushOrigin, call.strokeBrush, &rop) == 0)
    return false;
  if (PathFills(call.mode)) {
    if (RAS_SelectBrush(pdev, brushTarget, call.brushOrigin, call.fillBrush, &rop) == 0) return false;
    const BYTE fillMode = call.options == FP_ALTERNATEMODE ? kPathFillEvenOdd : kPathFillNonZero;
    if (XL_SetFillMode(pdev, fillMode) != 0) return false;
  }
  switch (shape.shapeClass) {
    case PATH_SHAPE_ELLIPSE:
      return NullTheOtherSource(pdev, call.mode) &&
             XL_Ellipse(pdev, shape.bounds.xLeft >> 4, shape.bounds.yTop >> 4, shape.bounds.xRight >> 4,
                        shape.bounds.yBottom >> 4) == 0;
    case PATH_SHAPE_RECTANGLE: {
      const RECTL r = RectangleOf(shape);
      return NullTheOtherSource(pdev, call.mode) && XL_Rectangle(pdev, r.left, r.top, r.right, r.bottom) == 0;
    }
    default:
      return PaintGeneral(pdev, call);
  }
}

BOOL PathCore(const PathCall& call) {
  DeviceRecord* pdev = reinterpret_cast<DeviceRecord*>(call.surface->dhpdev);
  if (PDEV_IsValid(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (PathFills(call.mode) && call.options != FP_ALTERNATEMODE && call.options != FP_WINDINGMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((pdev->documentFlags & PDEV_DOC_FAILED) != 0) return FALSE;
  if (RAS_FlushImageQueue(pdev, 1) != 0) return FALSE;
  if (RJOB_EnsurePageStarted(pdev) == -1) return FALSE;
  PathShape shape;
  if (!ClipForPath(pdev, call, &shape)) return FALSE;
  shape.shapeClass = ShapeClassOf(call, shape.corners);
  if (!DrawPass(pdev, call, shape, 0)) return FALSE;
  if (RJOB_IsOverlayDrawing(pdev) == 1 && RJOB_GetWatermarkOverlayMode(pdev) != 0 &&
      !DrawPass(pdev, call, shape, 1)) {
    return FALSE;
  }
  return TRUE;
}

// The checks every stroking call makes of its arguments.
bool StrokeArgumentsValid(SURFOBJ* surface, PATHOBJ* path, XFORMOBJ* transform, const LINEATTRS* line) {
  if (surface == nullptr || path == nullptr || line == nullptr ||
      ((line->fl & LA_GEOMETRIC) != 0 && transform == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

BOOL PATH_StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                     POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  if (!StrokeArgumentsValid(surface, path, transform, line)) return FALSE;
  return PathCore(PathCall{surface, path, clip, transform, brush, nullptr, brushOrigin, line, mix, 0, kPathStroke});
}

BOOL PATH_FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                   MIX mix, FLONG options) {
  if (surface == nullptr || path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PathCore(PathCall{surface, path, clip, nullptr, nullptr, brush, brushOrigin, nullptr, mix, options,
                           kPathFill});
}

BOOL PATH_StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                            BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                            MIX mix, FLONG options) {
  if (!StrokeArgumentsValid(surface, path, transform, line)) return FALSE;
  return PathCore(PathCall{surface, path, clip, transform, strokeBrush, fillBrush, brushOrigin, line, mix,
                           options, kPathStrokeAndFill});
}
