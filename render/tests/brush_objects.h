// The engine objects a brush test makes: bitmaps, translations and pattern
// brushes realized by the driver's RAS_RealizeBrush for a target surface of
// the test's device record. Everything is deleted with the holder.
#pragma once

#include <platform/testing_engine.h>

#include <vector>

#include "device_record.h"
#include "vector/brushes.h"

class BrushObjects {
 public:
  explicit BrushObjects(DeviceRecord* pdev) { target_.dhpdev = reinterpret_cast<DHPDEV>(pdev); }
  ~BrushObjects() {
    for (BRUSHOBJ* b : brushes_) platform::testing::DeleteBrush(b);
    for (HBITMAP bitmap : bitmaps_) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    for (XLATEOBJ* x : xlates_) platform::testing::DeleteXlate(x);
  }
  BrushObjects(const BrushObjects&) = delete;
  BrushObjects& operator=(const BrushObjects&) = delete;

  SURFOBJ* Target() { return &target_; }

  // A top-down bitmap of `rows` (stride 0: the engine's own).
  HBITMAP Bitmap(LONG width, LONG height, ULONG format, LONG stride, const std::vector<std::vector<BYTE>>& rows) {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, stride, format, BMF_TOPDOWN, nullptr);
    platform::testing::FillBitmap(bitmap, rows);
    bitmaps_.push_back(bitmap);
    return bitmap;
  }
  XLATEOBJ* Keep(XLATEOBJ* xlate) {
    if (xlate != nullptr) xlates_.push_back(xlate);
    return xlate;
  }
  BRUSHOBJ* Solid(ULONG color) {
    platform::testing::BrushSpec spec;
    spec.solidColor = color;
    spec.rgb = color;
    return Keep(platform::testing::BuildBrush(spec));
  }
  // A brush over `pattern` that the engine realizes on first use.
  BRUSHOBJ* Pattern(HBITMAP pattern, XLATEOBJ* xlate, ULONG hatch = RAS_FIRST_PATTERN_INDEX) {
    platform::testing::BrushSpec spec;
    spec.pattern = pattern;
    spec.xlate = Keep(xlate);
    spec.hatch = hatch;
    spec.target = &target_;
    spec.realize = RAS_RealizeBrush;
    return Keep(platform::testing::BuildBrush(spec));
  }

 private:
  BRUSHOBJ* Keep(BRUSHOBJ* brush) {
    brushes_.push_back(brush);
    return brush;
  }

  SURFOBJ target_{};
  std::vector<BRUSHOBJ*> brushes_;
  std::vector<HBITMAP> bitmaps_;
  std::vector<XLATEOBJ*> xlates_;
};
