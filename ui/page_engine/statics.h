// Static texts, choice descriptions and the conflict-state item: controls
// that show a setting (its choice's text, a string, the description part of
// a choice's text, or only its state) and change nothing.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// The kind data of a choice description (kind 11).
struct ChoiceDescriptionSpec {
  INT nControlId;  // the item whose setting it describes; PG_NONE for its own
};

// Kind 10 (kind data StaticSpec, item_state.h): on PSN_SETACTIVE and 2524
// mode 1 shows the current choice's text, mode 2 a string of the resource
// file (at most 255 characters; an id of 0 or less shows nothing), mode 3
// nothing; each then applies the state.
INT_PTR CTL_HandleStatic(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData);

// Kind 11: on PSN_SETACTIVE and 2524 shows the description of the choice.
INT_PTR CTL_HandleChoiceDescription(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData);
// Follows the described control's setting when its record names one, then
// shows the text behind the last carriage return of the current choice (of
// entry 0 for a free-value list, kind 6), empty without one, and applies
// the state. FALSE when the followed setting is not among the item's.
BOOL CTL_ShowChoiceDescription(ControlContext* pContext, const CtrlInfo* pItem, const ChoiceDescriptionSpec* pSpec);

// Kind 15: on PSN_SETACTIVE and 2524 checks the bound setting's value and
// shows the control by the check's code; without the sheet's permission
// every code but 0 and 6 disables it.
INT_PTR CTL_HandleConflictState(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
