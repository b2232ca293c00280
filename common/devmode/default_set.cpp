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
constexpr DWORD kDefaultSetChangedAgain = 0x1;
constexpr DWORD kDefaultSetRemembered = 0x80000000;
constexpr int kDefaultSetErrorTextChars = 108;
// "DDMID = 0x" and up to four hexadecimal digits before the text.
constexpr int kDefaultSetErrorBoxChars = kDefaultSetErrorTextChars + 16;

bool IsDefaultSetSlot(const DefaultSetSlot& slot) {
  return slot.wId != 0 && (slot.dwFlag & kDefaultSetRemembered) == 0;
}

DefaultSetSlot* FindDefaultSetEntry(DefaultSetSlot* pSlots, WORD wId) {
  for (WORD i = 0; i < DEVM_DEFAULT_SET_SLOTS; ++i)
    if (pSlots[i].wId == wId) return &pSlots[i];
  return nullptr;
}

void FreeChangedList(WORD** ppwList) {
  if (*ppwList != nullptr) GlobalFree(*ppwList);
  *ppwList = nullptr;
}

enum class DefaultSetStep { kNext, kChanged, kError };

// Checks one setting: kNext when nothing changed or its slot took the change,
// kChanged when the caller must take the change list, kError on failure.
DefaultSetStep CheckDefaultOfSetting(HMODULE hResource, HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings,
              LPVOID pPrinterSettings, WORD wId, ConflictResult* pResult, WORD** ppwChanged,
              DefaultSetSlot* pSlots, WORD* pwLastId) {
  const SettingItem* item = nullptr;
  LPWSTR auxiliary = nullptr;
  ChoiceList* list = DEVM_CreateItemList(hPrinter, pContext, wId, hResource, 0, nullptr, pSettings,
                                         pPrinterSettings, nullptr, &item, &auxiliary);
  if (auxiliary != nullptr) GlobalFree(auxiliary);
  if (list == nullptr) return DefaultSetStep::kNext;  // no list: nothing to settle
  const WORD kind = list->wKind;
  CTL_FreeChoiceList(list);

  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return DefaultSetStep::kError;
  if (kind == CHOICE_KIND_NONE) return DefaultSetStep::kError;
  if (kind == CHOICE_KIND_RANGE || kind == CHOICE_KIND_RANGE_SHORT) return DefaultSetStep::kNext;

  FreeChangedList(ppwChanged);
  // Each setting is judged on its own: nothing of the previous check remains.
  CNF_ResetConflictResult(pResult);
  if (CNF_CheckSetting(1, hPrinter, pContext, pSettings, pPrinterSettings, nullptr, wId, type, &value, pResult,
                       ppwChanged, 0) != 0)
    return DefaultSetStep::kError;
  if (*ppwChanged == nullptr) return DefaultSetStep::kNext;

  DefaultSetSlot* entry = FindDefaultSetEntry(pSlots, wId);
  if (entry != nullptr && IsDefaultSetSlot(*entry)) {
    entry->dwFlag |= kDefaultSetChangedAgain;
    FreeChangedList(ppwChanged);
    return DefaultSetStep::kNext;
  }
  // A setting that changed before in this series (in the call just before,
  // or remembered from any earlier one) gets its slot now.
  const bool changedBefore = wId == *pwLastId || entry != nullptr;
  if (changedBefore) {
    if (entry == nullptr) entry = FindDefaultSetEntry(pSlots, 0);
    if (entry == nullptr) {
      FreeChangedList(ppwChanged);
      return DefaultSetStep::kError;
    }
    entry->wId = wId;
    entry->dwFlag = kDefaultSetChangedAgain;
  } else if (DefaultSetSlot* free = FindDefaultSetEntry(pSlots, 0)) {
    free->wId = wId;
    free->dwFlag = kDefaultSetRemembered;
  }
  *pwLastId = wId;
  return DefaultSetStep::kChanged;
}

void ShowDefaultSetErrorBox(HMODULE hResource, HWND hOwner, WORD wId) {
  WCHAR text[kDefaultSetErrorTextChars + 1] = {};
  if (LoadStringW(hResource, DEVM_IDS_DEFAULT_SET_ERROR, text, kDefaultSetErrorTextChars + 1) <= 0) text[0] = 0;
  WCHAR message[kDefaultSetErrorBoxChars + 1] = {};
  wsprintfW(message, TEXT("DDMID = 0x%0x%s"), static_cast<UINT>(wId), text);
  MessageBoxW(hOwner, message, TEXT("Default Set Err"), MB_ICONERROR);
}

}  // namespace

INT DEVM_ResolveAllItems(HMODULE hResource, HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings,
                         LPVOID pPrinterSettings, WORD** ppwChanged, HWND hOwner, DefaultSetSlot* pSlots,
                         WORD* pwLastId) {
  if (ppwChanged == nullptr || pSlots == nullptr || pwLastId == nullptr) return DEVM_DEFAULT_SET_ERROR;
  for (WORD i = 0; i < DEVM_DEFAULT_SET_SLOTS; ++i) pSlots[i].dwFlag &= ~kDefaultSetChangedAgain;
  ConflictResult* result = CNF_CreateConflictResult();
  if (result == nullptr) return DEVM_DEFAULT_SET_ERROR;

  INT answer = DEVM_DEFAULT_SET_DONE;
  for (DWORD group = 0; group < ITEM_GROUP_COUNT && answer == DEVM_DEFAULT_SET_DONE; ++group) {
    const SettingItem* items = g_ItemGroups[group].pItems;
    for (WORD i = 0; i < g_ItemGroups[group].cItems; ++i) {
      const DefaultSetStep step = CheckDefaultOfSetting(hResource, hPrinter, pContext, pSettings, pPrinterSettings, items[i].wId, result,
                                 ppwChanged, pSlots, pwLastId);
      if (step == DefaultSetStep::kNext) continue;
      answer = step == DefaultSetStep::kChanged ? DEVM_DEFAULT_SET_CHANGED : DEVM_DEFAULT_SET_ERROR;
      break;
    }
  }
  CNF_FreeConflictResult(result);
  if (answer == DEVM_DEFAULT_SET_ERROR) FreeChangedList(ppwChanged);
  if (answer != DEVM_DEFAULT_SET_DONE) return answer;

  for (WORD i = 0; i < DEVM_DEFAULT_SET_SLOTS; ++i) {
    if (IsDefaultSetSlot(pSlots[i]) && (pSlots[i].dwFlag & kDefaultSetChangedAgain) != 0) {
      ShowDefaultSetErrorBox(hResource, hOwner, pSlots[i].wId);
      return DEVM_DEFAULT_SET_ERROR;
    }
  }
  return DEVM_DEFAULT_SET_DONE;
}
