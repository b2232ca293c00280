// The clip cache: which clip operators each request writes, given what the
// printer holds, and how the cache lives through failures and page starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pclxl/xl_operators.h"
#include "raster/image_queue.h"
#include "vector/path_write.h"
#include "vector_fixture.h"

namespace {

namespace pt = platform::testing;
using vector_fixture::ClosedFigure;
using Names = std::vector<std::string>;

// A clip path; the clip mode, once written, stays with the printer.
const Names kPathClip = {"NewPath", "SetCursor", "LinePath", "CloseSubPath", "SetClipMode", "SetClipReplace"};
// The sequence for every later path clip, as long as the printer's state is known.
const Names kPathClipAgain = {"NewPath", "SetCursor", "LinePath", "CloseSubPath", "SetClipReplace"};

Names Concat(Names a, const Names& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ClipCacheTest : public vector_fixture::VectorStreamTest {
 protected:
  // The reset comes after the base class has built the record, and starts each test as a new page
  // does.
  void SetUp() override {
    VectorStreamTest::SetUp();
    PATH_ResetClipCache(pdev());
  }

  // A complex clip whose outline is one closed polygon.
  CLIPOBJ* PolygonClip(const std::vector<POINTL>& points) {
    // The rectangle covers a single pixel at the first point, (10, 10) to (11, 11) for the
    // triangle; the shape itself is in the figure.
    RECTL bounds{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
    return pt::BuildPathClip({ClosedFigure(points)}, {bounds});
  }

  const std::vector<POINTL> kTriangle = {{10, 10}, {200, 10}, {100, 150}};
  const std::vector<POINTL> kSquare = {{20, 20}, {300, 20}, {300, 300}, {20, 300}};
};

TEST_F(ClipCacheTest, AComplexClipIsWrittenOnceUntilAnotherReplacesIt) {
  CLIPOBJ* triangle = PolygonClip(kTriangle);
  CLIPOBJ* square = PolygonClip(kSquare);
  // Discards what has been written so far, so that the names taken next belong to the request
  // alone.
  Take();
  ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
  EXPECT_EQ(TakeNames(), Concat({"SetClipToPage"}, kPathClip));
  EXPECT_EQ(pdev()->clipCache.state, PATH_CLIP_PATH);
  ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
  EXPECT_TRUE(TakeNames().empty());
  ASSERT_EQ(PATH_ApplyClip(pdev(), square, nullptr), 1);
  const pclxl::DecodeResult third = TakeDecoded();
  EXPECT_EQ(third.Names().front(), "SetClipToPage");
  EXPECT_EQ(third.All("SetClipReplace").size(), 1u);
  // SetClipToPage and the five operators of a path clip without SetClipMode.
  EXPECT_EQ(third.Names().size(), 6u);
  // The same clip as a queued image's snapshot: nothing to write.
  PATHOBJ* path = CLIPOBJ_ppoGetPath(square);
  StoredClipPath stored{};
  // The path object belongs to the caller and is deleted straight after the snapshot. The snapshot
  // is used later, so it must hold its own copy of the points.
  ASSERT_EQ(PATH_SnapshotClipPath(path, &stored.path, &stored.length, &stored.batchCount), PATH_SNAPSHOT_DONE);
  EngDeletePath(path);
  // One batch header followed directly by the square's four points.
  EXPECT_EQ(stored.length, sizeof(FlatPath) + 4 * sizeof(POINTFIX));
  EXPECT_EQ(stored.batchCount, 1u);
  ASSERT_EQ(PATH_SetClip(pdev(), square, nullptr, &stored), 1);
  EXPECT_TRUE(TakeNames().empty());
  // The snapshot of the triangle, replayed: written from the cache's copy.
  path = CLIPOBJ_ppoGetPath(triangle);
  StoredClipPath other{};
  ASSERT_EQ(PATH_SnapshotClipPath(path, &other.path, &other.length, &other.batchCount), PATH_SNAPSHOT_DONE);
  EngDeletePath(path);
  // The clip object is the square but the snapshot is the triangle, and the snapshot decides the
  // outline. The live triangle in the next request then matches the cache and writes nothing.
  ASSERT_EQ(PATH_SetClip(pdev(), square, nullptr, &other), 1);
  EXPECT_EQ(TakeNames(), Concat({"SetClipToPage"}, kPathClipAgain));
  ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
  EXPECT_TRUE(TakeNames().empty());
  // The blocks of a snapshot are the caller's to free, with GlobalFree.
  GlobalFree(stored.path);
  GlobalFree(other.path);
  EngDeleteClip(triangle);
  EngDeleteClip(square);
}

TEST_F(ClipCacheTest, RectangleClips) {
  CLIPOBJ* wide = pt::BuildRectClip({100, 100, 500, 500});
  CLIPOBJ* inner = pt::BuildRectClip({200, 200, 300, 300});
  CLIPOBJ* beyond = pt::BuildRectClip({150, 150, 600, 400});
  Take();
  struct Step {
    const char* what;
    CLIPOBJ* clip;
    bool withBounds;
    RECTL bounds;
    Names written;
  };
  // The steps depend on their order: each starts from the clip that the one before left in force.
  // For example, (150, 150, 600, 400) needs the page clip first only because the smaller (200,
  // 200, 300, 300) is cached at that point.
  const Step steps[] = {
      {"bounds inside the clip: none needed, page clip restored", wide, true, {120, 120, 130, 130}, {"SetClipToPage"}},
      {"from the page clip: written directly", wide, false, {}, {"SetClipRectangle"}},
      {"the same rectangle: nothing", wide, false, {}, {}},
      {"inside the cached one: no page clip first", inner, false, {}, {"SetClipRectangle"}},
      {"beyond the cached one: page clip first", beyond, false, {}, {"SetClipToPage", "SetClipRectangle"}},
      {"bounds inside again: page clip back", beyond, true, {150, 150, 600, 400}, {"SetClipToPage"}},
      {"trivial with the page clip in force: nothing", nullptr, false, {}, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(PATH_ApplyClip(pdev(), s.clip, s.withBounds ? &s.bounds : nullptr), 1);
    EXPECT_EQ(TakeNames(), s.written);
  }
  // The loop ended with the page clip in force, so the inner rectangle is really written again and
  // its attributes can be read.
  ASSERT_EQ(PATH_ApplyClip(pdev(), inner, nullptr), 1);
  const pclxl::DecodeResult r = TakeDecoded();
  const pclxl::Operator* rect = r.First("SetClipRectangle");
  ASSERT_NE(rect, nullptr);
  const pclxl::Value& box = rect->At("BoundingBox");
  // The box is left, top, right, bottom; elements 0 and 3 are the left edge 200 and the bottom
  // edge 300.
  EXPECT_EQ(box.Integer(0), 200);
  EXPECT_EQ(box.Integer(3), 300);
  EXPECT_EQ(rect->At("ClipRegion").Integer(), 0);
  EngDeleteClip(wide);
  EngDeleteClip(inner);
  EngDeleteClip(beyond);
}

TEST_F(ClipCacheTest, APageStartRestoresThePageClipOnlyWhenThePrinterMayHoldAnother) {
  // Fresh state: the graphics-state cache does not know the printer's clip.
  ASSERT_EQ(PATH_ApplyClip(pdev(), nullptr, nullptr), 1);
  EXPECT_EQ(TakeNames(), Names{"SetClipToPage"});
  // The page clip is known to be in force: a new page start writes nothing.
  PATH_ResetClipCache(pdev());
  ASSERT_EQ(PATH_ApplyClip(pdev(), nullptr, nullptr), 1);
  EXPECT_TRUE(TakeNames().empty());
  CLIPOBJ* rect = pt::BuildRectClip({10, 10, 50, 50});
  ASSERT_EQ(PATH_ApplyClip(pdev(), rect, nullptr), 1);
  Take();
  PATH_ResetClipCache(pdev());
  // The reset drops the rectangle but keeps the knowledge that the printer may still hold a clip,
  // so the next trivial request has to restore the page clip.
  EXPECT_EQ(pdev()->clipCache.state, PATH_CLIP_PAGE_STARTED);
  ASSERT_EQ(PATH_ApplyClip(pdev(), nullptr, nullptr), 1);
  EXPECT_EQ(TakeNames(), Names{"SetClipToPage"});
  // A reset forgets the rectangle: the same one is written again.
  ASSERT_EQ(PATH_ApplyClip(pdev(), rect, nullptr), 1);
  EXPECT_EQ(TakeNames(), Names{"SetClipRectangle"});
  EngDeleteClip(rect);
}

TEST_F(ClipCacheTest, WithoutMemoryForTheCopyTheClipIsWrittenFromItsSourceEveryTime) {
  CLIPOBJ* triangle = PolygonClip(kTriangle);
  Take();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The first heap allocation of the request is the cache's copy of the path. Its loss is no
    // error: the clip is still written, but with nothing to compare against, the second round
    // writes it again.
    pt::FailNthCall("HeapAlloc", 1);
    ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
    pt::ClearFailures();
    EXPECT_EQ(TakeNames(), Concat({"SetClipToPage"}, round == 0 ? kPathClip : kPathClipAgain));
    EXPECT_EQ(pdev()->clipCache.path, nullptr);
  }
  // With memory again it is kept, and the next request writes nothing.
  ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
  EXPECT_EQ(TakeNames(), Concat({"SetClipToPage"}, kPathClipAgain));
  // The comparison's temporary block missing: the copy is dropped and the clip written.
  pt::FailNthCall("GlobalAlloc", 1);
  ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
  pt::ClearFailures();
  EXPECT_EQ(TakeNames(), Concat({"SetClipToPage"}, kPathClipAgain));
  ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
  EXPECT_EQ(TakeNames(), Concat({"SetClipToPage"}, kPathClipAgain));
  ASSERT_EQ(PATH_ApplyClip(pdev(), triangle, nullptr), 1);
  EXPECT_TRUE(TakeNames().empty());
  // A snapshot without memory.
  PATHOBJ* path = CLIPOBJ_ppoGetPath(triangle);
  StoredClipPath stored{};
  pt::FailNthCall("GlobalAlloc", 1);
  // Lack of memory has its own result code, and the path stays null, so there is nothing to free.
  EXPECT_EQ(PATH_SnapshotClipPath(path, &stored.path, &stored.length, &stored.batchCount), PATH_SNAPSHOT_NO_MEMORY);
  pt::ClearFailures();
  EXPECT_EQ(stored.path, nullptr);
  EngDeletePath(path);
  EngDeleteClip(triangle);
}

// Breaks the write at every third byte position. After each failure the cache must name the page
// clip, the last one written in full; if it named the new clip, the retry would write nothing.
TEST_F(ClipCacheTest, AFailedWriteLeavesTheEarlierClipAndTheNextRequestWritesAgain) {
  CLIPOBJ* triangle = PolygonClip(kTriangle);
  CLIPOBJ* rect = pt::BuildRectClip({10, 10, 50, 50});
  struct Case {
    const char* what;
    CLIPOBJ* clip;
  };
  for (const Case& c : {Case{"path", triangle}, Case{"rectangle", rect}}) {
    SCOPED_TRACE(c.what);
    // Its length on a working sink.
    PATH_ResetClipCache(pdev());
    XL_MarkStateUnknown(pdev());
    // The clip mode is not checked when written: keep it out of the bytes.
    ASSERT_EQ(XL_SetClipMode(pdev(), 1), 0);
    ASSERT_EQ(PATH_ApplyClip(pdev(), nullptr, nullptr), 1);
    Take();
    ASSERT_EQ(PATH_ApplyClip(pdev(), c.clip, nullptr), 1);
    // The length is measured from the same starting state that the loop below sets up each time,
    // otherwise the offsets would not match the bytes of the failing request.
    const std::size_t length = Take().size();
    for (std::size_t n = 0; n < length; n += 3) {
      SCOPED_TRACE(n);
      PATH_ResetClipCache(pdev());
      XL_MarkStateUnknown(pdev());
      ASSERT_EQ(XL_SetClipMode(pdev(), 1), 0);
      ASSERT_EQ(PATH_ApplyClip(pdev(), nullptr, nullptr), 1);
      // Empties the channel first, so that the filler alone determines how much is waiting when
      // the clip is written.
      ASSERT_EQ(OUT_Flush(channel_), 0);
      Take();
      // The filler brings the total to 2048 after n bytes of the clip: for n = 3 it is 2045 bytes.
      // The cap then leaves room for the filler but for none of the clip.
      const Bytes filler(2048 - n, 0x20);
      ASSERT_EQ(OUT_Write(channel_, static_cast<DWORD>(filler.size()), filler.data()),
                static_cast<INT>(filler.size()));
      pt::SetFreeSpaceCap(filler.size());
      EXPECT_EQ(PATH_ApplyClip(pdev(), c.clip, nullptr), 0);
      pt::ClearFreeSpaceCap();
      EXPECT_EQ(pdev()->clipCache.state, PATH_CLIP_PAGE);
      Take();
      ASSERT_EQ(PATH_ApplyClip(pdev(), c.clip, nullptr), 1);
      EXPECT_FALSE(TakeNames().empty());
    }
  }
  EngDeleteClip(triangle);
  EngDeleteClip(rect);
}

TEST_F(ClipCacheTest, OtherComplexitiesAndBrokenSnapshotsFail) {
  CLIPOBJ* rect = pt::BuildRectClip({10, 10, 50, 50});
  // 2 is none of the GDI values for trivial, rectangular and complex clips, which are 0, 1 and 3.
  rect->iDComplexity = 2;
  EXPECT_EQ(PATH_ApplyClip(pdev(), rect, nullptr), 0);
  rect->iDComplexity = DC_COMPLEX;
  // The batch announces four points, but the stored length covers the header alone, so the replay
  // must fail instead of reading beyond the block.
  FlatPath broken[1] = {{PD_BEGINSUBPATH, 4, nullptr}};
  const StoredClipPath stored{broken, sizeof broken, 1};
  EXPECT_EQ(PATH_SetClip(pdev(), rect, nullptr, &stored), 0);
  // The clip is made valid again, so the null record is the only reason left for the last call to
  // fail.
  rect->iDComplexity = DC_RECT;
  EXPECT_EQ(PATH_SetClip(nullptr, rect, nullptr, nullptr), 0);
  EngDeleteClip(rect);
}

}  // namespace
