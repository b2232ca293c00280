// The life of a page or dialog: initialisation with the opening warnings,
// activation, deactivation, apply with the final derivations of the device
// mode, reset, item captions and the read-only look of a sheet without
// permission, context help, and the sheet's tooltip windows.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/message_dispatch.h"

// ---- slot handlers ---------------------------------------------------------------

INT_PTR PG_OnPageInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall);
INT_PTR PG_OnNestedPageInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                                  PgCallRecord* pCall);
// Initialisation, then the activation path at once.
INT_PTR PG_OnDialogInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                        PgCallRecord* pCall);
// 0 (1 for a message other than PSN_SETACTIVE).
INT_PTR PG_OnSetActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                       PgCallRecord* pCall);
// DWLP_MSGRESULT and the answer: 1 keeps the page.
INT_PTR PG_OnKillActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                        PgCallRecord* pCall);
// DWLP_MSGRESULT and the answer: 1 refuses the apply; a refused apply runs
// the activation path again so that the page is bound and the next apply
// does the sheet-wide work again.
INT_PTR PG_OnApply(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, PgCallRecord* pCall);
// 1.
INT_PTR PG_OnReset(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, PgCallRecord* pCall);
// PSN_HELP, WM_HELP, WM_CONTEXTMENU: PG_ShowContextHelp; 1.
INT_PTR PG_OnHelp(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow, PgCallRecord* pCall);
// Closes WinHelp for a ".hlp" help file; 0.
INT_PTR PG_OnDestroy(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                     PgCallRecord* pCall);

// ---- paths -------------------------------------------------------------------------

// The WM_INITDIALOG work of all three types over the window's SheetData:
// title by feature, context, opening messages, tooltip window, binding and
// the items' WM_INITDIALOG; the items' verdict (0 without items or when the
// binding fails).
INT_PTR PG_InitWindowItems(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, SheetData* pData,
                           PgCallRecord* pCall, INT nWindow);
// The PSN_SETACTIVE work; fAfterRefusal keeps the unit system (a refused
// deactivation or apply). Always 0.
INT_PTR PG_ActivateWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItems, INT cItems, BOOL fAfterRefusal);
// The PSN_KILLACTIVE work: the items' verdict; 1 runs the activation path
// again.
INT_PTR PG_DeactivateWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItems, INT cItems);
// The PSN_APPLY work (and a dialog's OK): the sheet-wide work once, the
// items, the release of the bindings; the items' verdict.
INT_PTR PG_ApplyWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                       const CtrlInfo* pItems, INT cItems, SHORT nType);
// The PSN_RESET work (and a dialog's Cancel).
INT_PTR PG_ResetWindow(ControlContext* pContext, HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam,
                       const CtrlInfo* pItems, INT cItems, SHORT nType);
// Collects the sheet's change messages once (the first window of a sheet)
// and posts 2528 to the window when there is one to show.
BOOL PG_CollectOpeningMessages(HWND hWindow, SheetData* pData);

// ---- final derivations -------------------------------------------------------------

// Set when a printer query stored paper data beside the settings.
constexpr WORD PG_QUERIED_PAPER_DATA = 1339;

// The device-mode fields that follow the settings, before they are stored.
// All derivations run; FALSE when any failed.
BOOL PG_FinishSheetSettings(HWND hWindow, SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings);
// Setting 1339 cleared and the current attached block replaced by a copy of
// the initial one (dropped when the initial set has none). TRUE; FALSE only
// when the write or the copy fails.
BOOL PG_CheckQueriedPaperData(HWND hWindow, SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings,
                              SettingsSet* pCurrent, const SettingsSet* pInitial);

// ---- labels and the read-only look --------------------------------------------------

// Captions and visibility of the items' labels; nMode 0 at activation, 1 at
// refresh (only the items of the changed settings in the context's buffer).
BOOL PG_UpdateItemLabels(ControlContext* pContext, const CtrlInfo* pItems, INT cItems, INT nMode);
// Shows, hides, enables or disables one label by the item's flags, the
// permission and the state code.
BOOL PG_ShowItemLabel(HWND hLabel, const CtrlInfo* pItem, DWORD dwPermission, WORD wState);
// Disables the controls of a window without permission: items without flags
// (hidden for state 6), items with flag 0x1 enabled, the read-only list.
INT_PTR PG_ShowReadOnlyState(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                             PgCallRecord* pCall);

// The name with an "&" before the first letter (any case) that follows the
// marker's first character in the template; TRUE when placed. Otherwise the
// name is copied unchanged (cut to the capacity) and FALSE answered.
BOOL CTL_InsertMnemonic(LPWSTR pszOut, INT cchOut, LPCWSTR pszName, LPCWSTR pszTemplate, LPCWSTR pszMarker);
// The name with its mnemonic from the prefix string, the extra text, the
// prefix itself when no mnemonic could be placed, and the suffix string
// (ids PG_NONE: none). FALSE for a null module, output or name.
BOOL CTL_ComposeLabelText(HMODULE hResource, LPWSTR pszOut, INT cchOut, LPCWSTR pszName, INT nPrefixId,
                          INT nSuffixId, LPCWSTR pszExtra);

// ---- context help ----------------------------------------------------------------

// Help for PSN_HELP (the window's topic) and WM_HELP (the pair of the
// control) from the sheet's ".chm" or ".hlp" file; nothing for window -4, no
// file, another extension or WM_CONTEXTMENU. Always 1.
INT_PTR PG_ShowContextHelp(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow);
// Tests only: forgets the bound HTML Help function and releases its library,
// as the process's other kept answers are forgotten between tests.
void PG_ResetHtmlHelpBinding();

// ---- windows of the sheet ----------------------------------------------------------

// A "tooltips_class32" window of the owner made in the module's manifest
// context; a non-zero width is its maximum tip width. Null on failure.
HWND CTL_CreateTooltipWindow(HWND hOwner, INT nMaxWidth);
// The height of an owner-drawn list entry: 15 pixels at 96 DPI.
INT CTL_MeasureListEntry(HWND hWindow, INT nControlId);
