// Whole poster jobs: each page recorded, then written once per tile of the
// grid with its matrix moved by whole tiles, in the order the page's turn
// asks for, with the crop marks recorded once and written on every tile.
#include <gtest/gtest.h>

#include <cmath>

#include "imposition_job_world.h"

namespace kestgr_test {
namespace {

using PosterJobTest = ImpositionJobWorld;

// A4's printable width and height (201.6 x 288.6 mm) at 600 dpi.
constexpr double kPosterTileWidth = 2016 * 600 / 254.0;
constexpr double kPosterTileHeight = 2886 * 600 / 254.0;

// Which tile each side shows, from how far its page origin moved from the
// first side's (whole tiles; the origins are whole pixels).
std::vector<std::pair<int, int>> TileSteps(const std::vector<ImposedSide>& sides) {
  std::vector<std::pair<int, int>> steps;
  if (sides.empty() || sides[0].origins.empty()) return steps;
  const auto [x0, y0] = sides[0].origins.back();
  for (const ImposedSide& side : sides) {
    if (side.origins.empty()) return {};
    const auto [x, y] = side.origins.back();
    steps.emplace_back(static_cast<int>(std::lround((x0 - x) / kPosterTileWidth)),
                       static_cast<int>(std::lround((y0 - y) / kPosterTileHeight)));
  }
  return steps;
}

TEST_F(PosterJobTest, EachPageGoesOutOncePerTile) {
  using Steps = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> devmode;
    std::vector<std::pair<WORD, DWORD>> values;
    Steps steps;  // tile offsets from the first side's
  };
  const std::vector<Case> cases = {
      {"an unrotated page: x varies fastest", {}, {}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"reverse order walks the tiles backwards", {}, {{kSetReverseOrder, 1}}, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel();
    std::vector<std::pair<WORD, DWORD>> values = {{kSetPosterBooklet, 1}, {kSetPosterSize, kPosterTwoByTwo}};
    values.insert(values.end(), c.values.begin(), c.values.end());
    const std::vector<ImposedSide> sides = PlayImposed(MonoPage(c.devmode), 1, values);
    ASSERT_EQ(sides.size(), 4u);
    for (const ImposedSide& side : sides) {
      EXPECT_EQ(side.pages, std::vector<std::string>{"p0"});
      // Each tile writes its matrix: the cache is off while a page is replayed.
      EXPECT_EQ(side.origins.size(), 1u);
    }
    EXPECT_EQ(TileSteps(sides), c.steps) << ::testing::PrintToString(sides[0].origins);
  }
}

TEST_F(PosterJobTest, ATurnedPageWalksItsTilesDownTheRows) {
  // A landscape page is turned by a quarter on the sheet: y varies fastest
  // and runs from the last row up.
  const std::vector<ImposedSide> sides = PlayImposed(
      MonoPage({{kSetOrientation, 2}}), 1, {{kSetPosterBooklet, 1}, {kSetPosterSize, kPosterTwoByTwo}});
  ASSERT_EQ(sides.size(), 4u);
  // Tiles (0, 1), (0, 0), (1, 1), (1, 0), as offsets from the first.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, -1}, {1, 0}, {1, -1}};
  EXPECT_EQ(TileSteps(sides), expected) << ::testing::PrintToString(sides[0].origins);
}

TEST_F(PosterJobTest, CropMarksAreRecordedOnceAndWrittenOnEveryTile) {
  pclxl::Job job;
  const std::vector<ImposedSide> sides = PlayImposed(
      MonoPage(), 2, {{kSetPosterBooklet, 1}, {kSetPosterSize, kPosterTwoByTwo}, {kSetPosterMarks, 1}}, &job);
  ASSERT_EQ(sides.size(), 8u);
  for (std::size_t i = 0; i < sides.size(); ++i) {
    EXPECT_EQ(sides[i].pages, std::vector<std::string>{i < 4 ? "p0" : "p1"});
    EXPECT_EQ(sides[i].paths, 12u) << i;
  }
  const std::vector<std::string> pjl = PjlLines(job);
  EXPECT_TRUE(HasLine(pjl, "POSTER=4")) << ::testing::PrintToString(pjl);
}

}  // namespace
}  // namespace kestgr_test
