// What the layer's user-action helpers do to list and combo boxes, as a
// person with the mouse would.
#pragma once

#include <windows.h>

namespace platform::user::controls {

// Opens the combo box's list, moves to entry `index` and closes the list,
// picking it (confirm) or cancelling. False for no combo box or a bad index.
bool ComboUserPick(HWND combo, int index, bool confirm);

// Clicks entry `index` of a list box (twice for a double click). False for
// no list box or a bad index.
bool ListBoxUserPick(HWND listBox, int index, bool doubleClick);

}  // namespace platform::user::controls
