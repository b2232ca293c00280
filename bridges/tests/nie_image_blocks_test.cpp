// kestnie's image blocks: whole copies and the pixel buffer read back in
// pieces by position.
#include <cstdint>
#include <numeric>
#include <vector>

#include "nie_test_fixture.h"

namespace {

// Positions name the next byte: its flat address in a 32-bit build, its
// offset from the buffer start here.
LONG Position(DWORD offset) {
  // Read answers a LONG but takes its position as a DWORD, so the tests cast an answer before they
  // hand it back.
  return static_cast<LONG>(offset);
}

// Gives each test an open context. Blocks need no clean-up in the tests, because the base TearDown
// clears whatever the context still lists.
class NieBlocks : public NieTest {
 protected:
  void SetUp() override {
    NieTest::SetUp();
    // Open also keeps this pointer in opened_, through which the base class frees it; context_ is
    // only a second name for it.
    context_ = Open();
    ASSERT_NE(context_, nullptr);
  }

  // A block of width x 1 pixels filled with 0, 1, 2, ... (mod 256).
  NieImageBlock* FilledBlock(WORD width, std::vector<BYTE>* pixels) {
    NieImageBlock* block = CreateBlock(context_, width, 1);
    // A pixel takes 3 bytes, so a width of 84 gives 252 bytes, which fills the block exactly.
    pixels->resize(width * 3u);
    std::iota(pixels->begin(), pixels->end(), BYTE{0});
    // The ASSERT macros need a function that returns void, so a failure is only noted here and the
    // callers test the block where they must.
    EXPECT_EQ(Store(block, NIE_DATA_PIXELS, pixels->data(), static_cast<DWORD>(pixels->size())), 0);
    return block;
  }

  NieContext* context_ = nullptr;
};

TEST_F(NieBlocks, PixelsReadInChunksEndWithZero) {
  std::vector<BYTE> pixels;
  NieImageBlock* block = FilledBlock(84, &pixels);  // 252 bytes
  ASSERT_NE(block, nullptr);
  std::vector<BYTE> back;
  BYTE chunk[100];
  DWORD copied = 0;
  const DWORD wantCopied[] = {100, 100, 52};
  // The last read answers 0 and not 252: a read that continues from an earlier one and reaches the
  // end reports that nothing is left.
  const LONG wantPosition[] = {Position(100), Position(200), 0};
  DWORD position = 0;
  for (int i = 0; i < 3; ++i) {
    const LONG next = Read(block, NIE_DATA_PIXELS, chunk, sizeof chunk, &copied, position);
    EXPECT_EQ(copied, wantCopied[i]) << "read " << i;
    EXPECT_EQ(next, wantPosition[i]) << "read " << i;
    back.insert(back.end(), chunk, chunk + copied);
    // After the last read this is 0 again, which would start over from the first byte. The loop
    // therefore stops by its count.
    position = static_cast<DWORD>(next);
  }
  EXPECT_EQ(back, pixels);
}

TEST_F(NieBlocks, FirstReadOfEverythingAnswersTheEndThenNothingIsLeft) {
  std::vector<BYTE> pixels;
  NieImageBlock* block = FilledBlock(84, &pixels);
  std::vector<BYTE> all(300);
  DWORD copied = 0;
  // A read from position 0 that takes everything answers the end, 252, and not 0. The caller
  // learns that it is done from one more read, which copies nothing.
  const LONG end = Read(block, NIE_DATA_PIXELS, all.data(), 300, &copied, 0);
  EXPECT_EQ(end, Position(252));
  EXPECT_EQ(copied, 252u);
  EXPECT_EQ(Read(block, NIE_DATA_PIXELS, all.data(), 300, &copied, static_cast<DWORD>(end)), 0);
  EXPECT_EQ(copied, 0u);
}

TEST_F(NieBlocks, PositionsOutsideTheBufferAreRefused) {
  std::vector<BYTE> pixels;
  NieImageBlock* block = FilledBlock(84, &pixels);
  // The fill and the 99 are marks: a refused read must leave the destination alone but set the
  // count to 0.
  std::vector<BYTE> out(16, 0xEE);
  DWORD copied = 99;
  // Past the end by one and far past it: nothing is read (ASan would see it).
  for (DWORD position : {253u, 0x7FFFFFFFu}) {
    // The end itself, 252, is still a valid position, as the test above shows; 253 is the first
    // one refused.
    EXPECT_EQ(Read(block, NIE_DATA_PIXELS, out.data(), 16, &copied, position), -1) << position;
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(out, std::vector<BYTE>(16, 0xEE));
  }
}

TEST_F(NieBlocks, PixelsAreAppendedUntilTheBufferIsFull) {
  NieImageBlock* block = CreateBlock(context_, 2, 2);  // 12 bytes
  ASSERT_NE(block, nullptr);
  const BYTE first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const BYTE rest[5] = {9, 10, 11, 12, 13};
  EXPECT_EQ(Store(block, NIE_DATA_PIXELS, first, 8), 0);
  // 8 + 5 = 13 bytes exceed the 12, and the piece is refused whole instead of being cut to fit.
  EXPECT_EQ(Store(block, NIE_DATA_PIXELS, rest, 5), -1);  // one byte too many
  // Fits only if the refused piece left the fill position at 8. The bytes read back below confirm
  // that 9 follows 8 directly.
  EXPECT_EQ(Store(block, NIE_DATA_PIXELS, rest, 4), 0);
  EXPECT_EQ(Store(block, NIE_DATA_PIXELS, rest, 1), -1);
  BYTE back[12] = {};
  DWORD copied = 0;
  EXPECT_EQ(Read(block, NIE_DATA_PIXELS, back, 12, &copied, 0), Position(12));
  EXPECT_EQ(std::vector<BYTE>(back, back + 12), (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(NieBlocks, EachCopyIsStoredOnceAndReadWhole) {
  NieImageBlock* block = CreateBlock(context_, 1, 1);
  const BYTE first[5] = {1, 2, 3, 4, 5};
  const BYTE second[3] = {9, 9, 9};
  EXPECT_EQ(Store(block, NIE_DATA_COPY1, first, 5), 0);
  // A second store neither replaces nor extends the first; the read below still gets the five
  // original bytes.
  EXPECT_EQ(Store(block, NIE_DATA_COPY1, second, 3), -1);
  BYTE out[8] = {};
  DWORD copied = 0;
  // Copies are not read by position, so success answers 0 even when, as below, the destination
  // holds only part of the copy.
  EXPECT_EQ(Read(block, NIE_DATA_COPY1, out, sizeof out, &copied, 0), 0);
  EXPECT_EQ(copied, 5u);
  EXPECT_EQ(std::vector<BYTE>(out, out + 5), std::vector<BYTE>(first, first + 5));
  // A smaller destination gets the start.
  EXPECT_EQ(Read(block, NIE_DATA_COPY1, out, 2, &copied, 0), 0);
  EXPECT_EQ(copied, 2u);
  // Copy 2 is separate and absent until stored.
  EXPECT_EQ(Read(block, NIE_DATA_COPY2, out, sizeof out, &copied, 0), -1);
  EXPECT_EQ(Store(block, NIE_DATA_COPY2, second, 3), 0);
  EXPECT_EQ(Read(block, NIE_DATA_COPY2, out, sizeof out, &copied, 0), 0);
  EXPECT_EQ(copied, 3u);
}

TEST_F(NieBlocks, BadArgumentsAreRefused) {
  // A 1 x 1 block holds 3 bytes, so this data would fit and its size cannot be what causes the
  // refusals.
  NieImageBlock* block = CreateBlock(context_, 1, 1);
  BYTE data[3] = {};
  DWORD copied = 0;
  EXPECT_EQ(Store(nullptr, NIE_DATA_COPY1, data, 3), -1);
  EXPECT_EQ(Store(block, NIE_DATA_COPY1, nullptr, 3), -1);
  // 4 and, further down, 0 are not kinds of data a block knows.
  EXPECT_EQ(Store(block, 4, data, 3), -1);
  EXPECT_EQ(Read(nullptr, NIE_DATA_PIXELS, data, 3, &copied, 0), -1);
  EXPECT_EQ(Read(block, NIE_DATA_PIXELS, nullptr, 3, &copied, 0), -1);
  EXPECT_EQ(Read(block, NIE_DATA_PIXELS, data, 3, nullptr, 0), -1);
  EXPECT_EQ(Read(block, 0, data, 3, &copied, 0), -1);
  EXPECT_EQ(CreateBlock(nullptr, 1, 1), nullptr);
  EXPECT_EQ(CreateBlock(context_, 0, 5), nullptr);
}

TEST_F(NieBlocks, BlocksListInCreationOrderAndClearLeavesNoMemory) {
  // The context is already open here, so the count includes it and only the blocks' memory has to
  // disappear.
  const std::size_t before = platform::testing::LiveHeapBlockCount();
  NieImageBlock* a = CreateBlock(context_, 4, 4);
  NieImageBlock* b = CreateBlock(context_, 2, 2);
  const BYTE data[4] = {1, 2, 3, 4};
  // With a copy in each block, clearing has to release the copies as well as the records and pixel
  // buffers.
  EXPECT_EQ(Store(a, NIE_DATA_COPY1, data, 4), 0);
  EXPECT_EQ(Store(b, NIE_DATA_COPY2, data, 4), 0);
  EXPECT_EQ(Head(context_), a);
  EXPECT_EQ(Next(a), b);
  EXPECT_EQ(Next(b), nullptr);
  // From here on a and b point to freed memory, while the context stays usable with an empty list.
  EXPECT_EQ(ClearStored(context_), 0);
  EXPECT_EQ(Head(context_), nullptr);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), before);
  EXPECT_EQ(ClearStored(nullptr), -1);
}

TEST_F(NieBlocks, BufferBeyondFourGigabytesIsRefused) {
  const std::size_t before = platform::testing::LiveHeapBlockCount();
  // 40000 x 40000 x 3 is 4,800,000,000 bytes. In 32 bits that wraps to 505,032,704, a size that
  // might well be allocated and would be far too small for the image.
  EXPECT_EQ(CreateBlock(context_, 40000, 40000), nullptr);
  EXPECT_EQ(Head(context_), nullptr);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), before);
}

TEST_F(NieBlocks, BlockWhoseBufferCannotBeAllocatedIsNotListed) {
  const std::size_t before = platform::testing::LiveHeapBlockCount();
  // The block record is the first allocation, its pixel buffer the second.
  platform::testing::FailNthCall("GlobalAlloc", 2);
  EXPECT_EQ(CreateBlock(context_, 8, 8), nullptr);
  EXPECT_EQ(Head(context_), nullptr);
  // The record was allocated before the buffer failed, so it must have been released again.
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), before);
}

}  // namespace
