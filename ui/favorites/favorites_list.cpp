// The main page's favourites list: start-up from the per-user store (the
// model's built-ins registered, the index repaired after a driver update,
// the slots loaded), the combo's filling and notifications, and the drawing
// of its entries.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "choice_list.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "favorites/favorites.h"
#include "model_db/model_queries.h"
#include "page_engine/item_state.h"
#include "page_engine/keyed_list.h"
#include "page_engine/list_box.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/text_services.h"
#include "page_engine/tooltips.h"
#include "page_parts/label_helpers.h"
#include "settings_ids.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

// Start-up turns the per-user store's index of slot numbers into a list of entries kept in the
// sheet's favourites state, and the combo handler then shows that list. The combo's rows hold
// pointers to the entries as item data, and drawing reads them back, so the list must outlive the
// rows and the combo must be filled again after a reload. The selection is kept in the settings as
// a list position, not as a slot number. A second shared value, the state's modified flag, records
// that the settings no longer match the selected favourite, and it decides whether the closed
// combo shows a prefix before the name.
constexpr LPCWSTR kFavListKey = TEXT("Favorite");
constexpr LPCWSTR kFavListVersionValue = TEXT("DriverVersion");
constexpr LPCWSTR kFavListSelectionValue = TEXT("SelPosition");
constexpr UINT kFavListChangedPrefix = 4715;

// A failed read gives nDefault, so a caller cannot tell it from a stored value equal to that
// default.
INT FavListNumber(LPVOID pSettings, LPVOID pPrinterSettings, WORD wId, INT nDefault) {
  INT value = 0;
  return DEVM_ReadNumber(wId, pSettings, pPrinterSettings, &value) ? value : nDefault;
}

BOOL FavWriteSelectedPosition(LPVOID pSettings, LPVOID pPrinterSettings, INT nPosition) {
  // The setting is one byte wide, so only positions 0 to 255 can be represented.
  const BYTE position = static_cast<BYTE>(nPosition);
  return DMAC_SetValue(FAV_SET_SELECTED_POSITION, pSettings, pPrinterSettings, DMA_TYPE_BYTE, 1, &position) ==
         DMA_OK;
}

// The entry at a list position; null outside the list.
FavoriteEntry* FavEntryAt(const FavoritesState* pFavorites, INT nPosition) {
  if (pFavorites == nullptr || pFavorites->pEntries == nullptr) return nullptr;
  return static_cast<FavoriteEntry*>(PG_GetListDataAt(pFavorites->pEntries, nPosition));
}

// The entry's comment becomes the state's and the combo's tooltip text.
void FavTakeComment(HWND hWindow, FavoritesState* pFavorites, const FavoriteEntry* pEntry, INT nControlId) {
  // Cleared first, so that an entry without a comment, or no entry, gives an empty tooltip instead
  // of the previous favourite's text.
  pFavorites->szComment[0] = 0;
  if (pEntry != nullptr && pEntry->pszComment != nullptr)
    lstrcpynW(pFavorites->szComment, pEntry->pszComment, FAV_COMMENT_CHARS);
  // The tooltip is first made when the page becomes active. Until then only the state's text is
  // updated, and that same text is handed over when the tool is added.
  if (pFavorites->hTooltip != nullptr && hWindow != nullptr)
    CTL_UpdateTooltipText(hWindow, pFavorites->hTooltip,
                          reinterpret_cast<UINT_PTR>(GetDlgItem(hWindow, nControlId)), FAV_TOOL_FLAGS,
                          pFavorites->szComment);
}

}  // namespace

// Only the option count is wanted, so the feature record that comes with it is released at once.
// pwCount must point to a WORD, because it is written before anything is checked.
BOOL FAV_GetFeatureOptionCount(ModelContext* pModel, WORD* pwCount) {
  ModelRecord* feature = nullptr;
  WORD status = 0;
  *pwCount = 0;
  if (!DDD_GetFeature(pModel, FAV_FEATURE_ID, nullptr, pwCount, nullptr, &feature, &status)) return FALSE;
  if (feature != nullptr) DDD_ReleaseRecord(feature);
  return TRUE;
}

// Makes an entry from two zero-filled global allocations, the entry and its own copy of the
// comment; returns null if either fails. An over-long name is cut to fit. The entry belongs to the
// caller until it is pushed on a list, so a caller that cannot push it must free both blocks.
FavoriteEntry* FAV_MakeEntry(LPCWSTR pszName, LPCWSTR pszComment, DWORD dwFlag, WORD wSlot, WORD wPictureOption) {
  auto* entry = static_cast<FavoriteEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteEntry)));
  if (entry == nullptr) return nullptr;
  entry->pszComment =
      static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(lstrlenW(pszComment)) + 1) * sizeof(WCHAR)));
  // The entry is useless without its comment copy, so it is freed here and never returned half
  // made.
  if (entry->pszComment == nullptr) {
    GlobalFree(entry);
    return nullptr;
  }
  lstrcpyW(entry->pszComment, pszComment);
  lstrcpynW(entry->szName, pszName, FAV_ENTRY_NAME_CHARS);
  entry->dwFlag = dwFlag;
  entry->dwSlot = wSlot;
  entry->wPictureOption = wPictureOption;
  return entry;
}


// Frees what the list nodes point to, then the list itself. Combo rows filled from this list keep
// the old pointers in their item data, so they must be replaced before they are drawn or applied
// again.
void FAV_FreeEntryList(FavoritesState* pFavorites) {
  if (pFavorites == nullptr || pFavorites->pEntries == nullptr) return;
  KeyedListNode* next = nullptr;
  for (auto* entry = static_cast<FavoriteEntry*>(PG_GetFirstListData(pFavorites->pEntries, &next));
       entry != nullptr; entry = static_cast<FavoriteEntry*>(PG_GetNextListData(&next))) {
    // The comment goes first, since its only pointer is inside the entry freed next.
    if (entry->pszComment != nullptr) GlobalFree(entry->pszComment);
    GlobalFree(entry);
  }
  PG_DestroyList(&pFavorites->pEntries);
}

// ---- the model's favourites ------------------------------------------------------

BOOL FAV_FindModelFavoriteOption(ModelContext* pModel, LPCWSTR pszName, WORD* pwOption) {
  // Finds the option whose name equals pszName exactly, case included. With a count of 5, options
  // 1 to 4 are compared; option 5 is left out because its number is the one FAV_LoadFavoriteList
  // gives user-made favourites for their picture.
  if (pModel == nullptr || pszName == nullptr || pwOption == nullptr) return FALSE;
  WORD count = 0;
  if (!FAV_GetFeatureOptionCount(pModel, &count)) return FALSE;
  const INT nameLength = lstrlenW(pszName);
  for (WORD option = 1; option < count; ++option) {
    OptionInfo* info = nullptr;
    WORD status = 0;
    // An option that cannot be read is passed over, so it does not end the search for the others.
    if (!DDD_GetOption(pModel, FAV_FEATURE_ID, option, &info, &status)) continue;
    LPCVOID value = nullptr;
    LPCWSTR text = nullptr;
    SHORT type = 0;
    const DddPictureCell* picture = nullptr;
    BOOL match = FALSE;
    if (DDD_GetOptionInfoFields(info, &value, &text, &type, &picture) && text != nullptr) {
      // The option's text is the name, a carriage return, then the comment.
      INT length = 0;
      while (text[length] != 0 && text[length] != u'\r') ++length;
      // The lengths are compared first so that a mere prefix does not match: for the text
      // "Draft\rFast", length is 5, so "Draft" matches and "Dra" does not.
      match = length == nameLength;
      for (INT i = 0; match && i < length; ++i) match = text[i] == pszName[i];
    }
    // Freed on each pass, match or not, and only after the comparison, because the text was
    // obtained through this record.
    DDD_FreeOptionInfo(&info);
    if (match) {
      *pwOption = option;
      return TRUE;
    }
  }
  return FALSE;
}

// ---- start-up ----------------------------------------------------------------------

BOOL FAV_RegisterModelFavorites(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pIndex,
                                INT nSlotCount) {
  // The slot count is passed on as a WORD, hence the upper limit.
  if (pState == nullptr || pIndex == nullptr || nSlotCount <= 0 || nSlotCount > 0xFFFF) return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR device = 0;
  // The device name comes back as an address in an integer, so both the type and a non-null value
  // are checked before it is used as a string.
  if (DMAC_GetValue(FAV_SET_DEVICE_NAME, pSettings, pPrinterSettings, &type, &size, &device) != DMA_OK ||
      type != DMA_TYPE_TEXT || device == 0)
    return FALSE;
  if (!USTORE_AddModelFavorites(pState->hPrinter, pState->pModelContext, reinterpret_cast<LPCWSTR>(device), pIndex,
                                static_cast<WORD>(nSlotCount)))
    return FALSE;
  INT version = 0;
  // The version is written last, only after the built-ins were added. If adding them fails, the
  // stored version stays behind and the next start-up sees the update as still to be done.
  if (!DEVM_ReadNumber(FAV_SET_DRIVER_VERSION, pSettings, pPrinterSettings, &version)) return FALSE;
  // Kept as 16 bits; FAV_InitFavoriteList cuts the current version the same way before comparing
  // the two.
  const WORD stored = static_cast<WORD>(version);
  return USTORE_WriteUserValue(pState->hPrinter, pState->pModelContext, reinterpret_cast<const BYTE*>(&stored),
                               sizeof stored, REG_BINARY, kFavListKey, kFavListVersionValue);
}

// Builds a second index without the built-ins the model no longer has, moves the selection to
// suit, and only then replaces the caller's index. On failure *ppIndex is still the old array, so
// the caller can free it either way.
BOOL FAV_RepairFavoriteIndex(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, WORD** ppIndex,
                             INT nSlotCount) {
  if (pState == nullptr || ppIndex == nullptr || *ppIndex == nullptr || nSlotCount <= 0) return FALSE;
  const INT selected = FavListNumber(pSettings, pPrinterSettings, FAV_SET_SELECTED_POSITION, 0);
  // The extra zero-filled word keeps the new index ended by 0 even when every slot is kept.
  auto* repaired =
      static_cast<WORD*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(nSlotCount) + 1) * sizeof(WORD)));
  if (repaired == nullptr) return FALSE;
  const WORD* old = *ppIndex;
  INT kept = 0;
  INT droppedBefore = 0;
  BOOL selectedDropped = FALSE;
  for (INT position = 0; position < nSlotCount && old[position] != 0; ++position) {
    WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
    // Starts as built-in, so a flag the read does not fill in makes the slot count as one of the
    // model's, and its name must then be found there.
    DWORD flag = FAV_FLAG_BUILT_IN;
    FavoriteReadRequest request{};
    request.wNumber = old[position];
    request.pszName = name;
    request.cchName = FAV_ENTRY_NAME_CHARS;
    request.pdwFlag = &flag;
    request.wIndexCapacity = static_cast<WORD>(nSlotCount);
    const BOOL read = USTORE_ReadFavorite(pState->hPrinter, pState->pModelContext, pSettings, pPrinterSettings,
                                          &request);
    WORD option = 0;
    // User-made favourites are kept whatever the model offers; a built-in is kept only while one
    // of the model's options still has its name.
    if (read && (flag != FAV_FLAG_BUILT_IN || FAV_FindModelFavoriteOption(pState->pModelContext, name, &option))) {
      repaired[kept++] = old[position];
      continue;
    }
    // A slot that cannot be read leaves the selection where it is.
    if (!read) continue;
    // Positions compare with the selection as it was before the walk.
    if (position == selected) selectedDropped = TRUE;
    // Each entry dropped ahead of the selection moves it up by one: with position 3 selected and
    // position 1 dropped, the new position is 3 - 1 = 2.
    if (position < selected) ++droppedBefore;
  }
  // Drops behind the selection do not change its position, so nothing is written for them.
  if (selectedDropped || droppedBefore > 0) {
    INT position = selected - droppedBefore;
    if (selectedDropped) {
      // The selected favourite itself is gone, so the selection goes to wherever the default slot
      // now stands in the new index. If that slot was not kept, the old number stays.
      position = selected;
      for (INT i = 0; i < kept; ++i)
        if (repaired[i] == FAV_DEFAULT_SLOT) {
          position = i;
          break;
        }
    }
    const BYTE stored = static_cast<BYTE>(position);
    // Both copies are written because FAV_LoadFavoriteList reads the user store's position back
    // over the one in the settings; updating the settings alone would be undone there.
    if (!FavWriteSelectedPosition(pSettings, pPrinterSettings, position) ||
        !USTORE_WriteUserValue(pState->hPrinter, pState->pModelContext, &stored, sizeof stored, REG_BINARY,
                               kFavListKey, kFavListSelectionValue)) {
      GlobalFree(repaired);
      return FALSE;
    }
  }
  // From here old points to freed memory. The new array passes to the caller, who frees it with
  // GlobalFree.
  GlobalFree(*ppIndex);
  *ppIndex = repaired;
  return TRUE;
}

// Replaces the state's list with one entry per readable slot of the index. A FALSE result can
// leave a list holding the entries made so far; it still belongs to the state and is freed with
// it.
BOOL FAV_LoadFavoriteList(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, const WORD* pIndex,
                          INT nSlotCount) {
  FavoritesState* favorites = FAV_GetState(pState);
  if (favorites == nullptr || pIndex == nullptr || nSlotCount <= 0) return FALSE;
  BYTE selection = 0;
  // The position remembered for the user replaces the one in the settings; if none can be read,
  // the settings keep theirs.
  if (USTORE_ReadUserValue(pState->hPrinter, pState->pModelContext, &selection, sizeof selection, REG_BINARY,
                           kFavListKey, kFavListSelectionValue) == USTORE_READ_OK)
    FavWriteSelectedPosition(pSettings, pPrinterSettings, selection);
  FAV_FreeEntryList(favorites);
  favorites->pEntries = PG_CreateList();
  if (favorites->pEntries == nullptr) return FALSE;
  WORD optionCount = 0;
  FAV_GetFeatureOptionCount(pState->pModelContext, &optionCount);
  // Each read gets a whole settings buffer, but the settings are discarded: the list needs only
  // name, comment and flag. Both buffers are reused for each slot and freed once after the loop.
  LPVOID scratch = GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE);
  auto* comment = static_cast<LPWSTR>(GlobalAlloc(GPTR, FAV_COMMENT_CHARS * sizeof(WCHAR)));
  BOOL ok = scratch != nullptr && comment != nullptr;
  for (INT position = 0; ok && position < nSlotCount && pIndex[position] != 0; ++position) {
    WCHAR name[FAV_ENTRY_NAME_CHARS] = {};
    DWORD flag = FAV_FLAG_BUILT_IN;
    FavoriteReadRequest request{};
    request.wNumber = pIndex[position];
    request.pSettings = scratch;
    request.pszName = name;
    request.cchName = FAV_ENTRY_NAME_CHARS;
    request.pszComment = comment;
    request.cchComment = FAV_COMMENT_CHARS;
    request.pdwFlag = &flag;
    request.wIndexCapacity = static_cast<WORD>(nSlotCount);
    // An unreadable slot is left out of the list without failing the load.
    if (!USTORE_ReadFavorite(pState->hPrinter, pState->pModelContext, pSettings, pPrinterSettings, &request))
      continue;
    // A user-made favourite has no option of its own and takes the option numbered by the count;
    // for a built-in the search below replaces this with its own option. A built-in without an
    // option ends the load.
    WORD picture = optionCount;
    if (flag == FAV_FLAG_BUILT_IN && !FAV_FindModelFavoriteOption(pState->pModelContext, name, &picture)) {
      ok = FALSE;
      break;
    }
    FavoriteEntry* entry = FAV_MakeEntry(name, comment, flag, pIndex[position], picture);
    // A pushed node takes the next position: the list stays in index order.
    ok = entry != nullptr && PG_PushListNode(favorites->pEntries, entry->dwSlot, 0, entry);
    // The list did not take the entry, so it is still owned here and both its blocks must be
    // freed.
    if (!ok && entry != nullptr) {
      GlobalFree(entry->pszComment);
      GlobalFree(entry);
    }
  }
  if (scratch != nullptr) GlobalFree(scratch);
  if (comment != nullptr) GlobalFree(comment);
  return ok;
}

// Reads the index, registers or repairs it when needed, and loads the list from it. The index
// array is only a working copy: each entry carries its own slot number, so the array is freed at
// the end whether or not the steps succeeded.
BOOL FAV_InitFavoriteList(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings) {
  FavoritesState* favorites = FAV_GetState(pState);
  if (favorites == nullptr || pState->pModelContext == nullptr || pSettings == nullptr ||
      pPrinterSettings == nullptr)
    return FALSE;
  favorites->dwModified = 0;
  WORD optionCount = 0;
  if (!FAV_GetFeatureOptionCount(pState->pModelContext, &optionCount)) return FALSE;
  // With 5 options there are 5 + 23 = 28 slots, and the index below gets 29 words.
  const INT slots = optionCount + FAV_EXTRA_SLOTS;
  favorites->nSlotCount = slots;
  // One number more than the slots: the registration ends the list with 0.
  auto* index = static_cast<WORD*>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(slots) + 1) * sizeof(WORD)));
  if (index == nullptr) return FALSE;
  BOOL ok = TRUE;
  // No readable index is treated as a first start: the array is cleared, terminator included, so
  // that nothing a failed read left in it counts as a slot, and the first position is selected
  // before the built-ins are registered.
  if (!USTORE_ReadFavoriteIndex(pState->hPrinter, pState->pModelContext, index, static_cast<WORD>(slots))) {
    for (INT i = 0; i <= slots; ++i) index[i] = 0;
    ok = FavWriteSelectedPosition(pSettings, pPrinterSettings, 0) &&
         FAV_RegisterModelFavorites(pState, pSettings, pPrinterSettings, index, slots);
  } else {
    const INT current = FavListNumber(pSettings, pPrinterSettings, FAV_SET_DRIVER_VERSION, 0);
    WORD stored = 0;
    // A missing version counts as 0, which makes any current version above 0 look like an update.
    if (USTORE_ReadUserValue(pState->hPrinter, pState->pModelContext, &stored, sizeof stored, REG_BINARY,
                             kFavListKey, kFavListVersionValue) != USTORE_READ_OK)
      stored = 0;
    // Only a higher version starts a repair. The repair comes first so that registration works on
    // an index without the withdrawn built-ins; it also replaces the index pointer, which the
    // second call reads only after the first has returned.
    if (stored < static_cast<WORD>(current))
      ok = FAV_RepairFavoriteIndex(pState, pSettings, pPrinterSettings, &index, slots) &&
           FAV_RegisterModelFavorites(pState, pSettings, pPrinterSettings, index, slots);
  }
  ok = ok && FAV_LoadFavoriteList(pState, pSettings, pPrinterSettings, index, slots);
  GlobalFree(index);
  return ok;
}

// ---- the combo -----------------------------------------------------------------------

BOOL FAV_SelectDefaultFavorite(HWND hWindow, LPVOID pSettings, LPVOID pPrinterSettings, FavoritesState* pFavorites,
                               INT nControlId, DWORD dwModified) {
  // Looks for the entry of the default slot and stores its list position, since the two numbers
  // can differ. The modified flag changes only once the position is written. Without a window the
  // settings and state are still updated and only the controls are skipped. FALSE means no such
  // entry or a failed write.
  if (pFavorites == nullptr || pFavorites->pEntries == nullptr) return FALSE;
  const INT count = PG_GetListCount(pFavorites->pEntries);
  for (INT position = 0; position < count; ++position) {
    const FavoriteEntry* entry = FavEntryAt(pFavorites, position);
    if (entry == nullptr || entry->dwSlot != FAV_DEFAULT_SLOT) continue;
    if (hWindow != nullptr) SendDlgItemMessageW(hWindow, nControlId, CB_SETCURSEL, position, 0);
    if (!FavWriteSelectedPosition(pSettings, pPrinterSettings, position)) return FALSE;
    pFavorites->dwModified = dwModified;
    FavTakeComment(hWindow, pFavorites, entry, nControlId);
    return TRUE;
  }
  return FALSE;
}

// Empties and refills the combo, after settling which position is selected and whether the
// settings still match it. That order matters, because drawing the edit field reads the modified
// flag.
BOOL FAV_FillFavoriteCombo(ControlContext* pContext, const CtrlInfo* pItem) {
  HWND window = PG_GetContextWindow(pContext);
  FavoritesState* favorites = FAV_GetWindowState(window);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (pItem == nullptr || favorites == nullptr || !PG_GetContextSettings(pContext, &settings, &printer))
    return FALSE;
  HWND combo = GetDlgItem(window, pItem->nControlId);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const CtrlInfo* cause = PG_GetContextItem(pContext);
  // A refresh caused by another control means a setting was changed, so the favourite counts as
  // modified. The exception is the defaults button with dialog result 1, which selects the default
  // favourite unmodified. A refresh caused by the combo itself leaves the flag alone.
  if (pContext->uMessage == PG_MSG_REFRESH && cause != nullptr && cause->nControlId != pItem->nControlId) {
    INT result = 0;
    if (cause->nControlId == FAV_DEFAULTS_BUTTON && PG_GetContextDialogResult(pContext, &result) && result == 1)
      FAV_SelectDefaultFavorite(window, settings, printer, favorites, pItem->nControlId, 0);
    else
      favorites->dwModified = 1;
  }
  const INT count = PG_GetListCount(favorites->pEntries);
  if (count <= 0) return TRUE;
  INT selected = FavListNumber(settings, printer, FAV_SET_SELECTED_POSITION, 0);
  // The stored position can lie past the end, for example 7 in a list of 5. The default favourite
  // is tried first, keeping the modified flag as it is; if the position is still out of range, the
  // first entry is shown without being stored.
  if (selected >= count) {
    FAV_SelectDefaultFavorite(window, settings, printer, favorites, pItem->nControlId, favorites->dwModified);
    selected = FavListNumber(settings, printer, FAV_SET_SELECTED_POSITION, 0);
    if (selected >= count) selected = 0;
  }
  const FavoriteEntry* chosen = FavEntryAt(favorites, selected);
  // An unset flag is checked against the store: the chosen slot's settings are read into a
  // temporary buffer and compared with the current ones, and a difference sets the flag. A failed
  // read or allocation leaves it unset. A flag already set needs no comparison.
  if (favorites->dwModified == 0 && chosen != nullptr) {
    LPVOID stored = GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE);
    FavoriteReadRequest request{};
    request.wNumber = static_cast<WORD>(chosen->dwSlot);
    request.pSettings = stored;
    request.wIndexCapacity = static_cast<WORD>(favorites->nSlotCount);
    if (stored != nullptr &&
        USTORE_ReadFavorite(PG_GetSheetState(window)->hPrinter, PG_GetContextModel(pContext), settings, printer,
                            &request) &&
        !DMAC_SameSettings(stored, settings, printer))
      favorites->dwModified = 1;
    if (stored != nullptr) GlobalFree(stored);
  }
  for (INT position = 0; position < count; ++position) {
    FavoriteEntry* entry = FavEntryAt(favorites, position);
    const LRESULT row = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->szName));
    if (row == CB_ERR || row == CB_ERRSPACE) return FALSE;
    // The row keeps a pointer to the list's own entry, not a copy.
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(entry));
  }
  // The list position serves as the row number, which holds only while the combo keeps the order
  // in which rows were added. CB_SETCURSEL sends no CBN_SELCHANGE, so filling the combo does not
  // apply a favourite.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  FavTakeComment(window, favorites, chosen, pItem->nControlId);
  return TRUE;
}

// Makes an icon from the option's picture, draws the row with it and destroys it again, so nothing
// is kept between draws. FALSE when the option has no usable picture; nothing is drawn then.
BOOL FAV_DrawEntryWithPicture(ControlContext* pContext, const CtrlInfo* pItem, const DRAWITEMSTRUCT* pDraw,
                              INT nMode, WORD wPictureOption, LPCWSTR pszText) {
  OptionInfo* info = nullptr;
  WORD status = 0;
  if (!DDD_GetOption(PG_GetContextModel(pContext), FAV_FEATURE_ID, wPictureOption, &info, &status)) return FALSE;
  LPCVOID value = nullptr;
  LPCWSTR name = nullptr;
  SHORT type = 0;
  const DddPictureCell* picture = nullptr;
  HICON icon = nullptr;
  HPALETTE palette = nullptr;
  if (DDD_GetOptionInfoFields(info, &value, &name, &type, &picture) && picture != nullptr &&
      picture->pBytes != nullptr && picture->cbSize != 0)
    CTL_CreateIconFromDib(reinterpret_cast<HINSTANCE>(UTIL_ResourceModule()), picture->pBytes, picture->cbSize,
                          &icon, &palette);
  // The picture bytes were reached through this record, so it is released only after the icon has
  // been made from them.
  DDD_FreeOptionInfo(&info);
  if (icon == nullptr) {
    // The palette is returned separately from the icon and is deleted even when no icon was made.
    if (palette != nullptr) DeleteObject(palette);
    return FALSE;
  }
  // A name wider than the field or the list ends in the ellipsis, so the
  // user sees that it goes on.
  const ListSpec look{0, 0, 0, PG_LIST_STATE_ICONS | PG_LIST_FIT_TEXT, nullptr, nullptr, nullptr, nullptr};
  const BOOL drawn =
      CTL_DrawOwnerItem(pContext, pItem, &look, pDraw, nMode, nullptr, pszText, reinterpret_cast<ULONG_PTR>(icon));
  DestroyIcon(icon);
  if (palette != nullptr) DeleteObject(palette);
  return drawn;
}

BOOL FAV_DrawFavoriteItem(ControlContext* pContext, const CtrlInfo* pItem, const DRAWITEMSTRUCT* pDraw) {
  // An item number of -1 is what an owner-drawn combo sends when it has no item to draw, such as
  // when it is empty.
  if (pDraw == nullptr || pDraw->itemID == static_cast<UINT>(-1)) return FALSE;
  // A change of focus alone asks for no drawing here.
  if ((pDraw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return FALSE;
  HWND window = PG_GetContextWindow(pContext);
  const FavoritesState* favorites = FAV_GetWindowState(window);
  const LRESULT data = SendMessageW(pDraw->hwndItem, CB_GETITEMDATA, pDraw->itemID, 0);
  if (favorites == nullptr || data == CB_ERR || data == 0) return FALSE;
  const auto* entry = reinterpret_cast<const FavoriteEntry*>(data);

  // Room for the prefix and the whole name; the cut below keeps 32 bytes.
  WCHAR text[FAV_COMMENT_CHARS] = {};
  // The prefix appears only in the combo's edit field, not in the dropped-down rows, because the
  // modified state concerns just the selected favourite. The shortened limit reserves room for the
  // name appended after it.
  if ((pDraw->itemState & ODS_COMBOBOXEDIT) != 0 && favorites->dwModified != 0)
    LoadStringW(UTIL_ResourceModule(), kFavListChangedPrefix, text, FAV_COMMENT_CHARS - FAV_ENTRY_NAME_CHARS);
  PG_AppendTextBounded(text, entry->szName, FAV_COMMENT_CHARS);
  PG_TruncateAnsiBytes(FAV_DRAWN_TEXT_BYTES, text);
  return FAV_DrawEntryWithPicture(pContext, pItem, pDraw, PG_LIST_MODE_COMBO, entry->wPictureOption, text);
}

// Loads the list when the dialog starts, fills the combo on each activation and refresh, and
// applies a favourite when the user picks one.
INT_PTR FAV_HandleFavoriteCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  (void)pKindData;
  HWND window = PG_GetContextWindow(pContext);
  SheetState* state = PG_GetSheetState(window);
  FavoritesState* favorites = FAV_GetState(state);
  if (pItem == nullptr || favorites == nullptr) return 0;
  if (uMessage == WM_INITDIALOG) {
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    if (PG_GetContextSettings(pContext, &settings, &printer)) FAV_InitFavoriteList(state, settings, printer);
    return 0;
  }
  if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE)) {
    // The handle is stored only when the tool was added, so a failed attempt is repeated at the
    // next activation and a successful one is not.
    if (favorites->hTooltip == nullptr) {
      HWND tooltip = CTL_GetSheetTooltip(state, 1);
      if (tooltip != nullptr &&
          CTL_AddTooltip(window, tooltip, reinterpret_cast<UINT_PTR>(GetDlgItem(window, pItem->nControlId)),
                         FAV_TOOL_FLAGS, favorites->szComment))
        favorites->hTooltip = tooltip;
    }
    // Flags left from an earlier visit to the page are cleared, or they could swallow the first
    // selection made now.
    favorites->dwSuppressNextSelection = 0;
    favorites->dwCancelSeen = 0;
    favorites->dwDroppedDown = 0;
    FAV_FillFavoriteCombo(pContext, pItem);
    return 0;
  }
  if (uMessage == PG_MSG_REFRESH) {
    FAV_FillFavoriteCombo(pContext, pItem);
    return 0;
  }
  if (uMessage == WM_DRAWITEM) return FAV_DrawFavoriteItem(pContext, pItem, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
  if (uMessage != WM_COMMAND || LOWORD(wParam) != pItem->nControlId) return 0;
  switch (HIWORD(wParam)) {
    case CBN_DROPDOWN:
      // Opening the list starts afresh, which also discards a suppression that no selection change
      // had used up.
      favorites->dwDroppedDown = 1;
      favorites->dwCancelSeen = 0;
      favorites->dwSuppressNextSelection = 0;
      break;
    case CBN_SELENDCANCEL:
      favorites->dwCancelSeen = 1;
      break;
    case CBN_CLOSEUP:
      // A drop-down closed by cancelling must not apply the entry the
      // pointer rested on.
      if (favorites->dwDroppedDown != 0 && favorites->dwCancelSeen != 0) favorites->dwSuppressNextSelection = 1;
      favorites->dwDroppedDown = 0;
      favorites->dwCancelSeen = 0;
      break;
    case CBN_SELCHANGE:
      // Suppression works once. Opening and cancelling sets dwCancelSeen, closing turns it into
      // dwSuppressNextSelection, and the next change is skipped and the flag reset. A change made
      // with the list closed, such as by the arrow keys, finds the flag 0 and is applied at once.
      if (favorites->dwSuppressNextSelection == 0) FAV_ApplySelectedFavorite(pContext, pItem);
      favorites->dwSuppressNextSelection = 0;
      break;
    default:
      break;
  }
  return 0;
}
