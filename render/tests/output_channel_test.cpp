// The output channel's buffer and file sink: up to 2,048 bytes are buffered,
// what does not fit goes straight on, and every byte that could not be
// delivered is reported. A channel without a resource module cannot ask the
// user about a short write, so such a write fails at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <numeric>
#include <vector>

#include "output/output_channel.h"
#include "xl_fixture.h"

namespace {

// Drives a channel whose sink is a file and compares three things: the returned value, the
// channel's own fields and the bytes that reached the host file. Bytes gather in the buffer until
// a flush, a close or a write that does not fit sends them on, so a test can tell buffered bytes
// from delivered ones. A failed send empties the buffer, and the channel can be used again
// afterwards. The simulated failures and the space cap are cleared before and after the fixture's
// tests, so one test's setting does not reach the next.
constexpr const WCHAR* kFile = TEXT("C:\\Windows\\Temp\\channel.bin");

// The values wrap after 255, so 2,048 bytes are eight runs of 0 to 255. A lost, shifted or swapped
// piece shows up in a comparison unless it moves by a multiple of 256.
Bytes Sequence(std::size_t length, std::uint8_t first = 0) {
  Bytes bytes(length);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

class OutputChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ClearFailures();
    platform::testing::ClearFreeSpaceCap();
    channel_ = OUT_CreateChannel(nullptr);
    ASSERT_NE(channel_, nullptr);
    ASSERT_EQ(OUT_OpenFile(channel_, kFile, nullptr, 1), 0);
  }
  void TearDown() override {
    // The channel goes first because it may still hold the file open, which can keep Windows from
    // deleting it.
    OUT_Destroy(channel_);
    DeleteFileW(kFile);
    platform::testing::ClearFailures();
    platform::testing::ClearFreeSpaceCap();
  }
  OutputChannel* channel_ = nullptr;
};

TEST_F(OutputChannelTest, BuffersAFullBufferAndSendsTheNextByteStraightOn) {
  const Bytes block = Sequence(2048);
  // Exactly 2,048 bytes fill the buffer without sending it; the file stays empty until a further
  // byte finds no room.
  EXPECT_EQ(OUT_Write(channel_, 2048, block.data()), 2048);
  EXPECT_EQ(channel_->buffered, 2048u);
  EXPECT_TRUE(ReadHostFile(kFile).empty());

  const BYTE extra = 0xAB;
  EXPECT_EQ(OUT_Write(channel_, 1, &extra), 1);
  // The buffer went out first, then the byte itself, not through the buffer.
  EXPECT_EQ(channel_->buffered, 0u);
  Bytes expected = block;
  expected.push_back(extra);
  EXPECT_EQ(ReadHostFile(kFile), expected);
}

TEST_F(OutputChannelTest, KeepsOrderWhenALargeBlockBypassesTheBuffer) {
  // Starting at 200 gives 200 to 209, which cannot be mistaken for the 0, 1, 2 that open the large
  // block.
  const Bytes head = Sequence(10, 200);
  const Bytes big = Sequence(5000);
  ASSERT_EQ(OUT_Write(channel_, 10, head.data()), 10);
  ASSERT_EQ(OUT_Write(channel_, 5000, big.data()), 5000);
  EXPECT_EQ(channel_->buffered, 0u);
  Bytes expected = head;
  expected.insert(expected.end(), big.begin(), big.end());
  EXPECT_EQ(ReadHostFile(kFile), expected);
}

TEST_F(OutputChannelTest, AnswersArgumentAndStateErrors) {
  // A length of 0 succeeds even with a null pointer, while the same pointer with length 1 is an
  // error.
  EXPECT_EQ(OUT_Write(channel_, 0, nullptr), 0);
  EXPECT_EQ(OUT_Write(channel_, 1, nullptr), -1);
  EXPECT_EQ(OUT_Write(nullptr, 1, "x"), -1);
  EXPECT_EQ(OUT_Flush(nullptr), -1);

  // A channel that was created but never opened refuses writes and flushes, yet it can still be
  // destroyed with success.
  OutputChannel* closed = OUT_CreateChannel(nullptr);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->mode, OUT_MODE_CLOSED);
  EXPECT_EQ(OUT_IsOpen(closed), 0);
  EXPECT_EQ(OUT_Write(closed, 1, "x"), -1);
  EXPECT_EQ(OUT_Flush(closed), -1);
  EXPECT_EQ(OUT_Destroy(closed), 0);
  EXPECT_EQ(OUT_Destroy(nullptr), -1);
}

TEST_F(OutputChannelTest, AShortWriteFailsTheFlushEmptiesTheBufferAndTheChannelGoesOn) {
  const Bytes block = Sequence(200);
  ASSERT_EQ(OUT_Write(channel_, 200, block.data()), 200);
  // Room for 120 of the 200 buffered bytes: the flush fails, 120 stay in the file and the other 80
  // are dropped, not kept for a retry. The three bytes written later therefore bring the file to
  // 123.
  platform::testing::SetFreeSpaceCap(120);
  EXPECT_EQ(OUT_Flush(channel_), -1);
  EXPECT_EQ(channel_->buffered, 0u);
  EXPECT_EQ(ReadHostFile(kFile), Bytes(block.begin(), block.begin() + 120));

  platform::testing::ClearFreeSpaceCap();
  ASSERT_EQ(OUT_Write(channel_, 3, "abc"), 3);
  EXPECT_EQ(OUT_Flush(channel_), 0);
  EXPECT_EQ(ReadHostFile(kFile).size(), 123u);
}

TEST_F(OutputChannelTest, AFailedFlushLosesTheBytesThatDidNotFit) {
  const Bytes block = Sequence(2000);
  ASSERT_EQ(OUT_Write(channel_, 2000, block.data()), 2000);
  // The failing call is the one that empties the buffer, because 2,000 + 100 exceeds 2,048. The
  // old 2,000 bytes and the new 100 are both lost. The flush afterwards finds nothing buffered and
  // returns 0, so that 0 does not prove that earlier bytes arrived.
  platform::testing::FailNthCall("WriteFile", 1);
  const Bytes more = Sequence(100);
  EXPECT_EQ(OUT_Write(channel_, 100, more.data()), -1);
  EXPECT_EQ(channel_->buffered, 0u);
  EXPECT_EQ(OUT_Flush(channel_), 0);
  EXPECT_TRUE(ReadHostFile(kFile).empty());
}

TEST_F(OutputChannelTest, OpensAnExistingFileAtItsEndAndReportsLengths) {
  ASSERT_EQ(OUT_Write(channel_, 5, "hello"), 5);
  DWORD length = 0;
  ASSERT_EQ(OUT_CloseFile(channel_, &length), 0);
  EXPECT_EQ(length, 5u);
  // A channel that never had a printer is closed again, not left in printer
  // mode with no printer to take the bytes.
  EXPECT_EQ(channel_->mode, OUT_MODE_CLOSED);
  EXPECT_EQ(channel_->file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OUT_Write(channel_, 1, "x"), -1);

  // Starts at 99 so that the 5 read back must come from OUT_OpenFile. Create flag 0 keeps the five
  // bytes and writes behind them.
  DWORD position = 99;
  ASSERT_EQ(OUT_OpenFile(channel_, kFile, &position, 0), 0);
  EXPECT_EQ(position, 5u);
  ASSERT_EQ(OUT_Write(channel_, 6, " world"), 6);
  ASSERT_EQ(OUT_Close(channel_), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_CLOSED);
  const Bytes text = ReadHostFile(kFile);
  EXPECT_EQ(std::string(text.begin(), text.end()), "hello world");

  // Create flag 1 starts the file afresh.
  ASSERT_EQ(OUT_OpenFile(channel_, kFile, &position, 1), 0);
  EXPECT_EQ(position, 0u);
  EXPECT_TRUE(ReadHostFile(kFile).empty());
}

TEST_F(OutputChannelTest, AFileOnlyChannelOpensWritesAndClosesAgainAndAgain) {
  constexpr const WCHAR* kSecond = TEXT("C:\\Windows\\Temp\\channel2.bin");
  for (int round = 0; round < 3; ++round) {
    const WCHAR* path = round % 2 == 0 ? kFile : kSecond;
    // Round 0 uses the file that SetUp opened. Round 2 returns to the first path, where the text
    // of round 0 still lies, so create flag 1 has to clear it.
    if (round > 0) {
      ASSERT_EQ(OUT_OpenFile(channel_, path, nullptr, 1), 0) << round;
    }
    EXPECT_EQ(OUT_IsOpen(channel_), 1);
    const std::string text = "round " + std::to_string(round);
    ASSERT_EQ(OUT_Write(channel_, static_cast<DWORD>(text.size()), text.data()), static_cast<INT>(text.size()));
    DWORD length = 0;
    ASSERT_EQ(OUT_CloseFile(channel_, &length), 0) << round;
    // The length belongs to the file just closed and does not add up over the rounds: 7 bytes each
    // time.
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(OUT_IsOpen(channel_), 0);
    const Bytes written = ReadHostFile(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), text);
  }
  EXPECT_EQ(OUT_CloseFile(channel_, nullptr), -1);
  DeleteFileW(kSecond);
}

TEST_F(OutputChannelTest, AFileThatCannotBeOpenedLeavesTheChannelAsItWas) {
  ASSERT_EQ(OUT_Write(channel_, 2, "ab"), 2);
  // A failed open must leave the old file, the mode and the two buffered bytes untouched, so that
  // the flush below still delivers them.
  EXPECT_EQ(OUT_OpenFile(channel_, TEXT("C:\\no such folder\\x.bin"), nullptr, 1), -1);
  EXPECT_EQ(channel_->mode, OUT_MODE_FILE);
  EXPECT_EQ(channel_->buffered, 2u);
  EXPECT_EQ(OUT_Flush(channel_), 0);
  EXPECT_EQ(ReadHostFile(kFile), (Bytes{'a', 'b'}));
}

TEST(OutputChannelLifetime, DestroyClosesTheFileDropsAnUnendedTailAndFreesEverything) {
  platform::testing::ClearFailures();
  // Both counts are taken before the channel exists, so its own memory and its file handle must be
  // gone for them to match again.
  const std::size_t handles = platform::testing::LiveHandleCount();
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(OUT_OpenFile(channel, kFile, nullptr, 1), 0);
  ASSERT_EQ(OUT_Write(channel, 4, "data"), 4);
  ASSERT_EQ(OUT_Flush(channel), 0);
  ASSERT_EQ(OUT_Write(channel, 4, "tail"), 4);
  // The document was never ended: what is still buffered is not sent.
  EXPECT_EQ(OUT_Destroy(channel), 0);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
  EXPECT_EQ(ReadHostFile(kFile), (Bytes{'d', 'a', 't', 'a'}));

  platform::testing::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(OUT_CreateChannel(nullptr), nullptr);
  platform::testing::ClearFailures();
}

}  // namespace
