// What conflict handling needs of the pages it runs on: the values a control
// shows, the printable extent of a paper and the unit mode of a page's sheet.
// The page engine (page_engine/), which is built on conflict handling,
// provides them; they are declared here so that conflict handling includes
// nothing of the engine.
#pragma once

#include <windows.h>

#include "choice_list.h"
#include "model_db/model_db.h"

// Converts between the value a control shows and the value stored
// (nDirection 1: shown to stored; any other: stored to shown). Answers TRUE
// when the setting has a conversion rule; otherwise FALSE with the value
// copied. pValue and pOut hold a 32-bit value for settings 392-403 and 1856,
// a signed 16-bit value for the others.
BOOL CTL_ScaleItemValue(INT nDirection, WORD wSettingId, WORD wValueType, LPCVOID pValue, LPVOID pOut);
// The same for a number, into *pnOut: the level settings and 1856 are
// 32-bit, the others 16-bit. A setting without a rule answers FALSE with the
// number unchanged.
BOOL CTL_ScaleItemNumber(INT nDirection, WORD wSettingId, WORD wValueType, INT nValue, INT* pnOut);

// A length in tenths of a millimetre in hundredths of an inch; for the shift
// settings 268, 269 and 324 kept within -19 .. 19.
INT CTL_ToInchHundredths(INT nTenthsMm, WORD wSettingId);

// The printable size of a paper of the model's paper record pRecord: for the
// user size and the custom slots their size less the record's two margin
// pairs, kept between the record's lower and upper pairs; for another paper
// the record's printable (lower) pair.
BOOL PG_GetPrintableExtent(LPVOID pSettings, LPVOID pPrinterSettings, const ModelRecord* pRecord,
                           WORD wPaperId, WORD wType, INT* pnWidth, INT* pnLength);

// The unit mode of the sheet the page or dialog window hWnd belongs to, as
// PG_GetUnitMode gives it; FALSE when the window has no sheet.
BOOL CNF_GetWindowUnitMode(HWND hWnd, ChoiceUnitMode* pUnits);
