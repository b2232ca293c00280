// Engine bitmaps for tests: a bitmap surface of given rows, locked for the
// test, and rows of packed pixels made from a function of the position.
#pragma once

#include <platform/testing_engine.h>

#include <cstddef>
#include <vector>

namespace engine_bitmaps {

using Pixels = std::vector<BYTE>;

// An engine bitmap of the given rows (top row first), top-down or bottom-up,
// locked for the test.
class TestBitmap {
 public:
  TestBitmap(LONG width, LONG height, ULONG format, const std::vector<Pixels>& rows, bool topDown = true) {
    bitmap_ = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
    EXPECT_NE(bitmap_, nullptr);
    if (!rows.empty()) platform::testing::FillBitmap(bitmap_, rows);
    surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap_));
    EXPECT_NE(surface_, nullptr);
  }
  ~TestBitmap() {
    if (surface_ != nullptr) EngUnlockSurface(surface_);
    if (bitmap_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
  }
  TestBitmap(const TestBitmap&) = delete;
  TestBitmap& operator=(const TestBitmap&) = delete;

  SURFOBJ* Surface() const { return surface_; }
  // Every byte of the bitmap's rows, top row first.
  Pixels Bytes() const {
    Pixels out;
    const LONG stride = surface_->lDelta < 0 ? -surface_->lDelta : surface_->lDelta;
    for (LONG y = 0; y < surface_->sizlBitmap.cy; ++y) {
      const BYTE* row = static_cast<const BYTE*>(surface_->pvScan0) + static_cast<std::ptrdiff_t>(y) * surface_->lDelta;
      out.insert(out.end(), row, row + stride);
    }
    return out;
  }

 private:
  HBITMAP bitmap_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// Rows of `width` pixels of `bits` each, pixel values from `value(x, y)`,
// packed most significant first (1, 4, 8 bits) or little-endian bytes.
template <typename ValueOf>
std::vector<Pixels> PackedRows(LONG width, LONG height, DWORD bits, ValueOf value) {
  std::vector<Pixels> rows;
  for (LONG y = 0; y < height; ++y) {
    Pixels row((static_cast<std::size_t>(width) * bits + 7) / 8, 0);
    for (LONG x = 0; x < width; ++x) {
      const ULONG v = value(x, y);
      if (bits < 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        row[bit / 8] |= static_cast<BYTE>(v << (8 - bits - bit % 8));
      } else {
        for (DWORD b = 0; b < bits / 8; ++b) row[x * (bits / 8) + b] = static_cast<BYTE>(v >> (8 * b));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace engine_bitmaps
