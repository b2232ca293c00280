// The unit radio pair, the restricted restore-defaults button, controls
// shown by a trigger item and the placeholder handler.
#include "page_parts/shared_handlers.h"

#include <cstring>

#include "devmode/devmode.h"
#include "page_engine/check_radio.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/unit_values.h"
#include "page_parts/label_helpers.h"

namespace {

// Both states change together: a hidden window that stayed enabled could still be reached through
// its keyboard mnemonic.
void SharedShowControl(HWND hControl, BOOL fShow) {
  EnableWindow(hControl, fShow);
  ShowWindow(hControl, fShow ? SW_SHOW : SW_HIDE);
}

}  // namespace

// The chain's answer is returned on every path, so this handler adds effects but never changes the
// result.
INT_PTR PG_UnitRadioHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  const auto* pair = static_cast<const RadioGroupSpec*>(pKindData);
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  if (pair == nullptr || pair->cButtons < 1 || pair->pnControlIds == nullptr || state == nullptr)
    return answer;
  const INT first = pair->pnControlIds[0];
  // For a list of 100 and 101, a click on 101 selects inches and 100 millimetres. A list of one
  // button makes first and last equal, so its click selects inches.
  const INT last = pair->pnControlIds[pair->cButtons - 1];
  if (PG_IsShowMessage(uMessage, lParam)) {
    // CheckRadioButton also clears the other buttons from first to last, so the pair needs no
    // separate uncheck.
    CheckRadioButton(window, first, last, state->nUnitSystem == PG_UNITS_INCH ? last : first);
  } else if (uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    PG_SetUnitSystem(state, LOWORD(wParam) == last ? PG_UNITS_INCH : PG_UNITS_MM);
    // The refresh names this item as its cause, so that every box shows its
    // value again in the new units.
    PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
  }
  return answer;
}

INT_PTR PG_RestrictedResetButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData, const WORD* pwSettings) {
  DWORD permission = 1;
  // The restricted path needs a permission that was read and is 0; when the read fails, the chain
  // runs as it does with permission.
  if (uMessage != WM_COMMAND || !PG_GetContextPermission(pContext, &permission) || permission != 0)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (pItem == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr)
    return 1;
  SetFocus(GetDlgItem(window, pItem->nControlId));
  INT count = 0;
  // The first failure returns before the output is set, so no refresh is asked for; settings
  // earlier in the list have already been reset by then.
  for (const WORD* id = pwSettings; id != nullptr && *id != 0; ++id, ++count)
    if (DEVM_ResetItem(PG_GetContextModel(pContext), settings, *id, printer) != 1) return 1;
  // The refresh names the reset settings (a list the dispatcher frees).
  auto* changed = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * (count + 1)));
  if (changed != nullptr) std::memcpy(changed, pwSettings, sizeof(WORD) * count);
  PG_SetContextOutput(pContext, 1, changed, pItem);
  return 0;
}

BOOL CTL_ShowByTrigger(ControlContext* pContext, HWND hWindow, const CtrlInfo* pItem,
                       const TriggerSpec* pSpec) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr) return FALSE;
  HWND control = GetDlgItem(hWindow, pItem->nControlId);
  HWND second = pSpec->nSecondControlId != PG_NONE ? GetDlgItem(hWindow, pSpec->nSecondControlId) : nullptr;
  const CtrlInfo* trigger = PG_FindItemByControlId(hWindow, pContext->nWindow, pSpec->nTriggerControlId);
  // Every lookup is checked before anything is shown or hidden, so a FALSE leaves both controls as
  // they were.
  if (control == nullptr || (pSpec->nSecondControlId != PG_NONE && second == nullptr) || trigger == nullptr)
    return FALSE;
  WORD bound = 0;
  ULONG_PTR value = 0;
  // A trigger whose binding cannot be read counts as no match: the pair is hidden and the result
  // is still TRUE.
  BOOL match = PG_GetBindingFields(PG_GetItemBinding(hWindow, trigger), &bound, nullptr, nullptr, &value) &&
               bound == pSpec->wSettingId;
  // Only an fCheckValue of exactly 1 compares values. With setting 265 and nValue 3, a bound value
  // of 3 shows the pair and 4 hides it.
  if (match && pSpec->fCheckValue == 1) match = static_cast<INT>(value) == pSpec->nValue;
  SharedShowControl(control, match);
  if (second != nullptr) SharedShowControl(second, match);
  return TRUE;
}

// No argument is read, so null pointers are acceptable here.
INT_PTR DOCEV_QueryModelHook(ControlContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) {
  return 0;
}
