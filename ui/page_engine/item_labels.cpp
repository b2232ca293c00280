// Item captions with their keyboard mnemonic, the visibility of labels by
// state and permission, and the read-only look of a sheet without permission.
#include <windows.h>

#include <cstring>

#include "constraints/constraint_engine.h"
#include "model_db/model_queries.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "page_engine/window_lifecycle.h"
#include "utilities.h"

namespace {

constexpr INT kLabelSuffixId = 466;
constexpr INT kButtonSuffixId = 477;
constexpr INT kMnemonicMarkerId = 5188;
constexpr INT kLabelPartChars = 17;     // 16 characters and the terminator
constexpr INT kLabelCaptionChars = 257;
// One past kLastFeature, so the range test for features never takes this id; PG_UpdateItemLabels
// blanks the label's text for it.
constexpr WORD kEmptyLabel = 0x9032;
constexpr WORD kFirstFeature = 0x9000;
constexpr WORD kLastFeature = 0x9031;

// The buffer is emptied first, so PG_NONE, a negative id or a string that can't be loaded all give
// an empty part. LoadStringW cuts longer strings to 16 characters, which is why callers pass
// arrays of kLabelPartChars.
void LoadPart(HMODULE hResource, INT nId, LPWSTR pszOut) {
  pszOut[0] = 0;
  if (nId != PG_NONE && nId >= 0) LoadStringW(hResource, static_cast<UINT>(nId), pszOut, kLabelPartChars);
}

void Show(HWND hControl, BOOL fShow, BOOL fEnable) {
  ShowWindow(hControl, fShow ? SW_SHOW : SW_HIDE);
  EnableWindow(hControl, fEnable);
}

// Converts by length rather than as a string, so a single character needs no terminator after it.
WCHAR LowerOf(WCHAR c) {
  CharLowerBuffW(&c, 1);
  return c;
}

// An item without a flag byte reads as 0, which the callers here treat as an item that needs
// permission.
BYTE ItemFlags(const CtrlInfo* pItem) { return pItem->pbFlags != nullptr ? *pItem->pbFlags : 0; }

// The suffix is a string id for CTL_ComposeLabelText. Check items get none, and a button gets its
// own suffix only when it stands for a feature; otherwise it takes the label suffix.
INT SuffixOf(const CtrlInfo* pItem, BOOL fFeature) {
  if (pItem->nKind == PG_KIND_CHECK) return PG_NONE;
  return fFeature && pItem->nKind == PG_KIND_BUTTON ? kButtonSuffixId : kLabelSuffixId;
}

// A feature of the engine's own (a button or group standing for a model
// feature): its state from the constraint engine, its caption from the
// model's name of it.
BOOL FeatureLabel(const ControlContext* pContext, const CtrlInfo* pItem, WORD wFeature, INT nMode,
                  LPWSTR pszCaption, WORD* pwState) {
  SheetState* state = PG_GetSheetState(pContext->hWindow);
  if (state == nullptr) return FALSE;
  ConflictResult* result = CNF_CreateConflictResult();
  if (result == nullptr) return FALSE;
  const WORD checked = CNF_CheckSetting(0, state->hPrinter, pContext->pModel, pContext->pSettings,
                                        pContext->pPrinterSettings, nullptr, wFeature, 0, nullptr, result,
                                        nullptr, 0);
  *pwState = result->wConflictCode;
  // The conflict code has been copied out above, because the block is gone after this. Freeing
  // before the test of checked covers the failure path as well.
  CNF_FreeConflictResult(result);
  if (checked != 0) return FALSE;
  PG_GetSettingState(pContext->hWindow, wFeature, pwState, nullptr);  // a display override wins
  // The caller still receives the hidden state through pwState and hides the label; FALSE only
  // keeps it from rewriting the caption.
  if (nMode == 1 && *pwState == PG_STATE_HIDDEN) return FALSE;
  WORD status = 0;
  LPCWSTR name = nullptr;
  ModelRecord* record = nullptr;
  BOOL composed = FALSE;
  if (DDD_GetFeature(pContext->pModel, wFeature, nullptr, nullptr, &name, &record, &status) && name != nullptr)
    composed = CTL_ComposeLabelText(UTIL_ResourceModule(), pszCaption, kLabelCaptionChars, name,
                                    pItem->nLabelStringId, SuffixOf(pItem, TRUE), nullptr);
  // Released only after the caption is composed, so name doesn't have to outlive the record it was
  // fetched with.
  if (record != nullptr) DDD_FreeRecord(&record, -1);
  return composed;
}

}  // namespace

// Takes the letter after the marker in the template and puts "&" before its first match in the
// name, ignoring case. With marker "&", template "(&N)" and name "Print", the match is at index 3
// and the result is "Pri&nt". FALSE with a plain copy of the name tells the caller that no
// mnemonic was placed.
BOOL CTL_InsertMnemonic(LPWSTR pszOut, INT cchOut, LPCWSTR pszName, LPCWSTR pszTemplate, LPCWSTR pszMarker) {
  if (pszOut == nullptr || cchOut <= 0) return FALSE;
  // Cleared before the name is read, so pszName must not be the same buffer as pszOut.
  pszOut[0] = 0;
  if (pszName == nullptr) return FALSE;
  const INT length = lstrlenW(pszName);
  WCHAR letter = 0;
  if (pszMarker != nullptr && pszMarker[0] != 0 && pszTemplate != nullptr) {
    for (const WCHAR* p = pszTemplate; *p != 0; ++p) {
      if (*p == pszMarker[0]) {
        // Only the first marker counts. One at the very end of the template yields the terminator,
        // 0, which the search below treats as no letter.
        letter = p[1];
        break;
      }
    }
  }
  INT at = -1;
  if (letter != 0) {
    const WCHAR wanted = LowerOf(letter);
    for (INT i = 0; i < length && at < 0; ++i)
      if (LowerOf(pszName[i]) == wanted) at = i;
  }
  // The name with its "&" must fit whole; a mnemonic is never bought with a
  // cut name.
  if (at < 0 || length + 2 > cchOut) {
    lstrcpynW(pszOut, pszName, cchOut);
    return FALSE;
  }
  std::memcpy(pszOut, pszName, at * sizeof(WCHAR));
  pszOut[at] = TEXT('&');
  // The + 1 takes the terminator along: for "Print" split at 3, it copies "nt" and the zero.
  // Together with the "&" that makes length + 2 cells, the size tested above.
  std::memcpy(pszOut + at + 1, pszName + at, (length - at + 1) * sizeof(WCHAR));
  return TRUE;
}

// The order is name, extra text, prefix, suffix. The prefix is appended only when its letter
// wasn't found in the name: "Print" with prefix "(&Z)" becomes "Print(&Z)" plus the suffix, so the
// mnemonic is still on view. TRUE doesn't promise that every part fitted.
BOOL CTL_ComposeLabelText(HMODULE hResource, LPWSTR pszOut, INT cchOut, LPCWSTR pszName, INT nPrefixId,
                          INT nSuffixId, LPCWSTR pszExtra) {
  if (hResource == nullptr || pszOut == nullptr || cchOut <= 0 || pszName == nullptr) return FALSE;
  WCHAR prefix[kLabelPartChars];
  WCHAR suffix[kLabelPartChars];
  WCHAR marker[kLabelPartChars];
  LoadPart(hResource, nPrefixId, prefix);
  LoadPart(hResource, nSuffixId, suffix);
  LoadPart(hResource, kMnemonicMarkerId, marker);
  const BOOL placed = CTL_InsertMnemonic(pszOut, cchOut, pszName, prefix, marker);
  if (pszExtra != nullptr) PG_AppendTextBounded(pszOut, pszExtra, cchOut);
  if (!placed) PG_AppendTextBounded(pszOut, prefix, cchOut);
  PG_AppendTextBounded(pszOut, suffix, cchOut);
  return TRUE;
}

// With permission the state alone decides: 6 hides, 1 and 15 show the label grey, and other codes
// leave it enabled. Without permission the item's flags decide whether it is greyed, copies its
// control or is left untouched.
BOOL PG_ShowItemLabel(HWND hLabel, const CtrlInfo* pItem, DWORD dwPermission, WORD wState) {
  if (hLabel == nullptr || pItem == nullptr) return FALSE;
  const BOOL hidden = wState == PG_STATE_HIDDEN;
  if (dwPermission != 0) {
    const BOOL disabled = wState == PG_STATE_DISABLED || wState == PG_STATE_DISABLED_SHOWN || hidden;
    Show(hLabel, !hidden, !disabled);
    return TRUE;
  }
  const BYTE flags = ItemFlags(pItem);
  if (flags == 0) {
    Show(hLabel, !hidden, FALSE);
  } else if ((flags & PG_ITEM_LABEL_FOLLOWS) != 0 && (flags & PG_ITEM_NO_PERMISSION_NEEDED) == 0) {
    // Reads the control's enabled state as it is now, so the control has to be updated before its
    // label. Label and control must share a parent; a missing control gives a grey label.
    HWND control = GetDlgItem(GetParent(hLabel), pItem->nControlId);
    Show(hLabel, !hidden, control != nullptr && IsWindowEnabled(control));
  }
  return TRUE;
}

// nMode 1 is the pass after a change: single-setting items whose id isn't in the context's buffer
// keep their caption, while items with several settings are composed again each time. Other modes
// compose every label that has a control and a title.
BOOL PG_UpdateItemLabels(ControlContext* pContext, const CtrlInfo* pItems, INT cItems, INT nMode) {
  if (pContext == nullptr || pItems == nullptr) return FALSE;
  HWND window = pContext->hWindow;
  HMODULE resource = UTIL_ResourceModule();
  for (INT i = 0; i < cItems; ++i) {
    const CtrlInfo* item = &pItems[i];
    if (item->nLabelControlId == PG_NONE) continue;
    HWND label = GetDlgItem(window, item->nLabelControlId);
    if (label == nullptr) continue;
    const BindingEntry* entry = PG_GetItemBinding(window, item);
    WORD id = entry != nullptr ? entry->wSettingId : 0;
    // Without a current binding entry the item's first setting stands in, which is also how the
    // engine's own ids reach the tests below.
    if (entry == nullptr && item->pSettings != nullptr && item->cSettings > 0) id = item->pSettings[0].wSettingId;
    const ChoiceList* list = PG_GetItemChoiceList(window, item);
    WORD state = PG_STATE_NORMAL;
    if (nMode == 1) {
      if (item->cSettings == -1) continue;
      if (item->cSettings == 1 && !PG_ContextBufferHasId(pContext, id)) {
        // The caption stays, but the label follows its setting's state: a
        // rule on the setting that changed may have enabled or disabled
        // this one, and a grey label beside a live field (or the other way
        // round) tells the user the wrong thing.
        if (list != nullptr && PG_GetSettingState(window, id, &state, nullptr))
          PG_ShowItemLabel(label, item, pContext->dwPermission, state);
        continue;
      }
    }
    WCHAR caption[kLabelCaptionChars] = {};
    if (list != nullptr && PG_GetSettingState(window, id, &state, nullptr)) {
      // A label that is about to be hidden and has no prefix string keeps its old caption in the
      // change pass.
      const BOOL keep = nMode == 1 && state == PG_STATE_HIDDEN && item->nLabelStringId == PG_NONE;
      if (!keep && list->pszTitle != nullptr &&
          CTL_ComposeLabelText(resource, caption, kLabelCaptionChars, list->pszTitle, item->nLabelStringId,
                               SuffixOf(item, FALSE), nullptr))
        SetWindowTextW(label, caption);
    } else if (id == kEmptyLabel) {
      SetWindowTextW(label, TEXT(""));
    } else if (id >= kFirstFeature && id <= kLastFeature) {
      if (FeatureLabel(pContext, item, id, nMode, caption, &state)) SetWindowTextW(label, caption);
    }
    // state is still normal when no branch found one, so with permission such a label is shown
    // enabled.
    PG_ShowItemLabel(label, item, pContext->dwPermission, state);
  }
  return TRUE;
}

// Greys enabled items without flags, enables those that need no permission, and leaves items with
// other flags alone. It covers the common items first, then the call's items, then the window's
// list of extra control ids.
INT_PTR PG_ShowReadOnlyState(HWND hWindow, UINT, WPARAM, LPARAM, INT nWindow, PgCallRecord* pCall) {
  INT commonCount = 0;
  const CtrlInfo* common = PG_GetCommonItems(&commonCount);
  auto walk = [&](const CtrlInfo* pItems, INT cItems) {
    for (INT i = 0; i < cItems && pItems != nullptr; ++i) {
      const CtrlInfo* item = &pItems[i];
      if (item->nControlId == PG_NONE) continue;
      HWND control = GetDlgItem(hWindow, item->nControlId);
      if (control == nullptr) continue;
      const BYTE flags = ItemFlags(item);
      // Controls that are already disabled are skipped, so their visibility stays as it was.
      if (flags == 0 && IsWindowEnabled(control)) {
        WORD state = PG_STATE_NORMAL;
        PG_GetItemState(hWindow, item, &state, nullptr);
        Show(control, state != PG_STATE_HIDDEN, FALSE);
      } else if ((flags & PG_ITEM_NO_PERMISSION_NEEDED) != 0) {
        EnableWindow(control, TRUE);
      }
    }
  };
  // Among the common items this greys restore-defaults, which has no flag byte, and keeps OK,
  // Cancel and help usable.
  walk(common, commonCount);
  if (pCall != nullptr) walk(pCall->pItems, pCall->cItems);
  const WndInfo* info = PG_GetSlotWndInfo(hWindow, nWindow);
  if (info != nullptr && info->pReadOnlyIds != nullptr) {
    // The list has no count; PG_NONE ends it and must be there.
    for (const INT* id = info->pReadOnlyIds; *id != PG_NONE; ++id) {
      HWND control = GetDlgItem(hWindow, *id);
      if (control != nullptr && IsWindowEnabled(control)) Show(control, TRUE, FALSE);
    }
  }
  return 0;
}
