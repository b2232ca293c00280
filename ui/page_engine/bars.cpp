// Scroll bars, trackbars and up-down controls.
#include "page_engine/bars.h"

#include <commctrl.h>

#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/unit_values.h"

namespace {

// The item's range and current value, both in shown form when fScaled.
struct BarValues {
  // Defaults of 0 stay in place for a part that PG_GetItemRange answers for without writing it.
  INT nMin = 0;
  INT nMax = 0;
  INT nValue = 0;
  // The id and type of the current binding, kept so that a caller can turn a shown number back
  // into the stored form without looking the binding up again.
  WORD wSettingId = 0;
  WORD wValueType = 0;
};

// Needs a current binding, a range and a number; when one is missing the answer is FALSE and
// pValues may be partly filled, so callers drop it.
BOOL ReadBarValues(const ControlContext* pContext, const CtrlInfo* pItem, BOOL fScaled, BarValues* pValues) {
  HWND window = PG_GetContextWindow(pContext);
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  if (entry == nullptr || !PG_GetItemRange(pContext, pItem, &pValues->nMin, &pValues->nMax) ||
      !PG_GetItemNumber(window, pItem, &pValues->nValue))
    return FALSE;
  pValues->wSettingId = entry->wSettingId;
  pValues->wValueType = entry->wValueType;
  // Mode 2 turns stored numbers into shown ones and mode 1, used when a position is written back,
  // does the reverse. Both ends and the value go through the same id and type, so they stay
  // comparable.
  if (fScaled) {
    CTL_ScaleItemNumber(2, entry->wSettingId, entry->wValueType, pValues->nMin, &pValues->nMin);
    CTL_ScaleItemNumber(2, entry->wSettingId, entry->wValueType, pValues->nMax, &pValues->nMax);
    CTL_ScaleItemNumber(2, entry->wSettingId, entry->wValueType, pValues->nValue, &pValues->nValue);
  }
  return TRUE;
}

// The minimum is tested last, so it wins when the range is inverted: Clamp(5, 10, 3) goes to 3 and
// then to 10.
INT Clamp(INT nValue, INT nMin, INT nMax) {
  if (nValue > nMax) nValue = nMax;
  if (nValue < nMin) nValue = nMin;
  return nValue;
}

// Applies the item's state; FALSE when the code leaves the position alone
// (disabled or hidden).
BOOL ApplyBarState(HWND hWindow, const CtrlInfo* pItem) {
  WORD code = 0;
  CTL_UpdateItemState(hWindow, pItem, &code);
  return code != PG_STATE_DISABLED && code != PG_STATE_HIDDEN;
}

// ---- scroll bar ------------------------------------------------------------------

// The shift that puts a negative minimum at position 0.
INT ScrollShift(INT nMin) {
  // A scroll message carries its position in an unsigned 16-bit word, which cannot hold a negative
  // number. With a minimum of -50 the shift is -50, so the value -20 sits at position 30; with a
  // minimum of 10 the shift is 0 and positions equal values.
  return nMin < 0 ? nMin : 0;
}

void SetScrollBarRange(const ControlContext* pContext, const CtrlInfo* pItem) {
  BarValues values;
  HWND control = GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId);
  if (control == nullptr || !ReadBarValues(pContext, pItem, FALSE, &values)) return;
  const INT shift = ScrollShift(values.nMin);
  // A range of -50 to 50 becomes 0 to 100. No redraw is asked for here, because the SetScrollPos
  // in ShowScrollBar repaints.
  SetScrollRange(control, SB_CTL, values.nMin - shift, values.nMax - shift, FALSE);
}

void ShowScrollBar(const ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  BarValues values;
  // The state is applied first, so a disabled or hidden bar still gets its look although its
  // position is then left alone.
  if (!ApplyBarState(window, pItem) || !ReadBarValues(pContext, pItem, FALSE, &values)) return;
  HWND control = GetDlgItem(window, pItem->nControlId);
  if (control != nullptr) SetScrollPos(control, SB_CTL, values.nValue - ScrollShift(values.nMin), TRUE);
}

// ---- trackbar --------------------------------------------------------------------

void SetTrackbarRange(const ControlContext* pContext, const CtrlInfo* pItem, const TrackbarSpec* pSpec) {
  BarValues values;
  HWND control = GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId);
  if (control == nullptr || !ReadBarValues(pContext, pItem, pSpec->fScaled != 0, &values)) return;
  // Both ends travel as 16-bit halves, minimum low and maximum high, so the shown range has to fit
  // in 16 bits. An up-down control takes its ends in the opposite order.
  SendMessageW(control, TBM_SETRANGE, TRUE, MAKELONG(values.nMin, values.nMax));
  SendMessageW(control, TBM_SETPAGESIZE, 0, pSpec->wPageSize);
  if (pSpec->wTickFrequency != 0) SendMessageW(control, TBM_SETTICFREQ, pSpec->wTickFrequency, 0);
}

void ShowTrackbar(const ControlContext* pContext, const CtrlInfo* pItem, const TrackbarSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  BarValues values;
  // Here the values are read before the state is applied, so an item without a readable number
  // keeps its present state as well as its position.
  if (!ReadBarValues(pContext, pItem, pSpec->fScaled != 0, &values) || !ApplyBarState(window, pItem)) return;
  HWND control = GetDlgItem(window, pItem->nControlId);
  if (control != nullptr) SendMessageW(control, TBM_SETPOS, TRUE, values.nValue);
}

// Writes where the thumb stands now. The position is asked from the control, since the line and
// end codes carry none in wParam.
INT OnTrackbarScroll(ControlContext* pContext, const CtrlInfo* pItem, const TrackbarSpec* pSpec, WPARAM wParam) {
  const WORD code = LOWORD(wParam);
  // Codes outside this list, such as TB_PAGEUP, answer 1 and write nothing.
  if (code != TB_LINEUP && code != TB_LINEDOWN && code != TB_THUMBTRACK && code != TB_ENDTRACK) return 1;
  HWND control = GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId);
  const BindingEntry* entry = PG_GetItemBinding(PG_GetContextWindow(pContext), pItem);
  if (control == nullptr || entry == nullptr) return 0;
  INT position = static_cast<INT>(SendMessageW(control, TBM_GETPOS, 0, 0));
  // The thumb stands at a shown number, so a scaled one goes back to the stored form before it is
  // written.
  if (pSpec->fScaled != 0) CTL_ScaleItemNumber(1, entry->wSettingId, entry->wValueType, position, &position);
  const INT answer = PG_WriteItemNumber(pContext, pItem, position);
  // On an answer of 2 the thumb is set again from the item's own number, so that it does not stay
  // where the user dragged it.
  if (answer == 2) ShowTrackbar(pContext, pItem, pSpec);
  return 0;
}

// ---- up-down control ---------------------------------------------------------------

BOOL IsScaled(LPCVOID pKindData) {
  // Missing kind data counts as unscaled.
  return pKindData != nullptr && *static_cast<const INT*>(pKindData) != 0;
}

void SetUpDownRange(const ControlContext* pContext, const CtrlInfo* pItem, BOOL fScaled) {
  BarValues values;
  HWND control = GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId);
  if (control == nullptr || !ReadBarValues(pContext, pItem, fScaled, &values)) return;
  // UDM_SETRANGE wants the maximum in the low word and the minimum in the high word. Swapping them
  // would reverse what the arrows do.
  SendMessageW(control, UDM_SETRANGE, 0, MAKELONG(values.nMax, values.nMin));
}

void ShowUpDown(const ControlContext* pContext, const CtrlInfo* pItem, BOOL fScaled) {
  HWND window = PG_GetContextWindow(pContext);
  BarValues values;
  HWND control = GetDlgItem(window, pItem->nControlId);
  if (control != nullptr && ReadBarValues(pContext, pItem, fScaled, &values))
    SendMessageW(control, UDM_SETPOS, 0, MAKELONG(values.nValue, 0));
  // The state is updated even when the control or its number could not be read, unlike for the
  // other two bar kinds.
  CTL_UpdateItemState(window, pItem, nullptr);
}

// Null, for a missing buddy or one without kind data, means to the caller that there are no units,
// no typed number and no commit check.
const EditSpec* BuddySpec(const CtrlInfo* pBuddy) {
  if (pBuddy == nullptr || pBuddy->pKindData == nullptr) return nullptr;
  return static_cast<const EditKindData*>(pBuddy->pKindData)->pSpec;
}

}  // namespace

// Works out the target value from the scroll code, clamps it and writes it. The thumb itself is
// not moved here; its position is set by ShowScrollBar.
INT CTL_OnScroll(ControlContext* pContext, const CtrlInfo* pItem, const ScrollSpec* pSpec, WPARAM wParam) {
  BarValues values;
  if (pSpec == nullptr || !ReadBarValues(pContext, pItem, FALSE, &values)) return 1;
  // With direction 0 up (or left) raises the value; otherwise the codes of
  // each pair swap their meaning.
  const BOOL upRaises = pSpec->nDirection == 0;
  const WORD code = LOWORD(wParam);
  INT value = values.nValue;
  switch (code) {
    case SB_TOP:
    case SB_BOTTOM: {
      // With direction 0, SB_TOP gives TRUE == TRUE and goes to the maximum. With direction 1,
      // SB_TOP gives TRUE == FALSE and goes to the minimum, while SB_BOTTOM gives FALSE == FALSE
      // and goes to the maximum.
      const BOOL toMaximum = (code == SB_TOP) == upRaises;
      // An inverted range yields its minimum, which agrees with Clamp.
      value = toMaximum ? (values.nMax < values.nMin ? values.nMin : values.nMax) : values.nMin;
      break;
    }
    case SB_LINEUP:
    case SB_LINEDOWN:
      value += (code == SB_LINEUP) == upRaises ? 1 : -1;
      break;
    case SB_PAGEUP:
    case SB_PAGEDOWN:
      value += (code == SB_PAGEUP) == upRaises ? pSpec->wPageStep : -static_cast<INT>(pSpec->wPageStep);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // Undoes the shift of SetScrollBarRange: thumb position 30 with a minimum of -50 is the
      // value -20.
      value = static_cast<INT>(HIWORD(wParam)) + ScrollShift(values.nMin);
      break;
    default:
      return 1;
  }
  // A step past an end is cut to that end here. The answer of the write is not passed on: a
  // handled code gives 0 either way.
  PG_WriteItemNumber(pContext, pItem, Clamp(value, values.nMin, values.nMax));
  return 0;
}

INT_PTR CTL_HandleScrollBar(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pItem == nullptr) return 0;
  if (uMessage == WM_HSCROLL || uMessage == WM_VSCROLL)
    return CTL_OnScroll(pContext, pItem, static_cast<const ScrollSpec*>(pKindData), wParam);
  if (!PG_IsShowMessage(uMessage, lParam)) return 0;
  // On activation the range has to come before the position, because SetScrollPos cuts a position
  // to the range the bar has at that moment.
  if (uMessage == WM_NOTIFY) SetScrollBarRange(pContext, pItem);
  ShowScrollBar(pContext, pItem);
  return 0;
}

INT_PTR CTL_HandleTrackbar(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  const auto* spec = static_cast<const TrackbarSpec*>(pKindData);
  // Without its spec a trackbar does nothing at all, whereas a scroll bar without one still shows
  // its value.
  if (pItem == nullptr || spec == nullptr) return 0;
  if (uMessage == WM_HSCROLL || uMessage == WM_VSCROLL) return OnTrackbarScroll(pContext, pItem, spec, wParam);
  if (!PG_IsShowMessage(uMessage, lParam)) return 0;
  if (uMessage == WM_NOTIFY) SetTrackbarRange(pContext, pItem, spec);
  ShowTrackbar(pContext, pItem, spec);
  return 0;
}

// The step is the distance from the current value to nPosition, added to the typed number when
// that is usable. Current 20, position 21 and typed 35 in a range of 1 to 99 give 36.
BOOL CTL_ComputeUpDownValue(ControlContext* pContext, const CtrlInfo* pItem, BOOL fScaled, BOOL fInch, INT nPosition,
                            BOOL fTypedGood, INT nTyped, INT* pnValue) {
  BarValues shown;
  BarValues stored;
  // The item is read twice: the shown form is compared with the control's position, the stored
  // form supplies the limits for the result.
  if (pnValue == nullptr || !ReadBarValues(pContext, pItem, fScaled, &shown) ||
      !ReadBarValues(pContext, pItem, FALSE, &stored))
    return FALSE;
  const INT current = shown.nValue;
  INT position = nPosition;
  if (position == current) {
    // The control could not move (it sits at an end of its range): a
    // different number typed in the buddy still steps, from that number.
    if (!fTypedGood || nTyped == current) return FALSE;
    // Moves the position one beyond the end to get a step. With a range of 1 to 99, current 99 and
    // typed 50, position 99 becomes 100 and the result is 51. Away from both ends the step stays 0
    // and the typed number itself is the result.
    if (current == shown.nMin) --position;
    if (current == shown.nMax) ++position;
  }
  // The reverse of how a number is shown: inches are converted first and the scaling is taken off
  // last.
  auto toStored = [&](INT n) {
    if (fInch) n = PG_InchToMm(n);
    if (fScaled) CTL_ScaleItemNumber(1, stored.wSettingId, stored.wValueType, n, &n);
    return n;
  };
  // toStored expects inches when fInch is set, so the fallback base has to be converted to inches
  // as well.
  INT base = fInch ? CTL_ToInchHundredths(current, stored.wSettingId) : current;
  if (fTypedGood) {
    const INT typedStored = toStored(nTyped);
    // A typed number outside the stored limits is ignored, and the step then starts from the
    // current value.
    if (typedStored >= stored.nMin && typedStored <= stored.nMax) base = nTyped;
  }
  // 64-bit: a typed number near the end of the 32-bit range must not wrap
  // before it is clamped.
  const int64_t stepped = static_cast<int64_t>(base) + (static_cast<int64_t>(position) - current);
  const INT next = stepped > INT32_MAX ? INT32_MAX : (stepped < INT32_MIN ? INT32_MIN : static_cast<INT>(stepped));
  *pnValue = Clamp(toStored(next), stored.nMin, stored.nMax);
  return TRUE;
}

// Reads the buddy's text, computes the step, lets the buddy's commit check judge it and writes it.
// If nothing is written, the control and its buddy are both shown again.
INT CTL_OnUpDownScroll(ControlContext* pContext, const CtrlInfo* pItem, BOOL fScaled, WPARAM wParam) {
  HWND window = PG_GetContextWindow(pContext);
  if (window == nullptr || pItem == nullptr) return 0;
  // The control tells the new position with SB_THUMBPOSITION and then ends
  // with SB_ENDSCROLL, whose high word is no position.
  if (LOWORD(wParam) != SB_THUMBPOSITION) return 0;
  const CtrlInfo* buddy = PG_FindSiblingItem(pContext, window, pItem, PG_KIND_EDIT);
  HWND buddyControl = buddy != nullptr ? GetDlgItem(window, buddy->nControlId) : nullptr;
  if (buddyControl != nullptr && (GetWindowLongW(buddyControl, GWL_STYLE) & ES_READONLY) != 0) return 0;
  const EditSpec* spec = BuddySpec(buddy);
  const SheetState* state = PG_GetSheetState(window);
  // Inches apply only when the buddy shows a unit and the sheet is set to inches; an up-down
  // control without such a buddy steps plain numbers.
  const BOOL inch = spec != nullptr && (spec->wFlags & PG_EDIT_UNITS) != 0 && state != nullptr &&
                    state->nUnitSystem == PG_UNITS_INCH;
  // While the step runs the buddy's focus loss neither commits nor shows a
  // range message: the step itself reads and writes its number.
  EditTextState* text = buddy != nullptr ? CTL_FindEditTextState(window, buddy->nControlId) : nullptr;
  // The former value is put back at the end instead of 0, so a step that runs inside another
  // message of the box does not clear that message's mark.
  const INT inMessage = text != nullptr ? text->fInMessage : 0;
  if (text != nullptr) text->fInMessage = 1;
  BOOL typedGood = FALSE;
  INT typed = 0;
  if (buddyControl != nullptr && spec != nullptr) {
    // SetFocus sends its focus messages before it returns, so fInMessage has to be set by now.
    SetFocus(buddyControl);
    // A length is read with the places of the unit the box shows it in.
    EditSpec shown = *spec;
    const BindingEntry* entry = PG_GetItemBinding(window, buddy);
    if ((shown.wFlags & PG_EDIT_UNITS) != 0 && entry != nullptr) {
      INT ignored = 0;
      // Called for its effect on the copied spec; the converted number is thrown away.
      CTL_ConvertEditUnits(window, 2, entry->wSettingId, entry->wValueType, 0, &ignored, &shown);
    }
    typedGood = CTL_ReadEditText(pContext, buddy, &typed, nullptr, &shown, TRUE) == PG_EDIT_TEXT_GOOD;
  }
  INT value = 0;
  INT written = 0;
  // The cast to SHORT keeps a negative position: a high word of 0xFFFF means -1, not 65535.
  const BOOL changes = CTL_ComputeUpDownValue(pContext, pItem, fScaled, inch, static_cast<SHORT>(HIWORD(wParam)),
                                              typedGood, typed, &value);
  // The check gets the address of the value, so what it leaves there is what is written. Any
  // answer but 1 stops the write.
  if (changes && (spec == nullptr || spec->pfnCommitCheck == nullptr ||
                  spec->pfnCommitCheck(pContext, WM_VSCROLL, buddy, spec, &value, 0) == 1))
    written = PG_WriteItemNumber(pContext, pItem, value) == 1 ? 1 : 0;
  // The control has already moved its own position by the time it sends the message, so without a
  // write it has to be set back to the item's number.
  if (written == 0) {
    ShowUpDown(pContext, pItem, fScaled);
    if (buddy != nullptr && spec != nullptr) CTL_ShowEditValue(pContext, buddy, spec);
  }
  if (text != nullptr) text->fInMessage = inMessage;
  return written;
}

INT_PTR CTL_HandleUpDown(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pItem == nullptr) return 0;
  const BOOL scaled = IsScaled(pKindData);
  if (uMessage == WM_VSCROLL) {
    CTL_OnUpDownScroll(pContext, pItem, scaled, wParam);
    return 0;
  }
  if (!PG_IsShowMessage(uMessage, lParam)) return 0;
  // As with the scroll bar, the range goes first: UDM_SETPOS cuts a position to the range in
  // force.
  if (uMessage == WM_NOTIFY) SetUpDownRange(pContext, pItem, scaled);
  ShowUpDown(pContext, pItem, scaled);
  return 0;
}
