// The sheet records of the page engine: the SheetData a page or dialog
// window keeps as its DWLP_USER value with its settings sets and lists, the
// SheetState of the open property sheet it points at with the accessors of
// its fields, the sheet's unit mode, and the conversion between the values a
// control shows and the values stored.
#pragma once

#include <windows.h>

#include <cstddef>

#include "choice_list.h"
#include "constraints/page_services.h"
#include "model_db/model_db.h"

struct SheetState;
struct KeyedList;
struct WndSlotTable;
struct ChangeMessages;
struct OptionIconTips;
struct IconPanelTips;
struct FavoritesState;

// Settings of one state of a sheet: both blocks and the data stored behind
// the extension block. Valid when both settings pointers are set.
struct SettingsSet {
  LPVOID pSettings;         // SettingsBuffer, 5,456 bytes
  LPVOID pPrinterSettings;  // PrinterSettings, 5,312 bytes
  DWORD cbAttached;
  LPVOID pAttached;
};

// The binding records (key control id, subkey window) and the per-setting
// state records (key setting id) of a sheet or dialog.
struct BindingLists {
  KeyedList* pBindings;
  KeyedList* pStates;
};

// Control-data lists of a SheetData.
constexpr INT PG_CONTROL_LISTS = 3;

// One per sheet (shared by its pages) or per modal dialog; the window's
// DWLP_USER value.
struct SheetData {
  SheetState* pState;
  SettingsSet current;  // the working copy the items read and write
  SettingsSet initial;  // as the sheet or dialog opened
  SettingsSet applied;  // as of the last Apply; empty until then
  HWND hOwner;
  KeyedList* apControlLists[PG_CONTROL_LISTS];
  BindingLists* pBindingLists;
  // An Apply's sheet-wide work is kept open to undo until every page of the
  // sheet accepted it (the next activation): the applied set and the
  // confirmed flag it replaced, whether its commit made the applied set, and
  // whether the sheet has told compstui a result at all.
  SettingsSet appliedBeforeApply;
  DWORD dwApplyOpen;
  DWORD dwConfirmedBeforeApply;
  DWORD dwAppliedMadeByApply;
  DWORD dwResultTold;
};

// A captured background of one picture control, kept in the sheet's layer
// cache.
struct CachedLayer {
  INT nControlId;
  HDC hMemoryDc;
  HBITMAP hBitmap;
  DWORD dwPendingErase;
  DWORD dwErased;
  CachedLayer* pNext;
};

// Sheet kinds.
enum : SHORT {
  PG_SHEET_USER_DEFAULT = 0x11,
  PG_SHEET_DOCUMENT = 0x21,
  PG_SHEET_DEVICE = 0x12,
  PG_SHEET_DOCUMENT_BIT = 0x1,
  PG_SHEET_DEVICE_BIT = 0x2,
};

constexpr INT PG_HELP_PATH_CHARS = 260;
constexpr INT PG_TOOLTIP_TEXT_CHARS = 128;
constexpr INT PG_HANDLER_WORK_BYTES = 156;

// One per open property sheet, zero-filled.
struct SheetState {
  LPWSTR pszPrinterName;
  HANDLE hPrinter;
  DWORD dwCreationFlag;
  ModelContext* pModelContext;
  DWORD dwConfirmed;  // 1 once PSN_APPLY stored the settings
  LPVOID pfnSheetCallback;
  HANDLE hSheetCallback;
  LPVOID phPages;
  DWORD dwPermission;  // 1 when the user may change settings
  // The sheet's screen fonts, kept by the watermark font code.
  WORD cSheetFonts;
  LOGFONTW* pSheetFonts;
  // Work fields of the page handlers, the illustrations and the dialogs of
  // favourites, watermarks and custom paper; each keeps pointers to its own
  // records here.
  // The two preview fonts of the font pages (upright, italic): made by
  // CTL_SetPreviewFonts, deleted by the window that asked for them.
  HFONT ahPreviewFonts[2];
  BYTE abHandlerWork[PG_HANDLER_WORK_BYTES - 2 * sizeof(HFONT)];
  ChangeMessages* pChangeMessages;
  DWORD dwBusy;
  LPWSTR pszPortName;
  SHORT nSheetKind;
  DWORD adwCapabilities[2];
  LPWSTR pszRegistryBase;
  SHORT nUnitSystem;     // 0 millimetres, 1 inches
  SHORT nMeasureSystem;  // of the user's locale: 0 metric, 1 U.S.
  DWORD dwChangeMark;
  WCHAR szHelpFile[PG_HELP_PATH_CHARS];
  DWORD dwApplyDone;
  DWORD dwPending;
  WndSlotTable* pSlotTable;
  FavoritesState* pFavorites;
  INT nActiveWindow;
  CachedLayer* pLayerCache;
  OptionIconTips* pOptionIconTips;
  SHORT nPageScratch;
  SHORT nDialogItemId;
  LPWSTR* ppszPageTitles;  // null-terminated
  HWND hPageTooltip;
  HWND hDialogTooltip;
  WCHAR szTooltipText[PG_TOOLTIP_TEXT_CHARS];
  IconPanelTips* pIconPanel;
  LPVOID pCachedBlock;
  INT nUserInfoState;
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(SettingsSet) == 32);
static_assert(sizeof(SheetData) == 192);
static_assert(offsetof(SheetData, current) == 8);
static_assert(offsetof(SheetData, hOwner) == 104);
static_assert(offsetof(SheetData, apControlLists) == 112);
static_assert(offsetof(SheetData, appliedBeforeApply) == 144);
static_assert(offsetof(SheetData, dwResultTold) == 188);
static_assert(sizeof(CachedLayer) == 40);
static_assert(sizeof(SheetState) == 1176);
static_assert(offsetof(SheetState, pModelContext) == 24);
static_assert(offsetof(SheetState, pSheetFonts) == 72);
static_assert(offsetof(SheetState, ahPreviewFonts) == 80);
static_assert(offsetof(SheetState, abHandlerWork) == 96);
static_assert(offsetof(SheetState, pChangeMessages) == 240);
static_assert(offsetof(SheetState, szHelpFile) == 296);
static_assert(offsetof(SheetState, szTooltipText) == 896);
static_assert(offsetof(SheetState, nUserInfoState) == 1168);
#endif

// The window's SheetData (its DWLP_USER value), null when none.
SheetData* PG_GetDialogUserData(HWND hWnd);

// The window's SheetState, null when the window has no SheetData or the
// SheetData no state.
SheetState* PG_GetSheetState(HWND hWnd);

// ---- settings sets and SheetData ------------------------------------------------

// Clears the set and allocates a settings buffer and a zero-filled printer
// settings record; FALSE (nothing kept) when either fails.
BOOL PG_AllocSettingsSet(SettingsSet* pSet);
// Frees both blocks and the attached block and clears the set.
void PG_FreeSettingsSet(SettingsSet* pSet);
// Both settings pointers set.
BOOL PG_IsSettingsSetValid(const SettingsSet* pSet);
// Copies both blocks into a valid destination and replaces its attached
// block by a copy of the source's, length included. FALSE for an invalid set
// or no memory (the destination's attached block is then gone).
BOOL PG_CopySettingsSet(SettingsSet* pDestination, const SettingsSet* pSource);

// A new SheetData whose current and initial sets are copies of pCurrent and
// whose applied set is a copy of pApplied when that is valid, with its five
// lists empty. Null on a missing state, an invalid set or no memory, with
// everything made freed.
SheetData* PG_CreateSheetData(HWND hOwner, SheetState* pState, const SettingsSet* pCurrent,
                              const SettingsSet* pApplied);
// Frees the three sets, the lists with whatever records they still hold, and
// the record; clears *ppData. 1, also for a null record.
BOOL PG_FreeSheetData(SheetData** ppData);
void PG_FreeSheetSettings(SheetData* pData);
// The applied set (when valid and wFlag is 0), else the initial set, into
// the current set; nothing when the current set is invalid.
void PG_RevertSheetSettings(SheetData* pData, WORD wFlag);
// Makes the applied set valid and copies the current set into it; 0 on
// failure.
BOOL PG_CommitSheetSettings(SheetData* pData);
// An Apply's sheet-wide work starts: what it may replace is kept (the
// confirmed flag now; the applied set by PG_CommitSheetSettings) until
// PG_CloseSheetApply or PG_UndoSheetApply. 0 without a record.
BOOL PG_OpenSheetApply(SheetData* pData);
// Every page accepted the Apply: what was kept for an undo is dropped.
void PG_CloseSheetApply(SheetData* pData);
// A page refused the Apply after the sheet-wide work: the applied set and
// the confirmed flag go back to what they were before it. TRUE when an
// Apply was open.
BOOL PG_UndoSheetApply(SheetData* pData);
// Whether two sets hold the same settings (both blocks and the attached
// data); FALSE when either is invalid.
BOOL PG_SameSettingsSet(const SettingsSet* pFirst, const SettingsSet* pSecond);

// Both blocks of the window's current (or initial) set; FALSE without a
// SheetData or an output.
BOOL PG_GetWindowSettings(HWND hWnd, LPVOID* ppSettings, LPVOID* ppPrinterSettings);
BOOL PG_GetWindowBaseSettings(HWND hWnd, LPVOID* ppSettings, LPVOID* ppPrinterSettings);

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

// The conversions between the values a control shows and the values stored
// (CTL_ScaleItemValue, CTL_ScaleItemNumber, CTL_ToInchHundredths) are
// declared with what conflict handling needs of the pages
// (constraints/page_services.h).

// ---- SheetState fields ------------------------------------------------------------
// Every accessor answers 0, null or -1 for a missing window, state or output
// and changes nothing.

ModelContext* PG_GetSheetModel(HWND hWnd);
LPCWSTR PG_GetSheetHelpFile(HWND hWnd);
// The driver's help file path into the state; 0 when the driver has none or
// its path does not fit (260 characters or more: no help rather than a cut
// path that names another file).
BOOL PG_LoadSheetHelpFile(HWND hWnd, SheetState* pState);
// The printer's port name, read once: 0 after loading it, 1 when it was
// there already, -1 when it cannot be read.
INT PG_LoadPortName(SheetState* pState);
void PG_FreePortName(SheetState* pState);
// The sheet's printer opened again by its name with all access, for the
// dialogs that write the printer's own data; null when it will not open.
HANDLE PG_OpenPrinterWithAllAccess(HANDLE hPrinter);
BOOL PG_GetModelFeatures(const SheetState* pState, DWORD* pdwWords);
BOOL PG_ResetUnitSystem(SheetState* pState);
BOOL PG_SetUnitSystem(SheetState* pState, SHORT nUnits);
BOOL PG_GetChangeMark(const SheetState* pState, DWORD* pdwMark);
BOOL PG_SetChangeMark(SheetState* pState, DWORD dwMark);
BOOL PG_ClearPendingFlag(SheetState* pState);
BOOL PG_GetPendingFlag(const SheetState* pState, DWORD* pdwPending);
BOOL PG_SetPendingFlag(SheetState* pState);
BOOL PG_GetActiveWindowIndex(const SheetState* pState, INT* pnWindow);
BOOL PG_SetActiveWindowIndex(SheetState* pState, INT nWindow);
BOOL PG_GetPageScratchValue(const SheetState* pState, SHORT* pnValue);
BOOL PG_SetPageScratchValue(SheetState* pState, SHORT nValue);
BOOL PG_GetDialogItemId(const SheetState* pState, SHORT* pnItemId);
BOOL PG_SetDialogItemId(SheetState* pState, SHORT nItemId);
// A zero-filled page-title array of cbBytes; freed with every text it holds.
BOOL PG_AllocPageTitles(SheetState* pState, SIZE_T cbBytes);
void PG_FreePageTitles(SheetState* pState);
void PG_FreeCachedBlock(SheetState* pState);
// The user-information object's probe answer, kept in the state.
BOOL PG_ProbeUserInfoObject(SheetState* pState, ModelContext* pModel);
BOOL PG_GetUserInfoObjectState(const SheetState* pState, INT* pnState);

// Tooltip windows: type 1 the pages', any other the dialogs'.
HWND CTL_GetSheetTooltip(const SheetState* pState, INT nType);
BOOL CTL_SetSheetTooltip(SheetState* pState, INT nType, HWND hTooltip);
LPCWSTR CTL_GetTooltipText(const SheetState* pState);
// Copies the text only when its ANSI form is shorter than 128 bytes.
BOOL CTL_SetTooltipText(SheetState* pState, LPCWSTR pszText);
OptionIconTips* CTL_GetOptionIconTips(const SheetState* pState);
BOOL CTL_SetOptionIconTips(SheetState* pState, OptionIconTips* pTips);
IconPanelTips* CTL_GetIconPanel(const SheetState* pState);
BOOL CTL_SetIconPanel(SheetState* pState, IconPanelTips* pPanel);

BOOL FAV_SetState(SheetState* pState, FavoritesState* pFavorites);
FavoritesState* FAV_GetState(const SheetState* pState);
FavoritesState* FAV_GetWindowState(HWND hWnd);

// The layer cache of the illustrations, keyed by a picture control's id in
// the sheet of its parent window.
BOOL ILL_AddCachedLayer(HWND hControl, HDC hMemoryDc, HBITMAP hBitmap, DWORD dwPendingErase, DWORD dwErased);
CachedLayer* ILL_FindCachedLayer(HWND hControl);
// Unlinks the control's node, deleting its DC and bitmap.
BOOL ILL_RemoveCachedLayer(SheetState* pState, INT nControlId);
// Frees a chain from its end, deleting each node's DC and bitmap.
void ILL_FreeLayerChain(CachedLayer* pNode);
