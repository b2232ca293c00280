// Unit conversions in single precision, truncated toward zero.
#include "units.h"

namespace {
// Each conversion multiplies before it divides, all in float, so only the final cast drops a
// fraction.
constexpr float kUnitMicronsPerInch = 25400.0f;
constexpr float kUnitMasterPerInch = static_cast<float>(UNIT_MASTER_PER_INCH);
}  // namespace

LONG UNIT_FromMicrons(LONG lMicrons) {
  return static_cast<LONG>(static_cast<float>(lMicrons) * kUnitMasterPerInch / kUnitMicronsPerInch);
}

// A round trip can lose a unit: 2540 micrometres give 1843, which comes back as 2539.
LONG UNIT_ToMicrons(LONG lMaster) {
  return static_cast<LONG>(static_cast<float>(lMaster) * kUnitMicronsPerInch / kUnitMasterPerInch);
}

LONG UNIT_ToDevicePixels(LONG lMaster, LONG lDpi) {
  return static_cast<LONG>(static_cast<float>(lMaster) * static_cast<float>(lDpi) / kUnitMasterPerInch);
}
