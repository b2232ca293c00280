// The push-button behaviour: the button's state and the action its kind
// data names.
#include "page_engine/button_actions.h"

#include <prsht.h>
#include <shellapi.h>

#include "model_db/model_db.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_lifecycle.h"
#include "utilities.h"

namespace {

// The model database's property that names the maker's support address.
constexpr WORD kLaunchTextProperty = 29;
// The buffer is one longer for the terminating zero, and LoadStringW is given that full size.
constexpr INT kLaunchTextChars = 259;

// A null hWindow means there is nothing to act on. A window without items is valid and has a null
// table and a count of 0.
struct WindowItems {
  HWND hWindow = nullptr;
  const CtrlInfo* pItems = nullptr;
  INT cItems = 0;
};

WindowItems ItemsOf(const ControlContext* pContext) {
  WindowItems items;
  items.hWindow = PG_GetContextWindow(pContext);
  if (items.hWindow == nullptr || !PG_GetSlotItemTable(items.hWindow, pContext->nWindow, &items.pItems,
                                                       &items.cItems)) {
    // Cleared again so that a failed lookup cannot leave a table with a count that does not belong
    // to it.
    items.pItems = nullptr;
    items.cItems = 0;
  }
  return items;
}

// A property-sheet notification of the window, as the frame sends it.
NMHDR Notification(HWND hWindow, UINT uCode) {
  NMHDR header{};
  header.hwndFrom = hWindow;
  header.idFrom = 0;
  header.code = uCode;
  return header;
}

INT_PTR Deactivate(ControlContext* pContext, const WindowItems& items) {
  // The header lives on this stack frame, so its address is good just for the length of the call
  // below. The OK, cancel and help actions pass theirs in the same way.
  NMHDR header = Notification(items.hWindow, static_cast<UINT>(PSN_KILLACTIVE));
  return PG_DeactivateWindow(pContext, items.hWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header),
                             items.pItems, items.cItems);
}

// The ids of the file dialog's settings that a stored path changed.
void CollectFileSettings(ControlContext* pContext, const CtrlInfo* pItem, const FileDialogSpec* pSpec) {
  WORD ids[3] = {};
  INT count = 0;
  for (WORD id : {pSpec->wJoinedSettingId, pSpec->wNameSettingId, pSpec->wPathSettingId}) {
    // Ids of 0 are left out and the rest move up: 0, 40 and 41 give 40 and 41 with a count of 2.
    if (id != 0) ids[count++] = id;
  }
  if (count > 0 && PG_AppendContextBuffer(pContext, ids, count))
    PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
}

void RunFileAction(ControlContext* pContext, const CtrlInfo* pItem, INT nAction, const FileDialogSpec* pSpec) {
  // The result is recorded whatever it is, but only 1 reports settings as changed.
  const INT result = CTL_RunFileDialog(PG_GetContextWindow(pContext), pContext, pItem, nAction, pSpec);
  PG_SetContextDialogResult(pContext, result);
  if (result == 1) CollectFileSettings(pContext, pItem, pSpec);
}

}  // namespace

BOOL CTL_RefreshButtonState(ControlContext* pContext, const CtrlInfo* pItem) {
  return CTL_ApplyConflictVisibility(pContext, pItem);
}

INT_PTR CTL_HandleDefault(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  // Tested before WM_COMMAND, so showing the button never runs its action.
  if (PG_IsShowMessage(uMessage, lParam)) {
    CTL_RefreshButtonState(pContext, pItem);
    return 0;
  }
  // Any command of the button runs its action, whatever its code.
  if (uMessage == WM_COMMAND) return CTL_RunButtonAction(pContext, uMessage, wParam, lParam, pItem, pKindData);
  return 0;
}

INT_PTR CTL_RunButtonAction(ControlContext* pContext, UINT, WPARAM, LPARAM, const CtrlInfo* pItem,
                            LPCVOID pKindData) {
  if (pItem == nullptr) return 1;
  const auto* data = static_cast<const ButtonActionData*>(pKindData);
  if (data == nullptr || pContext == nullptr) return 0;
  // The action is marked in the context while it runs and cleared again at the end, so code called
  // in between can tell which one is under way.
  PG_SetContextAction(pContext, data->nAction);
  switch (data->nAction) {
    case PG_ACTION_OK:
      CTL_ActionOk(pContext);
      break;
    case PG_ACTION_CANCEL:
      CTL_ActionCancel(pContext);
      break;
    case PG_ACTION_HELP:
      CTL_ActionHelp(pContext);
      break;
    case PG_ACTION_OPEN_FILE:
    case PG_ACTION_SAVE_FILE:
      if (data->pData != nullptr)
        RunFileAction(pContext, pItem, data->nAction, static_cast<const FileDialogSpec*>(data->pData));
      break;
    case PG_ACTION_OPEN_DOCUMENT:
      CTL_ActionLaunch(pContext, static_cast<const LaunchTextData*>(data->pData));
      break;
    // PG_ACTION_DIALOG and PG_ACTION_NESTED_SHEET end up here: this function opens nothing for
    // them, and just the focus step below applies.
    default:
      break;
  }
  // A second pass for the actions that may have put another window in front: the focus returns to
  // the button. OK and cancel are left out because they end the dialog.
  switch (data->nAction) {
    case PG_ACTION_DIALOG:
    case PG_ACTION_NESTED_SHEET:
    case PG_ACTION_OPEN_FILE:
    case PG_ACTION_SAVE_FILE: {
      HWND button = GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId);
      if (button != nullptr && IsWindow(button)) SetFocus(button);
      break;
    }
    default:
      break;
  }
  PG_SetContextAction(pContext, 0);
  return 0;
}

// The order matters: the items validate, then the window is deactivated, then applied, and last
// the dialog ends. A refusal at the first step leaves the later ones undone.
void CTL_ActionOk(ControlContext* pContext) {
  const WindowItems items = ItemsOf(pContext);
  if (items.hWindow == nullptr) return;
  if (PG_CallItemHandlers(pContext, PG_MSG_VALIDATE, 0, 0, items.pItems, items.cItems, 0) != 0) {
    // An item refused: the dialog stays, showing the settings it named.
    PG_SetContextResult(pContext, 0);
    // The context still owns this buffer while the items refresh. It is taken out of the context
    // before it is freed, so the context keeps no pointer to released memory.
    WORD* changed = PG_GetContextBuffer(pContext);
    if (changed != nullptr) PG_RefreshWindowItems(pContext, changed);
    PG_SetContextBuffer(pContext, nullptr);
    if (changed != nullptr) GlobalFree(changed);
    return;
  }
  Deactivate(pContext, items);
  NMHDR apply = Notification(items.hWindow, static_cast<UINT>(PSN_APPLY));
  PG_ApplyWindow(pContext, items.hWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply), items.pItems, items.cItems,
                 pContext->nWindowType);
  // The action code is also the dialog's result, by which the caller can tell OK from cancel.
  EndDialog(items.hWindow, PG_ACTION_OK);
}

void CTL_ActionCancel(ControlContext* pContext) {
  const WindowItems items = ItemsOf(pContext);
  if (items.hWindow == nullptr) return;
  // Unlike the validation for OK, the answer is ignored: an item cannot hold up a cancel.
  PG_CallItemHandlers(pContext, PG_MSG_RESET, 0, 0, items.pItems, items.cItems, 0);
  Deactivate(pContext, items);
  NMHDR reset = Notification(items.hWindow, static_cast<UINT>(PSN_RESET));
  // Comes after the deactivation, so whatever that step still stored is covered by the reset.
  PG_ResetWindow(pContext, items.hWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&reset), items.pItems, items.cItems,
                 pContext->nWindowType);
  EndDialog(items.hWindow, PG_ACTION_CANCEL);
}

// Uses the same path as the frame's own help notification and leaves the dialog open.
void CTL_ActionHelp(ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  if (window == nullptr) return;
  NMHDR help = Notification(window, static_cast<UINT>(PSN_HELP));
  PG_ShowContextHelp(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help), pContext->nWindow);
}

void CTL_ActionLaunch(ControlContext* pContext, const LaunchTextData* pData) {
  if (pData == nullptr) return;
  WCHAR text[kLaunchTextChars + 1] = {};
  LPWSTR fromModel = nullptr;
  LPCWSTR target = nullptr;
  // PG_NONE takes the text from the model database and a positive id takes it from the resources.
  // With any other id, or when the lookup fails, target stays null and nothing is opened.
  if (pData->nStringId == PG_NONE) {
    ModelContext* model = PG_GetContextModel(pContext);
    if (model != nullptr && model->main != nullptr &&
        DDD_GetPropertyString(model->main, kLaunchTextProperty, 0, &fromModel) == DDD_OK && fromModel != nullptr)
      target = fromModel;
  } else if (pData->nStringId > 0 &&
             LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(pData->nStringId), text, kLaunchTextChars + 1) > 0) {
    target = text;
  }
  // Opening the document or address is the button's whole job; the text
  // comes from the driver's own resources or model database.
  if (target != nullptr && target[0] != 0)
    ShellExecuteW(nullptr, TEXT("open"), target, TEXT(""), TEXT(""), SW_SHOW);
  // Freed last, because target may point into this text while the document is being opened.
  if (fromModel != nullptr) DDD_FreeMemory(fromModel);
}
