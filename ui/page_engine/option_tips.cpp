// Tooltips over the installed options of the main page's options picture:
// which options the model can have (its trays), where each is drawn, and the
// text each tool shows.
#include "page_engine/option_tips.h"

#include <windows.h>

#include <commctrl.h>

#include "choice_list.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "page_engine/choice_cache.h"
#include "page_engine/setting_values.h"
#include "page_engine/text_services.h"
#include "page_engine/tooltips.h"
#include "page_engine/tray_columns.h"
#include "page_engine/window_catalogue.h"

namespace {

// A row's position is also the index of its text in OptionIconTips::aszText, so the order matters
// beyond this table. The last two columns differ for kinds 11 and 271; 271 and 272 share the
// installed setting 4621.
constexpr OptionTipRow kRows[PG_OPTION_TIP_ROWS] = {
    {1, 0x0001, 4609, 4609},     {3, 0x0002, 4610, 4610},     {2, 0x0004, 4611, 4611},
    {257, 0x0008, 4612, 4612},   {261, 0x0010, 4614, 4614},   {262, 0x0020, 4615, 4615},
    {11, 0x0040, 4616, 4097},    {265, 0x0080, 4617, 4617},   {266, 0x0100, 4618, 4618},
    {267, 0x0200, 4619, 4619},   {4, 0x0800, 4613, 4613},     {272, 0x1000, 4621, 4621},
    {271, 0x2000, 4622, 4621},
};

// The model's trays that set a bit of the mask (271 and 272 have rows but no
// tray sets them).
struct TrayBit {
  WORD wTray;
  DWORD dwBit;
};
// Each bit must equal the one kRows gives the same kind, because the mask built from this table is
// tested against kRows. The bits don't follow the tray numbers: tray 2 has 0x0004 and tray 3 has
// 0x0002.
constexpr TrayBit kTrayBits[] = {{1, 0x0001},   {2, 0x0004},   {3, 0x0002},   {4, 0x0800},
                                 {11, 0x0040},  {257, 0x0008}, {261, 0x0010}, {262, 0x0020},
                                 {265, 0x0080}, {266, 0x0100}, {267, 0x0200}};

constexpr WORD kManualFeed = 4;
// This is a setting number; the option kind 265 in kRows is a separate thing that happens to have
// the same value.
constexpr WORD kManualFeedTextSetting = 265;
constexpr ULONG_PTR kManualFeedTextValue = 4;
constexpr DWORD kFeatureTypeTwoExpected = 0x80000000;

// Results of CTL_GetTrayTipMode, which uses 0 for a failure. BuildOptionText treats the two
// current modes alike.
constexpr INT kModeName = 1;
constexpr INT kModeCurrent = 2;
constexpr INT kModeCurrentAny = 3;

BOOL ReadWord(const ControlContext* pContext, WORD wSetting, WORD* pwValue) {
  ULONG_PTR value = 0;
  // On a failed read *pwValue keeps its old value, so callers have to test the result before using
  // it.
  if (!PG_GetContextSettingValue(pContext, wSetting, &value)) return FALSE;
  *pwValue = static_cast<WORD>(value);
  return TRUE;
}

// Appends the setting's current choice text; FALSE without one.
BOOL AppendCurrentText(const ControlContext* pContext, WORD wSetting, LPWSTR pszOut) {
  LPCWSTR text = nullptr;
  if (!PG_GetSettingChoiceText(pContext, wSetting, &text) || text == nullptr) return FALSE;
  // The text is added to what pszOut already holds, so pszOut must be a terminated string in a
  // buffer of PG_OPTION_TIP_CHARS characters.
  PG_AppendTextBounded(pszOut, text, PG_OPTION_TIP_CHARS);
  return TRUE;
}

// The tool text of an installed option into its slot. FALSE, with the slot
// empty, when a value, a record or a text cannot be read.
BOOL BuildOptionText(ControlContext* pContext, WORD wOptionKind, LPWSTR pszOut) {
  // The helpers below append, so text left from an earlier update must be cleared first.
  pszOut[0] = 0;
  // This kind doesn't go through the tray's size and type settings; its text is that of one fixed
  // choice.
  if (wOptionKind == kManualFeed) {
    ChoiceEntry* entry = nullptr;
    if (!PG_GetSettingChoiceOfValue(pContext, kManualFeedTextSetting, kManualFeedTextValue, &entry) ||
        entry->pszText == nullptr)
      return FALSE;
    PG_AppendTextBounded(pszOut, entry->pszText, PG_OPTION_TIP_CHARS);
    return TRUE;
  }
  WORD sizeSetting = 0, typeSetting = 0, traySetting = 0, size = 0, type = 0;
  if (!CTL_GetTrayItemIds(wOptionKind, &sizeSetting, &typeSetting, &traySetting) ||
      !ReadWord(pContext, sizeSetting, &size) || !ReadWord(pContext, typeSetting, &type))
    return FALSE;
  const INT mode = CTL_GetTrayTipMode(pContext, pContext->pModel, wOptionKind, size, type);
  if (mode == kModeCurrent || mode == kModeCurrentAny) {
    if (!AppendCurrentText(pContext, sizeSetting, pszOut)) return FALSE;
    PG_AppendTextBounded(pszOut, TEXT(" "), PG_OPTION_TIP_CHARS);
    if (AppendCurrentText(pContext, typeSetting, pszOut)) return TRUE;
    // The size text and the space are already in the slot, so they are wiped rather than leaving
    // half a text.
    pszOut[0] = 0;
    return FALSE;
  }
  if (mode != kModeName) return FALSE;
  OptionInfo* info = nullptr;
  WORD status = 0;
  if (!DDD_GetOption(pContext->pModel, sizeSetting, 1, &info, &status)) return FALSE;
  LPCWSTR name = nullptr;
  const BOOL named = DDD_GetOptionInfoFields(info, nullptr, &name, nullptr, nullptr) && name != nullptr;
  // The name comes out of info, so it is copied into the slot before info is freed.
  if (named) PG_AppendTextBounded(pszOut, name, PG_OPTION_TIP_CHARS);
  DDD_FreeOptionInfo(&info);
  return named;
}

// The picture control's top-left corner in hWnd's coordinates.
BOOL PictureOrigin(HWND hWnd, POINT* pOrigin) {
  HWND picture = GetDlgItem(hWnd, PG_OPTIONS_PICTURE_ID);
  RECT rect{};
  if (picture == nullptr || !GetWindowRect(picture, &rect)) return FALSE;
  // Maps the rectangle from screen to window coordinates as two corner points in one call.
  MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&rect), 2);
  *pOrigin = POINT{rect.left, rect.top};
  return TRUE;
}

}  // namespace

const OptionTipRow* CTL_GetOptionTipRows() { return kRows; }

BOOL CTL_BuildOptionIconMask(ModelContext* pModel, DWORD* pdwMask) {
  if (pdwMask == nullptr) return FALSE;
  *pdwMask = 0;
  if (pModel == nullptr || pModel->main == nullptr) return FALSE;
  DWORD mask = 0;
  const WORD count = DDD_GetRecordCount(pModel->main, DDD_REC_RANGE);
  // Record positions start at 1, so the last one equals the count.
  for (WORD position = 1; position <= count; ++position) {
    ModelRecord* tray = nullptr;
    // The bits gather in a local variable, so a failure halfway leaves the caller's mask at 0 and
    // not partly filled.
    if (DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, DDD_REC_RANGE, position, &tray) != DDD_OK ||
        tray == nullptr)
      return FALSE;
    // The number is copied because the record is released before the number is compared.
    const WORD id = tray->wId;
    DDD_ReleaseRecord(tray);
    for (const TrayBit& bit : kTrayBits) {
      if (bit.wTray == id) mask |= bit.dwBit;
    }
  }
  *pdwMask = mask;
  return TRUE;
}

BOOL CTL_CreateOptionIconTips(HWND hWnd) {
  SheetState* state = PG_GetSheetState(hWnd);
  if (state == nullptr) return FALSE;
  // A second call keeps the existing record with its mask and texts.
  if (CTL_GetOptionIconTips(state) != nullptr) return TRUE;
  HWND tooltip = CTL_GetSheetTooltip(state, PG_TYPE_PAGE);
  if (tooltip == nullptr) return FALSE;
  DWORD mask = 0;
  if (!CTL_BuildOptionIconMask(state->pModelContext, &mask)) return FALSE;
  // Zeroed memory makes every text an empty string until CTL_UpdateOptionIconTips fills it.
  auto* tips = static_cast<OptionIconTips*>(GlobalAlloc(GPTR, sizeof(OptionIconTips)));
  if (tips == nullptr) return FALSE;
  tips->hTooltip = tooltip;
  tips->dwMask = mask;
  if (!CTL_SetOptionIconTips(state, tips)) {
    GlobalFree(tips);
    // The sheet's handle is cleared before the window is destroyed, so the sheet never points to a
    // dead window.
    CTL_SetSheetTooltip(state, PG_TYPE_PAGE, nullptr);
    DestroyWindow(tooltip);
    return FALSE;
  }
  return TRUE;
}

BOOL CTL_AddOptionIconTools(HWND hWnd) {
  const OptionIconTips* tips = CTL_GetOptionIconTips(PG_GetSheetState(hWnd));
  if (tips == nullptr) return FALSE;
  BOOL added = TRUE;
  for (const OptionTipRow& row : kRows) {
    if ((tips->dwMask & row.dwMaskBit) == 0) continue;
    // The call stands before "&& added", so the remaining tools are still added after one has
    // failed.
    added = CTL_AddTooltip(hWnd, tips->hTooltip, row.wOptionKind, TTF_SUBCLASS, TEXT("")) && added;
  }
  return added;
}

INT CTL_UpdateOptionIconTips(ControlContext* pContext, HWND hWnd) {
  OptionIconTips* tips = CTL_GetOptionIconTips(PG_GetSheetState(hWnd));
  POINT origin{};
  if (pContext == nullptr || tips == nullptr || !PictureOrigin(hWnd, &origin)) return 0;
  for (INT i = 0; i < PG_OPTION_TIP_ROWS; ++i) {
    const OptionTipRow& row = kRows[i];
    // The same mask test as in CTL_AddOptionIconTools, so only rows that were meant to get a tool
    // are touched. The rows of 272 and 271 are skipped in both, as no tray sets their bits.
    if ((tips->dwMask & row.dwMaskBit) == 0) continue;
    WORD installed = 0;
    // Stopping here leaves the rows already handled with their new areas and texts.
    if (!ReadWord(pContext, row.wInstalledSetting, &installed)) return 0;
    if (installed == 0) {
      // An empty area can't be hit by the mouse, so the tool stays registered but shows nothing
      // until the option is installed again.
      const RECT none{0, 0, 0, 0};
      CTL_SetToolRect(hWnd, tips->hTooltip, row.wOptionKind, TTF_SUBCLASS, &none);
      continue;
    }
    RECT area{};
    if (!CTL_GetOptionPictureRect(pContext->pModel, row.wPositionItem, &area)) return 0;
    // The database gives the area relative to the picture, while the tool needs it relative to the
    // window. With the picture at (20, 100), the area (5, 5, 25, 15) becomes (25, 105, 45, 115).
    OffsetRect(&area, origin.x, origin.y);
    // The text is built in the sheet's record and not in a local buffer, so it outlasts this call.
    // The tool is moved only after the text has succeeded.
    if (!BuildOptionText(pContext, row.wOptionKind, tips->aszText[i])) return 0;
    CTL_SetToolRect(hWnd, tips->hTooltip, row.wOptionKind, TTF_SUBCLASS, &area);
    CTL_UpdateTooltipText(hWnd, tips->hTooltip, row.wOptionKind, TTF_SUBCLASS, tips->aszText[i]);
  }
  return 1;
}

INT CTL_GetTrayTipMode(ControlContext* pContext, ModelContext* pModel, INT nOptionKind, INT nSize, INT nType) {
  // The range check protects the cast to WORD below, which would otherwise turn 65537 into tray 1.
  if (pModel == nullptr || nOptionKind < 0 || nOptionKind > 0xFFFF) return 0;
  ModelRecord* tray = nullptr;
  if (DDD_ReadTrayRecord(pModel->main, pModel->companion, static_cast<WORD>(nOptionKind), &tray) != DDD_OK)
    return 0;
  INT mode = kModeName;
  const DddCell* entry = nullptr;
  BOOL found = FALSE;
  WORD index = 1;
  // Looks for the entry whose first value is the size. The step runs once more after a match: a
  // hit at entry 3 leaves the loop with index 4, and the decrement below brings it back to 3. When
  // the list ends without a hit, the mode stays kModeName.
  for (; !found && DDD_GetRangeListEntry(tray, index, &entry) == DDD_OK; ++index)
    found = entry != nullptr && entry->wFirst == nSize;
  --index;
  if (found) {
    WORD rule = 0;
    // The code is read at the same index as the matched entry, so the corrected index matters
    // here.
    if (DDD_GetRangeCode(tray, index, &rule) != DDD_OK) {
      mode = 0;
    } else if (rule == 3) {
      mode = kModeCurrent;
    } else if (rule == 0) {
      mode = kModeCurrentAny;
    } else if (rule == 1 || rule == 2) {
      const SheetState* state = pContext != nullptr ? PG_GetSheetState(pContext->hWindow) : nullptr;
      const BOOL feature = PG_HasModelFeature(state, kFeatureTypeTwoExpected);
      // Rule 1 expects type 1, or type 2 on a model with the feature, and rule 2 expects the
      // opposite: 3 - 1 = 2 and 3 - 2 = 1. The expected type shows the current texts, any other
      // type the name. A rule above 3 leaves kModeName.
      INT expected = feature ? 2 : 1;
      if (rule == 2) expected = 3 - expected;
      mode = nType == expected ? kModeCurrent : kModeName;
    }
  }
  // Every path after the successful read comes through here, so the record is released once
  // whatever the mode.
  DDD_ReleaseRecord(tray);
  return mode;
}

BOOL CTL_GetOptionPictureRect(ModelContext* pModel, WORD wPositionItem, RECT* pRect) {
  if (pRect == nullptr) return FALSE;
  // The area is emptied first, so each failure below returns FALSE with an empty rectangle.
  SetRectEmpty(pRect);
  if (pModel == nullptr) return FALSE;
  WORD type = 0;
  ModelRecord* option = nullptr;
  if (DDD_ReadItemRecordByIndex(FALSE, pModel->main, pModel->companion, wPositionItem, 1, &type, &option) !=
          DDD_OK ||
      option == nullptr)
    return FALSE;
  ModelRecord* pairs = nullptr;
  const WORD status = DDD_ReadOptionDetail(FALSE, pModel->main, pModel->companion, option, &type, &pairs);
  // The option record is needed only to find its detail, so it is released before the status is
  // tested and an early return can't leak it.
  DDD_ReleaseRecord(option);
  if (status != DDD_OK || pairs == nullptr) return FALSE;
  // The detail read has overwritten type with the kind of the detail record. The cast below is
  // valid only for a pairs record, so another kind gives FALSE.
  const BOOL placed = type == DDD_REC_PAIRS;
  if (placed) {
    const auto* record = reinterpret_cast<const DddPairsRecord*>(pairs);
    // The first pair is the left and top edge, the second the right and bottom edge.
    SetRect(pRect, record->first.wFirst, record->first.wSecond, record->second.wFirst, record->second.wSecond);
  }
  DDD_ReleaseRecord(pairs);
  return placed;
}

BOOL CTL_FreeOptionIconTips(SheetState* pState) {
  OptionIconTips* tips = CTL_GetOptionIconTips(pState);
  // Only the record is freed; the tooltip window it names is left alone.
  if (tips != nullptr) GlobalFree(tips);
  // Clearing the sheet's pointer lets a later CTL_CreateOptionIconTips build a new record instead
  // of finding the freed one.
  CTL_SetOptionIconTips(pState, nullptr);
  return TRUE;
}
