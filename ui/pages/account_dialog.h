// The account dialog (window 47), opened from the device page of models
// that keep the account fields apart: the account fields of both modes,
// the popup choice, two linked free fields and three check boxes, with the
// states a user without change permission sees.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// The dialog's descriptor; its template is 3520.
extern const WndInfo ACCT_WindowInfo;
constexpr INT ACCT_TEMPLATE = 3520;

// The dialog's control-less item: on PSN_SETACTIVE, without change
// permission and in mode 0, every field and button of the dialog disabled;
// on PSN_SETACTIVE and the refresh, with capability bit 44, group 3528 and
// fields 3531 and 3532 hidden and settings 5179-5182 at state 6.
INT_PTR PG_AccountDialogStates(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// Setting 5165 only: value 0 enables the kind, name, code, text and first
// free field and disables the three check boxes; any other value the
// reverse (and the second free field disabled too).
BOOL PG_PopupUserStates(HWND hWindow, ControlContext* pContext, WORD wSettingId);
// Field 3531 empty (read up to 25 characters): the second field's setting
// (5181 for 5179, 5182 for 5180) emptied and field 3532 disabled; else 3532
// enabled, unless 3531 itself is disabled.
BOOL PG_LinkSecondField(ControlContext* pContext, WORD wSettingId);
