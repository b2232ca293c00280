// State codes applied to controls, the context's growing buffer of changed
// ids, and the small item tests every kind shares.
#include "page_engine/item_state.h"

#include <prsht.h>

#include "constraints/constraint_engine.h"
#include "item_values.h"
#include "page_engine/item_bindings.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"

namespace {

// Both properties are set on each call, so nothing of an earlier code lingers: a control hidden
// under 6 comes back visible and enabled once code 0 is applied.
void ShowAndEnable(HWND hControl, BOOL fShown, BOOL fEnabled) {
  EnableWindow(hControl, fEnabled);
  ShowWindow(hControl, fShown ? SW_SHOW : SW_HIDE);
}

// Hidden and disabled under 6; otherwise shown, and enabled unless fDisabled.
void ShowByCode(HWND hControl, WORD wCode, BOOL fDisabled) {
  if (wCode == PG_STATE_HIDDEN)
    ShowAndEnable(hControl, FALSE, FALSE);
  else
    ShowAndEnable(hControl, TRUE, !fDisabled);
}

}  // namespace

BOOL CTL_ApplyVisibility(HWND hWindow, WORD wCode) {
  if (hWindow == nullptr) return FALSE;
  // Code 14 is absent from this test, so a control that gets here with 14 stays shown and enabled.
  // Edit and combo boxes handle 14 themselves in CTL_UpdateItemState.
  ShowByCode(hWindow, wCode, wCode == PG_STATE_DISABLED || wCode == PG_STATE_DISABLED_SHOWN);
  return TRUE;
}

BOOL CTL_UpdateItemState(HWND hWindow, const CtrlInfo* pItem, WORD* pwCode) {
  if (pItem == nullptr) return FALSE;
  WORD code = 0;
  if (!PG_GetItemState(hWindow, pItem, &code, nullptr)) return FALSE;
  // The code is handed out before the control is looked up, so a caller can get a valid code
  // together with a FALSE answer when the window lacks the control.
  if (pwCode != nullptr) *pwCode = code;
  HWND control = GetDlgItem(hWindow, pItem->nControlId);
  if (control == nullptr) return FALSE;
  if (pItem->nKind == PG_KIND_EDIT) {
    // Read-only keeps the box enabled so that its text can still be
    // selected and copied; every other code clears it.
    SendMessageW(control, EM_SETREADONLY, code == PG_STATE_READ_ONLY ? TRUE : FALSE, 0);
    ShowByCode(control, code, code == PG_STATE_DISABLED);
    return TRUE;
  }
  if (pItem->nKind == PG_KIND_COMBO) {
    // A combo box has no read-only form: 14 disables it like 1 and 15.
    ShowByCode(control, code,
               code == PG_STATE_DISABLED || code == PG_STATE_READ_ONLY || code == PG_STATE_DISABLED_SHOWN);
    return TRUE;
  }
  return CTL_ApplyVisibility(control, code);
}

// Builds a complete new buffer and swaps it in last, so each failure before that leaves the
// context as it was. Duplicate ids are kept. An id of 0 among the new ones would end the list
// early for a reader that stops at the first zero, as the count below does.
BOOL PG_AppendContextBuffer(ControlContext* pContext, const WORD* pwIds, INT cIds) {
  if (pContext == nullptr || cIds < 0 || (cIds > 0 && pwIds == nullptr)) return FALSE;
  INT held = 0;
  if (const WORD* old = PG_GetContextBuffer(pContext); old != nullptr)
    while (old[held] != 0) ++held;
  // Both counts are bounded by the 16-bit id space a buffer can name; a
  // count beyond it is a caller's error, not a size to allocate.
  if (cIds > 0xFFFF || held > 0xFFFF) return FALSE;
  // The extra word is the terminator, which GPTR has already zeroed: 2 ids held and 3 new ones
  // make 6 words, or 12 bytes, of which the loops fill the first 5.
  const SIZE_T total = static_cast<SIZE_T>(held) + static_cast<SIZE_T>(cIds) + 1;
  auto* merged = static_cast<WORD*>(GlobalAlloc(GPTR, total * sizeof(WORD)));
  if (merged == nullptr) return FALSE;
  WORD* old = PG_GetContextBuffer(pContext);
  for (INT i = 0; i < held; ++i) merged[i] = old[i];
  for (INT i = 0; i < cIds; ++i) merged[held + i] = pwIds[i];
  // The old block may go only now, after its ids were copied. This order also lets pwIds point
  // into the old buffer.
  if (old != nullptr) GlobalFree(old);
  PG_SetContextBuffer(pContext, merged);
  return TRUE;
}

BOOL CTL_CopyStaticSpecWithString(const StaticSpec* pSpec, INT nStringId, StaticSpec** ppCopy) {
  if (ppCopy != nullptr) *ppCopy = nullptr;
  if (pSpec == nullptr || ppCopy == nullptr || pSpec->nMode != PG_STATIC_STRING) return FALSE;
  auto* copy = static_cast<StaticSpec*>(GlobalAlloc(GPTR, sizeof(StaticSpec)));
  if (copy == nullptr) return FALSE;
  *copy = *pSpec;
  copy->nStringId = nStringId;
  *ppCopy = copy;
  return TRUE;
}

BOOL CTL_ItemHasValue(const ControlContext* pContext, HWND hWindow, const CtrlInfo* pItem,
                      const ItemValueTest* pTest, INT* pnResult) {
  (void)pItem;
  if (pContext == nullptr || pTest == nullptr || pnResult == nullptr) return FALSE;
  // The item looked up is the one the test names; pItem plays no part in the answer.
  const CtrlInfo* tested = PG_FindItemByControlId(hWindow, pContext->nWindow, pTest->nControlId);
  if (tested == nullptr) return FALSE;
  *pnResult = 1;
  const BindingEntry* entry = PG_GetItemBinding(hWindow, tested);
  if (entry == nullptr) return TRUE;
  // The test's id is a signed SHORT and the binding's a WORD. Without the cast an id of 0xFFFF
  // would be compared as 65535 against -1 and never match. The value is looked at only once the
  // ids agree.
  if (entry->wSettingId != static_cast<WORD>(pTest->nSettingId)) {
    *pnResult = 0;
  } else if (pTest->nMode == PG_TEST_VALUE && ITEM_ValueAsInt(&entry->value, entry->wValueType) != pTest->nValue) {
    *pnResult = 0;
  }
  return TRUE;
}

UINT PG_NotifyCodeOf(UINT uMessage, LPARAM lParam) {
  // lParam points to an NMHDR only under WM_NOTIFY, so the message has to be tested before the
  // pointer is read.
  if (uMessage != WM_NOTIFY || lParam == 0) return 0;
  return reinterpret_cast<const NMHDR*>(lParam)->code;
}

BOOL PG_IsShowMessage(UINT uMessage, LPARAM lParam) {
  // PSN_SETACTIVE is not 0, so the 0 that PG_NotifyCodeOf answers for other messages cannot match
  // it.
  return uMessage == PG_MSG_REFRESH || PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE);
}

BOOL PG_GetItemNumber(HWND hWindow, const CtrlInfo* pItem, INT* pnValue) {
  const BindingEntry* entry = PG_GetItemBinding(hWindow, pItem);
  if (entry == nullptr || pnValue == nullptr) return FALSE;
  *pnValue = ITEM_ValueAsInt(&entry->value, entry->wValueType);
  return TRUE;
}

INT PG_WriteItemValue(ControlContext* pContext, const CtrlInfo* pItem, WORD wType, ULONG_PTR value) {
  const BindingEntry* entry = PG_GetItemBinding(PG_GetContextWindow(pContext), pItem);
  if (entry == nullptr) return -1;
  WORD* changed = nullptr;
  const INT answer = PG_ApplyChoiceValue(pContext, pItem, entry, wType, value, &changed);
  // The list of changed ids has one owner on each path: with answer 1 it goes to the context and
  // must not be freed here, with any other answer it is released at once.
  if (answer == 1)
    PG_SetContextOutput(pContext, 1, changed, pItem);
  else if (changed != nullptr)
    GlobalFree(changed);
  return answer;
}

INT PG_WriteItemNumber(ControlContext* pContext, const CtrlInfo* pItem, INT nValue) {
  const BindingEntry* entry = PG_GetItemBinding(PG_GetContextWindow(pContext), pItem);
  if (entry == nullptr) return -1;
  ULONG_PTR word = 0;
  const INT32 number = nValue;
  // The binding's own value type decides the form of the word, and the same type is passed on, so
  // the word and its type cannot disagree. A number that cannot be turned into that type answers
  // -1 before anything is written.
  if (!ITEM_LoadValueWord(entry->wValueType, &word, &number)) return -1;
  return PG_WriteItemValue(pContext, pItem, entry->wValueType, word);
}

BOOL CTL_ApplyConflictVisibility(ControlContext* pContext, const CtrlInfo* pItem) {
  if (pItem == nullptr) return FALSE;
  HWND window = PG_GetContextWindow(pContext);
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  SheetState* state = PG_GetSheetState(window);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // The settings come from the context, while the printer handle and model context come from the
  // sheet, so both must exist before a check can run.
  if (entry == nullptr || state == nullptr || !PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  ConflictResult* result = CNF_CreateConflictResult();
  if (result == nullptr) return FALSE;
  // Stays FALSE when the check fails, and also when the window lacks the control, since
  // CTL_ApplyVisibility answers FALSE for a null window.
  BOOL applied = FALSE;
  if (CNF_CheckSetting(0, state->hPrinter, state->pModelContext, settings, printer, nullptr, entry->wSettingId,
                       entry->wValueType, PG_CheckValueOf(entry->wValueType, &entry->value), result, nullptr,
                       0) == 0) {
    // A local copy is adjusted, not the result itself. With dwPermission 0 a code of 14 becomes 1,
    // so the control is disabled; with permission 14 passes through and leaves it enabled.
    WORD code = result->wConflictCode;
    // Without permission the user cannot change the setting: only the
    // normal and the hidden state keep their meaning.
    if (pContext->dwPermission == 0 && code != PG_STATE_NORMAL && code != PG_STATE_HIDDEN) code = PG_STATE_DISABLED;
    applied = CTL_ApplyVisibility(GetDlgItem(window, pItem->nControlId), code);
  }
  // Reached whether or not the check succeeded, so the result is released on both paths.
  CNF_FreeConflictResult(result);
  return applied;
}
