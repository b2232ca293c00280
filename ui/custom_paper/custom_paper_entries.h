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

// The name a slot's line in the list shows after its size: its user name,
// or nothing when that is the slot's own form name (what the defaults give
// every slot), which the line starts with already.
LPCWSTR CPAPER_ListedName(const CustomPaperEditEntry* pSlot);

// ---- checks of a typed or stepped width or length --------------------------

enum : INT { CPAPER_SIDE_WIDTH = 0, CPAPER_SIDE_LENGTH = 1 };

// Results of a check: kept; outside the limits (or not a number); a length
// below a valid width; a width above a valid length; refused by the margins.
enum : INT {
  CPAPER_CHECK_OK = 1,
  CPAPER_CHECK_RANGE = -1,
  CPAPER_CHECK_LENGTH_BELOW_WIDTH = -2,
  CPAPER_CHECK_WIDTH_ABOVE_LENGTH = -3,
  CPAPER_CHECK_MARGINS = -4,
};

// Whether the paper's stored margins fit when side nSide of slot paper
// wPaperCode becomes wTenthsMm; the dialog asks the page engine.
typedef BOOL (*CPAPER_MarginsFit)(LPVOID pContext, WORD wPaperCode, INT nSide, WORD wTenthsMm);

// Where a slot's values are measured: the unit, the one-decimal flag and the
// margin test with its context.
struct CustomPaperMeasure {
  WORD wUnit;
  BOOL fOneDecimal;
  CPAPER_MarginsFit pfnMarginsFit;
  LPVOID pMarginContext;
};

// A slot's limits of one side in display units.
void CPAPER_GetLimits(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide,
                      INT* pnMinimum, INT* pnMaximum);
// A slot's kept value of one side in display units.
INT CPAPER_DisplayValue(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide);

// Checks the typed text of one side and, when it passes, keeps it in the slot
// (in 0.1 mm; typed inches converted and clamped into the limits). One of
// the CPAPER_CHECK_ results; the slot is unchanged unless CPAPER_CHECK_OK.
INT CPAPER_CheckValue(CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide,
                      LPCWSTR pszText);

// One step of an up-down from the typed value (the kept one when the text
// is not a number): nDelta of +1 or -1 display units, held inside the
// limits; a width stepped past its maximum stops at a smaller valid length,
// a length stepped below its minimum rises to a larger valid width. The
// value reached goes to *pnShown; the slot keeps it only for CPAPER_CHECK_OK.
INT CPAPER_StepValue(CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide, LPCWSTR pszText,
                     INT nDelta, INT* pnShown);

// ---- saving -----------------------------------------------------------------

// The slot sizes: every slot's spooler form of the printer (FORM_PRINTER,
// 0.001 mm; added when the printer no longer has it) and settings 5889 + i
// and 5909 + i, written into the dialog's printer settings and into the
// printer's stored ones, which are saved with fStore. FALSE when the printer
// will not open with all access or a form or a setting cannot be written; a
// save without fStore stores nothing and is no failure.
BOOL CPAPER_SaveForms(HANDLE hPrinter, ModelContext* pModel, const CustomPaperEditEntry* pFirst, LPVOID pSettings,
                      LPVOID pPrinterSettings, BOOL fStore);
// The slot names, settings 5929 + i, the same way.
BOOL CPAPER_SaveNames(HANDLE hPrinter, ModelContext* pModel, const CustomPaperEditEntry* pFirst, LPVOID pSettings,
                      LPVOID pPrinterSettings, BOOL fStore);
