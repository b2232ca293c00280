// The favourites' save dialog (window 35): the name combo and comment edit
// with their typing limits and character rules, and the OK that replaces the
// user's favourite of the same name or adds a new one at the head of the
// list.
#include "favorites/save_dialog.h"

#include <commctrl.h>
#include <prsht.h>

#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "favorites/favorites.h"
#include "page_engine/button_actions.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_routing.h"
#include "page_engine/item_state.h"
#include "page_engine/keyed_list.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_rules.h"
#include "page_engine/text_services.h"
#include "settings_ids.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

constexpr INT kSaveWindow = 35;
constexpr DWORD kSaveHelpTopic = 92030;
// The length rule's message: what, fewest and most characters, most single-
// and double-byte characters.
constexpr INT kSaveLengthRule = 425;

// The characters of names and comments, as lists of resource strings.
constexpr UINT kSaveNameSingle[] = {9235, 9220, 9221, 0};
constexpr UINT kSaveCommentSingle[] = {9231, 9235, 9220, 9221, 0};
constexpr UINT kSaveDouble[] = {9222, 0};
// While typing and leaving a field an empty text passes; OK wants a name
// that is neither empty nor blanks only.
constexpr DWORD kSaveTypedFlags = CTL_TEXT_EMPTY_OK | 0x2;
constexpr DWORD kSaveNameOkFlags = CTL_TEXT_NOT_BLANK | 0x2;
// A name read back: one character more than fits, so an overlong one shows.
constexpr INT kSaveNameRead = FAV_NAME_BYTES + 2;
constexpr INT kSaveCommentRead = FAV_COMMENT_CHARS + 1;

constexpr ButtonActionData kSaveOkAction = {PG_ACTION_OK, nullptr};

constexpr CtrlInfo kSaveItems[] = {
    PG_UnboundItem(FAV_SAVE_NAME_COMBO, PG_KIND_NONE, &FAV_HandleSaveNameCombo, nullptr),
    PG_UnboundItem(FAV_SAVE_COMMENT_EDIT, PG_KIND_NONE, &FAV_HandleSaveCommentEdit, nullptr),
    PG_UnboundItem(FAV_SAVE_OK, PG_KIND_BUTTON, &FAV_OnSaveDialogOk, &kSaveOkAction),
};

// Set while a message of a field is up or the dialog is being cancelled:
// the focus moves these cause are no new checks.
INT saveQuiet = 0;

// The comment as last accepted while typing: an edit past 255 ANSI bytes
// gets it back (an undo would take back the whole run typed).
struct TypedComment {
  HWND hEdit;
  WCHAR szText[FAV_COMMENT_CHARS];
};
TypedComment typedComment = {};

FavoritesState* SaveStateOf(HWND hWindow) { return FAV_GetState(PG_GetSheetState(hWindow)); }

BOOL IsBuiltInName(const FavoritesState* pFavorites, LPCWSTR pszName) {
  const INT count = PG_GetListCount(pFavorites->pEntries);
  for (INT i = 0; i < count; ++i) {
    const auto* entry = static_cast<const FavoriteEntry*>(PG_GetListDataAt(pFavorites->pEntries, i));
    if (entry != nullptr && entry->dwFlag == FAV_FLAG_BUILT_IN && lstrcmpW(entry->szName, pszName) == 0)
      return TRUE;
  }
  return FALSE;
}

// A warning of the dialog, formatted from a resource string; the focus moves
// while it is up start no checks.
void SaveWarn(HWND hWindow, UINT uTextId, LPCWSTR pszWhat, LPCWSTR pszName, INT nMin, INT nBytes) {
  ++saveQuiet;
  if (pszName != nullptr)
    FAV_ShowMessage(hWindow, MB_OK | MB_ICONWARNING, 0, uTextId, pszWhat, pszName);
  else
    FAV_ShowMessage(hWindow, MB_OK | MB_ICONWARNING, 0, uTextId, pszWhat, nMin, nBytes, nBytes, nBytes / 2);
  --saveQuiet;
}

void SaveWarnLength(HWND hWindow, INT nLabelId, INT nMin, INT nBytes) {
  WCHAR what[64] = {};
  LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(nLabelId), what, 63);
  SaveWarn(hWindow, kSaveLengthRule, what, nullptr, nMin, nBytes);
}

// The name field's text checked: an accepted one becomes the state's name;
// a refused one is announced when the field is left, replaced by the state's
// name, and the focus goes back to it (or, for OK's check, to the comment).
BOOL CheckSaveName(HWND hWindow, FavoritesState* pFavorites, BOOL fLeaving) {
  HWND combo = GetDlgItem(hWindow, FAV_SAVE_NAME_COMBO);
  WCHAR text[kSaveNameRead] = {};
  GetWindowTextW(combo, text, kSaveNameRead);
  const BOOL builtIn = IsBuiltInName(pFavorites, text);
  if (!builtIn && CTL_ValidateText(text, kSaveNameSingle, kSaveDouble, nullptr, nullptr, kSaveTypedFlags, 0)) {
    lstrcpynW(pFavorites->szSaveName, text, FAV_NAME_CHARS);
    return TRUE;
  }
  if (!fLeaving) {
    // Leaving the field for the comment tells the user why.
    SetFocus(GetDlgItem(hWindow, FAV_SAVE_COMMENT_EDIT));
    SetWindowTextW(combo, pFavorites->szSaveName);
    return FALSE;
  }
  if (builtIn) {
    WCHAR what[64] = {};
    LoadStringW(UTIL_ResourceModule(), FAV_IDS_NAME, what, 63);
    SaveWarn(hWindow, FAV_IDS_NAME_TAKEN, what, text, 0, 0);
  } else {
    SaveWarnLength(hWindow, FAV_IDS_NAME, 1, FAV_NAME_BYTES);
  }
  SetWindowTextW(combo, pFavorites->szSaveName);
  CTL_FocusAfterMove(hWindow, FAV_SAVE_NAME_COMBO);
  return FALSE;
}

// The comment field's text checked likewise; a refused one is always
// announced, as OK's check is the last chance to hear of it.
BOOL CheckSaveComment(HWND hWindow, FavoritesState* pFavorites) {
  HWND edit = GetDlgItem(hWindow, FAV_SAVE_COMMENT_EDIT);
  WCHAR text[kSaveCommentRead] = {};
  GetWindowTextW(edit, text, kSaveCommentRead);
  const INT bytes = PG_GetAnsiLength(text);
  if (bytes <= FAV_COMMENT_BYTES &&
      CTL_ValidateText(text, kSaveCommentSingle, kSaveDouble, nullptr, nullptr, kSaveTypedFlags, 0)) {
    lstrcpynW(pFavorites->szComment, text, FAV_COMMENT_CHARS);
    return TRUE;
  }
  SaveWarnLength(hWindow, FAV_IDS_COMMENT, 1, FAV_COMMENT_BYTES);
  SetWindowTextW(edit, pFavorites->szComment);
  CTL_FocusAfterMove(hWindow, FAV_SAVE_COMMENT_EDIT);
  return FALSE;
}

// Typing in the name: a text past 32 ANSI bytes is cut there, the caret at
// its end.
void KeepNameWithinBytes(HWND combo) {
  WCHAR text[kSaveNameRead] = {};
  GetWindowTextW(combo, text, kSaveNameRead);
  if (PG_GetAnsiLength(text) <= FAV_NAME_BYTES || !PG_TruncateAnsiBytes(FAV_NAME_BYTES, text)) return;
  SetWindowTextW(combo, text);
  const INT length = lstrlenW(text);
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(length, length));
}

// Leaving the dialog by Cancel: the focus goes to Cancel without a check of
// the field it leaves.
void LeaveForCancel(HWND hWindow) {
  ++saveQuiet;
  SetFocus(GetDlgItem(hWindow, PG_COMMON_CANCEL));
  --saveQuiet;
}

void FreeEntry(FavoriteEntry* pEntry) {
  if (pEntry == nullptr) return;
  if (pEntry->pszComment != nullptr) GlobalFree(pEntry->pszComment);
  GlobalFree(pEntry);
}

}  // namespace

const WndInfo FAV_SaveWindowInfo = {kSaveItems, static_cast<WORD>(sizeof(kSaveItems) / sizeof(kSaveItems[0])),
                                    kSaveHelpTopic, nullptr, nullptr, 0};

INT_PTR CALLBACK PG_Window35Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  PG_MessageHandler handler = nullptr;
  INT slot = -1;
  if (!PG_LookupMessageHandler(uMessage, wParam, lParam, PG_TYPE_DIALOG, &handler, &slot)) return 0;
  return PG_DispatchMessage(hWindow, uMessage, wParam, lParam, kSaveWindow, PG_TYPE_DIALOG, handler);
}

INT_PTR FAV_HandleSaveNameCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo*, LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  FavoritesState* favorites = SaveStateOf(window);
  HWND combo = GetDlgItem(window, FAV_SAVE_NAME_COMBO);
  if (favorites == nullptr || combo == nullptr) return 0;
  switch (uMessage) {
    case WM_INITDIALOG: {
      const INT count = PG_GetListCount(favorites->pEntries);
      for (INT i = 0; i < count; ++i) {
        const auto* entry = static_cast<const FavoriteEntry*>(PG_GetListDataAt(favorites->pEntries, i));
        if (entry != nullptr && entry->dwFlag != FAV_FLAG_BUILT_IN)
          SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->szName));
      }
      SetWindowTextW(combo, favorites->szSaveName);
      return 0;
    }
    case WM_NOTIFY: {
      const UINT code = PG_NotifyCodeOf(uMessage, lParam);
      if (code == static_cast<UINT>(PSN_SETACTIVE)) SendMessageW(combo, CB_LIMITTEXT, FAV_NAME_BYTES, 0);
      if (code == static_cast<UINT>(PSN_KILLACTIVE) && PG_GetContextAction(pContext) == PG_ACTION_CANCEL)
        LeaveForCancel(window);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == CBN_EDITCHANGE) KeepNameWithinBytes(combo);
      if (HIWORD(wParam) == CBN_KILLFOCUS && saveQuiet == 0) CheckSaveName(window, favorites, TRUE);
      return 0;
    case PG_MSG_VALIDATE:
      return CheckSaveName(window, favorites, FALSE) ? 0 : 1;
    default:
      return 0;
  }
}

INT_PTR FAV_HandleSaveCommentEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo*, LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  FavoritesState* favorites = SaveStateOf(window);
  HWND edit = GetDlgItem(window, FAV_SAVE_COMMENT_EDIT);
  if (favorites == nullptr || edit == nullptr) return 0;
  switch (uMessage) {
    case WM_INITDIALOG:
      SetWindowTextW(edit, favorites->szComment);
      typedComment.hEdit = edit;
      lstrcpynW(typedComment.szText, favorites->szComment, FAV_COMMENT_CHARS);
      return 0;
    case WM_NOTIFY: {
      const UINT code = PG_NotifyCodeOf(uMessage, lParam);
      if (code == static_cast<UINT>(PSN_SETACTIVE)) SendMessageW(edit, EM_LIMITTEXT, FAV_COMMENT_BYTES, 0);
      if (code == static_cast<UINT>(PSN_KILLACTIVE) && PG_GetContextAction(pContext) == PG_ACTION_CANCEL)
        LeaveForCancel(window);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) {
        WCHAR text[kSaveCommentRead] = {};
        GetWindowTextW(edit, text, kSaveCommentRead);
        if (PG_GetAnsiLength(text) <= FAV_COMMENT_BYTES) {
          typedComment.hEdit = edit;
          lstrcpynW(typedComment.szText, text, FAV_COMMENT_CHARS);
        } else if (typedComment.hEdit == edit) {
          SetWindowTextW(edit, typedComment.szText);
          SendMessageW(edit, EM_SETSEL, FAV_COMMENT_BYTES, FAV_COMMENT_BYTES);
        }
      }
      if (HIWORD(wParam) == EN_KILLFOCUS && saveQuiet == 0) CheckSaveComment(window, favorites);
      return 0;
    case PG_MSG_VALIDATE:
      // OK pressed with Enter leaves no field: the comment is taken here too.
      return CheckSaveComment(window, favorites) ? 0 : 1;
    default:
      return 0;
  }
}

INT FAV_RemoveFavoriteByName(FavoritesState* pFavorites, WORD* pIndex, INT nSlotCount, LPCWSTR pszName) {
  if (pFavorites == nullptr || pIndex == nullptr || pszName == nullptr) return FAV_NAME_FREE;
  const INT count = PG_GetListCount(pFavorites->pEntries);
  for (INT i = 0; i < count; ++i) {
    auto* entry = static_cast<FavoriteEntry*>(PG_GetListDataAt(pFavorites->pEntries, i));
    if (entry == nullptr || lstrcmpW(entry->szName, pszName) != 0) continue;
    if (entry->dwFlag == FAV_FLAG_BUILT_IN) return FAV_NAME_BUILT_IN;
    for (INT at = 0; at < nSlotCount; ++at) {
      if (pIndex[at] != entry->dwSlot) continue;
      for (INT later = at; later + 1 < nSlotCount; ++later) pIndex[later] = pIndex[later + 1];
      pIndex[nSlotCount - 1] = 0;
      break;
    }
    PG_RemoveListNodeAt(pFavorites->pEntries, i);
    FreeEntry(entry);
    return FAV_NAME_REPLACED;
  }
  return FAV_NAME_FREE;
}

BOOL FAV_AddFavorite(SheetState* pState, FavoritesState* pFavorites, LPVOID pSettings, LPVOID pPrinterSettings,
                     WORD* pIndex) {
  if (pState == nullptr || pFavorites == nullptr || pIndex == nullptr || pFavorites->nSlotCount <= 0) return FALSE;
  const INT slots = pFavorites->nSlotCount;
  const INT free = USTORE_FindFreeFavoriteIndex(pIndex, slots);
  if (free < 1) return FALSE;
  const WORD slot = static_cast<WORD>(free);
  for (INT at = slots - 1; at > 0; --at) pIndex[at] = pIndex[at - 1];
  pIndex[0] = slot;
  ModelContext* model = pState->pModelContext;
  if (!USTORE_WriteFavoriteIndex(pState->hPrinter, model, pIndex, static_cast<WORD>(slots))) return FALSE;
  const DWORD flag = FAV_FLAG_USER;
  if (!USTORE_WriteFavorite(pState->hPrinter, model, slot, pSettings, pFavorites->szSaveName,
                            pFavorites->szComment, &flag))
    return FALSE;
  FAV_StoreSlotMargins(pState, pSettings, pPrinterSettings, slot);
  WORD options = 0;
  FAV_GetFeatureOptionCount(model, &options);
  FavoriteEntry* entry = FAV_MakeEntry(pFavorites->szSaveName, pFavorites->szComment, FAV_FLAG_USER, slot, options);
  if (entry == nullptr) return FALSE;
  if (pFavorites->pEntries == nullptr) pFavorites->pEntries = PG_CreateList();
  if (pFavorites->pEntries == nullptr || !PG_InsertListNodeAt(pFavorites->pEntries, 0, slot, 0, entry)) {
    FreeEntry(entry);
    return FALSE;
  }
  pFavorites->dwModified = 0;
  const BYTE first = 0;
  return DMAC_SetValue(FAV_SET_SELECTED_POSITION, pSettings, pPrinterSettings, DMA_TYPE_BYTE, 1, &first) == DMA_OK;
}

INT_PTR FAV_OnSaveDialogOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  FavoritesState* favorites = FAV_GetState(state);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  const CtrlInfo* items = nullptr;
  INT count = 0;
  if (favorites == nullptr || favorites->nSlotCount <= 0 || !PG_GetContextSettings(pContext, &settings, &printer) ||
      !PG_GetSlotItemTable(window, pContext->nWindow, &items, &count))
    return 0;
  if (PG_CallItemHandlers(pContext, PG_MSG_VALIDATE, 0, 0, items, count, 0) != 0) return 0;
  if (!CTL_ValidateText(favorites->szSaveName, nullptr, nullptr, nullptr, nullptr, kSaveNameOkFlags, 0)) {
    SaveWarnLength(window, FAV_IDS_NAME, 1, FAV_NAME_BYTES);
    SetFocus(GetDlgItem(window, FAV_SAVE_NAME_COMBO));
    return 0;
  }
  const INT slots = favorites->nSlotCount;
  auto* index = static_cast<WORD*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(slots) + 1) * sizeof(WORD)));
  if (index == nullptr) return 0;
  BOOL stored = FALSE;
  if (USTORE_ReadFavoriteIndex(state->hPrinter, state->pModelContext, index, static_cast<WORD>(slots)) &&
      FAV_RemoveFavoriteByName(favorites, index, slots, favorites->szSaveName) != FAV_NAME_BUILT_IN) {
    if (PG_GetListCount(favorites->pEntries) < slots) {
      stored = FAV_AddFavorite(state, favorites, settings, printer, index);
    } else {
      WCHAR title[64] = {};
      LoadStringW(UTIL_ResourceModule(), FAV_IDS_TITLE, title, 63);
      FAV_ShowMessage(window, MB_OK | MB_ICONWARNING, 0, FAV_IDS_FULL, title, slots);
    }
  }
  GlobalFree(index);
  if (!stored) return 0;
  return CTL_HandleDefault(pContext, uMessage, wParam, lParam, pItem, pKindData);
}
