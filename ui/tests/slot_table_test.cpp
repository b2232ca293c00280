// The sheet's slot table: the first entry of a window number wins, empty and
// out-of-range slots give nothing, each sheet's copy keeps its own rebuild
// flag, and freeing the table frees the cached choice lists.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_pixels.h>

#include <vector>

#include "choice_list.h"
#include "page_engine/control_context.h"
#include "page_engine/slot_table.h"

namespace slot_table_test {

namespace pt = platform::testing;

// The setting at index 1 is 262, so PG_FindItemSettingIndex has to answer 1 for it; a hit at index
// 0 would look the same as the 0 written on a miss.
constexpr ItemSetting kPaperSettings[] = {{8, PG_CHECK_ON_ACTIVATE}, {262, PG_CHECK_ON_REFRESH}};
// One array serves both the edit field and the up-down below. PG_FindSiblingItem pairs items
// through a shared setting list, so giving each its own equal array could break the pairing.
constexpr ItemSetting kCopiesSettings[] = {{1, 0}};
// The closing PG_NONE row is counted by kFirst, so window 5 reports 4 items, and that row also
// serves as the item without settings.
constexpr CtrlInfo kItems[] = {
    {1003, 2, kPaperSettings, PG_KIND_COMBO, nullptr, nullptr, 1002, PG_NONE, nullptr},
    {1005, 1, kCopiesSettings, PG_KIND_EDIT, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},
    {1006, 1, kCopiesSettings, PG_KIND_UPDOWN, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},
    {PG_NONE, 0, nullptr, PG_KIND_NONE, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},
};
constexpr WndInfo kFirst = {kItems, 4, 9999, nullptr, nullptr, 0};
// Only the first two rows are visible through this count, so control 1006, at index 2, must not be
// found through window 55.
constexpr WndInfo kSecond = {kItems, 2, 1234, nullptr, nullptr, 0};
constexpr WndInfo kDialog = {nullptr, 0, 3080, nullptr, nullptr, 0};
constexpr WndInfoEntry kEntry5 = {5, &kFirst, nullptr};
// Same window number as kEntry5 but help topic 1234 instead of 9999, so the topic read back tells
// which entry won.
constexpr WndInfoEntry kEntry5Again = {5, &kSecond, nullptr};
constexpr WndInfoEntry kEntry4 = {4, &kDialog, nullptr};
constexpr WndInfoEntry kEntry55 = {55, &kSecond, nullptr};
constexpr WndInfoEntry kEntry56 = {56, &kSecond, nullptr};
// The tests pass a length to use a prefix of this list, so the order matters: 1 gives window 5
// alone, 2 adds window 4, 3 adds the repeated 5, 4 adds 55 and 5 adds 56.
const WndInfoEntry* const kList[] = {&kEntry5, &kEntry4, &kEntry5Again, &kEntry55, &kEntry56};

class SlotTableTest : public ::testing::Test {
 protected:
  SheetState state{};
  SheetData data{};
  HWND window = nullptr;
  std::size_t heapBefore = 0;
  std::size_t gdiBefore = 0;

  void SetUp() override {
    // Both baselines are taken before the window exists, and TearDown destroys the window before
    // comparing, so the window itself does not count as a leak.
    heapBefore = pt::LiveHeapBlockCount();
    gdiBefore = pt::LiveGdiObjectCount();
    data.pState = &state;
    window = CreateWindowExW(0, TEXT("#32770"), TEXT("Page"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    // Lookups by window go from DWLP_USER to data and from there to state, so a test only has to
    // set state.pSlotTable.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
  }
  void TearDown() override {
    DestroyWindow(window);
    pt::ClearFailures();
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
    EXPECT_EQ(pt::LiveGdiObjectCount(), gdiBefore);
  }
};

TEST_F(SlotTableTest, TheFirstEntryOfARepeatedWindowWinsAndOtherSlotsStayEmpty) {
  state.pSlotTable = PG_CreateSlotTable(kList, 5);
  ASSERT_NE(state.pSlotTable, nullptr);
  ASSERT_NE(PG_GetSlotWndInfo(window, 5), nullptr);
  EXPECT_EQ(PG_GetSlotWndInfo(window, 5)->dwHelpTopic, 9999u);
  EXPECT_EQ(PG_GetSlotItemCount(window, 5), 4);
  EXPECT_EQ(PG_GetSlotItems(window, 5), kItems);
  // Window 4 exists but has no items, which gives 0; a slot without an entry gives -1.
  EXPECT_EQ(PG_GetSlotItemCount(window, 4), 0);
  EXPECT_EQ(PG_GetSlotItemCount(window, 55), 2);

  struct Empty {
    INT slot;
    const char* why;
  };
  for (const Empty& e : {Empty{56, "above 55"}, Empty{-1, "negative"}, Empty{6, "not in the page list"},
                         Empty{0, "no window 0"}}) {
    SCOPED_TRACE(e.why);
    EXPECT_EQ(PG_GetSlotWndInfo(window, e.slot), nullptr);
    EXPECT_EQ(PG_GetSlotItems(window, e.slot), nullptr);
    EXPECT_EQ(PG_GetSlotItemCount(window, e.slot), -1);
    const CtrlInfo* items = kItems;
    INT count = 7;
    EXPECT_FALSE(PG_GetSlotItemTable(window, e.slot, &items, &count));
    EXPECT_EQ(PG_FindItemByControlId(window, e.slot, 1003), nullptr);
  }
  const CtrlInfo* items = nullptr;
  // Slot 5 is filled, so the refusal here comes from the null count pointer.
  EXPECT_FALSE(PG_GetSlotItemTable(window, 5, &items, nullptr));
  EXPECT_EQ(PG_FindItemByControlId(window, 5, 1005), &kItems[1]);
  EXPECT_EQ(PG_FindItemByControlId(window, 5, 4242), nullptr);
  EXPECT_EQ(PG_FindItemByControlId(window, 55, 1006), nullptr);  // beyond the copy's count
  PG_FreeSlotTable(state.pSlotTable);
  state.pSlotTable = nullptr;
  EXPECT_EQ(PG_GetSheetSlots(window), nullptr);
}

TEST_F(SlotTableTest, CopiesAreShallowAndKeepTheirOwnRebuildFlag) {
  WndSlotTable* one = PG_CreateSlotTable(kList, 3);
  WndSlotTable* two = PG_CreateSlotTable(kList, 3);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // Raising the flag in one table must reach neither the other table nor the constant kFirst: the
  // slots are copies, while pItems still points at the same array.
  one->apSlots[5]->dwRebuild = 1;
  EXPECT_EQ(two->apSlots[5]->dwRebuild, 0u);
  EXPECT_EQ(kFirst.dwRebuild, 0u);
  EXPECT_NE(one->apSlots[5], two->apSlots[5]);
  EXPECT_EQ(one->apSlots[5]->pItems, two->apSlots[5]->pItems);
  PG_FreeSlotTable(one);
  PG_FreeSlotTable(two);
}

TEST_F(SlotTableTest, FreeingTheTableFreesTheCachedChoiceLists) {
  state.pSlotTable = PG_CreateSlotTable(kList, 2);
  ASSERT_NE(state.pSlotTable, nullptr);
  KeyedList* cache = PG_GetChoiceListCache(window);
  // The cache belongs to the table, so nodes pushed here are reached when the table is freed.
  ASSERT_EQ(cache, state.pSlotTable->pChoiceCache);
  const BYTE andBits[32] = {};
  const BYTE xorBits[32] = {0xFF, 0xFF};
  // Each pass allocates five heap blocks (list, entry array, two texts, node) and two icons, which
  // the table owns once the node is pushed.
  for (WORD id : {8, 262}) {
    auto* list = static_cast<ChoiceList*>(GlobalAlloc(GPTR, sizeof(ChoiceList)));
    ASSERT_NE(list, nullptr);
    list->wId = id;
    list->cEntries = 2;
    list->pEntries = static_cast<ChoiceEntry*>(GlobalAlloc(GPTR, 2 * sizeof(ChoiceEntry)));
    for (INT i = 0; i < 2; ++i) {
      list->pEntries[i].pszText = static_cast<LPWSTR>(GlobalAlloc(GPTR, 16));
      list->pEntries[i].hIcon = CreateIcon(nullptr, 16, 16, 1, 1, andBits, xorBits);
      ASSERT_NE(list->pEntries[i].hIcon, nullptr);
    }
    auto* node = static_cast<CachedChoiceList*>(GlobalAlloc(GPTR, sizeof(CachedChoiceList)));
    *node = CachedChoiceList{id, list, 2};
    ASSERT_TRUE(PG_PushListNode(cache, id, PG_ANY_SUBKEY, node));
  }
  // Shows that the icons are being counted, so the comparison with gdiBefore in TearDown means
  // something.
  EXPECT_GT(pt::LiveGdiObjectCount(), gdiBefore);
  PG_FreeSlotTable(state.pSlotTable);
  state.pSlotTable = nullptr;
}

TEST_F(SlotTableTest, EachFailedAllocationOfATableFreesEverything) {
  unsigned failed = 0;
  unsigned n = 1;
  WndSlotTable* table = nullptr;
  // Five allocations are needed, so n = 1 to 5 each fail at a different one and n = 6 yields the
  // table. The repeated window 5 in the list costs no allocation. The bound of 16 ends the loop if
  // no table ever comes back.
  for (; n < 16 && table == nullptr; ++n) {
    SCOPED_TRACE(n);
    pt::FailNthCall("GlobalAlloc", n);
    table = PG_CreateSlotTable(kList, 4);
    pt::ClearFailures();
    if (table != nullptr) break;
    ++failed;
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  }
  // The table, slots 4, 5 and 55, the cache.
  EXPECT_EQ(failed, 5u);
  PG_FreeSlotTable(table);
}

TEST_F(SlotTableTest, ItemAccessorsAndTheSiblingOfAnItem) {
  state.pSlotTable = PG_CreateSlotTable(kList, 1);
  ASSERT_NE(state.pSlotTable, nullptr);
  INT id = 0;
  SHORT kind = 0;
  EXPECT_TRUE(PG_GetItemControlId(PG_GetItemAt(kItems, 1), &id));
  EXPECT_EQ(id, 1005);
  EXPECT_TRUE(PG_GetItemKind(&kItems[2], &kind));
  EXPECT_EQ(kind, PG_KIND_UPDOWN);
  EXPECT_EQ(PG_GetItemSettingCount(&kItems[0]), 2);
  EXPECT_EQ(PG_GetItemSettingCount(nullptr), -1);
  EXPECT_FALSE(PG_GetItemControlId(nullptr, &id));
  EXPECT_FALSE(PG_GetItemKind(&kItems[0], nullptr));
  EXPECT_EQ(PG_GetItemKindData(nullptr), nullptr);
  EXPECT_EQ(PG_GetItemAt(nullptr, 0), nullptr);

  // Starts at 9 so that the 0 written on a miss shows. Since 0 is also a valid index, callers must
  // look at the return value.
  INT index = 9;
  EXPECT_TRUE(PG_FindItemSettingIndex(&kItems[0], 262, &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(PG_FindItemSettingIndex(&kItems[0], 999, &index));
  EXPECT_EQ(index, 0);
  index = 9;
  EXPECT_FALSE(PG_FindItemSettingIndex(&kItems[3], 8, &index));
  EXPECT_EQ(index, 0);

  ControlContext context{};
  ASSERT_TRUE(PG_InitControlContext(&context, window, nullptr, 5, WM_COMMAND, PG_TYPE_PAGE));
  // The edit field's up-down partner shares its setting list.
  EXPECT_EQ(PG_FindSiblingItem(&context, window, &kItems[1], PG_KIND_UPDOWN), &kItems[2]);
  EXPECT_EQ(PG_FindSiblingItem(&context, window, &kItems[2], PG_KIND_EDIT), &kItems[1]);
  // The combo has a different setting list from the up-down, so there is no partner.
  EXPECT_EQ(PG_FindSiblingItem(&context, window, &kItems[0], PG_KIND_UPDOWN), nullptr);
  EXPECT_EQ(PG_FindSiblingItem(nullptr, window, &kItems[1], PG_KIND_UPDOWN), nullptr);
  PG_FreeSlotTable(state.pSlotTable);
  state.pSlotTable = nullptr;
}

}  // namespace slot_table_test
