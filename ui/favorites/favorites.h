// The favourites of a document sheet: the state's life, the list's start-up
// (the model's built-ins registered, the index repaired after a driver
// update, the slots loaded), the main page's owner-drawn combo with its
// buttons, applying a favourite and keeping the last confirmed settings in
// slot 2.
#pragma once

#include <windows.h>

#include "favorites/favorites_state.h"
#include "page_engine/control_context.h"

struct ModelContext;

// Settings the favourites read and write.
enum : WORD {
  FAV_SET_DEVICE_NAME = 1,
  FAV_SET_ORIENTATION = 7,
  FAV_SET_DRIVER_VERSION = 258,
  FAV_SET_MARGIN_MODE = 387,       // 1: the paper margins are the user's
  FAV_SET_SELECTED_POSITION = 442, // byte: the selected favourite's list position
  FAV_SET_MARGIN_SOURCE = 463,     // byte: 1 per-user store, 0 the printer's set
};

// Controls of the main page's favourites row.
enum : INT {
  FAV_COMBO = 1013,
  FAV_SAVE_BUTTON = 1355,
  FAV_MANAGE_BUTTON = 1356,
  FAV_DEFAULTS_BUTTON = 1090,  // the page engine's restore-defaults button
};

// The slot the last confirmed settings go to, and the slot of the model's
// first favourite (the one restore-defaults chooses).
constexpr WORD FAV_LAST_SETTINGS_SLOT = 2;
constexpr WORD FAV_DEFAULT_SLOT = 1;

// Tool flags of the combo's tooltip: the tool is the control's window,
// subclassed.
constexpr UINT FAV_TOOL_FLAGS = 17;
// A drawn entry's text has at most this many ANSI bytes.
constexpr INT FAV_DRAWN_TEXT_BYTES = 32;
// Characters of a stored name as read back.
constexpr INT FAV_ENTRY_NAME_CHARS = 36;

// ---- state -----------------------------------------------------------------------

// A zero-filled favourites state kept in the sheet state. FALSE on no memory
// or a missing sheet state (nothing kept).
BOOL FAV_CreateState(SheetState* pState);
// Frees every entry with its comment, the entry list, a scratch settings
// buffer left behind and the state; clears the sheet state's pointer.
void FAV_FreeState(SheetState* pState);
// The end of a sheet: when confirmed, the settings become slot 2's "DEVMODE"
// with its margins (kept or deleted by setting 387), but only while slot 2
// holds a built-in favourite; then the state is freed in every case.
void FAV_SaveOnSheetEnd(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, BOOL fConfirmed);
// A slot's "PaperMargin" key follows the settings: rewritten from the margin
// store when setting 387 is 1, else deleted.
BOOL FAV_StoreSlotMargins(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, WORD wSlot);

// ---- the list --------------------------------------------------------------------

// Frees every entry with its comment and the entry list.
void FAV_FreeEntryList(FavoritesState* pFavorites);
// A new zero-filled entry with a copy of the comment; null without memory.
FavoriteEntry* FAV_MakeEntry(LPCWSTR pszName, LPCWSTR pszComment, DWORD dwFlag, WORD wSlot, WORD wPictureOption);
// The option count of the favourites feature; FALSE when the model has none.
BOOL FAV_GetFeatureOptionCount(ModelContext* pModel, WORD* pwCount);

// The option (1 .. count - 1) of the favourites feature whose name (its text
// before the carriage return) is pszName exactly. FALSE when none.
BOOL FAV_FindModelFavoriteOption(ModelContext* pModel, LPCWSTR pszName, WORD* pwOption);

// Start-up of the list over the sheet's settings: slot count, "UserIndex"
// read (registered, or repaired and registered after a driver update), then
// the slots loaded into the state's entry list. FALSE when the list could
// not be built whole (what was loaded stays).
BOOL FAV_InitFavoriteList(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings);
// Stores the model's built-ins into the index (pIndex holds nSlotCount + 1
// numbers) and "UserIndex", then setting 258 as "DriverVersion".
BOOL FAV_RegisterModelFavorites(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pIndex,
                                INT nSlotCount);
// Drops the built-ins the model no longer has from the index (the others
// keep their order) and moves setting 442 and "SelPosition" with the
// selected favourite. The new index replaces *ppIndex (same capacity).
BOOL FAV_RepairFavoriteIndex(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, WORD** ppIndex,
                             INT nSlotCount);
// Setting 442 from "SelPosition", then one entry per readable slot of the
// index in index order; a built-in the model does not name or no memory ends
// the loading with FALSE.
BOOL FAV_LoadFavoriteList(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, const WORD* pIndex,
                          INT nSlotCount);

// Refills the combo of pItem from the entry list and selects setting 442's
// position; notes whether the sheet's settings still equal that favourite.
BOOL FAV_FillFavoriteCombo(ControlContext* pContext, const CtrlInfo* pItem);
// Selects the slot-1 entry in the combo and setting 442, sets the modified
// flag to dwModified and takes its comment. FALSE when no entry has slot 1.
BOOL FAV_SelectDefaultFavorite(HWND hWindow, LPVOID pSettings, LPVOID pPrinterSettings, FavoritesState* pFavorites,
                               INT nControlId, DWORD dwModified);
// Paints one entry: its picture, its name (after string 4715 in the edit
// part while the settings differ) cut to 32 ANSI bytes. FALSE when nothing
// was drawn.
BOOL FAV_DrawFavoriteItem(ControlContext* pContext, const CtrlInfo* pItem, const DRAWITEMSTRUCT* pDraw);
// Paints one owner-drawn line (nMode: PG_LIST_MODE_LIST or _COMBO) as the
// picture of option wPictureOption of the favourites feature and the text.
// FALSE when the option has no picture or nothing was drawn.
BOOL FAV_DrawEntryWithPicture(ControlContext* pContext, const CtrlInfo* pItem, const DRAWITEMSTRUCT* pDraw,
                              INT nMode, WORD wPictureOption, LPCWSTR pszText);

// The combo's item handler (control 1013).
INT_PTR FAV_HandleFavoriteCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);

// ---- applying and the buttons ------------------------------------------------------

// Copies the selected favourite over the sheet's settings (keeping setting
// 1), writes its margins, runs the apply-time checks with their question,
// reconciles the watermark and refreshes the page. FALSE when it stopped.
BOOL FAV_ApplySelectedFavorite(ControlContext* pContext, const CtrlInfo* pItem);
// Button 1355: the selected favourite's name (a user's only) and comment go
// to the state before the save window opens.
INT_PTR FAV_OnSaveButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1356: a scratch settings buffer and the entry position live while
// the manage window is open.
INT_PTR FAV_OnManageButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
