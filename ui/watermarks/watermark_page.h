// The watermark page (window 17): the list of the user's watermarks, the
// buttons that open the editors and the header-and-footer dialog, delete,
// the form-overlay controls and the preview; its font choices live from
// activation to the moment it is left.
#pragma once

#include <windows.h>

#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

// Controls of template 538.
enum : INT {
  STAMP_LIST = 1361,
  STAMP_LIST_LABEL = 1363,
  STAMP_NEW_BITMAP = 1357,
  STAMP_EDIT_BITMAP = 1356,
  STAMP_NEW_TEXT = 1358,
  STAMP_EDIT_TEXT = 1359,
  STAMP_DELETE = 1360,
  STAMP_FIRST_PAGE_ONLY = 1362,
  STAMP_FORM_LABEL = 1364,
  STAMP_FORM_MODE_FIRST = 1365,  // 1365-1367
  STAMP_FORM_FOLDER_LABEL = 1538,
  STAMP_FORM_FOLDER = 1539,
  STAMP_FORM_BROWSE = 1540,
  STAMP_FORM_FILE_NAME = 1542,
  STAMP_FORM_SEND = 1543,
  STAMP_FORM_NOTE = 1375,
  STAMP_ANNOTATION = 1091,
};

// Settings of the form overlay.
enum : WORD {
  STAMP_SET_FORM_JOB = 336,
  STAMP_SET_FORM_NAME = 338,
  STAMP_SET_FORM_MODE = 339,
  STAMP_SET_FORM_FOLDER = 1829,
};
// The model's form-overlay capability (first capability word).
constexpr DWORD STAMP_FORM_CAPABILITY = 0x200;
// Setting 305 and the second font's face share the face-name list.
constexpr WORD STAMP_SET_SECOND_FACE = 358;
// Characters of the form folder's text and of its last component.
constexpr INT STAMP_FORM_FOLDER_CHARS = 260;
constexpr INT STAMP_FORM_NAME_MAX = 8;

extern const WndInfo STAMP_PageInfo;
constexpr INT STAMP_CALLBACK_COUNT = 5;
extern const WindowCallback STAMP_PageCallbacks[STAMP_CALLBACK_COUNT];

// Whether a form folder text passes: its last component (after the last
// backslash, or the whole text) has at most 8 characters, and at least one
// when there is a backslash. An empty text passes.
BOOL STAMP_IsFormFolderAcceptable(LPCWSTR pszFolder);

// The page's callbacks around the engine's: initialisation then the store
// reconciliation; font choices before activation; freed when the page is
// left (kill-active or apply answering 0) and after reset.
INT_PTR STAMP_OnPageInit(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall);
INT_PTR STAMP_OnPageSetActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                              PgCallRecord* pCall);
INT_PTR STAMP_OnPageKillActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                               PgCallRecord* pCall);
INT_PTR STAMP_OnPageApply(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall);
INT_PTR STAMP_OnPageReset(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                          PgCallRecord* pCall);

// The font table (installed families not beginning with "@") in the sheet
// state and the face-name choice lists of 305 and 358. FALSE (nothing kept)
// when a step fails.
BOOL STAMP_LoadFontChoices(HWND hWindow);
// Releases the two choice lists and their setting records and frees the table.
void STAMP_FreeFontChoices(HWND hWindow);

// Item handlers.
INT_PTR STAMP_OnStampList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR STAMP_OnTextDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR STAMP_OnBitmapDialogButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR STAMP_OnDeleteButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR STAMP_OnAnnotationButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR STAMP_OnFormControl(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR STAMP_OnRegisterFormButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);

// The list of 298 built again on window 17, and 297 and 298 reported changed.
BOOL STAMP_ReloadStampList(ControlContext* pContext);
// Hides a form control and its setting without the form capability. TRUE
// when the model has it (nothing done).
BOOL STAMP_ApplyFormFeature(ControlContext* pContext, const CtrlInfo* pItem);
