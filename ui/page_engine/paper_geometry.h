// Paper arithmetic of the main page and the previews: a paper's size,
// printable area and margins, the extent of the output paper after the
// binding margin and the pages per sheet, the scale that fits one paper onto
// another, the zoom, and the main page's paper line. Lengths are tenths of a
// millimetre; a paper id is given in value type wType.
#pragma once

#include <windows.h>

#include "constraints/page_services.h"
#include "model_db/model_db.h"
#include "page_engine/control_context.h"

// Settings the arithmetic reads.
enum : WORD {
  PG_SETTING_OUTPUT_PAPER = 262,  // 267: the paper itself
  PG_SETTING_SCALE = 263,         // percent, used while setting 1281 is on
  PG_SETTING_BINDING_EDGE = 267,
  PG_SETTING_BINDING_MARGIN = 268,
  PG_SETTING_FINISH_EDGE = 295,
  PG_SETTING_PAGES_PER_SHEET = 296,  // across in the high byte, along in the low byte; 258 turns the sheet
  PG_SETTING_LAYOUT = 321,           // 1 pages per sheet
  PG_SETTING_WHOLE_PAPER = 383,      // 1 scales whole papers, not their printable areas
  PG_SETTING_OWN_SCALE = 1281,
  PG_SETTING_BINDING_ON = 1283,
};
constexpr WORD PG_OUTPUT_AS_PAPER = 267;

// Resource strings of the paper line.
enum : UINT {
  PG_IDS_OUTPUT_PAPER = 9242,    // before the output paper's text
  PG_IDS_ZOOM = 9243,            // the zoom percentage (%d)
  PG_IDS_ZOOM_BY_LAYOUT = 9244,  // in place of the zoom when the layout sets the size
};

// Size, printable size and the two margin pairs (left and bottom, right and
// top) of a paper: the user size (256) from settings 1863 and 1864, a
// paper-list id (512 and above, on a model with a list) from the list, any
// other from the model's paper record. Any output may be null. TRUE ok.
BOOL PG_GetPaperDimensions(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                           WORD wPaperId, WORD wType, SIZEL* pSize, SIZEL* pPrintable, POINTL* pLeftBottom,
                           POINTL* pRightTop);

// The printable size of a paper record (PG_GetPrintableExtent) is declared
// with what conflict handling needs of the pages (constraints/page_services.h).

// The paper's size (fWholePaper) or its printable size.
BOOL PG_GetPaperExtent(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaperId,
                       WORD wType, BOOL fWholePaper, INT* pnWidth, INT* pnLength);

// The extent the pages of the output paper are placed in: its size or
// printable size, less the binding margin where it is wider than the paper's
// own margin on the binding edge, times the pages per sheet. Never below 0.
BOOL PG_GetOutputExtent(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                        WORD wOutputPaperId, WORD wType, BOOL fWholePaper, INT* pnAcross, INT* pnAlong);

// The percentage that fits the paper onto the output paper: each axis
// rounded to whole percent, the smaller one. 0 (and FALSE) when either
// extent is 0 or below, as for a user size of 0 or a binding margin wider
// than the paper.
BOOL PG_ComputeFitScale(ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaperId,
                        WORD wOutputPaperId, WORD wType, INT* pnPercent);

// The zoom of the context's settings: setting 263 while setting 1281 is on,
// else the scale that fits the paper (setting 8) onto the output paper.
BOOL PG_GetZoomPercent(const ControlContext* pContext, INT* pnPercent);

// The main page's paper line into pszText (cchCapacity characters): the
// paper's text, the output paper's when it differs, and the zoom (or string
// 9244 when the layout sets the size). FALSE, an empty text, when a piece is
// missing or the line does not fit.
BOOL CTL_FormatPaperSummary(const ControlContext* pContext, LPWSTR pszText, INT cchCapacity);

// Cleaning of paper names for the paper line: mode 0 cuts the text at its
// last "(" and then at its last "["; mode 1 also drops string 2009 from the
// end when the cut shortened the text; mode 2 removes the last "(" ... ")"
// group. FALSE for another mode or no text.
enum : INT { PG_CLEAN_CUT = 0, PG_CLEAN_CUT_JOIN = 1, PG_CLEAN_DROP_GROUP = 2 };
constexpr UINT PG_IDS_PAPER_JOIN = 2009;
BOOL PG_CleanPaperName(LPWSTR pszText, INT nMode);
