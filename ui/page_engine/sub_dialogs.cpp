// Buttons that open a modal dialog or a property sheet of sub-pages on a
// copy of the window's settings; the copy comes back when it closes, and the
// window shows the settings again.
#include <prsht.h>

#include <vector>

#include "constraints/conflict_resolution.h"
#include "constraints/constraint_engine.h"
#include "dm_client.h"
#include "model_db/model_queries.h"
#include "page_engine/button_actions.h"
#include "page_engine/item_bindings.h"
#include "page_engine/setting_rules.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_helpers.h"
#include "page_engine/window_lifecycle.h"
#include "utilities.h"

namespace {

// The answer of the pre-check that ends the action without a dialog.
constexpr WORD kCheckRefusedQuietly = 10;
// The sub-page left out on models with capability 57.
constexpr INT kOptionalSubPage = 39;
constexpr DWORD kOptionalSubPageCapability = 0xFFFF0039;
constexpr INT kCaptionChars = 128;

// The check of the setting the sub-dialog record names before the dialog opens: 0 go on,
// 10 done without a dialog, 1 refused.
WORD PreCheck(HWND hWindow, SheetState* pState, const ControlContext* pContext, WORD wSettingId) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return 1;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // A button's own id (a model feature without a stored value) is judged by
  // the rules alone; a stored setting is read first.
  if (wSettingId < PG_FIRST_UNSTORED_ID && DMAC_GetValue(wSettingId, settings, printer, &type, &size, &value) != DMA_OK)
    return 1;
  ConflictResult* result = CNF_CreateConflictResult();
  if (result == nullptr) return 1;
  WORD answer = CNF_CheckSetting(0, pState->hPrinter, pState->pModelContext, settings, printer, nullptr, wSettingId,
                                 type, PG_CheckValueOf(type, &value), result, nullptr, 0);
  if (answer != 0) {
    // A check that could not run refuses like the rules do.
    CNF_FreeConflictResult(result);
    return 1;
  }
  // The rules act on what the check found: its code decides between going
  // on, a warning that stops, a question, or a refusal.
  WORD* ids = nullptr;
  answer = PG_CheckChangeWithPaperRule(hWindow, pState->hPrinter, PG_CHANGE_FROM_CONTROL, pState->pModelContext,
                                       settings, printer, wSettingId, 0, nullptr, &ids, result);
  CNF_FreeConflictResult(result);
  if (ids != nullptr) GlobalFree(ids);
  if (answer != PG_CHANGE_WRITTEN && CNF_CheckCustomPaperRule(pState->pModelContext, settings, printer) == 0)
    answer = 1;
  return answer;
}

// The copy's settings back into the owner's sets.
bool TakeBack(SheetData* pOwner, const SheetData* pCopy) {
  if (!PG_CopySettingsSet(&pOwner->current, &pCopy->current)) return false;
  if (!PG_IsSettingsSetValid(&pCopy->applied)) return true;
  if (!PG_IsSettingsSetValid(&pOwner->applied) && !PG_AllocSettingsSet(&pOwner->applied)) return false;
  return PG_CopySettingsSet(&pOwner->applied, &pCopy->applied) != FALSE;
}

}  // namespace

INT CTL_OpenPropertySheet(ControlContext* pContext, const SubDialogSpec* pSpec, SheetData* pData) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  if (pSpec == nullptr || pData == nullptr || state == nullptr || pSpec->pWindows == nullptr) return -1;
  WCHAR caption[kCaptionChars + 1] = {};
  if (pSpec->wCaptionFeatureId != 0) {
    LPCWSTR name = nullptr;
    ModelRecord* record = nullptr;
    WORD status = 0;
    if (DDD_GetFeature(state->pModelContext, pSpec->wCaptionFeatureId, nullptr, nullptr, &name, &record, &status) &&
        name != nullptr)
      lstrcpynW(caption, name, kCaptionChars + 1);
    if (record != nullptr) DDD_FreeRecord(&record, -1);
  } else if (pSpec->nCaptionStringId != PG_NONE && pSpec->nCaptionStringId > 0) {
    LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(pSpec->nCaptionStringId), caption, kCaptionChars + 1);
  }
  if (caption[0] == 0) return -1;

  const bool leaveOptional = PG_HasModelFeature(state, kOptionalSubPageCapability) != FALSE;
  std::vector<PROPSHEETPAGEW> pages;
  UINT start = 0;
  for (WORD i = 0; i < pSpec->wCount; ++i) {
    const WindowRecord& record = pSpec->pWindows[i];
    if (record.nWindow == kOptionalSubPage && leaveOptional) continue;
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.dwFlags = PSP_HASHELP;
    page.hInstance = UTIL_ResourceModule();
    page.pszTemplate = MAKEINTRESOURCEW(record.nTemplate);
    page.pfnDlgProc = record.pfnDlgProc;
    page.lParam = reinterpret_cast<LPARAM>(pData);
    if (record.nTemplate == pSpec->wValue) start = static_cast<UINT>(pages.size());
    pages.push_back(page);
  }
  if (pages.empty()) return -1;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(PROPSHEETHEADERW);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = window;
  header.hInstance = UTIL_ResourceModule();
  header.pszCaption = caption;
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = start;
  header.ppsp = pages.data();
  INT_PTR answer = 0;
  {
    ManifestContextScope scope;
    answer = PropertySheetW(&header);
  }
  if (answer == 1) return 1;
  if (answer == 0) return 2;
  return -1;
}

INT CTL_ActionOpenSubDialog(ControlContext* pContext, const CtrlInfo*, INT nAction, const SubDialogSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  SheetData* owner = PG_GetDialogUserData(window);
  if (pSpec == nullptr || pSpec->pWindows == nullptr || state == nullptr || owner == nullptr) return 0;
  // Only a sub-dialog's record carries a setting to check; for sub-pages the
  // same fields are the page count and the start page's template, so a
  // sheet of one page is not a request for the check.
  if (nAction == PG_ACTION_DIALOG && pSpec->wCount == 1) {
    const WORD answer = PreCheck(window, state, pContext, pSpec->wValue);
    if (answer == kCheckRefusedQuietly) return 1;
    if (answer == 1) return 0;
  }
  if (pSpec->pWindows[0].wItemId != 0) PG_SetDialogItemId(state, static_cast<SHORT>(pSpec->pWindows[0].wItemId));
  SettingsSet current{};
  if (!PG_GetContextSettingsSet(pContext, &current)) return 0;
  SheetData* copy = PG_CreateSheetData(window, state, &current, nullptr);
  if (copy == nullptr) return 0;

  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (!PG_GetSlotItemTable(window, pContext->nWindow, &items, &count)) {
    items = nullptr;
    count = 0;
  }
  NMHDR leave = CTL_SheetNotification(window, static_cast<UINT>(PSN_KILLACTIVE));
  if (PG_DeactivateWindow(pContext, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave), items, count) == 1) {
    PG_FreeSheetData(&copy);
    return 1;
  }
  // The mark as the window holds it when the dialog opens: a handler may have
  // spent it on this deactivation.
  DWORD markedBefore = 0;
  PG_GetChangeMark(state, &markedBefore);
  INT_PTR answer = 0;
  if (nAction == PG_ACTION_DIALOG) {
    ManifestContextScope scope;
    answer = DialogBoxParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(pSpec->pWindows[0].nTemplate), window,
                             pSpec->pWindows[0].pfnDlgProc, reinterpret_cast<LPARAM>(copy));
  } else {
    answer = CTL_OpenPropertySheet(pContext, pSpec, copy);
  }
  PG_SetApplyDone(pContext, 0);
  const bool changed = PG_SameSettingsSet(&owner->current, &copy->current) == FALSE;
  const bool taken = TakeBack(owner, copy);
  PG_FreeSheetData(&copy);
  if (!taken) return 0;
  NMHDR back = CTL_SheetNotification(window, static_cast<UINT>(PSN_SETACTIVE));
  PG_ActivateWindow(pContext, window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&back), items, count, FALSE);
  // Showing the window again is no fresh start: a change made before the
  // dialog, or in it, still marks the window, and the sheet hears of one the
  // dialog made.
  if (markedBefore != 0 || changed) PG_SetChangeMark(state, 1);
  if (changed && pContext->nWindowType == PG_TYPE_PAGE)
    SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
  return answer == -1 ? -1 : 1;
}
