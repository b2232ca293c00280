// The sheet's state records: per setting, the constraint engine's verdict on
// the setting and on each of its choices, read through the model's display
// overrides.
#include <cstring>

#include "config_file.h"
#include "page_engine/item_bindings.h"
#include "page_engine/keyed_list.h"

namespace {

// Yields null while the window has no dialog data or no binding lists. PG_CreateSettingRecord
// turns that null into -1.
KeyedList* StateListOf(HWND hWnd) {
  SheetData* data = PG_GetDialogUserData(hWnd);
  return data != nullptr && data->pBindingLists != nullptr ? data->pBindingLists->pStates : nullptr;
}

// The display override the model's configuration gives the setting; FALSE
// when it gives none.
BOOL DisplayOverride(HWND hWnd, WORD wSettingId, WORD* pwState) {
  SheetState* state = PG_GetSheetState(hWnd);
  if (state == nullptr || state->pModelContext == nullptr) return FALSE;
  WORD flags = 0;
  if (!CFG_GetOverrideFlags(wSettingId, state->pModelContext->overrides, &flags)) return FALSE;
  // The order of the tests is the precedence: hide beats dim, dim beats show, so an entry carrying
  // both the hide and the show flag reads as hidden.
  if (flags & CFG_FLAG_HIDE) {
    *pwState = PG_STATE_HIDDEN;
  } else if (flags & CFG_FLAG_DIMOUT) {
    *pwState = PG_STATE_DISABLED;
  } else if (flags & CFG_FLAG_SHOW) {
    *pwState = PG_STATE_NORMAL;
  } else {
    // An entry with none of the three flags counts as no override, and *pwState keeps what it
    // held.
    return FALSE;
  }
  return TRUE;
}

// Either output may be null when the caller wants only the other. The value is the first four
// bytes of the block copied raw, not the widened code, so it depends on how ConflictResult is laid
// out.
BOOL ReadBlock(const ConflictResult* pBlock, WORD* pwState, DWORD* pdwValue) {
  if (pBlock == nullptr) return FALSE;
  if (pwState != nullptr) *pwState = pBlock->wConflictCode;
  if (pdwValue != nullptr) std::memcpy(pdwValue, pBlock, sizeof(DWORD));
  return TRUE;
}

}  // namespace

// Replaces the choices the record had. Zero choices succeeds and leaves the record without an
// array; on failure the record ends up without choices too, as the old ones are freed first.
BOOL PG_AllocValueStates(SettingStateRecord* pRecord, INT cChoices) {
  if (pRecord == nullptr || cChoices < 0) return FALSE;
  PG_FreeValueStates(pRecord);
  if (cChoices == 0) return TRUE;
  pRecord->ppChoices = static_cast<ConflictResult**>(GlobalAlloc(GPTR, sizeof(ConflictResult*) * cChoices));
  if (pRecord->ppChoices == nullptr) return FALSE;
  // The count is set before the blocks exist so that PG_FreeValueStates can undo a partial fill.
  // If the third of five fails, entries 0 and 1 are freed as blocks and 2 to 4 are still null,
  // because GPTR zeroes the array.
  pRecord->cChoices = cChoices;
  for (INT i = 0; i < cChoices; ++i) {
    pRecord->ppChoices[i] = CNF_CreateConflictResult();
    if (pRecord->ppChoices[i] == nullptr) {
      PG_FreeValueStates(pRecord);
      return FALSE;
    }
  }
  return TRUE;
}

void PG_FreeValueStates(SettingStateRecord* pRecord) {
  if (pRecord == nullptr || pRecord->ppChoices == nullptr) return;
  for (INT i = 0; i < pRecord->cChoices; ++i) CNF_FreeConflictResult(pRecord->ppChoices[i]);
  GlobalFree(pRecord->ppChoices);
  // Clearing pointer and count together lets the function run again on the same record without
  // effect.
  pRecord->ppChoices = nullptr;
  pRecord->cChoices = 0;
}

// Answers 0 for a new record, 2 when the setting already has one, and -1 on failure.
INT PG_CreateSettingRecord(HWND hWnd, WORD wSettingId, INT cChoices) {
  KeyedList* states = StateListOf(hWnd);
  if (states == nullptr || cChoices < 0) return -1;
  // The existing record is left as it is, even when cChoices differs from the number of choices it
  // was made with.
  if (PG_FindListNode(states, wSettingId, PG_ANY_SUBKEY, nullptr) != nullptr) return 2;
  auto* record = static_cast<SettingStateRecord*>(GlobalAlloc(GPTR, sizeof(SettingStateRecord)));
  if (record == nullptr) return -1;
  record->wSettingId = wSettingId;
  record->pState = CNF_CreateConflictResult();
  // The push comes last, so the list receives a record only once its state block and choices are
  // complete, and the failure path below can free it without unlinking anything.
  if (record->pState == nullptr || !PG_AllocValueStates(record, cChoices) ||
      !PG_PushListNode(states, wSettingId, PG_ANY_SUBKEY, record)) {
    PG_FreeValueStates(record);
    CNF_FreeConflictResult(record->pState);
    GlobalFree(record);
    return -1;
  }
  return 0;
}

SettingStateRecord* PG_FindSettingRecord(HWND hWnd, WORD wSettingId) {
  return static_cast<SettingStateRecord*>(PG_FindListData(StateListOf(hWnd), wSettingId, PG_ANY_SUBKEY));
}

// Unlinks the node before freeing, so the list does not keep a pointer to released memory. pRecord
// has to be the record stored under wSettingId; PG_ReleaseSettingRecord ensures this by looking it
// up first.
BOOL PG_FreeSettingRecord(WORD wSettingId, KeyedList* pStates, SettingStateRecord* pRecord) {
  if (pRecord == nullptr) return FALSE;
  PG_RemoveListNode(pStates, wSettingId, PG_ANY_SUBKEY);
  PG_FreeValueStates(pRecord);
  CNF_FreeConflictResult(pRecord->pState);
  GlobalFree(pRecord);
  return TRUE;
}

BOOL PG_ReleaseSettingRecord(WORD wSettingId, KeyedList* pStates) {
  auto* record = static_cast<SettingStateRecord*>(PG_FindListData(pStates, wSettingId, PG_ANY_SUBKEY));
  // A setting without a record counts as released, so a repeated call also answers TRUE.
  if (record == nullptr) return TRUE;
  return PG_FreeSettingRecord(wSettingId, pStates, record);
}

// The override is asked first and hides the record completely, so a setting without a record still
// has a state when the configuration names it. In that case the value is just the state widened to
// a DWORD.
BOOL PG_GetSettingState(HWND hWnd, WORD wSettingId, WORD* pwState, DWORD* pdwValue) {
  WORD overridden = 0;
  if (DisplayOverride(hWnd, wSettingId, &overridden)) {
    if (pwState != nullptr) *pwState = overridden;
    if (pdwValue != nullptr) *pdwValue = overridden;
    return TRUE;
  }
  SettingStateRecord* record = PG_FindSettingRecord(hWnd, wSettingId);
  return record != nullptr && ReadBlock(record->pState, pwState, pdwValue);
}

// Changes only the record. While an override applies, PG_GetSettingState keeps answering the
// override and not the state written here.
BOOL PG_SetSettingState(HWND hWnd, WORD wSettingId, WORD wState) {
  SettingStateRecord* record = PG_FindSettingRecord(hWnd, wSettingId);
  if (record == nullptr || record->pState == nullptr) return FALSE;
  record->pState->wConflictCode = wState;
  return TRUE;
}

BOOL PG_GetItemState(HWND hWnd, const CtrlInfo* pItem, WORD* pwState, DWORD* pdwValue) {
  const ItemSetting* setting = PG_GetItemSettingEntry(pItem, PG_GetItemBindingIndex(hWnd, pItem));
  return setting != nullptr && PG_GetSettingState(hWnd, setting->wSettingId, pwState, pdwValue);
}

// The block still belongs to the record. The pointer ends with the record, or with the next
// PG_AllocValueStates on it.
ConflictResult* PG_GetValueState(HWND hWnd, WORD wSettingId, INT nIndex) {
  SettingStateRecord* record = PG_FindSettingRecord(hWnd, wSettingId);
  if (record == nullptr || record->ppChoices == nullptr || nIndex < 0 || nIndex >= record->cChoices) return nullptr;
  return record->ppChoices[nIndex];
}

// Reads the record alone: display overrides work on whole settings and are not applied to single
// choices.
BOOL PG_GetChoiceState(HWND hWnd, WORD wSettingId, INT nIndex, WORD* pwState, DWORD* pdwValue) {
  return ReadBlock(PG_GetValueState(hWnd, wSettingId, nIndex), pwState, pdwValue);
}

BOOL PG_SetChoiceState(HWND hWnd, WORD wSettingId, INT nIndex, WORD wState) {
  ConflictResult* block = PG_GetValueState(hWnd, wSettingId, nIndex);
  if (block == nullptr) return FALSE;
  block->wConflictCode = wState;
  return TRUE;
}

// Hands out the forward list inside the state block without copying it, so the caller must not
// free it or keep it beyond the record. Both outputs stay untouched on FALSE.
BOOL PG_GetAffectedSettings(HWND hWnd, const CtrlInfo* pItem, const WORD** ppwList, INT* pnCount) {
  if (ppwList == nullptr || pnCount == nullptr) return FALSE;
  const ItemSetting* setting = PG_GetItemSettingEntry(pItem, PG_GetItemBindingIndex(hWnd, pItem));
  SettingStateRecord* record = setting != nullptr ? PG_FindSettingRecord(hWnd, setting->wSettingId) : nullptr;
  if (record == nullptr || record->pState == nullptr) return FALSE;
  *ppwList = record->pState->pwForward;
  *pnCount = record->pState->wForwardCount;
  return TRUE;
}
