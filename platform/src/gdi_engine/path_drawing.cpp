// The engine's own drawing of paths on bitmap surfaces: EngFillPath and
// EngStrokePath, which a driver calls (or the engine calls for it) when the
// driver does not draw a path itself. Béziers are flattened; fills sample
// pixel centres with the alternate or winding rule; strokes are one pixel
// wide. Both keep to the clip.
#include <windows.h>

#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine_objects.h"

namespace platform::engine {
namespace {

struct PointD {
  double x;
  double y;
};
using Figure = std::vector<PointD>;

PointD FromFix(const POINTFIX& p) {
  return PointD{p.x / 16.0, p.y / 16.0};
}

// The path's figures as polylines; a closed figure repeats its first point.
std::vector<Figure> Flatten(PATHOBJ* ppo, bool closeAll) {
  std::vector<Figure> figures;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd{};
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (pd.count == 0 && !(pd.flags & PD_CLOSEFIGURE)) continue;
    if ((pd.flags & PD_BEGINSUBPATH) || figures.empty()) figures.emplace_back();
    Figure& f = figures.back();
    ULONG i = 0;
    if (f.empty() && pd.count > 0) f.push_back(FromFix(pd.pptfx[i++]));
    if (pd.flags & PD_BEZIERS) {
      for (; i + 2 < pd.count; i += 3) {
        const PointD p0 = f.back(), p1 = FromFix(pd.pptfx[i]), p2 = FromFix(pd.pptfx[i + 1]),
                     p3 = FromFix(pd.pptfx[i + 2]);
        constexpr int kSteps = 16;
        for (int s = 1; s <= kSteps; ++s) {
          const double t = static_cast<double>(s) / kSteps, u = 1 - t;
          f.push_back(PointD{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                             u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
      }
    } else {
      for (; i < pd.count; ++i) f.push_back(FromFix(pd.pptfx[i]));
    }
    if (((pd.flags & PD_CLOSEFIGURE) || (closeAll && (pd.flags & PD_ENDSUBPATH))) && !f.empty())
      f.push_back(f.front());
  }
  if (closeAll) {
    for (Figure& f : figures)
      if (!f.empty() && (f.back().x != f.front().x || f.back().y != f.front().y)) f.push_back(f.front());
  }
  return figures;
}

bool Drawable(SURFOBJ* pso) {
  return SurfaceFromObject(pso) != nullptr && pso->iType == STYPE_BITMAP && pso->pvScan0 != nullptr;
}

ULONG ColorOf(BRUSHOBJ* pbo) {
  return pbo->iSolidColor != 0xFFFFFFFF ? pbo->iSolidColor : BRUSHOBJ_ulGetBrushColor(pbo);
}

// Sets the pixels of one row from left to right (exclusive) that the clip
// lets through, in a colour or in a pattern brush's pixels.
void Span(SURFOBJ* pso, const std::vector<RECTL>& pieces, LONG y, LONG left, LONG right, ULONG color,
          BRUSHOBJ* pattern = nullptr, const POINTL& origin = POINTL{0, 0}) {
  for (const RECTL& r : pieces) {
    if (y < r.top || y >= r.bottom) continue;
    for (LONG x = std::max(left, r.left); x < std::min(right, r.right); ++x)
      PutPixel(pso, x, y, pattern != nullptr ? BrushPixel(pattern, origin, x, y) : color);
  }
}

std::vector<RECTL> Pieces(SURFOBJ* pso, CLIPOBJ* pco) {
  const RECTL whole{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  std::vector<RECTL> pieces;
  for (const RECTL& r : ClipPieces(pco, whole))
    if (r.left < r.right && r.top < r.bottom) pieces.push_back(r);
  return pieces;
}

// Calls `span(y, left, right)` for every run of pixels of each row whose
// centres lie inside the figures (each closed), by the alternate or winding
// rule; rows outside [firstRow, lastRow) are skipped.
template <class SpanFn>
void ScanFigures(const std::vector<Figure>& figures, bool winding, LONG firstRow, LONG lastRow, SpanFn span) {
  double top = 1e18, bottom = -1e18;
  for (const Figure& f : figures)
    for (const PointD& p : f) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  if (top > bottom) return;
  const LONG first = std::max<LONG>(firstRow, static_cast<LONG>(std::floor(top)));
  const LONG last = std::min<LONG>(lastRow, static_cast<LONG>(std::ceil(bottom)));
  std::vector<std::pair<double, int>> crossings;
  for (LONG y = first; y < last; ++y) {
    // Crossings of the row's pixel centres with every edge, with the edge's direction.
    const double cy = y + 0.5;
    crossings.clear();
    for (const Figure& f : figures) {
      for (std::size_t i = 0; i + 1 < f.size(); ++i) {
        const PointD a = f[i], b = f[i + 1];
        if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
          crossings.emplace_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int turns = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      turns += crossings[i].second;
      const bool inside = winding ? turns != 0 : (i % 2) == 0;
      if (!inside) continue;
      // A pixel is inside when its centre is.
      const LONG left = static_cast<LONG>(std::ceil(crossings[i].first - 0.5));
      const LONG right = static_cast<LONG>(std::ceil(crossings[i + 1].first - 0.5));
      if (left < right) span(y, left, right);
    }
  }
}

}  // namespace

std::vector<RECTL> FilledRows(PATHOBJ* ppo, bool winding, LONG firstRow, LONG lastRow) {
  // Each row's runs; a row with the same runs as the band above it grows
  // that band downwards.
  std::vector<RECTL> rects;
  std::vector<RECTL> row;
  std::size_t bandStart = 0;
  LONG rowY = 0;
  bool haveRow = false;
  const auto flush = [&] {
    if (!haveRow) return;
    const std::size_t bandSize = rects.size() - bandStart;
    bool same = bandSize == row.size() && bandSize > 0 && rects[bandStart].bottom == rowY;
    for (std::size_t i = 0; same && i < row.size(); ++i)
      same = rects[bandStart + i].left == row[i].left && rects[bandStart + i].right == row[i].right;
    if (same) {
      for (std::size_t i = 0; i < row.size(); ++i) rects[bandStart + i].bottom = rowY + 1;
    } else {
      bandStart = rects.size();
      rects.insert(rects.end(), row.begin(), row.end());
    }
    row.clear();
  };
  ScanFigures(Flatten(ppo, true), winding, firstRow, lastRow, [&](LONG y, LONG left, LONG right) {
    if (!haveRow || y != rowY) {
      flush();
      rowY = y;
      haveRow = true;
    }
    // Runs of one row may touch; join them.
    if (!row.empty() && row.back().right >= left) {
      row.back().right = std::max(row.back().right, right);
    } else {
      row.push_back(RECTL{left, y, right, y + 1});
    }
  });
  flush();
  return rects;
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" {

BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          MIX mix, FLONG flOptions) {
  (void)mix;
  if (!Drawable(pso) || FindAs<Path>(ppo) == nullptr || pbo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RecordCall("EngFillPath mode=" + std::to_string(flOptions));
  BRUSHOBJ* pattern = pbo->iSolidColor == 0xFFFFFFFF ? pbo : nullptr;
  const POINTL origin = pptlBrushOrg != nullptr ? *pptlBrushOrg : POINTL{0, 0};
  const std::vector<RECTL> pieces = Pieces(pso, pco);
  const ULONG color = ColorOf(pbo);
  ScanFigures(Flatten(ppo, true), (flOptions & FP_WINDINGMODE) != 0, 0, pso->sizlBitmap.cy,
              [&](LONG y, LONG left, LONG right) { Span(pso, pieces, y, left, right, color, pattern, origin); });
  return TRUE;
}

BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  (void)pxo;
  (void)pptlBrushOrg;
  (void)plineattrs;
  (void)mix;
  if (!Drawable(pso) || FindAs<Path>(ppo) == nullptr || pbo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RecordCall("EngStrokePath");
  const std::vector<RECTL> pieces = Pieces(pso, pco);
  const ULONG color = ColorOf(pbo);
  for (const Figure& f : Flatten(ppo, false)) {
    for (std::size_t i = 0; i + 1 < f.size(); ++i) {
      // Bresenham between the rounded ends; the last point of a figure is drawn too.
      LONG x0 = std::lround(f[i].x), y0 = std::lround(f[i].y);
      const LONG x1 = std::lround(f[i + 1].x), y1 = std::lround(f[i + 1].y);
      const LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
      const LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
      LONG err = dx + dy;
      for (;;) {
        Span(pso, pieces, y0, x0, x0 + 1, color);
        if (x0 == x1 && y0 == y1) break;
        const LONG e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
      }
    }
  }
  return TRUE;
}

}  // extern "C"
