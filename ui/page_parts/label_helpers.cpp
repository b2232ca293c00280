// Unit names, range texts and composed labels of the feature pages, and the
// two label handlers that keep them current.
#include "page_parts/label_helpers.h"

#include <cstring>

#include "custom_paper.h"
#include "model_db/model_queries.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_engine/unit_values.h"
#include "page_engine/window_lifecycle.h"
#include "utilities.h"

namespace {

// These count characters, not bytes, and LoadStringW takes them as its buffer size. It cuts a
// longer string and still writes the terminator, so a unit name keeps at most 32 characters.
constexpr INT kLabelUnitChars = 33;       // 32 characters and the terminator
constexpr INT kLabelUnitTextChars = 129;  // 128 characters and the terminator
constexpr INT kLabelLabelSuffixId = 466;

// Rounds hundredths of an inch to the nearest ten.
INT LabelRoundToTens(INT nValue) {
  // Integer division drops the remainder, so adding 5 first turns the cut into rounding: 824 gives
  // 829 / 10 = 82 and so 820, while 825 gives 830 / 10 = 83 and so 830.
  return (nValue + 5) / 10 * 10;
}

// The sheet's unit system; millimetres without a sheet.
INT LabelUnitSystemOf(HWND hWindow) {
  // Any stored value other than inches counts as millimetres, so callers get exactly one of the
  // two constants.
  const SheetState* state = PG_GetSheetState(hWindow);
  return state != nullptr && state->nUnitSystem == PG_UNITS_INCH ? PG_UNITS_INCH : PG_UNITS_MM;
}

}  // namespace

INT_PTR PG_RunNextHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData) {
  // Every handler here ends its work by calling this, so the item and kind data passed in are what
  // the next handler sees. A handler can therefore substitute either one for the rest of the
  // chain.
  PG_ItemHandler next = PG_GetNextHandler(pContext);
  return next != nullptr ? next(pContext, uMessage, wParam, lParam, pItem, pKindData) : 0;
}

BOOL CTL_SetUnitLabels(HWND hWindow, INT nUnitFlag, const INT* pnControlIds) {
  HMODULE resources = UTIL_ResourceModule();
  // Both checks come before any control is touched, so FALSE means that no label was changed.
  if (pnControlIds == nullptr || resources == nullptr) return FALSE;
  WCHAR unit[kLabelUnitChars] = {};
  LoadStringW(resources, nUnitFlag != 0 ? PG_IDS_UNIT_INCH : PG_IDS_UNIT_MM, unit, kLabelUnitChars);
  // The list ends at the first 0, so a caller must supply that terminator; without it the loop
  // would read past the array.
  for (const INT* id = pnControlIds; *id != 0; ++id) SetDlgItemTextW(hWindow, *id, unit);
  return TRUE;
}

BOOL CTL_FormatItemRange(HWND hWindow, WORD wSettingId, INT nMinimum, INT nMaximum, INT nUnitFlag,
                         LPWSTR* ppszText) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  // Only a flag of exactly 1 selects inches here, whereas CTL_SetUnitLabels takes any nonzero flag
  // as inches.
  const INT units = nUnitFlag == 1 ? PG_UNITS_INCH : PG_UNITS_MM;
  if (units == PG_UNITS_INCH) {
    nMinimum = CTL_ToInchHundredths(nMinimum, wSettingId);
    nMaximum = CTL_ToInchHundredths(nMaximum, wSettingId);
    ChoiceUnitMode mode{};
    // The rounding is done after the conversion, because it works on hundredths of an inch: 827
    // becomes 830, which reads the same when one decimal is shown. Without a unit mode the bounds
    // keep both decimals.
    if (PAPER_IsCustomSizeItem(wSettingId) && PG_GetUnitMode(PG_GetSheetState(hWindow), &mode) &&
        mode.fOneDigit != 0) {
      nMinimum = LabelRoundToTens(nMinimum);
      nMaximum = LabelRoundToTens(nMaximum);
    }
  }
  INT places = 0;
  CTL_GetDecimalPlaces(wSettingId, units, &places);
  return CTL_FormatRangeText(UTIL_ResourceModule(), nMinimum, nMaximum, places, units, ppszText);
}

BOOL CTL_ComposeUnitText(HMODULE hResource, LPWSTR pszOut, INT cchOut, INT nTextId, INT nPrefixId,
                         INT nSuffixId, LPCWSTR pszExtra) {
  if (hResource == nullptr || pszOut == nullptr || cchOut <= 0 || nTextId < 0) return FALSE;
  WCHAR text[kLabelUnitTextChars] = {};
  // LoadStringW returns 0 for a missing string, so the label is then refused and pszOut is left
  // untouched.
  if (LoadStringW(hResource, static_cast<UINT>(nTextId), text, kLabelUnitTextChars) <= 0) return FALSE;
  return CTL_ComposeLabelText(hResource, pszOut, cchOut, text, nPrefixId, nSuffixId, pszExtra);
}

BOOL CTL_ComposeFeatureLabel(HWND hWindow, LPWSTR pszOut, INT cchOut, WORD wSettingId, INT nPrefixId,
                             INT nSuffixId, LPCWSTR pszExtra) {
  const SheetState* state = PG_GetSheetState(hWindow);
  if (state == nullptr || state->pModelContext == nullptr || pszOut == nullptr) return FALSE;
  LPCWSTR name = nullptr;
  ModelRecord* record = nullptr;
  WORD status = 0;
  BOOL composed = FALSE;
  if (DDD_GetFeature(state->pModelContext, wSettingId, nullptr, nullptr, &name, &record, &status) &&
      name != nullptr)
    composed =
        CTL_ComposeLabelText(UTIL_ResourceModule(), pszOut, cchOut, name, nPrefixId, nSuffixId, pszExtra);
  // The name comes from the same query as the record, so the record is held until the label is
  // composed. It is also freed when the query fails or yields no name but did hand out a record.
  if (record != nullptr) DDD_FreeRecord(&record, -1);
  return composed;
}

INT_PTR PG_RangeLabelHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  if (PG_IsShowMessage(uMessage, lParam) && window != nullptr && pItem != nullptr && pItem->cSettings > 0 &&
      pItem->pSettings != nullptr) {
    const WORD setting = pItem->pSettings[0].wSettingId;
    const WORD type = PG_GetBindingType(PG_GetBindingEntry(pContext, pItem, 0));
    INT minimum = 0;
    INT maximum = 0;
    LPWSTR range = nullptr;
    const BOOL ranged = PG_GetItemRange(pContext, pItem, &minimum, &maximum);
    if (ranged) {
      // Both bounds are scaled with the setting's binding type before formatting, since
      // CTL_FormatItemRange expects the shown form and not the stored numbers.
      CTL_ScaleItemNumber(2, setting, type, minimum, &minimum);
      CTL_ScaleItemNumber(2, setting, type, maximum, &maximum);
    }
    if (ranged && CTL_FormatItemRange(window, setting, minimum, maximum, LabelUnitSystemOf(window), &range)) {
      // The range stands apart from the name in brackets.
      WCHAR extra[PG_LABEL_CHARS] = TEXT(" (");
      PG_AppendTextBounded(extra, range, PG_LABEL_CHARS);
      PG_AppendTextBounded(extra, TEXT(")"), PG_LABEL_CHARS);
      WCHAR label[PG_LABEL_CHARS] = {};
      if (CTL_ComposeFeatureLabel(window, label, PG_LABEL_CHARS, setting, pItem->nLabelStringId,
                                  kLabelLabelSuffixId, extra))
        SetDlgItemTextW(window, pItem->nControlId, label);
    }
    // The range text belongs to this handler and is freed outside the block above, so it is
    // released whether or not the label could be composed.
    if (range != nullptr) GlobalFree(range);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR PG_UnitLabelHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  HWND window = PG_GetContextWindow(pContext);
  if (PG_IsShowMessage(uMessage, lParam) && window != nullptr && pItem != nullptr) {
    // The item's own control is the whole list; the 0 ends it for CTL_SetUnitLabels.
    const INT ids[] = {pItem->nControlId, 0};
    CTL_SetUnitLabels(window, LabelUnitSystemOf(window), ids);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
