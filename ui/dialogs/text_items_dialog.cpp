// The header-and-footer dialog: its item table, the list of text items with
// their values and positions, the second font and the lock for users who
// may not change machine settings.
#include "dialogs/text_items_dialog.h"

#include <prsht.h>

#include "dm_client.h"
#include "page_engine/check_radio.h"
#include "page_engine/choice_access.h"
#include "page_engine/edit_box.h"
#include "page_engine/file_helpers.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/owner_window.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_parts/font_selection.h"
#include "page_parts/label_helpers.h"
#include "utilities.h"

namespace {

// Ties the header-and-footer dialog's controls to settings through one static item table and
// supplies the handlers that table names. Most handlers pass a message on through
// PG_RunNextHandler and add their own step before or after it. The list's binding index is the
// shared state: when the dialog is shown or refreshed, the edit box and the position group take
// that index before their generic behaviour runs, so they show the same text item. The lock goes
// on after the generic behaviour, which would otherwise have the last word on a control's state.
// Font changes go through TextApplySecondFont, which can also queue the changed settings for the
// refresh.
constexpr DWORD kTextHelpTopic = 9260;
// Both lengths leave out the terminator, so the buffers are declared one character longer.
constexpr INT kTextEmptyChars = 256;
constexpr INT kTextFaceChars = 64;

constexpr WORD kTextShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
// Entry n here and entry n of kTextPositions belong to the same text item, so one index serves
// both tables. Index 2, for example, means switch 1298 and position 353. A change of order in one
// table needs the same change in the other.
constexpr ItemSetting kTextItems[TXTD_ITEM_COUNT] = {
    {TXTD_SET_ITEM_FIRST, kTextShown},     {TXTD_SET_ITEM_FIRST + 1, kTextShown},
    {TXTD_SET_ITEM_FIRST + 2, kTextShown}, {TXTD_SET_ITEM_FIRST + 3, kTextShown},
    {TXTD_SET_ITEM_FIRST + 4, kTextShown}, {TXTD_SET_ITEM_FIRST + 5, kTextShown}};
constexpr ItemSetting kTextPositions[TXTD_ITEM_COUNT] = {
    {TXTD_SET_POSITION_FIRST, kTextShown},     {TXTD_SET_POSITION_FIRST + 1, kTextShown},
    {TXTD_SET_POSITION_FIRST + 2, kTextShown}, {TXTD_SET_POSITION_FIRST + 3, kTextShown},
    {TXTD_SET_POSITION_FIRST + 4, kTextShown}, {TXTD_SET_POSITION_FIRST + 5, kTextShown}};
constexpr ItemSetting kTextFont[] = {{TXTD_SET_FONT, 0}};
constexpr ItemSetting kTextColour[] = {{TXTD_SET_COLOUR, kTextShown}};
constexpr ItemSetting kTextFace[] = {{TXTD_SET_FACE, kTextShown}};
constexpr ItemSetting kTextSize[] = {{TXTD_SET_SIZE, kTextShown}};
constexpr ItemSetting kTextBold[] = {{TXTD_SET_BOLD, kTextShown}};
constexpr ItemSetting kTextItalic[] = {{TXTD_SET_ITALIC, kTextShown}};

// Every text item has a position: the list's third column is shown for each.
constexpr BYTE kTextRowHasPosition[TXTD_ITEM_COUNT] = {1, 1, 1, 1, 1, 1};

// A double click steps the item's switch on or off.
const ListSpec kTextListSpec = {PG_LIST_SETTINGS, PG_ROW_TITLE | PG_ROW_VALUE, TXTD_TAB_VALUE,
                                PG_LIST_CYCLE | PG_LIST_OWN_FILL, nullptr, &PG_FillTextItemList, nullptr, nullptr};
const EditSpec kTextEditSpec = {PG_EDIT_NUMERIC, 1, nullptr, nullptr,
                                PG_EDIT_CHECK_KILLACTIVE | PG_EDIT_CHECK_KILLFOCUS | PG_EDIT_CHECK_VALIDATE, nullptr};
const EditKindData kTextEditData = {&kTextEditSpec};

// The order counts: the first id stands for the whole group in lookups and triggers the padding of
// the captions, and the last id triggers the final pass over labels and lock.
constexpr INT kTextPositionIds[TXTD_ITEM_COUNT] = {1603, 1604, 1605, 1606, 1607, 1608};
constexpr RadioGroupSpec kTextPositionGroup = {TXTD_ITEM_COUNT, kTextPositionIds};
// The row and column labels that follow the position group's state.
constexpr INT kTextPositionLabels[] = {TXTD_POSITION_LABEL_HEADER, TXTD_POSITION_LABEL_FOOTER,
                                       TXTD_POSITION_LABEL_LEFT, TXTD_POSITION_LABEL_RIGHT,
                                       TXTD_POSITION_LABEL_CENTRE};

// The six buttons differ only in their control id. They share the settings table and the group, so
// the binding index chooses whose position is shown, not which button is meant.
constexpr CtrlInfo PositionItem(INT nIndex) {
  return PG_TableItem(kTextPositionIds[nIndex], kTextPositions, PG_KIND_RADIO, &PG_TextItemPositionHandler,
                      &kTextPositionGroup);
}

// The first row has no control and exists only to receive the dialog's messages. The font record
// row has neither handler nor kind data and only ties setting 357 to its control id.
const CtrlInfo kTextItemsTable[] = {
    PG_UnboundItem(PG_NONE, PG_KIND_NONE, &PG_ItemFontDialogLifecycle, nullptr),
    PG_TableItem(TXTD_FONT_RECORD, kTextFont, PG_KIND_NONE, nullptr, nullptr),
    PG_TableItem(TXTD_LIST, kTextItems, PG_KIND_LIST, &PG_TextItemListHandler, &kTextListSpec),
    PG_TableItem(TXTD_EDIT, kTextItems, PG_KIND_EDIT, &PG_TextItemEditHandler, &kTextEditData),
    PositionItem(0), PositionItem(1), PositionItem(2), PositionItem(3), PositionItem(4), PositionItem(5),
    PG_TableItem(TXTD_COLOUR, kTextColour, PG_KIND_COMBO, &PG_LockedItemHandler, nullptr),
    PG_TableItem(TXTD_FACE, kTextFace, PG_KIND_COMBO, &PG_SecondFontComboHandler, nullptr),
    PG_TableItem(TXTD_SIZE, kTextSize, PG_KIND_COMBO, &PG_LockedItemHandler, nullptr),
    PG_TableItem(TXTD_BOLD, kTextBold, PG_KIND_CHECK, &PG_LockedItemHandler, nullptr),
    PG_TableItem(TXTD_ITALIC, kTextItalic, PG_KIND_CHECK, &PG_LockedItemHandler, nullptr),
    PG_UnboundItem(TXTD_FONT_BUTTON, PG_KIND_BUTTON, &PG_SecondFontButton, nullptr),
};

BOOL IsLockMessage(UINT uMessage, LPARAM lParam) {
  return PG_IsShowMessage(uMessage, lParam);
}

// The owner window the sheet was opened from: a dialog's sheet names the
// page that opened it, whose own sheet names the application's window.
HWND TextOwnerOf(HWND hWindow) {
  // Goes up at most two levels. Without sheet data the answer is null; an owner that has no sheet
  // data of its own is itself the answer.
  const SheetData* data = PG_GetDialogUserData(hWindow);
  HWND owner = data != nullptr ? data->hOwner : nullptr;
  const SheetData* ownerData = owner != nullptr ? PG_GetDialogUserData(owner) : nullptr;
  return ownerData != nullptr ? ownerData->hOwner : owner;
}

// Writes the resolved second font; its ids become part of the refresh
// when fRefresh is set.
BOOL TextApplySecondFont(ControlContext* pContext, BOOL fRefresh) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // Without the settings nothing is written and no id is queued.
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return FALSE;
  WORD* ids = nullptr;
  INT count = 0;
  const BOOL written = PG_ApplyFontSelection(pContext, &ids, &count, settings, printer, PG_FONT_SELECTION_SECOND);
  // The id array is freed here whether or not the write succeeded and whether or not a refresh was
  // wanted.
  if (ids != nullptr) {
    if (fRefresh && count > 0) {
      PG_AppendContextBuffer(pContext, ids, count);
      PG_SetContextResult(pContext, 1);
    }
    GlobalFree(ids);
  }
  return written;
}

// The display text of choice nEntry, cut at its last carriage return; an
// empty text for none. Null without memory.
LPWSTR TextChoiceShown(const ChoiceList* pList, INT nEntry) {
  // A negative index means no choice and is not looked up. The caller owns the returned text and
  // releases it with GlobalFree.
  LPCWSTR text = nEntry >= 0 ? CTL_GetChoiceText(pList, nEntry) : nullptr;
  return CTL_CutAtLastReturn(text != nullptr ? text : TEXT(""));
}

// A new "first\tsecond\tthird"; null without memory.
LPWSTR TextJoinRow(LPCWSTR pszFirst, LPCWSTR pszSecond, LPCWSTR pszThird) {
  // The 3 covers two tabs and the terminator: texts of 6, 2 and 4 characters need 15.
  const SIZE_T cch = static_cast<SIZE_T>(lstrlenW(pszFirst) + lstrlenW(pszSecond) + lstrlenW(pszThird)) + 3;
  auto* row = static_cast<LPWSTR>(GlobalAlloc(GPTR, cch * sizeof(WCHAR)));
  if (row == nullptr) return nullptr;
  wsprintfW(row, TEXT("%s\t%s\t%s"), pszFirst, pszSecond, pszThird);
  return row;
}

// The radio item of the window that carries the positions.
const CtrlInfo* TextPositionItem(HWND hWindow, INT nWindow) {
  // The first button's item is enough, because all six carry the same position settings: its
  // binding i is the position of text item i.
  return PG_FindItemByControlId(hWindow, nWindow, kTextPositionIds[0]);
}

}  // namespace

const WndInfo TXTD_WindowInfo = {kTextItemsTable,
                                 static_cast<WORD>(sizeof(kTextItemsTable) / sizeof(kTextItemsTable[0])),
                                 kTextHelpTopic,
                                 nullptr,
                                 nullptr,
                                 0};

INT_PTR PG_ItemFontDialogLifecycle(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo*,
                                   LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  if (window == nullptr || state == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) {
    // Runs before the first PSN_SETACTIVE, so a replaced face is already stored when the controls
    // are first shown.
    PG_CheckSecondFontName(pContext);
    return 0;
  }
  const UINT code = PG_NotifyCodeOf(uMessage, lParam);
  if (code == static_cast<UINT>(PSN_SETACTIVE)) {
    CTL_SetPreviewFonts(window, state, TXTD_BOLD, TXTD_ITALIC);
  } else if (code == static_cast<UINT>(PSN_KILLACTIVE) || code == static_cast<UINT>(PSN_APPLY) ||
             code == static_cast<UINT>(PSN_RESET)) {
    // Clearing each slot matters because OK sends PSN_KILLACTIVE and then PSN_APPLY: the second
    // pass finds null and deletes no handle twice.
    for (HFONT& font : state->ahPreviewFonts) {
      if (font != nullptr) DeleteObject(font);
      font = nullptr;
    }
  }
  return 0;
}

BOOL PG_CheckSecondFontName(ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The value is used as a text pointer below, so any other type ends the check here.
  if (DMAC_GetValue(TXTD_SET_FACE, settings, printer, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT)
    return FALSE;
  WCHAR face[kTextFaceChars + 1] = {};
  // A null value leaves the face empty, and a name longer than 64 characters is cut.
  if (value != 0) lstrcpynW(face, reinterpret_cast<LPCWSTR>(value), kTextFaceChars + 1);
  const CtrlInfo* combo = PG_FindItemByControlId(window, pContext->nWindow, TXTD_FACE);
  const ChoiceList* list = combo != nullptr ? PG_GetItemChoiceList(window, combo) : nullptr;
  const INT cchFace = lstrlenW(face);
  for (INT i = 0; i < CTL_GetChoiceCount(list); ++i) {
    LPCWSTR text = CTL_GetChoiceText(list, i);
    // Only the first cchFace characters are compared, so a stored "Arial" is satisfied by the
    // entry "Arial Narrow". The length test comes first to keep the comparison within the entry's
    // text. Case counts, as no ignore flag is given.
    if (text != nullptr && lstrlenW(text) >= cchFace &&
        CompareStringW(LOCALE_INVARIANT, 0, text, cchFace, face, cchFace) == CSTR_EQUAL)
      return TRUE;
  }
  // No entry matched. The font is written without queuing a refresh, since this runs while the
  // dialog is still being set up.
  return TextApplySecondFont(pContext, FALSE);
}

// Nothing is cached: each call works the answer out again. The order of the tests decides: on a
// document sheet whose owner is not of class 1, a user who can write the machine registry gets -1
// even when setting 5138 is 1. The registry is not tried for an owner of class 1.
INT PG_AdminLockState(ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(window);
  if (state == nullptr) return PG_LOCK_FREE;
  if ((state->nSheetKind & PG_SHEET_DOCUMENT_BIT) == 0) return PG_LOCK_OFF;
  // An owner of class 1 leaves the decision to the lock switch alone.
  if (UIDRV_ClassifyOwnerWindow(TextOwnerOf(window), state->pszPrinterName, state->nSheetKind) != 1 &&
      PG_CanWriteMachineRegistry())
    return PG_LOCK_FREE;
  DWORD lock = 0;
  if (!PG_ReadContextNumber(pContext, TXTD_SET_ADMIN_LOCK, &lock)) return PG_LOCK_FREE;
  // Only the value 1 locks; 0 or 2, for example, gives PG_LOCK_OFF.
  return lock == 1 ? PG_LOCK_ON : PG_LOCK_OFF;
}

// This can only disable a control, never enable it. Enabling is left to the generic behaviour,
// which the handlers here run first.
BOOL PG_ApplyAdminLock(ControlContext* pContext, HWND hControl) {
  switch (PG_AdminLockState(pContext)) {
    case PG_LOCK_ON:
      CTL_ApplyVisibility(hControl, PG_STATE_DISABLED);
      return TRUE;
    case PG_LOCK_OFF:
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR PG_LockedItemHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  // The chain must come first: it sets the control's state from its setting and would undo a lock
  // applied earlier.
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pItem != nullptr && IsLockMessage(uMessage, lParam))
    PG_ApplyAdminLock(pContext, GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId));
  return answer;
}

INT_PTR PG_TextItemListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  // A double click would step the item's switch, so it stops here under the lock. Other messages
  // still pass, which leaves the user free to select rows and look at the items. The lock state is
  // tested last, so it is worked out for double clicks only.
  if (uMessage == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK && PG_AdminLockState(pContext) == PG_LOCK_ON)
    return 0;
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT PG_FillTextItemList(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec*, INT) {
  HWND window = PG_GetContextWindow(pContext);
  HWND control = pItem != nullptr ? GetDlgItem(window, pItem->nControlId) : nullptr;
  if (control == nullptr) return 0;
  INT stops[2] = {TXTD_TAB_VALUE, TXTD_TAB_POSITION};
  if (!SendMessageW(control, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops))) return 0;
  const CtrlInfo* positions = TextPositionItem(window, pContext->nWindow);
  // This is an index into the item's settings, not a row number; the two drift apart once an item
  // is skipped.
  const INT current = PG_GetItemBindingIndex(window, pItem);
  INT rows = 0;
  INT currentRow = -1;
  for (INT i = 0; i < pItem->cSettings && i < TXTD_ITEM_COUNT; ++i) {
    const BindingEntry* entry = PG_GetBindingEntry(pContext, pItem, i);
    const ChoiceList* list = PG_GetItemChoiceListAt(window, pItem, i);
    if (entry == nullptr || list == nullptr) continue;
    WORD code = PG_STATE_NORMAL;
    PG_GetSettingState(window, entry->wSettingId, &code, nullptr);
    if (code == PG_STATE_DISABLED || code == PG_STATE_HIDDEN) continue;
    LPCWSTR title = CTL_GetChoiceTitle(list);
    LPWSTR value = TextChoiceShown(list, PG_GetBindingChoiceIndex(window, pItem, i));
    LPWSTR position = nullptr;
    if (kTextRowHasPosition[i] == 1 && positions != nullptr)
      position = TextChoiceShown(PG_GetItemChoiceListAt(window, positions, i),
                                 PG_GetBindingChoiceIndex(window, positions, i));
    else
      position = CTL_CutAtLastReturn(TEXT(""));
    LPWSTR row = value != nullptr && position != nullptr
                     ? TextJoinRow(title != nullptr ? title : TEXT(""), value, position)
                     : nullptr;
    // Both parts are freed before the row is tested, so the early return below leaks neither of
    // them.
    if (value != nullptr) GlobalFree(value);
    if (position != nullptr) GlobalFree(position);
    // A failure ends the fill at once; rows added before it stay in the list.
    if (row == nullptr) return 0;
    const LRESULT at = SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    GlobalFree(row);
    if (at == LB_ERR || at == LB_ERRSPACE) return 0;
    // Remembers the row the current item landed on. With item 1 disabled and item 3 current, the
    // rows hold items 0, 2 and 3, so currentRow becomes 2.
    if (i == current) currentRow = static_cast<INT>(at);
    ++rows;
  }
  // With no item to show, the list gets one explanatory line, and no row is selected.
  if (rows == 0) {
    WCHAR empty[kTextEmptyChars + 1] = {};
    LoadStringW(UTIL_ResourceModule(), PG_IDS_EMPTY_SETTINGS_LIST, empty, kTextEmptyChars + 1);
    const LRESULT at = SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(empty));
    return at == LB_ERR || at == LB_ERRSPACE ? 0 : 1;
  }
  // When the current item was skipped, currentRow is still -1, which clears the selection.
  // LB_SETCURSEL then answers LB_ERR although nothing failed, so its answer is not tested.
  SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(currentRow), 0);
  return 1;
}

INT_PTR PG_TextItemEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  const BOOL show = IsLockMessage(uMessage, lParam);
  // The edit box must move to the list's setting before the chain runs, or the chain would show
  // the item selected earlier.
  if (show && pItem != nullptr) PG_FollowItemSelection(window, pContext, pItem, pContext->nWindow, TXTD_LIST);
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (show && pItem != nullptr) PG_ApplyAdminLock(pContext, GetDlgItem(window, pItem->nControlId));
  return answer;
}

INT_PTR PG_TextItemPositionHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  if (window == nullptr || pItem == nullptr) return 0;
  // Done for the first button only, because the loop below pads all six captions. Running it for
  // each button would add the blanks again each time.
  if (uMessage == WM_INITDIALOG && pItem->nControlId == kTextPositionIds[0]) {
    // The blanks push each caption out of sight: the places show as bare buttons.
    for (INT id : kTextPositionIds) {
      HWND button = GetDlgItem(window, id);
      if (button == nullptr) continue;
      WCHAR text[TXTD_POSITION_BLANKS + 64] = {};
      for (INT i = 0; i < TXTD_POSITION_BLANKS; ++i) text[i] = TEXT(' ');
      // The caption is read in behind the 100 blanks. The 64 characters include the terminator, so
      // at most 63 of the caption are kept; "Left" becomes a text of 104 characters.
      GetWindowTextW(button, text + TXTD_POSITION_BLANKS, 64);
      SetWindowTextW(button, text);
    }
  }
  const BOOL show = IsLockMessage(uMessage, lParam);
  if (show) {
    const CtrlInfo* list = PG_FindItemByControlId(window, pContext->nWindow, TXTD_LIST);
    // With no list item or no current binding the index is negative, and the buttons keep the
    // binding they had.
    const INT n = list != nullptr ? PG_GetItemBindingIndex(window, list) : -1;
    // Has to precede the chain, which reads the position through this index: index 2 makes the
    // group show setting 353.
    if (n >= 0) PG_SetItemBindingIndex(window, pItem, n);
  }
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // Each button's generic behaviour sets the whole group's state, so the
  // group's last button has the final word on the labels and the lock.
  DWORD permission = 0;
  if (show && pItem->nControlId == kTextPositionIds[TXTD_ITEM_COUNT - 1] &&
      PG_GetContextPermission(pContext, &permission) && permission == 1) {
    WORD code = PG_STATE_NORMAL;
    CTL_UpdateItemState(window, pItem, &code);
    // Worked out once and used for both loops, so labels and buttons agree on the lock.
    const BOOL locked = PG_AdminLockState(pContext) == PG_LOCK_ON;
    for (INT id : kTextPositionLabels) {
      HWND control = GetDlgItem(window, id);
      if (control == nullptr) continue;
      // The labels have no row in the item table, so no handler of their own sets their state;
      // they copy the group's here, and the lock is laid over it.
      CTL_ApplyVisibility(control, code);
      if (locked) CTL_ApplyVisibility(control, PG_STATE_DISABLED);
    }
    // All six buttons are disabled again, not just the last, because its chain has just set the
    // state of the whole group.
    for (INT id : kTextPositionIds)
      if (locked) CTL_ApplyVisibility(GetDlgItem(window, id), PG_STATE_DISABLED);
  }
  return answer;
}

INT_PTR PG_SecondFontComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  // A refresh that does not name the face setting is dropped before the chain and the lock step,
  // so the combo stays as it is.
  if (uMessage == PG_MSG_REFRESH && !PG_ContextBufferHasId(pContext, TXTD_SET_FACE)) return 0;
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  INT result = 0;
  // A result of 1 after the chain means the command changed the setting. The rest of the font is
  // then written to match the new face, and its ids join the refresh so that the other font
  // controls follow.
  if (uMessage == WM_COMMAND && PG_GetContextResult(pContext, &result) && result == 1)
    TextApplySecondFont(pContext, TRUE);
  if (pItem != nullptr && IsLockMessage(uMessage, lParam))
    PG_ApplyAdminLock(pContext, GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId));
  return answer;
}

INT_PTR PG_SecondFontButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  const INT_PTR answer = PG_LockedItemHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The write comes after the chain and queues its ids for the refresh. Its success is not
  // reported: the answer stays that of the chain.
  if (uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) TextApplySecondFont(pContext, TRUE);
  return answer;
}
