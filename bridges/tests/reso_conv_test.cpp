// kestrcv: the area-weighted reduction fed line by line, and its limits.
#include <vector>

#include "bridge_library.h"
#include "kestrcv.h"

namespace {

using Lines = std::vector<std::vector<BYTE>>;

class ResoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(GetHandle, nullptr); }
  void TearDown() override {
    for (ResoConvState* state : handles_) FreeHandle(state);
  }

  // A handle initialised for source dpi x, y and a target dpi.
  ResoConvState* Initialised(WORD dpiX = 300, WORD dpiY = 300, WORD target = 150) {
    ResoConvState* state = GetHandle();
    handles_.push_back(state);
    EXPECT_EQ(Init(state, RESO_MODE_AREA_MEAN, dpiX, dpiY, target), 1);
    return state;
  }

  // Feeds every line; answers the reduced lines in order, and in `results`
  // what each feed answered.
  Lines Feed(ResoConvState* state, const Lines& lines, WORD bits, std::vector<LONG>* results = nullptr) {
    Lines out;
    for (const auto& line : lines) {
      const LONG size = Convert(state, line.data(), static_cast<WORD>(line.size()), 0, bits);
      if (results != nullptr) results->push_back(size);
      if (size > 0) {
        std::vector<BYTE> ready(size);
        EXPECT_EQ(GetLine(state, ready.data(), static_cast<WORD>(size)), 1);
        out.push_back(ready);
      }
    }
    return out;
  }

  Lines Reduce(WORD sw, WORD sh, WORD tw, WORD th, const Lines& lines, WORD bits) {
    ResoConvState* state = Initialised();
    EXPECT_EQ(CreateParam(state, sw, sh, tw, th), 1);
    return Feed(state, lines, bits);
  }

  BridgeLibrary rcv_{"kestrcv.dll"};
  std::vector<ResoConvState*> handles_;

  decltype(&ResoConv_GetHandle32) GetHandle =
      rcv_.Bind<decltype(ResoConv_GetHandle32)>("ResoConv_GetHandle32");
  decltype(&ResoConv_FreeHandle32) FreeHandle =
      rcv_.Bind<decltype(ResoConv_FreeHandle32)>("ResoConv_FreeHandle32");
  decltype(&ResoConv_Init32) Init = rcv_.Bind<decltype(ResoConv_Init32)>("ResoConv_Init32");
  decltype(&ResoConv_GetNewSize32) NewSize =
      rcv_.Bind<decltype(ResoConv_GetNewSize32)>("ResoConv_GetNewSize32");
  decltype(&ResoConv_CreateConvParam32) CreateParam =
      rcv_.Bind<decltype(ResoConv_CreateConvParam32)>("ResoConv_CreateConvParam32");
  decltype(&ResoConv_ConvertData32) Convert =
      rcv_.Bind<decltype(ResoConv_ConvertData32)>("ResoConv_ConvertData32");
  decltype(&ResoConv_GetLineData32) GetLine =
      rcv_.Bind<decltype(ResoConv_GetLineData32)>("ResoConv_GetLineData32");
};

TEST_F(ResoTest, EqualSizesCopyEveryLineAsItIs) {
  // Lines longer than the pixels need keep only the pixels.
  const Lines lines = {{1, 2, 3, 4, 5, 6, 99}, {7, 8, 9, 10, 11, 12, 99}};
  EXPECT_EQ(Reduce(2, 2, 2, 2, lines, 24), (Lines{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
  // Any whole number of bytes a pixel passes through; less than a byte would
  // make lines of no bytes, which could never be told ready.
  EXPECT_EQ(Reduce(2, 1, 2, 1, {{1, 2, 3, 4}}, 16), (Lines{{1, 2, 3, 4}}));
  ResoConvState* state = Initialised();
  ASSERT_EQ(CreateParam(state, 8, 1, 8, 1), 1);
  const BYTE bits[1] = {0xA5};
  EXPECT_EQ(Convert(state, bits, 1, 0, 1), -1);
}

TEST_F(ResoTest, HalvingAveragesPairsInBothDirections) {
  ResoConvState* state = Initialised();
  ASSERT_EQ(CreateParam(state, 4, 2, 2, 1), 1);
  std::vector<LONG> results;
  const Lines out = Feed(state, {{10, 20, 30, 40}, {20, 30, 40, 50}}, 8, &results);
  EXPECT_EQ(results, (std::vector<LONG>{0, 2}));
  EXPECT_EQ(out, (Lines{{20, 40}}));
}

TEST_F(ResoTest, ThreeToTwoSharesTheMiddleRow) {
  ResoConvState* state = Initialised();
  ASSERT_EQ(CreateParam(state, 1, 3, 1, 2), 1);
  std::vector<LONG> results;
  const Lines out = Feed(state, {{0}, {90}, {180}}, 8, &results);
  // Row 0 takes source row 0 whole and half of row 1: (0 x 256 + 90 x 128) / 384;
  // row 1 the other half of row 1 and row 2 whole: (90 x 128 + 180 x 256) / 384.
  EXPECT_EQ(results, (std::vector<LONG>{0, 1, 1}));
  EXPECT_EQ(out, (Lines{{30}, {150}}));
}

TEST_F(ResoTest, EachByteOfAColourPixelIsReducedOnItsOwn) {
  EXPECT_EQ(Reduce(2, 1, 1, 1, {{10, 100, 200, 20, 110, 251}}, 24), (Lines{{15, 105, 226}}));
}

TEST_F(ResoTest, ConstantImageStaysConstant) {
  const Lines lines(7, std::vector<BYTE>(5 * 3, 77));
  const Lines out = Reduce(5, 7, 3, 2, lines, 24);
  EXPECT_EQ(out, Lines(2, std::vector<BYTE>(3 * 3, 77)));
}

TEST_F(ResoTest, RatioLimitIsFourteenOnEitherAxis) {
  ResoConvState* state = Initialised();
  struct Case {
    WORD sw, sh, tw, th;
    SHORT result;
  };
  const Case cases[] = {{15, 1, 1, 1, 0}, {14, 1, 1, 1, 1},  {1, 15, 1, 1, 0}, {1, 14, 1, 1, 1},
                        {30, 1, 2, 1, 0}, {29, 28, 2, 2, 1}, {1, 1, 2, 1, 0},  {0, 1, 1, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CreateParam(state, c.sw, c.sh, c.tw, c.th), c.result)
        << c.sw << "x" << c.sh << " to " << c.tw << "x" << c.th;
  }
  // Fourteen rows make one: all sixteen line buffers are never exceeded.
  ASSERT_EQ(CreateParam(state, 1, 14, 1, 1), 1);
  std::vector<LONG> results;
  Feed(state, Lines(14, std::vector<BYTE>{200}), 8, &results);
  EXPECT_EQ(results.back(), 1);
}

TEST_F(ResoTest, ProposedSizeFollowsTheResolutionWithinTheRatioLimit) {
  ResoConvState* state = Initialised(600, 300, 20);
  WORD width = 0, height = 0;
  ASSERT_EQ(NewSize(state, 300, 300, 300, 300, &width, &height), 1);
  EXPECT_EQ(width, 22);  // 10 would be a ratio of 30
  EXPECT_EQ(height, 22);
  ASSERT_EQ(NewSize(state, 300, 300, 600, 300, &width, &height), 1);
  EXPECT_EQ(width, 22);  // 600 x 20 / 600 = 20 would be a ratio of 15
  EXPECT_EQ(height, 22);
  ResoConvState* full = Initialised(300, 300, 300);
  ASSERT_EQ(NewSize(full, 100, 100, 100, 1, &width, &height), 1);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 1);  // never more than B
}

TEST_F(ResoTest, UninitialisedOrBadArgumentsAnswerZero) {
  ResoConvState* fresh = GetHandle();
  handles_.push_back(fresh);
  WORD width = 0, height = 0;
  EXPECT_EQ(NewSize(fresh, 10, 10, 10, 10, &width, &height), 0);
  EXPECT_EQ(CreateParam(fresh, 2, 2, 1, 1), 0);
  const BYTE line[2] = {};
  EXPECT_EQ(Convert(fresh, line, 2, 0, 8), -1);
  EXPECT_EQ(Init(fresh, 2, 300, 300, 150), 0);
  EXPECT_EQ(Init(fresh, 1, 300, 0, 150), 0);
  EXPECT_EQ(Init(nullptr, 1, 300, 300, 150), 0);
  ResoConvState* state = Initialised();
  EXPECT_EQ(NewSize(state, 10, 10, 10, 10, nullptr, &height), 0);
  EXPECT_EQ(NewSize(state, 0, 10, 10, 10, &width, &height), 0);
  BYTE out[4];
  EXPECT_EQ(GetLine(state, out, 4), 0);  // nothing ready yet
  EXPECT_EQ(GetLine(nullptr, out, 4), 0);
}

TEST_F(ResoTest, LinesThatDoNotFitTheImageAreRefused) {
  ResoConvState* state = Initialised();
  ASSERT_EQ(CreateParam(state, 4, 2, 2, 1), 1);
  const std::vector<BYTE> shortLine(3), firstLine(5), longerLine(6), colourLine(12);
  EXPECT_EQ(Convert(state, shortLine.data(), 3, 0, 8), -1);     // below 4 pixels
  EXPECT_EQ(Convert(state, colourLine.data(), 12, 0, 16), -1);  // 16 bits cannot be reduced
  EXPECT_EQ(Convert(state, colourLine.data(), 12, 0, 4), -1);   // less than a byte a pixel
  EXPECT_EQ(Convert(state, nullptr, 5, 0, 8), -1);
  EXPECT_EQ(Convert(state, firstLine.data(), 5, 0, 8), 0);
  EXPECT_EQ(Convert(state, longerLine.data(), 6, 0, 8), -1);    // longer than the first line
  EXPECT_EQ(Convert(state, colourLine.data(), 12, 0, 24), -1);  // another depth
  EXPECT_EQ(Convert(state, firstLine.data(), 4, 0, 8), 2);
  EXPECT_EQ(Convert(state, firstLine.data(), 4, 0, 8), -1);  // beyond the source height
}

TEST_F(ResoTest, WiderSecondImageMatchesAFreshHandle) {
  ResoConvState* reused = Initialised();
  ASSERT_EQ(CreateParam(reused, 2, 2, 1, 1), 1);
  Feed(reused, {{1, 2}, {3, 4}}, 8);
  // The second image's lines are longer than the first's buffers.
  Lines wide;
  for (int y = 0; y < 4; ++y) {
    std::vector<BYTE> line(12 * 3);
    for (std::size_t x = 0; x < line.size(); ++x) line[x] = static_cast<BYTE>(x * 7 + y * 31);
    wide.push_back(line);
  }
  ASSERT_EQ(CreateParam(reused, 12, 4, 5, 3), 1);
  const Lines again = Feed(reused, wide, 24);
  EXPECT_EQ(again.size(), 3u);
  EXPECT_EQ(again, Reduce(12, 4, 5, 3, wide, 24));
}

TEST_F(ResoTest, FreeingTheHandleLeavesNoMemory) {
  const std::size_t before = platform::testing::LiveHeapBlockCount();
  ResoConvState* state = GetHandle();
  ASSERT_EQ(Init(state, 1, 300, 300, 150), 1);
  ASSERT_EQ(CreateParam(state, 4, 2, 2, 1), 1);
  Feed(state, {{10, 20, 30, 40}}, 8);
  FreeHandle(state);
  FreeHandle(nullptr);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), before);
}

}  // namespace
