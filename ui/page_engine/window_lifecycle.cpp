// The generic handlers of a window's life: initialisation, the opening
// warnings, activation, deactivation, apply and reset.
#include "page_engine/window_lifecycle.h"

#include <compstui.h>
#include <prsht.h>

#include "constraints/conflict_resolution.h"
#include "dm_client.h"
#include "model_db/model_queries.h"
#include "page_engine/change_messages.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/list_box.h"
#include "page_engine/owner_window.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "settings_ids.h"
#include "stores/chunked_data.h"
#include "stores/user_record.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

constexpr WORD kStoredInPrinterData = 439;
constexpr INT kChangeNoticeId = 711;
constexpr INT kSheetTooltipWidth = 256;
constexpr WORD kOpeningCheckFlags = 1;

// The property-sheet notification a window is handled for.
UINT NotifyCode(UINT uMessage, LPARAM lParam) {
  if (uMessage != WM_NOTIFY || lParam == 0) return 0;
  return reinterpret_cast<const NMHDR*>(lParam)->code;
}

// Tells the common property sheet the sheet's result for its first page.
void TellSheetResult(SheetData* pData, LPARAM lResult) {
  const SheetState* state = pData->pState;
  if (state == nullptr || state->pfnSheetCallback == nullptr || state->phPages == nullptr) return;
  const auto callback = reinterpret_cast<PFNCOMPROPSHEET>(state->pfnSheetCallback);
  const auto* pages = static_cast<const HPROPSHEETPAGE*>(state->phPages);
  pData->dwResultTold = 1;
  callback(state->hSheetCallback, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(pages[0]), lResult);
}

// The sheet-wide work of a page's Apply, once per Apply: the final
// derivations, the confirmed result, and for Apply without closing the
// commit to the applied set. It stays open to undo until the next
// activation, since a later page may still refuse. FALSE when setting 1339
// cannot be read.
BOOL StoreSheet(HWND hWindow, SheetData* pData, LPARAM lParam) {
  SheetState* state = pData->pState;
  LPVOID settings = pData->current.pSettings;
  LPVOID printer = pData->current.pPrinterSettings;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR queried = 0;
  if (DMAC_GetValue(PG_QUERIED_PAPER_DATA, settings, printer, &type, &size, &queried) != DMA_OK) return FALSE;
  PG_OpenSheetApply(pData);
  if (queried != 0) PG_CheckQueriedPaperData(hWindow, state, settings, printer, &pData->current, &pData->initial);
  HKEY favourites = nullptr;
  if (USTORE_OpenUserKey(state->hPrinter, state->pModelContext, TEXT("Favorite"), &favourites)) {
    RegDeleteValueW(favourites, TEXT("SelPosition"));
    RegCloseKey(favourites);
  }
  PG_FinishSheetSettings(hWindow, state, settings, printer);
  state->dwConfirmed = 1;
  TellSheetResult(pData, CPSUI_OK);
  const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
  if (notify != nullptr && notify->lParam == 0) {
    PG_CommitSheetSettings(pData);
    state->dwConfirmed = 1;
  }
  return TRUE;
}

// A page refused the Apply after another page did the sheet-wide work: the
// sheet is as before it, and a sheet that was not confirmed before reports
// the refusal instead of the OK it told.
void UndoStoreSheet(SheetData* pData) {
  if (!PG_UndoSheetApply(pData)) return;
  if (pData->pState->dwConfirmed == 0) TellSheetResult(pData, CPSUI_CANCEL);
}

// The window's title is the model's name of the feature the sheet asked for,
// without its line feeds; the request is used up.
void TitleByFeature(HWND hWindow, SheetState* pState) {
  SHORT itemId = 0;
  if (!PG_GetDialogItemId(pState, &itemId) || itemId == 0) return;
  WORD status = 0;
  LPCWSTR name = nullptr;
  ModelRecord* record = nullptr;
  if (DDD_GetFeature(pState->pModelContext, static_cast<WORD>(itemId), nullptr, nullptr, &name, &record,
                     &status) &&
      name != nullptr) {
    const INT length = lstrlenW(name);
    auto* title = static_cast<LPWSTR>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
    if (title != nullptr) {
      lstrcpynW(title, name, length + 1);
      PG_RemoveCharacters(title, TEXT("\n"));
      SetWindowTextW(hWindow, title);
      GlobalFree(title);
    }
  }
  if (record != nullptr) DDD_FreeRecord(&record, -1);
  PG_SetDialogItemId(pState, 0);
}

// The third part of the user record kept for all users in printer data goes into the
// printer settings; a printer without one keeps its settings.
void ApplyAllUsersRecord(SheetState* pState, LPVOID pPrinterSettings) {
  DWORD stored = 0;
  if (!PRND_ReadIndexedData(pState->hPrinter, PRND_USER_SETTINGS, nullptr, &stored) || stored == 0) return;
  UserSettingRecord record{};
  if (USTORE_LoadUserSettingInfo(pState->hPrinter, pState->pModelContext, &record, USTORE_SAVE_ALL_USERS, TRUE))
    USTORE_ApplyUserRecord(pPrinterSettings, &record, USTORE_APPLY_PART_A_TOO);
}

WndInfo* WindowInfo(const ControlContext* pContext) {
  return PG_GetSlotWndInfo(pContext->hWindow, pContext->nWindow);
}

// The activation path outside PSN_SETACTIVE (a dialog's initialisation, a
// page that refused to be left or applied): the items hear PSN_SETACTIVE,
// not the message that led here. wParam PG_RELOAD_AFTER_REFUSAL tells them
// the page never went away (a refused deactivation), so the lists keep what
// they show; a refused apply released the bindings, so everything is shown
// afresh.
INT_PTR ActivateAsSetActive(ControlContext* pContext, HWND hWindow, const CtrlInfo* pItems, INT cItems,
                            BOOL fAfterRefusal, WPARAM wParam = 0) {
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = hWindow;
  notify.hdr.code = static_cast<UINT>(PSN_SETACTIVE);
  return PG_ActivateWindow(pContext, hWindow, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&notify), pItems, cItems,
                           fAfterRefusal);
}

INT_PTR InitWindow(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, PgCallRecord* pCall,
                   SHORT nType) {
  if (pCall == nullptr || lParam == 0) return 0;
  SheetData* data = nType == PG_TYPE_DIALOG
                        ? reinterpret_cast<SheetData*>(lParam)
                        : reinterpret_cast<SheetData*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
  if (data == nullptr) return 0;
  if (nType == PG_TYPE_PAGE && data->hOwner == nullptr) data->hOwner = GetParent(hWindow);
  return PG_InitWindowItems(hWindow, uMessage, wParam, lParam, data, pCall, nWindow);
}

}  // namespace

INT_PTR PG_InitWindowItems(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, SheetData* pData,
                           PgCallRecord* pCall, INT nWindow) {
  if (pData == nullptr || pCall == nullptr || pCall->pContext == nullptr) return 0;
  SetWindowLongPtrW(hWindow, DWLP_USER, reinterpret_cast<LONG_PTR>(pData));
  SheetState* state = pData->pState;
  if (state != nullptr) TitleByFeature(hWindow, state);
  const SHORT type = pCall->nWindowType;
  // The context was made before the window had its SheetData.
  const HWND owner = type == PG_TYPE_PAGE ? GetParent(hWindow) : pData->hOwner;
  PG_InitControlContext(pCall->pContext, hWindow, owner, nWindow, uMessage, type);
  PG_CollectOpeningMessages(hWindow, pData);
  if (state != nullptr && CTL_GetSheetTooltip(state, type) == nullptr) {
    HWND tooltip = CTL_CreateTooltipWindow(hWindow, kSheetTooltipWidth);
    if (tooltip != nullptr) CTL_SetSheetTooltip(state, type, tooltip);
  }
  if (!PG_GetSlotItemTable(hWindow, nWindow, &pCall->pItems, &pCall->cItems)) {
    pCall->pItems = nullptr;
    pCall->cItems = 0;
  }
  if (pCall->pItems == nullptr || pCall->cItems <= 0) return 0;
  if (!PG_BindWindowItems(hWindow, pCall->pContext, pData, pCall->pItems, pCall->cItems)) return 0;
  const INT_PTR verdict =
      PG_CallItemHandlers(pCall->pContext, uMessage, wParam, lParam, pCall->pItems, pCall->cItems, 0);
  if (WndInfo* info = PG_GetSlotWndInfo(hWindow, nWindow); info != nullptr) info->dwRebuild = 0;
  return verdict;
}

INT_PTR PG_OnPageInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall) {
  return InitWindow(hWindow, uMessage, wParam, lParam, nWindow, pCall, PG_TYPE_PAGE);
}

INT_PTR PG_OnNestedPageInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                                  PgCallRecord* pCall) {
  return InitWindow(hWindow, uMessage, wParam, lParam, nWindow, pCall, PG_TYPE_NESTED_PAGE);
}

INT_PTR PG_OnDialogInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                        PgCallRecord* pCall) {
  InitWindow(hWindow, uMessage, wParam, lParam, nWindow, pCall, PG_TYPE_DIALOG);
  if (pCall == nullptr || PG_GetDialogUserData(hWindow) == nullptr) return 0;
  return ActivateAsSetActive(pCall->pContext, hWindow, pCall->pItems, pCall->cItems, FALSE);
}

BOOL PG_CollectOpeningMessages(HWND hWindow, SheetData* pData) {
  if (pData == nullptr || pData->pState == nullptr) return FALSE;
  SheetState* state = pData->pState;
  DWORD pending = 0;
  if (PG_GetPendingFlag(state, &pending) && pending != 0) return TRUE;
  LPVOID settings = pData->current.pSettings;
  LPVOID printer = pData->current.pPrinterSettings;
  if ((state->nSheetKind & PG_SHEET_DEVICE_BIT) != 0) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR perUser = 0;
    if (DMAC_GetValue(kStoredInPrinterData, settings, printer, &type, &size, &perUser) == DMA_OK && perUser == 0)
      ApplyAllUsersRecord(state, printer);
  } else if ((state->nSheetKind & PG_SHEET_DOCUMENT_BIT) != 0 &&
             UIDRV_ClassifyOwnerWindow(pData->hOwner, state->pszPrinterName, state->nSheetKind) == 0) {
    ApplyAllUsersRecord(state, printer);
  }
  ChoiceUnitMode units{};
  PG_GetUnitMode(state, &units);
  PG_FreeChangeMessages(&state->pChangeMessages);
  const BOOL collected = PG_CollectChangeMessages(
      UTIL_ResourceModule(), state->hPrinter, state->pszPrinterName, state->pModelContext, settings, printer,
      kOpeningCheckFlags, PG_CHECK_CONFLICTS | PG_CHECK_PAPER_SIZE, state->nSheetKind, kChangeNoticeId, &units,
      pData->hOwner, &state->pChangeMessages);
  PG_SetPendingFlag(state);
  INT status = PG_MESSAGE_NONE;
  if (collected && PG_GetChangeMessage(state->pChangeMessages, 0, &status) != nullptr &&
      status != PG_MESSAGE_NONE)
    PostMessageW(hWindow, PG_MSG_SHOW_CHANGES, 0, 0);
  return collected;
}

INT_PTR PG_ActivateWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItems, INT cItems, BOOL fAfterRefusal) {
  SheetData* data = PG_GetDialogUserData(hWindow);
  if (pContext == nullptr || data == nullptr || data->pState == nullptr) return 0;
  SheetState* state = data->pState;
  PG_SetActiveWindowIndex(state, pContext->nWindow);
  if (!fAfterRefusal) PG_ResetUnitSystem(state);
  PG_SetChangeMark(state, 0);
  BOOL rebound = FALSE;
  if (WndInfo* info = WindowInfo(pContext); info != nullptr) {
    if (info->dwRebuild != 0) {
      if (!PG_BindWindowItems(hWindow, pContext, data, pItems, cItems)) return 0;
      rebound = TRUE;
    }
    info->dwRebuild = 0;
  }
  PG_SetApplyDone(pContext, 0);
  // Every page that was asked accepted the last Apply.
  if (pContext->nWindowType == PG_TYPE_PAGE) PG_CloseSheetApply(data);
  if (rebound) {
    const ConflictContext paper{state->pModelContext, data->current.pSettings, data->current.pPrinterSettings};
    CNF_ResolvePaperFromForm(state->hPrinter, &paper);
  }
  if (!PG_LoadBindingValues(pContext, pItems, cItems) || !PG_SelectCurrentEntries(pContext, pItems, cItems) ||
      !PG_CheckItemStates(pContext, pItems, cItems, PG_CHECK_ON_ACTIVATE, nullptr) ||
      !PG_SelectCurrentEntries(pContext, pItems, cItems))
    return 0;
  PG_CallItemHandlers(pContext, uMessage, wParam, lParam, pItems, cItems, 0);
  PG_UpdateItemLabels(pContext, pItems, cItems, 0);
  if (state->dwPermission == 0) {
    PgCallRecord call{pContext, pItems, cItems, pContext->nWindowType};
    PG_ShowReadOnlyState(hWindow, uMessage, wParam, lParam, pContext->nWindow, &call);
  }
  return 0;
}

INT_PTR PG_OnSetActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT, PgCallRecord* pCall) {
  if (pCall == nullptr || NotifyCode(uMessage, lParam) != static_cast<UINT>(PSN_SETACTIVE)) return 1;
  PG_ActivateWindow(pCall->pContext, hWindow, uMessage, wParam, lParam, pCall->pItems, pCall->cItems, FALSE);
  SetWindowLongPtrW(hWindow, DWLP_MSGRESULT, 0);
  return 0;
}

INT_PTR PG_DeactivateWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItems, INT cItems) {
  const INT_PTR verdict = PG_CallItemHandlers(pContext, uMessage, wParam, lParam, pItems, cItems, 0);
  if (verdict == 1) ActivateAsSetActive(pContext, hWindow, pItems, cItems, TRUE, PG_RELOAD_AFTER_REFUSAL);
  return verdict;
}

INT_PTR PG_OnKillActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT, PgCallRecord* pCall) {
  if (pCall == nullptr) return 0;
  const INT_PTR verdict =
      PG_DeactivateWindow(pCall->pContext, hWindow, uMessage, wParam, lParam, pCall->pItems, pCall->cItems);
  SetWindowLongPtrW(hWindow, DWLP_MSGRESULT, verdict != 0 ? TRUE : FALSE);
  return verdict;
}

INT_PTR PG_ApplyWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                       const CtrlInfo* pItems, INT cItems, SHORT nType) {
  SheetData* data = PG_GetDialogUserData(hWindow);
  if (pContext == nullptr || data == nullptr || data->pState == nullptr) return 0;
  SheetState* state = data->pState;
  if (nType != PG_TYPE_PAGE) CTL_SetSheetTooltip(state, nType, nullptr);
  DWORD done = 0;
  PG_GetApplyDone(pContext, &done);
  if (done == 0 && nType != PG_TYPE_PAGE) {
    HWND owner = data->hOwner;
    SendMessageW(GetParent(owner), PSM_CHANGED, reinterpret_cast<WPARAM>(owner), 0);
    PG_SetApplyDone(pContext, 1);
  }
  // A page's items have their say before anything is stored: an apply they
  // refuse stores nothing and confirms nothing.
  const INT_PTR verdict = PG_CallItemHandlers(pContext, uMessage, wParam, lParam, pItems, cItems, 0);
  PG_ReleaseWindowBindings(pContext, pItems, cItems);
  if (WndInfo* info = WindowInfo(pContext); info != nullptr) info->dwRebuild = 1;
  if (done == 0 && nType == PG_TYPE_PAGE && verdict == 0) {
    if (!StoreSheet(hWindow, data, lParam)) return 0;
    PG_SetApplyDone(pContext, 1);
  }
  return verdict;
}

INT_PTR PG_OnApply(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT, PgCallRecord* pCall) {
  if (pCall == nullptr) return 0;
  const INT_PTR verdict = PG_ApplyWindow(pCall->pContext, hWindow, uMessage, wParam, lParam, pCall->pItems,
                                         pCall->cItems, pCall->nWindowType);
  if (verdict == 1) {
    // The sheet stays open: what another page stored for this Apply is
    // taken back, and the page is bound again so that its controls still
    // change settings and the next apply stores them.
    if (pCall->nWindowType == PG_TYPE_PAGE) UndoStoreSheet(PG_GetDialogUserData(hWindow));
    ActivateAsSetActive(pCall->pContext, hWindow, pCall->pItems, pCall->cItems, TRUE);
  }
  SetWindowLongPtrW(hWindow, DWLP_MSGRESULT, verdict != 0 ? PSNRET_INVALID : PSNRET_NOERROR);
  return verdict;
}

INT_PTR PG_ResetWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                       const CtrlInfo* pItems, INT cItems, SHORT nType) {
  SheetData* data = PG_GetDialogUserData(hWindow);
  if (pContext == nullptr || data == nullptr || data->pState == nullptr) return 0;
  SheetState* state = data->pState;
  CTL_SetSheetTooltip(state, nType, nullptr);
  DWORD done = 0;
  PG_GetApplyDone(pContext, &done);
  if (done == 0) {
    PG_RevertSheetSettings(data, 0);
    PG_SetApplyDone(pContext, 1);
    // A confirmed sheet keeps its result; one whose only Apply was refused
    // reports the cancel again, now over the reverted settings.
    if (nType == PG_TYPE_PAGE && state->dwConfirmed != 0)
      TellSheetResult(data, CPSUI_OK);
    else if (nType == PG_TYPE_PAGE && data->dwResultTold != 0)
      TellSheetResult(data, CPSUI_CANCEL);
  }
  PG_CallItemHandlers(pContext, PG_MSG_RESET, 0, 0, pItems, cItems, 0);
  PG_CallItemHandlers(pContext, uMessage, wParam, lParam, pItems, cItems, 0);
  PG_ReleaseWindowBindings(pContext, pItems, cItems);
  return 0;
}

INT_PTR PG_OnReset(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT, PgCallRecord* pCall) {
  if (pCall == nullptr) return 1;
  PG_ResetWindow(pCall->pContext, hWindow, uMessage, wParam, lParam, pCall->pItems, pCall->cItems,
                 pCall->nWindowType);
  return 1;
}
