// The pending-image queue: images queued with their clips and flushed in
// order through the enhancement run, turned on rotated pages, and dropped
// unwritten when the run fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image_world.h"
#include "vector/paths.h"

namespace {

using image_world::BgrPattern;
using image_world::ImagesOf;
using image_world::Pixels;
using image_world::RedFirst;
using image_world::SentImage;
using Names = std::vector<std::string>;
namespace pt = platform::testing;

// Queues images, flushes them and checks the decoded page output. The fixture owns the clips its
// tests build and deletes them only in TearDown, so a clip outlives any queued image that was
// given it.
class ImageQueueFlushTest : public image_world::ImageWorld {
 protected:
  void SetUp() override {
    ImageWorld::SetUp();
    // Enhancement stays off unless a test sets the flag, so image bytes come out uncorrected and
    // only change to red-first order.
    object->imageFlags = 0;
  }

  void TearDown() override {
    for (CLIPOBJ* clip : clips) EngDeleteClip(clip);
    ImageWorld::TearDown();
  }

  // Hands the clip over to the fixture and returns the same pointer, so a clip can be built and
  // kept in one expression. Callers must not delete it themselves.
  CLIPOBJ* Keep(CLIPOBJ* clip) {
    clips.push_back(clip);
    return clip;
  }

  // The operator names before each BeginImage, from the previous EndImage.
  static std::vector<Names> Preludes(const pclxl::DecodeResult& decoded) {
    // Starts with one open list, and each BeginImage closes the current list and opens the next.
    // SetCursor, BeginImage, ReadImage, EndImage, SetPageRotation gives first {SetCursor} and
    // {SetPageRotation}.
    std::vector<Names> preludes(1);
    for (std::string_view name : decoded.Names()) {
      if (name == "BeginImage") {
        preludes.emplace_back();
      } else if (name != "ReadImage" && name != "EndImage") {
        preludes.back().emplace_back(name);
      }
    }
    // The last list holds what follows the final image, or everything if there was no image.
    // Dropping it leaves exactly one list for each BeginImage.
    preludes.pop_back();
    return preludes;
  }

  std::vector<CLIPOBJ*> clips;
};

TEST_F(ImageQueueFlushTest, AnEmptyQueueWritesNothing) {
  EXPECT_EQ(RAS_FlushImageQueue(pdev.get(), 1), 0);
  EXPECT_TRUE(Written().operators.empty());
  EXPECT_TRUE(fake->TakeCalls().empty());
}

TEST_F(ImageQueueFlushTest, ImagesGoOutInOrderEachUnderItsOwnClip) {
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  object->enhancementMode = 2;
  // The first image spans x 40 to 60 and overhangs this clip by 10. The other two end at 130 and
  // 126, past the right clip's edge at 120.
  CLIPOBJ* left = Keep(pt::BuildRectClip(RECTL{0, 0, 50, 50}));
  CLIPOBJ* right = Keep(pt::BuildRectClip(RECTL{60, 0, 120, 50}));
  const Pixels a = BgrPattern(4, 3, 1);
  const Pixels b = BgrPattern(5, 2, 40);
  const Pixels c = BgrPattern(3, 3, 90);
  // Each rectangle reaches past its clip, so the clip must be written.
  QueuePixels(a, 4, 3, RECTL{40, 10, 60, 16}, left);
  QueuePixels(b, 5, 2, RECTL{100, 10, 130, 14}, right);
  QueuePixels(c, 3, 3, RECTL{110, 20, 126, 26}, right);
  ASSERT_EQ(Queue()->count, 3u);
  // Queueing alone must write nothing; the output appears only with the flush.
  EXPECT_TRUE(Written().operators.empty());

  ASSERT_EQ(RAS_FlushImageQueue(pdev.get(), 1), 0);
  EXPECT_EQ(Queue()->count, 0u);
  EXPECT_EQ(Queue()->first, nullptr);
  const pclxl::DecodeResult decoded = Written();
  const std::vector<SentImage> images = ImagesOf(decoded);
  ASSERT_EQ(images.size(), 3u);
  // The expected bytes: the fake library's correction on each component, then the swap from
  // blue-first to red-first. The correction treats each byte alike, so the order of the two steps
  // does not matter.
  auto enhanced = [](Pixels p) {
    for (BYTE& v : p) v = testsupport::FakeEnhancementLibrary::Corrected(v);
    return RedFirst(p);
  };
  EXPECT_EQ(images[0].rows, enhanced(a));
  EXPECT_EQ(images[1].rows, enhanced(b));
  EXPECT_EQ(images[2].rows, enhanced(c));
  EXPECT_EQ(images[1].width, 5);
  // The destination size comes from the rectangle, not from the 5 x 2 source: 130 - 100 = 30 wide
  // and 14 - 10 = 4 high.
  EXPECT_EQ(images[1].destWidth, 30);
  EXPECT_EQ(images[1].destHeight, 4);

  // Each image its rectangle; the third shares the second's, so no clip.
  const std::vector<Names> preludes = Preludes(decoded);
  ASSERT_EQ(preludes.size(), 3u);
  auto clipsIn = [](const Names& names) {
    // rfind with position 0 matches only at the start, so this counts every operator whose name
    // begins with SetClip, not just SetClipRectangle.
    return std::count_if(names.begin(), names.end(),
                         [](const std::string& n) { return n.rfind("SetClip", 0) == 0; });
  };
  EXPECT_GT(clipsIn(preludes[0]), 0);
  EXPECT_GT(clipsIn(preludes[1]), 0);
  EXPECT_EQ(clipsIn(preludes[2]), 0) << testing::PrintToString(preludes[2]);
  const std::vector<const pclxl::Operator*> rectangles = decoded.All("SetClipRectangle");
  ASSERT_EQ(rectangles.size(), 2u);
  EXPECT_EQ(rectangles[1]->At("BoundingBox").Integer(0), 60);
  // The second cursor belongs to the second image and must be the top left corner of its
  // rectangle, (100, 10).
  const pclxl::Operator* cursor = decoded.All("SetCursor").at(1);
  EXPECT_EQ(cursor->At("Point").Integer(0), 100);
  EXPECT_EQ(cursor->At("Point").Integer(1), 10);
  EXPECT_EQ(decoded.First("SetROP")->At("ROP3").Integer(), 0xCC);
}

// A drawing call after a queued image sends the image first.
TEST_F(ImageQueueFlushTest, APathAfterAQueuedImageFollowsIt) {
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  object->enhancementMode = 2;
  pdev->jobState.jobFlags |= RJOB_FLAG_LOGICAL_PAGE;
  pdev->documentFlags |= PDEV_DOC_STARTED;
  QueuePixels(BgrPattern(4, 3, 1), 4, 3, RECTL{40, 10, 60, 16}, nullptr);
  ASSERT_EQ(Queue()->count, 1u);
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
  PATHOBJ* path = pt::BuildPolygonPath({{10, 10}, {10, 60}, {110, 60}, {110, 10}});
  pt::BrushSpec black;
  black.solidColor = 0;
  BRUSHOBJ* brush = pt::BuildBrush(black);
  // The mix carries R2_COPYPEN in both its low and its next byte, for foreground and background
  // alike.
  ASSERT_TRUE(PATH_FillPath(&surface, path, nullptr, brush, nullptr, R2_COPYPEN | (R2_COPYPEN << 8),
                            FP_ALTERNATEMODE));
  pt::DeleteBrush(brush);
  EngDeletePath(path);
  EXPECT_EQ(Queue()->count, 0u);
  const Names names = NamesOf(Written());
  const auto image = std::find(names.begin(), names.end(), "EndImage");
  const auto paint = std::find(names.begin(), names.end(), "PaintPath");
  ASSERT_NE(image, names.end());
  ASSERT_NE(paint, names.end());
  // Compared with NewPath and not only PaintPath: the image has to be finished before the path is
  // even begun, as both share one operator stream.
  EXPECT_LT(image, std::find(names.begin(), names.end(), "NewPath"));
}

TEST_F(ImageQueueFlushTest, AComplexClipIsKeptWhenThePageClipChanges) {
  pt::PathBatch triangle;
  triangle.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
  triangle.points = {POINTFIX{0, 0}, POINTFIX{pt::ToFix(40), 0}, POINTFIX{0, pt::ToFix(40)}};
  CLIPOBJ* complex = Keep(pt::BuildPathClip({triangle}, {RECTL{0, 0, 40, 40}}));
  // The image lies wholly inside the triangle, since its far corner gives 7 + 7 = 14, under the 40
  // of the sloping side. The path clip is expected in the output all the same.
  QueuePixels(BgrPattern(2, 2, 3), 2, 2, RECTL{5, 5, 7, 7}, complex);
  // Drawing since then put another clip in force.
  CLIPOBJ* other = Keep(pt::BuildRectClip(RECTL{100, 100, 200, 200}));
  ASSERT_EQ(PATH_ApplyClip(pdev.get(), other, nullptr), 1);
  // Reads off the operators of the other clip, so that the list checked below holds only what the
  // flush wrote.
  Written();

  ASSERT_EQ(RAS_FlushImageQueue(pdev.get(), 1), 0);
  const pclxl::DecodeResult decoded = Written();
  const std::vector<Names> preludes = Preludes(decoded);
  ASSERT_EQ(preludes.size(), 1u);
  const Names& names = preludes[0];
  EXPECT_NE(std::find(names.begin(), names.end(), "NewPath"), names.end()) << testing::PrintToString(names);
  EXPECT_NE(std::find(names.begin(), names.end(), "SetClipReplace"), names.end());
  EXPECT_EQ(pdev->clipCache.state, PATH_CLIP_PATH);
}

TEST_F(ImageQueueFlushTest, AFailingEnhancementLibraryDropsTheQueueUnwritten) {
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  object->enhancementMode = 2;
  // Each library call is made to fail in turn. Two images wait each time, so the checks show that
  // the whole queue is dropped and not just the image that failed.
  for (const char* failing : {"NIE_CreateParam_Begin32", "NIE_CreateParam32", "NIE_ColorConvert32"}) {
    SCOPED_TRACE(failing);
    const std::size_t handles = pt::LiveHandleCount();
    CLIPOBJ* clip = Keep(pt::BuildRectClip(RECTL{0, 0, 50, 50}));
    QueuePixels(BgrPattern(4, 3, 1), 4, 3, RECTL{10, 10, 18, 16}, clip);
    QueuePixels(BgrPattern(4, 3, 9), 4, 3, RECTL{10, 20, 18, 26}, clip);
    fake->SetAnswer(failing, static_cast<DWORD>(-1));
    EXPECT_EQ(RAS_FlushImageQueue(pdev.get(), 1), -1);
    EXPECT_EQ(Queue()->count, 0u);
    EXPECT_EQ(Queue()->first, nullptr);
    EXPECT_TRUE(Written().operators.empty());
    EXPECT_EQ(pt::LiveHandleCount(), handles);
    // Restores the answer so that the next pass has a single failing call.
    fake->SetAnswer(failing, 0);
  }
}

TEST_F(ImageQueueFlushTest, LargeImagesTurnOnRotatedPages) {
  pdev->jobState.paperMismatch = 1;
  // The cases sit on both sides of the limit: 100 x 65 turns, while a side of 64 or less, whether
  // height or width, keeps the image upright.
  struct Case {
    WORD width;
    WORD height;
    bool turned;
  } cases[] = {{100, 65, true}, {100, 64, false}, {64, 100, false}, {100, 50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // Makes each case independent of the state the previous one left known, so the cursor is
    // written again even though the destination's corner is the same.
    XL_MarkStateUnknown(pdev.get());
    const Pixels pixels = BgrPattern(c.width, c.height, 5);
    // Twice the source size, so that a mix-up between source and destination sizes shows in the
    // checks.
    const RECTL dest{30, 40, 30 + 2 * c.width, 40 + 2 * c.height};
    QueuePixels(pixels, c.width, c.height, dest, nullptr);
    ASSERT_EQ(RAS_FlushImageQueue(pdev.get(), 1), 0);
    const pclxl::DecodeResult decoded = Written();
    const std::vector<SentImage> images = ImagesOf(decoded);
    ASSERT_EQ(images.size(), 1u);
    const std::vector<const pclxl::Operator*> rotations = decoded.All("SetPageRotation");
    const pclxl::Operator* cursor = decoded.First("SetCursor");
    ASSERT_NE(cursor, nullptr);
    if (!c.turned) {
      EXPECT_TRUE(rotations.empty());
      EXPECT_EQ(images[0].rows, RedFirst(pixels));
      EXPECT_EQ(cursor->At("Point").Integer(0), 30);
      continue;
    }
    ASSERT_EQ(rotations.size(), 2u);
    // 90 and 270 add up to a full turn, so the page is back in its first orientation for whatever
    // is drawn next.
    EXPECT_EQ(rotations[0]->At("PageAngle").Integer(), 90);
    EXPECT_EQ(rotations[1]->At("PageAngle").Integer(), 270);
    const Names names = NamesOf(decoded);
    EXPECT_EQ(names.back(), "SetPageRotation");
    EXPECT_EQ(names[names.size() - 2], "EndImage");
    // On the turned page a point (x, y) becomes (-y, x). The lower left corner of the rectangle
    // turns into the upper left one, so for a height of 65 the point (30, 170) becomes (-170, 30).
    EXPECT_EQ(cursor->At("Point").Integer(0), -(40 + 2 * c.height));
    EXPECT_EQ(cursor->At("Point").Integer(1), 30);
    EXPECT_EQ(images[0].width, c.height);
    EXPECT_EQ(images[0].height, c.width);
    EXPECT_EQ(images[0].destWidth, 2 * c.height);
    EXPECT_EQ(images[0].destHeight, 2 * c.width);
    // Source (x, y) lands in row x, column height - 1 - y.
    const Pixels source = RedFirst(pixels);
    Pixels expected(source.size());
    for (std::size_t y = 0; y < c.height; ++y) {
      for (std::size_t x = 0; x < c.width; ++x) {
        // For 100 x 65, source pixel (0, 0) goes to row 0, column 64, byte offset 192, and the
        // bottom left pixel (0, 64) goes to offset 0. Rows are packed without padding.
        std::memcpy(&expected[(x * c.height + (c.height - 1 - y)) * 3], &source[(y * c.width + x) * 3], 3);
      }
    }
    EXPECT_EQ(images[0].rows, expected);
  }
}

// Uses the 100 x 65 size that does turn when the rotate buffer exists. Without the buffer the
// flush still succeeds, and not even the first rotation may be written, or the page would stay
// turned.
TEST_F(ImageQueueFlushTest, ARefusedRotationWritesTheImageUnturned) {
  pdev->jobState.paperMismatch = 1;
  RAS_FreeRotateBuffer(pdev->rotateBuffer);
  // The buffer has just been freed, so the pointer must not stay behind for the flush to use.
  pdev->rotateBuffer = nullptr;
  const Pixels pixels = BgrPattern(100, 65, 5);
  QueuePixels(pixels, 100, 65, RECTL{0, 0, 100, 65}, nullptr);
  ASSERT_EQ(RAS_FlushImageQueue(pdev.get(), 1), 0);
  const pclxl::DecodeResult decoded = Written();
  EXPECT_TRUE(decoded.All("SetPageRotation").empty());
  const std::vector<SentImage> images = ImagesOf(decoded);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rows, RedFirst(pixels));
}

TEST_F(ImageQueueFlushTest, RowModeSendsQueuedImagesAsDeltaRows) {
  tempFile.compressionMode = OUT_COMPRESS_ROWS;
  // With all bytes equal, the red-first swap changes nothing, so the decoded rows can be compared
  // with the input directly.
  Pixels smooth(60 * 20 * 3, 0x80);
  QueuePixels(smooth, 60, 20, RECTL{0, 0, 60, 20}, nullptr);
  ASSERT_EQ(RAS_FlushImageQueue(pdev.get(), 1), 0);
  const std::vector<SentImage> images = ImagesOf(Written());
  ASSERT_EQ(images.size(), 1u);
  // 3 is the delta row compression mode of PCL XL, and it must be the only mode the image uses.
  EXPECT_EQ(images[0].modes, (std::vector<std::int64_t>{3}));
  EXPECT_EQ(images[0].rows, smooth);
}

}  // namespace
