// The colour-profile page (window 27) of the colour page's nested sheet: the
// matching method and rendering choices, and the RGB and CMYK profile combos
// that hold the driver's (or printer's) own choice or an ICC profile file the
// user picked, checked as a profile before it is stored.
#pragma once

#include <windows.h>

#include "page_engine/button_actions.h"
#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls of template 507.
enum : INT {
  CPROF_RGB_BROWSE = 1000,
  CPROF_CMYK_BROWSE = 1001,
  CPROF_RGB_COMBO = 1081,
  CPROF_CMYK_COMBO = 1082,
  CPROF_RGB_LABEL = 1076,
  CPROF_CMYK_LABEL = 1078,
  CPROF_DEFAULTS_BUTTON = 1090,
};

// Settings of the two profiles: whether a picked file is used, whether the
// printer's own CMYK profile is, and the two paths (128 wide characters).
enum : WORD {
  CPROF_SET_RGB_FILE = 1303,
  CPROF_SET_CMYK_FILE = 1304,
  CPROF_SET_CMYK_PRINTER = 1305,
  CPROF_SET_RGB_PATH = 1832,
  CPROF_SET_CMYK_PATH = 1833,
};
// Characters of a stored profile path, its terminator included, and the
// bytes of its ANSI form.
constexpr INT CPROF_PATH_CHARS = 129;
constexpr INT CPROF_ANSI_PATH_BYTES = 128;

// Strings of the combos' fixed entries and of the refusals.
enum : INT {
  CPROF_IDS_DRIVER_CHOICE = 79,
  CPROF_IDS_PRINTER_CHOICE = 80,
  CPROF_IDS_NOT_OPENED = 381,
  CPROF_IDS_NOT_A_PROFILE = 388,
};

// The page's descriptor and the file dialogs of its two browse buttons.
extern const WndInfo CPROF_WindowInfo;
extern const FileDialogSpec CPROF_RgbFileDialog;
extern const FileDialogSpec CPROF_CmykFileDialog;

// The dispatch of window 27 (a nested page).
INT_PTR CALLBACK PG_Window27Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// Combo 1081 (the driver's choice, or the file of setting 1832 while 1303 is
// 1) and combo 1082 (the printer's choice: 1304 = 1305 = 1; the driver's:
// both 0; the file of 1833: 1304 = 1, 1305 = 0). At WM_INITDIALOG a stored
// file that is no usable profile is dropped with a message. 0 handled, 1 a
// setting could not be read or written; nothing is passed on.
INT_PTR PG_HandleRgbProfileCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_HandleCmykProfileCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);

// The check routines of the two file dialogs: a path that is a usable
// profile is stored with its flags (the context's result asks for a
// refresh); non-zero accepted, 0 refused (the user was told why).
BOOL PG_AcceptRgbProfile(ControlContext* pContext, LPCWSTR pszPath, INT nNameOffset, INT nExtOffset);
BOOL PG_AcceptCmykProfile(ControlContext* pContext, LPCWSTR pszPath, INT nNameOffset, INT nExtOffset);

// 1 when the file at pszPath is a profile the driver can use. Otherwise 0,
// after a warning: the file could not be opened (381 with its name), or it
// is no usable profile, or its path has no exact ANSI form of at most 128
// bytes, which is what the renderer opens (388).
BOOL PG_CheckProfileFile(HWND hWindow, HMODULE hModule, LPCWSTR pszPath);
// The warning that the profile file could not be opened: string 381, a line
// feed and the file name.
void PG_ShowProfileOpenError(HWND hWindow, HMODULE hModule, LPCWSTR pszFileName);

// Statics 1076 and 1078 on activation and refresh: the state of their first
// setting. 0; 1 when the state could not be applied. Not passed on.
INT_PTR PG_ApplyFirstBindingState(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1090: on WM_COMMAND the restore defaults, then both profile combos
// on their first entry; 0 for every other message.
INT_PTR PG_ResetProfileCombos(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
