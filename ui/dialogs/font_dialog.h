// The font dialog (window 4, template 567), opened from the settings-list
// page: the font settings 292, 1335, 384 and 385 with the generic behaviour
// of their kinds, and an explanatory text filled when it opens.
#pragma once

#include <windows.h>

#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

// Controls of template 567.
enum : INT {
  FONTD_FIRST_RADIO = 1036,
  FONTD_SECOND_RADIO = 1037,
  FONTD_SUBSTITUTE_CHECK = 3140,
  FONTD_FIRST_COMBO_LABEL = 870,
  FONTD_FIRST_COMBO = 871,
  FONTD_SECOND_COMBO_LABEL = 872,
  FONTD_SECOND_COMBO = 1390,
  FONTD_EXPLANATION = 1315,
};

// The explanation: text 9257 and, while both fit, a line feed and text 9258.
enum : INT { FONTD_IDS_EXPLANATION = 9257, FONTD_IDS_EXPLANATION_MORE = 9258 };
constexpr INT FONTD_EXPLANATION_CHARS = 770;
constexpr INT FONTD_EXPLANATION_MORE_CHARS = 256;

constexpr INT FONTD_TEMPLATE = 567;

// The dialog's descriptor and the record it is created from.
extern const WndInfo FONTD_WindowInfo;
extern const WindowRecord FONTD_WindowRecord;

// The dialog procedure: the dialog handlers of window 4 with
// PG_FontDialogInit for WM_INITDIALOG.
INT_PTR CALLBACK PG_Window4Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// WM_INITDIALOG: the engine's dialog initialisation, then the explanation
// into control 1315.
INT_PTR PG_FontDialogInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall);
