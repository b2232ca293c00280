// Conversions between micrometres, the renderer's master unit (1/18,432 inch)
// and device pixels. They compute in single precision and truncate, so the
// enable code, the escapes and the page code agree to the unit.
#pragma once

#include <windows.h>

// Master units per inch.
constexpr INT UNIT_MASTER_PER_INCH = 18432;

// value (micrometres) x 18,432 / 25,400, truncated.
LONG UNIT_FromMicrons(LONG lMicrons);
// value (master units) x 25,400 / 18,432, truncated.
LONG UNIT_ToMicrons(LONG lMaster);
// value (master units) x dpi / 18,432, truncated.
LONG UNIT_ToDevicePixels(LONG lMaster, LONG lDpi);
