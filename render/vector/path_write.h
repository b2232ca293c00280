// Writing an engine path as PCL XL path operators, and the engine rectangle
// helper the drawing calls share.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DeviceRecord;
struct FlatPath;

// Hands each batch of `path`, from its start, to `visit` (a callable taking
// const PATHDATA& and answering bool). False as soon as `visit` is.
template <typename Visit>
bool PATH_ForEachBatch(PATHOBJ* path, Visit&& visit) {
  PATHOBJ_vEnumStart(path);
  BOOL more;
  do {
    PATHDATA data{};
    more = PATHOBJ_bEnum(path, &data);
    if (!visit(static_cast<const PATHDATA&>(data))) return false;
  } while (more);
  return true;
}

// Writes NewPath and the batches of `path`, or, when `path` is null, of the
// `batches` batches of the FlatPath block `flat`. 1, or 0 when a write
// failed, memory ran out or a Bezier batch does not hold whole curves
// (ERROR_INVALID_PARAMETER).
INT PATH_WritePath(DeviceRecord* pdev, PATHOBJ* path, const FlatPath* flat, DWORD batches);

// The rectangle spanned by two corners, left <= right and top <= bottom.
void PATH_NormalizeRect(RECTL* out, LONG x1, LONG y1, LONG x2, LONG y2);
