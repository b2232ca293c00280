// The version dialog (window 8, template 510): the product and model title
// in a large bold font, the version block built from the model database
// and the resource file in a small font, up to three lines of notes, the
// model picture and a button that opens the model's document.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

// Controls of template 510.
enum : INT {
  ABOUT_VERSION_TEXT = 1213,
  ABOUT_TITLE = 1215,
  ABOUT_PICTURE = 1217,
  ABOUT_DOCUMENT_BUTTON = 1353,
  ABOUT_NOTES = 1761,
};

// Settings and texts the dialog reads.
enum : WORD {
  ABOUT_SET_FIRST_NOTE_A = 4129,
  ABOUT_SET_FIRST_NOTE_B = 5153,
  ABOUT_SET_DOCUMENT_BUTTON = 0x900D
};
enum : INT {
  ABOUT_IDS_VERSION_FORMAT = 490,
  ABOUT_IDS_SECOND_NOTE = 491,
  ABOUT_IDS_FIRST_NOTE = 493,
  ABOUT_IDS_CHARSET = 1790,
  ABOUT_IDS_VERSION_LINE = 1815,
  ABOUT_IDS_LANGUAGE = 5146,
  ABOUT_IDS_TITLE_FACE = 5182,
  ABOUT_IDS_TITLE_SIZE = 5183,
  ABOUT_IDS_BODY_FACE = 5185,
  ABOUT_IDS_BODY_SIZE = 5186,
};
// Model database string properties: the product name, its version text
// and the title.
enum : WORD { ABOUT_PROP_PRODUCT = 31, ABOUT_PROP_PRODUCT_VERSION = 32, ABOUT_PROP_TITLE = 38 };

constexpr INT ABOUT_NOTE_CHARS = 127;
constexpr INT ABOUT_NOTES_CHARS = 392;
constexpr INT ABOUT_TITLE_POINTS = 18;
constexpr INT ABOUT_BODY_POINTS = 9;
constexpr INT ABOUT_TEMPLATE = 510;

// The dialog's descriptor and the record it is created from.
extern const WndInfo ABOUT_WindowInfo;
extern const WindowRecord ABOUT_WindowRecord;

// The dialog procedure: window 8's dialog handlers with the three below.
INT_PTR CALLBACK PG_Window8Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// WM_INITDIALOG: the engine's dialog initialisation, then the notes.
INT_PTR ABOUT_OnInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                           PgCallRecord* pCall);
// WM_PAINT: makes the two fonts once, then the title and the version text.
INT_PTR ABOUT_OnPaint(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                      PgCallRecord* pCall);
// WM_DESTROY: deletes both fonts, so that the next opening makes them anew.
INT_PTR ABOUT_OnDestroy(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                        PgCallRecord* pCall);

// Up to three lines joined with CR LF into control 1761 (cut at 392
// characters); the control is hidden without any.
BOOL ABOUT_FillNotes(HWND hWindow, ControlContext* pContext);
// The dialog font's character set into *pFont, unless it is 128, 129, 134
// or 136 (those keep the template's).
BOOL ABOUT_TakeDialogCharset(HWND hWindow, LOGFONTW* pFont);
// Resource overrides: face text nFaceId, size text nSizeId (points at
// nPixelsPerInch) and the character set of text 1790 unless it is 128.
void ABOUT_ApplyFontTexts(LOGFONTW* pFont, INT nFaceId, INT nSizeId, INT nPixelsPerInch);
// The version block, "%s %s\n%s\n\n%s" of properties 31, the version text,
// text 1815 and property 32, as a new text (GlobalFree); null when a part
// is missing.
LPWSTR ABOUT_BuildText(HWND hWindow, ModelContext* pModel);
// Text 490 with 2, 6, 6, 0, the database's version and text 5146 into
// pszOut, followed by the same two as a person reads them: the version as
// "major.minor.build" (the build alone where only the build counts) and the
// language by name ("English (United States)"; its number when the system
// has no name for it). A "." follows when the sheet's owner is a
// printer-folder window other than the preferences ones. FALSE when a part
// is missing.
BOOL ABOUT_FormatVersion(HWND hWindow, ModelContext* pModel, LPWSTR pszOut, INT cchOut);
