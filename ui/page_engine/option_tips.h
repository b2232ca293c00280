// Tooltips over the installed options in the main page's options picture
// (control 1187): one tool per option the model can have, named by its
// option kind, placed over the option's drawing while it is installed.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/sheet_state.h"

constexpr INT PG_OPTION_TIP_ROWS = 13;
constexpr INT PG_OPTION_TIP_CHARS = 128;
constexpr INT PG_OPTIONS_PICTURE_ID = 1187;

// The sheet's option tooltips: the page tooltip window, the mask of the
// options the model can have and one text per row of the option table.
struct OptionIconTips {
  HWND hTooltip;
  DWORD dwMask;
  WCHAR aszText[PG_OPTION_TIP_ROWS][PG_OPTION_TIP_CHARS];
};

// One row of the option table: the option kind (= tool id), its mask bit,
// the model item placing its drawing and the setting telling whether it is
// installed.
struct OptionTipRow {
  WORD wOptionKind;
  DWORD dwMaskBit;
  WORD wPositionItem;
  WORD wInstalledSetting;
};

// The 13 rows, in table order.
const OptionTipRow* CTL_GetOptionTipRows();

// The mask of the options the model database lists (its records of kind 5).
// FALSE, with the mask 0, when a record cannot be read.
BOOL CTL_BuildOptionIconMask(ModelContext* pModel, DWORD* pdwMask);
// Makes the sheet's record of hWnd with the page tooltip window and the
// mask; 1 when it exists afterwards. Without a page tooltip window nothing
// is made; a record that cannot be stored destroys that tooltip window.
BOOL CTL_CreateOptionIconTips(HWND hWnd);
// Adds a tool with an empty text for every option of the mask. 1 when all
// were added.
BOOL CTL_AddOptionIconTools(HWND hWnd);
// Places each option's tool over its drawing (an empty area when it is not
// installed) and builds its text. 1 when the whole table was done, 0 when a
// read or a text failed and the pass stopped.
INT CTL_UpdateOptionIconTips(ControlContext* pContext, HWND hWnd);
// How the tray option's text is built for a tray of size value nSize and
// type value nType: 1 the name of the size setting's first option, 2 or 3
// the current size and type texts. 0 when the model's record or one of its
// entries cannot be read.
INT CTL_GetTrayTipMode(ControlContext* pContext, ModelContext* pModel, INT nOptionKind, INT nSize, INT nType);
// The option's drawing in picture coordinates (the model's type-17 record of
// its position item). FALSE when a record cannot be read.
BOOL CTL_GetOptionPictureRect(ModelContext* pModel, WORD wPositionItem, RECT* pRect);
// Frees the sheet's record and clears it. 1.
BOOL CTL_FreeOptionIconTips(SheetState* pState);
