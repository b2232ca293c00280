// The main page of the document sheet (window 1, templates 518, 3856 and
// 580): the window callbacks it shares with the second document page, the
// job-type button, the button whose target follows the main page's item set,
// the paper combo that opens the custom size dialog by itself, the combo
// whose choice texts follow every refresh, and the change mark that tells the
// favourites list the settings were touched.
#pragma once

#include <windows.h>

#include "page_engine/button_actions.h"
#include "page_engine/control_context.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

// Controls of the main page's templates.
enum : INT {
  MAINP_VARIANT_BUTTON = 1004,       // opens window 21, 37 or 48 by item set
  MAINP_PAPER_COMBO = 1006,          // setting 8
  MAINP_CUSTOM_SIZE_BUTTON = 1816,   // opens window 55
  MAINP_OPTIONS_PICTURE = 1187,
  MAINP_JOB_TYPE_BUTTON = 3833,
};

// Settings and values the main page reads.
enum : WORD {
  MAINP_SET_PAPER = 8,
  MAINP_SET_JOB_TYPE = 334,
  MAINP_SET_USER_ID = 5129,
  MAINP_SET_JOB_TYPE_BUTTON = 36896,
};
constexpr DWORD MAINP_CUSTOM_PAPER = 256;

// Model features the main page tests.
constexpr DWORD MAINP_FEATURE_CHANGE_MARK = 0xFFFF002E;  // bit 46: change mark and leave check
constexpr DWORD MAINP_FEATURE_JOB_TYPE_ON_REFRESH = 0x10000000;
constexpr DWORD MAINP_FEATURE_WEB_PAGE = 0xFFFF0032;  // bit 50: button 3831 opens the web page

// The window callbacks of the main page and of the second document page:
// WM_INITDIALOG adds the option-icon tooltips after the page's own
// initialisation, PSN_SETACTIVE places them before the page's activation.
INT_PTR PG_LayoutPageInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall);
INT_PTR PG_LayoutPageActivate(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                              PgCallRecord* pCall);
constexpr INT MAINP_CALLBACK_COUNT = 2;
extern const WindowCallback PG_MainPageCallbacks[MAINP_CALLBACK_COUNT];

// Sets the sheet's change mark on models with feature bit 46. 1.
INT FAV_NoteSettingChange(SheetState* pState);

// 1 when the user identifier is empty, the job type is 1 or 2 and the
// configuration file enforces the job type: the job-type dialog must be
// filled in. 0 otherwise (also when a setting cannot be read).
INT PG_IsJobTypeOptionFlagged(const ControlContext* pContext);

// The job-type button's kind data: the button action of each job type.
struct JobTypeButtonEntry {
  DWORD dwJobType;
  ButtonActionData action;
};
struct JobTypeButtonData {
  const JobTypeButtonEntry* pEntries;
  INT cEntries;
};
// Job-type button (3833): presses itself on entering the page while the
// job-type dialog must be filled in, and on a refresh naming the job type on
// models with feature 0x10000000; a click opens the current job type's
// dialog. On models with bit 46 leaving the page clears a set change mark,
// or else warns about what the job type lacks and keeps the page.
INT_PTR PG_HandleJobTypeButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);

// The variant button's kind data: one item record per main-page item set.
struct VariantButtonData {
  const CtrlInfo* pRecords;
  INT cRecords;
};
// Runs the rest of the chain with the record of the sheet's item set.
INT_PTR PG_VariantButtonHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);

// Posts 2533 to the page when the context's refresh names the paper and the
// paper is the custom size (control 1006 only).
void PG_CheckCustomPaperChoice(ControlContext* pContext, INT nControlId);
// Paper combo (1006): the custom size opens window 55 after the refresh.
INT_PTR PG_HandlePaperCombo(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);

// A combo whose choice states are recomputed on every refresh.
INT_PTR CTL_HandleComboWithTextRefresh(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                       const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_ChoiceTextRefreshHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData);

// The number of decimal digits of the value (its sign not counted).
INT PG_DecimalDigits(INT nValue);
// Sends PSM_CHANGED to the sheet when the control's text is a number other
// than the item's bound value.
void PG_MarkChangedWhenTyped(ControlContext* pContext, const CtrlInfo* pItem, INT nControlId);
// Copies field (1011): typing another number marks the sheet changed at
// once; on activation the field takes as many digits as the range maximum.
INT_PTR PG_CopiesEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);

// Buttons that note the change for favourites before their dialog opens.
INT_PTR PG_NoteChangeButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// Button 3831: the printer's web page on models with feature bit 50, else
// the status monitor, hidden at every activation and refresh while the
// sheet's printer is not linked to it.
INT_PTR PG_MonitorOrWebButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
