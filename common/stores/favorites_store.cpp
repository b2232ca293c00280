// Favourite settings in the per-user key: the favourite values, the number
// list "UserIndex", the model's preset favourites and a favourite's margins.
#include <cstring>

#include "dm_client.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "settings_ids.h"
#include "stores/margin_store.h"
#include "stores/user_store.h"

namespace {

// Stores numbered favourites in the per-user key, each in its own subkey, beside a list of the
// numbers in use that ends at a 0 or at its capacity. Presets are built by laying a preset
// record's entries over the model defaults, then go through the same writer as other favourites
// with flag 0, which lets a later run find and overwrite them by name. The margin functions keep a
// subkey per favourite with one value for each paper whose margins are not the default, and a
// count. Writing a favourite does not touch the number list; that is a separate call.
constexpr WCHAR kFavoriteKey[] = TEXT("Favorite");
constexpr WCHAR kIndexValue[] = TEXT("UserIndex");
constexpr WCHAR kMarginCountValue[] = TEXT("Num");
constexpr WORD kPresetFeature = 0x9018;
constexpr DWORD kFavoriteNameChars = 260;

// Pads the number to at least two digits, so 5 gives UserSel05. The longest key, for 65535, takes
// 22 characters with its terminator and fits the callers' 40.
void FavoriteKey(WORD wNumber, LPWSTR pszKey) {
  wsprintfW(pszKey, TEXT("Favorite\\UserSel%02u"), static_cast<UINT>(wNumber));
}

void FavoriteMarginKey(WORD wNumber, LPWSTR pszKey) {
  wsprintfW(pszKey, TEXT("Favorite\\UserSel%02u\\PaperMargin"), static_cast<UINT>(wNumber));
}

// Counts the terminator too, so a text of 4 characters gives 10 bytes and is stored complete.
DWORD TextBytes(LPCWSTR psz) {
  return static_cast<DWORD>(lstrlenW(psz) + 1) * sizeof(WCHAR);
}

// Whether a stored favourite has this exact name and flag 0.
BOOL IsPresetNamed(HANDLE hPrinter, ModelContext* pContext, WORD wNumber, LPCWSTR pszName) {
  WCHAR key[40];
  FavoriteKey(wNumber, key);
  WCHAR name[kFavoriteNameChars + 1] = {};
  DWORD flag = 1, cb = 0;
  // The read is offered one character less than the zeroed buffer holds, so the name stays
  // terminated even if the stored text is not.
  if (USTORE_ReadUserValue(hPrinter, pContext, name, sizeof name - sizeof(WCHAR), REG_SZ, key, TEXT("Name")) !=
          USTORE_READ_OK ||
      USTORE_ReadUserValue(hPrinter, pContext, &flag, sizeof flag, REG_DWORD, key, TEXT("Flag"), &cb) !=
          USTORE_READ_OK ||
      cb != sizeof flag)
    return FALSE;
  // A favourite with another flag value never matches, so a preset does not overwrite it even
  // under the same name.
  return flag == 0 && lstrcmpW(name, pszName) == 0;
}

// Applies the entries of a preset record to a settings buffer.
BOOL ApplyPreset(const ModelRecord* pPreset, LPVOID pSettings, LPVOID pPrinterSettings) {
  WORD count = 0;
  if (DDD_GetPresetCount(pPreset, &count) != DDD_OK) return FALSE;
  // Entries are numbered from 1. A failing entry leaves the earlier ones applied, which is why the
  // caller passes working copies of the defaults.
  for (WORD i = 1; i <= count; ++i) {
    WORD setting = 0, length = 0, type = 0;
    const DddTypedValue* value = nullptr;
    if (DDD_GetPresetEntry(pPreset, i, &setting, &length, &type, &value) != DDD_OK) return FALSE;
    LPCVOID data = DDD_TypedValueData(value);
    WORD result = DMA_ERR_FAILED;
    if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) {
      // Texts and font records are passed as the address of a pointer to the data, with the length
      // taken from the entry.
      result = DMAC_SetValue(setting, pSettings, pPrinterSettings, type, length, &data);
    } else {
      // The zeroed buffer widens a short number: a single byte 5 for a 32-bit setting becomes 05
      // 00 00 00, still 5. Missing data gives 0, and no more than 8 bytes are copied.
      BYTE number[8] = {};
      if (data != nullptr) std::memcpy(number, data, length < sizeof number ? length : sizeof number);
      // The size passed is the width of the type, not the entry's length, because setting a
      // fixed-size value demands exactly that width.
      result = DMAC_SetValue(setting, pSettings, pPrinterSettings, type,
                             static_cast<INT>(SETID_TypeWidth(type)), number);
    }
    if (result != DMA_OK) return FALSE;
  }
  return TRUE;
}

// Stores preset option wOption as a favourite; its number joins the list
// unless a preset favourite of that name is overwritten.
BOOL AddPreset(HANDLE hPrinter, ModelContext* pContext, WORD wOption, const BYTE* pDefaults,
               const BYTE* pPrinterDefaults, WORD* pList, WORD wCapacity) {
  WORD type = 0;
  ModelRecord* option = nullptr;
  if (DDD_ReadItemRecordByIndex(FALSE, pContext->main, pContext->companion, kPresetFeature, wOption, &type,
                                &option) != DDD_OK)
    return FALSE;
  BOOL ok = FALSE;
  ModelRecord* preset = nullptr;
  LPCWSTR text = DDD_GetRecordName(option);
  BYTE* settings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  BYTE* printer = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  LPWSTR name = text != nullptr ? static_cast<LPWSTR>(GlobalAlloc(GPTR, TextBytes(text))) : nullptr;
  if (settings != nullptr && printer != nullptr && name != nullptr &&
      DDD_ReadOptionDetail(FALSE, pContext->main, pContext->companion, option, &type, &preset) == DDD_OK &&
      type == DDD_REC_PRESET) {
    // The text splits at its last carriage return into name and comment.
    lstrcpyW(name, text);
    LPCWSTR comment = TEXT("");
    // Scans backwards, so only the last carriage return splits: "A\rB\rC" gives the name "A\rB"
    // and the comment "C". Without one, the whole text is the name and the comment stays empty.
    for (LPWSTR p = name + lstrlenW(name); p != name;) {
      if (*--p == u'\r') {
        *p = 0;
        comment = p + 1;
        break;
      }
    }
    // Each preset starts from fresh copies, so entries of one preset cannot carry over into the
    // next.
    std::memcpy(settings, pDefaults, DMA_SETTINGS_BUFFER_SIZE);
    std::memcpy(printer, pPrinterDefaults, DMA_PRINTER_SETTINGS_SIZE);
    if (ApplyPreset(preset, settings, printer)) {
      INT number = -1;
      WORD used = 0;
      // The first listed preset favourite of this name supplies the number, so adding the presets
      // again reuses its place. If none matches, used ends as the count of listed numbers, which
      // is where a new one is appended.
      while (used < wCapacity && pList[used] != 0) {
        if (number < 0 && IsPresetNamed(hPrinter, pContext, pList[used], name)) number = pList[used];
        ++used;
      }
      if (number < 0) {
        // A gap is filled before higher numbers are used, but the number is appended, not sorted
        // in: 1, 3 becomes 1, 3, 2. A full list gives -1, and the preset then fails.
        number = USTORE_FindFreeFavoriteIndex(pList, wCapacity);
        if (number > 0 && used < wCapacity) pList[used] = static_cast<WORD>(number);
      }
      const DWORD flag = 0;
      // Only the settings buffer is stored; the printer settings block just receives the entries
      // that belong to it and is freed below.
      ok = number > 0 && USTORE_WriteFavorite(hPrinter, pContext, static_cast<WORD>(number), settings, name,
                                              comment, &flag);
    }
  }
  if (preset != nullptr) DDD_ReleaseRecord(preset);
  DDD_ReleaseRecord(option);
  if (name != nullptr) GlobalFree(name);
  if (settings != nullptr) GlobalFree(settings);
  if (printer != nullptr) GlobalFree(printer);
  return ok;
}

}  // namespace

// A null pointer leaves that stored value as it is, so a caller can change the name alone. Writing
// stops at the first failure and keeps the values already written.
BOOL USTORE_WriteFavorite(HANDLE hPrinter, ModelContext* pContext, WORD wNumber, LPCVOID pSettings,
                          LPCWSTR pszName, LPCWSTR pszComment, const DWORD* pdwFlag) {
  WCHAR key[40];
  FavoriteKey(wNumber, key);
  if (pSettings != nullptr &&
      !USTORE_WriteUserValue(hPrinter, pContext, static_cast<const BYTE*>(pSettings), USTORE_FAVORITE_DEVMODE_SIZE,
                             REG_BINARY, key, TEXT("DEVMODE")))
    return FALSE;
  if (pszName != nullptr && !USTORE_WriteUserValue(hPrinter, pContext, reinterpret_cast<const BYTE*>(pszName),
                                                   TextBytes(pszName), REG_SZ, key, TEXT("Name")))
    return FALSE;
  if (pszComment != nullptr &&
      !USTORE_WriteUserValue(hPrinter, pContext, reinterpret_cast<const BYTE*>(pszComment), TextBytes(pszComment),
                             REG_SZ, key, TEXT("Comment")))
    return FALSE;
  if (pdwFlag != nullptr && !USTORE_WriteUserValue(hPrinter, pContext, reinterpret_cast<const BYTE*>(pdwFlag),
                                                   sizeof(DWORD), REG_DWORD, key, TEXT("Flag")))
    return FALSE;
  return TRUE;
}

// Stores all wCount words, including the zeros after the last number in use.
BOOL USTORE_WriteFavoriteIndex(HANDLE hPrinter, ModelContext* pContext, const WORD* pList, WORD wCount) {
  if (pList == nullptr) return FALSE;
  return USTORE_WriteUserValue(hPrinter, pContext, reinterpret_cast<const BYTE*>(pList),
                               static_cast<DWORD>(wCount) * sizeof(WORD), REG_BINARY, kFavoriteKey, kIndexValue);
}

BOOL USTORE_ReadFavoriteIndex(HANDLE hPrinter, ModelContext* pContext, WORD* pList, WORD wCount) {
  if (pList == nullptr) return FALSE;
  return USTORE_ReadUserValue(hPrinter, pContext, pList, static_cast<DWORD>(wCount) * sizeof(WORD), REG_BINARY,
                              kFavoriteKey, kIndexValue) == USTORE_READ_OK;
}

// Returns the lowest number from 1 to n that is not listed, or -1 when all are taken; 0 is never
// returned because it ends the list. For 1, 2, 4, 0 with n = 4, three entries are in use and the
// result is 3.
INT USTORE_FindFreeFavoriteIndex(const WORD* pList, INT n) {
  if (pList == nullptr || n <= 0) return -1;
  INT used = 0;
  while (used < n && pList[used] != 0) ++used;
  for (INT candidate = 1; candidate <= n; ++candidate) {
    BOOL taken = FALSE;
    for (INT i = 0; i < used && !taken; ++i) taken = pList[i] == candidate;
    if (!taken) return candidate;
  }
  return -1;
}

// The list must have room for wCapacity + 1 words, since a full list gets its closing 0 behind the
// last entry.
BOOL USTORE_AddModelFavorites(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszDeviceName, WORD* pList,
                              WORD wCapacity) {
  if (pContext == nullptr || pList == nullptr) return FALSE;
  WORD count = 0, status = 0;
  ModelRecord* feature = nullptr;
  if (DDD_GetFeature(pContext, kPresetFeature, nullptr, &count, nullptr, &feature, &status))
    DDD_ReleaseRecord(feature);
  BOOL ok = TRUE;
  // Option 0 is skipped, so a count of 3 adds options 1 and 2, and a count below 2 adds nothing.
  // The list is still written in that case.
  if (count >= 2) {
    BYTE* defaults = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
    BYTE* printerDefaults = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
    ok = defaults != nullptr && printerDefaults != nullptr &&
         ITEM_BuildDefaults(pContext, defaults, printerDefaults, pszDeviceName) != 0;
    // The first failure ends the loop and returns before the index is written; favourites stored
    // by earlier rounds remain.
    for (WORD option = 1; ok && option < count; ++option)
      ok = AddPreset(hPrinter, pContext, option, defaults, printerDefaults, pList, wCapacity);
    if (defaults != nullptr) GlobalFree(defaults);
    if (printerDefaults != nullptr) GlobalFree(printerDefaults);
    if (!ok) return FALSE;
  }
  WORD last = 0;
  while (last < wCapacity && pList[last] != 0) ++last;
  pList[last] = 0;
  return USTORE_WriteFavoriteIndex(hPrinter, pContext, pList, wCapacity);
}

BOOL USTORE_OpenFavoriteMarginKey(HANDLE hPrinter, ModelContext* pContext, WORD wNumber, HKEY* phKey) {
  WCHAR key[60];
  FavoriteMarginKey(wNumber, key);
  return USTORE_OpenUserKey(hPrinter, pContext, key, phKey);
}

BOOL USTORE_WriteFavoriteMargin(HKEY hKey, WORD wPaperId, const LONG* pStored) {
  if (hKey == nullptr || pStored == nullptr) return FALSE;
  BYTE bytes[16];
  // Writes each margin with its lowest byte first, so 256 becomes 00 01 00 00. The cast to DWORD
  // lets negative values shift as plain bit patterns.
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<BYTE>(static_cast<DWORD>(pStored[i]) >> (8 * b));
  WCHAR name[16];
  wsprintfW(name, TEXT("%u"), static_cast<UINT>(wPaperId));
  return RegSetValueExW(hKey, name, 0, REG_BINARY, bytes, sizeof bytes) == ERROR_SUCCESS;
}

BOOL USTORE_WriteFavoriteMarginCount(HKEY hKey, DWORD dwCount) {
  if (hKey == nullptr) return FALSE;
  return RegSetValueExW(hKey, kMarginCountValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwCount),
                        sizeof dwCount) == ERROR_SUCCESS;
}

// A missing, unreadable or wrongly sized count reads as 0, the same as a stored count of 0.
DWORD USTORE_ReadFavoriteMarginCount(HKEY hKey) {
  if (hKey == nullptr) return 0;
  DWORD count = 0, type = 0, cb = sizeof count;
  if (RegQueryValueExW(hKey, kMarginCountValue, nullptr, &type, reinterpret_cast<BYTE*>(&count), &cb) !=
          ERROR_SUCCESS ||
      cb != sizeof count)
    return 0;
  return count;
}

BOOL USTORE_DeleteFavoriteMargins(HANDLE hPrinter, ModelContext* pContext, WORD wNumber) {
  WCHAR key[60];
  FavoriteMarginKey(wNumber, key);
  return USTORE_DeleteUserSubkey(hPrinter, pContext, key);
}

BOOL USTORE_WriteFavoriteMargins(HANDLE hPrinter, ModelContext* pContext, BOOL fPerUser, WORD wNumber,
                                 INT nLayoutKind) {
  if (pContext == nullptr) return FALSE;
  // The old subkey goes first, so a paper that has returned to the default margins leaves no
  // outdated value behind.
  USTORE_DeleteFavoriteMargins(hPrinter, pContext, wNumber);
  HKEY key = nullptr;
  if (!USTORE_OpenFavoriteMarginKey(hPrinter, pContext, wNumber, &key)) return FALSE;
  // Loaded once and handed to every lookup in the loop; it is freed after the loop on success and
  // failure alike.
  MarginSet* set = USTORE_LoadMarginSet(hPrinter);
  BOOL ok = set != nullptr;
  DWORD written = 0;
  // Runs until the model has no further paper. The test for 0 stops the loop if the WORD index
  // wraps after 65535.
  for (WORD index = 1; ok && index != 0; ++index) {
    ModelRecord* paper = nullptr;
    const WORD status =
        DDD_ReadRecordByIndex(FALSE, pContext->main, pContext->companion, DDD_REC_PAPER, index, &paper);
    if (status == DDD_NOT_FOUND) break;
    if (status != DDD_OK) {
      ok = FALSE;
      break;
    }
    // The stored values are named after the paper's identifier, not its printer code.
    const WORD paperId = paper->wId;
    // The identifier was copied out beforehand because the record must not be used after its
    // release.
    DDD_ReleaseRecord(paper);
    LONG caller[4], stored[4];
    ok = USTORE_GetMarginsForPaper(hPrinter, pContext, paperId, caller, nullptr, set, fPerUser, nLayoutKind) ==
             USTORE_MARGIN_OK &&
         USTORE_ConvertMargins(USTORE_MARGINS_TO_STORED, nLayoutKind, stored, caller) == USTORE_MARGIN_OK;
    if (!ok) break;
    // One differing side is enough to store all four values; a paper with four default margins
    // gets no value and is not counted.
    BOOL differs = FALSE;
    for (int i = 0; i < 4; ++i) differs = differs || stored[i] != USTORE_DEFAULT_MARGIN;
    if (!differs) continue;
    ok = USTORE_WriteFavoriteMargin(key, paperId, stored);
    ++written;
  }
  if (set != nullptr) USTORE_FreeMarginSet(set);
  // The count is written last and only when every paper succeeded, so it equals the number of
  // margin values just stored.
  ok = ok && USTORE_WriteFavoriteMarginCount(key, written);
  RegCloseKey(key);
  return ok;
}
