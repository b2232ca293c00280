// The layout record: the settings the layout preview and its icon panel
// show, read at once from a settings buffer. A setting the constraint
// engine hides or disables keeps its default.
#pragma once

#include <windows.h>

// Fields in reading order, each with its default in brackets.
struct LayoutValues {
  WORD wLayoutMode;            // 294 [0]
  WORD wOrientation;           // 7 [1]
  BYTE bCopiesSet;             // 1 when setting 18 is 1 [0]
  WORD wDuplex;                // 16 [1]
  WORD wColourMode;            // 270 [0]
  WORD wSetting1313;           // [0]
  WORD wPagesPerSheet;         // 295 [1]
  WORD wPageOrder;             // 264 [0]
  DWORD dwSetting1337;         // [0]
  WORD wLayoutKind;            // 321 [0]
  WORD wSetting296;            // [514]
  DWORD dwSetting1285;         // [0]
  ULONG_PTR pWatermarkName;    // 297, the text's address [0]
  WORD wStaple;                // 320 [0]
  WORD wPunch;                 // 341 [0]
  BYTE bSetting445;            // [0]
  WORD wPaper;                 // 8 [9]
  WORD wSetting322;            // [0]
  BYTE bSetting446;            // [0]
  WORD wEffectiveOrientation;  // computed: 2 when the sheet turns, else 1
  BYTE bBinding;               // 437 [0]
  BYTE bSetting441;            // [0]
  DWORD dwSetting1328;         // 1328, or 1 when 465 is 2 under feature bit 45 [0]
  BYTE bBanner;                // 332 [0]
  BYTE bSetting458;            // [2]
  DWORD dwSetting339;          // [0]
  DWORD dwSetting1330;         // [0]
  BYTE bSetting448;            // [0]
  BYTE bSetting449;            // [0]
  BYTE bSetting450;            // [0]
  WORD wSetting404;            // [0]
  WORD wSetting1340;           // [0]
  WORD wSetting405;            // [0]
  WORD wSetting406;            // [0]
  DWORD dwWatermarkPart;       // the first non-zero of 1296-1301 [0]
};

// Answers of the readers.
enum : WORD {
  ILL_READ_OK = 0,
  ILL_READ_SKIPPED = 1,
  ILL_READ_BAD_ARGUMENT = 2,
  ILL_READ_FAILED = 4,
};

// One setting of pSettings (with the window's printer settings), unless the
// constraint engine cannot check it or answers state 1, 6 or 7: then 1
// (skipped) and *pValue is untouched. 2 for a bad argument or a window
// without settings, 4 when the value cannot be read.
WORD ILL_ReadVisibleSetting(LPVOID pSettings, HWND hWnd, WORD wSettingId, ULONG_PTR* pValue);

// The whole record; skipped settings keep their defaults, settings 270,
// 321, 296 and 445 are read without the check. 0, 2 or 4 (the record is
// then incomplete).
WORD ILL_ReadLayoutValues(LPVOID pSettings, HWND hWnd, LayoutValues* pValues);
