// The font a watermark or second-font page selected, written into its nine
// settings, and the two preview fonts the font pages show captions in.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// Font kinds of PG_ApplyFontSelection.
enum : INT { PG_FONT_SELECTION_WATERMARK = 1, PG_FONT_SELECTION_SECOND = 2 };
// Rows of a font selection: the face name, seven bytes and the width.
constexpr INT PG_FONT_SELECTION_ROWS = 9;

// Writes the font named by the face setting of the kind (305 or 358) into
// the settings buffer: the face name (left as it is for a font of the model
// database), underline, strike-out, character set, output and clip
// precision, quality, pitch and family, and width, in that order. A font
// that cannot be resolved takes the sheet's first screen font. 1 with
// *ppwIds a new list of the *pnCount ids written (GlobalFree); 1 with no
// list and count 0 when there is no font at all; 0 (no list, the count of
// the rows written) when a write fails or the list cannot be made.
BOOL PG_ApplyFontSelection(ControlContext* pContext, WORD** ppwIds, INT* pnCount, LPVOID pSettings,
                           LPVOID pPrinterSettings, INT nFontKind);

// Two 10-point bold "Times New Roman" fonts at the display's resolution,
// upright for control nUprightId and italic for nItalicId (WM_SETFONT),
// kept in the state's preview-font slots (fonts already there are deleted
// first). FALSE without a state or a display DC.
BOOL CTL_SetPreviewFonts(HWND hWindow, SheetState* pState, INT nUprightId, INT nItalicId);
