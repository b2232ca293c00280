// Filling list and combo boxes: the choices of one setting, or a row per
// bound setting with its value.
#include <cstring>

#include "dm_client.h"
#include "item_values.h"
#include "page_engine/choice_access.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/list_box.h"
#include "utilities.h"

namespace {

// Both tables are filled by position and must follow the field order of ListMessages. A list box
// has no refill notification, so that field is 0 and only combo code may compare with it.
constexpr ListMessages kListBoxMessages = {
    LB_SELECTSTRING, LB_ADDSTRING,   LB_SETITEMDATA,    LB_GETITEMDATA, LB_GETTEXT, LB_GETTEXTLEN,
    LB_GETCURSEL,    LB_SETCURSEL,   LB_RESETCONTENT,   LB_DELETESTRING, LB_INSERTSTRING, LB_SETTABSTOPS,
    LBN_SELCHANGE,   0,              LBS_SORT,          LB_ERR,          LB_ERRSPACE};
// Combo boxes have no tab stop message; the 0 in its place is not sent, because FillSettingRows
// sets tab stops in list mode only.
constexpr ListMessages kComboMessages = {
    CB_SELECTSTRING, CB_ADDSTRING, CB_SETITEMDATA,   CB_GETITEMDATA,   CB_GETLBTEXT, CB_GETLBTEXTLEN,
    CB_GETCURSEL,    CB_SETCURSEL, CB_RESETCONTENT,  CB_DELETESTRING,  CB_INSERTSTRING, 0,
    CBN_SELENDOK,    CBN_CLOSEUP,  CBS_SORT,         CB_ERR,           CB_ERRSPACE};

// A conflicting setting's value text holds at most this many characters.
constexpr INT kConflictTextChars = 20;

// Tests both error codes, the general one and the one for lack of space, since adding a string can
// return either.
BOOL Failed(const ListMessages& m, LRESULT answer) {
  return answer == m.nErr || answer == m.nErrSpace;
}

// Only these two states hide an entry. Read-only and conflicting settings still get a row.
BOOL IsShownCode(WORD wCode) {
  return wCode != PG_STATE_DISABLED && wCode != PG_STATE_HIDDEN;
}

// A new text: first, a tab, second.
LPWSTR JoinRow(LPCWSTR pszTitle, LPCWSTR pszValue) {
  const SIZE_T cchTitle = static_cast<SIZE_T>(lstrlenW(pszTitle));
  const SIZE_T cchValue = static_cast<SIZE_T>(lstrlenW(pszValue));
  // The 2 extra characters are the tab and the terminator: "Tray" and "Auto" need 4 + 4 + 2 = 10.
  // GPTR clears the block, so the terminator is already there. The caller frees the row.
  auto* row = static_cast<LPWSTR>(GlobalAlloc(GPTR, (cchTitle + cchValue + 2) * sizeof(WCHAR)));
  if (row == nullptr) return nullptr;
  memcpy(row, pszTitle, cchTitle * sizeof(WCHAR));
  row[cchTitle] = TEXT('\t');
  memcpy(row + cchTitle + 1, pszValue, cchValue * sizeof(WCHAR));
  return row;
}

// The value text of the setting at binding j: string 5157 for a conflicting
// setting, the value of a free-value list, else the current choice's text.
LPWSTR RowValueText(ControlContext* pContext, const CtrlInfo* pItem, INT j, const ChoiceList* pList, WORD wCode) {
  HWND window = PG_GetContextWindow(pContext);
  // Tested first, so that a conflict hides the value whatever the kind of the list.
  if (wCode == PG_STATE_DISABLED_SHOWN) {
    auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, (kConflictTextChars + 1) * sizeof(WCHAR)));
    if (text != nullptr) LoadStringW(UTIL_ResourceModule(), PG_IDS_CONFLICTING_VALUE, text, kConflictTextChars + 1);
    return text;
  }
  if (CTL_GetChoiceKind(pList) == CHOICE_KIND_RANGE_SHORT) {
    const BindingEntry* entry = PG_GetBindingEntry(pContext, pItem, j);
    WCHAR number[64] = {};
    if (entry == nullptr) return nullptr;
    // A text setting's value already is a pointer to its characters and is passed as such; other
    // types are passed by the address of the value. If formatting fails the row shows an empty
    // value.
    if (CTL_FormatTypedValue(entry->wValueType, entry->wValueType == DMA_TYPE_TEXT
                                                    ? reinterpret_cast<LPCVOID>(entry->value)
                                                    : static_cast<LPCVOID>(&entry->value),
                             number, 64) == nullptr)
      number[0] = 0;
    return CTL_CutAtLastReturn(number);
  }
  // A value that matches no choice gives an empty text and not null, because null makes
  // FillSettingRows give up the whole fill.
  LPCWSTR choice = CTL_GetChoiceText(pList, PG_GetBindingChoiceIndex(window, pItem, j));
  return CTL_CutAtLastReturn(choice != nullptr ? choice : TEXT(""));
}

// Whether the row of the setting at binding j is built again by a
// row-by-row update.
BOOL RowChanged(ControlContext* pContext, const CtrlInfo* pItem, INT j, WORD wSettingId) {
  HWND window = PG_GetContextWindow(pContext);
  const INT current = PG_GetItemBindingIndex(window, pItem);
  // A row is rebuilt for one of three reasons: its setting is the current one, it is among the
  // settings affected by the item, or its id is in the context's buffer.
  if (j == current) return TRUE;
  const WORD* affected = nullptr;
  INT count = 0;
  if (PG_GetAffectedSettings(window, pItem, &affected, &count))
    for (INT i = 0; i < count; ++i)
      if (affected[i] == wSettingId) return TRUE;
  return PG_ContextBufferHasId(pContext, wSettingId);
}

// Walks the bindings in order while rows counts the rows they produce. Settings without a list or
// binding, or with a hidden state, produce none, so the row number and j can drift apart.
BOOL FillSettingRows(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode,
                     BOOL fEmptied, INT nTopRow) {
  const ListMessages& m = CTL_ListMessages(nMode);
  HWND window = PG_GetContextWindow(pContext);
  HWND control = GetDlgItem(window, pItem->nControlId);
  if (nMode == PG_LIST_MODE_LIST && (pSpec->wRowFlags & PG_ROW_VALUE) != 0) {
    INT stop = pSpec->wTabStop;
    SendMessageW(control, m.uTabStops, 1, reinterpret_cast<LPARAM>(&stop));
  }
  // Once the control has been emptied there are no rows left to replace, so the rows are added
  // like those of any other list.
  const BOOL byRow = (pSpec->wFlags & PG_LIST_ROW_UPDATE) != 0 && !fEmptied;
  const INT current = PG_GetItemBindingIndex(window, pItem);
  INT rows = 0;
  INT currentRow = -1;
  for (INT j = 0; j < pItem->cSettings; ++j) {
    const ChoiceList* list = PG_GetItemChoiceListAt(window, pItem, j);
    const BindingEntry* entry = PG_GetBindingEntry(pContext, pItem, j);
    if (list == nullptr || entry == nullptr) continue;
    WORD code = 0;
    PG_GetSettingState(window, entry->wSettingId, &code, nullptr);
    if (!IsShownCode(code)) continue;
    // With 4 bindings of which number 1 is hidden, current binding 3 is found at row 2.
    if (j == current) currentRow = rows;
    // The count is asked for again on each pass: a row that does not exist yet has to be built
    // even if its setting has not changed.
    const BOOL build = !byRow || RowChanged(pContext, pItem, j, entry->wSettingId) ||
                       rows >= static_cast<INT>(SendMessageW(control, nMode == PG_LIST_MODE_LIST ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    if (build) {
      LPWSTR value = RowValueText(pContext, pItem, j, list, code);
      LPCWSTR title = CTL_GetChoiceTitle(list);
      LPWSTR row = value != nullptr ? JoinRow(title != nullptr ? title : TEXT(""), value) : nullptr;
      if (value != nullptr) GlobalFree(value);
      if (row == nullptr) return FALSE;
      LRESULT at;
      if (byRow) {
        // The old row is deleted and the new one inserted at the same place, so the rows around it
        // stay where they are. At the end of the list the delete finds nothing and the insert
        // appends.
        SendMessageW(control, m.uDelete, static_cast<WPARAM>(rows), 0);
        at = SendMessageW(control, m.uInsert, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(row));
      } else {
        at = SendMessageW(control, m.uAdd, 0, reinterpret_cast<LPARAM>(row));
      }
      GlobalFree(row);
      if (Failed(m, at)) return FALSE;
      // The entry data goes to the position the control returned, which in a sorted control need
      // not equal rows. A free value has no choice to take a mark or colour from.
      if (CTL_GetChoiceKind(list) != CHOICE_KIND_RANGE_SHORT)
        CTL_SetEntryData(pContext, pItem, pSpec, nMode, static_cast<INT>(at), entry->wSettingId, list,
                         PG_GetBindingChoiceIndex(window, pItem, j));
    }
    // Rows left untouched are counted too, otherwise the following ones would be written to the
    // wrong positions.
    ++rows;
  }
  // With no setting to show, a single explanatory row is added and nothing is selected.
  if (rows == 0) {
    WCHAR empty[128] = {};
    LoadStringW(UTIL_ResourceModule(), PG_IDS_EMPTY_SETTINGS_LIST, empty, 128);
    if (Failed(m, SendMessageW(control, m.uAdd, 0, reinterpret_cast<LPARAM>(empty)))) return FALSE;
    return TRUE;
  }
  // The scroll position is restored before the selection is set. nTopRow is -1 for a combo, and a
  // currentRow of -1 clears the selection.
  if (nMode == PG_LIST_MODE_LIST && nTopRow >= 0) SendMessageW(control, LB_SETTOPINDEX, nTopRow, 0);
  SendMessageW(control, m.uSetCurSel, static_cast<WPARAM>(currentRow), 0);
  return TRUE;
}

BOOL FillChoiceEntries(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode,
                       BOOL fRefill) {
  const ListMessages& m = CTL_ListMessages(nMode);
  HWND window = PG_GetContextWindow(pContext);
  HWND control = GetDlgItem(window, pItem->nControlId);
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  const BindingEntry* binding = PG_GetItemBinding(window, pItem);
  if (list == nullptr || binding == nullptr) return FALSE;
  const BOOL editable = nMode == PG_LIST_MODE_COMBO && pSpec != nullptr && (pSpec->wFlags & PG_LIST_EDITABLE) != 0;
  const INT current = PG_GetCurrentChoiceIndex(window, pItem);
  // A value that is none of the choices leaves a plain control without entries after a reset, and
  // that counts as filled. An editable combo goes on, as its value may have been typed.
  if (current < 0 && !editable) return TRUE;
  WORD itemCode = 0;
  PG_GetItemState(window, pItem, &itemCode, nullptr);
  // The control's position counts shown choices only: with choices 0 to 3, choice 1 hidden and 3
  // current, position ends as 2.
  INT position = -1;
  INT listed = 0;
  LPWSTR currentText = nullptr;
  for (INT i = 0; i < CTL_GetChoiceCount(list); ++i) {
    LPCWSTR text = CTL_GetChoiceText(list, i);
    if (text == nullptr) continue;
    WORD code = 0;
    PG_GetChoiceState(window, binding->wSettingId, i, &code, nullptr);
    if (!IsShownCode(code)) continue;
    LPWSTR shown = CTL_CutAtLastReturn(text);
    if (shown == nullptr) return FALSE;
    // Without a refill nothing is added, but the walk still runs to find the position to select.
    if (fRefill) {
      const LRESULT at = SendMessageW(control, m.uAdd, 0, reinterpret_cast<LPARAM>(shown));
      if (Failed(m, at)) {
        GlobalFree(shown);
        if (currentText != nullptr) GlobalFree(currentText);
        return FALSE;
      }
      if (IsShownCode(itemCode))
        CTL_SetEntryData(pContext, pItem, pSpec, nMode, static_cast<INT>(at), binding->wSettingId, list, i);
    }
    if (i == current) {
      // The current choice's copy is kept past the loop for the selection by text below and freed
      // after it; the other copies are freed at once.
      position = listed;
      currentText = shown;
    } else {
      GlobalFree(shown);
    }
    ++listed;
  }
  // A list box whose item is disabled or hidden shows its entries with none selected. A combo
  // keeps showing its current entry.
  if (nMode == PG_LIST_MODE_LIST && !IsShownCode(itemCode)) {
    SendMessageW(control, m.uSetCurSel, static_cast<WPARAM>(-1), 0);
  } else if (position >= 0) {
    // A sorted control orders its entries itself, so the counted position would point at the wrong
    // one; the entry is selected by its text instead.
    if ((GetWindowLongW(control, GWL_STYLE) & static_cast<LONG>(m.dwSortStyle)) != 0)
      SendMessageW(control, m.uSelectString, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(currentText));
    else
      SendMessageW(control, m.uSetCurSel, static_cast<WPARAM>(position), 0);
  }
  if (currentText != nullptr) GlobalFree(currentText);
  return TRUE;
}

}  // namespace

const ListMessages& CTL_ListMessages(INT nMode) {
  return nMode == PG_LIST_MODE_COMBO ? kComboMessages : kListBoxMessages;
}

LPWSTR CTL_CutAtLastReturn(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  INT cch = lstrlenW(pszText);
  // The search runs from the end, so only the last part is dropped: "A", return, "B", return, "C"
  // gives "A", return, "B". A text without a return is copied whole.
  for (INT i = cch - 1; i >= 0; --i)
    if (pszText[i] == TEXT('\r')) {
      cch = i;
      break;
    }
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(cch) + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return nullptr;
  memcpy(copy, pszText, static_cast<SIZE_T>(cch) * sizeof(WCHAR));
  return copy;
}

LPWSTR CTL_ReadListText(HWND hControl, INT nMode, INT nRow) {
  const ListMessages& m = CTL_ListMessages(nMode);
  const LRESULT cch = SendMessageW(hControl, m.uGetTextLen, static_cast<WPARAM>(nRow), 0);
  // The control answers a negative length for a row it does not have. Together with the test of
  // nRow this lets callers pass the -1 of an empty selection straight in.
  if (nRow < 0 || cch < 0) return nullptr;
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(cch) + 1) * sizeof(WCHAR)));
  if (text == nullptr) return nullptr;
  if (Failed(m, SendMessageW(hControl, m.uGetText, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(text)))) {
    GlobalFree(text);
    return nullptr;
  }
  return text;
}

COLORREF CTL_GetEntryColor(LPVOID pSettings, LPVOID pPrinterSettings, WORD wSettingId, ULONG_PTR value) {
  constexpr WORD kSwatchSetting = 300;
  constexpr ULONG_PTR kCustomSwatch = 8;
  constexpr WORD kCustomColor = 1855;
  // Every other setting holds the colour as its value, so the value is simply narrowed to a
  // COLORREF.
  if (wSettingId != kSwatchSetting) return static_cast<COLORREF>(value);
  if (value == kCustomSwatch) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR custom = 0;
    // If the custom colour can't be read the sample is black (0), and so is a swatch for which
    // CTL_GetSwatchColor sets no colour.
    if (DMAC_GetValue(kCustomColor, pSettings, pPrinterSettings, &type, &size, &custom) != DMA_OK) return 0;
    return static_cast<COLORREF>(ITEM_ValueAsInt(&custom, type));
  }
  COLORREF color = 0;
  CTL_GetSwatchColor(static_cast<DWORD>(value), &color, -1);
  return color;
}

// Chooses one meaning for the item data from the flags, with state marks before on/off icons
// before colours. CTL_DrawOwnerItem tests the flags in that order too and trusts the stored value
// to match.
BOOL CTL_SetEntryData(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode,
                      INT nPosition, WORD wSettingId, const ChoiceList* pList, INT nEntry) {
  if (pSpec == nullptr) return TRUE;
  HWND window = PG_GetContextWindow(pContext);
  HWND control = GetDlgItem(window, pItem->nControlId);
  const ChoiceEntry* entry = CTL_GetChoice(pList, nEntry);
  ULONG_PTR data = 0;
  BOOL set = FALSE;
  if ((pSpec->wFlags & PG_LIST_STATE_ICONS) != 0) {
    WORD code = 0;
    PG_GetChoiceState(window, wSettingId, nEntry, &code, nullptr);
    INT icon = 0;
    if (code == 2 || (code >= 10 && code <= 13)) icon = PG_ICON_STATE_WARN;
    if (code == 3 || code == 5) icon = PG_ICON_STATE_STOP;
    if (icon != 0) {
      // The handle comes from the window's shared icons, so CTL_LoadListIcons must have run
      // before. An icon not found there is stored as 0, for which no mark is drawn.
      data = reinterpret_cast<ULONG_PTR>(PG_FindControlData(PG_LIST_ICON_LIST, window, icon, nullptr));
      set = TRUE;
    } else if ((pSpec->wFlags & PG_LIST_COLORS) != 0) {
      set = TRUE;
    }
  } else if ((pSpec->wFlags & PG_LIST_ON_OFF) != 0 && entry != nullptr) {
    const INT icon = entry->value != 0 ? PG_ICON_ON : PG_ICON_OFF;
    data = reinterpret_cast<ULONG_PTR>(PG_FindControlData(PG_LIST_ICON_LIST, window, icon, nullptr));
    set = TRUE;
  } else if ((pSpec->wFlags & PG_LIST_COLORS) != 0 && entry != nullptr) {
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    PG_GetContextSettings(pContext, &settings, &printer);
    data = CTL_GetEntryColor(settings, printer, wSettingId, entry->value);
    set = TRUE;
  }
  // When nothing applies to the entry no message is sent, and that counts as success.
  if (!set) return TRUE;
  const ListMessages& m = CTL_ListMessages(nMode);
  return SendMessageW(control, m.uSetData, static_cast<WPARAM>(nPosition), static_cast<LPARAM>(data)) != m.nErr;
}

BOOL CTL_FillList(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode, BOOL fRefill,
                  BOOL fEmpty) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr || window == nullptr) return FALSE;
  HWND control = GetDlgItem(window, pItem->nControlId);
  if (control == nullptr) return FALSE;
  const ListMessages& m = CTL_ListMessages(nMode);
  const BOOL settingsList = pSpec != nullptr && pSpec->wLayout == PG_LIST_SETTINGS;
  // State marks and setting values are stored in the entries themselves, so merely selecting again
  // would leave old ones on display.
  if (settingsList || (pSpec != nullptr && (pSpec->wFlags & PG_LIST_STATE_ICONS) != 0)) fRefill = TRUE;
  // Drawing is off until the end of the function so that the rebuild does not flicker. No path may
  // return before it is switched on again.
  SendMessageW(control, WM_SETREDRAW, FALSE, 0);
  INT top = -1;
  BOOL emptied = FALSE;
  if (fRefill) {
    // The top row has to be read before the reset, which scrolls the list back to its start. Only
    // FillSettingRows uses it.
    if (nMode == PG_LIST_MODE_LIST) top = static_cast<INT>(SendMessageW(control, LB_GETTOPINDEX, 0, 0));
    // A list updated row by row keeps its rows here unless fEmpty asks otherwise; emptied tells
    // FillSettingRows which of the two happened.
    if (pSpec == nullptr || (pSpec->wFlags & PG_LIST_ROW_UPDATE) == 0 || fEmpty) {
      SendMessageW(control, m.uReset, 0, 0);
      emptied = TRUE;
    }
  }
  BOOL filled = TRUE;
  if (pSpec != nullptr && (pSpec->wFlags & PG_LIST_OWN_FILL) != 0 && pSpec->pfnFill != nullptr) {
    // An own fill routine takes precedence over both layouts. On a refill the control has usually
    // been reset already, so the routine only has to add.
    filled = pSpec->pfnFill(pContext, pItem, pSpec, nMode) != 0;
  } else if (settingsList) {
    filled = FillSettingRows(pContext, pItem, pSpec, nMode, emptied, top);
  } else if (PG_GetItemChoiceList(window, pItem) == nullptr) {
    EnableWindow(control, FALSE);
    filled = FALSE;
  } else {
    DWORD permission = 0;
    // The item's state is updated before the fill, because FillChoiceEntries reads it to decide on
    // entry data and selection.
    if (PG_GetContextPermission(pContext, &permission) && permission != 0)
      CTL_UpdateItemState(window, pItem, nullptr);
    filled = FillChoiceEntries(pContext, pItem, pSpec, nMode, fRefill);
  }
  // This comes after the fill because selecting an entry also puts that entry's text into the
  // combo's edit field, which would replace a typed value.
  if (filled && nMode == PG_LIST_MODE_COMBO && pSpec != nullptr && (pSpec->wFlags & PG_LIST_EDITABLE) != 0 &&
      pSpec->pEditSpec != nullptr)
    CTL_ShowEditValue(pContext, pItem, pSpec->pEditSpec);
  SendMessageW(control, WM_SETREDRAW, TRUE, 0);
  // Changes made while drawing was off are not painted by themselves, so the whole control is
  // invalidated.
  InvalidateRect(control, nullptr, TRUE);
  return filled;
}
