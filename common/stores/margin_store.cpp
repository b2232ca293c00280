// The paper-margin stores.
#include "stores/margin_store.h"

#include <cstring>

#include "le_bytes.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "stores/chunked_data.h"
#include "stores/user_store.h"

namespace {

constexpr WCHAR kUserMarginKey[] = TEXT("Paper Margin");
constexpr DWORD kEntryBytes = sizeof(PaperMarginEntry);
// Four 32-bit margins without a paper id, the form QueryMargins accepts; the other stores use
// whole entries of kEntryBytes.
constexpr DWORD kMarginBytes = 16;
constexpr DWORD kMarginNameChars = 256;

void ReadQuadruple(const BYTE* p, LONG* pOut) {
  // The margins are signed but stored as little-endian DWORDs; the cast keeps the bit pattern, so
  // negative values survive the round trip with WriteQuadruple.
  for (int i = 0; i < 4; ++i) pOut[i] = static_cast<LONG>(LE_ReadDword(p + 4 * i));
}

void WriteQuadruple(BYTE* p, const LONG* pIn) {
  for (int i = 0; i < 4; ++i) LE_WriteDword(p + 4 * i, static_cast<DWORD>(pIn[i]));
}

BOOL GoodKind(INT nLayoutKind) {
  return nLayoutKind == USTORE_LAYOUT_PORTRAIT || nLayoutKind == USTORE_LAYOUT_LANDSCAPE;
}

void PaperValueName(WORD wPaperId, LPWSTR pszName) {
  // The value name is the decimal paper id: paper 9 is stored under "9". The longest, "65535",
  // fits easily in the 16 units callers provide.
  wsprintfW(pszName, TEXT("%u"), static_cast<UINT>(wPaperId));
}

const PaperMarginEntry* FindMarginEntry(const MarginSet* pSet, WORD wPaperId) {
  if (pSet == nullptr || pSet->pEntries == nullptr) return nullptr;
  // The first entry with the id wins, so a later duplicate in the stored data is never used.
  for (DWORD i = 0; i < pSet->dwCount; ++i)
    if (pSet->pEntries[i].wPaperId == wPaperId) return &pSet->pEntries[i];
  return nullptr;
}

// The machine-wide margin key's path: the base followed by "Paper Margin".
LPWSTR MachinePath(ModelContext* pContext, LPCWSTR pszBase) {
  LPWSTR modelBase = nullptr;
  if (pszBase == nullptr) {
    // A caller's base takes precedence; the model's registry path is fetched only when none was
    // given, and only then is there something to free.
    if (pContext == nullptr || DDD_GetRegistryPath(pContext->main, 0, &modelBase) != DDD_OK) return nullptr;
    pszBase = modelBase;
  }
  // The key name is appended directly, with no separator added, so the base must already end in a
  // backslash. The extra unit is for the NUL.
  const int cch = lstrlenW(pszBase) + lstrlenW(kUserMarginKey) + 1;
  auto* path = static_cast<LPWSTR>(GlobalAlloc(GPTR, cch * sizeof(WCHAR)));
  if (path != nullptr) {
    lstrcpyW(path, pszBase);
    lstrcatW(path, kUserMarginKey);
  }
  // pszBase may point at this block, so it can be freed only after the path has been copied.
  if (modelBase != nullptr) DDD_FreeMemory(modelBase);
  return path;
}

// Reads a 16-byte margin value of an open key into the caller's order.
BOOL QueryMargins(HKEY hKey, LPCWSTR pszName, LONG* pCaller, INT nLayoutKind) {
  if (hKey == nullptr || pszName == nullptr || pCaller == nullptr || !GoodKind(nLayoutKind)) return FALSE;
  BYTE bytes[kMarginBytes];
  DWORD type = 0, cb = sizeof bytes;
  // Type and size must both match exactly. A longer value already fails in the registry call, a
  // shorter one on the size test, so stored is never filled from a partial value.
  if (RegQueryValueExW(hKey, pszName, nullptr, &type, bytes, &cb) != ERROR_SUCCESS || type != REG_BINARY ||
      cb != kMarginBytes)
    return FALSE;
  LONG stored[4];
  ReadQuadruple(bytes, stored);
  return USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, nLayoutKind, stored, pCaller) == USTORE_MARGIN_OK;
}

}  // namespace

// Missing or unreadable margins still give a set, only an empty one; null means that the set
// itself could not be allocated. Callers can therefore add entries to the result at once and save
// it later. USTORE_FreeMarginSet releases it.
MarginSet* USTORE_LoadMarginSet(HANDLE hPrinter) {
  auto* set = static_cast<MarginSet*>(GlobalAlloc(GPTR, sizeof(MarginSet)));
  if (set == nullptr) return nullptr;
  DWORD cb = 0;
  // The first call asks for the size; data smaller than one entry is treated as no data.
  if (!PRND_ReadIndexedData(hPrinter, PRND_PAPER_MARGINS, nullptr, &cb) || cb < kEntryBytes) return set;
  BYTE* bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, cb));
  if (bytes == nullptr) return set;
  if (!PRND_ReadIndexedData(hPrinter, PRND_PAPER_MARGINS, bytes, &cb)) {
    GlobalFree(bytes);
    return set;
  }
  // The division drops an incomplete entry at the end of the data.
  const DWORD count = cb / kEntryBytes;
  set->pEntries = static_cast<PaperMarginEntry*>(GlobalAlloc(GPTR, count * kEntryBytes));
  if (set->pEntries != nullptr) {
    for (DWORD i = 0; i < count; ++i) {
      const BYTE* p = bytes + i * kEntryBytes;
      // Entries are decoded field by field from their little-endian form, not copied as
      // structures.
      set->pEntries[i].wPaperId = LE_ReadWord(p);
      ReadQuadruple(p + offsetof(PaperMarginEntry, alMargins), set->pEntries[i].alMargins);
    }
    // Count and size are set only once the array exists, so a failed allocation leaves a
    // consistent empty set.
    set->dwCount = count;
    set->cbSize = count * kEntryBytes;
  }
  GlobalFree(bytes);
  return set;
}

INT USTORE_SaveMarginSet(HANDLE hPrinter, const MarginSet* pSet) {
  // An empty set is refused, so saving cannot be used to clear the stored margins;
  // USTORE_ResetMargins deletes them.
  if (pSet == nullptr || pSet->dwCount == 0 || pSet->pEntries == nullptr) return USTORE_MARGIN_BAD;
  const DWORD cb = pSet->dwCount * kEntryBytes;
  // The zero fill gives any byte that no field covers a fixed value in the stored data.
  BYTE* bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, cb));
  if (bytes == nullptr) return USTORE_MARGIN_WRITE_FAILED;
  for (DWORD i = 0; i < pSet->dwCount; ++i) {
    BYTE* p = bytes + i * kEntryBytes;
    LE_WriteWord(p, pSet->pEntries[i].wPaperId);
    WriteQuadruple(p + offsetof(PaperMarginEntry, alMargins), pSet->pEntries[i].alMargins);
  }
  const BOOL written = PRND_WriteIndexedData(hPrinter, bytes, cb, PRND_PAPER_MARGINS);
  GlobalFree(bytes);
  return written ? USTORE_MARGIN_OK : USTORE_MARGIN_WRITE_FAILED;
}

INT USTORE_FreeMarginSet(MarginSet* pSet) {
  if (pSet == nullptr) return USTORE_MARGIN_FAILED;
  // The array is a block of its own and must go first, while pSet can still be read.
  if (pSet->pEntries != nullptr) GlobalFree(pSet->pEntries);
  GlobalFree(pSet);
  return USTORE_MARGIN_OK;
}

INT USTORE_FindMargins(HANDLE /*hPrinter*/, const MarginSet* pSet, WORD wPaperId, LONG* pStored) {
  const PaperMarginEntry* entry = FindMarginEntry(pSet, wPaperId);
  // pStored is left untouched when the paper has no entry.
  if (entry == nullptr || pStored == nullptr) return USTORE_MARGIN_FAILED;
  for (int i = 0; i < 4; ++i) pStored[i] = entry->alMargins[i];
  return USTORE_MARGIN_OK;
}

// Reads the set in stored order and converts to the caller's order for the given layout. A bad
// layout kind is reported as such before the lookup, so it is not mistaken for a missing paper.
INT USTORE_GetSetMargins(const MarginSet* pSet, WORD wPaperId, LONG* pCaller, INT nLayoutKind) {
  if (!GoodKind(nLayoutKind)) return USTORE_MARGIN_BAD;
  LONG stored[4];
  if (USTORE_FindMargins(nullptr, pSet, wPaperId, stored) != USTORE_MARGIN_OK) return USTORE_MARGIN_FAILED;
  return USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, nLayoutKind, stored, pCaller);
}

INT USTORE_SetMarginEntry(MarginSet* pSet, WORD wPaperId, const LONG* pStored) {
  if (pSet == nullptr || pStored == nullptr) return USTORE_MARGIN_FAILED;
  // Dropping const is allowed because the set was passed in writable; the lookup is merely shared
  // with the reading functions.
  auto* entry = const_cast<PaperMarginEntry*>(FindMarginEntry(pSet, wPaperId));
  if (entry == nullptr) {
    // The array grows by exactly one entry. The set is changed only after the allocation
    // succeeded, so a failure leaves it as it was.
    auto* grown = static_cast<PaperMarginEntry*>(GlobalAlloc(GPTR, (pSet->dwCount + 1) * kEntryBytes));
    if (grown == nullptr) return USTORE_MARGIN_FAILED;
    if (pSet->pEntries != nullptr) {
      std::memcpy(grown, pSet->pEntries, pSet->dwCount * kEntryBytes);
      GlobalFree(pSet->pEntries);
    }
    pSet->pEntries = grown;
    // The old count is the index of the new entry, and the size is computed after the increment.
    // With two entries, the new one is at index 2 and the size becomes that of three. Growing
    // replaces the array, so entry pointers taken earlier are no longer valid.
    entry = &grown[pSet->dwCount++];
    pSet->cbSize = pSet->dwCount * kEntryBytes;
    entry->wPaperId = wPaperId;
  }
  for (int i = 0; i < 4; ++i) entry->alMargins[i] = pStored[i];
  return USTORE_MARGIN_OK;
}

// Changes only the set in memory; USTORE_SaveMarginSet has to follow for the printer data to
// change.
INT USTORE_SetMargins(HANDLE /*hPrinter*/, WORD wPaperId, const LONG* pCaller, MarginSet* pSet,
                      INT nLayoutKind) {
  if (pCaller == nullptr) return USTORE_MARGIN_FAILED;
  // The converter receives a local copy in place of the const input. Its arguments stay in the
  // order stored, caller in both directions; only the first argument tells which one is the
  // result.
  LONG caller[4] = {pCaller[0], pCaller[1], pCaller[2], pCaller[3]};
  LONG stored[4];
  const INT converted = USTORE_ConvertMargins(USTORE_MARGINS_TO_STORED, nLayoutKind, stored, caller);
  if (converted != USTORE_MARGIN_OK) return converted;
  return USTORE_SetMarginEntry(pSet, wPaperId, stored);
}

// Opens the user's margin key, creating it if needed, so even a first read leaves a key behind.
// The caller closes *phKey and, if it asked for the path, frees it with GlobalFree. Both outputs
// are null on failure.
INT USTORE_OpenUserMarginKey(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszBase, HKEY* phKey,
                             LPWSTR* ppszPath) {
  if (phKey == nullptr) return USTORE_MARGIN_FAILED;
  *phKey = nullptr;
  if (ppszPath != nullptr) *ppszPath = nullptr;
  LPWSTR path = USTORE_GetUserKeyPath(hPrinter, pContext, kUserMarginKey, TRUE);
  if (path == nullptr) return USTORE_MARGIN_FAILED;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    GlobalFree(path);
    return USTORE_MARGIN_FAILED;
  }
  // Only a key created by this call is filled from the machine-wide margins; an existing one keeps
  // the user's values, even if it is empty. Seeding is optional: without a machine key the new key
  // stays empty and the call still succeeds.
  if (disposition == REG_CREATED_NEW_KEY) {
    LPWSTR machine = MachinePath(pContext, pszBase);
    HKEY seed = nullptr;
    if (machine != nullptr && RegOpenKeyExW(HKEY_LOCAL_MACHINE, machine, 0, KEY_READ, &seed) == ERROR_SUCCESS) {
      USTORE_CopyKeyTree(seed, key);
      RegCloseKey(seed);
    }
    if (machine != nullptr) GlobalFree(machine);
  }
  *phKey = key;
  if (ppszPath != nullptr)
    *ppszPath = path;
  else
    GlobalFree(path);
  return USTORE_MARGIN_OK;
}

INT USTORE_ReadUserMargins(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszBase, WORD wPaperId,
                           LONG* pStored) {
  if (pStored == nullptr) return USTORE_MARGIN_FAILED;
  HKEY key = nullptr;
  if (USTORE_OpenUserMarginKey(hPrinter, pContext, pszBase, &key, nullptr) != USTORE_MARGIN_OK)
    return USTORE_MARGIN_FAILED;
  WCHAR name[16];
  PaperValueName(wPaperId, name);
  BYTE bytes[kEntryBytes];
  DWORD type = 0, cb = sizeof bytes;
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, bytes, &cb);
  RegCloseKey(key);
  // A paper without a usable value gets its own status, apart from the failure to open the key.
  if (status != ERROR_SUCCESS || cb != kEntryBytes) return USTORE_MARGIN_MISSING;
  // Only the margins are taken from the entry; the paper is already fixed by the value name.
  ReadQuadruple(bytes + offsetof(PaperMarginEntry, alMargins), pStored);
  return USTORE_MARGIN_OK;
}

INT USTORE_ReadUserMarginsCaller(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszBase, WORD wPaperId,
                                 LONG* pCaller, INT nLayoutKind) {
  if (!GoodKind(nLayoutKind)) return USTORE_MARGIN_BAD;
  LONG stored[4];
  const INT read = USTORE_ReadUserMargins(hPrinter, pContext, pszBase, wPaperId, stored);
  // The status is passed on unchanged, so a caller can still tell a missing value from a failed
  // open.
  if (read != USTORE_MARGIN_OK) return read;
  return USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, nLayoutKind, stored, pCaller);
}

INT USTORE_WriteUserMarginsStored(HANDLE hPrinter, ModelContext* pContext, WORD wPaperId, const LONG* pStored,
                                  LPCWSTR pszBase) {
  if (pStored == nullptr) return USTORE_MARGIN_WRITE_FAILED;
  HKEY key = nullptr;
  if (USTORE_OpenUserMarginKey(hPrinter, pContext, pszBase, &key, nullptr) != USTORE_MARGIN_OK)
    return USTORE_MARGIN_WRITE_FAILED;
  // The value is a whole entry, id included, because USTORE_ReadUserMargins accepts exactly
  // kEntryBytes.
  BYTE bytes[kEntryBytes] = {};
  LE_WriteWord(bytes, wPaperId);
  WriteQuadruple(bytes + offsetof(PaperMarginEntry, alMargins), pStored);
  WCHAR name[16];
  PaperValueName(wPaperId, name);
  const LSTATUS status = RegSetValueExW(key, name, 0, REG_BINARY, bytes, sizeof bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? USTORE_MARGIN_OK : USTORE_MARGIN_WRITE_FAILED;
}

INT USTORE_WriteUserMargins(HANDLE hPrinter, ModelContext* pContext, WORD wPaperId, const LONG* pCaller,
                            LPCWSTR pszBase, INT nLayoutKind) {
  if (pCaller == nullptr) return USTORE_MARGIN_WRITE_FAILED;
  LONG caller[4] = {pCaller[0], pCaller[1], pCaller[2], pCaller[3]};
  LONG stored[4];
  // The conversion comes before the key is opened, so margins that cannot be converted leave the
  // registry untouched.
  const INT converted = USTORE_ConvertMargins(USTORE_MARGINS_TO_STORED, nLayoutKind, stored, caller);
  if (converted != USTORE_MARGIN_OK) return converted;
  return USTORE_WriteUserMarginsStored(hPrinter, pContext, wPaperId, stored, pszBase);
}

INT USTORE_ResetMargins(HANDLE hPrinter, ModelContext* pContext, BOOL fPerUser, LPCWSTR /*pszBase*/) {
  // The shared margins are one indexed value set, so deleting it resets every paper at once.
  if (!fPerUser) return PRND_DeleteIndexedData(hPrinter, PRND_PAPER_MARGINS) ? USTORE_MARGIN_OK : USTORE_MARGIN_FAILED;
  LPWSTR path = USTORE_GetUserKeyPath(hPrinter, pContext, kUserMarginKey, TRUE);
  if (path == nullptr) return USTORE_MARGIN_FAILED;
  // A key that does not exist is fine here. Any other failure, such as a key that still has
  // subkeys, ends the reset without creating anything.
  const LSTATUS deleted = RegDeleteKeyW(HKEY_CURRENT_USER, path);
  HKEY key = nullptr;
  // The key is created again, empty, on purpose: USTORE_OpenUserMarginKey would otherwise find
  // none and copy the machine-wide margins into a new one. After a reset the lookup therefore goes
  // on to the set and the defaults.
  const BOOL made = (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) &&
                    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr) == ERROR_SUCCESS;
  if (key != nullptr) RegCloseKey(key);
  GlobalFree(path);
  return made ? USTORE_MARGIN_OK : USTORE_MARGIN_FAILED;
}

INT USTORE_GetMarginsForPaper(HANDLE hPrinter, ModelContext* pContext, WORD wPaperId, LONG* pCaller,
                              LPCWSTR pszBase, const MarginSet* pSet, BOOL fPerUser, INT nLayoutKind) {
  if (!GoodKind(nLayoutKind) || pCaller == nullptr) return USTORE_MARGIN_BAD;
  // The sources are tried from the most specific to the most general: the user's value, the set,
  // then the default. Any failure of the user's value, not just a missing one, moves on to the
  // next source.
  if (fPerUser &&
      USTORE_ReadUserMarginsCaller(hPrinter, pContext, pszBase, wPaperId, pCaller, nLayoutKind) == USTORE_MARGIN_OK)
    return USTORE_MARGIN_OK;
  // A null or empty set simply fails here and leads to the default.
  if (USTORE_GetSetMargins(pSet, wPaperId, pCaller, nLayoutKind) == USTORE_MARGIN_OK) return USTORE_MARGIN_OK;
  return USTORE_GetDefaultCallerMargins(pCaller, nLayoutKind);
}

BOOL USTORE_EnumMarginValue(HKEY hKey, DWORD dwIndex, LPWSTR pszName, DWORD cchName, LONG* pCaller,
                            INT nLayoutKind) {
  if (hKey == nullptr || pszName == nullptr || cchName == 0) return FALSE;
  WCHAR name[kMarginNameChars + 1];
  // On input the count includes the NUL, on return it does not. That is why a result equal to
  // cchName is refused below: the terminator would not fit.
  DWORD cch = kMarginNameChars + 1;
  if (RegEnumValueW(hKey, dwIndex, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
      cch >= cchName)
    return FALSE;
  // The name is handed out only after its margins were read, so pszName stays unchanged on
  // failure. FALSE covers both the end of the key and a value that is not 16 binary bytes.
  if (!QueryMargins(hKey, name, pCaller, nLayoutKind)) return FALSE;
  lstrcpyW(pszName, name);
  return TRUE;
}

BOOL USTORE_QueryMarginValue(HKEY hKey, LPCWSTR pszName, LONG* pCaller, INT nLayoutKind) {
  return QueryMargins(hKey, pszName, pCaller, nLayoutKind);
}
