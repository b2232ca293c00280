// The window check over the page engine's windows: the ranges the engine
// gives a control's item, and the check with every rule on.
#include "engine_window_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "choice_list.h"
#include "illustrations/picture_engine.h"
#include "page_engine/bars.h"
#include "page_engine/control_context.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_catalogue.h"
#include "page_parts/main_page.h"
#include "pages/configuration_page.h"
#include "settings_ids.h"

namespace engine_window_check {

INT CatalogueWindowOf(HWND window) {
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(window, DWLP_DLGPROC));
  for (INT n = 0; n < PG_WINDOW_SLOTS; ++n)
    for (INT v = 0; v < 3; ++v)
      if (const WindowRecord* record = PG_GetWindowRecord(n, v); record != nullptr && record->pfnDlgProc == proc)
        return n;
  return -1;
}

namespace {

// A choice's value as a number of its list's type.
double ChoiceNumber(const ChoiceEntry& entry, SHORT nType) {
  switch (nType) {
    case DMA_TYPE_SHORT: return static_cast<SHORT>(entry.value);
    case DMA_TYPE_WORD: return static_cast<WORD>(entry.value);
    case DMA_TYPE_BYTE: return static_cast<BYTE>(entry.value);
    case DMA_TYPE_DWORD: return static_cast<DWORD>(entry.value);
    default: return static_cast<INT>(entry.value);
  }
}

// The least and the most value of the choices of an item over a list of
// them (kinds 1 and 2); none for any other list.
std::optional<window_checks::ItemNumbers> ChoiceValueRange(HWND window, const CtrlInfo* item, WORD wSetting) {
  const ChoiceList* list = PG_GetItemChoiceList(window, item);
  if (list == nullptr || (list->wKind != CHOICE_KIND_LIST && list->wKind != CHOICE_KIND_ON_OFF) ||
      list->cEntries <= 0 || list->nValueType == DMA_TYPE_TEXT)
    return std::nullopt;
  double least = ChoiceNumber(list->pEntries[0], list->nValueType);
  double most = least;
  for (INT i = 1; i < list->cEntries; ++i) {
    least = std::min(least, ChoiceNumber(list->pEntries[i], list->nValueType));
    most = std::max(most, ChoiceNumber(list->pEntries[i], list->nValueType));
  }
  return window_checks::ItemNumbers{
      window_checks::NumberRange{least, most, "the choices of setting " + std::to_string(wSetting)}};
}

// A combo a user may type a number into takes any number of its item's
// range (a size typed between the sizes it lists); a combo whose item gives
// no range takes its entries alone.
std::optional<window_checks::ItemNumbers> TypedComboNumbers(HWND window, INT nWindow,
                                                            const CatalogueWindow& catalogue, HWND combo,
                                                            const CtrlInfo* item) {
  if ((GetWindowLongW(combo, GWL_STYLE) & 3) != CBS_DROPDOWN) return std::nullopt;
  const BindingEntry* entry = PG_GetItemBinding(window, item);
  ControlContext context{};
  INT least = 1;
  INT most = 0;  // a combo of another setting leaves them as they are
  if (entry == nullptr || !PG_InitControlContext(&context, window, nullptr, nWindow, 0, catalogue.nType) ||
      !PG_GetItemRange(&context, item, &least, &most) || least > most)
    return window_checks::ItemNumbers{};
  return window_checks::ItemNumbers{window_checks::NumberRange{
      static_cast<double>(least), static_cast<double>(most),
      "setting " + std::to_string(entry->wSettingId) + " of its item"}};
}

}  // namespace

std::optional<window_checks::ItemNumbers> ItemNumbers(HWND control) {
  HWND window = GetParent(control);
  const INT nWindow = CatalogueWindowOf(window);
  CatalogueWindow catalogue{};
  if (nWindow < 0 || !PG_GetCatalogueWindow(nWindow, &catalogue)) return std::nullopt;
  const CtrlInfo* item = PG_FindItemByControlId(window, nWindow, GetDlgCtrlID(control));
  if (item == nullptr || item->pKindData == nullptr) return std::nullopt;
  const BindingEntry* entry = PG_GetItemBinding(window, item);
  const EditSpec* spec =
      item->nKind == PG_KIND_EDIT ? static_cast<const EditKindData*>(item->pKindData)->pSpec : nullptr;
  if (item->nKind == PG_KIND_COMBO) return TypedComboNumbers(window, nWindow, catalogue, control, item);
  BOOL scaled = FALSE;
  if (item->nKind == PG_KIND_UPDOWN) scaled = *static_cast<const INT*>(item->pKindData) != 0;
  else if (item->nKind == PG_KIND_TRACKBAR) scaled = static_cast<const TrackbarSpec*>(item->pKindData)->fScaled;
  else if (spec == nullptr || (spec->wFlags & PG_EDIT_NUMERIC) == 0) return std::nullopt;
  if (entry == nullptr) return std::nullopt;
  // A field over a list of choices shows a choice's value: its range is
  // theirs (the engine's range of such an item counts positions).
  if (spec != nullptr) {
    if (const auto values = ChoiceValueRange(window, item, entry->wSettingId)) return values;
  }
  ControlContext context{};
  INT least = 0;
  INT most = 0;
  if (!PG_InitControlContext(&context, window, nullptr, nWindow, 0, catalogue.nType) ||
      !PG_GetItemRange(&context, item, &least, &most))
    return window_checks::ItemNumbers{};
  const std::string from = "setting " + std::to_string(entry->wSettingId) + " of its item";
  if (spec == nullptr) {
    const auto position = [&](INT value) {
      if (scaled) CTL_ScaleItemNumber(2, entry->wSettingId, entry->wValueType, value, &value);
      return value;
    };
    return window_checks::ItemNumbers{window_checks::NumberRange{static_cast<double>(position(least)),
                                                                 static_cast<double>(position(most)), from}};
  }
  // The engine's own conversions, on a copy of the format it rewrites.
  NumberFormat format = spec->pFormat != nullptr ? *spec->pFormat : NumberFormat{0, 0};
  EditSpec work = *spec;
  work.pFormat = &format;
  const auto shown = [&](INT value) {
    if (format.fScaled != 0) CTL_ScaleItemNumber(2, entry->wSettingId, entry->wValueType, value, &value);
    if ((work.wFlags & PG_EDIT_UNITS) != 0)
      CTL_ConvertEditUnits(window, 2, entry->wSettingId, entry->wValueType, value, &value, &work);
    return value;
  };
  const INT shownLeast = shown(least);
  const INT shownMost = shown(most);
  const double scale = (work.wFlags & PG_EDIT_DECIMALS) != 0 ? std::pow(10.0, format.wDecimals) : 1.0;
  return window_checks::ItemNumbers{window_checks::NumberRange{shownLeast / scale, shownMost / scale, from}};
}

namespace {

bool Opens(const CtrlInfo& item) {
  if (item.nKind != PG_KIND_BUTTON || item.pKindData == nullptr) return false;
  // A variant button's kind data is its item sets' records, not an action:
  // it opens what the record of the sheet's item set opens.
  if (item.pfnHandler == &PG_VariantButtonHandler) {
    const auto* variants = static_cast<const VariantButtonData*>(item.pKindData);
    if (variants->pRecords == nullptr) return false;
    return std::any_of(variants->pRecords, variants->pRecords + variants->cRecords, Opens);
  }
  const auto* action = static_cast<const ButtonActionData*>(item.pKindData);
  return action->nAction == PG_ACTION_DIALOG || action->nAction == PG_ACTION_NESTED_SHEET;
}

}  // namespace

std::vector<INT> OpeningButtons(INT nWindow) {
  std::vector<INT> ids;
  for (INT v = 0; v < 3; ++v) {
    const WndInfoEntry* entry = PG_GetWindowEntry(nWindow, v);
    if (entry == nullptr || entry->pInfo == nullptr) continue;
    for (WORD i = 0; i < entry->pInfo->cItems; ++i) {
      const CtrlInfo& item = entry->pInfo->pItems[i];
      if (item.nControlId == PG_NONE || !Opens(item)) continue;
      if (std::find(ids.begin(), ids.end(), item.nControlId) == ids.end()) ids.push_back(item.nControlId);
    }
  }
  return ids;
}

void ExpectSound(HWND window, const std::string& picture) {
  window_checks::WindowFacts facts;
  facts.name = picture;
  facts.itemNumbers = ItemNumbers;
  facts.clickButtons = true;
  // The engine paints the pictures and choice icons of its items itself,
  // and the pictures it binds by id (subclassed by its picture procedure).
  facts.isPicture = [](HWND control) {
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)) == &ILL_SubclassProc) return true;
    HWND window = GetParent(control);
    const INT nWindow = CatalogueWindowOf(window);
    const CtrlInfo* item = nWindow < 0 ? nullptr : PG_FindItemByControlId(window, nWindow, GetDlgCtrlID(control));
    return item != nullptr && (item->nKind == PG_KIND_PICTURE || item->nKind == PG_KIND_ICON);
  };
  // Ticking the status-monitor link asks the printer for its options: the
  // tests' printer is a file that never answers, and the box then unticks
  // itself and empties the printer's address, as a printer out of reach
  // must. Its click is tried where a test gives it a printer.
  facts.leaveUnclicked = [](HWND button) {
    HWND window = GetParent(button);
    const INT nWindow = CatalogueWindowOf(window);
    const CtrlInfo* item = nWindow < 0 ? nullptr : PG_FindItemByControlId(window, nWindow, GetDlgCtrlID(button));
    return item != nullptr && item->pfnHandler == &PG_MonitorLinkHandler;
  };
  for (const window_checks::Finding& finding : window_checks::CheckWindow(window, facts)) ADD_FAILURE() << finding;
}

}  // namespace engine_window_check
