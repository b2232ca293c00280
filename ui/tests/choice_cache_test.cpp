// The sheet's choice-list cache over the page fixture model: one build per
// setting shared by two windows, released twice before it is freed, the
// current choice of a setting, and the failures that cache nothing.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_pixels.h>

#include "item_list.h"
#include "page_conflict_env.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace choice_cache_test {

namespace pt = platform::testing;
using page_conflict_env::W;
using page_conflict_env::WText;

class ChoiceCacheTest : public page_conflict_env::PageConflictEnv {
 protected:
  HWND second = nullptr;
  std::size_t heapBefore = 0;
  std::size_t gdiBefore = 0;

  void SetUp() override {
    PageConflictEnv::SetUp();
    sheet.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
    state.hPrinter = hPrinter;
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    // The model reads its record index on the first lookup and keeps it.
    ChoiceList* warm = DEVM_BuildItemList(hPrinter, model, SETID_ORIENTATION, UTIL_ResourceModule(), 0, nullptr,
                                          settings.data(), printer.data(), nullptr);
    CTL_FreeChoiceList(warm);
    heapBefore = pt::LiveHeapBlockCount();
    gdiBefore = pt::LiveGdiObjectCount();
    state.pSlotTable = PG_CreateSlotTable(nullptr, 0);
    ASSERT_NE(state.pSlotTable, nullptr);
    second = CreateWindowExW(0, TEXT("#32770"), TEXT("Dialog"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    SetWindowLongPtrW(second, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  }

  void TearDown() override {
    DestroyWindow(second);
    PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
    EXPECT_EQ(pt::LiveGdiObjectCount(), gdiBefore);
    PageConflictEnv::TearDown();
  }

  INT Acquire(HWND window, WORD id, ChoiceList** list) {
    return PG_AcquireChoiceList(window, UTIL_ResourceModule(), model, id, 0, nullptr, list);
  }
};

TEST_F(ChoiceCacheTest, OneSettingFromTwoWindowsIsBuiltOnceAndFreedAtTheSecondRelease) {
  ChoiceList* first = nullptr;
  ChoiceList* again = nullptr;
  ASSERT_EQ(Acquire(page, SETID_ORIENTATION, &first), 0);
  const std::size_t withList = pt::LiveHeapBlockCount();
  ASSERT_EQ(Acquire(second, SETID_ORIENTATION, &again), 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(pt::LiveHeapBlockCount(), withList);  // nothing built the second time
  EXPECT_EQ(CTL_GetChoiceCount(first), 2);
  EXPECT_EQ(WText(CTL_GetChoiceTitle(first)), WText(W(u"Orientation")));

  ControlContext context{};
  ASSERT_TRUE(PG_InitControlContext(&context, second, nullptr, 4, WM_COMMAND, PG_TYPE_DIALOG));
  EXPECT_EQ(PG_FindChoiceList(&context, SETID_ORIENTATION), first);
  EXPECT_TRUE(PG_ReleaseChoiceList(page, SETID_ORIENTATION));
  EXPECT_EQ(PG_FindChoiceList(&context, SETID_ORIENTATION), first);
  EXPECT_TRUE(PG_ReleaseChoiceList(second, SETID_ORIENTATION));
  EXPECT_EQ(PG_FindChoiceList(&context, SETID_ORIENTATION), nullptr);
  EXPECT_FALSE(PG_ReleaseChoiceList(page, SETID_ORIENTATION));
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore + 2);  // the slot table and its cache
}

TEST_F(ChoiceCacheTest, FailuresCacheNothing) {
  ChoiceList* list = reinterpret_cast<ChoiceList*>(&state);
  // A window without SheetData.
  HWND bare = CreateWindowExW(0, TEXT("#32770"), TEXT("Bare"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  EXPECT_EQ(Acquire(bare, SETID_ORIENTATION, &list), -1);
  EXPECT_EQ(list, nullptr);
  DestroyWindow(bare);
  // A setting without a list.
  EXPECT_EQ(Acquire(page, 60000, &list), -2);
  // No memory for the cache node: the built list is freed, nothing cached.
  unsigned n = 1;
  INT answer = -1;
  for (; n < 200; ++n) {
    pt::FailNthCall("GlobalAlloc", n);
    answer = Acquire(page, SETID_ORIENTATION, &list);
    pt::ClearFailures();
    if (answer == 0) break;
    EXPECT_EQ(PG_GetListCount(state.pSlotTable->pChoiceCache), 0) << n;
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore + 2) << n;
  }
  ASSERT_EQ(answer, 0);
  // The cache node's allocations come last: failing them answers -1.
  EXPECT_TRUE(PG_ReleaseChoiceList(page, SETID_ORIENTATION));
  pt::FailNthCall("GlobalAlloc", n - 1);
  EXPECT_EQ(Acquire(page, SETID_ORIENTATION, &list), -1);
  pt::ClearFailures();
  EXPECT_EQ(PG_GetListCount(state.pSlotTable->pChoiceCache), 0);
}

TEST_F(ChoiceCacheTest, TheCurrentChoiceOfASetting) {
  ControlContext context{};
  ASSERT_TRUE(PG_InitControlContext(&context, page, nullptr, 2, WM_COMMAND, PG_TYPE_PAGE));
  context.pModel = model;
  ChoiceEntry* entry = nullptr;
  // Not cached yet: acquired now.
  ASSERT_TRUE(PG_GetSettingCurrentChoice(&context, SETID_ORIENTATION, &entry));
  EXPECT_EQ(entry->value, 2u);
  EXPECT_EQ(WText(entry->pszText), WText(W(u"Landscape")));
  EXPECT_NE(PG_FindChoiceList(&context, SETID_ORIENTATION), nullptr);
  LPCWSTR text = nullptr;
  Set(SETID_ORIENTATION, 1);
  ASSERT_TRUE(PG_GetSettingChoiceText(&context, SETID_ORIENTATION, &text));
  EXPECT_EQ(WText(text), WText(W(u"Portrait")));
  LPCWSTR title = nullptr;
  ASSERT_TRUE(PG_GetSettingTitle(&context, SETID_ORIENTATION, &title));
  EXPECT_EQ(WText(title), WText(W(u"Orientation")));
  // A value none of the choices has.
  Set(SETID_ORIENTATION, 7);
  EXPECT_FALSE(PG_GetSettingCurrentChoice(&context, SETID_ORIENTATION, &entry));
  EXPECT_EQ(entry, nullptr);
  EXPECT_FALSE(PG_GetSettingChoiceText(&context, SETID_ORIENTATION, &text));
  EXPECT_FALSE(PG_GetSettingCurrentChoice(nullptr, SETID_ORIENTATION, &entry));
}

}  // namespace choice_cache_test
