// Clip objects: trivial, single-rectangle and complex clips. A complex clip's
// rectangles enumerate in the direction the driver asks for, in pieces as
// large as its buffer holds.
#include <platform/testing_engine.h>

#include <algorithm>
#include <cstdint>

#include "../failure_injection.h"
#include "engine_objects.h"

namespace platform::engine {
namespace {

// Builds clip objects and lets a driver walk their rectangles or fetch them as a path. Only a
// complex clip uses its stored rectangle list; the others are described by rclBounds alone.
// Enumeration keeps its state in the clip: CLIPOBJ_cEnumStart takes a sorted copy and rewinds,
// then each CLIPOBJ_bEnum call hands out the next piece. The start call must therefore come first,
// and one clip can serve only one enumeration at a time.
CLIPOBJ* NewClip(BYTE complexity, const RECTL& bounds, std::vector<RECTL> rects) {
  auto clip = std::make_unique<Clip>();
  clip->co.iDComplexity = complexity;
  clip->co.iFComplexity = complexity == DC_COMPLEX ? FC_COMPLEX : (complexity == DC_RECT ? FC_RECT : 0);
  clip->co.iMode = TC_RECTANGLES;
  clip->co.rclBounds = bounds;
  clip->rects = std::move(rects);
  CLIPOBJ* co = &clip->co;
  Register(co, std::move(clip));
  return co;
}

RECTL BoundsOf(const std::vector<RECTL>& rects) {
  // Without this an empty list would return the inverted starting values below as its bounds.
  if (rects.empty()) return RECTL{0, 0, 0, 0};
  // Starts inside out so that the first rectangle replaces every edge. {0, 0, 10, 10} and {5, 20,
  // 30, 25} give {0, 0, 30, 25}.
  RECTL r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const RECTL& x : rects) {
    r.left = std::min(r.left, x.left);
    r.top = std::min(r.top, x.top);
    r.right = std::max(r.right, x.right);
    r.bottom = std::max(r.bottom, x.bottom);
  }
  return r;
}

}  // namespace
}  // namespace platform::engine

using platform::engine::Clip;

extern "C" {

CLIPOBJ* APIENTRY EngCreateClip(VOID) {
  if (platform::ShouldFail("EngCreateClip")) return nullptr;
  // Starts with empty bounds. Later calls read iDComplexity and rclBounds from the public
  // structure, so changes the driver makes there take effect.
  return platform::engine::NewClip(DC_TRIVIAL, RECTL{0, 0, 0, 0}, {});
}

VOID APIENTRY EngDeleteClip(CLIPOBJ* pco) {
  if (platform::engine::FindAs<Clip>(pco) != nullptr) platform::engine::Unregister(pco);
}

ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  (void)bAll;
  Clip* clip = platform::engine::FindAs<Clip>(pco);
  if (clip == nullptr || iType != CT_RECTANGLES || iDirection > CD_ANY) return 0xFFFFFFFF;
  // A rectangle clip enumerates as its one rectangle.
  clip->enumeration = pco->iDComplexity == DC_COMPLEX ? clip->rects : std::vector<RECTL>{pco->rclBounds};
  // CD_ANY keeps the stored order. Otherwise rows are ordered by top, then by left within equal
  // tops: corners (left, top) of (0, 0), (10, 0) and (0, 5) going left and down come out as (10,
  // 0), (0, 0), (0, 5).
  if (iDirection != CD_ANY) {
    const bool up = (iDirection & CD_UPWARDS) != 0;
    const bool left = (iDirection & CD_LEFTWARDS) != 0;
    // Sorts the copy only; the clip's own list keeps its order for later enumerations and for
    // CLIPOBJ_ppoGetPath.
    std::stable_sort(clip->enumeration.begin(), clip->enumeration.end(), [&](const RECTL& a, const RECTL& b) {
      if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
      return left ? a.left > b.left : a.left < b.left;
    });
  }
  clip->next = 0;
  const ULONG count = static_cast<ULONG>(clip->enumeration.size());
  // 0xFFFFFFFF also means more rectangles than cLimit; the enumeration is ready in that case all
  // the same.
  return count <= cLimit ? count : 0xFFFFFFFF;
}

BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  Clip* clip = platform::engine::FindAs<Clip>(pco);
  // The buffer holds the count and at least one rectangle.
  if (clip == nullptr || pul == nullptr || cj < sizeof(ENUMRECTS)) return FALSE;
  auto* out = reinterpret_cast<ENUMRECTS*>(pul);
  // The size check above guarantees room for at least one, so a loop over this call always
  // advances. A 68-byte buffer holds (68 - 4) / 16 = 4 rectangles.
  const std::size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  const std::size_t left = clip->enumeration.size() - clip->next;
  const std::size_t n = std::min(room, left);
  out->c = static_cast<ULONG>(n);
  for (std::size_t i = 0; i < n; ++i) out->arcl[i] = clip->enumeration[clip->next + i];
  clip->next += n;
  // FALSE can come with rectangles: ten of them in fours give 4 and TRUE, 4 and TRUE, 2 and FALSE.
  // The driver must handle the count before it acts on the result.
  return clip->next < clip->enumeration.size();
}

PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  Clip* clip = platform::engine::FindAs<Clip>(pco);
  if (clip == nullptr) return nullptr;
  std::vector<platform::engine::Path::Batch> outline;
  // A clip built from a path returns its original outline, not the rectangles that approximate it.
  if (clip->fromPath) {
    outline = clip->outline;
  } else {
    const std::vector<RECTL> rects =
        pco->iDComplexity == DC_COMPLEX ? clip->rects : std::vector<RECTL>{pco->rclBounds};
    for (const RECTL& r : rects) {
      using platform::engine::ToFix;
      // Each rectangle becomes a closed figure of its own, running from the top-left corner
      // through top-right, bottom-right and bottom-left.
      outline.push_back({PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE | PD_RESETSTYLE,
                         {{ToFix(r.left), ToFix(r.top)},
                          {ToFix(r.right), ToFix(r.top)},
                          {ToFix(r.right), ToFix(r.bottom)},
                          {ToFix(r.left), ToFix(r.bottom)}}});
    }
  }
  return platform::engine::NewPath(std::move(outline), 0);
}

}  // extern "C"

namespace platform::engine {

CLIPOBJ* BuildTrivialClip(const RECTL& bounds) {
  return NewClip(DC_TRIVIAL, bounds, {});
}

CLIPOBJ* BuildRectClip(const RECTL& rect) {
  return NewClip(DC_RECT, rect, {});
}

CLIPOBJ* BuildComplexClip(const std::vector<RECTL>& rects) {
  // Stays DC_COMPLEX even for one rectangle or none; an empty list has zero bounds and enumerates
  // nothing.
  return NewClip(DC_COMPLEX, BoundsOf(rects), rects);
}

}  // namespace platform::engine

namespace platform::testing {

CLIPOBJ* BuildTrivialClip(const RECTL& bounds) {
  return engine::BuildTrivialClip(bounds);
}

CLIPOBJ* BuildRectClip(const RECTL& rect) {
  return engine::BuildRectClip(rect);
}

CLIPOBJ* BuildComplexClip(const std::vector<RECTL>& rects) {
  return engine::BuildComplexClip(rects);
}





CLIPOBJ* BuildPathClip(const std::vector<PathBatch>& outline, const std::vector<RECTL>& rects) {
  // Enumeration uses rects and only CLIPOBJ_ppoGetPath uses the outline. Neither is derived from
  // the other, so the caller must pass two that match.
  CLIPOBJ* co = BuildComplexClip(rects);
  Clip* clip = platform::engine::FindAs<Clip>(co);
  clip->fromPath = true;
  for (const PathBatch& b : outline) clip->outline.push_back({b.flags, b.points});
  return co;
}

}  // namespace platform::testing
