// The watermark editors the watermark page opens: a new (window 18) or
// edited (window 19) text watermark, a new (window 50) or edited (window 51)
// bitmap watermark. Each works on the engine's copy of the
// settings and, at OK, writes the watermark into the user's stamp store
// under its name once the name passed the store's check.
#pragma once

#include <windows.h>

#include "page_engine/window_catalogue.h"

// Controls of template 525.
enum : INT {
  STAMP_EDIT_NAME = 1369,
  STAMP_EDIT_NAME_LABEL = 1370,
  STAMP_EDIT_TEXT_BOX = 1388,
  STAMP_EDIT_TEXT_LABEL = 1389,
  STAMP_EDIT_FACE = 1371,
  STAMP_EDIT_FACE_LABEL = 1393,
  STAMP_EDIT_SIZE = 1390,
  STAMP_EDIT_SIZE_LABEL = 1394,
  STAMP_EDIT_BOLD = 1435,
  STAMP_EDIT_ITALIC = 1436,
  STAMP_EDIT_REPEAT = 1405,
  STAMP_EDIT_LIGHT = 1368,
  STAMP_EDIT_COLOUR = 1372,
  STAMP_EDIT_COLOUR_LABEL = 1447,
  STAMP_EDIT_CUSTOM_COLOUR = 1424,
  STAMP_EDIT_FRAME_NONE = 1398,
  STAMP_EDIT_FRAME_CIRCLE = 1373,
  STAMP_EDIT_FRAME_BOX = 1392,
  STAMP_EDIT_ANGLE_SLIDER = 1383,
  STAMP_EDIT_ANGLE_UPDOWN = 1399,
  STAMP_EDIT_ANGLE = 1397,
  STAMP_EDIT_POSITION_FIRST = 1437,  // 1437-1445
  STAMP_EDIT_TEXT_OK = 1408,
  STAMP_EDIT_TEXT_DEFAULT = 1406,
};

// Controls of template 526 (besides the position buttons, repeat and light
// of template 525).
enum : INT {
  STAMP_BITMAP_NAME_LABEL = 1471,
  STAMP_BITMAP_NAME = 1472,
  STAMP_BITMAP_PATH_LABEL = 1473,
  STAMP_BITMAP_PATH = 1474,
  STAMP_BITMAP_BROWSE = 1475,
  STAMP_BITMAP_SCALE_SLIDER = 1478,
  STAMP_BITMAP_SCALE = 1484,
  STAMP_BITMAP_SCALE_UPDOWN = 1485,
  STAMP_BITMAP_OK = 1486,
  STAMP_BITMAP_DEFAULT = 1487,
  STAMP_EDIT_POSITION_GROUP = 1385,
  // The labels of the sides around the position buttons.
  STAMP_EDIT_POSITION_TOP = 1367,
  STAMP_EDIT_POSITION_BOTTOM = 1386,
  STAMP_EDIT_POSITION_LEFT = 1387,
  STAMP_EDIT_POSITION_RIGHT = 1365,
};

// Windows and template.
constexpr INT STAMP_NEW_TEXT_WINDOW = 18;
constexpr INT STAMP_EDIT_TEXT_WINDOW = 19;
constexpr INT STAMP_TEXT_EDITOR_TEMPLATE = 525;
constexpr INT STAMP_NEW_BITMAP_WINDOW = 50;
constexpr INT STAMP_EDIT_BITMAP_WINDOW = 51;
constexpr INT STAMP_BITMAP_EDITOR_TEMPLATE = 526;
// The most ANSI bytes of a bitmap path.
constexpr INT STAMP_PATH_BYTES = 260;
// Characters of the browse dialog's file buffer.
constexpr INT STAMP_BROWSE_CHARS = 262;
// The colour choice that takes the custom colour (setting 1855).
constexpr DWORD STAMP_CUSTOM_COLOUR_CHOICE = 8;
// Blanks put before the text of each position button.
constexpr INT STAMP_POSITION_BLANKS = 100;

// The shared descriptor of windows 18 and 19, and that of windows 50 and 51.
extern const WndInfo STAMP_TextEditorInfo;
extern const WndInfo STAMP_BitmapEditorInfo;

// The window item: at WM_INITDIALOG STAMP_InitEditDialog runs before the
// engine's own initialisation. 0 when the window cannot be reached.
INT_PTR STAMP_OnEditDialogMessage(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// Windows 18 and 50 get the built-in default watermark without a name (50
// without a text either) and their titles; every window
// keeps the name it starts with in the sheet state (a new dialog's automatic
// name follows it, and OK compares against it). FALSE when the settings
// cannot be reached or no memory. A face the dialog does not offer is
// replaced by the engine's font selection.
BOOL STAMP_InitEditDialog(HWND hDialog, INT nWindow, ControlContext* pContext);
// The nine position buttons get 100 leading blanks at WM_INITDIALOG; at
// activation and refresh, in a sheet that may change settings, the group's
// state goes to the controls beside it (1385, 1367, 1386, 1387, 1365).
INT_PTR STAMP_OnPositionButtons(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// The text edit: when it loses the focus in a new dialog whose name was not
// changed, the name becomes the text cut to 32 ANSI bytes.
INT_PTR STAMP_OnTextEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData);
// The font face: an accepted face writes the font settings of the face.
INT_PTR STAMP_OnFontFace(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData);
// The colour choice: an accepted choice writes setting 301 (the custom
// colour for choice 8, else the swatch's colour).
INT_PTR STAMP_OnColourChoice(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// The custom colour button: the items validate, then the colour dialog;
// its colour goes to 1855 and 301.
INT_PTR STAMP_OnCustomColourButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);
// The second window item of windows 50 and 51: at WM_INITDIALOG of window 50
// the name becomes text 1791 (shown in 1472) and the path and text empty.
INT_PTR STAMP_InitNewBitmapDialog(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// The path edit: shows setting 1857; a change that does not convert to the
// ANSI code page or takes more than 260 bytes is taken back; leaving the
// box, the dialog's kill-active and validation write it to 1857 and repaint
// the preview.
INT_PTR STAMP_OnBitmapPathEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// The browse button: the open-file dialog for a BMP file until it gives a
// path the settings can keep, or Cancel.
INT_PTR STAMP_OnBrowseBitmap(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// The default button: the built-in default watermark under the kept name
// (and, in a bitmap dialog, the kept path).
INT_PTR STAMP_OnDefaultButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
// OK: at the validation of the OK action the name is checked against the
// store and the watermark written; 1 keeps the dialog open (name refused).
INT_PTR STAMP_OnSaveButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
