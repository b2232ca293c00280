// The custom size dialog: its item table, the paired check of width and
// length, the inch display that keeps the stored millimetres stable, and
// the OK that the paper rules must pass.
#include "dialogs/custom_size.h"

#include <commctrl.h>

#include <utility>

#include "constraints/constraint_engine.h"
#include "dm_client.h"
#include "item_values.h"
#include "page_engine/button_actions.h"
#include "page_engine/check_radio.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/margin_checks.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/setting_rules.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "page_engine/unit_values.h"
#include "page_parts/label_helpers.h"
#include "page_parts/shared_handlers.h"
#include "page_parts/size_warnings.h"
#include "utilities.h"

namespace {

// Runs a dialog that edits a paper width and length in millimetres or inches. One item table binds
// the controls to their settings, and both edits share one specification whose commit check is
// PG_CheckPairedSize. That check reads both boxes, lets PG_SnapInchValue correct the new value
// while inches are shown, then refuses a length below the width or a size the margins do not fit
// in. OK first has the items validate, then judges the paper setting again, and passes the click
// on only when both succeed. pairCheckBusy is shared by the check and its warnings and stops the
// check from entering itself.
constexpr INT kSizeWindow = 55;
constexpr DWORD kSizeHelpTopic = 43200;
constexpr INT kSizeCaptionId = 265;
constexpr INT kSizeWidthPrefixId = 9310;
constexpr INT kSizeLengthPrefixId = 9311;
// The margin sides a size edit moves.
constexpr INT kSizeWidthSide = 0;
constexpr INT kSizeLengthSide = 1;

// Set while a warning of the paired check is up: the focus moves the box
// causes must not run the check again.
INT pairCheckBusy = 0;

constexpr WORD kSizeShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kSizeWidth[] = {{CSIZE_SET_WIDTH, kSizeShown}};
constexpr ItemSetting kSizeLength[] = {{CSIZE_SET_LENGTH, kSizeShown}};
constexpr ItemSetting kSizeWidthLabel[] = {{CSIZE_SET_WIDTH, 0}};
constexpr ItemSetting kSizeLengthLabel[] = {{CSIZE_SET_LENGTH, 0}};

// Both edits: a length of one decimal (two in inches), converted between
// millimetres and inches, at most 5 characters, checked on every occasion.
NumberFormat g_sizeFormat = {1, 0};
constexpr WORD kSizeEditFlags = PG_EDIT_NUMERIC | 0x0020 | PG_EDIT_DECIMALS | PG_EDIT_UNITS;
// Both edits use this one specification, which is why the paired check can read the other box with
// the specification it was given for the edited one.
const EditSpec kSizeEditSpec = {kSizeEditFlags, 5, nullptr, &g_sizeFormat, 0xFF, &PG_CheckPairedSize};
const EditKindData kSizeEditData = {&kSizeEditSpec};
constexpr INT kSizeUnscaled = 0;
constexpr StaticSpec kSizeLabelSpec = {PG_STATIC_STATE_ONLY, 0};
constexpr INT kSizeUnitButtons[] = {CSIZE_MM_RADIO, CSIZE_INCH_RADIO};
constexpr RadioGroupSpec kSizeUnitPair = {2, kSizeUnitButtons};
constexpr ButtonActionData kSizeOkAction = {PG_ACTION_OK, nullptr};

// Derives the setting count from the pointer, so an item without a setting, such as a unit radio
// or OK, gets count 0 together with its null pointer.
constexpr CtrlInfo SizeItem(INT nControlId, const ItemSetting* pSettings, SHORT nKind,
                            PG_ItemHandler pfnHandler, LPCVOID pKindData, INT nResourceId = PG_NONE) {
  return CtrlInfo{
      nControlId, pSettings != nullptr ? 1 : 0, pSettings, nKind, pfnHandler, pKindData, PG_NONE, nResourceId,
      nullptr};
}

constexpr CtrlInfo kSizeItems[] = {
    SizeItem(CSIZE_WIDTH_EDIT, kSizeWidth, PG_KIND_EDIT, nullptr, &kSizeEditData),
    SizeItem(CSIZE_WIDTH_UPDOWN, kSizeWidth, PG_KIND_UPDOWN, nullptr, &kSizeUnscaled),
    SizeItem(CSIZE_WIDTH_RANGE, kSizeWidthLabel, PG_KIND_STATIC, &PG_RangeLabelHandler, &kSizeLabelSpec,
             kSizeWidthPrefixId),
    SizeItem(CSIZE_WIDTH_UNIT, kSizeWidthLabel, PG_KIND_STATIC, &PG_UnitLabelHandler, &kSizeLabelSpec),
    SizeItem(CSIZE_LENGTH_EDIT, kSizeLength, PG_KIND_EDIT, nullptr, &kSizeEditData),
    SizeItem(CSIZE_LENGTH_UPDOWN, kSizeLength, PG_KIND_UPDOWN, nullptr, &kSizeUnscaled),
    SizeItem(CSIZE_LENGTH_RANGE, kSizeLengthLabel, PG_KIND_STATIC, &PG_RangeLabelHandler, &kSizeLabelSpec,
             kSizeLengthPrefixId),
    SizeItem(CSIZE_LENGTH_UNIT, kSizeLengthLabel, PG_KIND_STATIC, &PG_UnitLabelHandler, &kSizeLabelSpec),
    SizeItem(CSIZE_MM_RADIO, nullptr, PG_KIND_RADIO, &PG_UnitRadioHandler, &kSizeUnitPair),
    SizeItem(CSIZE_INCH_RADIO, nullptr, PG_KIND_RADIO, &PG_UnitRadioHandler, &kSizeUnitPair),
    SizeItem(CSIZE_OK, nullptr, PG_KIND_BUTTON, &PG_HandleCustomSizeOk, &kSizeOkAction),
};

constexpr WORD kSizeItemCount = static_cast<WORD>(sizeof(kSizeItems) / sizeof(kSizeItems[0]));

// A warning of the paired check, shown with the check held off.
void SizeWarnHeld(HWND hWindow, INT nTextId) {
  // The flag is no counter: it needs none, because the check returns at once while it is set and
  // so cannot raise a second warning. Any branch added here must still reach the line that clears
  // it.
  pairCheckBusy = 1;
  if (nTextId == CPAPER_IDS_LENGTH_ERROR) {
    CPAPER_ShowLengthError(hWindow, UTIL_ResourceModule());
  } else if (nTextId == CPAPER_IDS_WIDTH_ERROR) {
    CPAPER_ShowWidthError(hWindow, UTIL_ResourceModule());
  } else {
    PG_ShowResourceMessage(hWindow, kSizeCaptionId, nullptr, MB_ICONWARNING | MB_OK, nTextId, nullptr);
  }
  pairCheckBusy = 0;
}

// A refused value: the box shows its committed value again and keeps the
// focus.
INT SizeRefuse(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec, INT nTextId) {
  // The order matters: the warning comes first with the check held off, then the old value
  // replaces the refused text, and only then does the focus go back. SetFocus runs with the flag
  // already cleared, so by then the box must no longer hold the refused value.
  HWND window = PG_GetContextWindow(pContext);
  SizeWarnHeld(window, nTextId);
  CTL_ShowEditValue(pContext, pItem, pSpec);
  SetFocus(GetDlgItem(window, pItem->nControlId));
  return 2;
}

}  // namespace

const WndInfo CSIZE_WindowInfo = {kSizeItems, kSizeItemCount, kSizeHelpTopic, nullptr, nullptr, 0};

INT_PTR CALLBACK PG_Window55Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  PG_MessageHandler handler = nullptr;
  INT slot = -1;
  // A message without a handler answers 0, which leaves it to the dialog manager's default
  // processing. The slot number is only needed for the lookup call.
  if (!PG_LookupMessageHandler(uMessage, wParam, lParam, PG_TYPE_DIALOG, &handler, &slot)) return 0;
  return PG_DispatchMessage(hWindow, uMessage, wParam, lParam, kSizeWindow, PG_TYPE_DIALOG, handler);
}

// Works in two units: the comparison of the two sides uses the units on display, while the margin
// check takes the stored tenths of a millimetre. Any item other than the width edit is treated as
// the length edit.
INT PG_CheckPairedSize(ControlContext* pContext, UINT, const CtrlInfo* pItem, const EditSpec* pSpec,
                       LPVOID pValue, LPARAM) {
  // A nested call while a warning is up answers "do not commit" without showing another warning.
  if (pairCheckBusy != 0) return 2;
  HWND window = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(window);
  if (pItem == nullptr || pSpec == nullptr || pValue == nullptr || state == nullptr) return -1;
  const BOOL widthEdited = pItem->nControlId == CSIZE_WIDTH_EDIT;
  const CtrlInfo* other =
      PG_FindItemByControlId(window, pContext->nWindow, widthEdited ? CSIZE_LENGTH_EDIT : CSIZE_WIDTH_EDIT);
  if (other == nullptr) return -1;
  INT shown = 0;
  INT otherShown = 0;
  // Reads the edited box and its partner in display units, so shown and otherShown are hundredths
  // of an inch while inches are selected and tenths of a millimetre otherwise.
  for (const auto& [item, out] : {std::pair{pItem, &shown}, std::pair{other, &otherShown}}) {
    const INT read = CTL_ReadEditText(pContext, item, out, nullptr, pSpec, TRUE);
    if (read == PG_EDIT_TEXT_BAD) return 1;  // the edit refuses it itself
    if (read == PG_EDIT_TEXT_ERROR) return -1;
  }
  // The value word's low 32 bits hold the number (a value word or an INT).
  auto* value = static_cast<INT*>(pValue);
  const BOOL inch = state->nUnitSystem == PG_UNITS_INCH;
  // The snap has to come before the comparison and the margin check, since both must judge the
  // value that will be committed and not the raw conversion.
  if (inch) PG_SnapInchValue(value, window, pContext, pItem, shown, pItem->nControlId);
  // The partner was read in display units, so the edited value is brought to the same units: 2540
  // tenths of a millimetre become 1000 hundredths of an inch.
  const INT edited = inch ? UTIL_MmToInch(*value) : *value;
  const INT width = widthEdited ? edited : otherShown;
  const INT length = widthEdited ? otherShown : edited;
  // Equal sides pass. With a length of 2970, a width of 2970 is accepted and a width of 3000 is
  // refused with the width text; had the length been the edited side, the length text would
  // appear.
  if (length < width)
    return SizeRefuse(pContext, pItem, pSpec, widthEdited ? CPAPER_IDS_WIDTH_ERROR : CPAPER_IDS_LENGTH_ERROR);
  if (PG_CheckPaperMarginChange(pContext, nullptr, CSIZE_CUSTOM_PAPER,
                                widthEdited ? kSizeWidthSide : kSizeLengthSide, *value,
                                TRUE) == PG_MARGINS_FIT)
    return 1;
  return SizeRefuse(pContext, pItem, pSpec, CSIZE_IDS_MARGINS_DO_NOT_FIT);
}

// Tries three cases in order: an up-down step, a conversion that lands just outside the range, and
// a text that still shows the stored value. When none applies, *pValue keeps the plain conversion
// and the answer is 0.
INT PG_SnapInchValue(INT* pValue, HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, INT nShown,
                     INT nControlId) {
  INT minimum = 0;
  INT maximum = 0;
  if (pValue == nullptr || !PG_GetItemRange(pContext, pItem, &minimum, &maximum)) return 0;
  const INT inchMinimum = UTIL_MmToInch(minimum);
  const INT inchMaximum = UTIL_MmToInch(maximum);
  const EditTextState* text = CTL_FindEditTextState(hWindow, nControlId);
  // Both exits of this block return, so a step never reaches the range and stored value cases
  // below.
  if (text != nullptr && text->fInMessage == 1) {
    // An up-down step: its lowest stop is the inch minimum itself.
    if (*pValue != minimum) return 0;
    *pValue = UTIL_InchToMm(inchMinimum);
    return 1;
  }
  // Rounding to hundredths of an inch can push a permitted entry out of the millimetre range. A
  // minimum of 900 would show as 354, which is 899.16 tenths of a millimetre and so below 900; the
  // value is set to 900 instead of being refused.
  if (nShown >= inchMinimum && nShown <= inchMaximum && (*pValue < minimum || *pValue > maximum)) {
    *pValue = *pValue < minimum ? minimum : maximum;
    return 1;
  }
  // An unchanged text must not alter the setting. A stored 2970 shows as 1169, which converts back
  // to 2969.26, so without this step each commit in inches could move the value; the stored 2970
  // is used instead.
  const BindingEntry* stored = PG_GetItemBinding(hWindow, pItem);
  if (stored == nullptr) return 0;
  const INT storedValue = ITEM_ValueAsInt(&stored->value, stored->wValueType);
  if (nShown != UTIL_MmToInch(storedValue)) return 0;
  *pValue = storedValue;
  return 1;
}

// Judges the paper from the context's settings, not from the boxes. A missing state, settings,
// paper value or result record answers 1, the same as a refusal, so OK keeps the dialog open.
INT PG_CheckPaperAfterSizeChange(ControlContext* pContext) {
  HWND window = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(window);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr)
    return 1;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR paper = 0;
  if (DMAC_GetValue(CSIZE_SET_PAPER, settings, printer, &type, &size, &paper) != DMA_OK) return 1;
  ConflictResult* result = CNF_CreateConflictResult();
  if (result == nullptr) return 1;
  ModelContext* model = PG_GetContextModel(pContext);
  // Starts as refused, so the paper passes only by an explicit 1 from the constraint check or by
  // the setting rules reporting the change as written.
  INT answer = 1;
  if (CNF_CheckSetting(0, state->hPrinter, model, settings, printer, nullptr, CSIZE_SET_PAPER, type,
                       PG_CheckValueOf(type, &paper), result, nullptr, 0) == 1) {
    answer = 0;
  } else {
    // The setting rules may hand back an id array; it belongs to this function, which frees it
    // with GlobalFree whether or not the rules passed.
    WORD* ids = nullptr;
    if (PG_RunSettingRules(window, state->hPrinter, 0, model, settings, printer, CSIZE_SET_PAPER, type,
                           &paper, &ids, result) == PG_CHANGE_WRITTEN)
      answer = 0;
    if (ids != nullptr) GlobalFree(ids);
  }
  // Freed only here because the setting rules fill or read the same result record after the
  // constraint check.
  CNF_FreeConflictResult(result);
  return answer;
}

INT_PTR PG_HandleCustomSizeOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const CtrlInfo* items = nullptr;
    INT count = 0;
    HWND window = PG_GetContextWindow(pContext);
    if (!PG_GetSlotItemTable(window, pContext->nWindow, &items, &count)) return 0;
    // Validation comes before the paper check because that check looks only at the stored
    // settings. Any answer other than 0 stops the click here, so the default OK behaviour is not
    // reached.
    if (PG_CallItemHandlers(pContext, PG_MSG_VALIDATE, 0, 0, items, count, 0) != 0) return 0;
    if (PG_CheckPaperAfterSizeChange(pContext) == 1) return 0;
  }
  return CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
