// Path objects: batches of 28.4 points with their subpath flags, handed out in
// order by PATHOBJ_bEnum.
#include <platform/testing_engine.h>

#include <cstdint>

#include "../failure_injection.h"
#include "engine_objects.h"

namespace platform::engine {

// Builds path objects from batches of points, registers them, and lets a caller walk the batches
// through a cursor stored in the path itself. Because that cursor is shared, two enumerations of
// one path disturb each other, and PATHOBJ_vEnumStart must rewind it before a second walk. The
// test builders at the end go through the same constructor as the engine's own paths.
PATHOBJ* NewPath(std::vector<Path::Batch> batches, FLONG fl) {
  auto path = std::make_unique<Path>();
  path->batches = std::move(batches);
  path->po.fl = fl;
  ULONG curves = 0;
  for (const Path::Batch& b : path->batches) {
    if (b.flags & PD_BEZIERS) path->po.fl |= PO_BEZIERS;
    // A batch that begins a subpath starts with its move-to point, which draws nothing.
    const std::size_t drawn =
        (b.flags & PD_BEGINSUBPATH) && !b.points.empty() ? b.points.size() - 1 : b.points.size();
    // A Bézier takes three points beyond the current one. A batch of 7 points that begins a
    // subpath draws 6, so it counts 2 curves, and a close flag adds the closing line for 3.
    curves += static_cast<ULONG>((b.flags & PD_BEZIERS) ? drawn / 3 : drawn);
    if (b.flags & PD_CLOSEFIGURE) ++curves;
  }
  path->po.cCurves = curves;
  PATHOBJ* po = &path->po;
  Register(po, std::move(path));
  return po;
}

}  // namespace platform::engine

using platform::engine::Path;

extern "C" {

PATHOBJ* APIENTRY EngCreatePath(VOID) {
  if (platform::ShouldFail("EngCreatePath")) return nullptr;
  return platform::engine::NewPath({}, 0);
}

VOID APIENTRY EngDeletePath(PATHOBJ* ppo) {
  // The type check keeps a pointer to another kind of registered object from being destroyed here.
  if (platform::engine::FindAs<Path>(ppo) != nullptr) platform::engine::Unregister(ppo);
}

VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  Path* path = platform::engine::FindAs<Path>(ppo);
  if (path != nullptr) path->next = 0;
}

BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  Path* path = platform::engine::FindAs<Path>(ppo);
  if (path == nullptr || ppd == nullptr) return FALSE;
  if (path->next >= path->batches.size()) {
    ppd->flags = 0;
    ppd->count = 0;
    ppd->pptfx = nullptr;
    return FALSE;
  }
  Path::Batch& batch = path->batches[path->next++];
  ppd->flags = batch.flags;
  ppd->count = static_cast<ULONG>(batch.points.size());
  // Lends the path's own storage, so the points last only as long as the path.
  ppd->pptfx = batch.points.empty() ? nullptr : batch.points.data();
  // FALSE already comes with the last batch, so a caller must use the data before it tests the
  // result.
  return path->next < path->batches.size();
}

VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  if (prectfx == nullptr) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  Path* path = platform::engine::FindAs<Path>(ppo);
  if (path == nullptr) return;
  bool any = false;
  RECTFX r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const Path::Batch& b : path->batches) {
    for (const POINTFIX& p : b.points) {
      any = true;
      r.xLeft = std::min(r.xLeft, p.x);
      r.yTop = std::min(r.yTop, p.y);
      r.xRight = std::max(r.xRight, p.x);
      r.yBottom = std::max(r.yBottom, p.y);
    }
  }
  // Without points the inverted start values must not escape, so the zero rectangle stays. Bézier
  // control points count towards the bounds too.
  if (any) *prectfx = r;
}

}  // extern "C"

namespace platform::testing {

PATHOBJ* BuildPath(const std::vector<PathBatch>& batches, FLONG fl) {
  std::vector<Path::Batch> copy;
  for (const PathBatch& b : batches) copy.push_back({b.flags, b.points});
  return platform::engine::NewPath(std::move(copy), fl);
}

PATHOBJ* BuildPolygonPath(const std::vector<POINTL>& points) {
  PathBatch batch;
  batch.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE | PD_RESETSTYLE;
  // Whole device units become 28.4 fixed point, so 10 is stored as 160.
  for (const POINTL& p : points) batch.points.push_back({ToFix(p.x), ToFix(p.y)});
  return BuildPath({batch}, 0);
}

}  // namespace platform::testing
