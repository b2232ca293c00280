// Check boxes and radio-button groups: a two-entry choice list shown as a
// tick, and a choice list shown as one button per choice, each button
// disabled when its own choice conflicts.
#pragma once

#include <windows.h>

#include <cstddef>

#include "page_engine/control_context.h"

// The kind data of every button of a radio group (kind 5): one control id
// per choice, in choice order.
struct RadioGroupSpec {
  INT cButtons;
  const INT* pnControlIds;
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(RadioGroupSpec) == 16);
static_assert(offsetof(RadioGroupSpec, pnControlIds) == 8);
#endif

// Kind 7: PSN_SETACTIVE and 2524 show the tick; BN_CLICKED writes entry 0
// (ticked) or entry 1; other notifications of the box answer 1.
INT_PTR CTL_HandleCheckBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
// Ticks the box exactly when the current choice is entry 0 (a value that is
// neither entry shows unticked and stays as it is), then applies the state.
BOOL CTL_ShowCheckBox(ControlContext* pContext, const CtrlInfo* pItem);
// Writes the entry the tick names: 1 written (the context's output is set),
// 2 refused (the tick shown again), 3 unchanged, -1 failure.
INT CTL_OnCheckBoxClick(ControlContext* pContext, const CtrlInfo* pItem);

// Kind 5: PSN_SETACTIVE and 2524 show the item's own button; a command
// while the button is checked writes its choice.
INT_PTR CTL_HandleRadioGroup(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// Shows the item's own button (fAll FALSE) or every button of the group:
// checked exactly for the current choice, and in the higher-priority state
// of the setting's code and its own choice's conflict code.
BOOL CTL_ShowRadioGroup(ControlContext* pContext, const CtrlInfo* pItem, const RadioGroupSpec* pSpec, BOOL fAll);
// Writes the choice of the item's button when it is checked; a refused
// change shows every button again. Answers as CTL_OnCheckBoxClick; 0 when
// the button is not checked.
INT CTL_OnRadioClick(ControlContext* pContext, const CtrlInfo* pItem, const RadioGroupSpec* pSpec);
