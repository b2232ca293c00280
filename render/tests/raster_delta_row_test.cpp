// Delta-row rows: exact commands for the offsets and counts that change the
// command's form, and round trips through the test's own decoder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "raster/delta_row.h"
#include "raster_codecs.h"

namespace {

using raster_test::Bytes;

Bytes Delta(const Bytes& row, const Bytes& seed) {
  Bytes out(row.size() + row.size() / 8 + 3, 0xEE);
  const DWORD n = RAS_CompressDeltaRow(out.data(), row.data(), seed.data(), static_cast<DWORD>(row.size()));
  out.resize(n);
  return out;
}

struct DeltaCase {
  std::string name;
  std::vector<std::pair<std::size_t, BYTE>> changes;  // offset, new byte, on a zero row of 400
  Bytes expected;
};

TEST(RasterDeltaRow, WritesTheExpectedCommands) {
  const std::vector<DeltaCase> cases = {
      {"row equal to its seed", {}, {0x00, 0x00}},
      {"offset 40", {{40, 0xB7}}, {0x03, 0x00, 0x1F, 0x09, 0xB7}},
      {"offset 30 fits the command", {{30, 0xB7}}, {0x02, 0x00, 0x1E, 0xB7}},
      {"offset 31 continues", {{31, 0xB7}}, {0x03, 0x00, 0x1F, 0x00, 0xB7}},
      {"offset 285", {{285, 0xB7}}, {0x03, 0x00, 0x1F, 0xFE, 0xB7}},
      {"offset 286 takes a 255 byte", {{286, 0xB7}}, {0x04, 0x00, 0x1F, 0xFF, 0x00, 0xB7}},
      {"nine bytes from the start",
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}},
       {0x0B, 0x00, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9}},
      {"offsets count from the end of the previous bytes",
       {{2, 0xA1}, {3, 0xA2}, {10, 0xA3}},
       {0x05, 0x00, 0x22, 0xA1, 0xA2, 0x06, 0xA3}},
      {"last byte of the row", {{399, 0x11}}, {0x04, 0x00, 0x1F, 0xFF, 0x71, 0x11}},
  };
  const Bytes seed(400, 0);
  for (const DeltaCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes row = seed;
    for (const auto& [offset, value] : c.changes) {
      row[offset] = value;
    }
    const Bytes out = Delta(row, seed);
    EXPECT_EQ(out, c.expected);
    Bytes decodedSeed = seed;
    EXPECT_EQ(raster_test::UndoDeltaRows(out, row.size(), 1, decodedSeed), row);
  }
}

TEST(RasterDeltaRow, CommandForm) {
  const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  BYTE out[16];
  EXPECT_EQ(RAS_WriteDeltaCommand(out, bytes, 0, 0), 0u);
  EXPECT_EQ(RAS_WriteDeltaCommand(out, bytes, 0, 9), 0u);
  ASSERT_EQ(RAS_WriteDeltaCommand(out, bytes, 5, 8), 9u);
  EXPECT_EQ(out[0], 0xE5);
  ASSERT_EQ(RAS_WriteDeltaCommand(out, bytes, 31 + 255 * 2 + 4, 2), 6u);
  EXPECT_EQ(Bytes(out, out + 6), (Bytes{0x3F, 0xFF, 0xFF, 0x04, 1, 2}));
}

// Every row of a random image decodes back from its predecessor, the worst
// row (every byte changed) included, and rows past the 16-bit length limit
// are refused rather than wrapped.
TEST(RasterDeltaRow, RoundTripsAndRefusesRowsTooLong) {
  const std::size_t length = 1000;
  Bytes seed(length, 0);
  Bytes decoderSeed(length, 0);
  for (std::uint32_t r = 1; r <= 60; ++r) {
    Bytes row = seed;
    const Bytes noise = raster_test::NoiseBytes(length, r);
    for (std::size_t i = 0; i < length; ++i) {
      // Sparse changes in some rows, dense ones in others.
      if (noise[i] % 64 < r % 64) {
        row[i] = static_cast<BYTE>(row[i] + 1 + noise[i] % 7);
      }
    }
    const Bytes out = Delta(row, seed);
    SCOPED_TRACE(r);
    ASSERT_EQ(raster_test::UndoDeltaRows(out, length, 1, decoderSeed), row);
    seed = row;
  }
  Bytes all(length, 0);
  for (auto& b : all) {
    b = 0x80;
  }
  EXPECT_EQ(Delta(all, Bytes(length, 0)).size(), 2 + length + length / 8);

  const Bytes longest(RAS_DELTA_ROW_MAX_LENGTH, 0xFF);
  const Bytes zeros(RAS_DELTA_ROW_MAX_LENGTH + 4, 0);
  const Bytes worst = Delta(longest, zeros);
  ASSERT_EQ(worst.size(), 2 + 58252 + 7282u);
  EXPECT_EQ(worst[0] | (worst[1] << 8), 58252 + 7282);
  BYTE out[8];
  EXPECT_EQ(RAS_CompressDeltaRow(out, zeros.data(), zeros.data(), RAS_DELTA_ROW_MAX_LENGTH + 4), 0u);
}

}  // namespace
