// Regions as lists of rectangles, and the clip of pixel DCs.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "../failure_injection.h"
#include "gdi_world.h"
#include "pixel_drawing.h"
#include "printer_dc.h"

namespace platform::gdi {

namespace {

// Keeps regions and DC clips as lists of half-open rectangles and does the set arithmetic on them.
// CombineRgn and the clip calls share one band-by-band routine, and the size of the resulting list
// gives the region type they return. A DC's clip is a flag plus a list in device pixels: the list
// counts only while the flag is set, and otherwise the drawable area stands in for it. The region
// calls take the world lock before they look up a handle, and region rectangles stay free of any
// DC's origin until they are selected into one.
bool Contains(const std::vector<RECT>& rects, LONG x, LONG y) {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

using Span = std::pair<LONG, LONG>;  // [left, right)

// The x spans of `rects` over the row band that starts at y: merged where
// they overlap or touch, left to right.
std::vector<Span> SpansAt(const std::vector<RECT>& rects, LONG y) {
  std::vector<Span> spans;
  for (const RECT& r : rects)
    if (r.top <= y && y < r.bottom && r.left < r.right) spans.push_back({r.left, r.right});
  // Sorting by left edge lets one pass merge: each span needs comparing only with the last merged
  // one, so [0,5), [3,8), [8,9) become [0,9).
  std::sort(spans.begin(), spans.end());
  std::vector<Span> merged;
  for (const Span& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second) {
      // The maximum matters for a nested span: [2,4) after [0,10) must not shorten it.
      merged.back().second = std::max(merged.back().second, s.second);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

// The cursor only moves forward, so calls sharing one must pass x in rising order over sorted,
// disjoint spans. The right edge is outside: x = 5 moves past [0,5).
bool InSpans(const std::vector<Span>& spans, std::size_t* at, LONG x) {
  while (*at < spans.size() && spans[*at].second <= x) ++*at;
  return *at < spans.size() && spans[*at].first <= x;
}

// Combines two rectangle sets band by band: a band between each two
// neighbouring edges in y, and in it a rectangle for each run of x where the
// mode takes the point (the sets' spans over the band decide, so the work
// grows with the rectangles and bands, not with the cells of their grid).
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  // The set sorts the edges and drops duplicates, so no band has zero height.
  std::set<LONG> ys;
  for (const auto* set : {&a, &b})
    for (const RECT& r : *set) {
      ys.insert(r.top);
      ys.insert(r.bottom);
    }
  const std::vector<LONG> vy(ys.begin(), ys.end());
  std::vector<RECT> out;
  for (std::size_t j = 0; j + 1 < vy.size(); ++j) {
    // No rectangle begins or ends inside a band, so its top row speaks for all its rows.
    const std::vector<Span> sa = SpansAt(a, vy[j]), sb = SpansAt(b, vy[j]);
    std::vector<LONG> vx;
    for (const auto* spans : {&sa, &sb})
      for (const Span& s : *spans) {
        vx.push_back(s.first);
        vx.push_back(s.second);
      }
    std::sort(vx.begin(), vx.end());
    // Each cell between neighbouring x edges now has width and lies wholly inside or outside
    // either set, so testing its left edge is enough.
    vx.erase(std::unique(vx.begin(), vx.end()), vx.end());
    std::size_t atA = 0, atB = 0;
    bool open = false;
    RECT run{};
    for (std::size_t i = 0; i + 1 < vx.size(); ++i) {
      const bool inA = InSpans(sa, &atA, vx[i]), inB = InSpans(sb, &atB, vx[i]);
      const bool in = mode == RGN_AND    ? (inA && inB)
                      : mode == RGN_OR   ? (inA || inB)
                      : mode == RGN_XOR  ? (inA != inB)
                      : mode == RGN_DIFF ? (inA && !inB)
                                         : inA;
      if (in && !open) {
        // Cells in a row extend one run. For [0,10) minus [4,6) the edges are 0, 4, 6, 10: a run
        // opens at 0, closes at 4, and another covers 6 to 10.
        run = RECT{vx[i], vy[j], vx[i + 1], vy[j + 1]};
        open = true;
      } else if (in) {
        run.right = vx[i + 1];
      } else if (open) {
        out.push_back(run);
        open = false;
      }
    }
    // A run reaching the last edge has no later cell to close it.
    if (open) out.push_back(run);
  }
  return out;
}

// Counts list entries, not area, so an empty rectangle in the list would be reported as
// SIMPLEREGION.
int TypeOf(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The DC's clip now: its own, or everything it may draw.
std::vector<RECT> CurrentClip(World& w, Dc& dc) {
  // An empty list with the flag set is a real clip that lets nothing through, which is why
  // emptiness alone can't mean "no clip".
  if (dc.state.clipped) return dc.state.clip;
  // A printer DC may draw on its whole page.
  if (dc.printer) return {PrinterPage(dc)};
  return DrawableRects(w, dc);
}

int ClipWith(World& w, Dc& dc, int left, int top, int right, int bottom, int mode) {
  const RECT logical{left, top, right, bottom};
  const RECT r = dc.printer ? PrinterMapRect(dc, logical) : ToDevice(dc, logical);
  return CombineClip(w, dc, {r}, mode);
}

}  // namespace

int CombineClip(World& w, Dc& dc, const std::vector<RECT>& rects, int mode) {
  // OR with an empty set turns a copied list, which may overlap, into disjoint bands. The other
  // modes start from the clip in force.
  dc.state.clip = mode == RGN_COPY ? Combine(rects, {}, RGN_OR) : Combine(CurrentClip(w, dc), rects, mode);
  dc.state.clipped = true;
  return TypeOf(dc.state.clip);
}

int SelectClipPixels(World& w, Dc& dc, HRGN region) {
  if (region == nullptr) {
    dc.state.clipped = false;
    dc.state.clip.clear();
    return SIMPLEREGION;
  }
  // The lookup comes before any change, so a bad handle leaves the old clip in place.
  GdiObject* object = FindObjectOf(w, region, Kind::Region);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  // Region coordinates are the DC's device pixels, which for a window DC
  // start at its client origin.
  dc.state.clip.clear();
  // The rectangles are copied with the origin added, so later changes to the region don't reach
  // the clip. With origin (10,20), (0,0)-(5,5) becomes (10,20)-(15,25).
  for (const RECT& r : object->rects)
    dc.state.clip.push_back(
        RECT{r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y});
  dc.state.clipped = true;
  return TypeOf(dc.state.clip);
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  if (platform::ShouldFail("CreateRectRgn")) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Region;
  const RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // Corners may come in any order. A rectangle without area still yields a valid region, one with
  // an empty list.
  if (r.left < r.right && r.top < r.bottom) object->rects.push_back(r);
  return static_cast<HRGN>(AddObject(w, std::move(object)));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
  if (lprect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* dst = FindObjectOf(w, hrgnDst, Kind::Region);
  GdiObject* a = FindObjectOf(w, hrgnSrc1, Kind::Region);
  // RGN_COPY ignores the second source, so the first stands in to pass the null check below.
  GdiObject* b = iMode == RGN_COPY ? a : FindObjectOf(w, hrgnSrc2, Kind::Region);
  if (dst == nullptr || a == nullptr || b == nullptr || iMode < RGN_AND || iMode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // The result is built apart before it is assigned, so the destination may also be a source.
  dst->rects = iMode == RGN_COPY ? a->rects : Combine(a->rects, b->rects, iMode);
  return TypeOf(dst->rects);
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* region = FindObjectOf(w, hrgn, Kind::Region);
  return region != nullptr && Contains(region->rects, x, y);
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* region = FindObjectOf(w, hrgn, Kind::Region);
  if (region == nullptr || lprc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  *lprc = BoundsOfRects(region->rects);
  return TypeOf(region->rects);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, ERROR, [&](World& w, Dc& dc) {
    if (dc.recording) {
      SetLastError(ERROR_INVALID_HANDLE);
      return ERROR;
    }
    return ClipWith(w, dc, left, top, right, bottom, RGN_AND);
  });
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, ERROR, [&](World& w, Dc& dc) {
    if (dc.recording) {
      SetLastError(ERROR_INVALID_HANDLE);
      return ERROR;
    }
    // A hole can split the clip: a 10 by 10 clip without (4,4)-(6,6) becomes four rectangles in
    // three bands, a COMPLEXREGION.
    return ClipWith(w, dc, left, top, right, bottom, RGN_DIFF);
  });
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
  return WithDc(hdc, ERROR, [&](World& w, Dc& dc) {
    if (lprect == nullptr || dc.recording) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    // A selected clip can reach past the drawable area, so the two are intersected below.
    const std::vector<RECT> clip = dc.state.clipped ? dc.state.clip : DrawableRects(w, dc);
    std::vector<RECT> cut;
    for (const RECT& r : DrawableRects(w, dc)) {
      for (const RECT& c : clip) {
        const RECT x{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                     std::min(r.bottom, c.bottom)};
        // Pairs that merely touch are dropped, so a clip wholly outside gives NULLREGION.
        if (x.left < x.right && x.top < x.bottom) cut.push_back(x);
      }
    }
    // Answered in logical coordinates.
    RECT box = BoundsOfRects(cut);
    // The device position of logical (0,0) is taken off each edge: if it is (10,20), a device left
    // of 15 is answered as 5.
    const POINT o = ToDevice(dc, 0, 0);
    *lprect = RECT{box.left - o.x, box.top - o.y, box.right - o.x, box.bottom - o.y};
    return TypeOf(cut);
  });
}

}  // extern "C"
