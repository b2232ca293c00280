// Rebuilding a setting's cached choice list from the current settings, for
// pages whose lists depend on other settings (a paper list after the user
// size changed, a font list after a font was added).
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// Builds the setting's list again for window hWindow and sizes the setting's
// per-choice state records to its entries. The window's references stay as
// they were; a setting not cached yet gets its list with one reference. 0
// when the window's slot, the resource module, the model or the setting's
// state record is missing or the list cannot be built (the old list then
// stays cached with its references), else 1.
BOOL CTL_ReloadChoiceList(HWND hWindow, INT nSlot, WORD wSettingId);

// Rebuilds the setting's cached list with as many references as it had. 0
// when the resource module or model is missing or the rebuild fails (the
// old list stays cached with its references); 1 also when nothing is cached.
BOOL CTL_RequireChoiceLists(ControlContext* pContext, WORD wSettingId);
