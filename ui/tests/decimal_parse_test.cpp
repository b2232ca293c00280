// Typed numbers with decimal places: surplus digits, half steps, signs, and
// numbers past the 32-bit range refused instead of wrapped.
#include <gtest/gtest.h>

#include <cstdint>

#include "page_engine/decimal_parse.h"

namespace decimal_parse_test {

struct DecimalCase {
  const char* text;
  INT decimals;
  DWORD flags;
  bool accepted;
  INT value;
};

TEST(DecimalParse, TypedNumbersAsATable) {
  const DecimalCase cases[] = {
      {"12.5", 1, 0, true, 125},
      {"12", 1, 0, true, 120},
      {"12.", 1, 0, true, 120},
      {"12.55", 1, 0, false, 0},
      {"12.55", 1, 0x0200, true, 125},  // the surplus digit dropped, not rounded
      {"3.7", 1, 0x1000, true, 35},
      {"3.3", 1, 0x1000, true, 30},
      {"3.5", 1, 0x1000, true, 35},
      {"3.7", 2, 0x1000, true, 350},    // the first decimal of the box's places is lowered
      {"3.07", 2, 0x1000, true, 307},
      {"0.05", 2, 0, true, 5},
      {"-1.5", 2, 0, true, -150},
      {"+1.5", 1, 0, true, 15},
      {"-214748364.8", 1, 0, true, INT32_MIN},
      {"214748364.7", 1, 0, true, INT32_MAX},
      {"429496729.6", 1, 0, false, 0},   // 2^32: a 32-bit sum would wrap to 0
      {"-214748364.9", 1, 0, false, 0},  // one below the signed range
      {"4294967295", 0, 0, false, 0},
      {"1.2.3", 1, 0, false, 0},
      {".5", 1, 0, false, 0},
      {"-", 1, 0, false, 0},
      {"", 1, 0, false, 0},
      {"1.-5", 1, 0, false, 0},  // a sign belongs in front of the whole number
      {"1.5a", 1, 0, false, 0},
      {"12345678901.5", 1, 0, false, 0},
  };
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" places " << c.decimals << " flags " << c.flags);
    INT value = -7;
    EXPECT_EQ(CTL_ParseDecimal(c.text, &value, c.decimals, c.flags) != FALSE, c.accepted);
    EXPECT_EQ(value, c.accepted ? c.value : -7) << "a refused text writes nothing";
  }
}

TEST(DecimalParse, MissingArgumentsAndPlacesPastNineAreRefused) {
  INT value = 0;
  EXPECT_FALSE(CTL_ParseDecimal(nullptr, &value, 1, 0));
  EXPECT_FALSE(CTL_ParseDecimal("1", nullptr, 1, 0));
  EXPECT_FALSE(CTL_ParseDecimal("1", &value, -1, 0));
  EXPECT_FALSE(CTL_ParseDecimal("1", &value, 10, 0));
  EXPECT_TRUE(CTL_ParseDecimal("1", &value, 9, 0));
  EXPECT_EQ(value, 1000000000);
}

}  // namespace decimal_parse_test
