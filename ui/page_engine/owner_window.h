// Which window owns a document property sheet: an application's print
// dialog, or one of the printer folder's windows. Where a sheet keeps its
// extension block follows from the answer.
#pragma once

#include <windows.h>

// Answers of UIDRV_ClassifyOwnerWindow.
enum : INT {
  UIDRV_OWNER_FOLDER_OTHER = 0,        // a printer-folder window that is none of those below
  UIDRV_OWNER_APPLICATION = 1,         // not a printer-folder window
  UIDRV_OWNER_PRINTING_DEFAULTS = 2,   // the title holds resource string 751
  UIDRV_OWNER_PRINTING_PREFERENCES = 3,  // the title holds a built-in preferences title
  UIDRV_OWNER_PRINTUI_TITLE = 4,       // the title holds string 15380 of the printer-interface library
};

// The resource file's title of the printer folder's printing-defaults window.
constexpr UINT UIDRV_IDS_PRINTING_DEFAULTS = 751;
// The string of the printer-interface library that names its preferences window.
constexpr UINT UIDRV_PRINTUI_PREFERENCES_STRING = 15380;

// The class of the window that owns a sheet of kind nSheetKind (0x11 the
// user's default settings, 0x21 an application's document, 0x12 the device)
// for the printer pszPrinterName.
INT UIDRV_ClassifyOwnerWindow(HWND hOwner, LPCWSTR pszPrinterName, INT nSheetKind);

// Whether a title holds a pattern, twice when the printer's name holds it too.
BOOL UIDRV_TitleMatches(LPCWSTR pszTitle, LPCWSTR pszPattern, LPCWSTR pszPrinterName);
