// The per-user store: the printer identifier "PRNID", the per-user registry
// key under HKEY_CURRENT_USER named after it, the values kept there, the
// "UserSettingInfo" record (per user, or for all users in printer data) and
// the storage of favourite settings.
//
// The key is the model database's per-user base (selector 1) followed by the
// identifier as 32 upper-case hexadecimal digits. Every operation that opens,
// creates or writes the key first makes and stores an identifier when the
// printer has none; reads never make one and find nothing instead.
#pragma once

#include <windows.h>

#include "stores/user_record.h"

struct ModelContext;

// ---- printer identifier ----------------------------------------------------------

constexpr DWORD USTORE_PRNID_SIZE = 16;
constexpr DWORD USTORE_PRNID_DIGITS = 32;

// A new identifier: the MD5 digest of the current time in seconds since 1970
// (8 bytes, little-endian) followed by the printer's name as GetPrinterW level
// 1 reports it (UTF-16 little-endian, without its terminator).
BOOL USTORE_MakePrnId(HANDLE hPrinter, BYTE* pId);

// Reads "PRNID" (16 bytes; a value of another size is not an identifier).
BOOL USTORE_ReadPrnId(HANDLE hPrinter, BYTE* pId);

// Writes "PRNID" (REG_BINARY, 16 bytes) unless a value of that name exists (a
// size probe answering ERROR_MORE_DATA counts as existing); TRUE when written
// or already present.
BOOL USTORE_StorePrnId(HANDLE hPrinter, const BYTE* pId);

// The identifier as 32 upper-case hexadecimal digits and a terminator (33).
void USTORE_FormatPrnId(const BYTE* pId, LPWSTR pszText);

// ---- key and values --------------------------------------------------------------

// The full path of the per-user key (with "\" and the subkey when one is
// given) in new global memory. With fMakeId an identifier is made and stored
// when the printer has none. Null when no identifier or no per-user base.
LPWSTR USTORE_GetUserKeyPath(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszSubkey, BOOL fMakeId);

// Opens the key or subkey, creating it when it does not exist; the caller
// closes it.
BOOL USTORE_OpenUserKey(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszSubkey, HKEY* phKey);

// Opens (or creates) the key and writes one value.
BOOL USTORE_WriteUserValue(HANDLE hPrinter, ModelContext* pContext, const BYTE* pData, DWORD cbData,
                           DWORD dwType, LPCWSTR pszSubkey, LPCWSTR pszValueName);

// Results of USTORE_ReadUserValue.
enum : INT { USTORE_READ_OK = 0, USTORE_READ_NOT_FOUND = 1, USTORE_READ_BAD_ARGUMENT = -1 };

// Reads a value whole into a destination of cbDestination bytes (the registry
// type is not checked). 0 read (*pcbRead, when given, the value's size); 1 not
// found, unreadable or longer than the destination; -1 null destination or no
// memory.
INT USTORE_ReadUserValue(HANDLE hPrinter, ModelContext* pContext, LPVOID pDestination, DWORD cbDestination,
                         DWORD dwType, LPCWSTR pszSubkey, LPCWSTR pszValueName, DWORD* pcbRead = nullptr);

// A block in one REG_BINARY value of the key with a REG_DWORD beside it named
// the block's name followed by "Size" (written first). The read hands out a
// new zero-filled block of the stored size (GlobalFree); it fails when either
// value is missing, the size is 0 or over 1 MiB, or the block is longer than
// its size.
BOOL USTORE_WriteSizedValue(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszName, const BYTE* pData,
                            DWORD cbData);
BOOL USTORE_ReadSizedValue(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszName, BYTE** ppData,
                           DWORD* pcbData);

// Deletes a subkey of the per-user key (RegDeleteKeyW of its full path).
BOOL USTORE_DeleteUserSubkey(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszSubkey);

// Copies every value of a key with its type, then every subkey recursively
// (names up to 260 code units, 16 levels deep).
BOOL USTORE_CopyKeyTree(HKEY hFrom, HKEY hTo);

// ---- user record -----------------------------------------------------------------

// Parts of USTORE_ApplyUserRecord.
enum : INT { USTORE_APPLY_PART_B = 1, USTORE_APPLY_PART_A = 2, USTORE_APPLY_PART_A_TOO = 3 };

// Modes of the user record's save and load.
enum : INT {
  USTORE_SAVE_USER = 0,        // the per-user value as given
  USTORE_SAVE_KEEP_PART_A = 1, // keep the stored per-user part A
  USTORE_SAVE_KEEP_PART_B = 2, // keep the stored per-user part B
  USTORE_SAVE_ALL_USERS = 3,   // printer data, for all users
};

// Fills the record's defaults: texts empty but settings 5150 and 5174, which
// get resource string 5052 unless fNoUserName; 5169, 5171 and 5173 1; 5146,
// 5165, 5178 and 5183 0. Header, model name and part lengths are untouched.
void USTORE_SetUserRecordDefaults(UserSettingRecord* pRecord, BOOL fNoUserName);

// Zero-fills the record, sets version 3 and the part lengths, reads every
// field's setting from the printer settings and puts the model name at offset
// 8. FALSE on a failed read or a setting of another type than flag, 16-bit,
// byte or text.
BOOL USTORE_BuildUserRecord(HANDLE hPrinter, ModelContext* pContext, LPVOID pPrinterSettings,
                            UserSettingRecord* pRecord);

// Writes the fields back: part 1 part B only, parts 2 and 3 part A only, any
// other both; never the header. The first failed write answers FALSE.
BOOL USTORE_ApplyUserRecord(LPVOID pPrinterSettings, const UserSettingRecord* pRecord, INT nPart);

BOOL USTORE_SaveUserSettingInfo(HANDLE hPrinter, ModelContext* pContext, UserSettingRecord* pRecord, INT nMode);

// The per-user record (unless mode 3), else the one in printer data, converted
// over the defaults; a record from printer data keeps its part B at the
// defaults. TRUE with the defaults when neither exists.
BOOL USTORE_LoadUserSettingInfo(HANDLE hPrinter, ModelContext* pContext, UserSettingRecord* pRecord, INT nMode,
                                BOOL fConversion);

BOOL USTORE_DeleteUserSettingInfo(HANDLE hPrinter, ModelContext* pContext);
BOOL USTORE_UserSettingInfoExists(HANDLE hPrinter, ModelContext* pContext);

// ---- favourites -------------------------------------------------------------------

constexpr DWORD USTORE_FAVORITE_DEVMODE_SIZE = 5456;

// Writes under "Favorite\UserSel%02d" each value given, in the order "DEVMODE"
// (5,456 bytes), "Name", "Comment", "Flag"; the first failure answers FALSE.
BOOL USTORE_WriteFavorite(HANDLE hPrinter, ModelContext* pContext, WORD wNumber, LPCVOID pSettings,
                          LPCWSTR pszName, LPCWSTR pszComment, const DWORD* pdwFlag);

// What USTORE_ReadFavorite is asked for: each destination may be null.
struct FavoriteReadRequest {
  WORD wNumber;
  LPVOID pSettings;  // 5,456 bytes: the stored "DEVMODE" converted
  LPWSTR pszName;
  DWORD cchName;
  LPWSTR pszComment;
  DWORD cchComment;
  DWORD* pdwFlag;
  WORD wIndexCapacity;  // numbers "UserIndex" holds
};

// Reads favourite wNumber. The stored "DEVMODE" is converted for the current
// driver; one of another model (its setting 259 before conversion against the
// current buffer's, 32 characters, case ignored) answers FALSE unless its
// "Flag" is 0, in which case the model's presets are stored again for the
// current model and "UserIndex" lists only them. Then name, comment and flag.
BOOL USTORE_ReadFavorite(HANDLE hPrinter, ModelContext* pContext, LPVOID pCurrentSettings, LPVOID pPrinterSettings,
                         const FavoriteReadRequest* pRequest);

// "Favorite" value "UserIndex": wCount u16 favourite numbers.
BOOL USTORE_WriteFavoriteIndex(HANDLE hPrinter, ModelContext* pContext, const WORD* pList, WORD wCount);
BOOL USTORE_ReadFavoriteIndex(HANDLE hPrinter, ModelContext* pContext, WORD* pList, WORD wCount);

// The smallest number from 1 to n that is not among the list's entries before
// its first 0 (or its first n entries); -1 when there is none or no list.
INT USTORE_FindFreeFavoriteIndex(const WORD* pList, INT n);

// Stores the model's preset favourites (options 1 to count - 1 of feature
// 0x9018) for the device name, then rewrites "UserIndex" as wCapacity u16
// numbers; pList holds wCapacity + 1 entries.
BOOL USTORE_AddModelFavorites(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszDeviceName, WORD* pList,
                              WORD wCapacity);

// A favourite's "PaperMargin" subkey: values "%u" of 16 bytes (margins in
// stored order) and "Num".
BOOL USTORE_OpenFavoriteMarginKey(HANDLE hPrinter, ModelContext* pContext, WORD wNumber, HKEY* phKey);
BOOL USTORE_WriteFavoriteMargin(HKEY hKey, WORD wPaperId, const LONG* pStored);
BOOL USTORE_WriteFavoriteMarginCount(HKEY hKey, DWORD dwCount);
DWORD USTORE_ReadFavoriteMarginCount(HKEY hKey);
BOOL USTORE_DeleteFavoriteMargins(HANDLE hPrinter, ModelContext* pContext, WORD wNumber);

// Rewrites the subkey from the effective margins of every paper record of the
// model: a value for each paper whose margins differ from the defaults, then
// "Num".
BOOL USTORE_WriteFavoriteMargins(HANDLE hPrinter, ModelContext* pContext, BOOL fPerUser, WORD wNumber,
                                 INT nLayoutKind);
