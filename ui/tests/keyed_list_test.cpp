// The keyed list: insertion positions counted from the oldest node, lookups
// with the any-subkey, and a destroy that frees nodes but never data.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <vector>

#include "page_engine/keyed_list.h"

namespace keyed_list_test {

namespace pt = platform::testing;

// Each test gets a fresh empty list between two readings of the live heap count. A test that
// allocates blocks of its own must free them before it ends, or the check in TearDown fails.
class KeyedListTest : public ::testing::Test {
 protected:
  // Data the list points at; the list never owns it.
  int data[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  KeyedList* list = nullptr;
  std::size_t heapBefore = 0;

  void SetUp() override {
    // Read before the list is created, so that the header counts towards the balance as well as
    // the nodes.
    heapBefore = pt::LiveHeapBlockCount();
    list = PG_CreateList();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    // Also runs after a test that has destroyed the list itself, so it relies on a null list being
    // accepted.
    PG_DestroyList(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  }

  // Pushes data[0..n-1] with key i and subkey 100 + i: data[0] is the oldest.
  void Fill(int n) {
    // A failed ASSERT here leaves only Fill; the calling test goes on with a shorter list.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(PG_PushListNode(list, i, 100 + i, &data[i]));
  }

  // The data in insertion order, position 0 first.
  std::vector<int> ByPosition() {
    std::vector<int> out;
    // The result is dereferenced unchecked, so every position below the count must hold data. A
    // null list counts -1, which skips the loop and gives an empty vector.
    for (INT i = 0; i < PG_GetListCount(list); ++i) out.push_back(*static_cast<int*>(PG_GetListDataAt(list, i)));
    return out;
  }

  // The data from the head.
  std::vector<int> FromHead() {
    std::vector<int> out;
    KeyedListNode* next = nullptr;
    // The cursor in next carries the walk from call to call. Null data can mark the end because a
    // push refuses null data.
    for (LPVOID d = PG_GetFirstListData(list, &next); d != nullptr; d = PG_GetNextListData(&next))
      out.push_back(*static_cast<int*>(d));
    return out;
  }
};

TEST_F(KeyedListTest, PositionsCountFromTheOldestNodeAndTheHeadIsNewest) {
  Fill(4);
  EXPECT_EQ(PG_GetListCount(list), 4);
  EXPECT_EQ(ByPosition(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(FromHead(), (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(KeyedListTest, PositionalOperationsAsATable) {
  struct Case {
    const char* what;
    int op;  // 0 get, 1 remove, 2 insert (data[7] at i)
    INT i;
    bool answers;
    // Refused operations are checked against this too: they must leave the list as it was.
    std::vector<int> after;
    int got;  // get: the data found, -1 for null
  };
  // An insert at i puts the new node at position i and moves the node there, with all newer ones,
  // up by one: 7 at 2 turns 0 1 2 3 into 0 1 7 2 3. The count itself is refused, so an insert
  // never makes a new head.
  const Case cases[] = {
      {"get the oldest", 0, 0, true, {0, 1, 2, 3}, 0},
      {"get the head", 0, 3, true, {0, 1, 2, 3}, 3},
      {"get at the count", 0, 4, false, {0, 1, 2, 3}, -1},
      {"get below zero", 0, -1, false, {0, 1, 2, 3}, -1},
      {"remove the oldest", 1, 0, true, {1, 2, 3}, -1},
      {"remove in the middle", 1, 2, true, {0, 1, 3}, -1},
      {"remove the head", 1, 3, true, {0, 1, 2}, -1},
      {"remove at the count", 1, 4, false, {0, 1, 2, 3}, -1},
      {"insert at the oldest", 2, 0, true, {7, 0, 1, 2, 3}, -1},
      {"insert in the middle", 2, 2, true, {0, 1, 7, 2, 3}, -1},
      {"insert at the head's position", 2, 3, true, {0, 1, 2, 7, 3}, -1},
      {"insert at the count", 2, 4, false, {0, 1, 2, 3}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removals and inserts change the list, so each case starts from a new one; without this
    // destroy the old one would leak.
    PG_DestroyList(&list);
    list = PG_CreateList();
    Fill(4);
    if (c.op == 0) {
      auto* d = static_cast<int*>(PG_GetListDataAt(list, c.i));
      EXPECT_EQ(d != nullptr, c.answers);
      // -1 can stand for null because data holds only 0 to 7.
      EXPECT_EQ(d != nullptr ? *d : -1, c.got);
    } else if (c.op == 1) {
      EXPECT_EQ(PG_RemoveListNodeAt(list, c.i) != FALSE, c.answers);
    } else {
      EXPECT_EQ(PG_InsertListNodeAt(list, c.i, 7, 0, &data[7]) != FALSE, c.answers);
    }
    EXPECT_EQ(ByPosition(), c.after);
    EXPECT_EQ(PG_GetListCount(list), static_cast<INT>(c.after.size()));
  }
}

TEST_F(KeyedListTest, LookupMatchesTheSubkeyExactlyOrAnyWithFFFF) {
  ASSERT_TRUE(PG_PushListNode(list, 10, 1, &data[1]));
  ASSERT_TRUE(PG_PushListNode(list, 10, 2, &data[2]));
  ASSERT_TRUE(PG_PushListNode(list, 11, 1, &data[3]));
  EXPECT_EQ(PG_FindListData(list, 10, 1), &data[1]);
  EXPECT_EQ(PG_FindListData(list, 10, 2), &data[2]);
  EXPECT_EQ(PG_FindListData(list, 10, 3), nullptr);
  // Any subkey: the first match from the head, the newest.
  EXPECT_EQ(PG_FindListData(list, 10, PG_ANY_SUBKEY), &data[2]);
  EXPECT_EQ(PG_FindListData(list, 12, PG_ANY_SUBKEY), nullptr);
  KeyedListNode* previous = nullptr;
  KeyedListNode* node = PG_FindListNode(list, 10, 1, &previous);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(previous, nullptr);
  // The previous node is the neighbour on the head's side, here the newer 10/2.
  EXPECT_EQ(previous->pData, &data[2]);
  EXPECT_EQ(PG_FindListNode(list, 11, 1, &previous)->pData, &data[3]);
  // A match at the head has no such neighbour, and the value left by the earlier lookup is
  // overwritten with null.
  EXPECT_EQ(previous, nullptr);

  // Only the newest match goes: 10/2 is removed while 10/1 stays, leaving two of the three nodes.
  EXPECT_TRUE(PG_RemoveListNode(list, 10, PG_ANY_SUBKEY));
  EXPECT_EQ(PG_FindListData(list, 10, 2), nullptr);
  EXPECT_EQ(PG_FindListData(list, 10, 1), &data[1]);
  EXPECT_FALSE(PG_RemoveListNode(list, 10, 2));
  EXPECT_EQ(PG_GetListCount(list), 2);
}

TEST_F(KeyedListTest, DestroyFreesNodesButNeverTheData) {
  // A heap block rather than an element of data, so a destroy that freed it would show as a sixth
  // missing block.
  LPVOID owned = GlobalAlloc(GPTR, 16);
  ASSERT_TRUE(PG_PushListNode(list, 1, 1, owned));
  Fill(3);
  const std::size_t withNodes = pt::LiveHeapBlockCount();
  PG_DestroyList(&list);
  EXPECT_EQ(list, nullptr);
  // The header and four nodes are gone; the data block is still the caller's.
  EXPECT_EQ(pt::LiveHeapBlockCount(), withNodes - 5);
  EXPECT_EQ(GlobalFree(owned), nullptr);
  PG_DestroyList(&list);  // a cleared pointer is left alone
}

TEST_F(KeyedListTest, MissingListOrDataAndShortMemoryAnswerZero) {
  EXPECT_FALSE(PG_PushListNode(nullptr, 1, 1, &data[0]));
  EXPECT_FALSE(PG_PushListNode(list, 1, 1, nullptr));
  EXPECT_EQ(PG_GetListCount(nullptr), -1);
  EXPECT_EQ(PG_GetListDataAt(nullptr, 0), nullptr);
  EXPECT_FALSE(PG_RemoveListNodeAt(nullptr, 0));
  EXPECT_EQ(PG_FindListData(nullptr, 1, 1), nullptr);
  // With one node position 0 is valid, so the inserts below can fail only for their null data or
  // the failed allocation.
  Fill(1);
  EXPECT_FALSE(PG_InsertListNodeAt(list, 0, 2, 2, nullptr));
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_FALSE(PG_PushListNode(list, 3, 3, &data[3]));
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_FALSE(PG_InsertListNodeAt(list, 0, 3, 3, &data[3]));
  pt::ClearFailures();
  EXPECT_EQ(ByPosition(), (std::vector<int>{0}));
}

}  // namespace keyed_list_test
