// What the engine knows about an open window's settings: a binding record
// per item and window (each setting's value and which one the control
// shows), a state record per setting of the sheet (the constraint engine's
// verdict on the setting and on each choice), the three control-data lists,
// and the cycle that binds, loads, selects, checks and releases them.
#pragma once

#include <windows.h>

#include <cstddef>

#include "choice_list.h"
#include "constraints/conflict_result.h"
#include "page_engine/control_context.h"
#include "page_engine/sheet_state.h"
#include "page_engine/window_catalogue.h"
#include "settings_ids.h"

// The current index of an item whose control shows none of its settings.
constexpr INT PG_NO_CURRENT = -6;
// Ids from here on are the engine's own and have no stored value.
constexpr WORD PG_FIRST_UNSTORED_ID = 0x9000;

// A setting's value as the data manager client returns it: texts and
// structures are addresses inside the settings blocks.
struct BindingEntry {
  WORD wSettingId;
  WORD wValueType;
  INT nSize;
  ULONG_PTR value;
};

struct BindingSlot {
  INT nChoiceIndex;  // position of the value in a kind 1 or 2 list; -1 when not among them
  BOOL fListHeld;    // this window holds a reference to the setting's choice list
  BindingEntry entry;
};

// Key: control id, subkey: the window.
struct BindingRecord {
  INT nControlId;
  INT nCurrentIndex;  // into the item's setting list; PG_NO_CURRENT for none
  BindingSlot* pSlots;
  INT cSlots;
};

// Key: setting id, subkey: PG_ANY_SUBKEY. Shared by the windows of a sheet.
struct SettingStateRecord {
  WORD wSettingId;
  INT cChoices;
  ConflictResult* pState;
  ConflictResult** ppChoices;  // cChoices blocks
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(BindingEntry) == 16);
static_assert(offsetof(BindingEntry, value) == 8);
static_assert(sizeof(BindingSlot) == 24);
static_assert(offsetof(BindingSlot, entry) == 8);
static_assert(offsetof(BindingRecord, pSlots) == 8);
static_assert(offsetof(SettingStateRecord, pState) == 8);
#endif

// A value word as the proposed value of a constraint check: the word's
// address, for a text too (the word holds the text's address, which is how
// the constraint engine reads a proposed text).
inline LPCVOID PG_CheckValueOf(WORD, const ULONG_PTR* pValue) {
  return static_cast<LPCVOID>(pValue);
}

// State codes of a setting or choice.
enum : WORD {
  PG_STATE_NORMAL = 0,
  PG_STATE_DISABLED = 1,
  PG_STATE_HIDDEN = 6,
  PG_STATE_DISABLED_SHOWN = 15,
};

// ---- binding records ------------------------------------------------------------

// A record is keyed by the item's control id and the window; an item
// without a control (PG_NONE) is keyed by its place in its window's static
// item table instead, so each has a record of its own.
// 0 created (current index PG_NO_CURRENT, slot ids from the setting list), 2
// already there, -1 on failure.
INT PG_CreateBindingRecord(HWND hWnd, const CtrlInfo* pItem, KeyedList* pBindings);
// Frees the item's record's slots and the record and unlinks it.
BOOL PG_RemoveBindingRecord(HWND hWnd, const CtrlInfo* pItem, KeyedList* pBindings);
BindingRecord* PG_FindBindingRecord(HWND hWnd, const CtrlInfo* pItem);
// The current index; 0 for a one-setting item (no lookup); -1 without record.
INT PG_GetItemBindingIndex(HWND hWnd, const CtrlInfo* pItem);
// Sets it when 0 <= nIndex < the setting count.
BOOL PG_SetItemBindingIndex(HWND hWnd, const CtrlInfo* pItem, INT nIndex);
// -1 out of range or without record.
INT PG_GetBindingChoiceIndex(HWND hWnd, const CtrlInfo* pItem, INT nSlot);
// -1 when the current index is PG_NO_CURRENT.
INT PG_GetCurrentChoiceIndex(HWND hWnd, const CtrlInfo* pItem);
const ItemSetting* PG_GetItemSettingEntry(const CtrlInfo* pItem, INT j);
// The current setting's id in the low 16 bits, 0 when none.
DWORD PG_GetItemCurrentValue(HWND hWnd, const CtrlInfo* pItem);
BindingEntry* PG_GetBindingEntry(const ControlContext* pContext, const CtrlInfo* pItem, INT j);
// The current slot's entry; null when the current index is PG_NO_CURRENT.
BindingEntry* PG_GetItemBinding(HWND hWnd, const CtrlInfo* pItem);
// Any output may be null.
BOOL PG_GetBindingFields(const BindingEntry* pEntry, WORD* pwId, WORD* pwType, INT* pnSize, ULONG_PTR* pValue);
WORD PG_GetBindingSettingId(const BindingEntry* pEntry);
WORD PG_GetBindingType(const BindingEntry* pEntry);
ULONG_PTR PG_GetBindingValue(const BindingEntry* pEntry);
ChoiceList* PG_GetItemChoiceListAt(HWND hWnd, const CtrlInfo* pItem, INT j);
ChoiceList* PG_GetItemChoiceList(HWND hWnd, const CtrlInfo* pItem);
LPCWSTR PG_GetItemChoiceTitle(HWND hWnd, const CtrlInfo* pItem, INT j);

// ---- control-data lists ----------------------------------------------------------

KeyedList* PG_GetControlDataList(INT nList, HWND hWnd);
LPVOID PG_FindControlData(INT nList, HWND hWnd, INT nControlId, HWND hOwner);
// Unlinks and frees the node record, never the data.
BOOL PG_RemoveControlData(INT nList, HWND hWnd, INT nControlId, HWND hOwner);
// 0 added, 2 already there, -1 for null data or failure.
INT PG_AddControlData(INT nList, HWND hWnd, INT nControlId, HWND hOwner, LPVOID pData);

// ---- setting state records ---------------------------------------------------------

// 0 created with a state block and cChoices choice blocks, 2 already there,
// -1 on failure.
INT PG_CreateSettingRecord(HWND hWnd, WORD wSettingId, INT cChoices);
BOOL PG_AllocValueStates(SettingStateRecord* pRecord, INT cChoices);
void PG_FreeValueStates(SettingStateRecord* pRecord);
SettingStateRecord* PG_FindSettingRecord(HWND hWnd, WORD wSettingId);
BOOL PG_FreeSettingRecord(WORD wSettingId, KeyedList* pStates, SettingStateRecord* pRecord);
// 1 also when there is none.
BOOL PG_ReleaseSettingRecord(WORD wSettingId, KeyedList* pStates);
// The model's display override ("hide" 6, "dimout" 1, "show" 0) when the
// setting has one, else the state block's action kind and its leading
// 32-bit value. FALSE without a record (and no override).
BOOL PG_GetSettingState(HWND hWnd, WORD wSettingId, WORD* pwState, DWORD* pdwValue);
BOOL PG_SetSettingState(HWND hWnd, WORD wSettingId, WORD wState);
BOOL PG_GetItemState(HWND hWnd, const CtrlInfo* pItem, WORD* pwState, DWORD* pdwValue);
ConflictResult* PG_GetValueState(HWND hWnd, WORD wSettingId, INT nIndex);
BOOL PG_GetChoiceState(HWND hWnd, WORD wSettingId, INT nIndex, WORD* pwState, DWORD* pdwValue);
BOOL PG_SetChoiceState(HWND hWnd, WORD wSettingId, INT nIndex, WORD wState);
// The forward (affected-setting) list of the current setting's state block.
BOOL PG_GetAffectedSettings(HWND hWnd, const CtrlInfo* pItem, const WORD** ppwList, INT* pnCount);

// ---- the binding cycle -------------------------------------------------------------

// Binding records, choice lists and state records of every item's settings;
// any failure releases the window's bindings and answers 0.
BOOL PG_BindWindowItems(HWND hWnd, ControlContext* pContext, SheetData* pData, const CtrlInfo* pItems, INT cItems);
// Removes the window's binding records, drops its choice-list references and
// releases the state records, in item order.
BOOL PG_ReleaseWindowBindings(ControlContext* pContext, const CtrlInfo* pItems, INT cItems);
// Each stored slot's type, size and value from the context's settings; 0 on
// the first read failure.
BOOL PG_LoadBindingValues(ControlContext* pContext, const CtrlInfo* pItems, INT cItems);
BOOL PG_LoadItemBindingValues(ControlContext* pContext, const CtrlInfo* pItem);
BOOL PG_SelectCurrentEntries(ControlContext* pContext, const CtrlInfo* pItems, INT cItems);
// The slots with wMask in their check mask run PG_CheckSettingChoices; 0 on
// the first failing check.
BOOL PG_CheckItemStates(ControlContext* pContext, const CtrlInfo* pItems, INT cItems, WORD wMask,
                        const WORD* pwChangedIds);
// nMode 1 checks every choice, 2 only the slot's; kinds 4 and 6 the setting
// alone, kind 0 fails.
BOOL PG_CheckSettingChoices(HWND hWnd, LPVOID pSettings, LPVOID pPrinterSettings, const CtrlInfo* pItem,
                            WORD wSettingId, WORD wValueType, const ChoiceList* pList, INT nSlot, INT nMode,
                            const WORD* pwChangedIds);
// A combo's fixed ranges (306, 359, 385; 1 and nothing written for others),
// else by the current list's kind: 2 gives 1 .. count, 4 and 6 the first two
// entries' values; other kinds 0.
BOOL PG_GetItemRange(const ControlContext* pContext, const CtrlInfo* pItem, INT* pnMin, INT* pnMax);
// Makes the item's current setting the one that the item with control id
// nControlId of window nWindow shows in hWnd. FALSE when either item, its
// binding or the setting is missing from this item's list.
BOOL PG_FollowItemSelection(HWND hWnd, ControlContext* pContext, const CtrlInfo* pItem, INT nWindow,
                            INT nControlId);
// Recomputes the state of every choice of the current setting's list into
// its choice block; FALSE at the first check that fails.
BOOL CTL_RefreshChoiceTexts(ControlContext* pContext, const CtrlInfo* pItem);
// Message 2532: writes the next choice after the current one (wrapping)
// whose state is 0, 4 or 9. 1 with the context's output set to the changed
// ids and the item when written; 1 without a change when the setting is not
// normal, no other choice is acceptable or the list is no choice list; 0
// when the write failed or was declined.
INT PG_SelectNextAcceptableChoice(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem);

// ---- writing values --------------------------------------------------------------

// Writes newValue (a value word: the number, or the text pointer) of type
// wType into pEntry's setting through the constraint engine and the gate of
// a setting change. 1 written (*ppwChanged a new zero-terminated list,
// GlobalFree), 2 nothing written (busy, enforced, declined or refused), 3
// the value it has, -1 failure (a kind-0 list, a value none of the choices).
INT PG_ApplyChoiceValue(ControlContext* pContext, const CtrlInfo* pItem, const BindingEntry* pEntry, WORD wType,
                        ULONG_PTR newValue, WORD** ppwChanged);
// Setting 12 through DEVM_ResetItem; any other through its model default,
// checked and written by the gate. TRUE when reset (also without a default
// or when it holds the default already).
BOOL PG_ResetSettingToDefault(HWND hWnd, ModelContext* pModel, LPVOID pSettings, WORD wSettingId,
                              LPVOID pPrinterSettings);
// The items of the context's window a reset covers (a control, settings, a
// binding, no flag 0x2) and the number of their settings.
BOOL PG_CountWindowBindings(const ControlContext* pContext, INT* pnItems, INT* pnSettings);
// Resets every setting of those items: *ppwIds a new zero-filled list
// (GlobalFree) of the *pnCount settings reset.
BOOL PG_ResetWindowToDefaults(ControlContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, INT* pnCount,
                              WORD** ppwIds);
