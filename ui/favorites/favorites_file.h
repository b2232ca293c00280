// The favourites export file: a favourite carried to another computer as an
// INI text holding only the settings that differ from the model's first
// favourite (slot 1), each under its older identifier, and read back as a new
// user-made favourite. Written and read only through the private-profile
// functions.
#pragma once

#include <windows.h>

struct ModelContext;

// Controls of the manage dialog the file reads.
enum : INT {
  FAV_MANAGE_COMMENT_EDIT = 1702,
  FAV_MANAGE_NAME_EDIT = 1705,
  FAV_MANAGE_LIST = 1707,
};

// The message shown when an export fails (one %s: the path).
constexpr UINT FAV_IDS_EXPORT_FAILED = 4721;

// Limits of what an import accepts from a file.
constexpr DWORD FAV_FILE_MAX_TEXT_SIZE = 65535;  // "Size" of a multi-line text
constexpr DWORD FAV_FILE_SECTION_CHARS = 2048;   // section names, "Paper Margin"

// Writes the file at pszPath for the favourite whose settings are the
// favourites state's scratch buffer and whose paper margins are stored under
// wSlot; name and comment come from the manage window's edit fields. The
// file is made anew; a failed export deletes what it had written.
BOOL FAV_ExportFavorite(HWND hManage, ModelContext* pContext, WORD wSlot, LPCWSTR pszPath);

// Reads the file at pszPath into the smallest slot no line of the manage
// window's list uses: pSettings (a whole settings buffer) gets the
// favourite's settings, pszName (33 characters) its name, *ppszComment its
// comment (new global memory the caller frees), *pwSlot the slot. Every check
// of the file runs before anything is stored: a refused file leaves the store
// as it was.
BOOL FAV_ImportFavorite(HWND hManage, LPCWSTR pszPath, LPVOID pSettings, LPWSTR pszName, LPWSTR* ppszComment,
                        WORD* pwSlot);

// Writes a text (value type 6 only) as "Size", "String1".."StringN" and
// "Num" into pszSection; the text is cut in place at each CR LF.
BOOL FAV_WriteMultiLineText(LPCWSTR pszSection, WORD wType, LPWSTR pszText, LPCWSTR pszPath);

// Reads a multi-line text back, the lines joined by CR LF; new global memory
// (GlobalFree), or null when "Size" or "Num" is missing, 0 or out of bounds.
LPWSTR FAV_ReadMultiLineText(LPCWSTR pszSection, LPCWSTR pszPath);

// A key's value (at most 63 characters) as a decimal integer with an optional
// sign and at most 10 digits.
BOOL FAV_ReadProfileInteger(LPCWSTR pszSection, LPCWSTR pszKey, LPCWSTR pszPath, DWORD* pdwValue);

// The number after the first cLetter of pszText, up to cSeparator or the end.
BOOL FAV_ParseMarginField(LPCWSTR pszText, WCHAR cLetter, WCHAR cSeparator, DWORD* pdwValue);
