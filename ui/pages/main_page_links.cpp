// The main page's way out to the printer: the button that starts the status
// monitor (or, on models with feature bit 50, opens the printer's web page),
// and the buttons that note a change for favourites before they open their
// dialogs.
#include "page_parts/main_page.h"

#include <prsht.h>

#include "device/installed_options.h"
#include "page_engine/button_actions.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "page_parts/label_helpers.h"
#include "status_monitor/status_monitor.h"

INT_PTR PG_NoteChangeButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND) {
    HWND window = PG_GetContextWindow(pContext);
    FAV_NoteSettingChange(window != nullptr ? PG_GetSheetState(window) : nullptr);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_MonitorOrWebButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = window != nullptr ? PG_GetSheetState(window) : nullptr;
  if (PG_HasModelFeature(state, MAINP_FEATURE_WEB_PAGE)) {
    const INT_PTR answer = CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
    if (uMessage == WM_COMMAND) return DEVOPT_OpenPrinterWebPage(window) ? 0 : 1;
    return answer;
  }
  const INT_PTR answer = CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (window == nullptr || pItem == nullptr) return answer;
  const BOOL linked = SMON_IsLinkEnabled(window) != 0;
  if (uMessage == PG_MSG_REFRESH || PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE)) {
    // Without the link there is no monitor to start: the button is hidden.
    if (!linked) CTL_ApplyVisibility(GetDlgItem(window, pItem->nControlId), 6);
  } else if (uMessage == WM_COMMAND && linked && state != nullptr) {
    SMON_LaunchStatusMonitor(state->hPrinter, window, TRUE);
  }
  return answer;
}
