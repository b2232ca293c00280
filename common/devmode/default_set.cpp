// The default set: after the defaults were built, every setting with a choice
// list is checked against the constraint engine in mode 1; the page engine
// calls again after each change until nothing changes. A setting that keeps
// changing gets a slot in the caller's list, and one that changes again while
// holding a slot ends the series with an error box instead of looping.
#include <cstring>

#include "constraints/conflict_result.h"
#include "constraints/constraint_engine.h"
#include "devmode/devmode.h"
#include "dm_client.h"
#include "item_list.h"
#include "item_table.h"
#include "settings_ids.h"

namespace {

// Flags of a slot: changed again in this pass, and remembered as changed once
// (no slot yet). A remembered entry is not a slot: its identifier only says
// that the setting changed earlier in the series.
constexpr DWORD kSlotChangedAgain = 0x1;
constexpr DWORD kSlotRemembered = 0x80000000;
constexpr int kErrorTextChars = 108;
// "DDMID = 0x" and up to four hexadecimal digits before the text.
constexpr int kErrorBoxChars = kErrorTextChars + 16;

bool IsSlot(const DefaultSetSlot& slot) {
  return slot.wId != 0 && (slot.dwFlag & kSlotRemembered) == 0;
}

DefaultSetSlot* FindEntry(DefaultSetSlot* pSlots, WORD wId) {
  for (WORD i = 0; i < DEVM_DEFAULT_SET_SLOTS; ++i)
    if (pSlots[i].wId == wId) return &pSlots[i];
  return nullptr;
}

void FreeList(WORD** ppwList) {
  if (*ppwList != nullptr) GlobalFree(*ppwList);
  *ppwList = nullptr;
}

enum class Step { kNext, kChanged, kError };

// Checks one setting: kNext when nothing changed or its slot took the change,
// kChanged when the caller must take the change list, kError on failure.
Step CheckOne(HMODULE hResource, HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings,
              LPVOID pPrinterSettings, WORD wId, ConflictResult* pResult, WORD** ppwChanged,
              DefaultSetSlot* pSlots, WORD* pwLastId) {
  const SettingItem* item = nullptr;
  LPWSTR auxiliary = nullptr;
  ChoiceList* list = DEVM_CreateItemList(hPrinter, pContext, wId, hResource, 0, nullptr, pSettings,
                                         pPrinterSettings, nullptr, &item, &auxiliary);
  if (auxiliary != nullptr) GlobalFree(auxiliary);
  if (list == nullptr) return Step::kNext;  // no list: nothing to settle
  const WORD kind = list->wKind;
  CTL_FreeChoiceList(list);

  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return Step::kError;
  if (kind == CHOICE_KIND_NONE) return Step::kError;
  if (kind == CHOICE_KIND_RANGE || kind == CHOICE_KIND_RANGE_SHORT) return Step::kNext;

  FreeList(ppwChanged);
  if (CNF_CheckSetting(1, hPrinter, pContext, pSettings, pPrinterSettings, nullptr, wId, type, &value, pResult,
                       ppwChanged, 0) != 0)
    return Step::kError;
  if (*ppwChanged == nullptr) return Step::kNext;

  DefaultSetSlot* entry = FindEntry(pSlots, wId);
  if (entry != nullptr && IsSlot(*entry)) {
    entry->dwFlag |= kSlotChangedAgain;
    FreeList(ppwChanged);
    return Step::kNext;
  }
  // A setting that changed before in this series (in the call just before,
  // or remembered from any earlier one) gets its slot now.
  const bool changedBefore = wId == *pwLastId || entry != nullptr;
  if (changedBefore) {
    if (entry == nullptr) entry = FindEntry(pSlots, 0);
    if (entry == nullptr) {
      FreeList(ppwChanged);
      return Step::kError;
    }
    entry->wId = wId;
    entry->dwFlag = kSlotChangedAgain;
  } else if (DefaultSetSlot* free = FindEntry(pSlots, 0)) {
    free->wId = wId;
    free->dwFlag = kSlotRemembered;
  }
  *pwLastId = wId;
  return Step::kChanged;
}

void ShowErrorBox(HMODULE hResource, HWND hOwner, WORD wId) {
  WCHAR text[kErrorTextChars + 1] = {};
  if (LoadStringW(hResource, DEVM_IDS_DEFAULT_SET_ERROR, text, kErrorTextChars + 1) <= 0) text[0] = 0;
  WCHAR message[kErrorBoxChars + 1] = {};
  wsprintfW(message, TEXT("DDMID = 0x%0x%s"), static_cast<UINT>(wId), text);
  MessageBoxW(hOwner, message, TEXT("Default Set Err"), MB_ICONERROR);
}

}  // namespace

INT DEVM_ResolveAllItems(HMODULE hResource, HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings,
                         LPVOID pPrinterSettings, WORD** ppwChanged, HWND hOwner, DefaultSetSlot* pSlots,
                         WORD* pwLastId) {
  if (ppwChanged == nullptr || pSlots == nullptr || pwLastId == nullptr) return DEVM_DEFAULT_SET_ERROR;
  for (WORD i = 0; i < DEVM_DEFAULT_SET_SLOTS; ++i) pSlots[i].dwFlag &= ~kSlotChangedAgain;
  ConflictResult* result = CNF_CreateConflictResult();
  if (result == nullptr) return DEVM_DEFAULT_SET_ERROR;

  INT answer = DEVM_DEFAULT_SET_DONE;
  for (DWORD group = 0; group < ITEM_GROUP_COUNT && answer == DEVM_DEFAULT_SET_DONE; ++group) {
    const SettingItem* items = g_ItemGroups[group].pItems;
    for (WORD i = 0; i < g_ItemGroups[group].cItems; ++i) {
      const Step step = CheckOne(hResource, hPrinter, pContext, pSettings, pPrinterSettings, items[i].wId, result,
                                 ppwChanged, pSlots, pwLastId);
      if (step == Step::kNext) continue;
      answer = step == Step::kChanged ? DEVM_DEFAULT_SET_CHANGED : DEVM_DEFAULT_SET_ERROR;
      break;
    }
  }
  CNF_FreeConflictResult(result);
  if (answer == DEVM_DEFAULT_SET_ERROR) FreeList(ppwChanged);
  if (answer != DEVM_DEFAULT_SET_DONE) return answer;

  for (WORD i = 0; i < DEVM_DEFAULT_SET_SLOTS; ++i) {
    if (IsSlot(pSlots[i]) && (pSlots[i].dwFlag & kSlotChangedAgain) != 0) {
      ShowErrorBox(hResource, hOwner, pSlots[i].wId);
      return DEVM_DEFAULT_SET_ERROR;
    }
  }
  return DEVM_DEFAULT_SET_DONE;
}
