// What an item writes: a new value for one of its settings, passed through
// the constraint engine and the gate of a setting change, and the reset of a
// window's settings to their defaults.
#include "config_file.h"
#include "constraints/conflict_resolution.h"
#include "constraints/constraint_engine.h"
#include "devmode/devmode.h"
#include "item_table.h"
#include "item_values.h"
#include "page_engine/choice_access.h"
#include "page_engine/item_bindings.h"
#include "page_engine/setting_rules.h"
#include "page_engine/slot_table.h"
#include "settings_ids.h"

namespace {

// Puts values into the driver settings along two routes with one pattern: CNF_CheckSetting judges
// the value into a ConflictResult, and a gate function then uses that result to decide whether the
// value is written. PG_ApplyChoiceValue takes a control's value and judges it into a block of the
// window's own state record, under the sheet's busy mark. PG_ResetWindowToDefaults runs
// PG_ResetSettingToDefault over the window's items, with a temporary block for each default it
// checks, and needs the totals of PG_CountWindowBindings first to size its id list.
constexpr WORD kSettingCopies = 12;
// Same bit as PG_ITEM_UNLISTED in window_catalogue.h, so an item with that flag is also left out
// of a window's reset.
constexpr BYTE kItemNoReset = 0x02;

// The block a new value is checked into: the setting's own for ranges, the
// choice's for lists. Null (the change fails) for a list of kind 0, a value
// none of the choices, or no state record.
ConflictResult* CheckBlock(HWND hWnd, const ChoiceList* pList, WORD wSettingId, const ULONG_PTR* pValue,
                           WORD* pwFlag) {
  SettingStateRecord* record = PG_FindSettingRecord(hWnd, wSettingId);
  if (pList == nullptr || record == nullptr) return nullptr;
  const WORD kind = CTL_GetChoiceKind(pList);
  if (kind == CHOICE_KIND_RANGE || kind == CHOICE_KIND_RANGE_SHORT) {
    *pwFlag = 1;
    return record->pState;
  }
  if (kind == CHOICE_KIND_NONE) return nullptr;
  // The index found in the choice list is used unchanged in ppChoices, so the record must keep its
  // blocks in the order of the list. With cChoices 3, only indexes 0 to 2 give a block.
  const INT choice = PG_FindChoiceIndex(pList, pValue, static_cast<WORD>(pList->nValueType));
  if (choice < 0 || choice >= record->cChoices) return nullptr;
  *pwFlag = 2;
  return record->ppChoices[choice];
}

// The change itself, with the sheet marked busy.
INT ApplyWhileBusy(ControlContext* pContext, SheetState* pState, const CtrlInfo* pItem, const BindingEntry* pEntry,
                   WORD wType, ULONG_PTR newValue, WORD** ppwChanged) {
  HWND window = PG_GetContextWindow(pContext);
  ModelContext* model = pState->pModelContext;
  const WORD id = pEntry->wSettingId;
  // Asked before the comparison, so an enforced setting answers 2 even when the new value equals
  // the current one.
  if (model != nullptr && model->overrides != nullptr && CFG_IsItemEnforced(id, model->overrides)) return 2;
  if (ITEM_CompareValues(wType, &newValue, &pEntry->value) == 0) return 3;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  INT slot = 0;
  if (model == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr ||
      printer == nullptr || !PG_FindItemSettingIndex(pItem, id, &slot))
    return -1;
  WORD flag = 0;
  ConflictResult* block = CheckBlock(window, PG_GetItemChoiceListAt(window, pItem, slot), id, &newValue, &flag);
  if (block == nullptr ||
      CNF_CheckSetting(0, pState->hPrinter, model, settings, printer, nullptr, id, wType,
                       PG_CheckValueOf(wType, &newValue), block, nullptr, flag) != 0)
    return -1;
  WORD* changed = nullptr;
  const WORD answer = PG_CheckChangeWithPaperRule(window, pState->hPrinter, PG_CHANGE_FROM_CONTROL, model, settings,
                                                  printer, id, wType, &newValue, &changed, block);
  if (answer == PG_CHANGE_WRITTEN) {
    // The enforced overrides go in after the write, so they have the last word over whatever it
    // left in the settings.
    if (model->overrides != nullptr) CFG_ApplyOverrides(model->overrides, settings, printer, CFG_MODE_ENFORCED);
    *ppwChanged = changed;
    return 1;
  }
  // The answers are 1 for written, 2 for enforced or refused by the gate, 3 for an unchanged value
  // and -1 for a failure.
  return answer == PG_CHANGE_ERROR ? -1 : 2;
}

// Whether a reset counts the item: it has a control, settings, a binding
// in this window and no flag against a reset.
BOOL ResetsItem(HWND hWnd, const CtrlInfo& item) {
  if (item.nControlId == PG_NONE || item.cSettings <= 0 || item.pSettings == nullptr) return FALSE;
  if (item.pbFlags != nullptr && (*item.pbFlags & kItemNoReset) != 0) return FALSE;
  return PG_FindBindingRecord(hWnd, &item) != nullptr;
}

BOOL WindowItems(const ControlContext* pContext, const CtrlInfo** ppItems, INT* pcItems) {
  INT window = 0;
  *ppItems = nullptr;
  *pcItems = 0;
  return PG_GetContextWindowIndex(pContext, &window) &&
         PG_GetSlotItemTable(PG_GetContextWindow(pContext), window, ppItems, pcItems) && *ppItems != nullptr;
}

}  // namespace

INT PG_ApplyChoiceValue(ControlContext* pContext, const CtrlInfo* pItem, const BindingEntry* pEntry, WORD wType,
                        ULONG_PTR newValue, WORD** ppwChanged) {
  if (ppwChanged != nullptr) *ppwChanged = nullptr;
  SheetState* state = PG_GetSheetState(PG_GetContextWindow(pContext));
  if (state == nullptr || pItem == nullptr || pEntry == nullptr || ppwChanged == nullptr) return -1;
  // A rule's message box runs a message loop: an item must not write a
  // second value while the first is being judged.
  if (state->dwBusy != 0) return 2;
  state->dwBusy = 1;
  const INT answer = ApplyWhileBusy(pContext, state, pItem, pEntry, wType, newValue, ppwChanged);
  // ApplyWhileBusy has many returns but all of them come back here, so the mark is also cleared
  // after an error. A mark left set would make each later change of this sheet answer 2.
  state->dwBusy = 0;
  return answer;
}

BOOL PG_ResetSettingToDefault(HWND hWnd, ModelContext* pModel, LPVOID pSettings, WORD wSettingId,
                              LPVOID pPrinterSettings) {
  if (pModel == nullptr || pSettings == nullptr || pPrinterSettings == nullptr) return FALSE;
  // Copies skip the default lookup, the check and the gate: DEVM_ResetItem does the work, and only
  // its answer 1 counts as a reset.
  if (wSettingId == kSettingCopies) return DEVM_ResetItem(pModel, pSettings, wSettingId, pPrinterSettings) == 1;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  const INT found = ITEM_GetDefault(pModel, wSettingId, &type, &size, &value);
  if (found == 2) return TRUE;  // no default: nothing to reset
  if (found != 1) return FALSE;
  const ConflictContext context{pModel, pSettings, pPrinterSettings};
  const ChangedSetting item{wSettingId, type, &value};
  // A setting that already holds its default counts as reset without a write. Otherwise reset
  // starts FALSE and stays so when no result block can be made.
  BOOL reset = CNF_MatchItemValue(&context, &item) == CNF_CMP_HOLDS;
  ConflictResult* result = reset ? nullptr : CNF_CreateConflictResult();
  if (result != nullptr) {
    SheetState* state = PG_GetSheetState(hWnd);
    HANDLE printer = state != nullptr ? state->hPrinter : nullptr;
    WORD* changed = nullptr;
    // The order matters: the gate works with the result the check has filled, and it is not asked
    // at all when the check answers anything but 0.
    reset = CNF_CheckSetting(CNF_MODE_PAGE, printer, pModel, pSettings, pPrinterSettings, nullptr, wSettingId, type,
                             PG_CheckValueOf(type, &value), result, nullptr, 0) == 0 &&
            PG_CheckSettingChange(hWnd, printer, PG_CHANGE_FROM_DEFAULT, pModel, pSettings, pPrinterSettings,
                                  wSettingId, type, &value, &changed, result) == PG_CHANGE_WRITTEN;
    // Ids the gate reports are dropped here; the window's list names only the settings that were
    // reset by their own id.
    if (changed != nullptr) GlobalFree(changed);
    CNF_FreeConflictResult(result);
  }
  // Each path after a found default ends here, whether the reset worked or not. A return added
  // further up would skip the release.
  ITEM_FreeDefault(wSettingId, value, type);
  return reset;
}

BOOL PG_CountWindowBindings(const ControlContext* pContext, INT* pnItems, INT* pnSettings) {
  if (pnItems == nullptr || pnSettings == nullptr) return FALSE;
  *pnItems = 0;
  *pnSettings = 0;
  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (!WindowItems(pContext, &items, &count)) return FALSE;
  HWND window = PG_GetContextWindow(pContext);
  // Two items with 2 and 1 settings give the totals 2 and 3. A setting shown by both is counted
  // twice, so the setting total is an upper limit for the distinct ids.
  for (INT i = 0; i < count; ++i) {
    if (!ResetsItem(window, items[i])) continue;
    ++*pnItems;
    *pnSettings += items[i].cSettings;
  }
  return TRUE;
}

BOOL PG_ResetWindowToDefaults(ControlContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, INT* pnCount,
                              WORD** ppwIds) {
  if (pnCount == nullptr || ppwIds == nullptr) return FALSE;
  *pnCount = 0;
  *ppwIds = nullptr;
  INT counted = 0;
  INT settingCount = 0;
  if (!PG_CountWindowBindings(pContext, &counted, &settingCount)) return FALSE;
  // One entry per bound setting, not per item: an item may show several.
  auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * (settingCount + 1)));
  // The zeroed block has one entry more than the total, so even a full list ends in 0 and a window
  // without settings still gets a list. On success the caller owns it (GlobalFree).
  if (ids == nullptr) return FALSE;
  const CtrlInfo* items = nullptr;
  INT count = 0;
  // The same lookup has just succeeded in PG_CountWindowBindings, so its answer is not tested
  // again.
  WindowItems(pContext, &items, &count);
  HWND window = PG_GetContextWindow(pContext);
  INT listed = 0;
  for (INT i = 0; i < count; ++i) {
    if (!ResetsItem(window, items[i])) continue;
    for (INT j = 0; j < items[i].cSettings && listed < settingCount; ++j) {
      const WORD id = items[i].pSettings[j].wSettingId;
      BOOL seen = FALSE;
      for (INT k = 0; k < listed && !seen; ++k) seen = ids[k] == id;
      // Only a successful reset is remembered, so a setting that failed is tried again when a
      // later item shows it, and the others go on. With items showing 5, 7 and 7, 9, where 9
      // fails, the list is 5, 7 and the count 2. A setting without a default is listed too, as its
      // reset answers TRUE.
      if (seen || !PG_ResetSettingToDefault(window, PG_GetContextModel(pContext), pSettings, id, pPrinterSettings))
        continue;
      ids[listed++] = id;
    }
  }
  *pnCount = listed;
  *ppwIds = ids;
  return TRUE;
}
