// Static texts, choice descriptions and the conflict-state item.
#include "page_engine/statics.h"

#include "constraints/constraint_engine.h"
#include "page_engine/choice_access.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "utilities.h"

namespace {

// A string of the resource file is shown with at most this many characters.
constexpr INT kStaticStringChars = 255;

// Any mode other than the two tested here leaves the control's text as it is. The state is applied
// last, whatever the mode.
void ShowStaticText(ControlContext* pContext, const CtrlInfo* pItem, const StaticSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  if (pSpec->nMode == PG_STATIC_CHOICE_TEXT) {
    const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
    // The lookup can come back null; the control is then emptied, so that the text of an earlier
    // choice does not stay on screen.
    LPCWSTR text = CTL_GetChoiceText(list, PG_GetCurrentChoiceIndex(window, pItem));
    SetDlgItemTextW(window, pItem->nControlId, text != nullptr ? text : TEXT(""));
  } else if (pSpec->nMode == PG_STATIC_STRING) {
    // The zeroed buffer makes an id of 0 or less, or a string that cannot be loaded, come out as
    // empty text.
    WCHAR text[kStaticStringChars + 1] = {};
    if (pSpec->nStringId > 0)
      LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(pSpec->nStringId), text, kStaticStringChars + 1);
    SetDlgItemTextW(window, pItem->nControlId, text);
  }
  CTL_UpdateItemState(window, pItem, nullptr);
}

// The part of a choice's text behind its last carriage return (a line feed
// right after it belongs to the break); null when it has none.
LPCWSTR DescriptionPart(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  // With "Long edge\r\nBind at left" the scan stops on the \r, the two steps after the loop pass
  // \r and \n, and "Bind at left" is returned. It is a pointer into pszText, not a copy. A text
  // that ends in its break gives an empty string rather than null.
  LPCWSTR last = nullptr;
  for (LPCWSTR p = pszText; *p != 0; ++p)
    if (*p == TEXT('\r')) last = p;
  if (last == nullptr) return nullptr;
  ++last;
  if (*last == TEXT('\n')) ++last;
  return last;
}

}  // namespace

INT_PTR CTL_HandleStatic(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo* pItem,
                         LPCVOID pKindData) {
  const auto* spec = static_cast<const StaticSpec*>(pKindData);
  if (pItem != nullptr && spec != nullptr && PG_IsShowMessage(uMessage, lParam))
    ShowStaticText(pContext, pItem, spec);
  return 0;
}

BOOL CTL_ShowChoiceDescription(ControlContext* pContext, const CtrlInfo* pItem, const ChoiceDescriptionSpec* pSpec) {
  HWND window = PG_GetContextWindow(pContext);
  if (pItem == nullptr || window == nullptr) return FALSE;
  // Following must come before the list and index are read, because the text shown is that of the
  // followed setting. When it fails, the control keeps its old text and state.
  if (pSpec != nullptr && pSpec->nControlId != PG_NONE &&
      !PG_FollowItemSelection(window, pContext, pItem, pContext->nWindow, pSpec->nControlId))
    return FALSE;
  const ChoiceList* list = PG_GetItemChoiceList(window, pItem);
  const INT entry = CTL_GetChoiceKind(list) == CHOICE_KIND_RANGE_SHORT ? 0 : PG_GetCurrentChoiceIndex(window, pItem);
  LPCWSTR part = DescriptionPart(CTL_GetChoiceText(list, entry));
  SetDlgItemTextW(window, pItem->nControlId, part != nullptr ? part : TEXT(""));
  CTL_UpdateItemState(window, pItem, nullptr);
  return TRUE;
}

// Item and record go on untested: CTL_ShowChoiceDescription refuses a null item and takes a null
// record to mean the item's own setting.
INT_PTR CTL_HandleChoiceDescription(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData) {
  if (PG_IsShowMessage(uMessage, lParam))
    CTL_ShowChoiceDescription(pContext, pItem, static_cast<const ChoiceDescriptionSpec*>(pKindData));
  return 0;
}

INT_PTR CTL_HandleConflictState(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID) {
  if (pItem == nullptr || !PG_IsShowMessage(uMessage, lParam)) return 0;
  // No text is set for this control; only its state depends on the check.
  CTL_ApplyConflictVisibility(pContext, pItem);
  return 0;
}
