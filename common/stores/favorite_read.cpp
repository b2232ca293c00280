// Reading a favourite back: its settings buffer converted for the current
// driver, a favourite of another model refused or replaced by the model's
// presets, then its name, comment and flag.
#include <windows.h>

#include <cstring>

#include "dm_client.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "stores/user_store.h"
#include "upgrade/devmode_convert.h"

namespace {

// Loads one stored favourite into the outputs the request supplies. The settings block passes
// through a temporary buffer, a model comparison and a conversion; the texts and the flag are read
// only when that has succeeded. Each output is optional, and a null pointer skips it. A favourite
// of another model goes on only if its flag is 0, and then the current model's presets are stored
// first.
constexpr DWORD kFavReadModelChars = 32;

void FavReadKey(WORD wNumber, LPWSTR pszKey) {
  wsprintfW(pszKey, TEXT("Favorite\\UserSel%02u"), static_cast<UINT>(wNumber));
}

// Setting 259 of a settings buffer, cut to 32 characters; empty when unreadable.
void FavReadModel(LPVOID pSettings, LPVOID pPrinterSettings, LPWSTR pszModel) {
  pszModel[0] = 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(SETID_MODEL_NAME, pSettings, pPrinterSettings, &type, &size, &value) == DMA_OK && value != 0)
    lstrcpynW(pszModel, reinterpret_cast<LPCWSTR>(value), kFavReadModelChars + 1);
}

BOOL FavReadText(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszKey, LPCWSTR pszValue, LPWSTR pszOut,
                 DWORD cchOut) {
  if (pszOut == nullptr) return TRUE;
  // A capacity of 0 has no room for the terminator, and cchOut - 1 below would wrap to a huge
  // size.
  if (cchOut == 0) return FALSE;
  std::memset(pszOut, 0, cchOut * sizeof(WCHAR));
  // The last character stays the terminator.
  return USTORE_ReadUserValue(hPrinter, pContext, pszOut, (cchOut - 1) * sizeof(WCHAR), REG_SZ, pszKey,
                              pszValue) == USTORE_READ_OK;
}

BOOL FavReadFlag(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszKey, DWORD* pdwFlag) {
  DWORD cb = 0;
  // The byte count is checked as well, because a stored value shorter than four bytes would fill
  // only part of the DWORD.
  return USTORE_ReadUserValue(hPrinter, pContext, pdwFlag, sizeof *pdwFlag, REG_DWORD, pszKey, TEXT("Flag"), &cb) ==
             USTORE_READ_OK &&
         cb == sizeof *pdwFlag;
}

}  // namespace

BOOL USTORE_ReadFavorite(HANDLE hPrinter, ModelContext* pContext, LPVOID pCurrentSettings, LPVOID pPrinterSettings,
                         const FavoriteReadRequest* pRequest) {
  if (pRequest == nullptr) return FALSE;
  WCHAR key[40];
  FavReadKey(pRequest->wNumber, key);
  if (pRequest->pSettings != nullptr) {
    BYTE* stored = static_cast<BYTE*>(GlobalAlloc(GPTR, USTORE_FAVORITE_DEVMODE_SIZE));
    if (stored == nullptr) return FALSE;
    DWORD cbStored = 0;
    BOOL ok = USTORE_ReadUserValue(hPrinter, pContext, stored, USTORE_FAVORITE_DEVMODE_SIZE, REG_BINARY, key,
                                   TEXT("DEVMODE"), &cbStored) == USTORE_READ_OK;
    if (ok) {
      // Compared before the conversion: after it a foreign device mode
      // already holds the current model's defaults.
      WCHAR storedModel[kFavReadModelChars + 1], currentModel[kFavReadModelChars + 1];
      FavReadModel(stored, nullptr, storedModel);
      FavReadModel(pCurrentSettings, pPrinterSettings, currentModel);
      // The comparison ignores case. Two unreadable names are both empty, so they count as the
      // same model.
      if (lstrcmpiW(storedModel, currentModel) != 0) {
        DWORD flag = 1;
        ok = FavReadFlag(hPrinter, pContext, key, &flag) && flag == 0;
        // The extra WORD is for the closing 0, which USTORE_AddModelFavorites writes at index
        // wIndexCapacity when the list is full: a capacity of 10 takes 11 words. GPTR zeroes the
        // block, so the list starts empty and preset numbers begin at 1.
        WORD* list = ok ? static_cast<WORD*>(GlobalAlloc(GPTR, (pRequest->wIndexCapacity + 1u) * sizeof(WORD)))
                        : nullptr;
        ok = list != nullptr &&
             USTORE_AddModelFavorites(hPrinter, pContext, currentModel, list, pRequest->wIndexCapacity);
        if (list != nullptr) GlobalFree(list);
      }
    }
    ok = ok && UPG_ConvertSettingsBuffer(hPrinter, stored, cbStored, pRequest->pSettings) >= 0;
    GlobalFree(stored);
    if (!ok) return FALSE;
  }
  // A failure here returns FALSE although pSettings has already been filled, so the outputs count
  // only when the result is TRUE.
  return FavReadText(hPrinter, pContext, key, TEXT("Name"), pRequest->pszName, pRequest->cchName) &&
         FavReadText(hPrinter, pContext, key, TEXT("Comment"), pRequest->pszComment, pRequest->cchComment) &&
         (pRequest->pdwFlag == nullptr || FavReadFlag(hPrinter, pContext, key, pRequest->pdwFlag));
}
