// The nested page 29 (image shift, template 2770), a panel of window 2: the
// binding position with its two icons, and the shift of the front and back
// sides shown only while setting 459 is 1.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

extern const WndInfo PG_Window29Info;

// The icon controls of setting 382.
enum : INT { W29_ICON_FIRST = 1645, W29_ICON_SECOND = 1646 };
// The controls shown only while setting 459 is 1.
constexpr INT W29_SHIFT_CONTROLS[] = {2781, 2782, 2785, 2784, 2771, 2772};

// The page procedure: the nested pages' lookup and dispatch for window 29.
INT_PTR CALLBACK PG_Window29Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// The window's item without a control: at PSN_SETACTIVE, and at 2524 when the
// refresh names setting 459, shows and enables the shift controls while 459
// (one byte) is 1, else disables and hides them; an unreadable 459 changes
// nothing. Answers 0 without passing the message on.
INT_PTR PG_ShowWhenSetting459Is1(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
// Controls 1645 and 1646: the icon item behaviour with PG_Setting382IconId.
INT_PTR PG_HandleSetting382Icon(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// The icon of control 1645 or 1646 by setting 382 (its value's position among
// the keys 0-4, searching only as many keys as 382's cached list has entries
// when that is fewer) and setting 437 (1645 takes the second icon for 2 and
// 3, 1646 for 1 and 3): 0 with *pnIconId set; 1 for no icon (a value not
// found, a setting that cannot be read, another control).
INT PG_Setting382IconId(ControlContext* pContext, WORD wSettingId, INT nControlId, INT* pnIconId);
