// What the binding tests share: a page and a second window of one sheet with
// their binding lists, control contexts and an empty slot table over the
// page fixture model, with warmed-up model caches so that heap counts show
// only what the tests leave behind.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include "choice_list.h"
#include "config_file.h"
#include "item_list.h"
#include "page_conflict_env.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_bindings.h"
#include "page_engine/keyed_list.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace item_bindings_env {

namespace pt = platform::testing;

constexpr WORD kNoList = 60000;  // a setting the model gives no choice list
constexpr WORD kBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;

const ItemSetting kOrientation[] = {{SETID_ORIENTATION, kBoth}};
const ItemSetting kSourceAndOrientation[] = {{13, kBoth}, {SETID_ORIENTATION, kBoth}};
const ItemSetting kWithoutList[] = {{kNoList, kBoth}, {SETID_ORIENTATION, kBoth}};
const ItemSetting kScale[] = {{263, kBoth}};
const ItemSetting kCopies[] = {{12, kBoth}};  // a range of kind 4
const ItemSetting kShift[] = {{268, kBoth}};
const ItemSetting kRefreshOnly[] = {{SETID_ORIENTATION, PG_CHECK_ON_REFRESH}};

inline CtrlInfo Item(INT nControlId, const ItemSetting* pSettings, INT cSettings, SHORT nKind = PG_KIND_LIST) {
  CtrlInfo item{};
  item.nControlId = nControlId;
  item.cSettings = cSettings;
  item.pSettings = pSettings;
  item.nKind = nKind;
  item.nLabelControlId = PG_NONE;
  item.nLabelStringId = PG_NONE;
  return item;
}

class ItemBindingsTest : public page_conflict_env::PageConflictEnv {
 protected:
  HWND second = nullptr;
  BindingLists lists{};
  ControlContext pageContext{};
  ControlContext secondContext{};
  std::size_t heapBefore = 0;

  void SetUp() override {
    PageConflictEnv::SetUp();
    sheet.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
    state.hPrinter = hPrinter;
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    // The model reads its record index on the first lookup and keeps it.
    ChoiceList* warm = DEVM_BuildItemList(hPrinter, model, SETID_ORIENTATION, UTIL_ResourceModule(), 0, nullptr,
                                          settings.data(), printer.data(), nullptr);
    CTL_FreeChoiceList(warm);
    // And its constraint records on the first check of each value.
    for (DWORD value : {1u, 2u, 4u, 7u}) {
      for (WORD id : {WORD{SETID_ORIENTATION}, WORD{13}, WORD{12}}) {
        ASSERT_EQ(CNF_CheckSetting(0, hPrinter, model, settings.data(), printer.data(), nullptr, id, 2, &value,
                                   result, nullptr, 0),
                  0);
      }
    }
    heapBefore = pt::LiveHeapBlockCount();
    state.pSlotTable = PG_CreateSlotTable(nullptr, 0);
    ASSERT_NE(state.pSlotTable, nullptr);
    lists.pBindings = PG_CreateList();
    lists.pStates = PG_CreateList();
    sheet.pBindingLists = &lists;
    for (KeyedList*& list : sheet.apControlLists) list = PG_CreateList();
    second = CreateWindowExW(0, TEXT("#32770"), TEXT("Second"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    SetWindowLongPtrW(second, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
    ASSERT_TRUE(PG_InitControlContext(&pageContext, page, nullptr, 2, WM_INITDIALOG, PG_TYPE_PAGE));
    ASSERT_TRUE(PG_InitControlContext(&secondContext, second, nullptr, 3, WM_INITDIALOG, PG_TYPE_PAGE));
  }

  void TearDown() override {
    DestroyWindow(second);
    EXPECT_EQ(PG_GetListCount(lists.pBindings), 0) << "a binding record was left";
    EXPECT_EQ(PG_GetListCount(lists.pStates), 0) << "a state record was left";
    PG_DestroyList(&lists.pBindings);
    PG_DestroyList(&lists.pStates);
    sheet.pBindingLists = nullptr;
    for (KeyedList*& list : sheet.apControlLists) PG_DestroyList(&list);
    EXPECT_EQ(PG_GetListCount(state.pSlotTable->pChoiceCache), 0) << "a choice list was left";
    PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
    PageConflictEnv::TearDown();
  }

  // Load, select, check for the mask, select again: what an activation runs.
  BOOL Activate(ControlContext* pContext, const CtrlInfo* pItems, INT cItems, WORD wMask = PG_CHECK_ON_ACTIVATE) {
    return PG_LoadBindingValues(pContext, pItems, cItems) && PG_SelectCurrentEntries(pContext, pItems, cItems) &&
           PG_CheckItemStates(pContext, pItems, cItems, wMask, nullptr) &&
           PG_SelectCurrentEntries(pContext, pItems, cItems);
  }
};

}  // namespace item_bindings_env
