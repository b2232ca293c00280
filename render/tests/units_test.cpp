// Master-unit conversions: single precision, truncated, so each truncation shows.
#include <gtest/gtest.h>

#include "units.h"

namespace {

TEST(UnitConversion, TruncatesInSinglePrecision) {
  EXPECT_EQ(UNIT_FromMicrons(210000), 152390);  // 152,390.55
  EXPECT_EQ(UNIT_ToDevicePixels(152390, 600), 4960);  // 4,960.6
  EXPECT_EQ(UNIT_ToMicrons(152390), 209999);  // the round trip loses the fraction
  EXPECT_EQ(UNIT_FromMicrons(25400), UNIT_MASTER_PER_INCH);
  EXPECT_EQ(UNIT_ToDevicePixels(UNIT_MASTER_PER_INCH, 300), 300);
  EXPECT_EQ(UNIT_FromMicrons(0), 0);
  EXPECT_EQ(UNIT_FromMicrons(-4200), -3047);  // toward zero
}

}  // namespace
