// Binding records of items and windows, their entries, and the sheet's three
// control-data lists.
#include "page_engine/item_bindings.h"

#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/keyed_list.h"

namespace {

// Stores per-window data for dialog items in keyed lists that hang off the sheet data. A binding
// record has one slot for each setting of its item, with a choice index and a value entry, plus
// the index of the current slot. It is filed under the item's key and the window handle, and the
// lookups go from item to record to slot, giving null, 0 or -1 when a link is absent. The
// control-data lists work in the same way but hold pointers that belong to others, so only the
// small wrapper record is allocated and freed here.
KeyedList* BindingListOf(HWND hWnd) {
  SheetData* data = PG_GetDialogUserData(hWnd);
  return data != nullptr && data->pBindingLists != nullptr ? data->pBindingLists->pBindings : nullptr;
}

// The window is the second half of the key, so one static item table used by two windows gets
// separate records.
ULONG_PTR WindowKey(HWND hWnd) { return reinterpret_cast<ULONG_PTR>(hWnd); }

// The key of an item's binding record: its control id, or, for an item
// without a control, the item's own place in its window's static table, so
// that several such items of one window keep a record each. No address is
// as small as a control id, and none equals the no-control id.
ULONG_PTR BindingKey(const CtrlInfo* pItem) {
  if (pItem->nControlId != PG_NONE) return static_cast<ULONG_PTR>(pItem->nControlId);
  return reinterpret_cast<ULONG_PTR>(pItem);
}

// Guards the allocation size and the indexing of pSettings, both of which rely on a positive count
// and a non-null table.
BOOL HasSettings(const CtrlInfo* pItem) {
  return pItem != nullptr && pItem->cSettings > 0 && pItem->pSettings != nullptr;
}

// The record's slot j; null out of range.
BindingSlot* SlotOf(BindingRecord* pRecord, INT j) {
  if (pRecord == nullptr || pRecord->pSlots == nullptr || j < 0 || j >= pRecord->cSlots) return nullptr;
  return &pRecord->pSlots[j];
}

// The control-data record the engine keeps for a behaviour; the data is the
// behaviour's own.
struct ControlDataRecord {
  // The same number as the record's list key.
  INT nControlId;
  LPVOID pData;
};

}  // namespace

// Returns 0 when the record was created, 2 when one already exists and is left unchanged, and -1
// for unusable arguments or lack of memory.
INT PG_CreateBindingRecord(HWND hWnd, const CtrlInfo* pItem, KeyedList* pBindings) {
  if (pItem == nullptr || pBindings == nullptr || !HasSettings(pItem)) return -1;
  if (PG_FindListNode(pBindings, BindingKey(pItem), WindowKey(hWnd), nullptr) != nullptr) return 2;
  auto* record = static_cast<BindingRecord*>(GlobalAlloc(GPTR, sizeof(BindingRecord)));
  if (record == nullptr) return -1;
  record->pSlots = static_cast<BindingSlot*>(GlobalAlloc(GPTR, sizeof(BindingSlot) * pItem->cSettings));
  if (record->pSlots == nullptr) {
    GlobalFree(record);
    return -1;
  }
  record->nControlId = pItem->nControlId;
  record->nCurrentIndex = PG_NO_CURRENT;
  record->cSlots = pItem->cSettings;
  for (INT j = 0; j < pItem->cSettings; ++j) {
    // Zero-filled memory would read as choice 0, so -1 is stored to mean that no choice is known
    // yet. The entry's type, size and value stay 0.
    record->pSlots[j].nChoiceIndex = -1;
    record->pSlots[j].entry.wSettingId = pItem->pSettings[j].wSettingId;
  }
  // The list takes over the record only if the push succeeds; until then both blocks have to be
  // released here.
  if (!PG_PushListNode(pBindings, BindingKey(pItem), WindowKey(hWnd), record)) {
    GlobalFree(record->pSlots);
    GlobalFree(record);
    return -1;
  }
  return 0;
}

BOOL PG_RemoveBindingRecord(HWND hWnd, const CtrlInfo* pItem, KeyedList* pBindings) {
  if (pItem == nullptr) return FALSE;
  auto* record = static_cast<BindingRecord*>(PG_FindListData(pBindings, BindingKey(pItem), WindowKey(hWnd)));
  if (record == nullptr) return FALSE;
  // The node leaves the list before the memory is freed, so the list does not keep a dangling
  // pointer. Entry pointers obtained earlier from this record become invalid.
  PG_RemoveListNode(pBindings, BindingKey(pItem), WindowKey(hWnd));
  GlobalFree(record->pSlots);
  GlobalFree(record);
  return TRUE;
}

// Searches the binding list of the window's own sheet, while creating and removing use the list
// they are given. A record put in a different list is not found here.
BindingRecord* PG_FindBindingRecord(HWND hWnd, const CtrlInfo* pItem) {
  if (pItem == nullptr) return nullptr;
  return static_cast<BindingRecord*>(PG_FindListData(BindingListOf(hWnd), BindingKey(pItem), WindowKey(hWnd)));
}

INT PG_GetItemBindingIndex(HWND hWnd, const CtrlInfo* pItem) {
  if (pItem == nullptr) return -1;
  // An item with one setting needs no selection, so it gives 0 even without a record. With several
  // settings the result is the stored index, which is PG_NO_CURRENT until one is set.
  if (pItem->cSettings == 1) return 0;
  BindingRecord* record = PG_FindBindingRecord(hWnd, pItem);
  return record != nullptr ? record->nCurrentIndex : -1;
}

BOOL PG_SetItemBindingIndex(HWND hWnd, const CtrlInfo* pItem, INT nIndex) {
  BindingRecord* record = PG_FindBindingRecord(hWnd, pItem);
  // A null item is caught by the record test, because the lookup returns null for it, so cSettings
  // is read only from a real item.
  if (record == nullptr || nIndex < 0 || nIndex >= pItem->cSettings) return FALSE;
  record->nCurrentIndex = nIndex;
  return TRUE;
}

INT PG_GetBindingChoiceIndex(HWND hWnd, const CtrlInfo* pItem, INT nSlot) {
  BindingSlot* slot = SlotOf(PG_FindBindingRecord(hWnd, pItem), nSlot);
  return slot != nullptr ? slot->nChoiceIndex : -1;
}

INT PG_GetCurrentChoiceIndex(HWND hWnd, const CtrlInfo* pItem) {
  BindingRecord* record = PG_FindBindingRecord(hWnd, pItem);
  // There is no shortcut for single-setting items here: one whose record still has PG_NO_CURRENT
  // gives -1, although PG_GetItemBindingIndex gives 0.
  if (record == nullptr || record->nCurrentIndex == PG_NO_CURRENT) return -1;
  return PG_GetBindingChoiceIndex(hWnd, pItem, record->nCurrentIndex);
}

const ItemSetting* PG_GetItemSettingEntry(const CtrlInfo* pItem, INT j) {
  if (!HasSettings(pItem) || j < 0 || j >= pItem->cSettings) return nullptr;
  return &pItem->pSettings[j];
}

// Gives the id of the current setting, not the value stored in its entry. For settings 404 and 405
// with index 1 it returns 405, and 0 when the index selects no setting.
DWORD PG_GetItemCurrentValue(HWND hWnd, const CtrlInfo* pItem) {
  const ItemSetting* setting = PG_GetItemSettingEntry(pItem, PG_GetItemBindingIndex(hWnd, pItem));
  return setting != nullptr ? setting->wSettingId : 0;
}

// The pointer leads into the record's own slot, so changes made through it are kept, and it is
// valid until PG_RemoveBindingRecord.
BindingEntry* PG_GetBindingEntry(const ControlContext* pContext, const CtrlInfo* pItem, INT j) {
  if (pContext == nullptr) return nullptr;
  BindingSlot* slot = SlotOf(PG_FindBindingRecord(PG_GetContextWindow(pContext), pItem), j);
  return slot != nullptr ? &slot->entry : nullptr;
}

BindingEntry* PG_GetItemBinding(HWND hWnd, const CtrlInfo* pItem) {
  BindingRecord* record = PG_FindBindingRecord(hWnd, pItem);
  BindingSlot* slot = record != nullptr ? SlotOf(record, record->nCurrentIndex) : nullptr;
  return slot != nullptr ? &slot->entry : nullptr;
}

// Each output may be null when it is not wanted. Without an entry none of them is written.
BOOL PG_GetBindingFields(const BindingEntry* pEntry, WORD* pwId, WORD* pwType, INT* pnSize, ULONG_PTR* pValue) {
  if (pEntry == nullptr) return FALSE;
  if (pwId != nullptr) *pwId = pEntry->wSettingId;
  if (pwType != nullptr) *pwType = pEntry->wValueType;
  if (pnSize != nullptr) *pnSize = pEntry->nSize;
  if (pValue != nullptr) *pValue = pEntry->value;
  return TRUE;
}

// These three getters return 0 for a null entry, which cannot be told apart from a stored 0.
WORD PG_GetBindingSettingId(const BindingEntry* pEntry) { return pEntry != nullptr ? pEntry->wSettingId : 0; }
WORD PG_GetBindingType(const BindingEntry* pEntry) { return pEntry != nullptr ? pEntry->wValueType : 0; }
ULONG_PTR PG_GetBindingValue(const BindingEntry* pEntry) { return pEntry != nullptr ? pEntry->value : 0; }

ChoiceList* PG_GetItemChoiceListAt(HWND hWnd, const CtrlInfo* pItem, INT j) {
  const ItemSetting* setting = PG_GetItemSettingEntry(pItem, j);
  if (setting == nullptr) return nullptr;
  // PG_FindChoiceList takes a context, but callers here have only a handle, so a zeroed one
  // carrying just the window is made up.
  ControlContext context{};
  context.hWindow = hWnd;
  return PG_FindChoiceList(&context, setting->wSettingId);
}

ChoiceList* PG_GetItemChoiceList(HWND hWnd, const CtrlInfo* pItem) {
  return PG_GetItemChoiceListAt(hWnd, pItem, PG_GetItemBindingIndex(hWnd, pItem));
}

LPCWSTR PG_GetItemChoiceTitle(HWND hWnd, const CtrlInfo* pItem, INT j) {
  return CTL_GetChoiceTitle(PG_GetItemChoiceListAt(hWnd, pItem, j));
}

// ---- control-data lists ----------------------------------------------------------

KeyedList* PG_GetControlDataList(INT nList, HWND hWnd) {
  SheetData* data = PG_GetDialogUserData(hWnd);
  if (data == nullptr || nList < 0 || nList >= PG_CONTROL_LISTS) return nullptr;
  return data->apControlLists[nList];
}

// hWnd serves to find the sheet and its list, while hOwner is the window in the key; the two need
// not be the same.
LPVOID PG_FindControlData(INT nList, HWND hWnd, INT nControlId, HWND hOwner) {
  auto* record = static_cast<ControlDataRecord*>(
      PG_FindListData(PG_GetControlDataList(nList, hWnd), static_cast<ULONG_PTR>(nControlId), WindowKey(hOwner)));
  return record != nullptr ? record->pData : nullptr;
}

BOOL PG_RemoveControlData(INT nList, HWND hWnd, INT nControlId, HWND hOwner) {
  KeyedList* list = PG_GetControlDataList(nList, hWnd);
  auto* record = static_cast<ControlDataRecord*>(
      PG_FindListData(list, static_cast<ULONG_PTR>(nControlId), WindowKey(hOwner)));
  if (record == nullptr) return FALSE;
  PG_RemoveListNode(list, static_cast<ULONG_PTR>(nControlId), WindowKey(hOwner));
  // Frees the wrapper only. The data it pointed to stays with its owner, who needs another pointer
  // to it or must fetch it with PG_FindControlData first.
  GlobalFree(record);
  return TRUE;
}

INT PG_AddControlData(INT nList, HWND hWnd, INT nControlId, HWND hOwner, LPVOID pData) {
  KeyedList* list = PG_GetControlDataList(nList, hWnd);
  // Null data is refused because PG_FindControlData returns null for a missing record.
  if (list == nullptr || pData == nullptr) return -1;
  // The existing data is kept on a duplicate key, and the new pointer remains the caller's to
  // release.
  if (PG_FindListNode(list, static_cast<ULONG_PTR>(nControlId), WindowKey(hOwner), nullptr) != nullptr) return 2;
  auto* record = static_cast<ControlDataRecord*>(GlobalAlloc(GPTR, sizeof(ControlDataRecord)));
  if (record == nullptr) return -1;
  record->nControlId = nControlId;
  record->pData = pData;
  if (!PG_PushListNode(list, static_cast<ULONG_PTR>(nControlId), WindowKey(hOwner), record)) {
    GlobalFree(record);
    return -1;
  }
  return 0;
}
