// Items of a dialog that a user without change permission still uses (a
// list to browse, OK and Cancel), and the click test of button handlers.
#pragma once

#include <windows.h>

#include "page_engine/window_catalogue.h"

inline constexpr BYTE PG_USABLE_READ_ONLY = PG_ITEM_NO_PERMISSION_NEEDED;

// An unbound item that stays usable on a read-only sheet.
constexpr CtrlInfo PG_ReadOnlyItem(INT nControlId, PG_ItemHandler pfnHandler) {
  return CtrlInfo{nControlId, 0, nullptr, PG_KIND_NONE, pfnHandler, nullptr, PG_NONE, PG_NONE, &PG_USABLE_READ_ONLY};
}

// Whether the message is a button's click.
inline BOOL PG_IsButtonClick(UINT uMessage, WPARAM wParam) {
  return uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
}
