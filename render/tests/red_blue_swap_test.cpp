// Red and blue exchanged in 24-bit rows, in place and into a copy.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "raster/red_blue_swap.h"

namespace {

using Bytes = std::vector<BYTE>;

TEST(RasterRedBlueSwap, ExchangesTheFirstAndThirdByteOfEveryPixel) {
  // Two rows of two pixels, then a byte that is not part of them.
  Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE};
  RAS_SwapRedBlue(pixels.data(), 2, 2);
  EXPECT_EQ(pixels, (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 0xEE}));
  RAS_SwapRedBlue(nullptr, 2, 2);

  const Bytes row = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  Bytes copy(7, 0xEE);
  RAS_CopySwapRedBlue(copy.data(), row.data(), 2);
  EXPECT_EQ(copy, (Bytes{0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0xEE}));
}

}  // namespace
