// Setting identifiers of older settings layouts and their current ones, the
// five settings of each input tray, and the limit that keeps the resolution of
// very long papers within 28,000 dots.
#pragma once

#include <windows.h>

#include "old_item_map.h"

constexpr int ITEM_TRAY_SETTINGS = 5;
// The five settings of the tray with a bin code; FALSE for an unknown bin.
BOOL ITEM_GetTrayItemIds(WORD wBin, WORD* pwIds);
// The fourth and fifth settings of the tray whose first setting is given.
BOOL ITEM_GetTrayItemIdsByFirst(WORD wFirst, WORD* pwFourth, WORD* pwFifth);

// Lowers the resolution (settings 20 and 21) to 600, 300 or 200 dpi when the
// paper's longer side (settings 9 and 10, tenths of a millimetre) would take
// more than 28,000 dots. FALSE when no allowed resolution fits, a side is 0,
// or a read or write fails.
BOOL DEVM_ClampResolution(LPVOID pSettings);
