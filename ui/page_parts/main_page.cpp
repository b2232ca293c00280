// The main page's window callbacks and the handlers that decide where its
// buttons lead: the job-type button, the item-set button, the paper combo's
// custom size and the combo that re-reads its choice texts on refresh.
#include "page_parts/main_page.h"

#include <commctrl.h>
#include <prsht.h>

#include "config_file.h"
#include "item_values.h"
#include "page_engine/edit_records.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/option_tips.h"
#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_lifecycle.h"
#include "page_parts/choice_reload.h"
#include "page_parts/job_type_warnings.h"
#include "page_parts/label_helpers.h"

namespace {

// The bit of a setting's override flags that PG_IsJobTypeOptionFlagged tests; the other bits are
// ignored.
constexpr WORD kEnforced = 0x2;

// The context's sheet state; null without a window or state.
SheetState* StateOf(const ControlContext* pContext) {
  // The window is checked first, so that PG_GetSheetState is not asked about a null window.
  // Handlers pass the result on without a test of their own where the function called takes a null
  // state.
  HWND window = PG_GetContextWindow(pContext);
  return window != nullptr ? PG_GetSheetState(window) : nullptr;
}

// Presses the button: its WM_COMMAND is posted to the page, so the dialog it
// opens comes after the message being handled.
void PressButton(const ControlContext* pContext, INT nControlId) {
  HWND window = PG_GetContextWindow(pContext);
  if (window == nullptr) return;
  // The message is shaped like a real click: the control in the low word, BN_CLICKED in the high
  // word and the button's handle in lParam. It therefore comes back through the page's normal
  // WM_COMMAND route, including the change mark set there.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(nControlId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, nControlId)));
}

}  // namespace

// ---- window callbacks ------------------------------------------------------------

const WindowCallback PG_MainPageCallbacks[MAINP_CALLBACK_COUNT] = {{1, &PG_LayoutPageInit},
                                                                   {2, &PG_LayoutPageActivate}};

INT_PTR PG_LayoutPageInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall) {
  const INT_PTR answer = PG_OnPageInitDialog(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  // The tools are added only when the tooltip window could be created. A failure costs the tips
  // alone, as the answer of the page's initialisation is already held and is returned unchanged.
  if (CTL_CreateOptionIconTips(hWindow)) CTL_AddOptionIconTools(hWindow);
  return answer;
}

INT_PTR PG_LayoutPageActivate(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                              PgCallRecord* pCall) {
  // The tips need the context from the call record, so without a record this step is left out and
  // the activation still runs.
  if (pCall != nullptr) CTL_UpdateOptionIconTips(pCall->pContext, hWindow);
  return PG_OnSetActive(hWindow, uMessage, wParam, lParam, nWindow, pCall);
}

// ---- change mark -----------------------------------------------------------------

INT FAV_NoteSettingChange(SheetState* pState) {
  // Models without the feature never get a mark from here, and the result is 1 in either case, so
  // it does not tell whether a mark was set.
  if (pState != nullptr && PG_HasModelFeature(pState, MAINP_FEATURE_CHANGE_MARK)) PG_SetChangeMark(pState, 1);
  return 1;
}

// ---- job-type button ---------------------------------------------------------------

INT PG_IsJobTypeOptionFlagged(const ControlContext* pContext) {
  if (pContext == nullptr || pContext->pModel == nullptr) return 0;
  // The tests run from cheap to specific, and each failure answers 0. A user identifier that is
  // already filled in ends the check, whatever the configuration file enforces.
  if (!PG_IsContextTextEmpty(pContext, MAINP_SET_USER_ID)) return 0;
  DWORD jobType = 0;
  // Only job types 1 and 2 go on; the whole number is compared here, not just its low byte.
  if (!PG_ReadContextNumber(pContext, MAINP_SET_JOB_TYPE, &jobType) || (jobType != 1 && jobType != 2)) return 0;
  WORD flags = 0;
  if (pContext->pModel->overrides == nullptr ||
      !CFG_GetOverrideFlags(MAINP_SET_JOB_TYPE, pContext->pModel->overrides, &flags))
    return 0;
  return (flags & kEnforced) != 0 ? 1 : 0;
}

// Activation, refresh and leaving can press the button by posting a click, and that click later
// arrives in the WM_COMMAND branch, which picks the dialog. The opening logic thus exists once,
// whatever caused the press.
INT_PTR PG_HandleJobTypeButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  if (code == static_cast<UINT>(PSN_SETACTIVE)) {
    // The press is posted and the chain still runs, so the page finishes its activation before the
    // dialog appears.
    if (PG_IsJobTypeOptionFlagged(pContext)) PressButton(pContext, pItem->nControlId);
  } else if (code == static_cast<UINT>(PSN_KILLACTIVE)) {
    SheetState* state = StateOf(pContext);
    if (PG_HasModelFeature(state, MAINP_FEATURE_CHANGE_MARK)) {
      DWORD mark = 0;
      // A set mark lets the page be left once without the warning and is cleared on the way. If
      // nothing is changed before the next attempt, the mark is 0 and PG_WarnJobTypeChange is
      // asked.
      if (PG_GetChangeMark(state, &mark) && mark != 0) {
        PG_SetChangeMark(state, 0);
      } else if (PG_WarnJobTypeChange(pContext)) {
        // The warning was shown: the page stays and the job type's dialog
        // opens for what is missing.
        PressButton(pContext, pItem->nControlId);
        // Returning here skips the rest of the chain, so no later handler acts on a leave that has
        // been refused.
        return 1;
      }
    }
  } else if (uMessage == PG_MSG_REFRESH) {
    // The press needs the job type to be among the settings this refresh names; otherwise every
    // unrelated refresh would open the dialog again.
    if (PG_HasModelFeature(StateOf(pContext), MAINP_FEATURE_JOB_TYPE_ON_REFRESH) &&
        PG_ContextBufferHasId(pContext, MAINP_SET_JOB_TYPE))
      PressButton(pContext, pItem->nControlId);
  } else if (uMessage == WM_COMMAND) {
    // The change is noted before the job type is looked up, so a click counts as a change even
    // when no dialog belongs to the job type.
    FAV_NoteSettingChange(StateOf(pContext));
    // The button leads to the dialog of the current job type; a job type
    // without one leaves the button doing nothing.
    DWORD jobType = 0;
    const auto* data = static_cast<const JobTypeButtonData*>(pKindData);
    if (data == nullptr || !PG_ReadContextNumber(pContext, MAINP_SET_JOB_TYPE, &jobType)) return 0;
    // Only the low byte of the job type is compared: 0x0102 selects the entry for 2. The matching
    // entry's action replaces the kind data, so the next handler opens that dialog without knowing
    // about job types.
    for (INT i = 0; i < data->cEntries; ++i)
      if (data->pEntries[i].dwJobType == (jobType & 0xFF))
        return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, &data->pEntries[i].action);
    return 0;
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// ---- variant button ----------------------------------------------------------------

INT_PTR PG_VariantButtonHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  // The kind data is an array indexed by item set, and the chosen record stands in for the item in
  // the rest of the chain. One button can thus lead to different windows.
  const auto* data = static_cast<const VariantButtonData*>(pKindData);
  SheetState* state = StateOf(pContext);
  if (uMessage == WM_COMMAND) FAV_NoteSettingChange(state);
  INT set = 0;
  // Without a sheet state or a selected set the first record is used. The choice is made anew for
  // every message, so nothing has to be kept in step when the set changes.
  if (state == nullptr || !PG_SelectMainPageItemSet(state, &set)) set = 0;
  // A set outside the table, for example 3 with three records, leaves the original item in force
  // instead of reading past the array.
  if (data == nullptr || data->pRecords == nullptr || set < 0 || set >= data->cRecords)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  const CtrlInfo* record = &data->pRecords[set];
  // Item and kind data are replaced together; passing the record with the old kind data would give
  // the next handler the whole table instead of the record's own data.
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, record, record->pKindData);
}

// ---- paper combo -------------------------------------------------------------------

void PG_CheckCustomPaperChoice(ControlContext* pContext, INT nControlId) {
  if (pContext == nullptr || nControlId != MAINP_PAPER_COMBO) return;
  // The paper must be named by this refresh. Testing the value alone would open the dialog at
  // every refresh for as long as the custom size stays selected.
  if (!PG_ContextBufferHasId(pContext, MAINP_SET_PAPER)) return;
  DWORD paper = 0;
  if (!PG_ReadContextNumber(pContext, MAINP_SET_PAPER, &paper) || paper != MAINP_CUSTOM_PAPER) return;
  // Posted: the dialog opens after the refresh that follows the choice,
  // never inside the combo's own notification.
  PostMessageW(PG_GetContextWindow(pContext), PG_MSG_CUSTOM_SIZE, MAINP_PAPER_COMBO, 0);
}

// The custom size takes two steps: the refresh posts PG_MSG_CUSTOM_SIZE, and that message, coming
// back to this handler, is turned into a click on the size button.
INT_PTR PG_HandlePaperCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  if (uMessage == PG_MSG_REFRESH) {
    PG_CheckCustomPaperChoice(pContext, pItem->nControlId);
  } else if (uMessage == PG_MSG_CUSTOM_SIZE) {
    INT active = -1;
    // The button's item is looked up in the active window's list, so without an active window
    // there is nothing to click. Both failures answer 0 and end the message here.
    if (!PG_GetActiveWindowIndex(PG_GetSheetState(window), &active)) return 0;
    const CtrlInfo* button = PG_FindItemByControlId(window, active, MAINP_CUSTOM_SIZE_BUTTON);
    if (button == nullptr) return 0;
    const WPARAM click = MAKEWPARAM(MAINP_CUSTOM_SIZE_BUTTON, BN_CLICKED);
    // The click is handled with the button's item and kind data, not the combo's, so it does what
    // the button itself does. The combo's chain is not run for this message.
    return CTL_HandleDefault(pContext, WM_COMMAND, click,
                             reinterpret_cast<LPARAM>(GetDlgItem(window, MAINP_CUSTOM_SIZE_BUTTON)), button,
                             button->pKindData);
  } else if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE)) {
    const BindingEntry* binding = PG_GetItemBinding(window, pItem);
    // When the bound setting's choice lists cannot be had, the rest of the chain is skipped for
    // this activation, so no later handler fills the combo from missing lists. An item without a
    // binding goes straight on.
    if (binding != nullptr && !CTL_RequireChoiceLists(pContext, binding->wSettingId)) return 0;
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// ---- choice texts on refresh -------------------------------------------------------

INT_PTR CTL_HandleComboWithTextRefresh(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                       const CtrlInfo* pItem, LPCVOID pKindData) {
  // The texts are recomputed before the chain runs, so the handlers behind this one already work
  // with the new ones.
  if (uMessage == PG_MSG_REFRESH && pContext != nullptr && pItem != nullptr) CTL_RefreshChoiceTexts(pContext, pItem);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_ChoiceTextRefreshHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData) {
  return CTL_HandleComboWithTextRefresh(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// ---- copies field ------------------------------------------------------------------

INT PG_DecimalDigits(INT nValue) {
  // Counting starts at 1, so 0 has one digit. 120 is divided to 12 and then 1, which gives 3. The
  // magnitude is taken in unsigned arithmetic because the lowest INT has no positive counterpart;
  // it counts as 2147483648, with 10 digits.
  INT digits = 1;
  for (DWORD rest = nValue < 0 ? 0u - static_cast<DWORD>(nValue) : static_cast<DWORD>(nValue); rest >= 10;
       rest /= 10)
    ++digits;
  return digits;
}

void PG_MarkChangedWhenTyped(ControlContext* pContext, const CtrlInfo* pItem, INT nControlId) {
  HWND page = PG_GetContextWindow(pContext);
  if (page == nullptr || pItem == nullptr) return;
  BOOL number = FALSE;
  // An empty field, or one that is not a number in the range of INT, clears the flag, and the
  // sheet is then not told of a change.
  const INT typed = static_cast<INT>(GetDlgItemInt(page, nControlId, &number, TRUE));
  const BindingEntry* bound = PG_GetItemBinding(page, pItem);
  if (!number || bound == nullptr) return;
  // Typing the bound number again sends nothing, but it does not withdraw an earlier change notice
  // either.
  if (typed == ITEM_ValueAsInt(&bound->value, bound->wValueType)) return;
  // Told at once, so that the sheet's Apply is offered while the user types.
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

INT_PTR PG_CopiesEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr || pItem == nullptr)
    return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // Edit controls send EN_UPDATE on each alteration of the text, before drawing it, so the check
  // runs at every keystroke rather than when the field loses the focus.
  if (uMessage == WM_COMMAND && HIWORD(wParam) == EN_UPDATE) {
    PG_MarkChangedWhenTyped(pContext, pItem, pItem->nControlId);
  } else if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE)) {
    // The field takes as many digits as the largest count has; the limit
    // rides on a copy of the item's edit record for this activation.
    const auto* data = static_cast<const EditKindData*>(pKindData);
    INT minimum = 0;
    INT maximum = 0;
    // Without a specification, a range or a positive maximum the item's own limit stays in force
    // through the normal call below.
    if (data != nullptr && data->pSpec != nullptr && PG_GetItemRange(pContext, pItem, &minimum, &maximum) &&
        maximum > 0) {
      EditSpec spec = *data->pSpec;
      // A maximum of 9999 allows 4 characters. The shared specification is not altered, since the
      // change is made on a copy.
      spec.nMaxChars = PG_DecimalDigits(maximum);
      // Both the copy and the record pointing at it live on this stack frame, so they are valid
      // only until the chain returns; a later handler must not keep the pointer.
      const EditKindData limited{&spec};
      return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, &limited);
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
