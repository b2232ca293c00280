// The sheet's slot table: a private copy of the descriptor of every window
// its page list names, by window number, and the cache of the sheet's
// choice lists by setting id; with the accessors of slots and items.
#pragma once

#include <windows.h>

#include "page_engine/keyed_list.h"
#include "page_engine/sheet_state.h"
#include "page_engine/window_catalogue.h"

struct ChoiceList;

// A node of the sheet's choice-list cache (key: the setting id).
struct CachedChoiceList {
  WORD wSettingId;
  ChoiceList* pList;
  INT cReferences;
};

struct WndSlotTable {
  WndInfo* apSlots[PG_WINDOW_SLOTS];  // null or a shallow copy with its own rebuild flag
  KeyedList* pChoiceCache;            // CachedChoiceList by setting id
};

// The 56 slots from a page list: for each number the first entry that has
// it. FALSE (nothing kept) on no memory.
BOOL PG_CopyWndInfoSlots(const WndInfoEntry* const* ppList, INT cEntries, WndInfo** ppSlots);
void PG_FreeWndInfoSlots(WndInfo** ppSlots);

// A new table over a page list with an empty choice-list cache; null on no
// memory.
WndSlotTable* PG_CreateSlotTable(const WndInfoEntry* const* ppList, INT cEntries);
// Frees the slot copies, every cached ChoiceList with its node, the cache
// and the table.
void PG_FreeSlotTable(WndSlotTable* pTable);

WndInfo** PG_GetSheetSlots(HWND hWnd);
KeyedList* PG_GetChoiceListCache(HWND hWnd);
WndInfo* PG_GetSlotWndInfo(HWND hWnd, INT nSlot);
// The slot's items and their count; FALSE for an empty slot or a missing
// count output.
BOOL PG_GetSlotItemTable(HWND hWnd, INT nSlot, const CtrlInfo** ppItems, INT* pcItems);
const CtrlInfo* PG_GetSlotItems(HWND hWnd, INT nSlot);
// -1 for an empty slot.
INT PG_GetSlotItemCount(HWND hWnd, INT nSlot);
const CtrlInfo* PG_FindItemByControlId(HWND hWnd, INT nSlot, INT nControlId);
// The item of the context's window that shares pItem's setting list and has
// kind nKind (an edit field's up-down partner and the like).
const CtrlInfo* PG_FindSiblingItem(const ControlContext* pContext, HWND hWnd, const CtrlInfo* pItem, SHORT nKind);

const CtrlInfo* PG_GetItemAt(const CtrlInfo* pItems, INT n);
BOOL PG_GetItemControlId(const CtrlInfo* pItem, INT* pnControlId);
// -1 for no item.
INT PG_GetItemSettingCount(const CtrlInfo* pItem);
BOOL PG_GetItemKind(const CtrlInfo* pItem, SHORT* pnKind);
LPCVOID PG_GetItemKindData(const CtrlInfo* pItem);
// The setting's index in the item's list: TRUE when found; FALSE with index
// 0 when not found or the item has no list.
BOOL PG_FindItemSettingIndex(const CtrlInfo* pItem, WORD wSettingId, INT* pnIndex);
const WindowRecord* PG_GetWindowRecordAt(const WindowRecord* pRecords, INT n);
