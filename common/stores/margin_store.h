// Paper margins per paper: for all users in printer data ("PaperMarginArray",
// a chunked array of PaperMarginEntry), per user in the registry ("Paper
// Margin" under the per-user key, one 20-byte value per paper named by its
// identifier in decimal, seeded from HKEY_LOCAL_MACHINE on first open), and in
// a favourite's "PaperMargin" subkey (16-byte values). Results are 1 ok, -100
// not found or failed, -2 missing, -3 write failed, -5 empty or bad layout
// kind, unless stated.
#pragma once

#include <windows.h>

#include "stores/paper_margin_entry.h"

struct ModelContext;

// The entries of "PaperMarginArray" in zero-filled global memory.
struct MarginSet {
  PaperMarginEntry* pEntries;
  DWORD cbSize;
  DWORD dwCount;
};

// The stored entries, or an empty set when the array is absent or unreadable
// (only whole 20-byte entries count); null without memory.
MarginSet* USTORE_LoadMarginSet(HANDLE hPrinter);
INT USTORE_SaveMarginSet(HANDLE hPrinter, const MarginSet* pSet);
INT USTORE_FreeMarginSet(MarginSet* pSet);

// The stored quadruple of a paper (identifiers compare as 16-bit values).
INT USTORE_FindMargins(HANDLE hPrinter, const MarginSet* pSet, WORD wPaperId, LONG* pStored);
// The caller-order quadruple of a paper's entry.
INT USTORE_GetSetMargins(const MarginSet* pSet, WORD wPaperId, LONG* pCaller, INT nLayoutKind);
// Replaces a paper's margins or appends an entry (the set grows by 20 bytes).
INT USTORE_SetMarginEntry(MarginSet* pSet, WORD wPaperId, const LONG* pStored);
INT USTORE_SetMargins(HANDLE hPrinter, WORD wPaperId, const LONG* pCaller, MarginSet* pSet, INT nLayoutKind);

// Opens the per-user "Paper Margin" key; when it does not exist, creates it and
// copies into it the tree of the machine-wide key (pszBase, or the model's
// selector-0 base when null, followed by "Paper Margin") when that exists. The
// caller closes the key and frees the path (GlobalFree) when it asked for one.
INT USTORE_OpenUserMarginKey(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszBase, HKEY* phKey,
                             LPWSTR* ppszPath);

INT USTORE_ReadUserMargins(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszBase, WORD wPaperId,
                           LONG* pStored);
INT USTORE_ReadUserMarginsCaller(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszBase, WORD wPaperId,
                                 LONG* pCaller, INT nLayoutKind);
INT USTORE_WriteUserMarginsStored(HANDLE hPrinter, ModelContext* pContext, WORD wPaperId, const LONG* pStored,
                                  LPCWSTR pszBase);
INT USTORE_WriteUserMargins(HANDLE hPrinter, ModelContext* pContext, WORD wPaperId, const LONG* pCaller,
                            LPCWSTR pszBase, INT nLayoutKind);

// With fPerUser deletes the per-user key and creates it again empty; without,
// deletes "PaperMarginArray".
INT USTORE_ResetMargins(HANDLE hPrinter, ModelContext* pContext, BOOL fPerUser, LPCWSTR pszBase);

// The effective caller-order margins of a paper: with fPerUser the per-user
// value when there is one, else the set's entry, else the defaults. 1, or -5
// for a bad layout kind.
INT USTORE_GetMarginsForPaper(HANDLE hPrinter, ModelContext* pContext, WORD wPaperId, LONG* pCaller,
                              LPCWSTR pszBase, const MarginSet* pSet, BOOL fPerUser, INT nLayoutKind);

// A favourite's 16-byte margin value, by index (name up to 256 code units) or
// by name, in the caller's order.
BOOL USTORE_EnumMarginValue(HKEY hKey, DWORD dwIndex, LPWSTR pszName, DWORD cchName, LONG* pCaller,
                            INT nLayoutKind);
BOOL USTORE_QueryMarginValue(HKEY hKey, LPCWSTR pszName, LONG* pCaller, INT nLayoutKind);
