// Applying a conversion to a row of pixels (blue, green, red per pixel). The
// per-pixel work is integer only: 16-bit curves, 12-bit interpolation weights
// and the 4,096-entry output encoding table.
#include <windows.h>

#include <cstring>

#include "color/icc_conversion.h"
#include "color/icc_tables.h"
#include "color/icc_tetrahedral.h"

namespace {

constexpr std::int64_t kMax12 = 4095;

inline DWORD Limit12(std::int64_t v) {
  return static_cast<DWORD>(v < 0 ? 0 : (v > kMax12 ? kMax12 : v));
}

// Tetrahedral interpolation inside one cell with 12-bit fractions. Corners are
// numbered r * 4 + g * 2 + b (1 = upper side); corner(k, channel) gives a
// corner's value. The four weights sum to 4096.
template <class Corner>
inline void Tetrahedral(DWORD fr, DWORD fg, DWORD fb, const Corner& corner, std::int64_t out[3]) {
  const IccTetrahedron<DWORD> t = IccChooseTetrahedron<DWORD>(fr, fg, fb, 4096);
  for (int c = 0; c < 3; ++c) {
    out[c] =
        static_cast<std::int64_t>(t.w0) * corner(0, c) + static_cast<std::int64_t>(t.w1) * corner(t.k1, c) +
        static_cast<std::int64_t>(t.w2) * corner(t.k2, c) + static_cast<std::int64_t>(t.w3) * corner(7, c);
  }
}

// Grid offsets (in entries) of the eight corners of a cell.
constexpr DWORD kCornerOffset[8] = {0, 1, 17, 18, 289, 290, 306, 307};

// The two middle corners of the tetrahedron as offsets in grid words, by the
// order of the fractions: index (fr >= fg) * 4 + (fg >= fb) * 2 + (fr >= fb).
// The first adds the axis of the largest fraction to corner 0, the second
// also that of the middle one (IccChooseTetrahedron's corners). Where
// fractions tie, either tetrahedron gives the same sum, the corner told apart
// weighing nothing; the two impossible orders (6 and 1) take any.
struct GridMiddleCorners {
  DWORD first;
  DWORD second;
};
constexpr GridMiddleCorners kGridMiddleCorners[8] = {
    {kCornerOffset[1] * 3, kCornerOffset[3] * 3},  // b > g > r
    {kCornerOffset[1] * 3, kCornerOffset[3] * 3},  // impossible
    {kCornerOffset[2] * 3, kCornerOffset[3] * 3},  // g >= b > r
    {kCornerOffset[2] * 3, kCornerOffset[6] * 3},  // g > r >= b
    {kCornerOffset[1] * 3, kCornerOffset[5] * 3},  // b > r >= g
    {kCornerOffset[4] * 3, kCornerOffset[5] * 3},  // r >= b > g
    {kCornerOffset[4] * 3, kCornerOffset[6] * 3},  // impossible
    {kCornerOffset[4] * 3, kCornerOffset[6] * 3},  // r >= g >= b
};

// The grid mode, per pixel without a branch on the data: the tetrahedron's
// corners come from a table indexed by the fractions' order and its weights
// from their largest, middle and smallest values. The weights (12 bits,
// summing to 4,096) times 16-bit corners fit 32 bits, and the sum shifted by
// 16 is at most 4,095, so no limit is needed. The bytes are those of the
// general tetrahedral interpolation above.
void ApplyGrid(const ColorConversion* conversion, const BYTE* src, BYTE* dst, DWORD pixelCount) {
  const WORD* grid = conversion->grid;
  const WORD* const curveR = conversion->inputCurves[0];
  const WORD* const curveG = conversion->inputCurves[1];
  const WORD* const curveB = conversion->inputCurves[2];
  constexpr DWORD kTopCorner = kCornerOffset[7] * 3;
  for (DWORD i = 0; i < pixelCount; ++i, src += 3, dst += 3) {
    const DWORD r = curveR[src[2]];
    const DWORD g = curveG[src[1]];
    const DWORD b = curveB[src[0]];
    const WORD* base = grid + ((r >> 12) * 289 + (g >> 12) * 17 + (b >> 12)) * 3;
    const DWORD fr = r & 0xFFF;
    const DWORD fg = g & 0xFFF;
    const DWORD fb = b & 0xFFF;
    const DWORD order = (static_cast<DWORD>(fr >= fg) << 2) | (static_cast<DWORD>(fg >= fb) << 1) |
                        static_cast<DWORD>(fr >= fb);
    const DWORD high = fr > fg ? (fr > fb ? fr : fb) : (fg > fb ? fg : fb);
    const DWORD low = fr < fg ? (fr < fb ? fr : fb) : (fg < fb ? fg : fb);
    const DWORD middle = fr + fg + fb - high - low;
    const DWORD w0 = 4096 - high;
    const DWORD w1 = high - middle;
    const DWORD w2 = middle - low;
    const WORD* const first = base + kGridMiddleCorners[order].first;
    const WORD* const second = base + kGridMiddleCorners[order].second;
    const WORD* const top = base + kTopCorner;
    const DWORD outR = w0 * base[0] + w1 * first[0] + w2 * second[0] + low * top[0];
    const DWORD outG = w0 * base[1] + w1 * first[1] + w2 * second[1] + low * top[1];
    const DWORD outB = w0 * base[2] + w1 * first[2] + w2 * second[2] + low * top[2];
    dst[0] = kIccOutputEncoding[outB >> 16];
    dst[1] = kIccOutputEncoding[outG >> 16];
    dst[2] = kIccOutputEncoding[outR >> 16];
  }
}

void ApplyMatrix(const ColorConversion* conversion, const BYTE* src, BYTE* dst, DWORD pixelCount) {
  std::int64_t m[9];
  for (int i = 0; i < 9; ++i) {
    m[i] = conversion->matrix[i] >> 2;
  }
  const bool topCell = conversion->whitePreserving != 0;
  for (DWORD i = 0; i < pixelCount; ++i, src += 3, dst += 3) {
    const std::int64_t r = conversion->inputCurves[0][src[2]];
    const std::int64_t g = conversion->inputCurves[1][src[1]];
    const std::int64_t b = conversion->inputCurves[2][src[0]];
    DWORD out[3];
    if (topCell && r > 0xEFFF && g > 0xEFFF && b > 0xEFFF) {
      // Near white the corners of the top cell take over, so that full white
      // stays full white whatever the preset's matrix does to it.
      std::int64_t sum[3];
      Tetrahedral(
          static_cast<DWORD>(r & 0xFFF), static_cast<DWORD>(g & 0xFFF), static_cast<DWORD>(b & 0xFFF),
          [conversion](int k, int c) -> std::int64_t { return conversion->topCellCorners[k][c]; }, sum);
      for (int c = 0; c < 3; ++c) {
        out[c] = Limit12(sum[c] >> 16);
      }
    } else {
      for (int c = 0; c < 3; ++c) {
        out[c] = Limit12((r * m[c * 3] + g * m[c * 3 + 1] + b * m[c * 3 + 2]) >> 18);
      }
    }
    dst[0] = kIccOutputEncoding[out[2]];
    dst[1] = kIccOutputEncoding[out[1]];
    dst[2] = kIccOutputEncoding[out[0]];
  }
}

}  // namespace

void ICC_ApplyConversion(const ColorConversion* conversion, const BYTE* src, BYTE* dst, DWORD pixelCount) {
  if (src == nullptr || dst == nullptr || pixelCount == 0) {
    return;
  }
  if (conversion != nullptr && conversion->mode == ICC_MODE_GRID && conversion->grid != nullptr) {
    ApplyGrid(conversion, src, dst, pixelCount);
  } else if (conversion != nullptr && conversion->mode == ICC_MODE_MATRIX) {
    ApplyMatrix(conversion, src, dst, pixelCount);
  } else if (src != dst) {
    std::memmove(dst, src, static_cast<SIZE_T>(pixelCount) * 3);
  }
}
