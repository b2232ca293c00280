// The classic system colours and their brushes.
#pragma once

#include <windows.h>

#include "gdi_world.h"

namespace platform::gdi {

constexpr int kSystemColorCount = 31;

// The colour of COLOR_x, or 0 for an unknown index.
COLORREF SystemColor(int index);

// The stock-like brush of a system colour (never deleted), or null.
HBRUSH SystemColorBrush(World& w, int index);

}  // namespace platform::gdi
