// The colour field of the device mode as it follows the driver's own colour
// settings.
#pragma once

#include <windows.h>

struct ModelContext;

constexpr SHORT DEVM_COLOR_MONOCHROME = 1;  // DMCOLOR_MONOCHROME
constexpr SHORT DEVM_COLOR_COLOR = 2;       // DMCOLOR_COLOR

// dmColor from the values of settings 345 and 270: monochrome when both are 1,
// else colour. Always 1.
INT DEVM_ColorFromItems(WORD wType345, ULONG_PTR value345, WORD wType270, ULONG_PTR value270, SHORT* pnColor);

// The item handler of dmColor: its default follows the defaults of 270 and 345
// (type 2); its checks accept 1 and 2.
INT DEVM_ColorItemHandler(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);
