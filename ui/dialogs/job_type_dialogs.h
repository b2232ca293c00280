// The dialogs behind the main page's job-type button: secure print (window
// 22, template 533), sample print (42, 3340), delayed print (43, 3377) and
// stored print (44, 3400). Each shows its job type's description, limits its
// texts by model, refuses OK while a required entry is missing and sets the
// job type back to normal when it is cancelled that way.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/edit_records.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

// Templates of the four dialogs.
enum : INT {
  JOBD_SECURE_TEMPLATE = 533,
  JOBD_SAMPLE_TEMPLATE = 3340,
  JOBD_DELAYED_TEMPLATE = 3377,
  JOBD_STORED_TEMPLATE = 3400,
};

// Controls of the templates.
enum : INT {
  JOBD_USER_ID_EDIT = 1549,
  JOBD_PASSWORD_EDIT = 1550,
  JOBD_DOC_NAME_EDIT = 1552,
  JOBD_DOC_NAME_COMBO = 1553,
  JOBD_DESCRIPTION = 1555,
  JOBD_BOX_NUMBER_EDIT = 1557,
  JOBD_BOX_PASSWORD_EDIT = 1558,
  JOBD_RESET_BUTTON = 1090,
  JOBD_OK_BUTTON = 1092,
  JOBD_HOUR_EDIT = 3371,
  JOBD_HOUR_UPDOWN = 3372,
  JOBD_MINUTE_EDIT = 3374,
  JOBD_MINUTE_UPDOWN = 3375,
};

// Settings the dialogs show and check.
enum : WORD {
  JOBD_SET_JOB_TYPE = 334,
  JOBD_SET_DOC_NAME_KIND = 335,
  JOBD_SET_BOX_NUMBER = 435,
  JOBD_SET_BOX_PASSWORD = 436,
  JOBD_SET_HOUR = 451,
  JOBD_SET_MINUTE = 452,
  JOBD_SET_DOC_NAME = 1831,
  JOBD_SET_BOX_PASSWORD_ALT = 1858,
  JOBD_SET_USER_ID = 5129,
  JOBD_SET_PASSWORD = 5130,
  JOBD_SET_PASSWORD_ALT = 5159,
};

// Model features: long user identifiers and document names; long, scrambled
// passwords kept in the other password settings; no required-entry checks.
constexpr DWORD JOBD_FEATURE_LONG_NAMES = 0x2;
constexpr DWORD JOBD_FEATURE_LONG_PASSWORDS = 0x40000000;
constexpr DWORD JOBD_FEATURE_NO_REQUIRED_CHECKS = 0xFFFF002E;  // bit 46

// The box number without a maximum of the model's own.
constexpr INT JOBD_DEFAULT_BOX_MAXIMUM = 500;

// The fields whose EditSpec follows the model.
enum JobTextField : INT {
  JOBD_FIELD_USER_ID = 0,
  JOBD_FIELD_DOC_NAME = 1,
  JOBD_FIELD_PASSWORD = 2,
  JOBD_FIELD_BOX_PASSWORD = 3,
};
// The EditSpec of a field: the long one when bLong, else the short one.
const EditSpec* PG_JobTextSpec(JobTextField eField, BOOL bLong);

// The descriptors of the four windows.
extern const WndInfo JOBD_Window22Info;
extern const WndInfo JOBD_Window42Info;
extern const WndInfo JOBD_Window43Info;
extern const WndInfo JOBD_Window44Info;

// The dialog procedures: the dialog handlers' lookup and dispatch, with
// PG_InitJobTypeDialog for WM_INITDIALOG.
INT_PTR CALLBACK PG_Window22Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PG_Window42Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PG_Window43Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PG_Window44Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// WM_INITDIALOG: the dialog's own initialisation (its answer), then the job
// type's description (its choice text behind the last carriage return) in
// control 1555; nothing is set when a step fails.
INT_PTR PG_InitJobTypeDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                             PgCallRecord* pCall);

// Item handlers; each runs the rest of its chain with the EditSpec it chose.
// 1549: the user identifier's EditSpec and length; on OK (2526, models without
// bit 46) an empty identifier, or an empty password the model requires,
// warns and keeps the dialog (1); on Cancel the same sets the job type back;
// after the refresh an empty identifier empties the password.
INT_PTR PG_HandleUserIdEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// 1550 and 1558: the password setting of the model (5159 or 5130, 1858 or
// 436) bound at PSN_SETACTIVE and 2524, with its EditSpec's length.
INT_PTR PG_HandleJobPasswordEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR PG_HandleBoxPasswordEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
// 1552: the long EditSpec for job type 3 or with feature mask 2 (or without a
// sheet state); no EditSpec when the job type cannot be read.
INT_PTR PG_HandleDocumentNameEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// 1557: the box number checked on leaving the box and on OK (refused: 1);
// on Cancel an empty box sets the job type back (models without bit 46). On
// a model with bit 46 an accepted number makes this sheet's box number
// accept an empty text from then on.
INT_PTR PG_HandleBoxNumberEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// 3371 and 3374: the numeric edit, then the leading zero; focusing a field
// selects both characters.
INT_PTR PG_HandleTimeEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
// 3372 and 3375: a thumb position at an end the value already sits at wraps
// to the other end, then the up-down behaviour and the leading zero.
INT_PTR PG_HandleTimeSpin(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
// 1090 of windows 22 and 42: the restore-defaults button of a user without
// change permission resets only the job's user and password settings.
INT_PTR PG_HandleJobResetButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// 1092 of window 44: a stored job without a document name shows 4723 (once
// while it is up), puts the committed name back and keeps the dialog (1);
// else the OK action.
INT_PTR PG_HandleStoredJobOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);

// 1 when the box number is valid (empty, or 1 .. the model's maximum), 0
// when refused (string 446 was shown unless the box's message was up, the
// committed value is shown again and the box has the focus).
INT PG_CheckBoxNumber(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec);
// Shows 711 naming the job type's normal value and sets the job type to 0
// unless the configuration file enforces it. 1; 0 when the job type could not
// be written or the message could not be made (nothing shown, nothing
// written).
INT PG_WarnAndResetJobType(ControlContext* pContext);
// Shows 701 naming the current job type with 706 (the setting's title, 306).
// 1.
INT PG_WarnMissingJobTypeSetting(ControlContext* pContext, WORD wSettingId);
// Empties the model's password setting (5159 or 5130). 1 when emptied.
INT PG_ClearJobPassword(ControlContext* pContext);
// The hour and the minute below 10 shown as "0%d". 1; 0 when a setting
// cannot be read.
INT PG_ShowTimeWithZero(ControlContext* pContext);
// 1 when the control's text (read up to 24 characters) is empty.
INT PG_IsDialogTextEmpty(ControlContext* pContext, INT nControlId);
// A new copy of the text (GlobalFree) cut at its last carriage return; the
// whole text without one. 1 made, 0 for no text or no memory.
INT PG_CopyTextBeforeCr(LPCWSTR pszText, LPWSTR* ppszCopy);
