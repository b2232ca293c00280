// The favourites state of a sheet: made with the sheet state, freed with it
// or at the sheet's end, and the save of slot 2 when a sheet is confirmed.
#include <windows.h>

#include "constraints/conflict_resolution.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "favorites/favorites.h"
#include "settings_ids.h"
#include "stores/user_store.h"

namespace {

// A numeric setting; 0 when it cannot be read.
INT FavStateNumber(LPVOID pSettings, LPVOID pPrinterSettings, WORD wId) {
  INT value = 0;
  return DEVM_ReadNumber(wId, pSettings, pPrinterSettings, &value) ? value : 0;
}

// Whether slot 2 holds one of the model's built-ins: only then is it the
// place of the last confirmed settings. With a single built-in, or after an
// update dropped the second, slot 2 is the user's own favourite.
BOOL FavLastSettingsSlotIsBuiltIn(HANDLE hPrinter, ModelContext* pModel) {
  DWORD flag = FAV_FLAG_USER;
  DWORD cb = 0;
  WCHAR key[40];
  wsprintfW(key, TEXT("Favorite\\UserSel%02u"), static_cast<UINT>(FAV_LAST_SETTINGS_SLOT));
  return USTORE_ReadUserValue(hPrinter, pModel, &flag, sizeof flag, REG_DWORD, key, TEXT("Flag"), &cb) ==
             USTORE_READ_OK &&
         cb == sizeof flag && flag == FAV_FLAG_BUILT_IN;
}

}  // namespace

BOOL FAV_CreateState(SheetState* pState) {
  if (pState == nullptr) return FALSE;
  auto* favorites = static_cast<FavoritesState*>(GlobalAlloc(GPTR, sizeof(FavoritesState)));
  if (favorites == nullptr) return FALSE;
  if (!FAV_SetState(pState, favorites)) {
    GlobalFree(favorites);
    return FALSE;
  }
  return TRUE;
}

void FAV_FreeState(SheetState* pState) {
  FavoritesState* favorites = FAV_GetState(pState);
  if (favorites == nullptr) return;
  FAV_FreeEntryList(favorites);
  if (favorites->pScratchSettings != nullptr) GlobalFree(favorites->pScratchSettings);
  GlobalFree(favorites);
  // The accessor refuses a null state, so the pointer is cleared here.
  pState->pFavorites = nullptr;
}

BOOL FAV_StoreSlotMargins(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, WORD wSlot) {
  if (pState == nullptr || pState->pModelContext == nullptr) return FALSE;
  ModelContext* model = pState->pModelContext;
  if (FavStateNumber(pSettings, pPrinterSettings, FAV_SET_MARGIN_MODE) != 1)
    return USTORE_DeleteFavoriteMargins(pState->hPrinter, model, wSlot);
  const BOOL perUser = FavStateNumber(pSettings, pPrinterSettings, FAV_SET_MARGIN_SOURCE) != 0;
  const INT orientation = FavStateNumber(pSettings, pPrinterSettings, FAV_SET_ORIENTATION);
  return USTORE_WriteFavoriteMargins(pState->hPrinter, model, perUser, wSlot, orientation);
}

void FAV_SaveOnSheetEnd(SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings, BOOL fConfirmed) {
  if (pState == nullptr) return;
  if (fConfirmed && FAV_GetState(pState) != nullptr && pSettings != nullptr && pPrinterSettings != nullptr &&
      pState->pModelContext != nullptr && FavLastSettingsSlotIsBuiltIn(pState->hPrinter, pState->pModelContext)) {
    ModelContext* model = pState->pModelContext;
    const ConflictContext conflict{model, pSettings, pPrinterSettings};
    // The paper follows the form before the settings are kept.
    CNF_ResolvePaperFromForm(pState->hPrinter, &conflict);
    if (USTORE_WriteFavorite(pState->hPrinter, model, FAV_LAST_SETTINGS_SLOT, pSettings, nullptr, nullptr,
                             nullptr)) {
      FAV_StoreSlotMargins(pState, pSettings, pPrinterSettings, FAV_LAST_SETTINGS_SLOT);
    }
  }
  FAV_FreeState(pState);
}
