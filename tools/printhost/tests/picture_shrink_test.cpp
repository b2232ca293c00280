// Pictures larger than the page area they fill are averaged down to the
// device's pixels before they are drawn, whatever order their bands come in.
#include <gmock/gmock.h>

#include <array>
#include <regex>

#include "picture_shrink.h"
#include "printhost_world.h"

namespace printhost_test {
namespace {

using Pixels = std::vector<std::array<BYTE, 3>>;  // top-down, row by row

struct Shrunk {
  Pixels pixels;
  std::vector<int> handed;  // how often each shrunk row was handed on
};

// Feeds a top-down picture of w x h to a shrinker in the given bands
// (top, rows) and gathers what it hands on.
Shrunk ShrinkInBands(const Pixels& picture, std::uint32_t w, std::uint32_t h, std::uint32_t toW, std::uint32_t toH,
                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& bands) {
  Shrunk out;
  out.pixels.assign(static_cast<std::size_t>(toW) * toH, {0, 0, 0});
  out.handed.assign(toH, 0);
  printhost::PictureShrinker shrinker(w, h, toW, toH, [&](std::uint32_t top, const BITMAPINFO& info, const BYTE* bits) {
    EXPECT_EQ(info.bmiHeader.biWidth, static_cast<LONG>(toW));
    const std::uint32_t rows = static_cast<std::uint32_t>(info.bmiHeader.biHeight);
    const std::size_t stride = printhost::StrideOf(toW);
    for (std::uint32_t r = 0; r < rows; ++r) {
      ++out.handed.at(top + r);
      const BYTE* row = bits + stride * (rows - 1 - r);
      for (std::uint32_t x = 0; x < toW; ++x)
        out.pixels[(top + r) * toW + x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
    return true;
  });
  const std::size_t stride = printhost::StrideOf(w);
  for (const auto& [top, rows] : bands) {
    std::vector<BYTE> dib(stride * rows, 0);
    for (std::uint32_t r = 0; r < rows; ++r)
      for (std::uint32_t x = 0; x < w; ++x)
        std::memcpy(dib.data() + stride * (rows - 1 - r) + 3 * x, picture[(top + r) * w + x].data(), 3);
    BITMAPINFO info;
    printhost::FillHeader(&info, w, rows);
    EXPECT_TRUE(shrinker.Take(top, info, dib.data()));
  }
  return out;
}

TEST(HostPictures, ShrinkingAveragesTheCoveredPixelsInAnyBandOrder) {
  // Four blocks of 2 x 2, each its own colour, shrink to one pixel each.
  Pixels blocks(16);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) blocks[y * 4 + x] = {static_cast<BYTE>(x < 2 ? 10 : 200), static_cast<BYTE>(y < 2 ? 50 : 90), 7};
  const Pixels blockMeans = {{10, 50, 7}, {200, 50, 7}, {10, 90, 7}, {200, 90, 7}};
  // Three columns into two: the first two average (rounded half up), the
  // third stands alone; one row of three into two alike.
  const Pixels row = {{10, 0, 0}, {21, 255, 1}, {60, 3, 2}};
  const Pixels rowMeans = {{16, 128, 1}, {60, 3, 2}};
  struct Case {
    const char* name;
    const Pixels* picture;
    std::uint32_t w, h, toW, toH;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bands;
    const Pixels* expected;
  };
  const Case cases[] = {
      {"blocks, whole", &blocks, 4, 4, 2, 2, {{0, 4}}, &blockMeans},
      {"blocks, a row at a time", &blocks, 4, 4, 2, 2, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, &blockMeans},
      {"blocks, bottom band first, cutting a shrunk row", &blocks, 4, 4, 2, 2, {{1, 3}, {0, 1}}, &blockMeans},
      {"blocks, odd bands from the bottom", &blocks, 4, 4, 2, 2, {{3, 1}, {0, 3}}, &blockMeans},
      {"three columns into two", &row, 3, 1, 2, 1, {{0, 1}}, &rowMeans},
      {"three rows into two", &row, 1, 3, 1, 2, {{2, 1}, {0, 2}}, &rowMeans},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shrunk shrunk = ShrinkInBands(*c.picture, c.w, c.h, c.toW, c.toH, c.bands);
    EXPECT_EQ(shrunk.handed, std::vector<int>(c.toH, 1));
    EXPECT_EQ(shrunk.pixels, *c.expected);
  }
}

TEST(HostPrints, APictureFinerThanThePrinterGoesAtTheDevicesPixels) {
  ScratchFolder folder;
  // Taller than an A4 page's 600 dpi rows: fitted by its height, it has
  // more pixels than the page holds under it, both ways.
  folder.Write("tall.png", MakePng(200, 9000));
  folder.Write("small.png", MakePng(300, 200));
  const HostPrint tall = PrintInto(folder, "tall.png --output tall.prn", "tall.prn");
  std::smatch said;
  ASSERT_TRUE(std::regex_search(tall.run.out, said, std::regex("picture shrunk to ([0-9]+) x ([0-9]+) device pixels")))
      << tall.run.out;
  const std::int64_t w = std::stoll(said[1]), h = std::stoll(said[2]);
  EXPECT_LT(w, 200);
  EXPECT_LT(h, 9000);
  ASSERT_EQ(tall.printed.pages.size(), 1u);
  // The job's images carry the shrunk rows, each once, at the shrunk width.
  std::int64_t rows = 0;
  for (const pclxl::Operator* op : tall.printed.pages[0].operators) {
    if (op->name != "BeginImage") continue;
    EXPECT_EQ(op->At("SourceWidth").Integer(), w);
    rows += op->At("SourceHeight").Integer();
  }
  EXPECT_EQ(rows, h);
  // A picture coarser than the printer goes as it is.
  const HostPrint small = PrintInto(folder, "small.png --output small.prn", "small.prn");
  EXPECT_THAT(small.run.out, testing::Not(testing::HasSubstr("shrunk")));
}

}  // namespace
}  // namespace printhost_test
