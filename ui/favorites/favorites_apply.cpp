// Applying the favourite chosen in the main page's combo: its settings over
// the sheet's, its paper margins into the store the owner window selects,
// the apply-time checks with their question, the watermark reconciled; and
// the save and manage buttons beside the combo.
#include <windows.h>

#include <cstring>

#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "favorites/favorites.h"
#include "model_db/model_db.h"
#include "page_engine/change_messages.h"
#include "page_engine/item_routing.h"
#include "page_engine/keyed_list.h"
#include "page_engine/owner_window.h"
#include "page_engine/text_services.h"
#include "page_engine/tooltips.h"
#include "page_parts/label_helpers.h"
#include "page_parts/main_page.h"
#include "settings_ids.h"
#include "stores/margin_store.h"
#include "stores/user_store.h"
#include "utilities.h"
#include "watermarks/stamp_sync.h"

namespace {

constexpr UINT kFavApplyKeepChanged = 4718;
constexpr UINT kFavApplyBuiltInChanged = 4719;
constexpr INT kFavApplyTitleChars = 128;
constexpr INT kFavApplyQuestionChars = 2048;
constexpr WORD kFavApplyMarginProperty = 30;
constexpr DWORD kFavApplyMarginNameChars = 257;

// The paper code a margin value is named after: decimal digits up to 65535.
BOOL FavParsePaperCode(LPCWSTR pszName, WORD* pwPaper) {
  DWORD value = 0;
  if (pszName == nullptr || pszName[0] == 0) return FALSE;
  for (LPCWSTR p = pszName; *p != 0; ++p) {
    if (*p < u'0' || *p > u'9') return FALSE;
    value = value * 10 + static_cast<DWORD>(*p - u'0');
    if (value > 0xFFFF) return FALSE;
  }
  *pwPaper = static_cast<WORD>(value);
  return TRUE;
}

// Writes the slot's stored margins where the owner window wants them, then
// setting 463. TRUE also when the slot keeps no margins.
BOOL FavApplySlotMargins(HWND hWindow, SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, WORD wSlot) {
  WCHAR subkey[60];
  wsprintfW(subkey, TEXT("Favorite\\UserSel%02u\\PaperMargin"), static_cast<UINT>(wSlot));
  // Opened without creating it: reading a favourite leaves the store as it was.
  LPWSTR path = USTORE_GetUserKeyPath(pState->hPrinter, pState->pModelContext, subkey, FALSE);
  if (path == nullptr) return TRUE;
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  GlobalFree(path);
  if (opened != ERROR_SUCCESS) return TRUE;
  const DWORD count = USTORE_ReadFavoriteMarginCount(key);
  if (count == 0) {
    RegCloseKey(key);
    return TRUE;
  }
  INT orientation = 0;
  DEVM_ReadNumber(FAV_SET_ORIENTATION, pSettings, pPrinterSettings, &orientation);
  LPWSTR base = nullptr;
  DDD_GetPropertyString(pState->pModelContext->main, kFavApplyMarginProperty, 0, &base);
  const SheetData* data = PG_GetDialogUserData(hWindow);
  const BOOL perUser =
      UIDRV_ClassifyOwnerWindow(data != nullptr ? data->hOwner : nullptr, pState->pszPrinterName,
                                pState->nSheetKind) != UIDRV_OWNER_FOLDER_OTHER;
  MarginSet* set = perUser ? nullptr : USTORE_LoadMarginSet(pState->hPrinter);
  BOOL ok = perUser || set != nullptr;
  DWORD taken = 0;
  for (DWORD index = 0; ok && taken < count; ++index) {
    WCHAR name[kFavApplyMarginNameChars] = {};
    DWORD cchName = kFavApplyMarginNameChars;
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &cchName, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
      ok = FALSE;
      break;
    }
    // The count lives among the margins it counts.
    if (type != REG_BINARY) continue;
    LONG margins[4] = {};
    WORD paper = 0;
    ok = USTORE_EnumMarginValue(key, index, name, kFavApplyMarginNameChars, margins, orientation) &&
         FavParsePaperCode(name, &paper) &&
         (perUser ? USTORE_WriteUserMargins(pState->hPrinter, pState->pModelContext, paper, margins, base,
                                            orientation) == USTORE_MARGIN_OK
                  : USTORE_SetMargins(pState->hPrinter, paper, margins, set, orientation) == USTORE_MARGIN_OK);
    ++taken;
  }
  if (ok && set != nullptr) ok = USTORE_SaveMarginSet(pState->hPrinter, set) == USTORE_MARGIN_OK;
  if (set != nullptr) USTORE_FreeMarginSet(set);
  if (base != nullptr) DDD_FreeMemory(base);
  RegCloseKey(key);
  const BYTE source = perUser ? 1 : 0;
  return ok &&
         DMAC_SetValue(FAV_SET_MARGIN_SOURCE, pSettings, pPrinterSettings, DMA_TYPE_BYTE, 1, &source) == DMA_OK;
}

// The apply-time question. TRUE when the apply goes on (*pfKeepChanged: the
// user keeps settings that differ from the favourite).
BOOL FavAskAboutChanges(HWND hWindow, SheetState* pState, const FavoriteEntry* pEntry, LPCWSTR pszMessage,
                     LPVOID pSettings, BOOL* pfKeepChanged) {
  *pfKeepChanged = FALSE;
  WCHAR title[kFavApplyTitleChars] = {};
  LoadStringW(UTIL_ResourceModule(), FAV_IDS_TITLE, title, kFavApplyTitleChars);
  const BOOL user = pEntry->dwFlag != FAV_FLAG_BUILT_IN;
  const INT answer =
      user ? FAV_ShowMessage(hWindow, MB_OKCANCEL | MB_ICONINFORMATION, kFavApplyQuestionChars,
                             kFavApplyKeepChanged, title, pEntry->szName, pszMessage, pEntry->szName)
           : FAV_ShowMessage(hWindow, MB_OK | MB_ICONWARNING, kFavApplyQuestionChars, kFavApplyBuiltInChanged,
                             title, pEntry->szName, pszMessage);
  if (!user) {
    *pfKeepChanged = TRUE;
    return answer == IDOK;
  }
  if (answer == IDOK)
    // The favourite takes the settings as the checks left them.
    return USTORE_WriteFavorite(pState->hPrinter, pState->pModelContext, static_cast<WORD>(pEntry->dwSlot),
                                pSettings, nullptr, nullptr, nullptr);
  if (answer == IDCANCEL) {
    *pfKeepChanged = TRUE;
    return TRUE;
  }
  return FALSE;
}

// The combo's selected entry and its position; null when none.
FavoriteEntry* FavSelectedEntry(HWND hWindow, const FavoritesState* pFavorites, INT nControlId, INT* pnPosition) {
  const LRESULT row = SendDlgItemMessageW(hWindow, nControlId, CB_GETCURSEL, 0, 0);
  if (row == CB_ERR || pFavorites == nullptr || pFavorites->pEntries == nullptr) return nullptr;
  *pnPosition = static_cast<INT>(row);
  return static_cast<FavoriteEntry*>(PG_GetListDataAt(pFavorites->pEntries, static_cast<INT>(row)));
}

}  // namespace

BOOL FAV_ApplySelectedFavorite(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  FavoritesState* favorites = FAV_GetState(state);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (pItem == nullptr || favorites == nullptr || state->pModelContext == nullptr ||
      !PG_GetContextSettings(pContext, &settings, &printer))
    return FALSE;
  ChoiceUnitMode units{};
  PG_GetUnitMode(state, &units);
  favorites->dwModified = 0;
  INT position = 0;
  FavoriteEntry* entry = FavSelectedEntry(window, favorites, pItem->nControlId, &position);
  if (entry == nullptr) return FALSE;

  LPVOID scratch = GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE);
  if (scratch == nullptr) return FALSE;
  FavoriteReadRequest request{};
  request.wNumber = static_cast<WORD>(entry->dwSlot);
  request.pSettings = scratch;
  request.wIndexCapacity = static_cast<WORD>(favorites->nSlotCount);
  BOOL ok = USTORE_ReadFavorite(state->hPrinter, state->pModelContext, settings, printer, &request);
  if (ok) {
    // The favourite keeps the sheet's device name: it may come from
    // another printer of the same model.
    WORD type = 0;
    INT size = 0;
    ULONG_PTR device = 0;
    ok = DMAC_GetValue(FAV_SET_DEVICE_NAME, settings, printer, &type, &size, &device) == DMA_OK &&
         type == DMA_TYPE_TEXT && device != 0;
    if (ok) {
      LPCWSTR name = reinterpret_cast<LPCWSTR>(device);
      WCHAR copy[CCHDEVICENAME] = {};
      lstrcpynW(copy, name, CCHDEVICENAME);
      LPCWSTR value = copy;
      ok = DMAC_SetValue(FAV_SET_DEVICE_NAME, scratch, printer, DMA_TYPE_TEXT,
                         (lstrlenW(copy) + 1) * static_cast<INT>(sizeof(WCHAR)), &value) == DMA_OK;
    }
  }
  if (ok) std::memcpy(settings, scratch, DMA_SETTINGS_BUFFER_SIZE);
  GlobalFree(scratch);
  if (!ok || !FavApplySlotMargins(window, state, settings, printer, static_cast<WORD>(entry->dwSlot))) return FALSE;

  ChangeMessages* messages = nullptr;
  const SheetData* data = PG_GetDialogUserData(window);
  PG_CollectChangeMessages(UTIL_ResourceModule(), state->hPrinter, state->pszPrinterName, state->pModelContext,
                           settings, printer, 1, PG_CHECK_CONFLICTS, state->nSheetKind, -3, &units,
                           data != nullptr ? data->hOwner : nullptr, &messages);
  INT status = 0;
  LPCWSTR message = PG_GetChangeMessage(messages, 0, &status);
  if (message != nullptr && message[0] != 0) {
    BOOL keepChanged = FALSE;
    ok = FavAskAboutChanges(window, state, entry, message, settings, &keepChanged);
    if (ok && keepChanged) favorites->dwModified = 1;
  }
  PG_FreeChangeMessages(&messages);
  if (!ok) return FALSE;

  const BYTE selected = static_cast<BYTE>(position);
  DMAC_SetValue(FAV_SET_SELECTED_POSITION, settings, printer, DMA_TYPE_BYTE, 1, &selected);
  STAMP_SyncWithStore(window);
  lstrcpynW(favorites->szComment, entry->pszComment != nullptr ? entry->pszComment : TEXT(""), FAV_COMMENT_CHARS);
  if (favorites->hTooltip != nullptr)
    CTL_UpdateTooltipText(window, favorites->hTooltip,
                          reinterpret_cast<UINT_PTR>(GetDlgItem(window, pItem->nControlId)), FAV_TOOL_FLAGS,
                          favorites->szComment);
  // The refresh runs as the combo's own: the combo does not take it for
  // another control's change.
  const CtrlInfo* previous = pContext->pItem;
  pContext->pItem = pItem;
  PG_RefreshWindowItems(pContext, nullptr);
  pContext->pItem = previous;
  return TRUE;
}

INT_PTR FAV_OnSaveButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND) {
    HWND window = PG_GetContextWindow(pContext);
    SheetState* state = PG_GetSheetState(window);
    FavoritesState* favorites = FAV_GetState(state);
    INT position = 0;
    const FavoriteEntry* entry = FavSelectedEntry(window, favorites, FAV_COMBO, &position);
    if (favorites != nullptr) {
      favorites->szSaveName[0] = 0;
      favorites->szComment[0] = 0;
      // A user's own favourite is offered for saving over, with its name and
      // comment. A built-in keeps both: the user saves a new favourite, under
      // a name of his own and with a comment of his own, which the built-in's
      // comment ("The printer's own settings") would misdescribe.
      if (entry != nullptr && entry->dwFlag != FAV_FLAG_BUILT_IN) {
        lstrcpynW(favorites->szSaveName, entry->szName, FAV_NAME_CHARS);
        if (entry->pszComment != nullptr) lstrcpynW(favorites->szComment, entry->pszComment, FAV_COMMENT_CHARS);
      }
    }
    FAV_NoteSettingChange(state);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

INT_PTR FAV_OnManageButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage != WM_COMMAND) return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  FavoritesState* favorites = FAV_GetState(state);
  if (favorites == nullptr) return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (favorites->pScratchSettings == nullptr) favorites->pScratchSettings = GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE);
  if (favorites->pScratchSettings == nullptr) return 0;
  INT position = 0;
  if (favorites->dwModified != 0 || FavSelectedEntry(window, favorites, FAV_COMBO, &position) == nullptr) position = 0;
  favorites->dwManageEntryPosition = static_cast<DWORD>(position);
  FAV_NoteSettingChange(state);
  const INT_PTR answer = PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  // The window is modal: its work on the scratch buffer is over.
  if (favorites->pScratchSettings != nullptr) GlobalFree(favorites->pScratchSettings);
  favorites->pScratchSettings = nullptr;
  return answer;
}
