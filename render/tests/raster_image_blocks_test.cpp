// Image rows as ReadImage blocks, read back through the PCL XL decoder and
// the test's own row decoders.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <string>
#include <vector>

#include "pclxl_decoder.h"
#include "raster/delta_row.h"
#include "raster/image_blocks.h"
#include "raster/rle.h"
#include "raster_codecs.h"
#include "xl_fixture.h"

namespace {

using raster_test::Bytes;

constexpr std::int64_t kNone = 0;
constexpr std::int64_t kRle = 1;
constexpr std::int64_t kDeltaRow = 3;

struct SentBlock {
  std::int64_t startLine;
  std::int64_t height;
  std::int64_t mode;
  bool padAttribute;
  Bytes data;
};

// `rows` rows of `length` bytes: a smooth picture that changes a little from
// row to row, so that both row methods pay. The first 64 bytes change in
// every row, and each row has zeros where the row before has none: a delta
// row decodes right only against the true previous row, across blocks too.
Bytes SmoothRows(std::size_t length, std::size_t rows) {
  Bytes out(length * rows);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t v = i < 64 ? ((i + r) % 4 == 0 ? 0 : 1 + (i + r) % 200) : i / 16 + r / 8;
      out[r * length + i] = static_cast<BYTE>(v & 0xFF);
    }
  }
  return out;
}

// The rows as the printer sees them raw: each padded with zeros to 4 bytes.
Bytes Padded(const Bytes& rows, std::size_t length) {
  const std::size_t padded = (length + 3) / 4 * 4;
  Bytes out;
  for (std::size_t at = 0; at < rows.size(); at += length) {
    out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
               rows.begin() + static_cast<std::ptrdiff_t>(at + length));
    out.insert(out.end(), padded - length, 0);
  }
  return out;
}

class RasterBlocksTest : public XlStreamTest {
 protected:
  void TearDown() override {
    platform::testing::ClearFailures();
    XlStreamTest::TearDown();
  }

  // Writes the image and answers RAS_WriteImageBlocks's result; the block
  // record is left in block_.
  INT Write(const Bytes& rows, std::size_t length, SHORT method) {
    block_ = ImageBlock{};
    block_.method = method;
    const DWORD count = static_cast<DWORD>(rows.size() / length);
    return RAS_WriteImageBlocks(pdev(), static_cast<DWORD>(length), count, &block_, rows.data());
  }

  std::vector<SentBlock> Sent() {
    const pclxl::DecodeResult decoded = TakeDecoded();
    std::vector<SentBlock> blocks;
    for (const pclxl::Operator& op : decoded.operators) {
      EXPECT_EQ(op.name, "ReadImage");
      blocks.push_back({op.At("StartLine").Integer(), op.At("BlockHeight").Integer(),
                        op.At("CompressMode").Integer(), op.Has("PadBytesMultiple"), op.data});
    }
    return blocks;
  }

  // The padded rows that the blocks carry, each undone by its mode.
  static Bytes Unpack(const std::vector<SentBlock>& blocks, std::size_t paddedLength) {
    Bytes out;
    Bytes seed(paddedLength, 0);
    for (const SentBlock& b : blocks) {
      std::optional<Bytes> rows;
      if (b.mode == kRle) {
        rows = raster_test::UnpackBits(b.data);
      } else if (b.mode == kDeltaRow) {
        rows = raster_test::UndoDeltaRows(b.data, paddedLength, static_cast<std::size_t>(b.height), seed);
      } else {
        rows = b.data;
      }
      EXPECT_TRUE(rows.has_value()) << "block at line " << b.startLine;
      if (rows) {
        EXPECT_EQ(rows->size(), paddedLength * static_cast<std::size_t>(b.height));
        out.insert(out.end(), rows->begin(), rows->end());
      }
    }
    return out;
  }

  // The image went out uncompressed, in `blocks` blocks, method switched off.
  void ExpectSentRaw(const Bytes& rows, std::size_t length, std::size_t blocks) {
    EXPECT_EQ(block_.method, RAS_ROWS_NONE);
    const std::vector<SentBlock> sent = Sent();
    ASSERT_EQ(sent.size(), blocks);
    for (const SentBlock& b : sent) {
      EXPECT_EQ(b.mode, kNone) << "block at line " << b.startLine;
    }
    EXPECT_EQ(Unpack(sent, (length + 3) / 4 * 4), Padded(rows, length));
  }

  ImageBlock block_{};
};

TEST_F(RasterBlocksTest, RowsArePaddedToFourBytes) {
  struct Case {
    std::size_t length;
    std::size_t padded;
  } cases[] = {{10, 12}, {12, 12}, {1, 4}, {3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes rows = raster_test::NoiseBytes(c.length * 5, 7);
    ASSERT_EQ(Write(rows, c.length, RAS_ROWS_NONE), 1);
    const std::vector<SentBlock> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mode, kNone);
    EXPECT_EQ(sent[0].height, 5);
    EXPECT_FALSE(sent[0].padAttribute);
    EXPECT_EQ(sent[0].data, Padded(rows, c.length));
    EXPECT_EQ(block_.paddedRowLength, c.padded);
  }
}

TEST_F(RasterBlocksTest, LargeImagesGoOutInBlocksOfAtMost350000Bytes) {
  const Bytes rows = raster_test::NoiseBytes(1000 * 1000, 3);
  ASSERT_EQ(Write(rows, 1000, RAS_ROWS_NONE), 1);
  const std::vector<SentBlock> sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  const std::int64_t starts[] = {0, 350, 700};
  const std::int64_t heights[] = {350, 350, 300};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].startLine, starts[i]);
    EXPECT_EQ(sent[i].height, heights[i]);
    EXPECT_EQ(sent[i].mode, kNone);
    EXPECT_FALSE(sent[i].padAttribute);
  }
  EXPECT_EQ(Unpack(sent, 1000), rows);
}

// Compressed blocks decode to the padded rows; delta row's seed row carries
// over from block to block (the decoder keeps its seed across blocks too).
TEST_F(RasterBlocksTest, CompressedBlocksDecodeToThePaddedRows) {
  struct Case {
    const char* name;
    SHORT method;
    std::int64_t mode;
    std::size_t length;
    std::size_t rows;
  } cases[] = {
      {"delta row, one block", RAS_ROWS_DELTA, kDeltaRow, 301, 40},
      {"delta row, several blocks", RAS_ROWS_DELTA, kDeltaRow, 3001, 300},
      {"RLE, one block", RAS_ROWS_RLE, kRle, 301, 40},
      {"RLE, several blocks", RAS_ROWS_RLE, kRle, 3001, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes rows = SmoothRows(c.length, c.rows);
    ASSERT_EQ(Write(rows, c.length, c.method), 1);
    EXPECT_EQ(block_.method, c.method);
    const std::vector<SentBlock> sent = Sent();
    ASSERT_FALSE(sent.empty());
    std::int64_t line = 0;
    for (const SentBlock& b : sent) {
      EXPECT_EQ(b.mode, c.mode);
      EXPECT_EQ(b.startLine, line);
      EXPECT_FALSE(b.padAttribute);
      EXPECT_LT(b.data.size(), static_cast<std::size_t>(b.height) * ((c.length + 3) / 4 * 4));
      line += b.height;
    }
    EXPECT_EQ(line, static_cast<std::int64_t>(c.rows));
    EXPECT_EQ(Unpack(sent, (c.length + 3) / 4 * 4), Padded(rows, c.length));
  }
}

// The first block decides: when RLE makes it larger, no block of the image is
// compressed, even blocks that would have shrunk.
TEST_F(RasterBlocksTest, CompressionThatDoesNotPayOnTheFirstBlockIsOffForTheImage) {
  Bytes rows = raster_test::NoiseBytes(1000 * 400, 11);
  for (auto& b : rows) {
    b |= 1;  // and no two neighbours equal: the worst case for RLE
  }
  for (std::size_t i = 1; i < 350 * 1000; ++i) {
    if (rows[i] == rows[i - 1]) {
      rows[i] ^= 2;
    }
  }
  std::fill(rows.begin() + 350 * 1000, rows.end(), 0);
  ASSERT_EQ(Write(rows, 1000, RAS_ROWS_RLE), 1);
  ExpectSentRaw(rows, 1000, 2);
}

// The RLE buffer is 1.5 times the raw block: "a b b" and one pad byte take
// all of it (ASan would see a byte more).
TEST_F(RasterBlocksTest, RleBufferHoldsTheDensestRows) {
  Bytes rows;
  for (int r = 0; r < 2000; ++r) {
    rows.insert(rows.end(), {static_cast<BYTE>(r), static_cast<BYTE>(r + 1), static_cast<BYTE>(r + 1)});
  }
  ASSERT_EQ(Write(rows, 3, RAS_ROWS_RLE), 1);
  EXPECT_EQ(block_.rawBytes, 8000u);
  EXPECT_EQ(block_.compressedBytes, 12000u);
  EXPECT_EQ(block_.method, RAS_ROWS_NONE);
  EXPECT_EQ(Unpack(Sent(), 4), Padded(rows, 3));
}

// A gray row whose RLE passes 32,767 bytes keeps its exact byte count.
TEST_F(RasterBlocksTest, LongRleRowsKeepTheirByteCount) {
  Bytes row = raster_test::NoEqualNeighbours(34000);
  row.resize(64000, 0);
  Bytes rows = row;
  rows.insert(rows.end(), row.begin(), row.end());
  ASSERT_EQ(Write(rows, 64000, RAS_ROWS_RLE), 1);
  const std::vector<SentBlock> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].mode, kRle);
  EXPECT_GT(sent[0].data.size(), 2 * 32767u);
  EXPECT_EQ(raster_test::UnpackBits(sent[0].data), rows);
}

// Delta row's length field is 16-bit: RGB rows too long for it go out raw.
TEST_F(RasterBlocksTest, RowsTooLongForDeltaRowGoOutRaw) {
  struct Case {
    std::size_t pixels;
    std::int64_t mode;
  } cases[] = {{19417, kDeltaRow}, {19418, kNone}, {20000, kNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    const std::size_t length = c.pixels * 3;
    const Bytes rows = SmoothRows(length, 3);
    ASSERT_EQ(Write(rows, length, RAS_ROWS_DELTA), 1);
    const std::vector<SentBlock> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mode, c.mode);
    EXPECT_EQ(Unpack(sent, (length + 3) / 4 * 4), Padded(rows, length));
  }
}

// No memory to compress: the image goes out raw. No memory for the raw block
// or a failed write: 0, and every buffer is released.
TEST_F(RasterBlocksTest, MemoryAndWriteFailures) {
  const Bytes rows = SmoothRows(1000, 400);
  struct Case {
    const char* name;
    const char* function;
    unsigned nth;
    SHORT method;
    INT result;
  } cases[] = {
      {"compressed buffer", "GlobalAlloc", 2, RAS_ROWS_RLE, 1},
      {"compressed buffer, delta row", "GlobalAlloc", 2, RAS_ROWS_DELTA, 1},
      {"seed row", "GlobalAlloc", 3, RAS_ROWS_DELTA, 1},
      {"raw buffer", "GlobalAlloc", 1, RAS_ROWS_RLE, 0},
      {"write", "WriteFile", 1, RAS_ROWS_DELTA, 0},
      {"write of the second block", "WriteFile", 3, RAS_ROWS_NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    const std::size_t blocksBefore = platform::testing::LiveHeapBlockCount();
    platform::testing::FailNthCall(c.function, c.nth);
    EXPECT_EQ(Write(rows, 1000, c.method), c.result);
    platform::testing::ClearFailures();
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocksBefore);
    EXPECT_EQ(block_.raw, nullptr);
    EXPECT_EQ(block_.compressed, nullptr);
    if (c.result == 1) {
      ExpectSentRaw(rows, 1000, 2);
    }
  }
}

TEST_F(RasterBlocksTest, BadArguments) {
  const Bytes rows(64, 1);
  ImageBlock block{};
  EXPECT_EQ(RAS_WriteImageBlocks(nullptr, 8, 8, &block, rows.data()), 0);
  EXPECT_EQ(RAS_WriteImageBlocks(pdev(), 8, 8, nullptr, rows.data()), 0);
  EXPECT_EQ(RAS_WriteImageBlocks(pdev(), 8, 8, &block, nullptr), 0);
  EXPECT_EQ(RAS_WriteImageBlocks(pdev(), 0, 8, &block, rows.data()), 0);
  EXPECT_EQ(RAS_WriteImageBlocks(pdev(), RAS_BLOCK_BYTES + 1, 1, &block, rows.data()), 0);
  EXPECT_EQ(RAS_WriteImageBlocks(pdev(), 1, 0x10000, &block, rows.data()), 0);
  EXPECT_EQ(RAS_WriteImageBlocks(pdev(), 8, 0, &block, rows.data()), 1);
  EXPECT_TRUE(Take().empty());
}

}  // namespace
