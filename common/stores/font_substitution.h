// The font substitution list ("FontSubTable"): pairs of NUL-terminated UTF-16
// strings, a TrueType face and the device font that replaces it, ended by an
// empty string; an empty list is one NUL code unit. Its defaults come from the
// model database's device-font records. Every list handed out is zero-filled
// global memory that the receiver frees (GlobalFree).
#pragma once

#include <windows.h>

struct ModelContext;

// A face with its terminator and its substitute with its terminator take at
// most this many code units in a pair that UTIL_SetFontSubstitute adds.
constexpr DWORD UTIL_MAX_NEW_SUBSTITUTE_PAIR = 76;

// The bytes of a list through its closing NUL (2 for an empty list); 0 for null.
DWORD UTIL_FontSubstitutionSize(LPCWSTR pszList);

// The stored list when it can be read, else the model default (the printer's
// model context is opened for it and closed again); null when neither can be had.
LPWSTR PRND_GetFontSubstitutionTable(HANDLE hPrinter);

// The stored list only; null when it is missing or unreadable: odd-sized,
// under 2 bytes, or without its closing empty string inside its length.
LPWSTR PRND_ReadFontSubstitutionTable(HANDLE hPrinter);

// Writes the list as indexed value set 0, its length counted through the
// closing NUL.
BOOL PRND_WriteFontSubstitutionTable(HANDLE hPrinter, LPCWSTR pszList);

// TRUE at once when a stored list can be read; otherwise builds the model
// default and writes it.
BOOL PRND_InitFontSubstitutionTable(HANDLE hPrinter, ModelContext* pContext);

// The default list from the device-font records, in record order and, within a
// record, in face order; an empty list without records; null when a record has
// no name or the database cannot be read.
LPWSTR DDD_BuildFontSubstitutionTable(ModelContext* pContext);

// The substitute of a face (exact, case-sensitive comparison; the first pair
// counts) as a pointer into the list, or null.
LPCWSTR UTIL_FindFontSubstitute(LPCWSTR pszList, LPCWSTR pszFace);

// A new list with one change; the old list stays with the caller. With a
// substitute the face's pair is replaced, or appended when the face is not in
// the list (null when the new pair takes over 76 code units); without one the
// face's pair is removed. Null for a null list or face, or without memory.
LPWSTR UTIL_SetFontSubstitute(LPCWSTR pszList, LPCWSTR pszFace, LPCWSTR pszSubstitute);
