// The restore-defaults button: the window's settings back to their defaults,
// the conflicts this makes resolved by the model's defaults, and one
// question for the group of other settings that had to follow.
#include <vector>

#include "constraints/conflict_resolution.h"
#include "devmode/devmode.h"
#include "dm_client.h"
#include "item_values.h"
#include "page_engine/button_actions.h"
#include "page_engine/file_helpers.h"
#include "page_engine/item_bindings.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// The printer-settings options are never reset by the resolution.
constexpr WORD kFirstPrinterOption = 4097;
constexpr WORD kLastPrinterOption = 4368;
// What CNF_ConfirmGroupChange answers when the user cancels.
constexpr WORD kGroupCancelled = 8;

// A setting's value in a form that outlives a change of the settings: texts
// are copied.
struct HeldValue {
  WORD wType = 0;
  ULONG_PTR value = 0;
  std::vector<WCHAR> text;
};

bool Hold(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, HeldValue* pHeld) {
  INT size = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &pHeld->wType, &size, &pHeld->value) != DMA_OK) return false;
  pHeld->text.clear();
  if (pHeld->wType == DMA_TYPE_TEXT && pHeld->value != 0) {
    const auto* text = reinterpret_cast<LPCWSTR>(pHeld->value);
    pHeld->text.assign(text, text + lstrlenW(text) + 1);
    pHeld->value = reinterpret_cast<ULONG_PTR>(pHeld->text.data());
  }
  return true;
}

bool Differs(const HeldValue& a, const HeldValue& b) {
  return a.wType != b.wType || ITEM_CompareValues(a.wType, &a.value, &b.value) != 0;
}

bool Contains(const std::vector<WORD>& ids, WORD wId) {
  for (WORD id : ids)
    if (id == wId) return true;
  return false;
}

WORD* NewIdList(const std::vector<WORD>& ids) {
  auto* list = static_cast<WORD*>(GlobalAlloc(GPTR, (ids.size() + 1) * sizeof(WORD)));
  if (list == nullptr) return nullptr;
  for (std::size_t i = 0; i < ids.size(); ++i) list[i] = ids[i];
  return list;
}

// The settings of one resolution round outside the printer options, each
// reset by the model; those whose value the reset changed join *pCollected.
bool ResetChanged(ModelContext* pModel, const SettingsSet& set, const WORD* pwChanged,
                  std::vector<WORD>* pCollected) {
  for (const WORD* p = pwChanged; p != nullptr && *p != 0; ++p) {
    if (*p >= kFirstPrinterOption && *p <= kLastPrinterOption) continue;
    HeldValue before;
    HeldValue after;
    if (!Hold(*p, set.pSettings, set.pPrinterSettings, &before)) return false;
    DEVM_ResetItem(pModel, set.pSettings, *p, set.pPrinterSettings);
    if (!Hold(*p, set.pSettings, set.pPrinterSettings, &after)) return false;
    if (Differs(before, after) && !Contains(*pCollected, *p)) pCollected->push_back(*p);
  }
  return true;
}

// Runs the resolution until it settles, at most PG_DEFAULTS_MAX_ROUNDS
// rounds; false on an error or when it never settles.
bool ResolveDefaults(HWND hWindow, SheetState* pState, const SettingsSet& set, std::vector<WORD>* pCollected) {
  DefaultSetSlot* slots = PG_AllocDefaultsWork();
  if (slots == nullptr) return false;
  WORD lastId = 0;
  bool settled = false;
  for (INT round = 0; round < PG_DEFAULTS_MAX_ROUNDS && !settled; ++round) {
    WORD* changed = nullptr;
    const INT answer = DEVM_ResolveAllItems(UTIL_ResourceModule(), pState->hPrinter, pState->pModelContext,
                                            set.pSettings, set.pPrinterSettings, &changed, hWindow, slots, &lastId);
    bool ok = answer == DEVM_DEFAULT_SET_DONE || answer == DEVM_DEFAULT_SET_CHANGED;
    if (answer == DEVM_DEFAULT_SET_CHANGED) ok = ResetChanged(pState->pModelContext, set, changed, pCollected);
    if (changed != nullptr) GlobalFree(changed);
    if (!ok) break;
    settled = answer == DEVM_DEFAULT_SET_DONE;
  }
  GlobalFree(slots);
  return settled;
}

// The restore itself, from snapshot A onwards: 1 done, 2 cancelled at the
// question, 0 failed. *ppwOutput the ids to refresh, or null.
INT RestoreDefaults(ControlContext* pContext, HWND hWindow, SheetState* pState, SettingsSet& current,
                    const SettingsSet& snapshotA, WORD** ppwOutput) {
  INT count = 0;
  WORD* reset = nullptr;
  if (!PG_ResetWindowToDefaults(pContext, current.pSettings, current.pPrinterSettings, &count, &reset)) return 0;
  std::vector<WORD> resetIds;
  for (INT i = 0; reset != nullptr && i < count && reset[i] != 0; ++i) resetIds.push_back(reset[i]);
  if (reset != nullptr) GlobalFree(reset);

  SettingsSet snapshotB{};
  if (!PG_AllocSettingsSet(&snapshotB) || !PG_CopySettingsSet(&snapshotB, &current)) {
    PG_FreeSettingsSet(&snapshotB);
    return 0;
  }
  std::vector<WORD> collected;
  INT result = 0;
  if (ResolveDefaults(hWindow, pState, current, &collected) &&
      CNF_CheckCustomPaperRule(pState->pModelContext, current.pSettings, current.pPrinterSettings) != 0) {
    if (collected.empty()) {
      result = 1;
    } else {
      collected.push_back(0);
      WORD* filtered = nullptr;
      INT filteredCount = 0;
      resetIds.push_back(0);
      if (CTL_FilterChangedIds(collected.data(), resetIds.data(), &snapshotB, &current, &filtered, &filteredCount)) {
        const WORD answer = CNF_ConfirmGroupChange(hWindow, pState->pModelContext, current.pSettings,
                                                   current.pPrinterSettings, filtered, filteredCount);
        if (answer == kGroupCancelled) {
          result = PG_CopySettingsSet(&current, &snapshotA) ? 2 : 0;
        } else if (answer == 0) {
          result = 1;
        }
        GlobalFree(filtered);
      }
      resetIds.pop_back();
      collected.pop_back();
    }
  }
  PG_FreeSettingsSet(&snapshotB);
  if (result == 1 && !resetIds.empty()) {
    std::vector<WORD> output = resetIds;
    output.insert(output.end(), collected.begin(), collected.end());
    *ppwOutput = NewIdList(output);
    if (*ppwOutput == nullptr) result = 0;
  }
  return result;
}

}  // namespace

BOOL CTL_FilterChangedIds(const WORD* pwCollected, const WORD* pwReset, const SettingsSet* pSnapshot,
                          const SettingsSet* pCurrent, WORD** ppwOut, INT* pcOut) {
  if (pwCollected == nullptr || pSnapshot == nullptr || pCurrent == nullptr || ppwOut == nullptr || pcOut == nullptr)
    return FALSE;
  *ppwOut = nullptr;
  *pcOut = 0;
  std::vector<WORD> kept;
  for (const WORD* p = pwCollected; *p != 0; ++p) {
    bool wasReset = false;
    for (const WORD* r = pwReset; r != nullptr && *r != 0; ++r) wasReset = wasReset || *r == *p;
    if (wasReset) {
      // A setting the button reset itself counts only when the resolution
      // moved it away from its default again.
      HeldValue before;
      HeldValue now;
      if (!Hold(*p, pSnapshot->pSettings, pSnapshot->pPrinterSettings, &before) ||
          !Hold(*p, pCurrent->pSettings, pCurrent->pPrinterSettings, &now))
        return FALSE;
      if (!Differs(before, now)) continue;
    }
    kept.push_back(*p);
  }
  *ppwOut = NewIdList(kept);
  if (*ppwOut == nullptr) return FALSE;
  *pcOut = static_cast<INT>(kept.size());
  return TRUE;
}

void CTL_ActionRestoreDefaults(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  if (window == nullptr || pItem == nullptr) return;
  HWND button = GetDlgItem(window, pItem->nControlId);
  if (button != nullptr) SetFocus(button);
  SheetState* state = PG_GetSheetState(window);
  SheetData* data = PG_GetDialogUserData(window);
  // The window's own current set: a copy back replaces its attached block.
  if (state == nullptr || data == nullptr || !PG_IsSettingsSetValid(&data->current)) return;
  SettingsSet& current = data->current;
  PG_SetContextDialogResult(pContext, 0);
  PG_ResetUnitSystem(state);
  SettingsSet snapshotA{};
  if (!PG_AllocSettingsSet(&snapshotA) || !PG_CopySettingsSet(&snapshotA, &current)) {
    PG_FreeSettingsSet(&snapshotA);
    return;
  }
  WORD* output = nullptr;
  const INT result = RestoreDefaults(pContext, window, state, current, snapshotA, &output);
  // A failure leaves the settings as they were before the press.
  if (result == 0) PG_CopySettingsSet(&current, &snapshotA);
  PG_FreeSettingsSet(&snapshotA);
  PG_SetContextOutput(pContext, 1, output, pItem);
  PG_SetContextDialogResult(pContext, result);
}
