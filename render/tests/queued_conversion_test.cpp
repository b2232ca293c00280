// Queued images of an enhancement run converted in two passes, with the fake
// enhancement library, and the queue's list operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color_world.h"
#include "fake_nie.h"
#include "raster/image_queue.h"

namespace {

using color_world::ColorWorld;
using testsupport::FakeEnhancementLibrary;
using Pixels = std::vector<BYTE>;
using Names = std::vector<std::string>;
namespace pt = platform::testing;

// Runs CLR_ConvertQueuedImages over images held in an ImageQueue and compares the stored pixels
// and the library calls with what is expected. The first pass lets the enhancement library analyse
// the images between a begin and an end call; the second corrects them and applies the colour
// matrix, in place. SetUp creates the colour object with both steps switched on, and tests steer
// the run through its imageFlags and the fake library's answers. Queue gives the pixel memory to
// the queue, Stored reads it back, and Matrix and Enhanced compute the expected bytes.
class QueuedImagesTest : public ColorWorld {
 protected:
  void SetUp() override {
    ColorWorld::SetUp();
    UsePrinter(u"nie");
    fake = std::make_unique<FakeEnhancementLibrary>(u"zqnie.dll");
    SetMany({{291, 2}, {1314, 0}, {273, 4}, {274, 20}, {282, 10}});
    ASSERT_EQ(Create(), 0);
    ASSERT_NE(object->enhancementHandle, 0u);
    ASSERT_NE(object->imageMatrix, nullptr);
    object->enhancementMode = 2;
    object->imageFlags = CLR_IMAGE_FLAG_ENHANCE | CLR_IMAGE_FLAG_MATRIX;
    // Creating the object already calls the library; those calls are dropped so that the tests see
    // only the conversion's.
    fake->TakeCalls();
    // Taken before the queue exists, so a live but empty queue counts as one block more.
    queueBlocks = pt::LiveHeapBlockCount();
    ASSERT_EQ(RAS_CreateImageQueue(&queue), 0);
  }

  void TearDown() override {
    // A test may have destroyed the queue already; destroying sets the pointer to null, so this
    // call then gets a null queue. The object goes before the fake library whose handle it holds.
    RAS_DestroyImageQueue(&queue);
    CLR_DestroyColorObject(&object);
    fake.reset();
    ColorWorld::TearDown();
  }

  // Queues an image of `width` x `height` pixels whose bytes count up from `seed`.
  Pixels Queue(WORD width, WORD height, BYTE seed) {
    Pixels pixels(static_cast<std::size_t>(width) * height * 3);
    // The values wrap at 256, which keeps neighbouring bytes different.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = BYTE(seed + i * 7);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, pixels.size());
    EXPECT_NE(memory, nullptr);
    auto* locked = static_cast<BYTE*>(GlobalLock(memory));
    std::memcpy(locked, pixels.data(), pixels.size());
    ImageQueueEntry* entry = RAS_AppendImageEntry(queue);
    EXPECT_NE(entry, nullptr);
    ImageDescription image{};
    image.width = width;
    image.height = height;
    image.format = RAS_FORMAT_RGB;
    image.totalBytes = static_cast<DWORD>(pixels.size());
    EXPECT_EQ(RAS_SetEntryImage(entry, &image), 0);
    // The entry takes the block over while it is still locked; from here on the queue frees it.
    EXPECT_EQ(RAS_AttachEntryPixels(entry, locked, memory), 0);
    return pixels;
  }

  // Walks from the oldest entry without checking for the end, so `index` must be below the queue's
  // count. The result is a copy and stays valid when the entry is converted again.
  Pixels Stored(int index) {
    ImageQueueEntry* entry = queue->first;
    for (int i = 0; i < index; ++i) entry = entry->next;
    BYTE* pixels = nullptr;
    HGLOBAL handle = nullptr;
    EXPECT_EQ(RAS_LockEntryPixels(entry, &pixels, &handle), 0);
    return Pixels(pixels, pixels + static_cast<std::size_t>(entry->image.width) * entry->image.height * 3);
  }

  Pixels Matrix(Pixels p) {
    // Uses the same matrix routine as the conversion, so the tests prove which images get the
    // matrix and in what order, not its arithmetic.
    ICM_ApplyAdjustMatrix(object->imageMatrix, p.data(), p.data(), static_cast<DWORD>(p.size() / 3));
    return p;
  }

  static Pixels Enhanced(Pixels p) {
    for (BYTE& b : p) b = FakeEnhancementLibrary::Corrected(b);
    return p;
  }

  std::unique_ptr<FakeEnhancementLibrary> fake;
  ImageQueue* queue = nullptr;
  std::size_t queueBlocks = 0;
};

TEST_F(QueuedImagesTest, TwoImagesGoThroughBothPasses) {
  const Pixels a = Queue(4, 3, 1);
  const Pixels b = Queue(5, 2, 90);
  ASSERT_EQ(CLR_ConvertQueuedImages(object, queue, 1), 0);
  const std::vector<testsupport::NieCall> calls = fake->TakeCalls();
  Names names;
  for (const auto& call : calls) names.push_back(call.function);
  // Both images are analysed before the first is corrected, and one delete closes the run.
  EXPECT_EQ(names, (Names{"NIE_CreateParam_Begin32", "NIE_CreateParam32", "NIE_CreateParam32", "NIE_CreateParam_End32",
                          "NIE_ColorConvert32", "NIE_ColorConvert32", "NIE_DeleteParam32"}));
  EXPECT_EQ(calls[0].arguments, (std::vector<std::uintptr_t>{FakeEnhancementLibrary::kHandle, 2}));
  // Arguments 2 and 3 are the width and height of the image, 4 x 3 and then 5 pixels wide, which
  // shows the queue is read from its oldest entry.
  EXPECT_EQ(calls[1].arguments[2], 4u);
  EXPECT_EQ(calls[1].arguments[3], 3u);
  EXPECT_EQ(calls[2].arguments[2], 5u);
  // Correction comes before the matrix; the two steps do not commute in general, so the order
  // counts.
  EXPECT_EQ(Stored(0), Matrix(Enhanced(a)));
  EXPECT_EQ(Stored(1), Matrix(Enhanced(b)));
  EXPECT_EQ(queue->count, 2u);
}

TEST_F(QueuedImagesTest, ALibraryDecliningTheRunLeavesTheMatrixOnly) {
  const Pixels a = Queue(4, 3, 1);
  const Pixels b = Queue(2, 2, 50);
  // An answer of 1 declines the run and is no error, unlike -1: the conversion still returns 0,
  // skips the correction and deletes the analysis.
  fake->SetAnswer("NIE_CreateParam_End32", 1);
  ASSERT_EQ(CLR_ConvertQueuedImages(object, queue, 1), 0);
  EXPECT_EQ(fake->TakeNames(), (Names{"NIE_CreateParam_Begin32", "NIE_CreateParam32", "NIE_CreateParam32",
                                      "NIE_CreateParam_End32", "NIE_DeleteParam32"}));
  EXPECT_EQ(Stored(0), Matrix(a));
  EXPECT_EQ(Stored(1), Matrix(b));
}

// Library failures give -6 and failed allocations -2. The analysis is deleted after every failure
// except one of the begin call, which leaves nothing to delete.
TEST_F(QueuedImagesTest, FailuresStopAndStillDeleteTheAnalysis) {
  struct Case {
    const char* name;
    const char* failing;  // a library function answering -1, or null
    unsigned failAlloc;   // the n-th GlobalAlloc fails, or 0
    INT result;
    Names names;
  };
  const Case cases[] = {
      {"analysis of a band", "NIE_CreateParam32", 0, -6,
       {"NIE_CreateParam_Begin32", "NIE_CreateParam32", "NIE_DeleteParam32"}},
      {"end of the analysis", "NIE_CreateParam_End32", 0, -6,
       {"NIE_CreateParam_Begin32", "NIE_CreateParam32", "NIE_CreateParam32", "NIE_CreateParam_End32",
        "NIE_DeleteParam32"}},
      {"correction", "NIE_ColorConvert32", 0, -6,
       {"NIE_CreateParam_Begin32", "NIE_CreateParam32", "NIE_CreateParam32", "NIE_CreateParam_End32",
        "NIE_ColorConvert32", "NIE_DeleteParam32"}},
      {"begin", "NIE_CreateParam_Begin32", 0, -6, {"NIE_CreateParam_Begin32"}},
      {"first work buffer", nullptr, 1, -2, {"NIE_CreateParam_Begin32", "NIE_DeleteParam32"}},
      {"second pass work buffer", nullptr, 3, -2,
       {"NIE_CreateParam_Begin32", "NIE_CreateParam32", "NIE_CreateParam32", "NIE_CreateParam_End32",
        "NIE_DeleteParam32"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed conversion leaves its images queued, so each case starts by dropping those of the
    // case before.
    RAS_DropImageQueue(queue);
    Queue(4, 3, 1);
    Queue(2, 2, 50);
    // Answers stay set in the fake until changed, so all four go back to success before one is
    // made to fail.
    fake->SetAnswer("NIE_CreateParam32", 0);
    fake->SetAnswer("NIE_CreateParam_End32", 0);
    fake->SetAnswer("NIE_ColorConvert32", 0);
    fake->SetAnswer("NIE_CreateParam_Begin32", 0);
    if (c.failing != nullptr) fake->SetAnswer(c.failing, DWORD(-1));
    // Armed after the images are queued, because Queue calls GlobalAlloc itself and would use up
    // the count.
    if (c.failAlloc != 0) pt::FailNthCall("GlobalAlloc", c.failAlloc);
    object->imageFlags = CLR_IMAGE_FLAG_ENHANCE | CLR_IMAGE_FLAG_MATRIX;
    EXPECT_EQ(CLR_ConvertQueuedImages(object, queue, 1), c.result);
    pt::ClearFailures();
    EXPECT_EQ(fake->TakeNames(), c.names);
  }
  // The owner drops the queue: nothing is left of its images.
  EXPECT_EQ(RAS_DropImageQueue(queue), 0);
  EXPECT_EQ(queue->count, 0u);
  EXPECT_EQ(pt::LiveHeapBlockCount(), queueBlocks + 1);  // the queue itself
  RAS_DestroyImageQueue(&queue);
  EXPECT_EQ(pt::LiveHeapBlockCount(), queueBlocks);
}

TEST_F(QueuedImagesTest, WithoutTheRunOnlyTheMatrixAndNoFlagTouchesNothing) {
  const Pixels a = Queue(3, 3, 5);
  // Keep 0 ends the run first.
  ASSERT_EQ(CLR_ConvertQueuedImages(object, queue, 0), 0);
  EXPECT_TRUE(fake->TakeCalls().empty());
  // Ending the run clears the enhancement flag in the object itself; the matrix flag stays.
  EXPECT_EQ(object->imageFlags, CLR_IMAGE_FLAG_MATRIX);
  EXPECT_EQ(Stored(0), Matrix(a));
  object->imageFlags = 0;
  // These bytes already went through the matrix once; a second pass over them would show as a
  // change.
  const Pixels before = Stored(0);
  ASSERT_EQ(CLR_ConvertQueuedImages(object, queue, 1), 0);
  EXPECT_EQ(Stored(0), before);
  // An empty queue and missing arguments.
  RAS_DropImageQueue(queue);
  // With enhancement on but no image queued, the library is not even asked to begin.
  object->imageFlags = CLR_IMAGE_FLAG_ENHANCE;
  EXPECT_EQ(CLR_ConvertQueuedImages(object, queue, 1), 0);
  EXPECT_TRUE(fake->TakeCalls().empty());
  EXPECT_EQ(CLR_ConvertQueuedImages(nullptr, queue, 1), -1);
  EXPECT_EQ(CLR_ConvertQueuedImages(object, nullptr, 1), -1);
}

TEST(ImageQueueList, EntriesComeOffTheEndsOnly) {
  ImageQueue* queue = nullptr;
  ASSERT_EQ(RAS_CreateImageQueue(&queue), 0);
  // Counted with the queue already created, so only entries and what they own make a difference
  // later.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  ImageQueueEntry* entry = nullptr;
  // 1 means there is no such entry, while -1 is kept for bad arguments. A second argument of 1
  // asks for the oldest entry and 0 for the newest.
  EXPECT_EQ(RAS_PeekImageEntry(queue, 1, &entry), 1);
  ImageQueueEntry* e[3];
  for (auto*& x : e) {
    x = RAS_AppendImageEntry(queue);
    ASSERT_NE(x, nullptr);
  }
  EXPECT_EQ(queue->count, 3u);
  EXPECT_EQ(RAS_PeekImageEntry(queue, 1, &entry), 0);
  EXPECT_EQ(entry, e[0]);
  EXPECT_EQ(RAS_PeekImageEntry(queue, 0, &entry), 0);
  EXPECT_EQ(entry, e[2]);
  ImageQueueEntry* next = nullptr;
  EXPECT_EQ(RAS_NextImageEntry(queue, e[0], &next), 0);
  EXPECT_EQ(next, e[1]);
  EXPECT_EQ(RAS_NextImageEntry(queue, e[2], &next), 1);
  // The middle entry is refused and the list stays as it was.
  EXPECT_EQ(RAS_RemoveImageEntry(queue, e[1], TRUE, TRUE), -1);
  // A clip path and pixels of the middle entry are freed with it later.
  ImageClipSnapshot clip{};
  clip.destination = RECTL{1, 2, 3, 4};
  clip.clip.complexity = 3;
  clip.path.path = static_cast<FlatPath*>(GlobalAlloc(GPTR, 32));
  clip.path.length = 32;
  clip.path.batchCount = 1;
  EXPECT_EQ(RAS_SetEntryClip(e[1], &clip), 0);
  ImageClipSnapshot back{};
  EXPECT_EQ(RAS_GetEntryClip(e[1], &back), 0);
  // The comparison covers the path pointer too: the entry keeps the block it was given and returns
  // that same pointer, not a copy of the path.
  EXPECT_EQ(std::memcmp(&back, &clip, sizeof clip), 0);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 12);
  BYTE* locked = static_cast<BYTE*>(GlobalLock(memory));
  EXPECT_EQ(RAS_AttachEntryPixels(e[1], locked, memory), 0);
  // A refused block is not taken over, so it stays allocated and accounts for the one extra block
  // at the end.
  EXPECT_EQ(RAS_AttachEntryPixels(e[1], nullptr, GlobalAlloc(GMEM_MOVEABLE, 1)), -1);  // holds memory already
  BYTE* pixels = nullptr;
  HGLOBAL handle = nullptr;
  EXPECT_EQ(RAS_LockEntryPixels(e[0], &pixels, &handle), -1);  // none
  EXPECT_EQ(RAS_LockEntryPixels(e[1], &pixels, &handle), 0);
  EXPECT_EQ(handle, memory);
  EXPECT_EQ(RAS_RemoveImageEntry(queue, e[2], FALSE, FALSE), 0);
  // With both neighbours gone the former middle entry is first and last at once, and peeking from
  // either end would find it.
  EXPECT_EQ(RAS_RemoveImageEntry(queue, e[0], TRUE, TRUE), 0);
  EXPECT_EQ(queue->count, 1u);
  EXPECT_EQ(RAS_PeekImageEntry(queue, 0, &entry), 0);
  EXPECT_EQ(entry, e[1]);
  EXPECT_EQ(RAS_DropImageQueue(queue), 0);
  EXPECT_EQ(RAS_PeekImageEntry(queue, 1, &entry), 1);
  // The one-byte block refused above is the only one left.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks + 1);
  EXPECT_EQ(RAS_PeekImageEntry(nullptr, 1, &entry), -1);
  EXPECT_EQ(RAS_NextImageEntry(queue, nullptr, &next), -1);
  EXPECT_EQ(RAS_RemoveImageEntry(queue, nullptr, TRUE, TRUE), -1);
  RAS_DestroyImageQueue(&queue);
  EXPECT_EQ(queue, nullptr);
}

}  // namespace
