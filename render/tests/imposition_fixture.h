// Layout records built directly, as the job code fills them, for the
// imposition tests: an A4 page and sheet with equal offsets all round.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "device_record.h"
#include "job/cell_transform.h"

namespace imposition_test {

// A4 in 0.1 mm with 4.2 mm offsets and the margins on them.
inline PaperGeometry A4Paper() {
  PaperGeometry p{};
  p.paperValue = 9;
  p.width = 2100;
  p.height = 2970;
  p.printableWidth = 2016;
  p.printableHeight = 2886;
  p.leftOffset = 42;
  p.topOffset = 42;
  p.leftMargin = 42;
  p.rightMargin = 42;
  p.topMargin = 42;
  p.bottomMargin = 42;
  p.knownPaper = 1;
  return p;
}

// One-up, portrait, one-sided, no scaling, 600 dpi.
inline LayoutRecord OneUpLayout() {
  LayoutRecord l{};
  l.pagePaper = A4Paper();
  l.currentPaper = A4Paper();
  l.scale = 100;
  l.nup = 1;
  l.columns = 1;
  l.rows = 1;
  l.xResolution = 600;
  l.yResolution = 600;
  l.posterColumns = 1;
  l.posterRows = 1;
  return l;
}

// An N-up grid on the layout.
inline void SetGrid(LayoutRecord* l, WORD nup, SHORT columns, SHORT rows, DWORD rotated) {
  l->nup = nup;
  l->columns = columns;
  l->rows = rows;
  l->nupRotated = rotated;
  l->cellLandscape = l->nupLandscape ^ rotated;
}

struct PointF {
  FLOAT x, y;
};

inline PointF Apply(const ImpMatrix& m, FLOAT x, FLOAT y) {
  return {x * m.m[0] + y * m.m[2] + m.m[4], x * m.m[1] + y * m.m[3] + m.m[5]};
}

inline void ExpectNear(const ImpMatrix& a, const ImpMatrix& b, FLOAT tolerance) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "entry " << i;
}

// A zero-filled device record holding `layout`.
inline std::unique_ptr<DeviceRecord> RecordWith(const LayoutRecord& layout) {
  auto pdev = std::make_unique<DeviceRecord>();
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  pdev->layout = layout;
  return pdev;
}

}  // namespace imposition_test
