// Setting identifiers of older settings layouts and their current ones, in
// both directions.
#pragma once

#include <windows.h>

// The data version whose files kept some identifiers that later layouts moved.
constexpr WORD ITEM_DATA_VERSION_5002 = 0x5002;

// The current identifier of an old one; FALSE when none is known.
BOOL UTIL_TranslateOldItemId(WORD wOld, WORD* pwCurrent, WORD wDataVersion);
// The old identifier of a current one (the first in range order).
BOOL UTIL_TranslateToOldItemId(WORD wCurrent, WORD* pwOld);
