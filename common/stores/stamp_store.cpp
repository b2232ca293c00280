// The watermark stamp store and its built-in defaults.
#include "stores/stamp_store.h"

#include <cstring>

#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "stamp_font.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace {

// Keeps each user's watermark stamps as registry values and answers lookups, listings, writes and
// comparisons with USTORE_STAMP_ codes. The store is reached through USTORE_OpenStampStore, which
// fills a missing one from the machine-wide key or from kStampRows, so even a read or a count can
// create it. ForEachStamp then walks the values, and names are matched against the record inside,
// not the value name. The existence, deletion and name checks answer for the built-in names before
// they open the store. Nothing is cached between calls; the registry is the sole state.
constexpr WCHAR kStampsKey[] = TEXT("Stamps");
constexpr WCHAR kOthersKey[] = TEXT("Stamps\\Others");
constexpr WCHAR kVersionValue[] = TEXT("Stamp Version");
// Written as REG_SZ with exactly these 8 bytes (4 units of 2 bytes), so the stored data carries no
// terminator and a reader has to supply one.
constexpr BYTE kVersionBytes[] = {'0', 0, '.', 0, '0', 0, '1', 0};  // "0.01" without its NUL
// Length of StampRecord::szName. A name may fill all 33 units without a NUL, which is why name
// buffers here have 34.
constexpr DWORD kStampNameChars = 33;
// Longest value name the walk accepts; a longer one makes RegEnumValueW fail and ends the walk
// with code 9.
constexpr DWORD kStampValueNameChars = 66;
constexpr DWORD kDefaultColor = 0x33FF;
constexpr WORD kDefaultWord308 = 1000;

// One row of the built-in stamps.
struct StampDefaultRow {
  // The ids are resource numbers resolved when a record is built; lWeight is passed on as a plain
  // number.
  UINT uNameId, uTextId;
  BYTE b300;
  DWORD dw1287;
  BYTE b302;
  WORD w303;
  UINT uHeightId, uEscapementId, uOrientationId;
  LONG lWeight;
  UINT uCharsetId, uFaceId;
};

// Row 0 is the neutral record and is not written to a new store; rows 1 to 6 are the defaults. The
// position matters, since a 0 from DefaultRowOf means both "no default name" and this row.
const StampDefaultRow kStampRows[USTORE_DEFAULT_STAMP_COUNT + 1] = {
    {1791, 1792, 1, 1, 0, 514, 5149, 5158, 5159, 700, 1790, 1793},
    {1794, 1795, 1, 1, 2, 514, 5150, 5160, 5161, 0, 1790, 1796},
    {1797, 1798, 1, 0, 1, 769, 5151, 5162, 5163, 700, 1790, 1799},
    {1800, 1801, 1, 0, 1, 769, 5152, 5164, 5165, 700, 1790, 1802},
    {1803, 1804, 1, 0, 1, 769, 5153, 5166, 5167, 700, 1790, 1805},
    {1806, 1807, 1, 1, 0, 514, 5154, 5168, 5169, 0, 1790, 1808},
    {1809, 1810, 1, 1, 0, 514, 5155, 5170, 5171, 0, 1790, 1811},
};

// A resource string, or "Undefined" when it cannot be loaded.
void LoadStampText(UINT uId, LPWSTR pszText, int cch) {
  UTIL_LoadStampString(UTIL_ResourceModule(), uId, pszText, cch);
}

// A record's name as a terminated text (names fill at most 33 units).
void StampNameOf(const StampRecord& record, WCHAR* pszName) {
  // Copies all 33 units because the field may lack a NUL; the unit set next ends a full name,
  // while a shorter one ends at its own NUL.
  std::memcpy(pszName, record.szName, sizeof record.szName);
  pszName[kStampNameChars] = 0;
}

// Compares at most 33 units, so a longer pszName matches a record that holds its first 33.
BOOL SameName(const StampRecord& record, LPCWSTR pszName, BOOL fIgnoreCase) {
  WCHAR name[kStampNameChars + 1];
  StampNameOf(record, name);
  WCHAR probe[kStampNameChars + 1];
  lstrcpynW(probe, pszName, kStampNameChars + 1);
  return (fIgnoreCase ? lstrcmpiW(name, probe) : lstrcmpW(name, probe)) == 0;
}

// Clears what follows the face name's NUL, so that two fonts compare by text.
void TerminatedFace(LOGFONTW* pFont) {
  // Zeroed first, so that copying it back wipes leftovers behind the NUL; USTORE_CompareStamp
  // compares fonts bytewise and would take them for a difference.
  WCHAR face[LF_FACESIZE] = {};
  lstrcpynW(face, pFont->lfFaceName, LF_FACESIZE);
  std::memcpy(pFont->lfFaceName, face, sizeof face);
}

// Walks the REG_BINARY values of the store; the visitor answers FALSE to stop.
// 1 when the walk ended, 9 on an enumeration error or a value over 832 bytes.
template <typename Visit>
INT ForEachStamp(HKEY hKey, Visit visit) {
  for (DWORD i = 0;; ++i) {
    WCHAR valueName[kStampValueNameChars + 1];
    // Reset for each value, because RegEnumValueW replaces it with the length of the name it
    // returned.
    DWORD cch = kStampValueNameChars + 1;
    DWORD type = 0, cb = 0;
    // Asks for name, type and size without data, so that both can be tested before anything is
    // copied into a record.
    LSTATUS status = RegEnumValueW(hKey, i, valueName, &cch, nullptr, &type, nullptr, &cb);
    if (status == ERROR_NO_MORE_ITEMS) return USTORE_STAMP_OK;
    if (status != ERROR_SUCCESS) return USTORE_STAMP_ENUM_ERROR;
    if (type != REG_BINARY) continue;
    if (cb > sizeof(StampRecord)) return USTORE_STAMP_ENUM_ERROR;
    // Zeroed each round, so a short value reads as a record with a zero tail: one of 308 bytes
    // gives wSetting308 as 0.
    StampRecord record{};
    cb = sizeof record;
    if (RegQueryValueExW(hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&record), &cb) != ERROR_SUCCESS)
      return USTORE_STAMP_ENUM_ERROR;
    // A stop by the visitor also answers OK, so a search needs its own flag to tell a hit from the
    // end of the store. Visitors must not delete values, as that would shift the index.
    if (!visit(record, static_cast<LPCWSTR>(valueName))) return USTORE_STAMP_OK;
  }
}

// When the walk fails, *pdwCount holds the number of values visited before the error.
INT CountIn(HKEY hKey, DWORD* pdwCount) {
  DWORD count = 0;
  const INT walked = ForEachStamp(hKey, [&count](const StampRecord&, LPCWSTR) {
    ++count;
    return true;
  });
  *pdwCount = count;
  return walked;
}

// The row of a default name, 0 when the name is none of them.
INT DefaultRowOf(LPCWSTR pszName) {
  if (pszName == nullptr) return 0;
  for (INT row = 1; row <= USTORE_DEFAULT_STAMP_COUNT; ++row) {
    WCHAR name[kStampNameChars + 1];
    // Loaded on each call, so the reserved names are whatever strings the resource module
    // supplies; the comparison respects case.
    LoadStampText(kStampRows[row].uNameId, name, kStampNameChars);
    if (lstrcmpW(name, pszName) == 0) return row;
  }
  return 0;
}

// Null without a context, a base path or memory. The leaf is appended without a separator, so the
// base must end in a backslash. The caller releases the result with GlobalFree.
LPWSTR MachineStampPath(ModelContext* pContext) {
  LPWSTR base = nullptr;
  if (pContext == nullptr || DDD_GetRegistryPath(pContext->main, 0, &base) != DDD_OK || base == nullptr)
    return nullptr;
  auto* path = static_cast<LPWSTR>(GlobalAlloc(GPTR, (lstrlenW(base) + lstrlenW(kStampsKey) + 1) * sizeof(WCHAR)));
  if (path != nullptr) {
    lstrcpyW(path, base);
    lstrcatW(path, kStampsKey);
  }
  DDD_FreeMemory(base);
  return path;
}

// Seeds a new store from the machine-wide key: TRUE when there was a seed
// (*pfCopied tells whether the copy worked).
BOOL SeedFromMachine(HANDLE hPrinter, ModelContext* pContext, BOOL* pfCopied) {
  *pfCopied = FALSE;
  LPWSTR machine = MachineStampPath(pContext);
  HKEY seed = nullptr;
  const BOOL hasSeed =
      machine != nullptr && RegOpenKeyExW(HKEY_LOCAL_MACHINE, machine, 0, KEY_READ, &seed) == ERROR_SUCCESS;
  if (machine != nullptr) GlobalFree(machine);
  if (!hasSeed) return FALSE;
  HKEY store = nullptr;
  // If this fails, *pfCopied stays FALSE but the answer is still TRUE: a seed existed, so the
  // caller reports failure instead of falling back on the built-in stamps.
  if (USTORE_OpenUserKey(hPrinter, pContext, kStampsKey, &store)) {
    *pfCopied = USTORE_CopyKeyTree(seed, store);
    RegCloseKey(store);
  }
  RegCloseKey(seed);
  return TRUE;
}

// Opens the store and runs one operation on it; without a store, answers
// the opening's code through noStore.
template <typename Use>
INT WithStore(HANDLE hPrinter, ModelContext* pContext, INT nNoStore, Use use) {
  HKEY key = nullptr;
  const INT opened = USTORE_OpenStampStore(&key, hPrinter, pContext);
  // With nNoStore 0 the caller sees the opening's own code, 8 or 99; any other value replaces
  // both.
  if (opened != USTORE_STAMP_OK) return nNoStore != 0 ? nNoStore : opened;
  const INT result = use(key);
  RegCloseKey(key);
  return result;
}

}  // namespace

// A null record or a row outside 0 to 6 is refused before anything is written.
BOOL USTORE_LoadDefaultStamp(StampRecord* pRecord, INT nRow) {
  if (pRecord == nullptr || nRow < 0 || nRow > USTORE_DEFAULT_STAMP_COUNT) return FALSE;
  const StampDefaultRow& row = kStampRows[nRow];
  // Clears the reserved bytes and wSetting310 as well, since the whole record goes into the
  // registry and some reserved bytes take part in USTORE_CompareStamp.
  std::memset(pRecord, 0, sizeof *pRecord);
  LoadStampText(row.uNameId, pRecord->szName, 33);
  LoadStampText(row.uTextId, pRecord->szText, 65);
  pRecord->dwColor = kDefaultColor;
  pRecord->bSetting300 = row.b300;
  pRecord->dwSetting1287 = row.dw1287;
  pRecord->bSetting302 = row.b302;
  pRecord->wSetting303 = row.w303;
  pRecord->dwSetting1288 = 0;
  UTIL_BuildStampFont(UTIL_ResourceModule(), row.uHeightId, row.uEscapementId, row.uOrientationId, row.lWeight,
                      row.uCharsetId, row.uFaceId, &pRecord->font);
  pRecord->wSetting308 = kDefaultWord308;
  return TRUE;
}

BOOL USTORE_IsDefaultStampName(LPCWSTR pszName) {
  return DefaultRowOf(pszName) != 0;
}

INT USTORE_CreateStampStore(HANDLE hPrinter, ModelContext* pContext) {
  HKEY others = nullptr;
  BOOL ok = USTORE_OpenUserKey(hPrinter, pContext, kOthersKey, &others);
  if (ok) {
    ok = RegSetValueExW(others, kVersionValue, 0, REG_SZ, kVersionBytes, sizeof kVersionBytes) == ERROR_SUCCESS;
    RegCloseKey(others);
  }
  HKEY stamps = nullptr;
  if (ok) ok = USTORE_OpenUserKey(hPrinter, pContext, kStampsKey, &stamps);
  // Stops at the first failed write, leaving the cleanup below to remove the partial store. Each
  // value is named after the record it holds, as in USTORE_WriteStamp.
  for (INT row = 1; ok && row <= USTORE_DEFAULT_STAMP_COUNT; ++row) {
    StampRecord record;
    USTORE_LoadDefaultStamp(&record, row);
    ok = RegSetValueExW(stamps, record.szName, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&record),
                        sizeof record) == ERROR_SUCCESS;
  }
  if (stamps != nullptr) RegCloseKey(stamps);
  if (ok) return USTORE_STAMP_OK;
  // The subkey goes before its parent, because a plain registry deletion refuses a key that still
  // has subkeys.
  USTORE_DeleteUserSubkey(hPrinter, pContext, kOthersKey);
  USTORE_DeleteUserSubkey(hPrinter, pContext, kStampsKey);
  return USTORE_STAMP_WRITE_FAILED;
}

INT USTORE_OpenStampStore(HKEY* phKey, HANDLE hPrinter, ModelContext* pContext) {
  if (phKey == nullptr) return USTORE_STAMP_NOT_FOUND;
  *phKey = nullptr;
  LPWSTR path = USTORE_GetUserKeyPath(hPrinter, pContext, kStampsKey, TRUE);
  if (path == nullptr) return USTORE_STAMP_NOT_FOUND;
  HKEY key = nullptr;
  // A key that opens is used as it is, even with no stamps left in it, so deleted values are not
  // seeded again.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    BOOL copied = FALSE;
    // The machine-wide seed has precedence; the built-in stamps are used when there is no seed,
    // not when copying one failed.
    const BOOL made = SeedFromMachine(hPrinter, pContext, &copied)
                          ? copied
                          : USTORE_CreateStampStore(hPrinter, pContext) == USTORE_STAMP_OK;
    // Opened again by path, because the seeding steps close the handles they used.
    if (!made || RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) key = nullptr;
  }
  GlobalFree(path);
  if (key == nullptr) return USTORE_STAMP_NO_STORE;
  *phKey = key;
  return USTORE_STAMP_OK;
}

INT USTORE_CountStamps(HANDLE hPrinter, DWORD* pdwCount, ModelContext* pContext) {
  if (pdwCount == nullptr) return USTORE_STAMP_ENUM_ERROR;
  *pdwCount = 0;
  // Passes 0 so that the caller can tell a missing key path (99) from a store that could not be
  // made (8).
  return WithStore(hPrinter, pContext, 0, [pdwCount](HKEY key) -> INT { return CountIn(key, pdwCount); });
}

INT USTORE_ReadStamp(HANDLE hPrinter, LPCWSTR pszName, StampRecord* pRecord, BOOL fDefaultsOnly,
                     ModelContext* pContext) {
  if (pRecord == nullptr) return USTORE_STAMP_ENUM_ERROR;
  if (pszName == nullptr || fDefaultsOnly) {
    // The named default, or the neutral record for no name or another name.
    USTORE_LoadDefaultStamp(pRecord, DefaultRowOf(pszName));
    return USTORE_STAMP_OK;
  }
  HKEY key = nullptr;
  // Without a store a default name still gets its built-in record. With one, the stored record is
  // returned even for a default name.
  if (USTORE_OpenStampStore(&key, hPrinter, pContext) != USTORE_STAMP_OK) {
    const INT row = DefaultRowOf(pszName);
    if (row == 0) return USTORE_STAMP_NO_STORE;
    USTORE_LoadDefaultStamp(pRecord, row);
    return USTORE_STAMP_OK;
  }
  BOOL found = FALSE;
  const INT walked = ForEachStamp(key, [&](const StampRecord& record, LPCWSTR) {
    if (!SameName(record, pszName, FALSE)) return true;
    *pRecord = record;
    found = TRUE;
    return false;
  });
  RegCloseKey(key);
  if (walked != USTORE_STAMP_OK) return walked;
  // When no record matches, *pRecord is left as the caller passed it.
  return found ? USTORE_STAMP_OK : USTORE_STAMP_NOT_FOUND;
}

INT USTORE_ListDefaultStampNames(LPWSTR pszList, DWORD* pdwCount, DWORD* pcbSize) {
  if (pcbSize == nullptr) return USTORE_STAMP_NO_ROOM;
  // Starts with the list's closing NUL. Two names of 5 and 8 units would need 2 + 12 + 18 = 32
  // bytes.
  DWORD needed = sizeof(WCHAR);
  WCHAR names[USTORE_DEFAULT_STAMP_COUNT][kStampNameChars + 1];
  for (INT row = 1; row <= USTORE_DEFAULT_STAMP_COUNT; ++row) {
    LoadStampText(kStampRows[row].uNameId, names[row - 1], kStampNameChars);
    needed += (lstrlenW(names[row - 1]) + 1) * sizeof(WCHAR);
  }
  // Saved first, because *pcbSize brings in the capacity and is then overwritten with the size
  // needed.
  const DWORD capacity = *pcbSize;
  *pcbSize = needed;
  // Both pointers null makes this a size query that succeeds. A null list with a count pointer
  // answers 12 and leaves the count unset.
  if (pszList == nullptr && pdwCount == nullptr) return USTORE_STAMP_OK;
  if (pszList == nullptr || capacity < needed) return USTORE_STAMP_NO_ROOM;
  LPWSTR at = pszList;
  for (auto& name : names) {
    lstrcpyW(at, name);
    at += lstrlenW(name) + 1;
  }
  *at = 0;
  if (pdwCount != nullptr) *pdwCount = USTORE_DEFAULT_STAMP_COUNT;
  return USTORE_STAMP_OK;
}

INT USTORE_ListStampNames(HANDLE hPrinter, LPWSTR pszList, DWORD* pdwCount, DWORD* pcbSize,
                          ModelContext* pContext) {
  if (pcbSize == nullptr) return USTORE_STAMP_NO_ROOM;
  HKEY key = nullptr;
  if (USTORE_OpenStampStore(&key, hPrinter, pContext) != USTORE_STAMP_OK)
    return USTORE_ListDefaultStampNames(pszList, pdwCount, pcbSize);
  const DWORD capacity = *pcbSize;
  DWORD needed = sizeof(WCHAR), count = 0;
  WCHAR names[USTORE_MAX_STAMPS][kStampNameChars + 1];
  const INT walked = ForEachStamp(key, [&](const StampRecord& record, LPCWSTR) {
    // Bounds the names array; values beyond the 32nd are left out without an error.
    if (count >= USTORE_MAX_STAMPS) return false;
    StampNameOf(record, names[count]);
    needed += (lstrlenW(names[count]) + 1) * sizeof(WCHAR);
    ++count;
    return true;
  });
  RegCloseKey(key);
  *pcbSize = needed;
  // Count and size are set before the room test, so a call with a null list still delivers both,
  // though it answers 12.
  if (pdwCount != nullptr) *pdwCount = count;
  if (pszList == nullptr || capacity < needed) return USTORE_STAMP_NO_ROOM;
  LPWSTR at = pszList;
  for (DWORD i = 0; i < count; ++i) {
    lstrcpyW(at, names[i]);
    at += lstrlenW(names[i]) + 1;
  }
  *at = 0;
  // An enumeration error surfaces here, after the names read before it have been listed.
  return walked;
}

INT USTORE_StampExists(HANDLE hPrinter, LPCWSTR pszName, ModelContext* pContext) {
  if (pszName == nullptr) return USTORE_STAMP_NOT_FOUND;
  // A default name answers 3 whether or not the store holds a record for it.
  if (USTORE_IsDefaultStampName(pszName)) return USTORE_STAMP_DEFAULT_NAME;
  return WithStore(hPrinter, pContext, USTORE_STAMP_NO_STORE, [pszName](HKEY key) -> INT {
    BOOL found = FALSE;
    const INT walked = ForEachStamp(key, [&](const StampRecord& record, LPCWSTR) {
      // Overwritten at each visit, but the walk ends at the first match, so the last assignment is
      // the answer.
      found = SameName(record, pszName, FALSE);
      return !found;
    });
    if (walked != USTORE_STAMP_OK) return walked;
    return found ? USTORE_STAMP_OK : USTORE_STAMP_NOT_FOUND;
  });
}

INT USTORE_DeleteStamp(HANDLE hPrinter, LPCWSTR pszName, ModelContext* pContext) {
  if (pszName == nullptr) return USTORE_STAMP_NOT_FOUND;
  if (USTORE_IsDefaultStampName(pszName)) return USTORE_STAMP_DEFAULT_NAME;
  return WithStore(hPrinter, pContext, USTORE_STAMP_NO_STORE, [pszName](HKEY key) -> INT {
    WCHAR valueName[kStampValueNameChars + 1] = {};
    BOOL found = FALSE;
    const INT walked = ForEachStamp(key, [&](const StampRecord& record, LPCWSTR name) {
      if (!SameName(record, pszName, FALSE)) return true;
      // Keeps the value's own name, which can differ from the record's, for the deletion. The
      // buffer is as large as the walk's, so nothing is cut off.
      lstrcpynW(valueName, name, kStampValueNameChars + 1);
      found = TRUE;
      return false;
    });
    if (walked != USTORE_STAMP_OK) return USTORE_STAMP_DELETE_FAILED;
    if (!found) return USTORE_STAMP_NOT_FOUND;
    // Deleted after the walk has ended, so the enumeration is not disturbed.
    return RegDeleteValueW(key, valueName) == ERROR_SUCCESS ? USTORE_STAMP_OK : USTORE_STAMP_DELETE_FAILED;
  });
}

// Tells whether a stamp may take this name; a null name passes. nKind changes just the code given
// for a name already in use.
INT USTORE_CheckStampName(HANDLE hPrinter, LPCWSTR pszName, ModelContext* pContext, INT nKind) {
  if (pszName == nullptr) return USTORE_STAMP_OK;
  if (USTORE_IsDefaultStampName(pszName))
    return nKind == 1 ? USTORE_STAMP_DEFAULT_NAME_KIND1 : USTORE_STAMP_NAME_TAKEN;
  return WithStore(hPrinter, pContext, USTORE_STAMP_NO_STORE, [pszName, nKind](HKEY key) -> INT {
    DWORD count = 0;
    BOOL matched = FALSE, emptyText = FALSE;
    const INT walked = ForEachStamp(key, [&](const StampRecord& record, LPCWSTR) {
      ++count;
      // Case is ignored here, unlike in the other lookups: registry value names ignore it too, so
      // "Draft" and "DRAFT" would share one value.
      if (SameName(record, pszName, TRUE)) {
        // The last match enumerated decides.
        matched = TRUE;
        emptyText = record.szText[0] == 0;
      }
      return true;
    });
    if (walked != USTORE_STAMP_OK) return walked;
    if (matched) {
      // For a match with empty text, kind 1 gets 2 and kind 2 gets 16; for one with text, kind 1
      // gets 15 and kind 2 gets 2.
      if (nKind == 1) return emptyText ? USTORE_STAMP_NAME_TAKEN : USTORE_STAMP_TAKEN_WITH_TEXT;
      if (nKind == 2) return emptyText ? USTORE_STAMP_TAKEN_EMPTY : USTORE_STAMP_NAME_TAKEN;
      return USTORE_STAMP_NAME_TAKEN;
    }
    // Room matters for a new name alone: 31 stored stamps still pass, 32 answer 4.
    return count < USTORE_MAX_STAMPS ? USTORE_STAMP_OK : USTORE_STAMP_FULL;
  });
}

INT USTORE_WriteStamp(HANDLE hPrinter, const StampRecord* pRecord, ModelContext* pContext) {
  if (pRecord == nullptr) return USTORE_STAMP_WRITE_FAILED;
  return WithStore(hPrinter, pContext, USTORE_STAMP_NO_STORE, [pRecord](HKEY key) -> INT {
    WCHAR name[kStampNameChars + 1];
    StampNameOf(*pRecord, name);
    DWORD count = 0;
    BOOL exists = FALSE;
    const INT walked = ForEachStamp(key, [&](const StampRecord& record, LPCWSTR) {
      ++count;
      exists = exists || SameName(record, name, FALSE);
      return true;
    });
    if (walked != USTORE_STAMP_OK) return walked;
    // Replacing an existing stamp is allowed in a full store, since the count does not grow.
    if (!exists && count >= USTORE_MAX_STAMPS) return USTORE_STAMP_FULL;
    return RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(pRecord), sizeof *pRecord) ==
                   ERROR_SUCCESS
               ? USTORE_STAMP_OK
               : USTORE_STAMP_WRITE_FAILED;
  });
}

INT USTORE_CompareStamp(HANDLE hPrinter, const StampRecord* pRecord, ModelContext* pContext) {
  if (pRecord == nullptr) return USTORE_STAMP_NOT_FOUND_COMPARE;
  // Looks up the stored stamp with the same name and compares what it draws, giving 1 for equal, 7
  // for different and 6 for no such stamp.
  return WithStore(hPrinter, pContext, USTORE_STAMP_NO_STORE, [pRecord](HKEY key) -> INT {
    WCHAR name[kStampNameChars + 1];
    StampNameOf(*pRecord, name);
    StampRecord stored{};
    BOOL found = FALSE;
    const INT walked = ForEachStamp(key, [&](const StampRecord& record, LPCWSTR) {
      if (!SameName(record, name, FALSE)) return true;
      stored = record;
      found = TRUE;
      return false;
    });
    if (walked != USTORE_STAMP_OK) return walked;
    if (!found) return USTORE_STAMP_NOT_FOUND_COMPARE;
    // Quality does not count: the two fonts draw the same stamp.
    LOGFONTW a = stored.font, b = pRecord->font;
    a.lfQuality = b.lfQuality = 0;
    TerminatedFace(&a);
    TerminatedFace(&b);
    // One unit more than szText, so a text filling all 65 units is compared whole.
    WCHAR textA[66], textB[66];
    lstrcpynW(textA, stored.szText, 66);
    lstrcpynW(textB, pRecord->szText, 66);
    // The middle test spans 20 bytes, offsets 196 to 215, with the reserved bytes among them.
    // wSetting308, wSetting310 and the tail behind them are not compared.
    const BOOL same =
        lstrcmpW(textA, textB) == 0 &&
        std::memcmp(&stored.dwColor, &pRecord->dwColor, offsetof(StampRecord, font) - offsetof(StampRecord, dwColor)) ==
            0 &&
        std::memcmp(&a, &b, sizeof a) == 0;
    return same ? USTORE_STAMP_OK : USTORE_STAMP_DIFFERS;
  });
}
