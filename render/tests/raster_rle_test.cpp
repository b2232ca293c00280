// PackBits rows: exact bytes for the cases the printer must see, the
// size-only pass, and round trips through the test's own decoder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "raster/rle.h"
#include "raster_codecs.h"

namespace {

using raster_test::Bytes;

Bytes Rle(const Bytes& row) {
  Bytes out(row.size() * 2 + 2, 0xEE);
  const DWORD n = RAS_CompressRle(out.data(), row.data(), static_cast<DWORD>(row.size()));
  out.resize(n);
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

struct RleCase {
  std::string name;
  Bytes row;
  Bytes expected;
};

TEST(RasterRle, WritesTheExpectedBytes) {
  const Bytes distinct200 = raster_test::NoEqualNeighbours(200);
  const Bytes distinct128 = raster_test::NoEqualNeighbours(128);
  const Bytes distinct129 = raster_test::NoEqualNeighbours(129);
  const std::vector<RleCase> cases = {
      {"run then a lone last byte", {0, 0, 0, 1}, {0xFE, 0, 0x00, 1}},
      {"literal ended by a run", {1, 2, 2}, {0x00, 1, 0xFF, 2}},
      {"literal to the end", {1, 2}, {0x01, 1, 2}},
      {"one byte", {0x5A}, {0x00, 0x5A}},
      {"two equal bytes", {7, 7}, {0xFF, 7}},
      {"run split at 127", Bytes(130, 0x33), {0x82, 0x33, 0xFE, 0x33}},
      {"run of 128 leaves one byte", Bytes(128, 0x44), {0x82, 0x44, 0x00, 0x44}},
      {"literal split at 127", distinct200,
       Concat({{0x7E}, Slice(distinct200, 0, 127), {0x48}, Slice(distinct200, 127, 73)})},
      {"final literal of 128", distinct128, Concat({{0x7F}, distinct128})},
      {"129 distinct bytes", distinct129,
       Concat({{0x7E}, Slice(distinct129, 0, 127), {0x01}, Slice(distinct129, 127, 2)})},
      {"literal, run, literal", {1, 2, 3, 3, 3, 4, 5}, {0x01, 1, 2, 0xFE, 3, 0x01, 4, 5}},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes out = Rle(c.row);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(RAS_CompressRle(nullptr, c.row.data(), static_cast<DWORD>(c.row.size())), out.size());
    EXPECT_EQ(raster_test::UnpackBits(out), c.row);
  }
}

TEST(RasterRle, EmptyOrMissingSourceGivesNothing) {
  BYTE out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  const BYTE one = 9;
  EXPECT_EQ(RAS_CompressRle(out, &one, 0), 0u);
  EXPECT_EQ(RAS_CompressRle(out, nullptr, 5), 0u);
  EXPECT_EQ(RAS_CompressRle(nullptr, nullptr, 5), 0u);
  EXPECT_EQ(out[0], 0xEE);
}

// A long row whose RLE passes 32,767 bytes: the count must not wrap.
TEST(RasterRle, LongRowKeepsItsFullCount) {
  Bytes row = raster_test::NoEqualNeighbours(34000);
  row.resize(64000, 0);
  const Bytes out = Rle(row);
  EXPECT_GT(out.size(), 32767u);
  EXPECT_EQ(RAS_CompressRle(nullptr, row.data(), static_cast<DWORD>(row.size())), out.size());
  EXPECT_EQ(raster_test::UnpackBits(out), row);
}

// Rows of every short length and many shapes decode back exactly, never use
// the header 0x80, and stay within the bound the block writer allocates.
TEST(RasterRle, RoundTripsAndStaysWithinItsBound) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    const std::size_t n = 1 + seed % 300;
    Bytes row = raster_test::NoiseBytes(n, seed);
    // Few distinct values make runs of every length.
    for (auto& b : row) {
      b = static_cast<BYTE>(b % (1 + seed % 4));
    }
    const Bytes out = Rle(row);
    SCOPED_TRACE(seed);
    ASSERT_EQ(raster_test::UnpackBits(out), row);
    EXPECT_LE(out.size(), (4 * n + 2) / 3);
  }
  // The densest shape: "a b b" repeated.
  Bytes abb;
  for (int i = 0; i < 100; ++i) {
    abb.insert(abb.end(), {static_cast<BYTE>(i), 0xF0, 0xF0});
  }
  abb.push_back(0x01);
  EXPECT_EQ(Rle(abb).size(), (4 * abb.size() + 2) / 3);
}

}  // namespace
