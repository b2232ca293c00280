// The finishing picture of window 20 (control 1527): up to eight bitmap
// layers placed on a sheet by the paper, the orientation and the fold,
// binding, staple (its count and its place) and punch settings, from the
// static tables F0-F7.
#pragma once

#include <windows.h>

#include "illustrations/picture_engine.h"

// The settings the picture is made from, read from the settings buffer alone.
struct FinishingValues {
  WORD wOrientation;  // 7
  WORD wSetting328;   // fold
  WORD wPaper;        // 8
  DWORD dwSetting342;
  DWORD dwSetting343;
  BYTE bSetting437;  // binding edge
  DWORD dwSetting1329;
  BYTE bSetting445;
  WORD wStaple;  // 320: the corner of one staple
};

// A layer of the picture and where it sits; bitmap id 0 is no layer. Module
// selector 1 or 3 loads the bitmap from the chooser's module, any other value
// from the driver resource module.
struct FinishingLayerRow {
  DWORD dwBitmapId;
  BYTE x;
  BYTE y;
  BYTE bModuleSelector;
};

constexpr INT ILL_FINISHING_CONTROL = 1527;
constexpr INT ILL_FINISHING_LAYERS = 8;
// Row counts of the tables.
constexpr INT ILL_F0_ROWS = 8;    // F0 and F2
constexpr INT ILL_F1_ROWS = 256;  // F1, F3 and F4

// Table Fn (n 0-7) and its row count in *pcRows; null for another n.
const FinishingLayerRow* ILL_FinishingTable(INT nTable, INT* pcRows);

// Reads the values from pSettings alone: 0, or 3 (ILL_STATUS_SETTING_UNREADABLE)
// when a setting cannot be read or an argument is missing.
WORD ILL_ReadFinishingValues(LPVOID pSettings, FinishingValues* pValues);

// The rows the values select, in drawing order (F0, F1, F2, F3, F4, F5, F6,
// F7), empty rows and skipped tables left out: the count written to apRows.
INT ILL_SelectFinishingRows(const FinishingValues* pValues,
                            const FinishingLayerRow* apRows[ILL_FINISHING_LAYERS]);

// The chooser of control 1527: 0 with the list of every selected layer; 3 when
// a setting cannot be read; 5 when a bitmap cannot be loaded (the other
// layers are kept); 6 without settings or without any layer (no list then);
// 1 for a missing argument.
WORD ILL_ChooseFinishingPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                HPALETTE* phPalette);

// Kind data of the finishing picture: composed off-screen over the button face.
extern const PictureSpec g_FinishingPicture;
