// The sheet's slot table and the accessors of its slots and items.
#include "page_engine/slot_table.h"

#include "choice_list.h"
#include "page_engine/control_context.h"

namespace {

SheetState* SlotTableState(HWND hWnd) {
  return PG_GetSheetState(hWnd);
}

}  // namespace

// Gives each slot its own copy of the first entry whose dwWindow equals the slot number. A slot
// without an entry stays null, and an entry numbered outside the slots is never picked up.
BOOL PG_CopyWndInfoSlots(const WndInfoEntry* const* ppList, INT cEntries, WndInfo** ppSlots) {
  if (ppSlots == nullptr || (ppList == nullptr && cEntries > 0)) return FALSE;
  // All slots are nulled before any allocation so that the failure path frees only blocks made
  // here. Old pointers are overwritten, not freed, so the array must not own any on entry.
  for (INT slot = 0; slot < PG_WINDOW_SLOTS; ++slot) ppSlots[slot] = nullptr;
  for (INT slot = 0; slot < PG_WINDOW_SLOTS; ++slot) {
    for (INT i = 0; i < cEntries; ++i) {
      const WndInfoEntry* entry = ppList[i];
      if (entry == nullptr || entry->pInfo == nullptr || entry->dwWindow != static_cast<DWORD>(slot)) continue;
      ppSlots[slot] = static_cast<WndInfo*>(GlobalAlloc(GPTR, sizeof(WndInfo)));
      if (ppSlots[slot] == nullptr) {
        PG_FreeWndInfoSlots(ppSlots);
        return FALSE;
      }
      *ppSlots[slot] = *entry->pInfo;
      // The first entry wins; going on to a duplicate would overwrite the pointer and leak the
      // copy.
      break;
    }
  }
  return TRUE;
}

// Nulling each slot lets the array be freed twice or filled again.
void PG_FreeWndInfoSlots(WndInfo** ppSlots) {
  if (ppSlots == nullptr) return;
  for (INT slot = 0; slot < PG_WINDOW_SLOTS; ++slot) {
    if (ppSlots[slot] != nullptr) GlobalFree(ppSlots[slot]);
    ppSlots[slot] = nullptr;
  }
}

WndSlotTable* PG_CreateSlotTable(const WndInfoEntry* const* ppList, INT cEntries) {
  auto* table = static_cast<WndSlotTable*>(GlobalAlloc(GPTR, sizeof(WndSlotTable)));
  if (table == nullptr) return nullptr;
  // A failed copy has already freed its slots, so only the table itself is left to free.
  if (!PG_CopyWndInfoSlots(ppList, cEntries, table->apSlots)) {
    GlobalFree(table);
    return nullptr;
  }
  table->pChoiceCache = PG_CreateList();
  if (table->pChoiceCache == nullptr) {
    // The slots are filled by now, so the full free is needed; it accepts the null cache.
    PG_FreeSlotTable(table);
    return nullptr;
  }
  return table;
}

// Frees the slot copies, the cached choice lists with their records, and then the table. The
// caller's own pointer is not cleared.
void PG_FreeSlotTable(WndSlotTable* pTable) {
  if (pTable == nullptr) return;
  PG_FreeWndInfoSlots(pTable->apSlots);
  if (pTable->pChoiceCache != nullptr) {
    // Takes the head each time, because removing a node changes the list under a running walk. The
    // record pointer is read before the node goes, and the choice list is freed before the record
    // that points at it. Every node must hold a record, since it is used unchecked.
    while (pTable->pChoiceCache->pHead != nullptr) {
      KeyedListNode* node = pTable->pChoiceCache->pHead;
      auto* cached = static_cast<CachedChoiceList*>(node->pData);
      PG_RemoveListNode(pTable->pChoiceCache, node->key, node->subkey);
      CTL_FreeChoiceList(cached->pList);
      GlobalFree(cached);
    }
    PG_DestroyList(&pTable->pChoiceCache);
  }
  GlobalFree(pTable);
}

// The array belongs to the sheet's table and may hold null slots; callers must not free it or keep
// it beyond the table.
WndInfo** PG_GetSheetSlots(HWND hWnd) {
  SheetState* state = SlotTableState(hWnd);
  return state != nullptr && state->pSlotTable != nullptr ? state->pSlotTable->apSlots : nullptr;
}

KeyedList* PG_GetChoiceListCache(HWND hWnd) {
  SheetState* state = SlotTableState(hWnd);
  return state != nullptr && state->pSlotTable != nullptr ? state->pSlotTable->pChoiceCache : nullptr;
}

WndInfo* PG_GetSlotWndInfo(HWND hWnd, INT nSlot) {
  // Null covers a number out of range, a window without a table and an empty slot alike.
  if (nSlot < 0 || nSlot >= PG_WINDOW_SLOTS) return nullptr;
  WndInfo** slots = PG_GetSheetSlots(hWnd);
  return slots != nullptr ? slots[nSlot] : nullptr;
}

// TRUE means only that the slot is filled: the item pointer may still be null, which is why the
// searches below test it as well. On FALSE both outputs are untouched.
BOOL PG_GetSlotItemTable(HWND hWnd, INT nSlot, const CtrlInfo** ppItems, INT* pcItems) {
  if (ppItems == nullptr || pcItems == nullptr) return FALSE;
  const WndInfo* info = PG_GetSlotWndInfo(hWnd, nSlot);
  if (info == nullptr) return FALSE;
  *ppItems = info->pItems;
  *pcItems = info->cItems;
  return TRUE;
}

const CtrlInfo* PG_GetSlotItems(HWND hWnd, INT nSlot) {
  const WndInfo* info = PG_GetSlotWndInfo(hWnd, nSlot);
  return info != nullptr ? info->pItems : nullptr;
}

INT PG_GetSlotItemCount(HWND hWnd, INT nSlot) {
  const WndInfo* info = PG_GetSlotWndInfo(hWnd, nSlot);
  // -1 tells an empty or missing slot from a window with 0 items.
  return info != nullptr ? info->cItems : -1;
}

// Searches in table order, so the first of several items with the same control id is returned.
const CtrlInfo* PG_FindItemByControlId(HWND hWnd, INT nSlot, INT nControlId) {
  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (!PG_GetSlotItemTable(hWnd, nSlot, &items, &count) || items == nullptr) return nullptr;
  for (INT i = 0; i < count; ++i)
    if (items[i].nControlId == nControlId) return &items[i];
  return nullptr;
}

// Finds the item of kind nKind that works on the same settings as pItem, within the window the
// context names. Siblings are recognised by sharing one settings array: the pointers are compared,
// so equal ids in two separate arrays do not match. pItem itself is returned when it is the first
// with that kind.
const CtrlInfo* PG_FindSiblingItem(const ControlContext* pContext, HWND hWnd, const CtrlInfo* pItem, SHORT nKind) {
  INT window = 0;
  // Items without settings are refused, as their null pointers would otherwise match each other.
  if (pItem == nullptr || pItem->pSettings == nullptr || !PG_GetContextWindowIndex(pContext, &window))
    return nullptr;
  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (!PG_GetSlotItemTable(hWnd, window, &items, &count) || items == nullptr) return nullptr;
  for (INT i = 0; i < count; ++i)
    if (items[i].pSettings == pItem->pSettings && items[i].nKind == nKind) return &items[i];
  return nullptr;
}

// Only a negative n is caught; the caller must keep n below the item count, which is not known
// here.
const CtrlInfo* PG_GetItemAt(const CtrlInfo* pItems, INT n) {
  return pItems != nullptr && n >= 0 ? &pItems[n] : nullptr;
}

BOOL PG_GetItemControlId(const CtrlInfo* pItem, INT* pnControlId) {
  if (pItem == nullptr || pnControlId == nullptr) return FALSE;
  *pnControlId = pItem->nControlId;
  return TRUE;
}

INT PG_GetItemSettingCount(const CtrlInfo* pItem) {
  return pItem != nullptr ? pItem->cSettings : -1;
}

BOOL PG_GetItemKind(const CtrlInfo* pItem, SHORT* pnKind) {
  if (pItem == nullptr || pnKind == nullptr) return FALSE;
  *pnKind = pItem->nKind;
  return TRUE;
}

LPCVOID PG_GetItemKindData(const CtrlInfo* pItem) {
  return pItem != nullptr ? pItem->pKindData : nullptr;
}

// Index 0 is stored before the search, so 0 alone does not mean found: a setting in third place
// gives 2 and TRUE, an absent one gives 0 and FALSE.
BOOL PG_FindItemSettingIndex(const CtrlInfo* pItem, WORD wSettingId, INT* pnIndex) {
  if (pnIndex == nullptr) return FALSE;
  *pnIndex = 0;
  if (pItem == nullptr || pItem->pSettings == nullptr) return FALSE;
  for (INT i = 0; i < pItem->cSettings; ++i) {
    if (pItem->pSettings[i].wSettingId == wSettingId) {
      *pnIndex = i;
      return TRUE;
    }
  }
  return FALSE;
}

// As with PG_GetItemAt, the upper limit of n is the caller's to keep.
const WindowRecord* PG_GetWindowRecordAt(const WindowRecord* pRecords, INT n) {
  return pRecords != nullptr && n >= 0 ? &pRecords[n] : nullptr;
}
