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
#include "module_paths.h"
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

  // The model keeps the constraint records it read and the texts of the
  // names and values it showed: a change test reads them once, over copies
  // of the settings, before its heap count is taken.
  void WarmUpChanges() {
    const std::size_t before = pt::LiveHeapBlockCount();
    std::vector<BYTE> settingsCopy = settings;
    std::vector<BYTE> printerCopy = printer;
    const ConflictContext scratch{model, settingsCopy.data(), printerCopy.data()};
    auto readRecord = [&](BOOL fForward, WORD wRecord) {
      ChangedIdList list;
      CNF_InitChangedList(&list);
      CNF_CheckRecordList(fForward, &scratch, &list.pwIds, &list.wCount, 1, &wRecord);
      CNF_FreeChangedList(&list);
    };
    for (WORD record : {1, 2, 3, 4, 5}) readRecord(TRUE, record);
    readRecord(FALSE, 1);
    WCHAR text[CNF_ITEM_CHARS] = {};
    for (WORD id : {7, 13, 263, 296, 306, 321, 1281}) {
      CNF_FormatItemText(FALSE, UTIL_GetResourceModule(), &scratch, text, id, nullptr, nullptr);
      for (DWORD value : {0u, 1u, 2u, 4u, 7u, 150u, 257u, 258u}) {
        CNF_FormatItemText(FALSE, UTIL_GetResourceModule(), &scratch, text, id, &value, nullptr);
      }
    }
    heapBefore += pt::LiveHeapBlockCount() - before;
  }

  // An item table in a window's slot of the sheet.
  void ShowItems(INT nSlot, const CtrlInfo* pItems, WORD cItems) {
    auto* info = static_cast<WndInfo*>(GlobalAlloc(GPTR, sizeof(WndInfo)));
    ASSERT_NE(info, nullptr);
    info->pItems = pItems;
    info->cItems = cItems;
    if (state.pSlotTable->apSlots[nSlot] != nullptr) GlobalFree(state.pSlotTable->apSlots[nSlot]);
    state.pSlotTable->apSlots[nSlot] = info;
  }

  // Load, select, check for the mask, select again: what an activation runs.
  BOOL Activate(ControlContext* pContext, const CtrlInfo* pItems, INT cItems, WORD wMask = PG_CHECK_ON_ACTIVATE) {
    return PG_LoadBindingValues(pContext, pItems, cItems) && PG_SelectCurrentEntries(pContext, pItems, cItems) &&
           PG_CheckItemStates(pContext, pItems, cItems, wMask, nullptr) &&
           PG_SelectCurrentEntries(pContext, pItems, cItems);
  }
};

}  // namespace item_bindings_env
