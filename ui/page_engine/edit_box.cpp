// The edit box item (kind 4): a setting shown as text and what the user
// typed read, checked and written back through the gate of a change. Texts
// may be stored scrambled; numbers may have decimal places, pass the
// setting's scale, or be lengths shown in millimetres or inches.
#include "page_engine/edit_box.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "item_values.h"
#include "page_engine/decimal_parse.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/setting_rules.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_engine/unit_values.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

constexpr INT kCaptionString = 265;
constexpr INT kFileNameControl = 1539;
constexpr UINT kFileNameMessage = 9371;
constexpr INT kFileNameChars = 259;
constexpr INT kFileNameMost = 8;
constexpr WORD kSettingNeedsOne = 5147;
constexpr INT kDefaultMaxChars = 256;
constexpr UINT kNumberSingleRanges[] = {9219, 0};
constexpr UINT kNumberDoubleRanges[] = {9233, 0};

// Range messages by their arguments after the title.
constexpr INT kMessageLengths = 425;   // min, max, max, max / 2
constexpr INT kMessageNumber = 445;    // min, max
constexpr INT kMessageText = 447;      // min, max
constexpr INT kMessageDigits = 743;    // min, max
constexpr INT kMessageMost = 737;      // max
constexpr INT kMessagePlain = 738;     // min (1 for setting 5147), max

// The edit whose value is being set: its own EN_CHANGE is no typing.
HWND g_hShowing = nullptr;
// The live commit of a text runs a commit that may show a message and move
// the focus; it must not start itself again meanwhile.
BOOL g_fLiveCommit = FALSE;

BOOL IsNumeric(const EditSpec* pSpec) { return (pSpec->wFlags & PG_EDIT_NUMERIC) != 0; }

INT MaxChars(const EditSpec* pSpec) { return pSpec->nMaxChars > 0 ? pSpec->nMaxChars : kDefaultMaxChars; }

INT Decimals(const EditSpec* pSpec) { return pSpec->pFormat != nullptr ? pSpec->pFormat->wDecimals : 0; }

const EditSpec* SpecOf(LPCVOID pKindData) {
  return pKindData != nullptr ? static_cast<const EditKindData*>(pKindData)->pSpec : nullptr;
}

LPWSTR CopyText(LPCWSTR pszText) {
  if (pszText == nullptr) pszText = TEXT("");
  const SIZE_T bytes = (static_cast<SIZE_T>(lstrlenW(pszText)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, bytes));
  if (copy != nullptr) std::memcpy(copy, pszText, bytes);
  return copy;
}

void FreeText(LPWSTR* ppszText) {
  if (*ppszText != nullptr) GlobalFree(*ppszText);
  *ppszText = nullptr;
}

// The form a text is stored in: scrambled under PG_EDIT_SCRAMBLED (an empty
// text stays empty), else a copy. The block is as large as the text made.
LPWSTR StoredForm(LPCWSTR pszText, const EditSpec* pSpec) {
  if ((pSpec->wFlags & PG_EDIT_SCRAMBLED) == 0 || pszText == nullptr || *pszText == 0) return CopyText(pszText);
  LPWSTR scrambled = nullptr;
  if (!CODEC_TransformText(CODEC_TRANSFORM_ENCODE, pszText, &scrambled)) return nullptr;
  return scrambled;
}

// The box's text, at most cchMost characters, as a new text.
LPWSTR ReadBox(HWND hWindow, INT nControlId, INT cchMost) {
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(cchMost) + 1) * sizeof(WCHAR)));
  if (text != nullptr) GetDlgItemTextW(hWindow, nControlId, text, cchMost + 1);
  return text;
}

// Sets the box's text without taking it for typing; a box that shows the
// text already is left as it is, caret and all.
void SetBoxText(HWND hWindow, INT nControlId, LPCWSTR pszText) {
  const INT length = lstrlenW(pszText);
  LPWSTR current = ReadBox(hWindow, nControlId, length + 1);
  const BOOL same = current != nullptr && lstrcmpW(current, pszText) == 0;
  if (current != nullptr) GlobalFree(current);
  if (same) return;
  HWND previous = g_hShowing;
  g_hShowing = GetDlgItem(hWindow, nControlId);
  SetDlgItemTextW(hWindow, nControlId, pszText);
  g_hShowing = previous;
}

// Gives the box the focus back; a refusal on the box's focus loss happens
// while the focus moves elsewhere, so the dialog also sets it once that move
// is over.
void FocusBox(HWND hWindow, INT nControlId) {
  HWND box = GetDlgItem(hWindow, nControlId);
  if (box == nullptr) return;
  SetFocus(box);
  CTL_FocusAfterMove(hWindow, nControlId);
}

// A value read from the settings as the number a box works with: types 2, 3
// and 8 as their width says, 32-bit types as stored. A 16-bit unsigned
// setting of a box that shows signs holds a signed number.
INT NumberOf(const BindingEntry* pEntry, const EditSpec* pSpec) {
  const INT value = ITEM_ValueAsInt(&pEntry->value, pEntry->wValueType);
  if (pEntry->wValueType == DMA_TYPE_WORD && (pSpec->wFlags & PG_EDIT_SIGNED) != 0)
    return static_cast<SHORT>(value & 0xFFFF);
  return value;
}

// Whether a number fits the setting's type (a signed box's 16-bit unsigned
// setting takes negative numbers as their 16-bit form).
BOOL FitsType(WORD wType, INT nValue, const EditSpec* pSpec) {
  switch (wType) {
    case DMA_TYPE_SHORT:
      return nValue >= -32768 && nValue <= 32767;
    case DMA_TYPE_WORD:
      return nValue >= ((pSpec->wFlags & PG_EDIT_SIGNED) != 0 ? -32768 : 0) && nValue <= 65535;
    case DMA_TYPE_BYTE:
      return nValue >= 0 && nValue <= 255;
    case DMA_TYPE_DWORD:
      return nValue >= 0;
    default:
      return TRUE;
  }
}

// How a length converts: its whole 32-bit value or its low 16 bits.
enum class LengthKind { kNone, kShift, kWhole, kLow };

LengthKind LengthKindOf(WORD wSettingId) {
  if (wSettingId == 268 || wSettingId == 269 || wSettingId == 324) return LengthKind::kShift;
  if (wSettingId == 460 || wSettingId == 461) return LengthKind::kWhole;
  if ((wSettingId >= 1825 && wSettingId <= 1828) || wSettingId == 1863 || wSettingId == 1864)
    return LengthKind::kLow;
  return LengthKind::kNone;
}

INT ConvertLength(INT nDirection, WORD wSettingId, INT nValue) {
  return nDirection == 1 ? PG_InchToMm(nValue) : CTL_ToInchHundredths(nValue, wSettingId);
}

// The low 16 bits converted as a signed number, the high 16 bits kept.
INT ConvertLow16(INT nDirection, WORD wSettingId, INT nValue) {
  const INT low = ConvertLength(nDirection, wSettingId, static_cast<SHORT>(nValue & 0xFFFF));
  const DWORD high = static_cast<DWORD>(nValue) & 0xFFFF0000u;
  return static_cast<INT>(high | (static_cast<DWORD>(low) & 0xFFFFu));
}

// The EditSpec the messages work with: the static one, with the decimal places
// and the decimal flag of a length set for the sheet's unit system.
EditSpec WorkingSpec(HWND hWindow, const CtrlInfo* pItem, const EditSpec* pSpec) {
  EditSpec work = *pSpec;
  if (IsNumeric(pSpec) && (pSpec->wFlags & PG_EDIT_UNITS) != 0) {
    const BindingEntry* entry = PG_GetItemBinding(hWindow, pItem);
    INT ignored = 0;
    if (entry != nullptr) CTL_ConvertEditUnits(hWindow, 2, entry->wSettingId, entry->wValueType, 0, &ignored, &work);
  }
  return work;
}

// A number in its shown form: scaled, then converted to the unit shown.
// FALSE when the last conversion asked for does not apply.
BOOL ToShown(HWND hWindow, const BindingEntry* pEntry, EditSpec* pSpec, INT nValue, INT* pnOut) {
  *pnOut = nValue;
  if (pSpec->pFormat == nullptr) return TRUE;
  BOOL converted = TRUE;
  if (pSpec->pFormat->fScaled != 0) converted = CTL_ScaleItemNumber(2, pEntry->wSettingId, pEntry->wValueType, *pnOut, pnOut);
  if ((pSpec->wFlags & PG_EDIT_UNITS) != 0)
    converted = CTL_ConvertEditUnits(hWindow, 2, pEntry->wSettingId, pEntry->wValueType, *pnOut, pnOut, pSpec);
  return converted;
}

// The reverse: converted to the stored unit, then scaled.
void ToStored(HWND hWindow, const BindingEntry* pEntry, EditSpec* pSpec, INT nValue, INT* pnOut) {
  *pnOut = nValue;
  if (pSpec->pFormat == nullptr) return;
  if ((pSpec->wFlags & PG_EDIT_UNITS) != 0)
    CTL_ConvertEditUnits(hWindow, 1, pEntry->wSettingId, pEntry->wValueType, *pnOut, pnOut, pSpec);
  if (pSpec->pFormat->fScaled != 0) CTL_ScaleItemNumber(1, pEntry->wSettingId, pEntry->wValueType, *pnOut, pnOut);
}

// The text of a number in the box's format.
BOOL FormatNumber(const BindingEntry* pEntry, const EditSpec* pSpec, INT nValue, LPWSTR* ppszText) {
  const BOOL signedNumber = (pSpec->wFlags & PG_EDIT_SIGNED) != 0;
  if ((pSpec->wFlags & PG_EDIT_DECIMALS) != 0)
    return CTL_FormatDecimal(ppszText, Decimals(pSpec), signedNumber, pSpec->wFlags, nValue);
  // A number already read as signed is shown as one.
  WORD type = pEntry->wValueType;
  if (type == DMA_TYPE_WORD && nValue < 0) type = DMA_TYPE_SHORT;
  ULONG_PTR word = 0;
  ITEM_LoadValueWord(type, &word, &nValue);
  return CTL_FormatNumberText(ppszText, 0, signedNumber, type, &word);
}

// Whether a number box still shows the setting's value as it was shown: a
// length shown in inches does not convert back to the tenths of a
// millimetre it came from, so only a changed text is written.
BOOL ShowsCurrentValue(HWND hWindow, const CtrlInfo* pItem, const EditSpec* pSpec) {
  const BindingEntry* entry = PG_GetItemBinding(hWindow, pItem);
  if (entry == nullptr) return FALSE;
  EditSpec work = *pSpec;
  INT shown = 0;
  LPWSTR expected = nullptr;
  if (!ToShown(hWindow, entry, &work, NumberOf(entry, &work), &shown) || !FormatNumber(entry, &work, shown, &expected))
    return FALSE;
  LPWSTR typed = ReadBox(hWindow, pItem->nControlId, MaxChars(pSpec));
  const BOOL same = typed != nullptr && lstrcmpW(typed, expected) == 0;
  if (typed != nullptr) GlobalFree(typed);
  GlobalFree(expected);
  return same;
}

// What one read of the box gave, beyond the value.
struct ReadOutcome {
  INT nAnswer;
  ULONG_PTR value;
  BOOL fUnparsed;   // a number that could not be read: the range maximum plus one
  BOOL fRefuseHere; // a number the setting's type cannot hold
};

ReadOutcome ReadValue(ControlContext* pContext, const CtrlInfo* pItem, EditSpec* pSpec, BOOL fCheck);

// The range message, the value shown again, the focus back: a refusal of
// the box's own.
INT RefuseHere(ControlContext* pContext, const CtrlInfo* pItem, EditSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  CTL_ShowEditRangeMessage(window, pContext, pItem, pItem->nControlId, pSpec);
  CTL_ShowEditValue(pContext, pItem, pSpec);
  FocusBox(window, pItem->nControlId);
  return PG_EDIT_REFUSED;
}

void DropPending(EditTextState* pState) {
  if (pState == nullptr) return;
  FreeText(&pState->pszPendingStored);
  FreeText(&pState->pszPendingShown);
}

// The engine took the pending texts (or they are what the setting holds):
// they become the committed ones.
void TakePending(EditTextState* pState) {
  if (pState == nullptr || pState->pszPendingStored == nullptr) return;
  FreeText(&pState->pszStored);
  FreeText(&pState->pszShown);
  pState->pszStored = pState->pszPendingStored;
  pState->pszShown = pState->pszPendingShown;
  pState->pszPendingStored = nullptr;
  pState->pszPendingShown = nullptr;
}

// A text is written while it is typed: a text that breaks the rules when
// the box is left is taken back to the one committed last.
void RestoreCommitted(ControlContext* pContext, const CtrlInfo* pItem, const EditTextState* pState) {
  HWND window = PG_GetContextWindow(pContext);
  BindingEntry* entry = PG_GetItemBinding(window, pItem);
  if (entry == nullptr || pState == nullptr || pState->pszStored == nullptr) return;
  WORD* changed = nullptr;
  if (PG_ApplyChoiceValue(pContext, pItem, entry, entry->wValueType, reinterpret_cast<ULONG_PTR>(pState->pszStored),
                          &changed) == 1) {
    PG_SetContextOutput(pContext, 1, changed, pItem);
    PG_LoadItemBindingValues(pContext, pItem);
  } else if (changed != nullptr) {
    GlobalFree(changed);
  }
}

// A refused text: the one committed last is stored and shown again, and
// the box's shown text follows.
void TakeBackText(ControlContext* pContext, const CtrlInfo* pItem, EditSpec* pSpec, EditTextState* pState) {
  HWND window = PG_GetContextWindow(pContext);
  RestoreCommitted(pContext, pItem, pState);
  CTL_ShowEditValue(pContext, pItem, pSpec);
  if (pState == nullptr) return;
  if (LPWSTR shown = ReadBox(window, pItem->nControlId, MaxChars(pSpec)); shown != nullptr) {
    FreeText(&pState->pszShown);
    pState->pszShown = shown;
  }
}

INT CommitWithSpec(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, EditSpec* pSpec, BOOL fCheck) {
  HWND window = PG_GetContextWindow(pContext);
  if (IsNumeric(pSpec) && IsWindowEnabled(GetDlgItem(window, pItem->nControlId)) &&
      ShowsCurrentValue(window, pItem, pSpec))
    return PG_EDIT_UNCHANGED;
  const ReadOutcome read = ReadValue(pContext, pItem, pSpec, fCheck);
  EditTextState* state = CTL_FindEditTextState(window, pItem->nControlId);
  BindingEntry* entry = PG_GetItemBinding(window, pItem);
  if (read.nAnswer != PG_EDIT_READ || entry == nullptr) {
    DropPending(state);
    return read.nAnswer != PG_EDIT_READ ? read.nAnswer : PG_EDIT_FAILED;
  }
  if (read.fRefuseHere) return RefuseHere(pContext, pItem, pSpec);
  if (read.fUnparsed) {
    // Only the engine's range message may speak for a number that could not
    // be read, and only for a value it finds out of range; anything else the
    // box refuses itself, so that nothing is written.
    INT minimum = 0;
    INT maximum = 0;
    const INT value = static_cast<INT>(read.value);
    const BOOL ranged = PG_GetItemRange(pContext, pItem, &minimum, &maximum);
    const BOOL engineSpeaks = (PG_GetSettingRuleFlags(entry->wSettingId, TRUE) & PG_RULE_EDIT_RANGE) != 0 &&
                              ranged && (value < minimum || value > maximum);
    if (!engineSpeaks) return RefuseHere(pContext, pItem, pSpec);
  }
  ULONG_PTR word = read.value;
  if (IsNumeric(pSpec)) {
    const INT number = static_cast<INT>(read.value);
    word = 0;
    ITEM_LoadValueWord(entry->wValueType, &word, &number);
  } else if (ITEM_CompareValues(DMA_TYPE_TEXT, &word, &entry->value) == 0) {
    // Written while it was typed: what the box shows is what is stored.
    TakePending(state);
    return PG_EDIT_UNCHANGED;
  }
  if (pSpec->pfnCommitCheck != nullptr) {
    ULONG_PTR proposed = word;
    const INT check = pSpec->pfnCommitCheck(pContext, uMessage, pItem, pSpec, &proposed, 0);
    if (check != 1) {
      DropPending(state);
      return check;
    }
    word = proposed;  // the check may correct the value it lets through
  }
  WORD* changed = nullptr;
  const INT applied = PG_ApplyChoiceValue(pContext, pItem, entry, entry->wValueType, word, &changed);
  if (applied == 1 || applied == 3) TakePending(state);
  DropPending(state);
  if (applied == 1) {
    PG_SetContextOutput(pContext, 1, changed, pItem);
    if (!IsNumeric(pSpec)) PG_LoadItemBindingValues(pContext, pItem);
    return PG_EDIT_CHANGED;
  }
  if (changed != nullptr) GlobalFree(changed);
  if (applied == 2 || applied == 3) {
    CTL_ShowEditValue(pContext, pItem, pSpec);
    if (applied == 2) FocusBox(window, pItem->nControlId);
    return applied == 2 ? PG_EDIT_REFUSED : PG_EDIT_UNCHANGED;
  }
  return PG_EDIT_FAILED;
}

ReadOutcome ReadValue(ControlContext* pContext, const CtrlInfo* pItem, EditSpec* pSpec, BOOL fCheck) {
  ReadOutcome outcome{PG_EDIT_FAILED, 0, FALSE, FALSE};
  HWND window = PG_GetContextWindow(pContext);
  HWND box = GetDlgItem(window, pItem->nControlId);
  if (box == nullptr) return outcome;
  if (!IsWindowEnabled(box)) {
    outcome.nAnswer = PG_EDIT_UNCHANGED;
    return outcome;
  }
  BindingEntry* entry = PG_GetItemBinding(window, pItem);
  if (entry == nullptr) return outcome;
  EditTextState* state = CTL_FindEditTextState(window, pItem->nControlId);
  const BOOL text = !IsNumeric(pSpec);
  if (text && state == nullptr) return outcome;
  INT number = 0;
  LPWSTR typed = nullptr;
  const INT answer = CTL_ReadEditText(pContext, pItem, &number, &typed, pSpec, fCheck);
  if (answer == PG_EDIT_TEXT_ERROR) {
    if (typed != nullptr) GlobalFree(typed);
    return outcome;
  }
  if (answer == PG_EDIT_TEXT_BAD && text) {
    if (typed != nullptr) GlobalFree(typed);
    // A text that breaks the rules is never kept: with its message or
    // without one, the text committed last comes back.
    const BOOL told = CTL_ShowEditRangeMessage(window, pContext, pItem, pItem->nControlId, pSpec);
    if (told) PG_SetContextOutput(pContext, 1, nullptr, nullptr);
    TakeBackText(pContext, pItem, pSpec, state);
    if (told) FocusBox(window, pItem->nControlId);
    outcome.nAnswer = PG_EDIT_REFUSED;
    return outcome;
  }
  if (text) {
    LPWSTR stored = StoredForm(typed, pSpec);
    if (stored == nullptr) {
      if (typed != nullptr) GlobalFree(typed);
      return outcome;
    }
    DropPending(state);
    state->pszPendingStored = stored;
    state->pszPendingShown = typed != nullptr ? typed : CopyText(nullptr);
    outcome.value = reinterpret_cast<ULONG_PTR>(stored);
    outcome.nAnswer = PG_EDIT_READ;
    return outcome;
  }
  INT value = number;
  ToStored(window, entry, pSpec, number, &value);
  outcome.fUnparsed = answer == PG_EDIT_TEXT_BAD;
  outcome.fRefuseHere = !FitsType(entry->wValueType, value, pSpec);
  outcome.value = static_cast<ULONG_PTR>(static_cast<DWORD>(value));
  outcome.nAnswer = PG_EDIT_READ;
  return outcome;
}

// Whether a typed file name part has 1 to 8 characters (a text without a
// backslash at most 8).
BOOL IsShortFileName(LPCWSTR pszPath) {
  LPCWSTR name = PG_GetFileNamePart(pszPath);
  const INT length = lstrlenW(name);
  if (name != pszPath && length < 1) return FALSE;
  return length <= kFileNameMost;
}

// Typing into a text edit: a text that fits is written at once; one that
// does not is taken back. A box that commits while typing also runs the
// whole commit with its checks.
void CheckWhileTyping(ControlContext* pContext, const CtrlInfo* pItem, EditSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  HWND box = GetDlgItem(window, pItem->nControlId);
  EditTextState* state = CTL_FindEditTextState(window, pItem->nControlId);
  if (IsNumeric(pSpec) || box == nullptr || box == g_hShowing || state == nullptr) return;
  LPWSTR typed = ReadBox(window, pItem->nControlId, MaxChars(pSpec));
  if (typed == nullptr) return;
  INT minimum = 0;
  INT maximum = MaxChars(pSpec);
  if (!PG_GetItemRange(pContext, pItem, &minimum, &maximum)) maximum = MaxChars(pSpec);
  const INT most = maximum < MaxChars(pSpec) ? maximum : MaxChars(pSpec);
  LPSTR ansi = nullptr;
  INT bytes = 0;
  const BOOL fits = PG_WideToAnsiStrict(typed, &ansi, &bytes) && bytes <= most;
  if (ansi != nullptr) GlobalFree(ansi);
  if (!fits) {
    GlobalFree(typed);
    SetBoxText(window, pItem->nControlId, state->pszShown != nullptr ? state->pszShown : TEXT(""));
    const INT caret = most > 0 ? most : 0;
    SendMessageW(box, EM_SETSEL, caret, caret);
    return;
  }
  BindingEntry* entry = PG_GetItemBinding(window, pItem);
  LPWSTR stored = entry != nullptr ? StoredForm(typed, pSpec) : nullptr;
  if (stored != nullptr) {
    WORD* changed = nullptr;
    const INT applied = PG_ApplyChoiceValue(pContext, pItem, entry, entry->wValueType,
                                            reinterpret_cast<ULONG_PTR>(stored), &changed);
    if (applied == 1) {
      PG_SetContextOutput(pContext, 1, changed, pItem);
      FreeText(&state->pszShown);
      state->pszShown = typed;
      typed = nullptr;
    } else if (changed != nullptr) {
      GlobalFree(changed);
    }
    // The binding holds the setting's value, not this scratch text.
    PG_LoadItemBindingValues(pContext, pItem);
    GlobalFree(stored);
  }
  // A text still short of the least length its setting takes is one being
  // typed (a four-digit password after its first digit): the live commit
  // would refuse it and take it back, so that it could never be typed. It is
  // checked whole when the box is left and when the dialog is taken.
  const BOOL growing = bytes < minimum;
  if (typed != nullptr) GlobalFree(typed);
  if ((pSpec->wFlags & PG_EDIT_UNITS) != 0 && !growing && IsWindowEnabled(box) && GetFocus() == box &&
      !g_fLiveCommit) {
    g_fLiveCommit = TRUE;
    CommitWithSpec(pContext, WM_COMMAND, pItem, pSpec, TRUE);
    g_fLiveCommit = FALSE;
  }
}

INT_PTR OnEditCommand(ControlContext* pContext, UINT uMessage, WPARAM wParam, const CtrlInfo* pItem,
                      EditSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  switch (HIWORD(wParam)) {
    case EN_KILLFOCUS: {
      if (pItem->nControlId == kFileNameControl) {
        LPWSTR path = ReadBox(window, pItem->nControlId, kFileNameChars);
        const BOOL good = path != nullptr && IsShortFileName(path);
        if (path != nullptr) GlobalFree(path);
        if (!good) {
          PG_ShowResourceMessage(window, kCaptionString, nullptr, MB_ICONWARNING | MB_OK,
                                 static_cast<INT>(kFileNameMessage), nullptr);
          // What was written while the name was typed goes back too.
          TakeBackText(pContext, pItem, pSpec, CTL_FindEditTextState(window, pItem->nControlId));
          return 0;
        }
      }
      const EditTextState* state = CTL_FindEditTextState(window, pItem->nControlId);
      if (state != nullptr && state->fInMessage != 0) return 0;
      CommitWithSpec(pContext, uMessage, pItem, pSpec, (pSpec->bCheckOn & PG_EDIT_CHECK_KILLFOCUS) != 0);
      return 0;
    }
    case EN_CHANGE:
      CheckWhileTyping(pContext, pItem, pSpec);
      return 0;
    default:
      return 1;
  }
}

INT CommitOnNotify(ControlContext* pContext, UINT uCode, const CtrlInfo* pItem, EditSpec* pSpec, BYTE bCheckBit) {
  if (PG_GetContextAction(pContext) == PG_ACTION_CANCEL || uCode == static_cast<UINT>(PSN_RESET)) return 0;
  const INT answer = CommitWithSpec(pContext, uCode, pItem, pSpec, (pSpec->bCheckOn & bCheckBit) != 0);
  return answer == PG_EDIT_REFUSED ? 1 : 0;
}

// Message 2524: a text edit another item changed takes the setting's text as
// its committed one; the text edit that caused the refresh keeps what is
// typed in it.
INT_PTR OnRefresh(ControlContext* pContext, const CtrlInfo* pItem, EditSpec* pSpec) {
  const CtrlInfo* cause = PG_GetContextItem(pContext);
  if (cause == nullptr) return 0;
  if (IsNumeric(pSpec)) return CTL_ShowEditValue(pContext, pItem, pSpec);
  if (cause == pItem) return 0;
  HWND window = PG_GetContextWindow(pContext);
  EditTextState* state = CTL_FindEditTextState(window, pItem->nControlId);
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  if (state != nullptr && entry != nullptr && entry->wValueType == DMA_TYPE_TEXT) {
    LPWSTR copy = CopyText(reinterpret_cast<LPCWSTR>(entry->value));
    if (copy != nullptr) {
      FreeText(&state->pszStored);
      state->pszStored = copy;
    }
  }
  return CTL_ShowEditValue(pContext, pItem, pSpec);
}

}  // namespace

INT_PTR CTL_HandleNumericEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  const EditSpec* spec = SpecOf(pKindData);
  if (pContext == nullptr || pItem == nullptr || spec == nullptr) return 0;
  HWND window = PG_GetContextWindow(pContext);
  EditSpec work = WorkingSpec(window, pItem, spec);
  switch (uMessage) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr) return 0;
      const UINT code = header->code;
      if (code == static_cast<UINT>(PSN_SETACTIVE)) {
        CTL_InitEdit(window, pContext, pItem, &work);
        return 0;
      }
      if (code == static_cast<UINT>(PSN_KILLACTIVE)) {
        const INT answer = CommitOnNotify(pContext, code, pItem, &work, PG_EDIT_CHECK_KILLACTIVE);
        CTL_ReleaseEditState(pContext, pItem);
        return answer;
      }
      if (code == static_cast<UINT>(PSN_RESET) || code == static_cast<UINT>(PSN_APPLY))
        CTL_ReleaseEditState(pContext, pItem);
      return 0;
    }
    case WM_COMMAND:
      return OnEditCommand(pContext, uMessage, wParam, pItem, &work);
    case PG_MSG_REFRESH:
      return OnRefresh(pContext, pItem, &work);
    case PG_MSG_RESET:
      return CTL_ShowEditValue(pContext, pItem, &work);
    case PG_MSG_VALIDATE:
      return CommitOnNotify(pContext, uMessage, pItem, &work, PG_EDIT_CHECK_VALIDATE);
    default:
      return 0;
  }
}

void CTL_FocusEditBox(HWND hWindow, INT nControlId) { FocusBox(hWindow, nControlId); }

void CTL_FocusAfterMove(HWND hWindow, INT nControlId) {
  PostMessageW(hWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hWindow, nControlId)), TRUE);
}

BOOL CTL_InitEdit(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr) return FALSE;
  HWND box = GetDlgItem(hWindow, pItem->nControlId);
  if (box == nullptr) return FALSE;
  WCHAR className[16] = {};
  GetClassNameW(box, className, 16);
  const BOOL combo = lstrcmpiW(className, TEXT("ComboBox")) == 0;
  SendMessageW(box, combo ? CB_LIMITTEXT : EM_LIMITTEXT, static_cast<WPARAM>(MaxChars(pSpec)), 0);
  EditSpec work = *pSpec;
  CTL_ShowEditValue(pContext, pItem, &work);
  if (CTL_FindEditTextState(hWindow, pItem->nControlId) != nullptr) CTL_ReleaseEditState(pContext, pItem);
  auto* state = static_cast<EditTextState*>(GlobalAlloc(GPTR, sizeof(EditTextState)));
  if (state == nullptr) return FALSE;
  if (!IsNumeric(pSpec)) {
    state->pszShown = ReadBox(hWindow, pItem->nControlId, MaxChars(pSpec));
    state->pszStored = state->pszShown != nullptr ? StoredForm(state->pszShown, pSpec) : nullptr;
    if (state->pszStored == nullptr) {
      CTL_FreeEditTextState(state);
      return FALSE;
    }
  }
  if (PG_AddControlData(PG_EDIT_STATE_LIST, hWindow, pItem->nControlId, hWindow, state) != 0) {
    CTL_FreeEditTextState(state);
    return FALSE;
  }
  return TRUE;
}

void CTL_FreeEditTextState(EditTextState* pState) {
  if (pState == nullptr) return;
  FreeText(&pState->pszStored);
  FreeText(&pState->pszShown);
  DropPending(pState);
  GlobalFree(pState);
}

void CTL_ReleaseEditState(ControlContext* pContext, const CtrlInfo* pItem) {
  if (pContext == nullptr || pItem == nullptr) return;
  HWND window = PG_GetContextWindow(pContext);
  EditTextState* state = CTL_FindEditTextState(window, pItem->nControlId);
  if (state == nullptr) return;
  PG_RemoveControlData(PG_EDIT_STATE_LIST, window, pItem->nControlId, window);
  CTL_FreeEditTextState(state);
}

EditTextState* CTL_FindEditTextState(HWND hWindow, INT nControlId) {
  return static_cast<EditTextState*>(PG_FindControlData(PG_EDIT_STATE_LIST, hWindow, nControlId, hWindow));
}

BOOL CTL_ShowEditValue(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr) return FALSE;
  HWND window = PG_GetContextWindow(pContext);
  const BindingEntry* entry = PG_GetItemBinding(window, pItem);
  if (entry == nullptr) return FALSE;
  EditSpec work = *pSpec;
  LPWSTR text = nullptr;
  if (IsNumeric(&work)) {
    INT shown = 0;
    if (!ToShown(window, entry, &work, NumberOf(entry, &work), &shown) || !FormatNumber(entry, &work, shown, &text))
      return FALSE;
  } else {
    if (entry->wValueType != DMA_TYPE_TEXT) return FALSE;
    LPCWSTR stored = reinterpret_cast<LPCWSTR>(entry->value);
    if ((work.wFlags & PG_EDIT_SCRAMBLED) != 0 && stored != nullptr && *stored != 0 &&
        CODEC_TransformText(CODEC_TRANSFORM_DECODE, stored, &text)) {
      // shown unscrambled
    } else {
      text = CopyText(stored);
    }
    if (text == nullptr) return FALSE;
  }
  SetBoxText(window, pItem->nControlId, text);
  GlobalFree(text);
  DWORD permission = 0;
  if (PG_GetContextPermission(pContext, &permission) && permission != 0) CTL_UpdateItemState(window, pItem, nullptr);
  return TRUE;
}

INT CTL_ReadEditText(ControlContext* pContext, const CtrlInfo* pItem, INT* pnValue, LPWSTR* ppszText,
                     const EditSpec* pSpec, BOOL fCheck) {
  if (ppszText != nullptr) *ppszText = nullptr;
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr) return PG_EDIT_TEXT_ERROR;
  HWND window = PG_GetContextWindow(pContext);
  LPWSTR typed = ReadBox(window, pItem->nControlId, MaxChars(pSpec));
  if (typed == nullptr) return PG_EDIT_TEXT_ERROR;
  LPSTR ansi = nullptr;
  INT bytes = 0;
  BOOL good = PG_WideToAnsiStrict(typed, &ansi, &bytes);
  INT minimum = 0;
  INT maximum = 0;
  const BOOL ranged = PG_GetItemRange(pContext, pItem, &minimum, &maximum);
  if (IsNumeric(pSpec)) {
    INT value = 0;
    if (good && fCheck)
      good = CTL_ValidateText(typed, kNumberSingleRanges, kNumberDoubleRanges, nullptr, nullptr, pSpec->wFlags,
                              Decimals(pSpec));
    if (good) {
      if ((pSpec->wFlags & PG_EDIT_DECIMALS) != 0) {
        good = CTL_ParseDecimal(ansi, &value, Decimals(pSpec), pSpec->wFlags);
      } else {
        DWORD parsed = 0;
        good = CTL_ParseInteger(ansi, &parsed);
        value = static_cast<INT>(parsed);
      }
    }
    if (!good) {
      // A number that cannot be read goes on as just above the range, in the
      // form the box shows, for the range message to speak of.
      const BindingEntry* entry = PG_GetItemBinding(window, pItem);
      EditSpec work = *pSpec;
      value = maximum;
      if (entry != nullptr) ToShown(window, entry, &work, maximum, &value);
      value = value < 0x7FFFFFFF ? value + 1 : value;
    }
    if (pnValue != nullptr) *pnValue = value;
  } else if (good && fCheck) {
    const TextRules* rules = pSpec->pRules;
    const BOOL emptyOk = bytes == 0 && (pSpec->wFlags & PG_EDIT_EMPTY_OK) != 0;
    good = emptyOk ||
           ((rules == nullptr || CTL_ValidateText(typed, rules->puAllowedSingle, rules->puAllowedDouble,
                                                   rules->puForbiddenSingle, rules->puForbiddenDouble,
                                                   pSpec->wFlags, Decimals(pSpec))) &&
            (!ranged || (bytes >= minimum && bytes <= maximum)));
  }
  if (ansi != nullptr) GlobalFree(ansi);
  if (!IsNumeric(pSpec) && good && ppszText != nullptr) {
    *ppszText = typed;
    typed = nullptr;
  }
  if (typed != nullptr) GlobalFree(typed);
  return good ? PG_EDIT_TEXT_GOOD : PG_EDIT_TEXT_BAD;
}

INT CTL_ReadEditValue(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec, BOOL fCheck,
                      ULONG_PTR* pValue) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr || pValue == nullptr) return PG_EDIT_FAILED;
  EditSpec work = WorkingSpec(PG_GetContextWindow(pContext), pItem, pSpec);
  const ReadOutcome read = ReadValue(pContext, pItem, &work, fCheck);
  *pValue = read.value;
  return read.nAnswer;
}

INT CTL_CommitEdit(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                   BOOL fCheck) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr) return PG_EDIT_FAILED;
  EditSpec work = WorkingSpec(PG_GetContextWindow(pContext), pItem, pSpec);
  return CommitWithSpec(pContext, uMessage, pItem, &work, fCheck);
}

INT CTL_CommitEditOnNotify(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                           BYTE bCheckBit) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr) return 0;
  EditSpec work = WorkingSpec(PG_GetContextWindow(pContext), pItem, pSpec);
  return CommitOnNotify(pContext, uMessage, pItem, &work, bCheckBit);
}

INT CTL_ConvertEditUnits(HWND hWindow, INT nDirection, WORD wSettingId, WORD, INT nValue, INT* pnOut,
                         EditSpec* pSpec) {
  if (pnOut == nullptr) return 0;
  *pnOut = nValue;
  const LengthKind kind = LengthKindOf(wSettingId);
  if (kind == LengthKind::kNone) return 0;
  const SheetState* state = PG_GetSheetState(hWindow);
  const INT units = state != nullptr && state->nUnitSystem == PG_UNITS_INCH ? PG_UNITS_INCH : PG_UNITS_MM;
  INT places = 0;
  CTL_GetDecimalPlaces(wSettingId, units, &places);
  if (pSpec != nullptr) {
    if (pSpec->pFormat != nullptr) pSpec->pFormat->wDecimals = static_cast<WORD>(places);
    // The shifts show whole millimetres and tenths of an inch; the other
    // lengths always have places.
    if (kind != LengthKind::kShift || units == PG_UNITS_INCH)
      pSpec->wFlags |= PG_EDIT_DECIMALS;
    else
      pSpec->wFlags &= static_cast<WORD>(~PG_EDIT_DECIMALS);
  }
  if (units != PG_UNITS_INCH) return 1;
  *pnOut = kind == LengthKind::kWhole ? ConvertLength(nDirection, wSettingId, nValue)
                                      : ConvertLow16(nDirection, wSettingId, nValue);
  return 1;
}

BOOL CTL_ShowEditRangeMessage(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, INT nControlId,
                              const EditSpec* pSpec) {
  if (pContext == nullptr || pItem == nullptr || pSpec == nullptr || pSpec->pRules == nullptr) return FALSE;
  const INT message = pSpec->pRules->nMessageId;
  EditTextState* state = CTL_FindEditTextState(hWindow, nControlId);
  if (message == PG_NONE || (state != nullptr && state->fInMessage != 0)) return FALSE;
  INT minimum = 0;
  INT maximum = 0;
  PG_GetItemRange(pContext, pItem, &minimum, &maximum);
  const INT binding = PG_GetItemBindingIndex(hWindow, pItem);
  LPCWSTR title = PG_GetItemChoiceTitle(hWindow, pItem, binding > 0 ? binding : 0);
  if (title == nullptr) title = TEXT("");
  LPWSTR text = nullptr;
  BOOL formatted = FALSE;
  const UINT id = static_cast<UINT>(message);
  switch (message) {
    case kMessageLengths:
      formatted = PG_FormatResourceString(hWindow, &text, 0, id, title, minimum, maximum, maximum, maximum / 2);
      break;
    case kMessageNumber:
    case kMessageText:
    case kMessageDigits:
      formatted = PG_FormatResourceString(hWindow, &text, 0, id, title, minimum, maximum);
      break;
    case kMessageMost:
      formatted = PG_FormatResourceString(hWindow, &text, 0, id, title, maximum);
      break;
    case kMessagePlain: {
      const BOOL needsOne = pItem->cSettings > 0 && pItem->pSettings != nullptr &&
                            pItem->pSettings[0].wSettingId == kSettingNeedsOne;
      formatted = PG_FormatResourceString(hWindow, &text, 0, id, title, needsOne ? 1 : minimum, maximum);
      break;
    }
    default:
      break;
  }
  if (state != nullptr) state->fInMessage = 1;
  const INT shown = formatted ? PG_ShowResourceMessage(hWindow, kCaptionString, nullptr, MB_ICONWARNING | MB_OK,
                                                       PG_NONE, text)
                              : PG_ShowResourceMessage(hWindow, kCaptionString, nullptr, MB_ICONWARNING | MB_OK,
                                                       message, nullptr);
  if (state != nullptr) state->fInMessage = 0;
  if (text != nullptr) GlobalFree(text);
  return shown != -1;
}
