// The row compressors give the same bytes as the reference routines they
// replaced, over A4 photo and text bands and over random rows of every short
// length, writing only inside the room their callers give (each destination
// is exactly that large, so the sanitizer sees a stray byte).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "page_bands.h"
#include "raster/delta_row.h"
#include "raster/rle.h"
#include "raster_codecs.h"
#include "raster_reference_codecs.h"

namespace {

using raster_test::Bytes;

void ExpectSameRle(const BYTE* row, DWORD n) {
  Bytes expected((4 * static_cast<std::size_t>(n) + 2) / 3 + 1);
  expected.resize(raster_reference::CompressRle(expected.data(), row, n));
  Bytes out((4 * static_cast<std::size_t>(n) + 2) / 3);
  out.resize(RAS_CompressRle(out.data(), row, n));
  ASSERT_EQ(out, expected);
  ASSERT_EQ(RAS_CompressRle(nullptr, row, n), expected.size());
}

void ExpectSameDelta(const BYTE* row, const BYTE* seed, DWORD n) {
  const std::size_t room = n + n / 8 + 3;
  Bytes expected(room);
  expected.resize(raster_reference::CompressDeltaRow(expected.data(), row, seed, n));
  Bytes out(room);
  out.resize(RAS_CompressDeltaRow(out.data(), row, seed, n));
  ASSERT_EQ(out, expected);
}

TEST(RasterIdentity, PageBandsCompressAsBefore) {
  using namespace page_bands;
  for (Content content : {kPhoto, kText}) {
    for (Pixels pixels : {kRgb, kGray}) {
      const Band band = MakeBand(content, pixels, kA4Width, 24, 1000);
      SCOPED_TRACE(testing::Message() << "content " << content << " pixels " << pixels);
      const Bytes zeros(band.rowBytes, 0);
      const BYTE* seed = zeros.data();
      for (DWORD y = 0; y < band.rows; ++y) {
        ExpectSameRle(band.Row(y), band.rowBytes);
        ExpectSameDelta(band.Row(y), seed, band.rowBytes);
        seed = band.Row(y);
      }
    }
  }
}

// Random rows with few distinct values have runs and literals of every
// length, ending at every distance from the row's end and the 127 limits.
TEST(RasterIdentity, RandomRowsCompressAsBefore) {
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    const DWORD n = seed <= 600 ? seed : 1 + (seed * 7919u) % 1500;
    Bytes row = raster_test::NoiseBytes(n, seed);
    const std::uint32_t shape = seed % 6;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (shape == 1) row[i] %= 2;
      if (shape == 2) row[i] = row[i] < 250 ? row[i] : row[i] % 2;
      if (shape == 3) row[i] = static_cast<BYTE>((i / (1 + seed % 140)) % 3);  // long runs
      if (shape == 4) row[i] = (i / 97) % 2 != 0 ? 7 : row[i];
    }
    SCOPED_TRACE(seed);
    ExpectSameRle(row.data(), n);

    Bytes previous = raster_test::NoiseBytes(n, seed * 31 + 1);
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Sparse changes in some rows, dense or none in others.
      if ((previous[i] + seed) % 64 >= seed % 65) previous[i] = row[i];
    }
    ExpectSameDelta(row.data(), previous.data(), n);
  }
}

// Long equal stretches put delta-row offsets past 31 and past 255 + 31.
TEST(RasterIdentity, LongOffsetsCompressAsBefore) {
  for (DWORD gap : {30u, 31u, 32u, 285u, 286u, 287u, 600u, 5000u}) {
    Bytes seed(gap * 3 + 40, 0x11);
    Bytes row = seed;
    row[gap] = 1;
    row[2 * gap + 5] = 2;
    row.back() = 3;
    SCOPED_TRACE(gap);
    ExpectSameDelta(row.data(), seed.data(), static_cast<DWORD>(row.size()));
  }
}

}  // namespace
