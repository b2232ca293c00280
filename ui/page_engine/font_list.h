// The fonts the watermark and annotation pages offer: the installed
// TrueType families and the printer's device fonts, the screen font a
// device font is shown with, and the sheet's screen-font table.
#pragma once

#include <windows.h>

#include "model_db/model_db.h"
#include "page_engine/sheet_state.h"

constexpr INT PG_FONT_NAME_CHARS = 32;

struct FontFamilyNode {
  FontFamilyNode* pNext;
  LPWSTR pszName;       // owned
  LOGFONTW* pLogFont;   // owned, lfWidth 0
};

struct FontNameList {
  WORD cFamilies;
  FontFamilyNode* pFamilies;  // in enumeration order
  WORD cDeviceNames;
  WCHAR (*pDeviceNames)[PG_FONT_NAME_CHARS];  // one entry per distinct name
};

// Statuses of PG_FindSheetFont.
enum : INT { PG_FONT_FOUND = 0, PG_FONT_BAD_ARGUMENT = 2, PG_FONT_NO_TABLE = 10, PG_FONT_NOT_FOUND = 11 };
// Kinds of PG_ResolveFontName.
enum : INT {
  PG_FONT_KIND_NONE = 0,
  PG_FONT_KIND_SHEET = 1,
  PG_FONT_KIND_UNKNOWN = 2,
  PG_FONT_KIND_DEVICE = 3,
  PG_FONT_KIND_FALLBACK = 4,
};

// The TrueType families of the screen and the model's device-font names
// (consecutive records of one name once). Null on failure, or when a device
// font record cannot be read.
FontNameList* PG_BuildFontList(ModelContext* pModel);
void PG_FreeFontList(FontNameList* pList);
// The sheet's screen font of that face, with the status.
LOGFONTW* PG_FindSheetFont(const SheetState* pState, LPCWSTR pszFace, INT* pnStatus);
// The screen font a device font is shown with: its alias, else string 733
// for the font of string 731, 734 for that of 732, 735 for any other.
BOOL PG_MapDeviceFontName(HMODULE hResource, LPWSTR pszName, LPCWSTR pszDeviceFont, LPCWSTR pszAlias);
// The screen font to show for the font named by a setting of the window's
// current settings, with its kind, character set and pitch and family.
LOGFONTW* PG_ResolveFontName(HWND hWnd, const SheetState* pState, WORD wSettingId, INT* pnKind, BYTE* pbCharSet,
                             BYTE* pbPitchAndFamily);
