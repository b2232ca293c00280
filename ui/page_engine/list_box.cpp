// List and combo boxes: messages, selection, keys, double-click cycling and
// the editable combo's typed text.
#include "page_engine/list_box.h"

#include <windows.h>

#include <prsht.h>

#include "page_engine/choice_access.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "utilities.h"

namespace {

// CTL_LoadListIcons and CTL_ReleaseListIcons walk this one table, so an id added here is both
// loaded and released. CTL_SetEntryData looks these icons up by id and stores their handles as
// item data.
constexpr INT kSharedIcons[] = {PG_ICON_STATE_WARN, PG_ICON_STATE_STOP, PG_ICON_OFF, PG_ICON_ON};
constexpr INT kComboRowsShown = 7;
// List boxes and combo boxes both send 2 for a double-click, so this test needs no mode. The next
// two codes are combo codes only: a list box sends 4 when it gains the focus, which is why
// CTL_OnListCommand checks the mode with them.
constexpr WORD kDoubleClick = 2;
constexpr WORD kComboKillFocus = 4;
constexpr WORD kComboDropDown = 7;

BOOL IsSettingsList(const ListSpec* pSpec) {
  return pSpec != nullptr && pSpec->wLayout == PG_LIST_SETTINGS;
}

BOOL HasFlag(const ListSpec* pSpec, WORD wFlag) {
  return pSpec != nullptr && (pSpec->wFlags & wFlag) != 0;
}

// True also guarantees a non-null pEditSpec, which the callers hand on to the edit routines
// without another test.
BOOL IsEditableCombo(const ListSpec* pSpec, INT nMode) {
  return nMode == PG_LIST_MODE_COMBO && HasFlag(pSpec, PG_LIST_EDITABLE) && pSpec->pEditSpec != nullptr;
}

HWND ControlOf(ControlContext* pContext, const CtrlInfo* pItem) {
  return GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId);
}

// A settings list's row made another setting current: the window is
// refreshed in the list's name, so that the items that follow its row (a
// value combo, a description) take it for another item's change and show
// the new setting's choices, not the old one's.
void RefreshForRow(ControlContext* pContext, const CtrlInfo* pItem) {
  PG_SetContextOutput(pContext, 1, PG_GetContextBuffer(pContext), pItem);
}

// The binding whose setting title equals the row text up to its tab; -1
// when none.
INT FindRowBinding(ControlContext* pContext, const CtrlInfo* pItem, LPCWSTR pszRow) {
  HWND window = PG_GetContextWindow(pContext);
  // Rows come from JoinRow as title, tab, value, so the title ends at the first tab: for "Duplex",
  // tab, "Off" cch becomes 6. The row number can't serve as the binding index, because hidden
  // settings have no row and a sorted control reorders the rows.
  INT cch = 0;
  while (pszRow[cch] != 0 && pszRow[cch] != TEXT('\t')) ++cch;
  for (INT j = 0; j < pItem->cSettings; ++j) {
    LPCWSTR title = CTL_GetChoiceTitle(PG_GetItemChoiceListAt(window, pItem, j));
    // Equal lengths are required first, so a title "Tray" does not match a row titled "Tray 2". Of
    // two settings with the same title the lower binding wins.
    if (title != nullptr && lstrlenW(title) == cch &&
        CompareStringW(LOCALE_INVARIANT, 0, title, cch, pszRow, cch) == CSTR_EQUAL)
      return j;
  }
  return -1;
}

// Whether a choice's text, cut at its last carriage return, is the row text.
BOOL EntryShows(const ChoiceList* pList, INT i, LPCWSTR pszRow) {
  // The rows were added with their text cut the same way, so an uncut choice text would not match
  // its own row. The copy belongs to this function; without memory the choice counts as not shown.
  LPWSTR cut = CTL_CutAtLastReturn(CTL_GetChoiceText(pList, i));
  if (cut == nullptr) return FALSE;
  const BOOL same = lstrcmpW(cut, pszRow) == 0;
  GlobalFree(cut);
  return same;
}

// The choice whose text is the row text: the one at the row's position
// first, then any; -1 when none.
INT FindEntryByText(const ChoiceList* pList, INT nRow, LPCWSTR pszRow) {
  // The row's position goes first so that two choices with the same text stay apart while nothing
  // is hidden. If choice 1 is hidden, row 1 shows choice 2: the first test fails and the scan
  // finds 2.
  if (EntryShows(pList, nRow, pszRow)) return nRow;
  for (INT i = 0; i < CTL_GetChoiceCount(pList); ++i)
    if (EntryShows(pList, i, pszRow)) return i;
  return -1;
}

// The value of choice nEntry of the current setting, inverted under on/off.
INT WriteChoice(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nEntry) {
  // Callers may pass an index of -1 when the setting has no current choice; with no entry for it
  // nothing is written and the answer is -1.
  HWND window = PG_GetContextWindow(pContext);
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  const ChoiceEntry* entry = CTL_GetChoice(list, nEntry);
  if (entry == nullptr) return -1;
  ULONG_PTR value = entry->value;
  // The chosen entry gives the value to leave, not the one to write: 0 becomes 1, and 1 or any
  // other non-zero value becomes 0. For a settings list the entry is the current choice, so a pick
  // toggles the setting.
  if (HasFlag(pSpec, PG_LIST_ON_OFF)) value = value != 0 ? 0 : 1;
  return PG_WriteItemValue(pContext, pItem, static_cast<WORD>(list->nValueType), value);
}

// After a write: a refusal puts the previous setting back and refills.
INT AfterWrite(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode, INT nAnswer,
               INT nPreviousBinding) {
  // Only answer 2 needs repair. The binding is put back before the refill because FillSettingRows
  // selects the row of the current binding. The answer goes back to the caller unchanged.
  if (nAnswer == 2) {
    if (IsSettingsList(pSpec) && nPreviousBinding >= 0)
      PG_SetItemBindingIndex(PG_GetContextWindow(pContext), pItem, nPreviousBinding);
    CTL_FillList(pContext, pItem, pSpec, nMode, TRUE, TRUE);
  }
  return nAnswer;
}

}  // namespace

BOOL CTL_LoadListIcons(HWND hWindow) {
  for (INT id : kSharedIcons) {
    // The window holds one set of icons for its list items, and each of them comes here on
    // activation; the ones after the first find the ids present and skip them. An icon that fails
    // to load is left out without failing the page.
    if (PG_FindControlData(PG_LIST_ICON_LIST, hWindow, id, nullptr) != nullptr) continue;
    HICON icon = LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(id));
    if (icon != nullptr) PG_AddControlData(PG_LIST_ICON_LIST, hWindow, id, nullptr, icon);
  }
  return TRUE;
}

void CTL_ReleaseListIcons(HWND hWindow) {
  for (INT id : kSharedIcons) PG_RemoveControlData(PG_LIST_ICON_LIST, hWindow, id, nullptr);
}

INT CTL_OnListSelection(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode) {
  HWND window = PG_GetContextWindow(pContext);
  HWND control = ControlOf(pContext, pItem);
  const ListMessages& m = CTL_ListMessages(nMode);
  // With nothing selected the row is -1, CTL_ReadListText gives null and the function ends with -1
  // before anything changes.
  const INT row = static_cast<INT>(SendMessageW(control, m.uGetCurSel, 0, 0));
  LPWSTR text = CTL_ReadListText(control, nMode, row);
  if (text == nullptr) return -1;
  // Read before the binding moves below, since AfterWrite needs the old one to undo a refused
  // write.
  const INT previous = PG_GetItemBindingIndex(window, pItem);
  INT answer = -1;
  if (IsSettingsList(pSpec)) {
    const INT binding = FindRowBinding(pContext, pItem, text);
    if (binding >= 0 && PG_SetItemBindingIndex(window, pItem, binding)) {
      if (!HasFlag(pSpec, PG_LIST_ON_OFF)) {
        // Picking a row here only chooses which setting is current; no value is written, hence
        // answer 0.
        RefreshForRow(pContext, pItem);
        answer = 0;
      } else {
        // The current choice index is asked for after the binding has moved, so it belongs to the
        // picked row's setting and not to the previous one.
        answer = WriteChoice(pContext, pItem, pSpec, PG_GetCurrentChoiceIndex(window, pItem));
      }
    }
  } else {
    const INT entry = FindEntryByText(PG_GetItemChoiceList(window, pItem), row, text);
    if (entry >= 0) answer = WriteChoice(pContext, pItem, pSpec, entry);
  }
  GlobalFree(text);
  return AfterWrite(pContext, pItem, pSpec, nMode, answer, previous);
}

// The key is turned into a target row, and that row is handled much as CTL_OnListSelection handles
// a picked one. The list box selection moves only after the change was accepted, which is why -2
// is answered: the control must not move it as well.
INT CTL_OnListKey(ControlContext* pContext, WPARAM wParam, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode) {
  if (nMode == PG_LIST_MODE_COMBO) return -2;
  const UINT key = LOWORD(wParam);
  // The codes from VK_SPACE to VK_DOWN are contiguous and are exactly the nine keys dealt with
  // here. Other keys, such as letters, get the control's default handling.
  if (key < VK_SPACE || key > VK_DOWN) return -1;
  HWND window = PG_GetContextWindow(pContext);
  HWND control = ControlOf(pContext, pItem);
  const INT selected = static_cast<INT>(SendMessageW(control, LB_GETCURSEL, 0, 0));
  const INT count = static_cast<INT>(SendMessageW(control, LB_GETCOUNT, 0, 0));
  INT target = selected;
  switch (key) {
    case VK_PRIOR:
    case VK_HOME:
      target = 0;
      break;
    case VK_NEXT:
    case VK_END:
      target = count - 1;
      break;
    case VK_LEFT:
    case VK_UP:
      target = selected - 1;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      target = selected + 1;
      break;
    // Only the space bar arrives here; it acts on the row already selected.
    default:
      break;
  }
  // Moves past either end are swallowed: in a list of 5 rows, Down on row 4 gives 5 and nothing
  // happens. This also covers an empty list and Space without a selection, while Down without a
  // selection goes from -1 to row 0.
  if (target < 0 || target >= count) return -2;
  LPWSTR text = CTL_ReadListText(control, PG_LIST_MODE_LIST, target);
  if (text == nullptr) return -2;
  const INT previous = PG_GetItemBindingIndex(window, pItem);
  INT answer = -1;
  if (IsSettingsList(pSpec)) {
    const INT binding = FindRowBinding(pContext, pItem, text);
    if (binding >= 0 && PG_SetItemBindingIndex(window, pItem, binding)) {
      // In a settings list the movement keys only change the current setting, and Space writes a
      // value. Answer 1 is set for a plain move so that the selection follows below.
      if (key != VK_SPACE) {
        RefreshForRow(pContext, pItem);
        answer = 1;
      } else {
        answer = WriteChoice(pContext, pItem, pSpec, PG_GetCurrentChoiceIndex(window, pItem));
      }
    }
  } else {
    const INT entry = FindEntryByText(PG_GetItemChoiceList(window, pItem), target, text);
    if (entry >= 0) answer = WriteChoice(pContext, pItem, pSpec, entry);
  }
  GlobalFree(text);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not run CTL_OnListSelection a second time.
  // After a refusal or failure the selection is not moved to the target.
  if (answer == 1 || answer == 3) SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
  AfterWrite(pContext, pItem, pSpec, PG_LIST_MODE_LIST, answer, previous);
  return -2;
}

INT CTL_CycleListValue(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode) {
  if (!HasFlag(pSpec, PG_LIST_CYCLE)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  HWND control = ControlOf(pContext, pItem);
  const INT previous = PG_GetItemBindingIndex(window, pItem);
  // The selected row's setting is made current first, because the calls further down ask for the
  // item's current list, binding, state and choice. A choice list has one setting and needs no
  // such step.
  if (IsSettingsList(pSpec)) {
    const ListMessages& m = CTL_ListMessages(nMode);
    LPWSTR text = CTL_ReadListText(control, nMode, static_cast<INT>(SendMessageW(control, m.uGetCurSel, 0, 0)));
    if (text == nullptr) return 0;
    const INT binding = FindRowBinding(pContext, pItem, text);
    GlobalFree(text);
    if (binding < 0 || !PG_SetItemBindingIndex(window, pItem, binding)) return 0;
  }
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  const WORD kind = CTL_GetChoiceKind(list);
  WORD code = 0;
  PG_GetItemState(window, pItem, &code, nullptr);
  // Nothing is stepped when there are no choices, when the value is free, or when the item is
  // read-only or shown as conflicting. A settings list keeps the binding chosen above in that
  // case.
  if (entry == nullptr || kind == CHOICE_KIND_NONE || kind == CHOICE_KIND_RANGE_SHORT ||
      code == PG_STATE_READ_ONLY || code == PG_STATE_DISABLED_SHOWN)
    return 0;
  const INT count = CTL_GetChoiceCount(list);
  const INT current = PG_GetCurrentChoiceIndex(window, pItem);
  for (INT step = 1; step < count; ++step) {
    // The search begins after the current choice and wraps round: with 4 choices and current 2 it
    // tries 3, 0, 1 and never 2 itself. Without a current choice it begins at 0. A list with a
    // single choice doesn't enter the loop.
    const INT i = ((current < 0 ? -1 : current) + step) % count;
    WORD choiceCode = 0;
    PG_GetChoiceState(window, entry->wSettingId, i, &choiceCode, nullptr);
    if (CTL_GetChoiceText(list, i) == nullptr || choiceCode == PG_STATE_DISABLED || choiceCode == PG_STATE_HIDDEN)
      continue;
    const ChoiceEntry* choice = CTL_GetChoice(list, i);
    // The value is written directly and not through WriteChoice: i is already the wanted choice,
    // so the on/off inversion must not be applied to it. The first shown choice ends the search,
    // even when its write is refused.
    const INT answer = PG_WriteItemValue(pContext, pItem, static_cast<WORD>(list->nValueType), choice->value);
    return AfterWrite(pContext, pItem, pSpec, nMode, answer, previous);
  }
  return 0;
}

INT CTL_CommitComboEdit(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const ListSpec* pSpec) {
  if (!IsEditableCombo(pSpec, PG_LIST_MODE_COMBO)) return 1;
  ChoiceList* list = PG_GetItemChoiceList(PG_GetContextWindow(pContext), pItem);
  // The kind is changed on the shared choice list itself, so it must be put back before this
  // function returns. A return added between the two CTL_SetChoiceKind calls would leave the list
  // marked as a free value.
  const WORD kind = CTL_GetChoiceKind(list);
  // The typed text is a value of its own, not one of the choices.
  CTL_SetChoiceKind(list, CHOICE_KIND_RANGE_SHORT);
  const INT answer = CTL_CommitEdit(pContext, uMessage, pItem, pSpec->pEditSpec, TRUE);
  CTL_SetChoiceKind(list, kind);
  return answer == PG_EDIT_REFUSED ? 0 : 1;
}

INT CTL_OnListCommand(ControlContext* pContext, WPARAM wParam, const CtrlInfo* pItem, const ListSpec* pSpec,
                      INT nMode) {
  const WORD code = HIWORD(wParam);
  const ListMessages& m = CTL_ListMessages(nMode);
  INT answer = 0;
  if (code == kDoubleClick) {
    answer = CTL_CycleListValue(pContext, pItem, pSpec, nMode);
  } else if (code == m.uSelNotify) {
    // This is LBN_SELCHANGE for a list box but CBN_SELENDOK for a combo, so a combo writes only a
    // confirmed pick and not each entry passed on the way.
    answer = CTL_OnListSelection(pContext, pItem, pSpec, nMode);
  } else if (nMode == PG_LIST_MODE_COMBO && code == m.uRefillNotify) {
    // When the drop-down closes, the selection is set back to the stored value. The mode is tested
    // because the list box table holds 0 for this code.
    return CTL_FillList(pContext, pItem, pSpec, nMode, FALSE, FALSE) ? 0 : 1;
  } else if (nMode == PG_LIST_MODE_COMBO && code == kComboDropDown) {
    // The texts are brought up to date before the refill, since the fill copies them into the
    // control. The selection is then processed from the new rows.
    if (!CTL_RefreshChoiceTexts(pContext, pItem)) return 1;
    if (!CTL_FillList(pContext, pItem, pSpec, nMode, TRUE, TRUE)) return 1;
    answer = CTL_OnListSelection(pContext, pItem, pSpec, nMode);
  } else if (nMode == PG_LIST_MODE_COMBO && code == kComboKillFocus) {
    return CTL_CommitComboEdit(pContext, WM_COMMAND, pItem, pSpec) != 0 ? 0 : 1;
  } else {
    return 1;
  }
  // The answers 0, 1 and 3 count as handled; a refusal (2) and a failure (-1) are reported as 1.
  return answer >= 0 && answer != 2 ? 0 : 1;
}

INT_PTR CTL_HandleList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                       const ListSpec* pSpec, INT nMode) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr || window == nullptr) return 0;
  INT_PTR answer = 0;
  const UINT notify = PG_NotifyCodeOf(uMessage, lParam);
  switch (uMessage) {
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (HasFlag(pSpec, PG_LIST_OWN_DRAW) && pSpec->pfnDraw != nullptr)
        answer = pSpec->pfnDraw(pContext, draw, pItem, pSpec, nMode);
      else
        answer = CTL_DrawListEntry(pContext, pItem, pSpec, draw, nMode);
      break;
    }
    case WM_VKEYTOITEM:
      // Returned at once, because the list box itself reads -1 or -2 from this message.
      return CTL_OnListKey(pContext, wParam, pItem, pSpec, nMode);
    case WM_NOTIFY:
      if (notify == static_cast<UINT>(PSN_SETACTIVE)) {
        // The icons must be present before the fill, which stores their handles in the entries.
        CTL_LoadListIcons(window);
        if (wParam != PG_RELOAD_AFTER_REFUSAL) CTL_FillList(pContext, pItem, pSpec, nMode, TRUE, TRUE);
        if (IsEditableCombo(pSpec, nMode)) CTL_InitEdit(window, pContext, pItem, pSpec->pEditSpec);
      } else if (notify == static_cast<UINT>(PSN_KILLACTIVE) || notify == static_cast<UINT>(PSN_RESET)) {
        // The typed text is committed before the edit state is released below. Only a refusal on
        // PSN_KILLACTIVE answers 1; PSN_RESET drops the text without trying to write it.
        if (IsEditableCombo(pSpec, nMode) && notify == static_cast<UINT>(PSN_KILLACTIVE) &&
            CTL_CommitComboEdit(pContext, uMessage, pItem, pSpec) == 0)
          answer = 1;
        CTL_ReleaseListIcons(window);
        if (IsEditableCombo(pSpec, nMode)) CTL_ReleaseEditState(pContext, pItem);
      } else if (notify == static_cast<UINT>(PSN_APPLY)) {
        // No commit is needed here: the property sheet sends PSN_KILLACTIVE to the active page
        // before PSN_APPLY, and the typed text was handled then.
        CTL_ReleaseListIcons(window);
        if (IsEditableCombo(pSpec, nMode)) CTL_ReleaseEditState(pContext, pItem);
      }
      break;
    case WM_COMMAND:
      CTL_OnListCommand(pContext, wParam, pItem, pSpec, nMode);
      break;
    case PG_MSG_REFRESH: {
      if (PG_GetContextItem(pContext) != pItem && PG_GetContextItem(pContext) != nullptr) {
        // Another item changed settings: refill, a list box only unless it keeps its entries.
        const BOOL refill = nMode == PG_LIST_MODE_COMBO || !HasFlag(pSpec, PG_LIST_KEEP_ON_REFRESH);
        if (nMode == PG_LIST_MODE_LIST) CTL_RefreshChoiceTexts(pContext, pItem);
        CTL_FillList(pContext, pItem, pSpec, nMode, refill, FALSE);
      } else {
        // The item's own change, or a refresh that names no item, keeps the entries and only
        // selects again, except where CTL_FillList forces a refill.
        if (nMode == PG_LIST_MODE_LIST) CTL_RefreshChoiceTexts(pContext, pItem);
        CTL_FillList(pContext, pItem, pSpec, nMode, FALSE, FALSE);
      }
      answer = 1;
      break;
    }
    case PG_MSG_VALIDATE:
      answer = IsEditableCombo(pSpec, nMode) && CTL_CommitComboEdit(pContext, uMessage, pItem, pSpec) == 0;
      break;
    case PG_MSG_RESET:
      CTL_FillList(pContext, pItem, pSpec, nMode, FALSE, FALSE);
      break;
    default:
      break;
  }
  // CB_SETMINVISIBLE exists only in the version 6 common controls that came with Windows XP, hence
  // the version test.
  if (nMode == PG_LIST_MODE_COMBO && (uMessage == WM_INITDIALOG || uMessage == WM_NOTIFY) && UTIL_IsWinXPOrLater())
    SendMessageW(ControlOf(pContext, pItem), CB_SETMINVISIBLE, kComboRowsShown, 0);
  return answer;
}

INT_PTR CTL_HandleComboBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  // The kind data must be a ListSpec or null; the cast checks nothing. CTL_HandleListBox relies on
  // the same.
  return CTL_HandleList(pContext, uMessage, wParam, lParam, pItem, static_cast<const ListSpec*>(pKindData),
                        PG_LIST_MODE_COMBO);
}

INT_PTR CTL_HandleListBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  return CTL_HandleList(pContext, uMessage, wParam, lParam, pItem, static_cast<const ListSpec*>(pKindData),
                        PG_LIST_MODE_LIST);
}
