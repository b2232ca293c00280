// The custom paper dialog: the slot list, the width and length edits with
// their up-downs and checks, the units, the slot names, and OK's saves.
#include "custom_paper/custom_paper_dialog.h"

#include <commctrl.h>

#include <cstring>

#include "page_parts/size_warnings.h"
#include "dialogs/font_substitution.h"
#include "illustrations/picture_engine.h"
#include "page_engine/edit_box.h"
#include "page_engine/file_helpers.h"
#include "page_engine/item_routing.h"
#include "page_engine/read_only_items.h"
#include "page_engine/margin_checks.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "page_engine/window_lifecycle.h"
#include "page_parts/label_helpers.h"
#include "setting_names.h"
#include "stores/watermark_fonts.h"
#include "utilities.h"
#include "watermarks/watermark_preview.h"

namespace {

// PG_Window24Proc hands this number to the dispatch stub together with the callback table, so the
// two have to stay in step.
constexpr INT kPaperWindow = 24;
constexpr DWORD kPaperHelpTopic = 4270;
constexpr INT kCaptionId = 265;
constexpr INT kLabelSuffixId = 466;
// The slot list's pointer follows the font dialog's in the sheet's handler
// work bytes.
constexpr SIZE_T kPaperWorkOffset =
    ILL_WORK_OFFSET + sizeof(IllustrationWork) + sizeof(StampWork) + sizeof(FontSubstWork*);
// The slot list's pointer must end before the last two font handles' worth of the work bytes. If
// one of the work blocks ahead of it grows too far, the build stops here instead of the pointer
// overlapping that tail.
static_assert(kPaperWorkOffset + sizeof(CustomPaperEditEntry*) <= PG_HANDLER_WORK_BYTES - 2 * sizeof(HFONT));

// The size column ends where the name column starts: wide enough for the
// longest size, " 8.27 x 11.69 in", so the names stand in one column.
constexpr INT kListTabStops[] = {70, 150};
// A list line is form name, tab, size, tab, listed name. Two full names are counted, and the 64
// characters over them hold the size, both tabs and the terminator.
constexpr INT kLineChars = 2 * CPAPER_NAME_CHARS + 64;
// The limit set on the two size edits. Buffers that read them are one character longer for the
// terminator.
constexpr INT kSizeEditChars = 20;
constexpr INT kLabelChars = 257;

// The name's character rules: printable single-byte and double-byte
// characters; an empty name is accepted.
constexpr UINT kNameSingle[] = {9219, 9220, 9221, 0};
constexpr UINT kNameDouble[] = {9222, 0};
constexpr DWORD kNameFlags = CTL_TEXT_EMPTY_OK | 0x2;

// The list, the unit buttons and the dialog's buttons serve a user without
// change permission too; the sizes, the name and the defaults do not.
constexpr CtrlInfo EditableItem(INT nControlId, PG_ItemHandler pfnHandler) {
  return PG_UnboundItem(nControlId, PG_KIND_NONE, pfnHandler, nullptr);
}

// Routes each control to its handler. The two up-downs share one handler and so do the two unit
// buttons; those handlers tell their controls apart by the item's nControlId.
constexpr CtrlInfo kPaperItems[] = {
    PG_ReadOnlyItem(CPAPER_LIST, &CPAPER_OnList),
    EditableItem(CPAPER_WIDTH_EDIT, &CPAPER_OnWidthEdit),
    EditableItem(CPAPER_WIDTH_UPDOWN, &CPAPER_OnUpDown),
    EditableItem(CPAPER_LENGTH_EDIT, &CPAPER_OnLengthEdit),
    EditableItem(CPAPER_LENGTH_UPDOWN, &CPAPER_OnUpDown),
    PG_ReadOnlyItem(CPAPER_MM_RADIO, &CPAPER_OnUnitButton),
    PG_ReadOnlyItem(CPAPER_INCH_RADIO, &CPAPER_OnUnitButton),
    EditableItem(CPAPER_NAME_CHECK, &CPAPER_OnNameCheckBox),
    EditableItem(CPAPER_NAME_EDIT, &CPAPER_OnNameEdit),
    EditableItem(CPAPER_DEFAULTS_BUTTON, &CPAPER_OnDefault),
    PG_ReadOnlyItem(CPAPER_OK_BUTTON, &CPAPER_OnOk),
    PG_ReadOnlyItem(CPAPER_CANCEL_BUTTON, &CPAPER_OnCancel),
};

// An edit and its up-down lead to the same topic, as do the name's box and field. The pair of
// zeros ends the table.
constexpr HelpPair kPaperHelp[] = {
    {CPAPER_LIST, 4200},         {CPAPER_WIDTH_EDIT, 4210},  {CPAPER_WIDTH_UPDOWN, 4210},
    {CPAPER_LENGTH_EDIT, 4220},  {CPAPER_LENGTH_UPDOWN, 4220}, {CPAPER_NAME_CHECK, 4230},
    {CPAPER_NAME_EDIT, 4230},    {CPAPER_MM_RADIO, 42010},   {CPAPER_INCH_RADIO, 42020},
    {CPAPER_DEFAULTS_BUTTON, 4240}, {CPAPER_OK_BUTTON, 4250}, {CPAPER_CANCEL_BUTTON, 4260},
    {0, 0},
};

// Slot 0 is WM_COMMAND, 1 WM_INITDIALOG and 20 WM_DESTROY in the engine's table.
constexpr WindowCallback kPaperCallbacks[] = {
    {0, &CPAPER_OnCommand}, {1, &CPAPER_OnInitDialog}, {20, &CPAPER_OnDestroy}};

// Set while the dialog writes a text itself: the edits' EN_CHANGE then is
// not the user's typing.
INT settingOwnText = 0;

// Copies the pointer itself, not the list, into the byte array; memcpy makes no demand on the
// alignment of the offset. pState must not be null here, unlike in CPAPER_GetEntries.
void PutEntries(SheetState* pState, CustomPaperEditEntry* pFirst) {
  std::memcpy(pState->abHandlerWork + kPaperWorkOffset, &pFirst, sizeof(pFirst));
}

// Null once the list is released or when the window has no sheet state, so handlers test the
// result before they touch an entry.
CustomPaperEditEntry* EntriesOf(HWND hWindow) { return CPAPER_GetEntries(PG_GetSheetState(hWindow)); }

// A single-line edit sends EN_CHANGE before SetDlgItemTextW returns, so raising the count around
// the call is enough for CPAPER_OnNameEdit to recognise the dialog's own text. A count rather than
// a flag lets such writes nest.
void SetOwnText(HWND hWindow, INT nControlId, LPCWSTR pszText) {
  ++settingOwnText;
  SetDlgItemTextW(hWindow, nControlId, pszText);
  --settingOwnText;
}

// The sheet's one-decimal flag (inches shown to tenths).
BOOL OneDecimal(HWND hWindow) {
  ChoiceUnitMode mode{};
  return PG_GetUnitMode(PG_GetSheetState(hWindow), &mode) && mode.fOneDigit != 0;
}

// A missing sheet state counts as millimetres, as does any measure system other than 1.
WORD SheetUnit(const SheetState* pState) {
  return pState != nullptr && pState->nMeasureSystem == 1 ? CPAPER_UNIT_INCH : CPAPER_UNIT_MM;
}

// The callback that MeasureOf puts into a measure; pContext comes back as the untyped pointer
// stored beside it and must be a ControlContext.
BOOL AskMarginCheck(LPVOID pContext, WORD wPaperCode, INT nSide, WORD wTenthsMm) {
  // Only a definite refusal stops the value; a paper the check cannot read
  // keeps what the user typed.
  return PG_CheckPaperMarginChange(static_cast<const ControlContext*>(pContext), nullptr, wPaperCode, nSide,
                                   wTenthsMm, TRUE) != PG_MARGINS_DO_NOT_FIT;
}

// The unit is read from the first entry, which also carries the dialog-wide flags and up-down
// positions. Without a context the measure has no margin check, which suits callers that merely
// show values.
CustomPaperMeasure MeasureOf(HWND hWindow, const CustomPaperEditEntry* pFirst, ControlContext* pContext) {
  return CustomPaperMeasure{pFirst->wUnit, OneDecimal(hWindow), pContext != nullptr ? &AskMarginCheck : nullptr,
                            pContext};
}

INT SelectedIndex(HWND hWindow) {
  const INT at = static_cast<INT>(SendDlgItemMessageW(hWindow, CPAPER_LIST, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL answers LB_ERR (-1) when nothing is selected; that counts as the first slot.
  return at < 0 ? 0 : at;
}

// Walks nIndex links from the first slot and answers null past the end. With two slots, index 1
// gives the second, while index 2 steps onto its null pNext and stops there.
CustomPaperEditEntry* SlotAt(CustomPaperEditEntry* pFirst, INT nIndex) {
  CustomPaperEditEntry* slot = pFirst;
  for (INT i = 0; slot != nullptr && i < nIndex; ++i) slot = slot->pNext;
  return slot;
}

// The list line's index is taken as the slot's place in the chain. This holds as long as the list
// box keeps the order in which CPAPER_FillList adds the lines, so it must not sort.
CustomPaperEditEntry* SelectedSlot(HWND hWindow, CustomPaperEditEntry* pFirst) {
  return SlotAt(pFirst, SelectedIndex(hWindow));
}

INT EditOf(INT nSide) { return nSide == CPAPER_SIDE_WIDTH ? CPAPER_WIDTH_EDIT : CPAPER_LENGTH_EDIT; }

// The slot's kept value of one side in its edit; inches clamped into the
// slot's limits as shown.
void ShowValue(HWND hWindow, const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide) {
  INT value = CPAPER_DisplayValue(pSlot, pMeasure, nSide);
  if (pMeasure->wUnit == CPAPER_UNIT_INCH) {
    INT minimum = 0;
    INT maximum = 0;
    CPAPER_GetLimits(pSlot, pMeasure, nSide, &minimum, &maximum);
    // With limits of 400 and 1100, for example, a value of 1103 is shown as 1100 and 398 as 400.
    // The slot itself is not changed, as it is const here.
    value = value < minimum ? minimum : (value > maximum ? maximum : value);
  }
  WCHAR text[CPAPER_LENGTH_CHARS] = {};
  CPAPER_FormatLength(value, pMeasure->wUnit, text);
  SetOwnText(hWindow, EditOf(nSide), text);
}

// The check box is left out on purpose of use: CPAPER_OnNameCheckBox switches these two while the
// box stays reachable.
void EnableName(HWND hWindow, BOOL fEnabled) {
  EnableWindow(GetDlgItem(hWindow, CPAPER_NAME_LABEL), fEnabled);
  EnableWindow(GetDlgItem(hWindow, CPAPER_NAME_EDIT), fEnabled);
}

// The name's box, text and fields of a slot: a named slot's name may be
// edited only by a member of the Administrators group. The box goes with
// the fields: a name the user may not edit he may not drop either, and a
// box he could clear and tick again would hand him the field.
void CPAPER_ShowNameState(HWND hWindow, const CustomPaperEditEntry* pSlot) {
  // An empty name means an unnamed slot. A box that was ticked without any text typed therefore
  // shows cleared when the slot is selected again.
  const BOOL named = pSlot->szUserName[0] != 0;
  const SheetState* state = PG_GetSheetState(hWindow);
  // Without change permission nothing about the name may change. With it, an unnamed slot is open
  // to the user, and the administrator question is asked just for a slot that already has a name.
  const BOOL mayChange = state != nullptr && state->dwPermission != 0 && (!named || UTIL_IsUserAdmin());
  CheckDlgButton(hWindow, CPAPER_NAME_CHECK, named ? BST_CHECKED : BST_UNCHECKED);
  SetOwnText(hWindow, CPAPER_NAME_EDIT, pSlot->szUserName);
  EnableWindow(GetDlgItem(hWindow, CPAPER_NAME_CHECK), mayChange);
  // An unnamed slot keeps its field disabled even for a user who may change it, until he ticks the
  // box.
  EnableName(hWindow, named && mayChange);
}

// Both of the slot's sizes in their edits, in the dialog's unit.
void ShowSizes(HWND hWindow, const CustomPaperEditEntry* pFirst, const CustomPaperEditEntry* pSlot) {
  // No context is passed, because showing kept values needs no margin check.
  const CustomPaperMeasure measure = MeasureOf(hWindow, pFirst, nullptr);
  ShowValue(hWindow, pSlot, &measure, CPAPER_SIDE_WIDTH);
  ShowValue(hWindow, pSlot, &measure, CPAPER_SIDE_LENGTH);
}

// An index past the chain leaves the controls as they are.
void ShowSlot(HWND hWindow, CustomPaperEditEntry* pFirst, INT nIndex) {
  const CustomPaperEditEntry* slot = SlotAt(pFirst, nIndex);
  if (slot == nullptr) return;
  ShowSizes(hWindow, pFirst, slot);
  CPAPER_ShowNameState(hWindow, slot);
}

// The unit labels and the two range texts in the dialog's unit.
void CPAPER_ShowRanges(HWND hWindow, const CustomPaperEditEntry* pFirst) {
  constexpr INT units[] = {CPAPER_WIDTH_UNIT, CPAPER_LENGTH_UNIT, 0};
  CTL_SetUnitLabels(hWindow, pFirst->wUnit == CPAPER_UNIT_INCH ? 1 : 0, units);
  struct Side {
    INT nControlId;
    WORD wSettingId;
    INT nMinimum;
    INT nMaximum;
    INT nTextId;
    INT nPrefixId;
  };
  // The limits come from the first entry, not from the selected slot, so these texts need redoing
  // when the unit changes but not when the selection does.
  const Side sides[] = {
      {CPAPER_WIDTH_RANGE, SETID_SLOT_WIDTH_FIRST, pFirst->wMinWidth, pFirst->wMaxWidth, CPAPER_IDS_WIDTH_LABEL,
       CPAPER_IDS_WIDTH},
      {CPAPER_LENGTH_RANGE, SETID_SLOT_LENGTH_FIRST, pFirst->wMinLength, pFirst->wMaxLength,
       CPAPER_IDS_LENGTH_LABEL, CPAPER_IDS_LENGTH},
  };
  for (const Side& side : sides) {
    LPWSTR range = nullptr;
    // When no range can be made, this side's label keeps its present text and the loop goes on
    // with the other side.
    if (!CTL_FormatItemRange(hWindow, side.wSettingId, side.nMinimum, side.nMaximum,
                             pFirst->wUnit == CPAPER_UNIT_INCH ? 1 : 0, &range))
      continue;
    // The range becomes a suffix in brackets: "100 - 200" is passed on as " (100 - 200)".
    WCHAR extra[kLabelChars] = TEXT(" (");
    PG_AppendTextBounded(extra, range, kLabelChars);
    PG_AppendTextBounded(extra, TEXT(")"), kLabelChars);
    // The range text was allocated for this call; its copy in extra is all that is needed from
    // here on.
    GlobalFree(range);
    WCHAR label[kLabelChars] = {};
    if (CTL_ComposeUnitText(UTIL_ResourceModule(), label, kLabelChars, side.nTextId, side.nPrefixId,
                            kLabelSuffixId, extra))
      SetDlgItemTextW(hWindow, side.nControlId, label);
  }
}

// CheckRadioButton clears the other buttons whose ids lie between the two bounds, so the
// millimetre id has to be the lower one. Any unit other than inches marks millimetres.
void SetUnitButtons(HWND hWindow, WORD wUnit) {
  CheckRadioButton(hWindow, CPAPER_MM_RADIO, CPAPER_INCH_RADIO,
                   wUnit == CPAPER_UNIT_INCH ? CPAPER_INCH_RADIO : CPAPER_MM_RADIO);
}

// Callers pass either a text id with a null pszText, or PG_NONE with a text already formatted.
INT ShowWarning(HWND hWindow, INT nTextId, LPCWSTR pszText) {
  return PG_ShowResourceMessage(hWindow, kCaptionId, nullptr, MB_OK | MB_ICONWARNING, nTextId, pszText);
}

// Text 700 with the side's name and its limits as the edits show them.
void CPAPER_ShowRangeError(HWND hWindow, const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure,
                    INT nSide) {
  WCHAR name[kLabelChars] = {};
  LoadStringW(UTIL_ResourceModule(), nSide == CPAPER_SIDE_WIDTH ? CPAPER_IDS_WIDTH : CPAPER_IDS_LENGTH, name,
              kLabelChars - 1);
  // The name carries its label's mnemonic; a message shows it plain.
  INT to = 0;
  // Compacts the name in place, which works because the write index cannot overtake the read
  // index: "&Width" becomes "Width".
  for (INT from = 0; name[from] != 0; ++from)
    if (name[from] != TEXT('&')) name[to++] = name[from];
  // The shortened text needs its own terminator, or the tail of the old one would show.
  name[to] = 0;
  INT minimum = 0;
  INT maximum = 0;
  // The limits come from the same measure as the edit's value, so the message quotes them in the
  // unit the user is typing in.
  CPAPER_GetLimits(pSlot, pMeasure, nSide, &minimum, &maximum);
  WCHAR low[CPAPER_LENGTH_CHARS] = {};
  WCHAR high[CPAPER_LENGTH_CHARS] = {};
  CPAPER_FormatLength(minimum, pMeasure->wUnit, low);
  CPAPER_FormatLength(maximum, pMeasure->wUnit, high);
  LPWSTR text = nullptr;
  // If the text cannot be formatted no box appears, but the callers still put the kept value back.
  if (!PG_FormatResourceString(hWindow, &text, 0, CPAPER_IDS_RANGE, name, low, high)) return;
  ShowWarning(hWindow, PG_NONE, text);
  GlobalFree(text);
}

// The box of a failed check or step.
void ShowCheckMessage(HWND hWindow, const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure,
                      INT nSide, INT nResult) {
  // A result without a case of its own is explained with the side's permitted range.
  switch (nResult) {
    case CPAPER_CHECK_WIDTH_ABOVE_LENGTH:
      CPAPER_ShowWidthError(hWindow, UTIL_ResourceModule());
      break;
    case CPAPER_CHECK_LENGTH_BELOW_WIDTH:
      CPAPER_ShowLengthError(hWindow, UTIL_ResourceModule());
      break;
    case CPAPER_CHECK_MARGINS:
      ShowWarning(hWindow, CPAPER_IDS_MARGINS, nullptr);
      break;
    default:
      CPAPER_ShowRangeError(hWindow, pSlot, pMeasure, nSide);
      break;
  }
}

// After a refused value: the edit shows the kept value again and gets the focus.
void RestoreEdit(HWND hWindow, const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide) {
  ShowValue(hWindow, pSlot, pMeasure, nSide);
  CTL_FocusAfterMove(hWindow, EditOf(nSide));
}

// Checks the side's typed text. TRUE when kept (the edit and the list are
// redone); otherwise the box is shown and the edit restored.
BOOL CheckSide(HWND hWindow, ControlContext* pContext, CustomPaperEditEntry* pFirst, INT nSide, BOOL fFromOk) {
  // The typed text is checked against the selected slot, so the check has to run while the
  // selection still names the slot being edited.
  CustomPaperEditEntry* slot = SelectedSlot(hWindow, pFirst);
  // With no slot there is nothing to refuse, and OK is not held up.
  if (slot == nullptr) return TRUE;
  // Passing the context switches the margin check on for this value.
  const CustomPaperMeasure measure = MeasureOf(hWindow, pFirst, pContext);
  WCHAR text[kSizeEditChars + 1] = {};
  GetDlgItemTextW(hWindow, EditOf(nSide), text, kSizeEditChars + 1);
  const INT result = CPAPER_CheckValue(slot, &measure, nSide, text);
  if (result == CPAPER_CHECK_OK) {
    // The edit is rewritten from the slot, so the accepted text takes on the dialog's own format,
    // and the list line is refreshed to match.
    ShowValue(hWindow, slot, &measure, nSide);
    CPAPER_FillList(hWindow, pFirst);
    return TRUE;
  }
  // The focus the box takes from the edit is no second check.
  if (fFromOk) pFirst->dwMessageShown = 1;
  // When OK was pressed with Enter the focus is still in the edit. The box then causes an
  // EN_KILLFOCUS, and SizeEditMessage uses up the flag on it instead of checking the same text
  // again.
  ShowCheckMessage(hWindow, slot, &measure, nSide, result);
  RestoreEdit(hWindow, slot, &measure, nSide);
  return FALSE;
}

// A size edit's focus loss: its value is checked unless the flag says a
// box of the dialog took the focus.
INT_PTR SizeEditMessage(ControlContext* pContext, UINT uMessage, WPARAM wParam, INT nSide) {
  if (uMessage != WM_COMMAND || HIWORD(wParam) != EN_KILLFOCUS) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  // Both tests are needed: the list may already be released while the dialog closes, and sizes
  // that may not change are not checked.
  if (first == nullptr || first->dwMayChangeSizes == 0) return 0;
  if (first->dwMessageShown != 0) {
    // The flag excuses one focus loss; the next one is checked again.
    first->dwMessageShown = 0;
    return 0;
  }
  CheckSide(window, pContext, first, nSide, FALSE);
  return 0;
}

// The name edit's text checked with the name rules; a refused text is shown
// as 425, undone and the name kept from what remains.
BOOL CPAPER_ValidateName(HWND hWindow, CustomPaperEditEntry* pFirst) {
  CustomPaperEditEntry* slot = SelectedSlot(hWindow, pFirst);
  HWND edit = GetDlgItem(hWindow, CPAPER_NAME_EDIT);
  // A field the user cannot reach is not checked, so a stored name that breaks the rules cannot
  // keep him from pressing OK.
  if (slot == nullptr || !IsWindowEnabled(edit)) return TRUE;
  WCHAR text[CPAPER_NAME_CHARS] = {};
  GetWindowTextW(edit, text, CPAPER_NAME_CHARS);
  if (CTL_ValidateText(text, kNameSingle, kNameDouble, nullptr, nullptr, kNameFlags, 0)) return TRUE;
  WCHAR what[kLabelChars] = {};
  LoadStringW(UTIL_ResourceModule(), CPAPER_IDS_NAME, what, kLabelChars - 1);
  LPWSTR message = nullptr;
  if (PG_FormatResourceString(hWindow, &message, 0, CPAPER_IDS_NAME_RULES, what, 0, CPAPER_NAME_BYTES,
                              CPAPER_NAME_BYTES, CPAPER_NAME_BYTES / 2)) {
    // If the edit still has the focus, the box takes it away and the resulting EN_KILLFOCUS would
    // start this check again. The raised flag makes CPAPER_OnNameEdit skip it.
    pFirst->dwMessageShown = 1;
    ShowWarning(hWindow, PG_NONE, message);
    // Lowered here as well, because the edit may have lost the focus before the box opened. A flag
    // left up would make the next real focus loss go unchecked.
    pFirst->dwMessageShown = 0;
    GlobalFree(message);
  }
  CTL_FocusAfterMove(hWindow, CPAPER_NAME_EDIT);
  // EM_UNDO changes the text and so causes an EN_CHANGE. With the count raised it does not reach
  // the slot before the restored text has been checked below.
  ++settingOwnText;
  SendMessageW(edit, EM_UNDO, 0, 0);
  --settingOwnText;
  GetWindowTextW(edit, text, CPAPER_NAME_CHARS);
  // The undone text can still break the rules. It is then dropped for an empty name, which the
  // rules accept.
  if (!CTL_ValidateText(text, kNameSingle, kNameDouble, nullptr, nullptr, kNameFlags, 0)) text[0] = 0;
  // Slot, edit and list are brought to the same name, in this order, since the other two are
  // written from the slot.
  lstrcpynW(slot->szUserName, text, CPAPER_NAME_CHARS);
  SetOwnText(hWindow, CPAPER_NAME_EDIT, slot->szUserName);
  CPAPER_FillList(hWindow, pFirst);
  return FALSE;
}

// The length of the text in bytes of the ANSI code page. The conversion counts the terminator, so
// three single-byte characters give 4 and the answer is 3, while two double-byte characters give 5
// and the answer is 4. A failed conversion counts as 0.
INT AnsiBytes(LPCWSTR pszText) {
  const INT bytes = WideCharToMultiByte(CP_ACP, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
  return bytes > 0 ? bytes - 1 : 0;
}

// Saves the sizes (when they may change) and the names; FALSE when the
// printer or its data could not take them.
BOOL SaveAll(HWND hWindow, const CustomPaperEditEntry* pFirst) {
  const SheetState* state = PG_GetSheetState(hWindow);
  const SheetData* data = PG_GetDialogUserData(hWindow);
  if (state == nullptr || data == nullptr) return FALSE;
  LPVOID settings = data->current.pSettings;
  LPVOID printer = data->current.pPrinterSettings;
  // OK also serves a user without change permission; both saves are then told so through this
  // argument.
  const BOOL store = state->dwPermission != 0;
  // Sizes go first. If they may change and cannot be saved, the names are not attempted; if they
  // may not change, the names alone are saved.
  if (pFirst->dwMayChangeSizes != 0 &&
      !CPAPER_SaveForms(state->hPrinter, state->pModelContext, pFirst, settings, printer, store))
    return FALSE;
  return CPAPER_SaveNames(state->hPrinter, state->pModelContext, pFirst, settings, printer, store);
}

}  // namespace

const WndInfo CPAPER_WindowInfo = {kPaperItems,
                                   static_cast<WORD>(sizeof(kPaperItems) / sizeof(kPaperItems[0])),
                                   kPaperHelpTopic,
                                   kPaperHelp,
                                   nullptr,
                                   0};
const WindowRecord CPAPER_WindowRecord = {CPAPER_TEMPLATE, &PG_Window24Proc, PG_RECORD_NUMBER_UNSET, PG_NONE, 0,
                                          nullptr,         0};

// Messages reach the dialog's own functions through kPaperCallbacks, and control notifications go
// on from CPAPER_OnCommand to the handlers in kPaperItems.
INT_PTR CALLBACK PG_Window24Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kPaperWindow, PG_TYPE_DIALOG, kPaperCallbacks,
                            static_cast<INT>(sizeof(kPaperCallbacks) / sizeof(kPaperCallbacks[0])));
}

// The work bytes must read as a null pointer before the first use, because CPAPER_OnInitDialog
// releases whatever this returns before it stores a new list.
CustomPaperEditEntry* CPAPER_GetEntries(const SheetState* pState) {
  if (pState == nullptr) return nullptr;
  CustomPaperEditEntry* first = nullptr;
  std::memcpy(&first, pState->abHandlerWork + kPaperWorkOffset, sizeof(first));
  return first;
}

void CPAPER_ReleaseEntries(SheetState* pState) {
  CustomPaperEditEntry* first = CPAPER_GetEntries(pState);
  if (first == nullptr) return;
  CPAPER_FreeEntries(first);
  // Clearing the pointer makes a repeated release harmless. OK and Cancel release the list, and
  // WM_DESTROY then comes here again.
  PutEntries(pState, nullptr);
}

void CPAPER_FillList(HWND hWindow, const CustomPaperEditEntry* pFirst) {
  HWND list = GetDlgItem(hWindow, CPAPER_LIST);
  // Scroll position and selection are read before the reset, which loses both. The list is
  // refilled while the user types a name, so it has to look undisturbed.
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kListTabStops));
  // The list follows the sheet's unit mode, not the dialog's unit buttons.
  ChoiceUnitMode mode{};
  // The answer is not needed: the zeroed mode stands for millimetres without the one-decimal rule.
  PG_GetUnitMode(PG_GetSheetState(hWindow), &mode);
  const WORD unit = mode.fInch != 0 ? CPAPER_UNIT_INCH : CPAPER_UNIT_MM;
  for (const CustomPaperEditEntry* slot = pFirst; slot != nullptr; slot = slot->pNext) {
    WCHAR width[CPAPER_LENGTH_CHARS] = {};
    WCHAR length[CPAPER_LENGTH_CHARS] = {};
    CPAPER_FormatListSize(slot->wWidth, slot->wLength, unit, mode.fOneDigit != 0, width, length);
    LPWSTR size = nullptr;
    PG_FormatResourceString(hWindow, &size, 0, unit == CPAPER_UNIT_INCH ? CPAPER_IDS_SIZE_INCH : CPAPER_IDS_SIZE_MM,
                            width, length);
    WCHAR line[kLineChars] = {};
    // Copies at most CPAPER_NAME_CHARS - 1 characters and ends the text, which leaves the rest of
    // the line for the size and the name.
    lstrcpynW(line, slot->szFormName, CPAPER_NAME_CHARS);
    PG_AppendTextBounded(line, TEXT("\t"), kLineChars);
    if (size != nullptr) PG_AppendTextBounded(line, size, kLineChars);
    // Added even when there is no size text, so that the name stays in its own column.
    PG_AppendTextBounded(line, TEXT("\t"), kLineChars);
    PG_AppendTextBounded(line, CPAPER_ListedName(slot), kLineChars);
    if (size != nullptr) GlobalFree(size);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so restoring the selection does not run CPAPER_OnList and
  // overwrite the edits. On the first fill nothing was selected, and nothing is selected here.
  if (selected >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  // Comes after the selection, since selecting a line may scroll the list to make it visible.
  if (top >= 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

INT_PTR CPAPER_OnInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall) {
  // Done before the state and the data are looked up, as those calls are given nothing but the
  // window.
  SetWindowLongPtrW(hWindow, DWLP_USER, lParam);
  SheetState* state = PG_GetSheetState(hWindow);
  const SheetData* data = PG_GetDialogUserData(hWindow);
  CustomPaperEditEntry* first = nullptr;
  if (state != nullptr && data != nullptr) {
    // Frees a list that an earlier run may have left in the work bytes; storing the new pointer
    // over it would lose it.
    CPAPER_ReleaseEntries(state);
    first = CPAPER_BuildEntries(state->pModelContext, state->hPrinter, data->current.pSettings,
                                data->current.pPrinterSettings, SheetUnit(state), PG_CanWriteMachineRegistry());
  }
  if (first == nullptr) {
    // Nothing to edit: the dialog closes as if cancelled.
    EndDialog(hWindow, IDCANCEL);
    return 0;
  }
  // The list is stored before PG_OnDialogInit runs, so a handler called from there finds its
  // entries.
  PutEntries(state, first);
  CPAPER_ShowRanges(hWindow, first);
  const INT_PTR answer = PG_OnDialogInit(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  // Follows PG_OnDialogInit, so that this has the last word on the four size controls.
  if (first->dwMayChangeSizes == 0) {
    for (INT id : {CPAPER_WIDTH_EDIT, CPAPER_WIDTH_UPDOWN, CPAPER_LENGTH_EDIT, CPAPER_LENGTH_UPDOWN})
      EnableWindow(GetDlgItem(hWindow, id), FALSE);
  }
  CPAPER_FillList(hWindow, first);
  // The first fill had no selection to restore, so slot 0 is selected here, matching the slot that
  // ShowSlot displays below.
  SendDlgItemMessageW(hWindow, CPAPER_LIST, LB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(hWindow, CPAPER_WIDTH_EDIT, EM_LIMITTEXT, kSizeEditChars, 0);
  SendDlgItemMessageW(hWindow, CPAPER_LENGTH_EDIT, EM_LIMITTEXT, kSizeEditChars, 0);
  // EM_LIMITTEXT counts characters, but the name's limit is in bytes. Double-byte characters can
  // pass this limit and are caught in CPAPER_OnNameEdit.
  SendDlgItemMessageW(hWindow, CPAPER_NAME_EDIT, EM_LIMITTEXT, CPAPER_NAME_BYTES, 0);
  ShowSlot(hWindow, first, 0);
  SetUnitButtons(hWindow, first->wUnit);
  // Enter in an edit means OK, whose id is not IDOK.
  SendMessageW(hWindow, DM_SETDEFID, CPAPER_OK_BUTTON, 0);
  return answer;
}

INT_PTR CPAPER_OnCommand(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall) {
  // Esc and the window's close box arrive as IDCANCEL. The edits are dropped before the engine
  // handles the command, and handlers that run afterwards find no list and do nothing.
  if (LOWORD(wParam) == IDCANCEL) CPAPER_ReleaseEntries(PG_GetSheetState(hWindow));
  return PG_OnControlMessage(hWindow, uMessage, wParam, lParam, nWindow, pCall);
}

INT_PTR CPAPER_OnDestroy(HWND hWindow, UINT, WPARAM, LPARAM, INT, PgCallRecord*) {
  // Covers every way the window can go; after OK or Cancel there is nothing left to free.
  CPAPER_ReleaseEntries(PG_GetSheetState(hWindow));
  return 0;
}

INT_PTR CPAPER_OnList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*, LPCVOID) {
  if (uMessage != WM_COMMAND || HIWORD(wParam) != LBN_SELCHANGE) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  // Shows the new slot from its entry. Text still standing in the edits is replaced, not saved.
  if (first != nullptr) ShowSlot(window, first, SelectedIndex(window));
  return 0;
}

INT_PTR CPAPER_OnWidthEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                           LPCVOID) {
  return SizeEditMessage(pContext, uMessage, wParam, CPAPER_SIDE_WIDTH);
}

INT_PTR CPAPER_OnLengthEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                            LPCVOID) {
  return SizeEditMessage(pContext, uMessage, wParam, CPAPER_SIDE_LENGTH);
}

INT_PTR CPAPER_OnUpDown(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo* pItem,
                        LPCVOID) {
  // An up-down reports through WM_VSCROLL: SB_THUMBPOSITION with the new position in the high
  // word, and SB_ENDSCROLL when the button is let go.
  if (uMessage != WM_VSCROLL) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  if (first == nullptr || first->dwMayChangeSizes == 0) return 0;
  if (LOWORD(wParam) == SB_ENDSCROLL) {
    // The list is refilled once at the end of the scroll rather than at each step of a held arrow.
    CPAPER_FillList(window, first);
    return 0;
  }
  if (LOWORD(wParam) != SB_THUMBPOSITION) return 0;
  const INT side = pItem->nControlId == CPAPER_WIDTH_UPDOWN ? CPAPER_SIDE_WIDTH : CPAPER_SIDE_LENGTH;
  WORD& last = side == CPAPER_SIDE_WIDTH ? first->wLastWidthPosition : first->wLastLengthPosition;
  // Compared with the side's last position: 0 to 1 gives -1 and 5 to 4 gives 1. At the ends the
  // position stays put: 0 to 0 is the up arrow and gives 1, while 100 to 100 is the down arrow and
  // gives -1.
  const INT position = static_cast<SHORT>(HIWORD(wParam));
  // Under the control's own range the up arrow lowers the position: a
  // position that rose (or stayed above 0) is the down arrow.
  const INT delta = position > 0 && position >= static_cast<INT>(last) ? -1 : 1;
  // Stored before the step is tried, so the next arrow is compared with the control's real
  // position even when this step is refused.
  last = static_cast<WORD>(position);
  CustomPaperEditEntry* slot = SelectedSlot(window, first);
  if (slot == nullptr) return 0;
  const CustomPaperMeasure measure = MeasureOf(window, first, pContext);
  WCHAR text[kSizeEditChars + 1] = {};
  // The step starts from the text in the edit, which may be typed and not yet checked.
  GetDlgItemTextW(window, EditOf(side), text, kSizeEditChars + 1);
  INT shown = 0;
  const INT result = CPAPER_StepValue(slot, &measure, side, text, delta, &shown);
  // Just the edit is rewritten here; the list line follows at SB_ENDSCROLL.
  if (result == CPAPER_CHECK_OK) {
    WCHAR value[CPAPER_LENGTH_CHARS] = {};
    CPAPER_FormatLength(shown, measure.wUnit, value);
    SetOwnText(window, EditOf(side), value);
    return 0;
  }
  // A margin refusal shows its box each time. Any other refusal does so when the flag is down;
  // with the flag up the step passes without a box and lowers it. In each case the kept value is
  // put back.
  if (result == CPAPER_CHECK_MARGINS) {
    first->dwMessageShown = 1;
    ShowWarning(window, CPAPER_IDS_MARGINS, nullptr);
  } else if (first->dwMessageShown == 0) {
    first->dwMessageShown = 1;
    ShowCheckMessage(window, slot, &measure, side, result);
  } else {
    first->dwMessageShown = 0;
  }
  RestoreEdit(window, slot, &measure, side);
  return 0;
}

INT_PTR CPAPER_OnUnitButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo* pItem,
                            LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  if (first == nullptr) return 0;
  // Set before the calls below, which read the unit from the first entry. The kept sizes do not
  // change, and the list is not refilled because it does not follow this unit.
  first->wUnit = pItem->nControlId == CPAPER_INCH_RADIO ? CPAPER_UNIT_INCH : CPAPER_UNIT_MM;
  CPAPER_ShowRanges(window, first);
  const CustomPaperEditEntry* slot = SelectedSlot(window, first);
  if (slot != nullptr) ShowSizes(window, first, slot);
  return 0;
}

INT_PTR CPAPER_OnNameCheckBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                              LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  CustomPaperEditEntry* slot = first != nullptr ? SelectedSlot(window, first) : nullptr;
  if (slot == nullptr) return 0;
  // No administrator test is needed here: CPAPER_ShowNameState disables the box for a user who may
  // not change the name.
  const BOOL checked = IsDlgButtonChecked(window, CPAPER_NAME_CHECK) == BST_CHECKED;
  // Clearing the box is the user's own choice to drop the name.
  if (!checked) slot->szUserName[0] = 0;
  // Written as the dialog's own text, so the EN_CHANGE it causes is ignored; the list is refilled
  // once, below.
  SetOwnText(window, CPAPER_NAME_EDIT, slot->szUserName);
  EnableName(window, checked);
  CPAPER_FillList(window, first);
  return 0;
}

INT_PTR CPAPER_OnNameEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                          LPCVOID) {
  if (uMessage != WM_COMMAND) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  CustomPaperEditEntry* slot = first != nullptr ? SelectedSlot(window, first) : nullptr;
  HWND edit = GetDlgItem(window, CPAPER_NAME_EDIT);
  if (slot == nullptr) return 0;
  switch (HIWORD(wParam)) {
    case EN_CHANGE: {
      // Only what the user types changes the name: the dialog's own texts
      // (and a field the user cannot reach) leave it alone.
      if (settingOwnText != 0 || !IsWindowEnabled(edit)) return 0;
      WCHAR text[CPAPER_NAME_CHARS] = {};
      GetWindowTextW(edit, text, CPAPER_NAME_CHARS);
      // The limit is in ANSI bytes, so the length has to be measured after conversion and not in
      // characters.
      const INT bytes = AnsiBytes(text);
      if (bytes > CPAPER_NAME_BYTES) {
        // A text over the limit is refused whole: the edit goes back to the last name kept in the
        // slot, with the caret at its end.
        SetOwnText(window, CPAPER_NAME_EDIT, slot->szUserName);
        SendMessageW(edit, EM_SETSEL, CPAPER_NAME_BYTES, CPAPER_NAME_BYTES);
        return 0;
      }
      if (bytes == CPAPER_NAME_BYTES) SendMessageW(edit, EM_SETSEL, CPAPER_NAME_BYTES, CPAPER_NAME_BYTES);
      // The slot follows each accepted change, so OK saves the name from the entry without reading
      // the edit.
      lstrcpynW(slot->szUserName, text, CPAPER_NAME_CHARS);
      CPAPER_FillList(window, first);
      return 0;
    }
    case EN_KILLFOCUS:
      // The same one-time excuse as for the size edits: a box of the dialog took the focus, so
      // this loss is not checked.
      if (first->dwMessageShown != 0) {
        first->dwMessageShown = 0;
        return 0;
      }
      CPAPER_ValidateName(window, first);
      return 0;
    default:
      return 0;
  }
}

INT_PTR CPAPER_OnDefault(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*,
                         LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  if (first == nullptr) return 0;
  // The kept positions go back to 0 together with the controls' own, set at the end of this
  // function. If they differed, the next arrow could be taken for the wrong direction.
  first->wLastWidthPosition = 0;
  first->wLastLengthPosition = 0;
  first->dwMessageShown = 0;
  first->wUnit = SheetUnit(PG_GetSheetState(window));
  for (CustomPaperEditEntry* slot = first; slot != nullptr; slot = slot->pNext) {
    // Each slot takes its form name as its user name, even where the sizes may not change. This
    // touches the entries alone; nothing is saved before OK.
    lstrcpynW(slot->szUserName, slot->szFormName, CPAPER_NAME_CHARS);
    if (first->dwMayChangeSizes != 0) {
      slot->wWidth = CPAPER_DEFAULT_WIDTH;
      slot->wLength = CPAPER_DEFAULT_LENGTH;
    }
  }
  CPAPER_FillList(window, first);
  // CPAPER_FillList has just restored the old selection, so the first slot is selected explicitly
  // before it is shown.
  SendDlgItemMessageW(window, CPAPER_LIST, LB_SETCURSEL, 0, 0);
  ShowSlot(window, first, 0);
  SetUnitButtons(window, first->wUnit);
  CPAPER_ShowRanges(window, first);
  SendDlgItemMessageW(window, CPAPER_WIDTH_UPDOWN, UDM_SETPOS, 0, 0);
  SendDlgItemMessageW(window, CPAPER_LENGTH_UPDOWN, UDM_SETPOS, 0, 0);
  return 0;
}

INT_PTR CPAPER_OnOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*, LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  CustomPaperEditEntry* first = EntriesOf(window);
  if (first == nullptr) return 0;
  // Enter presses OK without moving the focus, so a text just typed has not had its EN_KILLFOCUS
  // check. A click moves the focus to the button first, and no edit matches here. Without a
  // focused window the id is 0, which matches none either.
  const INT focused = GetDlgCtrlID(GetFocus());
  if (first->dwMayChangeSizes != 0 && (focused == CPAPER_WIDTH_EDIT || focused == CPAPER_LENGTH_EDIT) &&
      !CheckSide(window, pContext, first, focused == CPAPER_WIDTH_EDIT ? CPAPER_SIDE_WIDTH : CPAPER_SIDE_LENGTH,
                 TRUE))
    return 0;
  // The name is checked under the same condition; a refused one keeps the dialog open with the
  // corrected text.
  if (focused == CPAPER_NAME_EDIT && !CPAPER_ValidateName(window, first)) return 0;
  if (!SaveAll(window, first)) {
    // Nothing is lost: the dialog stays open to try again or cancel.
    ShowWarning(window, CPAPER_IDS_SAVE_FAILED, nullptr);
    return 0;
  }
  // Comes after SaveAll, which reads the entries, and before EndDialog, so that focus messages
  // sent while the dialog closes find no list to check.
  CPAPER_ReleaseEntries(PG_GetSheetState(window));
  // The dialog's result is the id of the pressed button.
  EndDialog(window, LOWORD(wParam));
  return 0;
}

INT_PTR CPAPER_OnCancel(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM, const CtrlInfo*, LPCVOID) {
  if (!PG_IsButtonClick(uMessage, wParam)) return 0;
  HWND window = PG_GetContextWindow(pContext);
  // The edits live in the entries alone until OK saves them, so freeing the list is all it takes
  // to drop them.
  CPAPER_ReleaseEntries(PG_GetSheetState(window));
  EndDialog(window, LOWORD(wParam));
  return 0;
}
