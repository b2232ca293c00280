// Check boxes and radio groups.
#include "page_engine/check_radio.h"

#include "constraints/constraint_engine.h"
#include "page_engine/choice_access.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"

namespace {

// Entries of a check box's two-entry list.
constexpr INT kCheckedEntry = 0;
// The entry order carries the meaning: a list for a check box must hold the ticked value first and
// the cleared value second.
constexpr INT kClearedEntry = 1;

// The position of the item's own button in the group; -1 when the group's
// record does not list it.
INT OwnButton(const CtrlInfo* pItem, const RadioGroupSpec* pSpec) {
  if (pItem == nullptr || pSpec == nullptr || pSpec->pnControlIds == nullptr) return -1;
  // The position found is also the index of the choice, since the ids stand in choice order. With
  // ids 1010, 1011 and 1012, the item for 1011 gets 1 and so stands for choice 1.
  for (INT i = 0; i < pSpec->cButtons; ++i)
    if (pSpec->pnControlIds[i] == pItem->nControlId) return i;
  return -1;
}

// Writes the value of entry nEntry of the item's list.
INT WriteEntry(ControlContext* pContext, const CtrlInfo* pItem, INT nEntry) {
  const ChoiceList* list = PG_GetItemChoiceList(PG_GetContextWindow(pContext), pItem);
  const ChoiceEntry* entry = CTL_GetChoice(list, nEntry);
  // This also covers a missing list, because CTL_GetChoice answers null for one; list can be read
  // below.
  if (entry == nullptr) return -1;
  return PG_WriteItemValue(pContext, pItem, static_cast<WORD>(list->nValueType), entry->value);
}

}  // namespace

BOOL CTL_ShowCheckBox(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr || window == nullptr) return FALSE;
  // An index of 1 or of no match both end up as unticked. Only the display changes here, the
  // stored value is not touched.
  const INT current = PG_GetCurrentChoiceIndex(window, pItem);
  CheckDlgButton(window, pItem->nControlId, current == kCheckedEntry ? BST_CHECKED : BST_UNCHECKED);
  CTL_UpdateItemState(window, pItem, nullptr);
  return TRUE;
}

INT CTL_OnCheckBoxClick(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr || window == nullptr) return -1;
  // The tick is read from the window, so it must already show the new state when the click is
  // handled.
  const BOOL checked = IsDlgButtonChecked(window, pItem->nControlId) == BST_CHECKED;
  const INT answer = WriteEntry(pContext, pItem, checked ? kCheckedEntry : kClearedEntry);
  // Answers 2 and -1 leave the box out of step with the setting, so it is drawn again from the
  // stored value. After 1 and 3 the tick already agrees.
  if (answer != 1 && answer != 3) CTL_ShowCheckBox(pContext, pItem);
  return answer;
}

INT_PTR CTL_HandleCheckBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID) {
  if (PG_IsShowMessage(uMessage, lParam)) {
    CTL_ShowCheckBox(pContext, pItem);
    return 0;
  }
  if (uMessage != WM_COMMAND) return 0;
  if (HIWORD(wParam) != BN_CLICKED) return 1;
  // The answer of the click is not passed on; the handler returns 0 for a refused change too.
  CTL_OnCheckBoxClick(pContext, pItem);
  return 0;
}

BOOL CTL_ShowRadioGroup(ControlContext* pContext, const CtrlInfo* pItem, const RadioGroupSpec* pSpec, BOOL fAll) {
  HWND window = PG_GetContextWindow(pContext);
  const INT own = OwnButton(pItem, pSpec);
  const BindingEntry* binding = PG_GetItemBinding(window, pItem);
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  SheetState* state = PG_GetSheetState(window);
  // Everything is checked before the first button is touched, so a FALSE leaves the group as it
  // was.
  if (own < 0 || binding == nullptr || list == nullptr || state == nullptr) return FALSE;
  WORD setting = 0;
  // The code of the setting as a whole, read once and used as the starting point for each button.
  PG_GetItemState(window, pItem, &setting, nullptr);
  const INT current = PG_GetCurrentChoiceIndex(window, pItem);
  const WORD type = static_cast<WORD>(list->nValueType);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  PG_GetContextSettings(pContext, &settings, &printer);
  for (INT i = 0; i < pSpec->cButtons; ++i) {
    // Each button is an item with the same group record, so on a refresh each paints only itself.
    // A group of three is completed by three calls, while fAll does it in one.
    if (!fAll && i != own) continue;
    HWND button = GetDlgItem(window, pSpec->pnControlIds[i]);
    if (button == nullptr) continue;
    // Button i stands for choice i. When the current value matches no choice, no i equals the
    // index and the buttons shown are cleared.
    CheckDlgButton(window, pSpec->pnControlIds[i], i == current ? BST_CHECKED : BST_UNCHECKED);
    // The button's own choice may conflict while the setting as a whole
    // does not: its result decides this button alone.
    WORD code = setting;
    const ChoiceEntry* choice = CTL_GetChoice(list, i);
    // The result is kept per setting and choice index, apart from the state of the whole setting.
    ConflictResult* result = PG_GetValueState(window, binding->wSettingId, i);
    // The conflict code counts only if the check answers 0. Otherwise, or without a choice or
    // result record, the button keeps the setting's own code.
    if (choice != nullptr && result != nullptr &&
        CNF_CheckSetting(0, state->hPrinter, state->pModelContext, settings, printer, nullptr, binding->wSettingId,
                         type, PG_CheckValueOf(type, &choice->value), result, nullptr, 0) == 0)
      CNF_KeepHigherPriorityCode(&code, result->wConflictCode);
    CTL_ApplyVisibility(button, code);
  }
  return TRUE;
}

INT CTL_OnRadioClick(ControlContext* pContext, const CtrlInfo* pItem, const RadioGroupSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  const INT own = OwnButton(pItem, pSpec);
  if (own < 0 || window == nullptr) return -1;
  // A command for a button that is not checked selects nothing, so it must not write that button's
  // choice.
  if (IsDlgButtonChecked(window, pItem->nControlId) != BST_CHECKED) return 0;
  // The button's position picks the entry: the third button writes entry 2.
  const INT answer = WriteEntry(pContext, pItem, own);
  // The auto radio button moved the check already: a refused change puts
  // every button back.
  if (answer != 1 && answer != 3) CTL_ShowRadioGroup(pContext, pItem, pSpec, TRUE);
  return answer;
}

INT_PTR CTL_HandleRadioGroup(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo* pItem,
                             LPCVOID pKindData) {
  const auto* spec = static_cast<const RadioGroupSpec*>(pKindData);
  if (PG_IsShowMessage(uMessage, lParam)) {
    CTL_ShowRadioGroup(pContext, pItem, spec, FALSE);
    return 0;
  }
  // The notification code is not looked at. The checked test in CTL_OnRadioClick is what keeps
  // commands of unchecked buttons from writing.
  if (uMessage == WM_COMMAND) CTL_OnRadioClick(pContext, pItem, spec);
  return 0;
}
