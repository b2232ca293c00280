// A device record with its own private heap over the PCL XL stream fixture,
// for the brush, path and clip code, and small builders of engine objects.
#pragma once

#include <platform/testing_engine.h>

#include <vector>

#include "vector/clip_cache.h"
#include "xl_fixture.h"

namespace vector_fixture {

inline POINTFIX Fix(LONG x, LONG y) {
  return POINTFIX{x * 16, y * 16};
}

// One closed batch of device-unit points.
inline platform::testing::PathBatch ClosedFigure(const std::vector<POINTL>& points) {
  platform::testing::PathBatch batch;
  batch.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
  for (const POINTL& p : points) batch.points.push_back(Fix(p.x, p.y));
  return batch;
}

class VectorStreamTest : public XlStreamTest {
 protected:
  void SetUp() override {
    XlStreamTest::SetUp();
    objectsAtStart_ = platform::testing::LiveEngineObjectCount();
    UseHeap();
  }

  void TearDown() override {
    PATH_ResetClipCache(pdev());
    if (pdev_->heap != nullptr) HeapDestroy(pdev_->heap);
    pdev_->heap = nullptr;
    EXPECT_EQ(platform::testing::LiveEngineObjectCount(), objectsAtStart_);
    XlStreamTest::TearDown();
  }

  // A fresh record's private heap (after Reopen).
  void UseHeap() {
    pdev_->heap = HeapCreate(0, 0, 0);
    ASSERT_NE(pdev_->heap, nullptr);
  }

  std::size_t objectsAtStart_ = 0;
};

}  // namespace vector_fixture
