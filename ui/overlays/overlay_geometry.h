// Helpers the overlay drawings share: the chosen area's size, device
// coordinates from computed values, and the offset escape.
#pragma once

#include <windows.h>

#include "placement.h"

struct EscOverlayFlags;

// Width and height of the area nArea of the flags (absolute differences).
PlacementSize OVERLAY_AreaSize(const EscOverlayFlags* pFlags, INT nArea);

// A computed value as a device coordinate, rounded; FALSE (and 0) when it is
// not finite or lies outside the 32-bit range.
BOOL OVERLAY_ToCoordinate(double value, LONG* pOut);

// Tells the renderer the offset of the next drawing (DRVESC_BITMAP_WATERMARK
// with two 32-bit values); ExtEscape's answer.
INT OVERLAY_SendOffset(HDC hdc, POINT offset);
