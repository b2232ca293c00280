// Watermark stamps per user: "Stamps" under the per-user key holds one
// StampRecord per stamp (at most 32 REG_BINARY values), "Stamps\Others" the
// store's version. A first open seeds the store from the machine-wide
// "Stamps" key under the model's selector-0 base, or from six built-in
// default stamps. Lookups compare the name inside each record, not the value
// name, and skip values that are not REG_BINARY.
#pragma once

#include <windows.h>

#include <cstddef>

struct ModelContext;

// Little-endian, 832 bytes; the first 308 are the data manager's watermark record.
struct StampRecord {
  WCHAR szName[33];     // setting 297
  WCHAR szText[65];     // setting 299
  DWORD dwColor;        // setting 301
  BYTE bSetting300;
  BYTE abReserved1[3];
  DWORD dwSetting1287;  // flag
  BYTE bSetting302;
  BYTE bReserved2;
  WORD wSetting303;
  DWORD dwSetting1288;  // flag
  LOGFONTW font;        // setting 304
  WORD wSetting308;     // 1000 in every default
  WORD wSetting310;
  BYTE abReserved3[520];
};

static_assert(sizeof(StampRecord) == 832);
static_assert(offsetof(StampRecord, szText) == 66);
static_assert(offsetof(StampRecord, dwColor) == 196);
static_assert(offsetof(StampRecord, bSetting300) == 200);
static_assert(offsetof(StampRecord, dwSetting1287) == 204);
static_assert(offsetof(StampRecord, bSetting302) == 208);
static_assert(offsetof(StampRecord, wSetting303) == 210);
static_assert(offsetof(StampRecord, dwSetting1288) == 212);
static_assert(offsetof(StampRecord, font) == 216);
static_assert(offsetof(StampRecord, wSetting308) == 308);
static_assert(offsetof(StampRecord, wSetting310) == 310);

constexpr DWORD USTORE_MAX_STAMPS = 32;
constexpr INT USTORE_DEFAULT_STAMP_COUNT = 6;
constexpr INT USTORE_NEUTRAL_STAMP_ROW = 0;  // rows 1-6 are the default stamps

// Result codes of the stamp functions.
enum : INT {
  USTORE_STAMP_OK = 1,
  USTORE_STAMP_NAME_TAKEN = 2,
  USTORE_STAMP_DEFAULT_NAME = 3,
  USTORE_STAMP_FULL = 4,
  USTORE_STAMP_NOT_FOUND_COMPARE = 6,
  USTORE_STAMP_DIFFERS = 7,
  USTORE_STAMP_NO_STORE = 8,
  USTORE_STAMP_ENUM_ERROR = 9,
  USTORE_STAMP_WRITE_FAILED = 10,
  USTORE_STAMP_DELETE_FAILED = 11,
  USTORE_STAMP_NO_ROOM = 12,
  USTORE_STAMP_TAKEN_WITH_TEXT = 15,
  USTORE_STAMP_TAKEN_EMPTY = 16,
  USTORE_STAMP_DEFAULT_NAME_KIND1 = 17,
  USTORE_STAMP_NOT_FOUND = 99,
};

// Opens the per-user "Stamps" key, seeding the store on first use: 1, 8 when
// the store cannot be made, 99 when no key path can be built.
INT USTORE_OpenStampStore(HKEY* phKey, HANDLE hPrinter, ModelContext* pContext);

// Creates "Stamps", "Stamps\Others" with "Stamp Version" and the six default
// stamps; a failed write deletes both keys again and answers 10.
INT USTORE_CreateStampStore(HANDLE hPrinter, ModelContext* pContext);

INT USTORE_CountStamps(HANDLE hPrinter, DWORD* pdwCount, ModelContext* pContext);
INT USTORE_ReadStamp(HANDLE hPrinter, LPCWSTR pszName, StampRecord* pRecord, BOOL fDefaultsOnly,
                     ModelContext* pContext);

// The names of the first 32 stored stamps, each with its NUL, and a final NUL;
// *pcbSize (in: the list's capacity in bytes) becomes the bytes needed.
INT USTORE_ListStampNames(HANDLE hPrinter, LPWSTR pszList, DWORD* pdwCount, DWORD* pcbSize,
                          ModelContext* pContext);
INT USTORE_ListDefaultStampNames(LPWSTR pszList, DWORD* pdwCount, DWORD* pcbSize);

INT USTORE_StampExists(HANDLE hPrinter, LPCWSTR pszName, ModelContext* pContext);
INT USTORE_DeleteStamp(HANDLE hPrinter, LPCWSTR pszName, ModelContext* pContext);
INT USTORE_CheckStampName(HANDLE hPrinter, LPCWSTR pszName, ModelContext* pContext, INT nKind);
INT USTORE_WriteStamp(HANDLE hPrinter, const StampRecord* pRecord, ModelContext* pContext);
INT USTORE_CompareStamp(HANDLE hPrinter, const StampRecord* pRecord, ModelContext* pContext);

// Whether a name is one of the six default stamps' names (exact).
BOOL USTORE_IsDefaultStampName(LPCWSTR pszName);
// The built-in record of a row: 0 the neutral record, 1-6 the defaults.
BOOL USTORE_LoadDefaultStamp(StampRecord* pRecord, INT nRow);
