// Helpers the overlay drawings share.
#include "overlays/overlay_geometry.h"

#include <climits>
#include <cmath>

#include "escape_protocol.h"
#include "le_bytes.h"

PlacementSize OVERLAY_AreaSize(const EscOverlayFlags* pFlags, INT nArea) {
  const FLOAT* area = nArea == 0 ? pFlags->drawingArea : pFlags->paperArea;
  return PlacementSize{std::fabs(area[2] - area[0]), std::fabs(area[3] - area[1])};
}

BOOL OVERLAY_ToCoordinate(double value, LONG* pOut) {
  *pOut = 0;
  // NaN must be caught first: both range comparisons below are false for it, so it would reach the
  // cast.
  if (!std::isfinite(value)) return FALSE;
  // Halves round towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2.
  const double rounded = std::floor(value + 0.5);
  if (rounded < static_cast<double>(INT_MIN) || rounded > static_cast<double>(INT_MAX)) return FALSE;
  *pOut = static_cast<LONG>(rounded);
  return TRUE;
}

INT OVERLAY_SendOffset(HDC hdc, POINT offset) {
  BYTE input[2 * sizeof(DWORD)];
  // A negative offset travels as its two's complement, so -1 is sent as 0xFFFFFFFF.
  LE_WriteDword(input, static_cast<DWORD>(offset.x));
  LE_WriteDword(input + sizeof(DWORD), static_cast<DWORD>(offset.y));
  return ExtEscape(hdc, DRVESC_BITMAP_WATERMARK, sizeof input, reinterpret_cast<LPCSTR>(input), 0, nullptr);
}
