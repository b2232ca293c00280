// The layout preview: a sheet with its pages placed, one bitmap chosen from
// the layout settings and the orientation (tables A, B and C), on the layout
// pictures of windows 2, 10, 16 and 21; beside it, on models that are not of
// device kind 3 or 4, the settings icon panel.
#pragma once

#include <windows.h>

#include "illustrations/picture_engine.h"
#include "page_engine/layout_values.h"

// The picture controls the layout preview is shown in.
enum : INT {
  ILL_LAYOUT_PICTURE_WINDOW2 = 1186,
  ILL_LAYOUT_PICTURE_WINDOW10 = 1212,
  ILL_LAYOUT_PICTURE_WINDOW16 = 1534,
  ILL_LAYOUT_PICTURE_WINDOW21 = 1556,
};
// The template control the preview is created over.
constexpr INT ILL_LAYOUT_PLACEHOLDER = 3620;

// Sizes of the layout tables.
constexpr INT ILL_LAYOUT_TABLE_A_ENTRIES = 148;
constexpr INT ILL_LAYOUT_TABLE_B_ENTRIES = 32;
constexpr INT ILL_LAYOUT_TABLE_C_ENTRIES = 24;

// The bitmap of the layout record's values: TRUE with *pdwBitmapId set, FALSE
// when the values have no picture (a value of 295, 264, 296 or 322 outside
// its table, or 321 other than 0, 1 and 2).
BOOL ILL_LayoutBitmapId(const LayoutValues* pValues, DWORD* pdwBitmapId);

// The chooser of the layout pictures: 0 with a one-layer list; 1 for a
// missing argument or a record that cannot be read for lack of one; 3 when a
// setting cannot be read; 5 on models other than device kind 3 or 4 (the
// picture stays empty there) or when the bitmap is missing; 6 for values
// without a picture or a page without settings or sheet state.
WORD ILL_ChooseLayoutPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                             HPALETTE* phPalette);

// The own handler of the layout pictures (item kind 14): at WM_INITDIALOG the
// picture static is created with the item's id over placeholder 3620 (with a
// client edge unless the model is of device kind 3 or 4, where the icon
// panel is set up as well); at PSN_SETACTIVE and 2524 the icon panel follows
// the settings on those models; then the picture item's own behaviour, whose
// answer it gives.
INT_PTR ILL_HandleLayoutPicture(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);

// Kind data of the layout pictures: over the captured page background
// (windows 2, 10 and 21) and over the button face (window 16).
extern const PictureSpec g_LayoutPicture;
extern const PictureSpec g_ButtonFaceLayoutPicture;
