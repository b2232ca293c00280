// Tray entries drawn in columns: the entry text, the icon and paper of the
// tray, and the tray's own name; the fitted text they are drawn with.
#include "page_engine/tray_columns.h"

#include <windows.h>

#include "choice_list.h"
#include "old_item_ids.h"
#include "page_engine/choice_access.h"
#include "page_engine/choice_cache.h"
#include "page_engine/paper_geometry.h"
#include "page_engine/setting_values.h"
#include "page_engine/text_services.h"
#include "page_engine/window_helpers.h"
#include "utilities.h"

namespace {

// Paints a tray row by going from its text to its settings. CTL_PaintTrayColumns reads the row's
// text from the control, finds the matching value in the item's choice list, and turns that value
// into the ids of the tray's settings. The current values and choice texts of those settings fill
// the paper and name columns, each drawn through CTL_DrawTextFit. A value that is no tray itself
// can lead through setting 453 or 388 to the tray whose name is shown.
constexpr INT kFitChars = 256;  // 255 characters and the terminator
constexpr INT kEllipsisChars = 8;
constexpr INT kColumnChars = 256;
constexpr INT kIconGapPixels = 14;  // at 96 DPI

// The entries whose tray is the one a setting holds.
constexpr WORD kValueTrayOfSetting453 = 7;
constexpr WORD kValueTrayOfSetting388 = 4;
constexpr WORD kValueTrayOfSetting388Too = 260;
constexpr WORD kSettingHeldTray = 453;
constexpr WORD kSettingHeldTray388 = 388;
constexpr WORD kHeldTrayShownOn1016 = 48;
constexpr INT kControlWithoutHeldTray = 1210;
constexpr INT kControlHeldTrayConditional = 1016;

struct TrayNameRow {
  WORD wTray;
  WORD wSetting;
};
constexpr TrayNameRow kTrayNames[] = {{13, 6401}, {14, 6402}, {15, 6403}, {16, 6404}, {17, 6405}};

struct IdRange {
  WORD wFirst;
  WORD wLast;
};
// Both ends belong to a range, and the rows are not in ascending order, so a search cannot stop at
// the first larger one. For example, 6190 falls between two ranges and is no device setting.
constexpr IdRange kDeviceRanges[] = {{4097, 4368}, {6145, 6159}, {6160, 6174}, {6175, 6189},
                                     {6401, 6410}, {6220, 6234}, {6235, 6249}, {6250, 6264}};

// Measures with the font selected in hDc and draws nothing. DT_NOPREFIX has to match DrawAt, or an
// ampersand would be measured differently from how it is drawn.
INT TextWidth(HDC hDc, LPCWSTR pszText, INT cch) {
  RECT rect{0, 0, 0, 0};
  DrawTextW(hDc, pszText, cch, &rect, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  return rect.right - rect.left;
}

// DT_NOCLIP means nRight does not cut the text, so the caller must have measured it first.
void DrawAt(HDC hDc, INT nLeft, INT nTop, INT nRight, LPCWSTR pszText) {
  RECT rect{nLeft, nTop, nRight, nTop + 0x4000};
  DrawTextW(hDc, pszText, -1, &rect, DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
}

// The text without the blanks a cut leaves at either end (in place).
LPWSTR TrimBlanks(LPWSTR pszText) {
  while (*pszText == TEXT(' ')) ++pszText;
  INT length = lstrlenW(pszText);
  while (length > 0 && pszText[length - 1] == TEXT(' ')) pszText[--length] = 0;
  // The result may point past the start of the buffer, so callers must go on with it and not with
  // the array they passed.
  return pszText;
}

// The current value of a setting as a word; FALSE when it cannot be read.
BOOL ReadWord(const ControlContext* pContext, WORD wSetting, WORD* pwValue) {
  ULONG_PTR value = 0;
  // On failure *pwValue keeps what it had, which is why callers set it to 0 beforehand.
  if (!PG_GetContextSettingValue(pContext, wSetting, &value)) return FALSE;
  *pwValue = static_cast<WORD>(value);
  return TRUE;
}

// The current choice text of a setting into pszOut; FALSE (empty) without one.
BOOL CopyChoiceText(const ControlContext* pContext, WORD wSetting, LPWSTR pszOut, INT cchOut) {
  // The append helper adds behind existing text, so emptying the buffer first turns the append
  // into a copy.
  pszOut[0] = 0;
  LPCWSTR text = nullptr;
  if (!PG_GetSettingChoiceText(pContext, wSetting, &text) || text == nullptr) return FALSE;
  PG_AppendTextBounded(pszOut, text, cchOut);
  return TRUE;
}

// The paper column: the size's name (or its bracketed dimensions) and the
// media type, unless the tray holds no paper.
void BuildPaperText(const ControlContext* pContext, WORD wSizeSetting, WORD wSize, WORD wTypeSetting,
                    LPWSTR pszOut, INT cchOut) {
  pszOut[0] = 0;
  WCHAR size[kColumnChars];
  if (CopyChoiceText(pContext, wSizeSetting, size, kColumnChars)) {
    if (wSize == PG_TRAY_SIZE_DIMENSIONS) {
      LPWSTR inner = nullptr;
      INT cchInner = 0;
      // A caption made from the stored size has no brackets and no name: its
      // dimensions show without the joiner in front.
      if (PG_ExtractDelimitedText(&inner, &cchInner, size, TEXT('('), TEXT(')'))) {
        // With a size text such as "Custom (100 x 200 mm)" this column receives "100 x 200 mm".
        PG_AppendTextBounded(pszOut, inner, cchOut);
        GlobalFree(inner);
      } else {
        LPWSTR dimensions = size;
        while (*dimensions == TEXT(' ') || *dimensions == TEXT('-')) ++dimensions;
        PG_AppendTextBounded(pszOut, TrimBlanks(dimensions), cchOut);
      }
    } else {
      PG_CleanPaperName(size, PG_CLEAN_CUT);
      PG_AppendTextBounded(pszOut, TrimBlanks(size), cchOut);
    }
  }
  // The blank parts size from media type. It is added before the no-paper return and even when no
  // size text was found.
  PG_AppendTextBounded(pszOut, TEXT(" "), cchOut);
  if (wSize == PG_TRAY_SIZE_NONE) return;
  WCHAR type[kColumnChars];
  if (CopyChoiceText(pContext, wTypeSetting, type, kColumnChars)) PG_AppendTextBounded(pszOut, type, cchOut);
}

// The entry text of the drawn row, read at its own length.
LPWSTR ReadEntryText(const DRAWITEMSTRUCT* pDraw) {
  const BOOL combo = pDraw->CtlType == ODT_COMBOBOX;
  const LRESULT length =
      SendMessageW(pDraw->hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, pDraw->itemID, 0);
  if (length < 0) return nullptr;
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
  if (text == nullptr) return nullptr;
  const LRESULT read = SendMessageW(pDraw->hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, pDraw->itemID,
                                    reinterpret_cast<LPARAM>(text));
  // The buffer holds length + 1 characters, so a count above length is refused; a smaller one is
  // accepted, and the terminator goes where the copied text ends.
  if (read < 0 || read > length) {
    GlobalFree(text);
    return nullptr;
  }
  text[read] = 0;
  return text;
}

// The entry's value in the item's current choice list, found by its text.
BOOL FindEntryValue(const ControlContext* pContext, const CtrlInfo* pItem, LPCWSTR pszText, WORD* pwValue) {
  if (pItem == nullptr || pItem->cSettings < 1 || pItem->pSettings == nullptr) return FALSE;
  // Only the item's first setting supplies the choices. The lookup goes by text, so it needs the
  // row's full text and not a shortened one.
  const ChoiceList* list = PG_FindChoiceList(pContext, pItem->pSettings[0].wSettingId);
  const ChoiceEntry* entry = CTL_FindChoiceByText(list, pszText);
  if (entry == nullptr) return FALSE;
  *pwValue = static_cast<WORD>(entry->value);
  return TRUE;
}

}  // namespace

BOOL PG_GetTrayNameSettingId(WORD wTray, WORD* pwSetting) {
  if (pwSetting == nullptr) return FALSE;
  for (const TrayNameRow& row : kTrayNames) {
    if (row.wTray != wTray) continue;
    *pwSetting = row.wSetting;
    return TRUE;
  }
  return FALSE;
}

BOOL CTL_GetTrayItemIds(WORD wValue, WORD* pwSize, WORD* pwType, WORD* pwTray) {
  if (pwSize == nullptr || pwType == nullptr || pwTray == nullptr) return FALSE;
  // The first three ids are, in order, the size, type and tray settings. The outputs are written
  // only after the lookup succeeds.
  WORD ids[ITEM_TRAY_SETTINGS] = {};
  if (!ITEM_GetTrayItemIds(wValue, ids)) return FALSE;
  *pwSize = ids[0];
  *pwType = ids[1];
  *pwTray = ids[2];
  return TRUE;
}

BOOL CTL_HasDeviceSettingId(const WORD* pwIds) {
  if (pwIds == nullptr) return FALSE;
  for (const WORD* id = pwIds; *id != 0; ++id) {
    if (*id == 4363 || *id == 4364 || *id == 4365) return TRUE;
    for (const IdRange& range : kDeviceRanges) {
      if (*id >= range.wFirst && *id <= range.wLast) return TRUE;
    }
  }
  return FALSE;
}

BOOL CTL_DrawTextFit(HDC hDc, INT nLeft, INT nTop, INT nRight, LPCWSTR pszText) {
  if (hDc == nullptr || pszText == nullptr) return FALSE;
  const INT room = nRight - nLeft;
  // The extra room lets the ellipsis follow a nearly full text: at most 254 kept characters, 7 of
  // ellipsis and the terminator take 262 of the 264 places.
  WCHAR text[kFitChars + kEllipsisChars];
  lstrcpynW(text, pszText, kFitChars);
  INT length = lstrlenW(text);
  if (TextWidth(hDc, text, length) <= room) {
    DrawAt(hDc, nLeft, nTop, nRight, text);
    return TRUE;
  }
  WCHAR ellipsis[kEllipsisChars];
  if (LoadStringW(UTIL_ResourceModule(), PG_IDS_ELLIPSIS, ellipsis, kEllipsisChars) <= 0)
    lstrcpynW(ellipsis, TEXT("..."), kEllipsisChars);
  const INT cchEllipsis = lstrlenW(ellipsis);
  // Each pass drops one more character and writes the ellipsis, terminator included, over the
  // previous one: "ABCDE" becomes "ABCD...", then "ABC...", down to "..." alone.
  while (length > 0) {
    --length;
    for (INT i = 0; i <= cchEllipsis; ++i) text[length + i] = ellipsis[i];
    if (TextWidth(hDc, text, length + cchEllipsis) <= room) {
      DrawAt(hDc, nLeft, nTop, nRight, text);
      return TRUE;
    }
  }
  // TRUE here tells only that the arguments were present, since no form of the text fitted and
  // nothing was drawn.
  return TRUE;
}

BOOL CTL_GetTrayName(const ControlContext* pContext, WORD wTraySetting, LPWSTR pszName, INT cchName) {
  if (pszName == nullptr || cchName <= 0) return FALSE;
  pszName[0] = 0;
  WORD tray = 0;
  if (!ReadWord(pContext, wTraySetting, &tray)) return FALSE;
  WORD nameSetting = 0;
  ULONG_PTR custom = 0;
  // The value of a name setting is a pointer to its text. A null pointer or an empty name falls
  // through to the choice text.
  if (PG_GetTrayNameSettingId(tray, &nameSetting) && PG_GetContextSettingValue(pContext, nameSetting, &custom) &&
      custom != 0 && reinterpret_cast<LPCWSTR>(custom)[0] != 0) {
    PG_AppendTextBounded(pszName, reinterpret_cast<LPCWSTR>(custom), cchName);
    return TRUE;
  }
  WCHAR text[kColumnChars];
  if (!CopyChoiceText(pContext, wTraySetting, text, kColumnChars)) return FALSE;
  PG_CleanPaperName(text, PG_CLEAN_DROP_GROUP);
  PG_AppendTextBounded(pszName, TrimBlanks(text), cchName);
  return TRUE;
}

BOOL CTL_PaintTrayColumns(ControlContext* pContext, const CtrlInfo* pItem, const DRAWITEMSTRUCT* pDraw, INT,
                          INT nX, INT nY) {
  if (pContext == nullptr || pDraw == nullptr || pDraw->hDC == nullptr) return FALSE;
  // Left and right are both converted with the horizontal dialog unit, so one rectangle carries
  // both column edges through a single call.
  RECT columns{PG_TRAY_PAPER_COLUMN_DLU, 0, PG_TRAY_NAME_COLUMN_DLU, 0};
  if (!MapDialogRect(PG_GetContextWindow(pContext), &columns)) return FALSE;
  const INT paperLeft = columns.left;
  const INT nameLeft = columns.right;
  RECT client{};
  GetClientRect(pDraw->hwndItem, &client);
  const INT right = client.right;

  LPWSTR entry = ReadEntryText(pDraw);
  if (entry == nullptr) return FALSE;
  // Drawn before the value is looked up, so a row whose text matches no choice still shows its
  // first column.
  CTL_DrawTextFit(pDraw->hDC, nX, nY, paperLeft, entry);
  WORD value = 0;
  const BOOL known = FindEntryValue(pContext, pItem, entry, &value);
  GlobalFree(entry);
  if (!known) return TRUE;

  WCHAR text[kColumnChars];
  WORD sizeSetting = 0, typeSetting = 0, traySetting = 0;
  if (CTL_GetTrayItemIds(value, &sizeSetting, &typeSetting, &traySetting)) {
    WORD size = 0, type = 0;
    // A setting that cannot be read stays 0, which is not the no-paper size, and a type of 0
    // selects the second icon.
    ReadWord(pContext, sizeSetting, &size);
    ReadWord(pContext, typeSetting, &type);
    if (size != PG_TRAY_SIZE_NONE) {
      const INT iconId = type == 1 ? PG_IDI_TRAY_PORTRAIT : PG_IDI_TRAY_LANDSCAPE;
      HICON icon = LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(iconId));
      // LoadIconW returns a shared icon, so it is not destroyed here. Width and height 0 without
      // DI_DEFAULTSIZE draw it at its own size.
      if (icon != nullptr) DrawIconEx(pDraw->hDC, paperLeft, pDraw->rcItem.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
    }
    BuildPaperText(pContext, sizeSetting, size, typeSetting, text, kColumnChars);
    // The gap is counted from the column's edge and kept when no icon is drawn, so the paper texts
    // line up from row to row.
    CTL_DrawTextFit(pDraw->hDC, paperLeft + PG_ScaleToDpi(pDraw->hDC, kIconGapPixels, LOGPIXELSX), nY, nameLeft,
                    text);
    if (CTL_GetTrayName(pContext, traySetting, text, kColumnChars))
      CTL_DrawTextFit(pDraw->hDC, nameLeft, nY, right, text);
    return TRUE;
  }

  // Entries that stand for a tray chosen elsewhere show that tray's name.
  WORD heldSetting = 0;
  const INT control = pItem != nullptr ? pItem->nControlId : 0;
  if (value == kValueTrayOfSetting453 && control != kControlWithoutHeldTray) {
    WORD held = 0;
    // Control 1016 shows the tray of setting 453 only while that setting holds 48; other controls
    // that get here show it for whatever tray it holds.
    if (control != kControlHeldTrayConditional ||
        (ReadWord(pContext, kSettingHeldTray, &held) && held == kHeldTrayShownOn1016))
      heldSetting = kSettingHeldTray;
  } else if (value == kValueTrayOfSetting388 || value == kValueTrayOfSetting388Too) {
    heldSetting = kSettingHeldTray388;
  }
  WORD heldTray = 0;
  if (heldSetting == 0 || !ReadWord(pContext, heldSetting, &heldTray)) return TRUE;
  // The held value is followed one step only: if it is no tray either, the row keeps just its
  // entry text. Otherwise the name column is filled and the paper column stays blank.
  if (!CTL_GetTrayItemIds(heldTray, &sizeSetting, &typeSetting, &traySetting)) return TRUE;
  if (CTL_GetTrayName(pContext, traySetting, text, kColumnChars)) CTL_DrawTextFit(pDraw->hDC, nameLeft, nY, right, text);
  return TRUE;
}
