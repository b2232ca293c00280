// Item handlers several feature pages share: the millimetre/inch radio pair,
// the restore-defaults button of a sheet without change permission, a control
// pair shown by another item's binding, and the handler of control-less
// placeholder items.
#pragma once

#include <windows.h>

#include <cstddef>

#include "page_engine/control_context.h"

// The kind data of the unit radio pair is the pair's RadioGroupSpec
// (check_radio.h): its first button stands for millimetres, its last for
// inches.

// After the chain: PSN_SETACTIVE and the refresh check the inch button when
// the sheet shows inches, else the millimetre button; a click sets the unit
// system (1 for the inch button, else 0) and asks for a refresh of the window.
INT_PTR PG_UnitRadioHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);

// A restore-defaults button whose window, without change permission, may
// reset only the settings of pwSettings (zero-terminated). Only WM_COMMAND
// is its own: without permission the button takes the focus and each listed
// setting is reset; all reset answers 0 with a refresh asked, a failure 1.
// With permission, and for every other message, the chain runs (the window's
// whole restore-defaults action).
INT_PTR PG_RestrictedResetButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData, const WORD* pwSettings);

// A control pair shown only while another item (the trigger) is bound to a
// setting, and with fCheckValue also holds a value.
struct TriggerSpec {
  INT nTriggerControlId;
  WORD wSettingId;
  INT fCheckValue;
  INT nValue;
  INT nSecondControlId;  // the pair's label; PG_NONE for none
};
static_assert(sizeof(TriggerSpec) == 20);
static_assert(offsetof(TriggerSpec, wSettingId) == 4);
static_assert(offsetof(TriggerSpec, fCheckValue) == 8);
static_assert(offsetof(TriggerSpec, nSecondControlId) == 16);

// Enables and shows the item's control and the record's second control when
// the trigger matches, else disables and hides both. FALSE when a control or
// the trigger item is missing.
BOOL CTL_ShowByTrigger(ControlContext* pContext, HWND hWindow, const CtrlInfo* pItem,
                       const TriggerSpec* pSpec);

// The handler of control-less placeholder items: answers 0 to every message
// and runs no further handler.
INT_PTR DOCEV_QueryModelHook(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
