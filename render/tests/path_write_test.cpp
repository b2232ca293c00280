// Engine paths as PCL XL path operators: batches, sub-paths, curves and the
// device units of FIX coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector/path_write.h"
#include "vector_fixture.h"

namespace {

namespace pt = platform::testing;
using vector_fixture::Fix;
using Names = std::vector<std::string>;

// Builds engine paths from batches, has PATH_WritePath turn them into a printer stream, and checks
// the stream the fixture took. Take and TakeDecoded hand over what was written so far, so a test
// empties the stream before the write it wants to look at. The writer takes either a PATHOBJ or a
// flat snapshot with its batch count. It answers 1 on success and 0 on failure. The path stays the
// test's to delete in both cases.
class PathWriteTest : public vector_fixture::VectorStreamTest {};

TEST_F(PathWriteTest, BatchesBecomeCursorLinesCurvesAndClosedSubPaths) {
  // A closed triangle with negative FIX values (rounded toward minus
  // infinity), then an open figure continued by a batch of one curve.
  pt::PathBatch triangle{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE,
                         {{-24, 40}, Fix(100, 10), {1615, 1615}}};
  pt::PathBatch start{PD_BEGINSUBPATH, {Fix(300, 300), Fix(310, 300)}};
  // No PD_BEGINSUBPATH here: the three points continue from (310, 300), where the batch before
  // ended, so no further SetCursor is due.
  pt::PathBatch curve{PD_BEZIERS | PD_ENDSUBPATH, {Fix(320, 310), Fix(330, 320), Fix(340, 300)}};
  PATHOBJ* path = pt::BuildPath({triangle, start, curve});
  Take();
  ASSERT_EQ(PATH_WritePath(pdev(), path, nullptr, 0), 1);
  const pclxl::DecodeResult r = TakeDecoded();
  std::vector<std::string> names;
  for (auto n : r.Names()) names.emplace_back(n);
  ASSERT_EQ(names.front(), "NewPath");
  EXPECT_EQ(r.All("SetCursor").size(), 2u);
  EXPECT_EQ(r.All("CloseSubPath").size(), 1u);
  EXPECT_EQ(r.All("BezierPath").size() + r.All("BezierRelPath").size(), 1u);
  const pclxl::Value& cursor = r.First("SetCursor")->At("Point");
  EXPECT_EQ(cursor.Integer(0), -2);  // -24 / 16 = -1.5, toward minus infinity
  EXPECT_EQ(cursor.Integer(1), 2);
  // The same path from its flat copy writes the same bytes.
  FlatPath* flat = nullptr;
  DWORD length = 0;
  DWORD batches = 0;
  ASSERT_EQ(PATH_SnapshotClipPath(path, &flat, &length, &batches), PATH_SNAPSHOT_DONE);
  EXPECT_EQ(batches, 3u);
  // One header per batch plus 3 + 2 + 3 points, all in a single block.
  EXPECT_EQ(length, 3 * sizeof(FlatPath) + 8 * sizeof(POINTFIX));
  // The first write was used up by the decoding, so the path is written again for its raw bytes.
  ASSERT_EQ(PATH_WritePath(pdev(), path, nullptr, 0), 1);
  const Bytes fromPath = Take();
  ASSERT_EQ(PATH_WritePath(pdev(), nullptr, flat, batches), 1);
  EXPECT_EQ(Take(), fromPath);
  GlobalFree(flat);
  EngDeletePath(path);
}

TEST_F(PathWriteTest, ABezierBatchWithoutWholeCurvesFails) {
  pt::PathBatch start{PD_BEGINSUBPATH, {Fix(0, 0)}};
  // Four points without a sub-path start: 4 is no multiple of 3, so the last curve would be
  // incomplete.
  pt::PathBatch curve{PD_BEZIERS, {Fix(1, 1), Fix(2, 2), Fix(3, 3), Fix(4, 4)}};
  PATHOBJ* path = pt::BuildPath({start, curve});
  // Cleared first, so that the code read below can only come from this write.
  SetLastError(0);
  EXPECT_EQ(PATH_WritePath(pdev(), path, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EngDeletePath(path);
  // A sub-path start counts out of the curve's points.
  pt::PathBatch whole{PD_BEGINSUBPATH | PD_BEZIERS, {Fix(0, 0), Fix(1, 1), Fix(2, 2), Fix(3, 3)}};
  path = pt::BuildPath({whole});
  EXPECT_EQ(PATH_WritePath(pdev(), path, nullptr, 0), 1);
  EngDeletePath(path);
}

TEST_F(PathWriteTest, WithoutMemoryForThePointsTheWriteFails) {
  PATHOBJ* path = pt::BuildPath({vector_fixture::ClosedFigure({{1, 1}, {5, 1}, {5, 5}})});
  // Armed after the path is built, so the allocation that fails belongs to the write.
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(PATH_WritePath(pdev(), path, nullptr, 0), 0);
  pt::ClearFailures();
  EngDeletePath(path);
}

TEST_F(PathWriteTest, NormalizedRectangles) {
  struct Case {
    LONG x1, y1, x2, y2;
    RECTL expected;
  };
  const Case cases[] = {
      {1, 2, 3, 4, {1, 2, 3, 4}},
      {3, 4, 1, 2, {1, 2, 3, 4}},
      {-5, 7, 5, -7, {-5, -7, 5, 7}},
  };
  for (const Case& c : cases) {
    RECTL r{};
    // The corners may come in any order; each axis is sorted by itself, as the third case shows,
    // where only y is swapped.
    PATH_NormalizeRect(&r, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

}  // namespace
