// One-dimensional tables: input curves from 'curv' tags and the resampling of
// lut input and output tables to the sizes the converter works with.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "color/icc_internal.h"

namespace {

// The value at index i of a table whose entries are bytes (scaled to 16 bits)
// or big-endian 16-bit numbers.
inline DWORD TableValue(const BYTE* table, DWORD i, bool wide) {
  return wide ? IccReadU16(table + 2 * i) : static_cast<DWORD>(table[i]) << 8;
}

// Linear interpolation of a table of m entries at k x (m - 1) / (n - 1) for
// k = 0..n-1, truncated. Exact integer arithmetic keeps results on whole steps
// exact (a floating-point position could land a hair below them).
void Resample(const BYTE* src, DWORD m, bool wide, WORD* dst, DWORD n) {
  dst[0] = static_cast<WORD>(TableValue(src, 0, wide));
  dst[n - 1] = static_cast<WORD>(TableValue(src, m - 1, wide));
  const std::uint64_t denominator = n - 1;
  for (DWORD k = 1; k + 1 < n; ++k) {
    const std::uint64_t numerator = static_cast<std::uint64_t>(k) * (m - 1);
    const DWORD index = static_cast<DWORD>(numerator / denominator);
    const std::int64_t rest = static_cast<std::int64_t>(numerator % denominator);
    const std::int64_t low = TableValue(src, index, wide);
    const std::int64_t high = TableValue(src, index + 1, wide);
    // low x d + (high - low) x rest is never negative, so division truncates.
    const std::int64_t scaled = low * static_cast<std::int64_t>(denominator) + (high - low) * rest;
    dst[k] = static_cast<WORD>(scaled / static_cast<std::int64_t>(denominator));
  }
}

}  // namespace

void ICC_ResampleTable8(const BYTE* src, DWORD m, WORD* dst, DWORD n) {
  Resample(src, m, false, dst, n);
}

void ICC_ResampleTable16(const BYTE* src, DWORD m, WORD* dst, DWORD n) {
  Resample(src, m, true, dst, n);
}

int ICC_BuildCurveFromTrc(const BYTE* tag, DWORD size, WORD curve[256]) {
  if (size < 12) {
    return ICC_ERR_READ;
  }
  const DWORD count = IccReadU32(tag + 8);
  if (static_cast<std::uint64_t>(count) * 2 > size - 12) {
    return ICC_ERR_READ;
  }
  const BYTE* entries = tag + 12;
  if (count == 0) {
    for (int i = 0; i < 256; ++i) {
      curve[i] = static_cast<WORD>(i * 257);
    }
  } else if (count == 1) {
    // A single entry is a gamma in unsigned 8.8 fixed point.
    const double gamma = IccReadU16(entries) / 256.0;
    for (int i = 0; i < 256; ++i) {
      const double v = std::clamp(std::pow(i / 255.0, gamma), 0.0, 1.0);
      curve[i] = static_cast<WORD>(65535.0 * v);
    }
  } else {
    // 256 entries resample onto themselves, which is a copy.
    Resample(entries, count, true, curve, 256);
  }
  return ICC_OK;
}
