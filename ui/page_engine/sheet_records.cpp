// The settings sets of a sheet or dialog and the SheetData that holds them
// with its control-data and binding lists.
#include <cstring>

#include "item_values.h"
#include "page_engine/keyed_list.h"
#include "page_engine/sheet_state.h"
#include "settings_ids.h"

namespace {

// A copy of cb bytes in new global memory; null for none or no memory.
LPVOID CopyAttachedBlock(LPCVOID pBlock, DWORD cb) {
  // Null stands both for nothing to copy and for no memory; PG_CopySettingsSet tells the two apart
  // by looking at its source again.
  if (pBlock == nullptr || cb == 0) return nullptr;
  LPVOID copy = GlobalAlloc(GPTR, cb);
  if (copy != nullptr) std::memcpy(copy, pBlock, cb);
  return copy;
}

// Frees a list together with the records its nodes still hold: a window
// that failed half-way through binding leaves its records behind.
void DestroyListWithRecords(KeyedList** ppList) {
  // The records go first, while the nodes still lead to them, and the list after. The walk stops
  // at the first null data pointer. Each record is given back with a single GlobalFree, so it must
  // be one global block that owns nothing else.
  if (ppList == nullptr || *ppList == nullptr) return;
  KeyedListNode* next = nullptr;
  for (LPVOID data = PG_GetFirstListData(*ppList, &next); data != nullptr; data = PG_GetNextListData(&next))
    GlobalFree(data);
  PG_DestroyList(ppList);
}

// Copes with a half-built SheetData: the record starts zero-filled, so a list that was never made
// is null and is skipped.
void DestroySheetLists(SheetData* pData) {
  for (KeyedList*& list : pData->apControlLists) DestroyListWithRecords(&list);
  if (pData->pBindingLists != nullptr) {
    DestroyListWithRecords(&pData->pBindingLists->pBindings);
    DestroyListWithRecords(&pData->pBindingLists->pStates);
    GlobalFree(pData->pBindingLists);
    pData->pBindingLists = nullptr;
  }
}

// On failure the lists made so far stay in pData; PG_CreateSheetData then frees them through
// PG_FreeSheetData.
BOOL CreateSheetLists(SheetData* pData) {
  for (KeyedList*& list : pData->apControlLists) {
    list = PG_CreateList();
    if (list == nullptr) return FALSE;
  }
  pData->pBindingLists = static_cast<BindingLists*>(GlobalAlloc(GPTR, sizeof(BindingLists)));
  if (pData->pBindingLists == nullptr) return FALSE;
  pData->pBindingLists->pBindings = PG_CreateList();
  pData->pBindingLists->pStates = PG_CreateList();
  return pData->pBindingLists->pBindings != nullptr && pData->pBindingLists->pStates != nullptr;
}

// A new valid set holding a copy of pSource.
BOOL MakeCopyOf(SettingsSet* pSet, const SettingsSet* pSource) {
  // The allocation clears pSet without freeing it, so pSet must be empty on entry. When only the
  // copy fails, pSet keeps its two new blocks and its owner has to free them.
  if (!PG_AllocSettingsSet(pSet)) return FALSE;
  return PG_CopySettingsSet(pSet, pSource);
}

// Hands out the set's own block pointers, not copies: a write through them changes the set itself,
// and they die with the SheetData. On FALSE the outputs are left as they were.
BOOL WindowSetBlocks(HWND hWnd, BOOL fInitial, LPVOID* ppSettings, LPVOID* ppPrinterSettings) {
  SheetData* data = PG_GetDialogUserData(hWnd);
  if (data == nullptr || ppSettings == nullptr || ppPrinterSettings == nullptr) return FALSE;
  const SettingsSet& set = fInitial ? data->initial : data->current;
  *ppSettings = set.pSettings;
  *ppPrinterSettings = set.pPrinterSettings;
  return TRUE;
}

}  // namespace

// Whatever the set held is forgotten, not freed, so a set in use must go through
// PG_FreeSettingsSet first. Clearing it up front is what lets the failure path below free a set
// with only one block made.
BOOL PG_AllocSettingsSet(SettingsSet* pSet) {
  if (pSet == nullptr) return FALSE;
  *pSet = SettingsSet{};
  pSet->pSettings = ITEM_AllocSettingsBuffer(ITEM_BUFFER_SETTINGS);
  pSet->pPrinterSettings = GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE);
  if (pSet->pSettings != nullptr && pSet->pPrinterSettings != nullptr) return TRUE;
  PG_FreeSettingsSet(pSet);
  return FALSE;
}

// The three blocks are separate allocations and any of them may be null. The reset at the end
// makes a second call harmless.
void PG_FreeSettingsSet(SettingsSet* pSet) {
  if (pSet == nullptr) return;
  if (pSet->pSettings != nullptr) GlobalFree(pSet->pSettings);
  if (pSet->pPrinterSettings != nullptr) GlobalFree(pSet->pPrinterSettings);
  if (pSet->pAttached != nullptr) GlobalFree(pSet->pAttached);
  *pSet = SettingsSet{};
}

BOOL PG_IsSettingsSetValid(const SettingsSet* pSet) {
  return pSet != nullptr && pSet->pSettings != nullptr && pSet->pPrinterSettings != nullptr;
}

// The destination must already have its two blocks, since they are overwritten in place; only the
// attached block is allocated anew.
BOOL PG_CopySettingsSet(SettingsSet* pDestination, const SettingsSet* pSource) {
  if (!PG_IsSettingsSetValid(pDestination) || !PG_IsSettingsSetValid(pSource)) return FALSE;
  // Without this a set copied onto itself would free its attached block and then read from it.
  if (pDestination == pSource) return TRUE;
  ITEM_CopySettingsBuffer(pDestination->pSettings, pSource->pSettings, ITEM_BUFFER_SETTINGS);
  std::memcpy(pDestination->pPrinterSettings, pSource->pPrinterSettings, DMA_PRINTER_SETTINGS_SIZE);
  if (pDestination->pAttached != nullptr) GlobalFree(pDestination->pAttached);
  pDestination->pAttached = CopyAttachedBlock(pSource->pAttached, pSource->cbAttached);
  // The length follows the copy, so a null block never keeps a non-zero length.
  pDestination->cbAttached = pDestination->pAttached != nullptr ? pSource->cbAttached : 0;
  // A null copy is a failure only when the source had data. With 40 attached bytes and no memory
  // the result is FALSE, though both settings blocks are already overwritten; with no attached
  // bytes it is TRUE.
  return pDestination->pAttached != nullptr || pSource->pAttached == nullptr || pSource->cbAttached == 0;
}

// pState is borrowed and has to outlive the record, while the sets are private copies, so the
// caller keeps pCurrent and pApplied.
SheetData* PG_CreateSheetData(HWND hOwner, SheetState* pState, const SettingsSet* pCurrent,
                              const SettingsSet* pApplied) {
  if (pState == nullptr || !PG_IsSettingsSetValid(pCurrent)) return nullptr;
  // Zero-filled memory makes all sets empty and all lists null, so PG_FreeSheetData can run after
  // a failure at any later step.
  auto* data = static_cast<SheetData*>(GlobalAlloc(GPTR, sizeof(SheetData)));
  if (data == nullptr) return nullptr;
  data->pState = pState;
  BOOL ok = MakeCopyOf(&data->current, pCurrent) && MakeCopyOf(&data->initial, pCurrent);
  // A missing or invalid pApplied is no error: the applied set stays empty until the first commit.
  if (ok && PG_IsSettingsSetValid(pApplied)) ok = MakeCopyOf(&data->applied, pApplied);
  data->hOwner = hOwner;
  if (ok) ok = CreateSheetLists(data);
  // This also sets data to null, which is then what the caller gets.
  if (!ok) PG_FreeSheetData(&data);
  return data;
}

// The record goes last because the sets and lists are reached through it. The SheetState it points
// at is left alone.
BOOL PG_FreeSheetData(SheetData** ppData) {
  if (ppData == nullptr || *ppData == nullptr) return TRUE;
  PG_FreeSheetSettings(*ppData);
  DestroySheetLists(*ppData);
  GlobalFree(*ppData);
  *ppData = nullptr;
  return TRUE;
}

void PG_FreeSheetSettings(SheetData* pData) {
  if (pData == nullptr) return;
  PG_FreeSettingsSet(&pData->current);
  PG_FreeSettingsSet(&pData->initial);
  PG_FreeSettingsSet(&pData->applied);
  PG_FreeSettingsSet(&pData->appliedBeforeApply);
}

// The whole "and" is the condition of the choice: a wFlag of 1 takes the initial set even when the
// applied set is valid, and a wFlag of 0 falls back to the initial set before any commit.
void PG_RevertSheetSettings(SheetData* pData, WORD wFlag) {
  if (pData == nullptr || !PG_IsSettingsSetValid(&pData->current)) return;
  const SettingsSet* source =
      wFlag == 0 && PG_IsSettingsSetValid(&pData->applied) ? &pData->applied : &pData->initial;
  PG_CopySettingsSet(&pData->current, source);
}

BOOL PG_CommitSheetSettings(SheetData* pData) {
  if (pData == nullptr) return FALSE;
  // Only the first commit may save the old applied set. A second one in the same Apply finds
  // either a valid backup or dwAppliedMadeByApply at 1 and skips this; otherwise it would save the
  // first commit's result and an undo would go back to that.
  if (pData->dwApplyOpen != 0 && !PG_IsSettingsSetValid(&pData->appliedBeforeApply) &&
      pData->dwAppliedMadeByApply == 0) {
    // The first commit of an open Apply keeps what it overwrites.
    if (PG_IsSettingsSetValid(&pData->applied)) {
      if (!MakeCopyOf(&pData->appliedBeforeApply, &pData->applied)) return FALSE;
    } else {
      pData->dwAppliedMadeByApply = 1;
    }
  }
  // Allocated once; later commits reuse the blocks.
  if (!PG_IsSettingsSetValid(&pData->applied) && !PG_AllocSettingsSet(&pData->applied)) return FALSE;
  return PG_CopySettingsSet(&pData->applied, &pData->current);
}

BOOL PG_OpenSheetApply(SheetData* pData) {
  if (pData == nullptr || pData->pState == nullptr) return FALSE;
  // Drops the backup of an earlier Apply, which would stop the next commit from saving its own. It
  // has to come before the fields below are set, because it clears them.
  PG_CloseSheetApply(pData);
  pData->dwApplyOpen = 1;
  pData->dwConfirmedBeforeApply = pData->pState->dwConfirmed;
  return TRUE;
}

// Changes neither the applied set nor the confirmed flag in the state, so it accepts the result as
// it stands. PG_UndoSheetApply uses it as its last step.
void PG_CloseSheetApply(SheetData* pData) {
  if (pData == nullptr) return;
  PG_FreeSettingsSet(&pData->appliedBeforeApply);
  pData->dwApplyOpen = 0;
  pData->dwConfirmedBeforeApply = 0;
  pData->dwAppliedMadeByApply = 0;
}

// There are three cases: a backup is copied back, an applied set that this Apply created is
// emptied again, and without any commit since the opening the applied set is left as it is.
BOOL PG_UndoSheetApply(SheetData* pData) {
  if (pData == nullptr || pData->dwApplyOpen == 0) return FALSE;
  if (PG_IsSettingsSetValid(&pData->appliedBeforeApply))
    PG_CopySettingsSet(&pData->applied, &pData->appliedBeforeApply);
  else if (pData->dwAppliedMadeByApply != 0)
    PG_FreeSettingsSet(&pData->applied);
  // Must come before the close, which zeroes the saved flag.
  if (pData->pState != nullptr) pData->pState->dwConfirmed = pData->dwConfirmedBeforeApply;
  PG_CloseSheetApply(pData);
  return TRUE;
}

// The blocks are compared byte by byte, so sets that differ only in bytes no setting uses still
// count as different.
BOOL PG_SameSettingsSet(const SettingsSet* pFirst, const SettingsSet* pSecond) {
  if (!PG_IsSettingsSetValid(pFirst) || !PG_IsSettingsSetValid(pSecond)) return FALSE;
  if (std::memcmp(pFirst->pSettings, pSecond->pSettings, ITEM_GetSettingsBufferSize(ITEM_BUFFER_SETTINGS)) != 0 ||
      std::memcmp(pFirst->pPrinterSettings, pSecond->pPrinterSettings, DMA_PRINTER_SETTINGS_SIZE) != 0)
    return FALSE;
  // A length without a block counts as 0, so such a set equals one with no attached data.
  const DWORD cbFirst = pFirst->pAttached != nullptr ? pFirst->cbAttached : 0;
  const DWORD cbSecond = pSecond->pAttached != nullptr ? pSecond->cbAttached : 0;
  // The contents are compared only for equal, non-zero lengths, which also keeps null pointers out
  // of memcmp.
  return cbFirst == cbSecond && (cbFirst == 0 || std::memcmp(pFirst->pAttached, pSecond->pAttached, cbFirst) == 0);
}

BOOL PG_GetWindowSettings(HWND hWnd, LPVOID* ppSettings, LPVOID* ppPrinterSettings) {
  return WindowSetBlocks(hWnd, FALSE, ppSettings, ppPrinterSettings);
}

BOOL PG_GetWindowBaseSettings(HWND hWnd, LPVOID* ppSettings, LPVOID* ppPrinterSettings) {
  return WindowSetBlocks(hWnd, TRUE, ppSettings, ppPrinterSettings);
}
