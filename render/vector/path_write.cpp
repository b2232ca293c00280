// Engine paths as PCL XL path operators.
#include "vector/path_write.h"

#include <algorithm>

#include "device_record.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "vector/clip_cache.h"

namespace {

// One batch's points in device units, converted into memory of its own.
class DevicePoints {
 public:
  ~DevicePoints() {
    if (points_ != nullptr) GlobalFree(points_);
  }
  // Room for `count` points; false without memory.
  bool Reserve(DWORD count) {
    // A block that is already large enough is reused, so a path of many batches allocates again
    // only when a batch outgrows the earlier ones.
    if (count <= capacity_) return true;
    if (points_ != nullptr) GlobalFree(points_);
    // Cleared before the allocation, so a failure leaves a null pointer with no capacity and a
    // later call tries again. The old points are not carried over.
    capacity_ = 0;
    points_ = static_cast<POINTL*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(count) * sizeof(POINTL)));
    if (points_ == nullptr) return false;
    capacity_ = count;
    return true;
  }
  POINTL* data() { return points_; }

 private:
  POINTL* points_ = nullptr;
  DWORD capacity_ = 0;
};

// Device units of a FIX coordinate: rounded toward minus infinity.
inline POINTL ToDevice(const POINTFIX& p) {
  // FIX has four fraction bits: 24 (1.5) gives 1, and -8 (-0.5) gives -1, where a division by 16
  // would give 0.
  return POINTL{p.x >> 4, p.y >> 4};
}

// Writes one batch; the current point (read and written) follows it.
bool WriteBatch(DeviceRecord* pdev, DWORD flags, DWORD count, const POINTFIX* fix, POINTL* current,
                DevicePoints* scratch) {
  DWORD first = 0;
  if ((flags & PD_BEGINSUBPATH) != 0 && count != 0) {
    *current = ToDevice(fix[0]);
    // The subpath's first point goes out as the cursor and is left out of the points below.
    if (XL_SetCursor(pdev, *current) != 0) return false;
    first = 1;
  }
  const DWORD remaining = count - first;
  const bool curves = (flags & PD_BEZIERS) != 0;
  // Each curve takes two control points and an end point, its start being the current point: a
  // batch of 7 that begins a subpath leaves 6, two curves.
  if (curves && remaining % 3 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (remaining != 0) {
    if (!scratch->Reserve(remaining)) return false;
    POINTL* points = scratch->data();
    std::transform(fix + first, fix + count, points, ToDevice);
    const INT written = curves ? XL_BezierPath(pdev, remaining, points, current)
                               : XL_LinePath(pdev, remaining, points, current);
    if (written != 0) return false;
    *current = points[remaining - 1];
  }
  // Both flags must be set; a subpath that ends without PD_CLOSEFIGURE stays open.
  if ((flags & (PD_ENDSUBPATH | PD_CLOSEFIGURE)) == (PD_ENDSUBPATH | PD_CLOSEFIGURE)) {
    if (XL_CloseSubPath(pdev) != 0) return false;
  }
  return true;
}

}  // namespace

INT PATH_WritePath(DeviceRecord* pdev, PATHOBJ* path, const FlatPath* flat, DWORD batches) {
  if (pdev == nullptr || (path == nullptr && flat == nullptr && batches != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (XL_NewPath(pdev) != 0) return 0;
  // Kept across batches, because one that continues a subpath starts at the last point of the
  // batch before.
  POINTL current{0, 0};
  DevicePoints scratch;
  if (path != nullptr) {
    return PATH_ForEachBatch(path, [&](const PATHDATA& data) {
             // An empty batch may come without points, yet its flags can still close the figure.
             return (data.count == 0 || data.pptfx != nullptr) &&
                    WriteBatch(pdev, data.flags, data.count, data.pptfx, &current, &scratch);
           })
               ? 1
               : 0;
  }
  for (DWORD i = 0; i < batches; ++i) {
    if (!WriteBatch(pdev, flat[i].flags, flat[i].pointCount, flat[i].points, &current, &scratch)) return 0;
  }
  return 1;
}

void PATH_NormalizeRect(RECTL* out, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (out == nullptr) return;
  out->left = std::min(x1, x2);
  out->right = std::max(x1, x2);
  out->top = std::min(y1, y2);
  out->bottom = std::max(y1, y2);
}
