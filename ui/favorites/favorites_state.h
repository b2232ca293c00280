// A sheet's favourites: the list entries of the main page's favourites combo
// and the state the sheet keeps for them while it is open, shared by the
// list, the save and manage dialogs and the export file.
#pragma once

#include <windows.h>

#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_engine/window_catalogue.h"

struct KeyedList;

// One entry of the favourites list (allocated zero-filled, owned by the list).
struct FavoriteEntry {
  WCHAR szName[36];
  LPWSTR pszComment;  // owned, allocated to its length plus one character
  DWORD dwFlag;       // FAV_FLAG_BUILT_IN or FAV_FLAG_USER
  DWORD dwSlot;       // 1 .. slot count
  WORD wPictureOption;
};

constexpr DWORD FAV_FLAG_BUILT_IN = 0;
constexpr DWORD FAV_FLAG_USER = 1;

// Model database feature of the built-in favourites, and how many slots a
// printer's store has beyond its options.
constexpr WORD FAV_FEATURE_ID = 36888;
constexpr INT FAV_EXTRA_SLOTS = 23;
constexpr INT FAV_MAX_DELETED = 24;
constexpr INT FAV_NAME_CHARS = 33;

// Strings both favourites dialogs show: the caption of their messages, the
// word that opens them, the field names of the length rule and the message
// of a name already taken (what, name).
enum : INT {
  FAV_IDS_CAPTION = 265,
  FAV_IDS_NAME = 4712,
  FAV_IDS_COMMENT = 4713,
  FAV_IDS_TITLE = 4714,
  FAV_IDS_NAME_TAKEN = 4717,
};

// A favourites message: string uTextId formatted with the arguments into a
// text of cchCapacity characters (256 when 0), shown under the favourites'
// caption. The box's answer; -1 when the text could not be made or shown.
template <typename... Args>
INT FAV_ShowMessage(HWND hWindow, UINT uStyle, INT cchCapacity, UINT uTextId, Args... args) {
  LPWSTR text = nullptr;
  if (!PG_FormatResourceString(hWindow, &text, cchCapacity, uTextId, args...)) return -1;
  const INT answer = PG_ShowResourceMessage(hWindow, FAV_IDS_CAPTION, nullptr, uStyle, PG_NONE, text);
  GlobalFree(text);
  return answer;
}

constexpr INT FAV_COMMENT_CHARS = 257;

// One per property sheet, zero-filled, kept in the SheetState.
struct FavoritesState {
  LPVOID pScratchSettings;  // SettingsBuffer-sized; only while the manage dialog runs
  KeyedList* pEntries;      // FavoriteEntry, in index order
  WCHAR szSaveName[FAV_NAME_CHARS];
  WCHAR szComment[FAV_COMMENT_CHARS];
  DWORD dwManageEntryPosition;
  DWORD dwModified;
  HWND hTooltip;
  INT nSlotCount;
  DWORD dwSuppressNextSelection;
  DWORD dwCancelSeen;
  DWORD dwDroppedDown;
  INT anDeleted[FAV_MAX_DELETED];
  INT nDeleted;
};

// One line of the manage dialog's favourites list (its item data; allocated
// zero-filled, freed when the dialog ends).
struct ManageEntry {
  LPVOID pSettings;  // always empty
  WCHAR szName[36];
  LPWSTR pszComment;  // owned
  DWORD dwFlag;       // FAV_FLAG_BUILT_IN or FAV_FLAG_USER
  DWORD dwSlot;
  WORD wPictureOption;
};
