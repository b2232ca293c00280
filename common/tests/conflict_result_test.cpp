// The conflict result's lists: growth out of the inline store, copies that own
// their blocks, emptying, allocation failures, and the priority of codes.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "constraints/conflict_result.h"

namespace {

struct ConflictResultDeleter {
  void operator()(ConflictResult* p) const { CNF_FreeConflictResult(p); }
};
using ResultHolder = std::unique_ptr<ConflictResult, ConflictResultDeleter>;

std::vector<WORD> RefreshEntries(const ConflictResult& r) {
  return std::vector<WORD>(r.pwRefresh, r.pwRefresh + r.wRefreshCount);
}

TEST(ConflictResultLists, NewResultIsEmptyAndPointsAtItsInlineStores) {
  ResultHolder r(CNF_CreateConflictResult());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->wConflictCode, 0);
  EXPECT_EQ(r->wForwardCount + r->wReverseCount + r->wRefreshCount, 0);
  EXPECT_EQ(r->pwForward, r->awForwardInline);
  EXPECT_EQ(r->pwReverse, r->awReverseInline);
  EXPECT_EQ(r->pwRefresh, r->awRefreshInline);
  EXPECT_EQ(CNF_FreeConflictResult(nullptr), 0);
}

TEST(ConflictResultLists, AppendKeepsOneOfEachAndRefusesMissingLists) {
  ResultHolder r(CNF_CreateConflictResult());
  // A repeated id also answers 0 and adds nothing: five calls leave three entries, in the order in
  // which each id first came.
  for (WORD id : {7, 8, 7, 9, 8}) ASSERT_EQ(CNF_AppendUniqueId(id, CNF_FORWARD_INLINE, &r->pwForward, &r->wForwardCount), 0);
  EXPECT_EQ(std::vector<WORD>(r->pwForward, r->pwForward + r->wForwardCount), (std::vector<WORD>{7, 8, 9}));
  EXPECT_EQ(CNF_AppendUniqueId(1, 8, nullptr, &r->wForwardCount), 1);
  EXPECT_EQ(CNF_AppendUniqueId(1, 8, &r->pwForward, nullptr), 1);
}

TEST(ConflictResultLists, TwentyFirstRefreshIdMovesToABlockOfTwentyFiveAndGrowsInFives) {
  ResultHolder r(CNF_CreateConflictResult());
  for (WORD id = 1; id <= 20; ++id) ASSERT_EQ(CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &r->pwRefresh, &r->wRefreshCount), 0);
  EXPECT_EQ(r->pwRefresh, r->awRefreshInline);
  // The list pointer goes in by address because growth replaces it: the inline store is full with
  // 20 ids, and id 21 makes the pointer leave it.
  ASSERT_EQ(CNF_AppendUniqueId(21, CNF_REFRESH_INLINE, &r->pwRefresh, &r->wRefreshCount), 0);
  ASSERT_NE(r->pwRefresh, r->awRefreshInline);
  EXPECT_EQ(GlobalSize(r->pwRefresh), 25 * sizeof(WORD));
  // Ids 22 to 25 use up the block of 25 entries, and 26 needs a second growth, to 30. The
  // comparison at the end shows that both moves kept the entries and their order.
  for (WORD id = 22; id <= 26; ++id) ASSERT_EQ(CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &r->pwRefresh, &r->wRefreshCount), 0);
  EXPECT_EQ(GlobalSize(r->pwRefresh), 30 * sizeof(WORD));
  std::vector<WORD> expected;
  for (WORD id = 1; id <= 26; ++id) expected.push_back(id);
  EXPECT_EQ(RefreshEntries(*r), expected);
}

TEST(ConflictResultLists, CopyOwnsItsBlockAndCanGrowLikeItsSource) {
  ResultHolder src(CNF_CreateConflictResult());
  src->wConflictCode = 8;
  src->wDetailBits = 0x0240;
  // More ids than the inline store of 20 takes, so that the copy has to allocate; the single
  // reverse id below covers the list that stays inline.
  for (WORD id = 1; id <= 21; ++id) CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &src->pwRefresh, &src->wRefreshCount);
  CNF_AppendUniqueId(4, CNF_REVERSE_INLINE, &src->pwReverse, &src->wReverseCount);
  ResultHolder copy(CNF_CreateConflictResult());
  ASSERT_EQ(CNF_CopyConflictResult(copy.get(), src.get()), 0);
  EXPECT_EQ(copy->wConflictCode, 8);
  EXPECT_EQ(copy->wDetailBits, 0x0240);
  EXPECT_EQ(RefreshEntries(*copy), RefreshEntries(*src));
  EXPECT_NE(copy->pwRefresh, src->pwRefresh);
  EXPECT_NE(copy->pwRefresh, copy->awRefreshInline);
  EXPECT_EQ(copy->pwReverse, copy->awReverseInline);
  EXPECT_EQ(copy->pwReverse[0], 4);
  // The copy's block leaves room for the appends its count promises.
  for (WORD id = 22; id <= 25; ++id) ASSERT_EQ(CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &copy->pwRefresh, &copy->wRefreshCount), 0);
  // The source goes first, so the read after it would touch a freed block if the copy shared one.
  // Entry 24 is id 25, the last one appended to the copy.
  src.reset();
  EXPECT_EQ(copy->pwRefresh[24], 25);
}

TEST(ConflictResultLists, ResetEmptiesEveryFieldAndReturnsToInlineStores) {
  ResultHolder r(CNF_CreateConflictResult());
  r->wConflictCode = 3;
  r->wDetailBits = 1;
  for (WORD id = 1; id <= 9; ++id) CNF_AppendUniqueId(id, CNF_FORWARD_INLINE, &r->pwForward, &r->wForwardCount);
  ASSERT_NE(r->pwForward, r->awForwardInline);
  EXPECT_EQ(CNF_ResetConflictResult(r.get()), 0);
  EXPECT_EQ(r->wConflictCode, 0);
  EXPECT_EQ(r->wDetailBits, 0);
  EXPECT_EQ(r->wForwardCount, 0);
  EXPECT_EQ(r->pwForward, r->awForwardInline);
  // The first ids were written inline before the list moved, so this also needs the inline entries
  // cleared, not just the count.
  EXPECT_EQ(r->awForwardInline[0], 0);
}

TEST(ConflictResultLists, AllocationFailureAnswersTwoAndKeepsTheEntries) {
  ResultHolder r(CNF_CreateConflictResult());
  for (WORD id = 1; id <= 8; ++id) CNF_AppendUniqueId(id, CNF_FORWARD_INLINE, &r->pwForward, &r->wForwardCount);
  // Armed after the eight inline appends, so that it hits the block the ninth id needs.
  platform::testing::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(CNF_AppendUniqueId(9, CNF_FORWARD_INLINE, &r->pwForward, &r->wForwardCount), 2);
  platform::testing::ClearFailures();
  EXPECT_EQ(r->wForwardCount, 8);
  EXPECT_EQ(r->pwForward, r->awForwardInline);
  EXPECT_EQ(r->pwForward[7], 8);

  for (WORD id = 1; id <= 21; ++id) CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &r->pwRefresh, &r->wRefreshCount);
  ResultHolder copy(CNF_CreateConflictResult());
  copy->wConflictCode = 5;
  platform::testing::FailNthCall("GlobalAlloc", 1);
  // The 21 refresh ids need a block in the copy. When it can't be had, the list must end empty and
  // inline, not pointing at the source's block, which both holders would then free.
  EXPECT_EQ(CNF_CopyConflictResult(copy.get(), r.get()), 2);
  platform::testing::ClearFailures();
  EXPECT_EQ(copy->wRefreshCount, 0);
  EXPECT_EQ(copy->pwRefresh, copy->awRefreshInline);

  platform::testing::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(CNF_CreateConflictResult(), nullptr);
  platform::testing::ClearFailures();
}

TEST(ConflictCodePriority, RankingFromMostToLeastSevere) {
  // The position decides, not the number: 6 stands above 1, and 0 stands last.
  const WORD ranking[] = {6, 1, 7, 8, 15, 14, 12, 10, 13, 11, 2, 5, 3, 9, 4, 0};
  for (size_t hi = 0; hi < std::size(ranking); ++hi) {
    for (size_t lo = hi + 1; lo < std::size(ranking); ++lo) {
      WORD code = ranking[lo];
      // Each pair is tried both ways, with the stronger code as candidate and then as current.
      // Sixteen codes make 120 pairs and 240 calls.
      CNF_KeepHigherPriorityCode(&code, ranking[hi]);
      EXPECT_EQ(code, ranking[hi]) << ranking[hi] << " over " << ranking[lo];
      code = ranking[hi];
      CNF_KeepHigherPriorityCode(&code, ranking[lo]);
      EXPECT_EQ(code, ranking[hi]) << ranking[lo] << " under " << ranking[hi];
    }
  }
}

TEST(ConflictCodePriority, UnrankedAndZeroCandidatesNeverReplace) {
  struct Case { WORD current, candidate, kept; };
  // 16 and 17 are not in the ranking above. As a candidate 16 loses even to 0, but as the current
  // code it gives way to a ranked 4, while a candidate 0 leaves it in place.
  const Case cases[] = {
      {3, 8, 8}, {8, 3, 8}, {9, 4, 9}, {4, 9, 9},
      {0, 16, 0}, {4, 16, 4}, {16, 0, 16}, {16, 4, 4}, {16, 17, 16}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    WORD code = c.current;
    CNF_KeepHigherPriorityCode(&code, c.candidate);
    EXPECT_EQ(code, c.kept) << c.current << " vs " << c.candidate;
  }
}

}  // namespace
