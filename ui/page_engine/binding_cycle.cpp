// The cycle that keeps a window's bindings right: bind when it opens, load
// the values, select the current entries and check the states when it
// becomes active or an item changed something, and release everything when
// the sheet applies or cancels; and the ranges a range item offers.
#include "constraints/constraint_engine.h"
#include "dm_client.h"
#include "item_values.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_bindings.h"
#include "page_engine/keyed_list.h"
#include "page_engine/slot_table.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// A setting may be what a multi-setting item shows.
BOOL MayBeCurrent(HWND hWnd, WORD wSettingId) {
  // A setting without a state record cannot be current. States 0, 14 and 15 pass; any other state
  // rules the setting out.
  WORD state = 0;
  if (!PG_GetSettingState(hWnd, wSettingId, &state, nullptr)) return FALSE;
  return state == 0 || state == 14 || state == 15;
}

// These two kinds have separate entries that can be found by index. A range has just its two ends,
// so it gets no choice index.
BOOL HasChoiceKind(const ChoiceList* pList) {
  WORD kind = CTL_GetChoiceKind(pList);
  return kind == CHOICE_KIND_ON_OFF || kind == CHOICE_KIND_LIST;
}

// Null when the window has no sheet state; the check then runs without a printer handle.
HANDLE SheetPrinter(HWND hWnd) {
  SheetState* state = PG_GetSheetState(hWnd);
  return state != nullptr ? state->hPrinter : nullptr;
}

ModelContext* SheetModel(HWND hWnd) {
  SheetState* state = PG_GetSheetState(hWnd);
  return state != nullptr ? state->pModelContext : nullptr;
}

// One check into a block; FALSE when the engine answers anything but 0.
BOOL CheckInto(HWND hWnd, LPVOID pSettings, LPVOID pPrinterSettings, const WORD* pwChangedIds, WORD wSettingId,
               WORD wValueType, LPCVOID pValue, ConflictResult* pBlock) {
  // A missing block counts as a failed check. A null pValue checks the setting as a whole, while a
  // value checks that one choice; the callers keep the two answers in separate blocks.
  if (pBlock == nullptr) return FALSE;
  return CNF_CheckSetting(0, SheetPrinter(hWnd), SheetModel(hWnd), pSettings, pPrinterSettings, pwChangedIds,
                          wSettingId, wValueType, pValue, pBlock, nullptr, 0) == 0;
}

}  // namespace

// Binding is all or nothing: the first failure releases what the window has bound so far and
// answers FALSE.
BOOL PG_BindWindowItems(HWND hWnd, ControlContext* pContext, SheetData* pData, const CtrlInfo* pItems,
                        INT cItems) {
  if (pContext == nullptr || pData == nullptr || pData->pBindingLists == nullptr || pItems == nullptr) return FALSE;
  for (INT i = 0; i < cItems; ++i) {
    const CtrlInfo& item = pItems[i];
    // An item without settings gets no binding record, so the later steps have to accept a missing
    // record.
    if (item.cSettings <= 0 || item.pSettings == nullptr) continue;
    BOOL ok = PG_CreateBindingRecord(hWnd, &item, pData->pBindingLists->pBindings) >= 0;
    BindingRecord* record = ok ? PG_FindBindingRecord(hWnd, &item) : nullptr;
    for (INT j = 0; ok && record != nullptr && j < item.cSettings; ++j) {
      WORD id = item.pSettings[j].wSettingId;
      // Binding a window again does not take a second reference to a list it already holds.
      if (record->pSlots[j].fListHeld) continue;
      ChoiceList* list = nullptr;
      INT acquired = PG_AcquireChoiceList(hWnd, UTIL_ResourceModule(), PG_GetContextModel(pContext), id, 0,
                                          nullptr, &list);
      // An answer of -2 is not a failure: the slot stays without a list and binding goes on with
      // the next setting.
      if (acquired == -2) continue;
      if (acquired != 0) {
        ok = FALSE;
        break;
      }
      // Marked before the state record is made, so that the release after a failed creation also
      // gives this list back.
      record->pSlots[j].fListHeld = TRUE;
      // The record gets one place for each choice, and none when the count is zero or negative.
      ok = PG_CreateSettingRecord(hWnd, id, CTL_GetChoiceCount(list) > 0 ? CTL_GetChoiceCount(list) : 0) >= 0;
    }
    if (!ok || record == nullptr) {
      PG_ReleaseWindowBindings(pContext, pItems, cItems);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL PG_ReleaseWindowBindings(ControlContext* pContext, const CtrlInfo* pItems, INT cItems) {
  HWND window = PG_GetContextWindow(pContext);
  SheetData* data = PG_GetDialogUserData(window);
  if (data == nullptr || data->pBindingLists == nullptr || pItems == nullptr) return FALSE;
  for (INT i = 0; i < cItems; ++i) {
    const CtrlInfo& item = pItems[i];
    if (item.cSettings <= 0 || item.pSettings == nullptr) continue;
    // Only the references this window took are dropped: the lists are
    // shared with the sheet's other windows.
    BindingRecord* record = PG_FindBindingRecord(window, &item);
    for (INT j = 0; record != nullptr && j < record->cSlots; ++j) {
      // Uses the id kept in the slot, so this loop has to run before the binding record is
      // removed.
      if (record->pSlots[j].fListHeld) PG_ReleaseChoiceList(window, record->pSlots[j].entry.wSettingId);
    }
    PG_RemoveBindingRecord(window, &item, data->pBindingLists->pBindings);
    // The ids come from the item table, because the binding record is gone by now.
    for (INT j = 0; j < item.cSettings; ++j)
      PG_ReleaseSettingRecord(item.pSettings[j].wSettingId, data->pBindingLists->pStates);
  }
  return TRUE;
}

// Copies the stored values into the item's slots. PG_SelectCurrentEntries compares those copies
// with the choice lists, so loading has to come first.
BOOL PG_LoadItemBindingValues(ControlContext* pContext, const CtrlInfo* pItem) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  BindingRecord* record = PG_FindBindingRecord(PG_GetContextWindow(pContext), pItem);
  // An item that was never bound has nothing to load, which is no failure.
  if (record == nullptr) return TRUE;
  for (INT j = 0; j < record->cSlots; ++j) {
    BindingEntry& entry = record->pSlots[j].entry;
    // Ids from PG_FIRST_UNSTORED_ID upwards have no value in the settings; their slots keep what
    // they hold.
    if (entry.wSettingId >= PG_FIRST_UNSTORED_ID) continue;
    // Type, size and value are filled in place. A failure ends the loading, and slots read before
    // it keep their new values.
    if (DMAC_GetValue(entry.wSettingId, settings, printer, &entry.wValueType, &entry.nSize, &entry.value) != 0)
      return FALSE;
  }
  return TRUE;
}

BOOL PG_LoadBindingValues(ControlContext* pContext, const CtrlInfo* pItems, INT cItems) {
  if (pItems == nullptr) return FALSE;
  for (INT i = 0; i < cItems; ++i) {
    if (!PG_LoadItemBindingValues(pContext, &pItems[i])) return FALSE;
  }
  return TRUE;
}

// Decides which of an item's settings it stands for, and where each slot's value lies in its
// choice list.
BOOL PG_SelectCurrentEntries(ControlContext* pContext, const CtrlInfo* pItems, INT cItems) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItems == nullptr) return FALSE;
  for (INT i = 0; i < cItems; ++i) {
    const CtrlInfo* item = &pItems[i];
    BindingRecord* record = PG_FindBindingRecord(window, item);
    if (record == nullptr) continue;
    // An earlier selection is kept while it still has a list and a fitting state, so a refresh
    // does not move the item to another setting without need.
    if (record->nCurrentIndex != PG_NO_CURRENT) {
      WORD id = record->pSlots[record->nCurrentIndex].entry.wSettingId;
      if (PG_GetItemChoiceListAt(window, item, record->nCurrentIndex) == nullptr || !MayBeCurrent(window, id))
        record->nCurrentIndex = PG_NO_CURRENT;
    }
    for (INT j = 0; j < record->cSlots; ++j) {
      BindingSlot& slot = record->pSlots[j];
      ChoiceList* list = PG_GetItemChoiceListAt(window, item, j);
      if (list == nullptr) continue;
      // The first fitting slot in table order wins: with states 3, 14 and 0 the second slot
      // becomes current.
      if (record->nCurrentIndex == PG_NO_CURRENT && MayBeCurrent(window, slot.entry.wSettingId))
        record->nCurrentIndex = j;
      // Found for the other slots too, not just the current one, so the index is ready if the item
      // moves to another setting.
      if (HasChoiceKind(list))
        slot.nChoiceIndex = PG_FindChoiceIndex(list, &slot.entry.value, static_cast<WORD>(list->nValueType));
    }
    // An item with a single setting has no alternative, so that setting becomes current whatever
    // its state and even without a list.
    if (record->cSlots == 1 && record->nCurrentIndex == PG_NO_CURRENT) record->nCurrentIndex = 0;
  }
  return TRUE;
}

// Refreshes the engine's answers in the shared setting record: first for the setting as a whole,
// then for its choices. Mode 1 checks each choice; any other mode checks just the one the slot's
// value matches.
BOOL PG_CheckSettingChoices(HWND hWnd, LPVOID pSettings, LPVOID pPrinterSettings, const CtrlInfo* pItem,
                            WORD wSettingId, WORD wValueType, const ChoiceList* pList, INT nSlot, INT nMode,
                            const WORD* pwChangedIds) {
  SettingStateRecord* record = PG_FindSettingRecord(hWnd, wSettingId);
  if (record == nullptr) {
    // Another window of the sheet released the shared record: make it again.
    if (PG_CreateSettingRecord(hWnd, wSettingId, CTL_GetChoiceCount(pList) > 0 ? CTL_GetChoiceCount(pList) : 0) < 0)
      return FALSE;
    record = PG_FindSettingRecord(hWnd, wSettingId);
    if (record == nullptr) return FALSE;
  }
  if (!CheckInto(hWnd, pSettings, pPrinterSettings, pwChangedIds, wSettingId, wValueType, nullptr, record->pState))
    return FALSE;
  WORD kind = CTL_GetChoiceKind(pList);
  // A range has no separate choices, so the check of the setting as a whole is enough.
  if (kind == CHOICE_KIND_RANGE || kind == CHOICE_KIND_RANGE_SHORT) return TRUE;
  if (kind == CHOICE_KIND_NONE) return FALSE;
  // Choice values are held in the list's type, which may differ from the type of the stored value.
  WORD listType = static_cast<WORD>(pList->nValueType);
  if (nMode == 1) {
    // Bounded by both counts, because the record's blocks were sized when it was made and the list
    // may have another length.
    for (INT i = 0; i < CTL_GetChoiceCount(pList) && i < record->cChoices; ++i) {
      const ChoiceEntry* entry = CTL_GetChoice(pList, i);
      if (entry == nullptr ||
          !CheckInto(hWnd, pSettings, pPrinterSettings, pwChangedIds, wSettingId, listType,
                     PG_CheckValueOf(listType, &entry->value), record->ppChoices[i]))
        return FALSE;
    }
    return TRUE;
  }
  // The index is the one PG_SelectCurrentEntries left in the slot, so it must be current before
  // this mode is used.
  INT choice = PG_GetBindingChoiceIndex(hWnd, pItem, nSlot);
  if (choice < 0 || choice >= record->cChoices) return TRUE;  // the value is none of the choices
  const ChoiceEntry* entry = CTL_GetChoice(pList, choice);
  return entry != nullptr && CheckInto(hWnd, pSettings, pPrinterSettings, pwChangedIds, wSettingId, listType,
                                       PG_CheckValueOf(listType, &entry->value), record->ppChoices[choice]);
}

// Runs the checks that the mask asks for. The first failure ends the run, and answers already
// written for earlier settings stay.
BOOL PG_CheckItemStates(ControlContext* pContext, const CtrlInfo* pItems, INT cItems, WORD wMask,
                        const WORD* pwChangedIds) {
  HWND window = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (pItems == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  for (INT i = 0; i < cItems; ++i) {
    const CtrlInfo* item = &pItems[i];
    for (INT j = 0; j < item->cSettings && item->pSettings != nullptr; ++j) {
      // One common bit is enough: a wCheckMask of 6 takes part for wMask 2 but not for wMask 1.
      if ((item->pSettings[j].wCheckMask & wMask) == 0) continue;
      ChoiceList* list = PG_GetItemChoiceListAt(window, item, j);
      BindingEntry* entry = PG_GetBindingEntry(pContext, item, j);
      if (list == nullptr || entry == nullptr) continue;
      // Activation checks each choice, since the whole list is about to be shown. Other occasions
      // check the setting and its present choice, which costs fewer engine calls.
      if (!PG_CheckSettingChoices(window, settings, printer, item, entry->wSettingId, entry->wValueType, list, j,
                                  wMask == PG_CHECK_ON_ACTIVATE ? 1 : 2, pwChangedIds))
        return FALSE;
    }
  }
  return TRUE;
}

// For a combo the range follows from the setting it currently names; for other items it comes from
// the choice list.
BOOL PG_GetItemRange(const ControlContext* pContext, const CtrlInfo* pItem, INT* pnMin, INT* pnMax) {
  if (pContext == nullptr || pItem == nullptr || pnMin == nullptr || pnMax == nullptr) return FALSE;
  HWND window = PG_GetContextWindow(pContext);
  if (pItem->nKind == PG_KIND_COMBO) {
    struct FixedRange {
      WORD wSettingId;
      INT nMin;
      INT nMax;
    };
    static constexpr FixedRange kRanges[] = {{306, 7, 600}, {359, 5, 24}, {385, 50, 240}};
    // The low word of the combo's value is a setting id: 359 gives 5 to 24. With an id outside the
    // table the answer is still TRUE and both outputs keep what the caller put there, so callers
    // must preset them.
    DWORD current = PG_GetItemCurrentValue(window, pItem) & 0xFFFF;
    for (const FixedRange& range : kRanges) {
      if (range.wSettingId != current) continue;
      *pnMin = range.nMin;
      *pnMax = range.nMax;
      break;
    }
    return TRUE;
  }
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  WORD kind = CTL_GetChoiceKind(list);
  // A list is offered as positions counted from 1, so four entries give 1 to 4.
  if (kind == CHOICE_KIND_LIST) {
    *pnMin = 1;
    *pnMax = CTL_GetChoiceCount(list);
    return TRUE;
  }
  if (kind != CHOICE_KIND_RANGE && kind != CHOICE_KIND_RANGE_SHORT) return FALSE;
  // The first two entries of a range list are its lower and upper end.
  const ChoiceEntry* first = CTL_GetChoice(list, 0);
  const ChoiceEntry* second = CTL_GetChoice(list, 1);
  if (first == nullptr || second == nullptr) return FALSE;
  // The short kind holds signed 16-bit ends, so the low word is sign-extended: 0xFFF6 becomes -10.
  if (kind == CHOICE_KIND_RANGE_SHORT) {
    *pnMin = static_cast<SHORT>(first->value & 0xFFFF);
    *pnMax = static_cast<SHORT>(second->value & 0xFFFF);
  } else {
    *pnMin = ITEM_ValueAsInt(&first->value, static_cast<WORD>(list->nValueType));
    *pnMax = ITEM_ValueAsInt(&second->value, static_cast<WORD>(list->nValueType));
  }
  return TRUE;
}

// Makes pItem stand for the setting that another control currently names, such as a number box
// following a combo.
BOOL PG_FollowItemSelection(HWND hWnd, ControlContext* pContext, const CtrlInfo* pItem, INT nWindow,
                            INT nControlId) {
  (void)pContext;
  const CtrlInfo* followed = PG_FindItemByControlId(hWnd, nWindow, nControlId);
  if (pItem == nullptr || followed == nullptr) return FALSE;
  const WORD shown = static_cast<WORD>(PG_GetItemCurrentValue(hWnd, followed) & 0xFFFF);
  INT index = 0;
  // An id of 0 names no setting. The index is set only when pItem has the named setting; otherwise
  // its binding stays as it was.
  return shown != 0 && PG_FindItemSettingIndex(pItem, shown, &index) && PG_SetItemBindingIndex(hWnd, pItem, index);
}

// Writes no text: it asks the engine about each choice of the current setting again and stores the
// answers in the setting record.
BOOL CTL_RefreshChoiceTexts(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  if (entry == nullptr || list == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  const SettingStateRecord* record = PG_FindSettingRecord(window, entry->wSettingId);
  if (record == nullptr) return FALSE;
  const WORD type = static_cast<WORD>(list->nValueType);
  // Bounded by both counts for the same reason as in PG_CheckSettingChoices.
  for (INT i = 0; i < CTL_GetChoiceCount(list) && i < record->cChoices; ++i) {
    const ChoiceEntry* choice = CTL_GetChoice(list, i);
    if (choice == nullptr || !CheckInto(window, settings, printer, nullptr, entry->wSettingId, type,
                                        PG_CheckValueOf(type, &choice->value), record->ppChoices[i]))
      return FALSE;
  }
  return TRUE;
}

// Moves the item to the next choice the engine accepts, going round at the end. The answer is 1
// when it moved or there was nothing to do, and 0 when a state could not be read or the value was
// not applied.
INT PG_SelectNextAcceptableChoice(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem) {
  (void)uMessage;
  (void)wParam;
  (void)lParam;
  HWND window = PG_GetContextWindow(pContext);
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  if (pItem == nullptr || !HasChoiceKind(list)) return 1;
  // The choice states of a combo are refreshed first, because the search below relies on them.
  if (pItem->nKind == PG_KIND_COMBO && !CTL_RefreshChoiceTexts(pContext, pItem)) return 0;
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  WORD state = 0;
  if (entry == nullptr || !PG_GetSettingState(window, entry->wSettingId, &state, nullptr)) return 0;
  if (state != PG_STATE_NORMAL) return 1;
  const INT count = CTL_GetChoiceCount(list);
  if (count <= 0) return 1;
  const INT current = PG_GetCurrentChoiceIndex(window, pItem);
  INT next = -1;
  for (INT step = 1; step <= count && next < 0; ++step) {
    // With four choices and current index 2 the order is 3, 0, 1, 2; without a current choice it
    // is 0, 1, 2, 3. The last step comes back to the current choice itself.
    const INT i = ((current < 0 ? -1 : current) + step) % count;
    WORD choiceState = 0;
    if (!PG_GetChoiceState(window, entry->wSettingId, i, &choiceState, nullptr)) continue;
    // States 0, 4 and 9 count as acceptable; a choice whose state cannot be read was skipped
    // above.
    if (choiceState == 0 || choiceState == 4 || choiceState == 9) next = i;
  }
  // Coming back to the current choice means that no other one is acceptable, so nothing is
  // written.
  if (next < 0 || next == current) return 1;
  const ChoiceEntry* choice = CTL_GetChoice(list, next);
  WORD* changed = nullptr;
  if (choice == nullptr ||
      PG_ApplyChoiceValue(pContext, pItem, entry, static_cast<WORD>(list->nValueType), choice->value, &changed) != 1)
    return 0;
  // Hands the ids that the write changed to the context, together with the item that caused them.
  PG_SetContextOutput(pContext, 1, changed, pItem);
  return 1;
}
