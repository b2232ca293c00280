// The custom paper dialog's slots and the lengths it shows and reads: a
// length is kept in 0.1 mm and shown and typed in 0.1 mm or, in inch mode,
// in 1/100 inch.
#pragma once

#include <windows.h>

struct ModelContext;

// Display units of the dialog.
enum : WORD { CPAPER_UNIT_MM = 0, CPAPER_UNIT_INCH = 1 };

// Characters of a shown length ("65535.9" and the like) with its NUL.
constexpr INT CPAPER_LENGTH_CHARS = 16;

// A typed length in display units: digits, then optionally "." and at most one
// digit (millimetres, giving 0.1 mm) or two (inches, giving 1/100 inch); the
// whole part may be empty. -1 for anything else or a value too large to keep.
INT CPAPER_ParseLength(LPCWSTR pszText, WORD wUnit);

// A length in display units as an edit shows it: "210.0" (0.1 mm) or
// "8.50" (1/100 inch). pszText holds CPAPER_LENGTH_CHARS characters.
void CPAPER_FormatLength(INT nValue, WORD wUnit, LPWSTR pszText);

// A limit in 0.1 mm in display units: unchanged in millimetres; in inches
// converted and, with the one-decimal flag, rounded to tenths of an inch.
INT CPAPER_DisplayLimit(WORD wTenthsMm, WORD wUnit, BOOL fOneDecimal);

// The two numbers of a slot's line in the list (both in 0.1 mm), for text
// 9254 or 9255: millimetres as "%3d" (a length under 100 mm as "%2d"); inches
// as "%2d.%02d" or, with the one-decimal flag, "%2d.%d". Each text holds
// CPAPER_LENGTH_CHARS characters.
void CPAPER_FormatListSize(WORD wWidth, WORD wLength, WORD wUnit, BOOL fOneDecimal, LPWSTR pszWidth,
                           LPWSTR pszLength);

constexpr INT CPAPER_NAME_CHARS = 33;
constexpr WORD CPAPER_DEFAULT_WIDTH = 2100;   // a slot whose form is missing
constexpr WORD CPAPER_DEFAULT_LENGTH = 2970;

// One slot of the dialog; the 20 slots are a list while the dialog is open.
// The first entry also holds the dialog-wide state.
struct CustomPaperEditEntry {
  WCHAR szFormName[CPAPER_NAME_CHARS];  // the slot's spooler form
  WORD wPaperCode;                      // 0 when the model has no code for the slot
  WORD wWidth;                          // 0.1 mm
  WORD wLength;
  WCHAR szUserName[CPAPER_NAME_CHARS];  // empty when none
  WORD wMinWidth;
  WORD wMinLength;
  WORD wMaxWidth;
  WORD wMaxLength;
  CustomPaperEditEntry* pNext;
  // Dialog-wide, in the first entry only.
  WORD wLastWidthPosition;
  WORD wLastLengthPosition;
  DWORD dwMessageShown;
  WORD wUnit;
  DWORD dwMayChangeSizes;
};

// The 20 slots: paper codes from the model's size-range paper records other
// than the user-defined size, in order (0 for slots beyond them), the limits
// of the last such record for every slot; each slot's size from its spooler
// form (2100 x 2970 when the form is missing) and its name from setting
// 5929 + i of the settings. Null when the model cannot be read or memory is
// short.
CustomPaperEditEntry* CPAPER_BuildEntries(ModelContext* pModel, HANDLE hPrinter, LPVOID pSettings,
                                          LPVOID pPrinterSettings, WORD wUnit, BOOL fMayChangeSizes);
// Frees the list.
void CPAPER_FreeEntries(CustomPaperEditEntry* pFirst);
