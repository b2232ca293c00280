// The colour steps prepared before each image blit, and the enhancement run
// a blit starts, continues or ends.
#include <gtest/gtest.h>

#include "image_world.h"

namespace {

using image_world::BgrPattern;
using image_world::ImagesOf;
using image_world::TestBitmap;

class ImagePreparationTest : public image_world::ImageWorld {
 protected:
  INT Prepare(DWORD width, DWORD height, DWORD bits, BYTE rop3) {
    BindSettings();
    return CLR_PrepareImageConversion(object, Queue(), pdev->settings, pdev.get(), source.Surface(), width, height,
                                      bits, 2, rop3, 3);
  }
  void QueueOne() { QueuePixels(BgrPattern(4, 2, 7), 4, 2, RECTL{0, 0, 4, 2}, nullptr); }

  TestBitmap source{4, 2, BMF_24BPP, {}};
};

TEST_F(ImagePreparationTest, RunsStartContinueAndEndWithAFlush) {
  ASSERT_NE(object->enhancementHandle, 0u);
  // An image of an earlier run waits.
  QueueOne();
  ASSERT_EQ(Prepare(100, 50, 24, 0xCC), 0);
  EXPECT_NE(object->imageFlags & CLR_IMAGE_FLAG_ENHANCE, 0);
  EXPECT_EQ(object->enhancementMode, 2);
  EXPECT_EQ(ImagesOf(Written()).size(), 1u);
  EXPECT_EQ(Queue()->count, 0u);

  // The same width goes on with the run: its images keep waiting.
  QueueOne();
  ASSERT_EQ(Prepare(100, 70, 24, 0xCC), 0);
  EXPECT_NE(object->imageFlags & CLR_IMAGE_FLAG_ENHANCE, 0);
  EXPECT_TRUE(Written().operators.empty());
  EXPECT_EQ(Queue()->count, 1u);

  // A blit no run takes sends them and ends the run.
  ASSERT_EQ(Prepare(100, 70, 24, 0xB8), 0);
  EXPECT_EQ(object->imageFlags & CLR_IMAGE_FLAG_ENHANCE, 0);
  EXPECT_EQ(ImagesOf(Written()).size(), 1u);
  EXPECT_EQ(Queue()->count, 0u);
}

TEST_F(ImagePreparationTest, BlackAndWhitePrintingAddsGray) {
  ASSERT_EQ(Prepare(10, 10, 8, 0xCC), 0);
  EXPECT_EQ(object->imageFlags & CLR_IMAGE_FLAG_GRAY, 0);
  Set(270, 1);
  ASSERT_EQ(Prepare(10, 10, 8, 0xCC), 0);
  EXPECT_NE(object->imageFlags & CLR_IMAGE_FLAG_GRAY, 0);
  // A gray palette's flag lasts until the next preparation.
  Set(270, 0);
  ASSERT_EQ(Prepare(10, 10, 8, 0xCC), 0);
  EXPECT_EQ(object->imageFlags & CLR_IMAGE_FLAG_GRAY, 0);
}

TEST_F(ImagePreparationTest, AFailedFlushOrMissingArgumentFails) {
  QueueOne();
  fake->SetAnswer("NIE_CreateParam32", static_cast<DWORD>(-1));
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  EXPECT_EQ(Prepare(100, 50, 24, 0xB8), -1);
  EXPECT_EQ(Queue()->count, 0u);
  EXPECT_TRUE(Written().operators.empty());
  BindSettings();
  EXPECT_EQ(CLR_PrepareImageConversion(nullptr, Queue(), pdev->settings, pdev.get(), source.Surface(), 1, 1, 24, 2,
                                       0xCC, 3),
            -1);
  EXPECT_EQ(CLR_PrepareImageConversion(object, nullptr, pdev->settings, pdev.get(), source.Surface(), 1, 1, 24, 2,
                                       0xCC, 3),
            -1);
}

}  // namespace
