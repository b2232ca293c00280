// Booklet arithmetic: sides of a run, the page on each position of each
// side, signatures full and split, and the order in which a manual-duplex
// booklet writes its sides.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "job/booklet_side_count.h"

namespace {

TEST(BookletArithmetic, SideCountsOfRunsWithAndWithoutACover) {
  struct Case {
    INT first, last;
    BOOL cover;
    INT sides;
  };
  const Case cases[] = {
      {0, 7, FALSE, 4},  {0, 5, FALSE, 4},  {0, 0, FALSE, 2}, {0, 8, FALSE, 6}, {12, 23, FALSE, 6},
      // A single-sided cover from page 0: ((last + 6) / 4) x 2 - 1.
      {0, 5, TRUE, 3},   {0, 1, TRUE, 1},   {0, 2, TRUE, 3},  {0, 6, TRUE, 5},  {0, 10, TRUE, 7},
      // Only a run that starts at page 0 has the cover.
      {6, 13, TRUE, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BOOK_SideCount(c.first, c.last, c.cover), c.sides) << c.first << ".." << c.last << " cover " << c.cover;
  // The cover's formula for every run from page 0.
  for (INT last = 0; last < 40; ++last) EXPECT_EQ(BOOK_SideCount(0, last, TRUE), ((last + 6) / 4) * 2 - 1) << last;
}

// The pages of every side of a run, as {position 0, position 1}.
std::vector<std::pair<INT, INT>> SidesOf(INT first, INT last, INT binding, BOOL outsideIn, BOOL cover) {
  std::vector<std::pair<INT, INT>> sides;
  for (INT c = 0; c < BOOK_SideCount(first, last, cover); ++c)
    sides.emplace_back(BOOK_PageForSide(first, last, c, binding, 0, outsideIn, cover),
                       BOOK_PageForSide(first, last, c, binding, 1, outsideIn, cover));
  return sides;
}

TEST(BookletArithmetic, PagesOnEachSideOfEightAndSixPages) {
  using Sides = std::vector<std::pair<INT, INT>>;
  constexpr INT kB = BOOK_BLANK_PAGE;
  struct Case {
    const char* what;
    INT last;
    INT binding;
    BOOL outsideIn;
    BOOL cover;
    Sides sides;
  };
  const Case cases[] = {
      // Binding 2: the outer page of an even side sits at position 1, of an odd side at position 0.
      {"8 pages, outside-in, binding 2", 7, 2, TRUE, FALSE, {{0, 7}, {6, 1}, {2, 5}, {4, 3}}},
      {"binding 1 swaps the positions", 7, 1, TRUE, FALSE, {{7, 0}, {1, 6}, {5, 2}, {3, 4}}},
      {"inside-out starts with the innermost sheet", 7, 2, FALSE, FALSE, {{4, 3}, {2, 5}, {6, 1}, {0, 7}}},
      {"6 pages: blanks where the page passes 5", 5, 2, TRUE, FALSE, {{0, kB}, {kB, 1}, {2, 5}, {4, 3}}},
      // A single-sided cover: three sides, the cover's alone on its sheet
      // and carrying the first and the last page.
      {"6 pages behind a cover", 5, 2, TRUE, TRUE, {{0, 5}, {1, 4}, {3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sides expected = c.sides;
    for (auto& side : expected) {
      if (side.first > c.last) side.first = kB;
      if (side.second > c.last) side.second = kB;
    }
    EXPECT_EQ(SidesOf(0, c.last, c.binding, c.outsideIn, c.cover), expected);
  }
  // The same run further on in the store keeps its shape.
  EXPECT_EQ(SidesOf(16, 23, 2, TRUE, FALSE), (Sides{{16, 23}, {22, 17}, {18, 21}, {20, 19}}));
}

TEST(BookletArithmetic, EveryPageOfARandomRunLandsOnExactlyOnePosition) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 2000; ++round) {
    const INT first = std::uniform_int_distribution<INT>(0, 3)(random) == 0
                          ? 0
                          : std::uniform_int_distribution<INT>(0, 60)(random);
    const INT last = first + std::uniform_int_distribution<INT>(0, 70)(random);
    const BOOL cover = std::uniform_int_distribution<INT>(0, 1)(random);
    const INT binding = std::uniform_int_distribution<INT>(1, 2)(random);
    const BOOL outsideIn = std::uniform_int_distribution<INT>(0, 1)(random);
    SCOPED_TRACE(::testing::Message() << first << ".." << last << " cover " << cover << " binding " << binding
                                      << " outside-in " << outsideIn);
    std::map<INT, int> seen;
    int blanks = 0;
    for (const auto& [a, b] : SidesOf(first, last, binding, outsideIn, cover)) {
      for (INT page : {a, b}) {
        if (page == BOOK_BLANK_PAGE) {
          ++blanks;
          continue;
        }
        ASSERT_GE(page, first);
        ASSERT_LE(page, last);
        ++seen[page];
      }
    }
    ASSERT_EQ(static_cast<INT>(seen.size()), last - first + 1);
    for (const auto& [page, times] : seen) ASSERT_EQ(times, 1) << page;
    ASSERT_EQ(blanks + static_cast<int>(seen.size()), 2 * BOOK_SideCount(first, last, cover));
  }
}

TEST(BookletArithmetic, SignatureFullness) {
  struct Case {
    INT first, last, sheets;
    BOOL cover;
    INT answer;
  };
  const Case cases[] = {
      {0, 7, 2, FALSE, BOOK_SIGNATURE_FULL},  {0, 6, 2, FALSE, BOOK_SIGNATURE_OPEN},
      {0, 5, 2, TRUE, BOOK_SIGNATURE_FULL},   {0, 4, 2, TRUE, BOOK_SIGNATURE_OPEN},
      {6, 13, 2, TRUE, BOOK_SIGNATURE_FULL},  {6, 12, 2, TRUE, BOOK_SIGNATURE_OPEN},
      {0, 99, 0, FALSE, BOOK_SIGNATURE_OPEN}, {0, 99, -3, TRUE, BOOK_SIGNATURE_OPEN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BOOK_SignatureFull(c.first, c.last, c.sheets, c.cover), c.answer)
        << c.first << ".." << c.last << " k " << c.sheets << " cover " << c.cover;
}

TEST(BookletArithmetic, SplitIntoSignaturesOfAtMostKSheets) {
  // 40 pages, 3 sheets a signature: 10 sheets in 3, 3, 2 and 2.
  ASSERT_EQ(BOOK_SplitSignatures(40, FALSE, 3, nullptr), 4);
  BookSignature records[4] = {};
  ASSERT_EQ(BOOK_SplitSignatures(40, FALSE, 3, records), 0);
  const std::vector<std::pair<WORD, WORD>> inOrder = {{0, 11}, {12, 23}, {24, 31}, {32, 39}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::make_pair(records[i].firstPage, records[i].lastPage), inOrder[i]) << i;
  // Reverse order fills the records from the last: signature 0 in the last record.
  ASSERT_EQ(BOOK_SplitSignatures(40, TRUE, 3, records), 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::make_pair(records[i].firstPage, records[i].lastPage), inOrder[3 - i]) << i;
  // A last signature that is not full ends at the last page.
  BookSignature three[3] = {};
  ASSERT_EQ(BOOK_SplitSignatures(10, FALSE, 1, nullptr), 3);
  ASSERT_EQ(BOOK_SplitSignatures(10, FALSE, 1, three), 0);
  EXPECT_EQ(std::make_pair(three[2].firstPage, three[2].lastPage), std::make_pair(WORD{8}, WORD{9}));
  // Below one sheet a signature, the run is one signature.
  for (INT sheets : {0, -1}) {
    ASSERT_EQ(BOOK_SplitSignatures(40, FALSE, sheets, nullptr), 1) << sheets;
    BookSignature one = {};
    ASSERT_EQ(BOOK_SplitSignatures(40, FALSE, sheets, &one), 0);
    EXPECT_EQ(std::make_pair(one.firstPage, one.lastPage), std::make_pair(WORD{0}, WORD{39}));
  }
  EXPECT_EQ(BOOK_SplitSignatures(-1, FALSE, 3, nullptr), -1);
}

TEST(BookletArithmetic, ManualDuplexWritesEverySideOnceBacksFirst) {
  for (INT sides : {2, 3, 4, 5, 7, 8}) {
    for (BOOL manualFeed : {FALSE, TRUE}) {
      SCOPED_TRACE(::testing::Message() << sides << " sides, manual feed " << manualFeed);
      std::vector<INT> order;
      for (INT step = 0; step < sides; ++step) order.push_back(BOOK_ManualDuplexSide(step, sides, manualFeed));
      EXPECT_EQ(std::set<INT>(order.begin(), order.end()).size(), static_cast<size_t>(sides));
      for (INT side : order) {
        EXPECT_TRUE(side >= 0 && side < sides) << side;
      }
      // The first pass (odd sides, the backs) comes before every front, and
      // the fronts go out in order.
      const INT backs = sides / 2;
      for (INT step = 0; step < sides; ++step) EXPECT_EQ(order[step] % 2 != 0, step < backs) << step;
      for (INT step = backs; step < sides; ++step) EXPECT_EQ(order[step], 2 * (step - backs));
      // From a normal tray the backs go out from the last sheet's down.
      if (!manualFeed && backs > 1) {
        EXPECT_GT(order[0], order[backs - 1]);
      }
    }
  }
  EXPECT_EQ(BOOK_ManualDuplexSide(0, 3, FALSE), 1);
}

}  // namespace
