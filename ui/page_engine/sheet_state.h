// The sheet records of the page engine as far as the conflict handling of the
// pages reads them: the SheetData a page or dialog window keeps as its
// DWLP_USER value, the SheetState it points at, the sheet's unit mode, and
// the conversion between the values a control shows and the values stored.
#pragma once

#include <windows.h>

#include <cstddef>

#include "choice_list.h"
#include "model_db/model_db.h"

struct SheetState;

// Settings of one state of a sheet: both blocks and the data stored behind
// the extension block. Valid when both settings pointers are set.
struct SettingsSet {
  LPVOID pSettings;         // SettingsBuffer, 5,456 bytes
  LPVOID pPrinterSettings;  // PrinterSettings, 5,312 bytes
  DWORD cbAttached;
  LPVOID pAttached;
};

// One per sheet (shared by its pages) or per modal dialog; the window's
// DWLP_USER value.
struct SheetData {
  SheetState* pState;
  SettingsSet current;
  SettingsSet initial;
  SettingsSet applied;
  HWND hOwner;
  LPVOID apControlLists[3];
  LPVOID pBindingLists;
  BYTE abEngine[192 - 144];  // the rest belongs to the page engine's own records
};

// One per open property sheet, zero-filled. The fields the conflict handling
// reads are named; the work fields of the page handlers, the illustrations
// and the custom-paper dialog live in the engine's part.
struct SheetState {
  LPWSTR pszPrinterName;
  HANDLE hPrinter;
  DWORD dwCreationFlag;
  ModelContext* pModelContext;
  DWORD dwConfirmed;
  LPVOID pfnSheetCallback;
  HANDLE hSheetCallback;
  LPVOID phPages;
  DWORD dwPermission;
  BYTE abHandlerWork[840];
  LPVOID pChangeMessages;
  DWORD dwBusy;
  LPWSTR pszPortName;
  SHORT nSheetKind;
  DWORD adwCapabilities[2];
  LPWSTR pszRegistryBase;
  SHORT nUnitSystem;     // 0 millimetres, 1 inches
  SHORT nMeasureSystem;  // of the user's locale: 0 metric, 1 U.S.
  DWORD dwChangeMark;
  BYTE abEngine[1176 - 968];  // help path and the engine's later fields
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(SheetData) == 192);
static_assert(offsetof(SheetData, current) == 8);
static_assert(offsetof(SheetData, hOwner) == 104);
static_assert(sizeof(SheetState) == 1176);
static_assert(offsetof(SheetState, pModelContext) == 24);
static_assert(offsetof(SheetState, adwCapabilities) == 940);
static_assert(offsetof(SheetState, nUnitSystem) == 960);
static_assert(offsetof(SheetState, nMeasureSystem) == 962);
#endif

// The window's SheetData (its DWLP_USER value), null when none.
SheetData* PG_GetDialogUserData(HWND hWnd);

// The window's SheetState, null when the window has no SheetData or the
// SheetData no state.
SheetState* PG_GetSheetState(HWND hWnd);

// The capability words of the sheet's model, read from its model database.
// 0 for a missing state, model or database.
BOOL PG_LoadModelFeatures(SheetState* pState, ModelDatabase* pDatabase);
// Whether the sheet's model has capability dwTest (UTIL_TestCapability).
BOOL PG_HasModelFeature(const SheetState* pState, DWORD dwTest);

// The measurement system of the user's locale (LOCALE_IMEASURE) when the model
// shows inches for U.S. users (capability 0x800000), else 0. 0 for no state.
BOOL PG_LoadMeasureSystem(SheetState* pState);
SHORT PG_GetMeasureSystem(const SheetState* pState);

// The unit mode of the sheet: inch display when the model has capability 34
// and the locale is U.S.; one decimal in inches with capability 35. FALSE for
// a missing argument.
BOOL PG_GetUnitMode(const SheetState* pState, ChoiceUnitMode* pUnits);

// Converts between the value a control shows and the value stored
// (nDirection 1: shown to stored; any other: stored to shown). Answers TRUE
// when the setting has a conversion rule; otherwise FALSE with the value
// copied. pValue and pOut hold a 32-bit value for settings 392-403 and 1856,
// a signed 16-bit value for the others.
BOOL CTL_ScaleItemValue(INT nDirection, WORD wSettingId, WORD wValueType, LPCVOID pValue, LPVOID pOut);

// A length in tenths of a millimetre in hundredths of an inch; for the shift
// settings 268, 269 and 324 kept within -19 .. 19.
INT CTL_ToInchHundredths(INT nTenthsMm, WORD wSettingId);
