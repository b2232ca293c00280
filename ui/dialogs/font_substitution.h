// The font substitution dialog (window 23, template 513), opened by the device
// pages' button 1064: every installed TrueType face beside the printer font
// that replaces it; the user picks another printer font or none, restores
// the model's table, and OK stores the table in the printer's data.
#pragma once

#include <windows.h>

#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"
#include "stores/watermark_fonts.h"

struct SheetState;

// Controls of template 513.
enum : INT {
  FSUB_FACE_LIST = 1223,
  FSUB_PRINTER_FONT_COMBO = 1268,
  FSUB_OK_BUTTON = 1307,
  FSUB_CANCEL_BUTTON = 1308,
  FSUB_DEFAULTS_BUTTON = 1309,
};

constexpr INT FSUB_TEMPLATE = 513;
// The combo's first entry: no substitution.
constexpr UINT FSUB_IDS_NO_SUBSTITUTE = 81;
// The printer's settings could not be saved (caption 265).
constexpr UINT FSUB_IDS_SAVE_FAILED = 4722;
constexpr INT FSUB_IDS_SAVE_FAILED_CAPTION = 265;
// The rows' one tab stop, in dialog units.
constexpr INT FSUB_TAB_STOP = 145;
constexpr INT FSUB_PRINTER_FONT_CHARS = 33;  // 32 characters and the NUL

// The dialog's work record, made when the dialog opens and freed when it
// ends; the SheetState keeps a pointer to it in its handler work bytes.
struct FontSubstWork {
  WatermarkFontList faces;  // the TrueType faces, in enumeration order
  INT* pnFaceFonts;         // per face: 0 for none, k for printer font k (1-based)
  LPWSTR pszTable;          // the substitution table being edited
  WORD cPrinterFonts;
  WCHAR (*paszPrinterFonts)[FSUB_PRINTER_FONT_CHARS];
};

// The dialog's descriptor and the record it is created from.
extern const WndInfo FSUB_WindowInfo;
extern const WindowRecord FSUB_WindowRecord;

INT_PTR CALLBACK PG_Window23Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// WM_INITDIALOG: keeps the SheetData, builds the work record, fills the combo
// and the list, then the engine's dialog initialisation. 0 when the tables
// cannot be read (the dialog then ends at once with IDCANCEL).
INT_PTR PG_FontTableInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall);
// WM_COMMAND: IDCANCEL frees the work record first; then the control dispatch.
INT_PTR PG_FontTableCommand(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall);
// WM_DESTROY: the work record is freed on every way out.
INT_PTR PG_FontTableDestroy(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall);

// The sheet's work record; null when none is open.
FontSubstWork* PG_GetFontSubstWork(const SheetState* pState);
// Frees the work record and everything it holds.
void PG_FreeFontTables(SheetState* pState);

// Enumerates the TrueType faces of the desktop's device context, reads the
// printer's table (stored or the model's) and the model's printer font names.
// FALSE, nothing kept, when one of them cannot be had.
BOOL PG_LoadFontTables(HWND hWindow, SheetState* pState);
// Text 81 and the printer fonts into combo 1268 (entry 0 selected), then
// PG_MapFacesToPrinterFonts.
void PG_FillPrinterFontCombo(HWND hWindow, FontSubstWork* pWork);
// Each face's printer font: 1 + the position of the printer font equal to the
// face's substitute, or 0 for none or a substitute that is not a printer font.
void PG_MapFacesToPrinterFonts(FontSubstWork* pWork);
// One row "face\tprinter font" per face (tab stop 145), row 0 selected.
void PG_FillFaceList(HWND hWindow, FontSubstWork* pWork);
// Selects the row, its printer font in the combo, and enables the combo only
// when the sheet may be changed.
void PG_SelectFaceRow(HWND hWindow, INT nRow, BOOL fEditable);
// Stores the row's printer font in the table (none removes the face's pair)
// and rewrites the row's text. FALSE when the table cannot be changed.
BOOL PG_UpdateFaceRow(HWND hWindow, FontSubstWork* pWork, INT nRow, BOOL fEditable);

// Item handlers of the list, the combo and the three buttons.
INT_PTR PG_FontFaceListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_PrinterFontComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_FontTableOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                       LPCVOID pKindData);
INT_PTR PG_FontTableCancel(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_FontTableDefaults(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
