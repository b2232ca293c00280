// The save dialog of the favourites (window 35): the sheet's settings stored
// under a name and comment, as a new favourite at the head of the list or
// over the user's own favourite of that name, within the name and comment
// rules and the number of slots.
#pragma once

#include <windows.h>

#include "favorites/favorites_state.h"
#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls of template 929; Cancel is the page engine's common 1091.
enum : INT {
  FAV_SAVE_NAME_COMBO = 1698,
  FAV_SAVE_COMMENT_EDIT = 1700,
  FAV_SAVE_OK = 1092,
};
constexpr INT FAV_SAVE_TEMPLATE = 929;

// Strings of the dialog's messages.
enum : INT {
  FAV_IDS_FULL = 482,  // the list is full: (title, slot count)
};

// Longest name and comment in ANSI bytes.
constexpr INT FAV_NAME_BYTES = 32;
constexpr INT FAV_COMMENT_BYTES = 255;

// The dialog's descriptor and procedure.
extern const WndInfo FAV_SaveWindowInfo;
INT_PTR CALLBACK PG_Window35Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// Combo 1698: the user's favourites' names to choose from, the state's name
// as its text; typing is kept within 32 ANSI bytes, and a text leaving the
// field (or checked by OK) must obey the name rules and name no built-in.
INT_PTR FAV_HandleSaveNameCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// Edit 1700: the state's comment, kept below 256 ANSI bytes and checked by
// the comment rules when it is left.
INT_PTR FAV_HandleSaveCommentEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1092: stores the favourite and closes the dialog, or keeps it open
// with the reason shown.
INT_PTR FAV_OnSaveDialogOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);

// How a name stands among the favourites before a save.
enum : INT {
  FAV_NAME_FREE = 0,      // no favourite has it
  FAV_NAME_REPLACED = 1,  // a user's favourite had it: gone from the list and the index
  FAV_NAME_BUILT_IN = 2,  // a built-in has it: nothing changed
};
// Removes the user's favourite named pszName from the entry list and its
// slot from pIndex (nSlotCount numbers, the later ones close up, a 0 fills
// the end). Its registry key stays.
INT FAV_RemoveFavoriteByName(FavoritesState* pFavorites, WORD* pIndex, INT nSlotCount, LPCWSTR pszName);
// Stores the settings under the state's name and comment in a free slot that
// goes first in pIndex and "UserIndex", with the slot's margins, puts its
// entry at the head of the list and selects it (setting 442 := 0). FALSE when
// no slot is free or the store refused a write.
BOOL FAV_AddFavorite(SheetState* pState, FavoritesState* pFavorites, LPVOID pSettings, LPVOID pPrinterSettings,
                     WORD* pIndex);
