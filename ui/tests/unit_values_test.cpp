// The sheet records a page reaches through its window, the unit mode of a
// sheet, and the shown and stored values of the converted controls.
#include <cstring>

#include "utilities.h"

#include "page_conflict_env.h"

namespace {

using page_conflict_env::PageConflictEnv;

TEST(SheetValues, HalftoneLevelsAndLengthsConvertBothWays) {
  struct Case {
    INT direction;
    WORD setting;
    WORD type;
    INT32 value;
    BOOL rule;
    INT32 expected;
  };
  const Case cases[] = {
      {0, 392, 4, 1, TRUE, -3},          // at the base: no doubling
      {0, 392, 4, 0, TRUE, -4},          // below the base
      {1, 392, 4, 0, TRUE, 8},           // shown 0: base x 2^3
      {1, 393, 4, -5, TRUE, 128},        // below -3: half the base
      {0, 394, 4, 65536 * 4, TRUE, -1},  // two doublings of 65536
      {0, 395, 4, 3, TRUE, -1},          // 1 -> 2 -> 4 reaches 3 after two
      {0, 392, 4, static_cast<INT32>(0x80000000u), TRUE, 28},
      {0, 392, 4, -1, TRUE, 29},         // 0xFFFFFFFF: no 32-bit doubling reaches it
      {1, 1856, 3, 7000, TRUE, 0xFFFF},  // kept within an unsigned 16-bit value
      {1, 1856, 2, -4000, TRUE, -32768},
      {0, 1856, 3, 125, TRUE, 12},
  };
  for (const Case& c : cases) {
    INT32 out = 0x5A5A5A5A;
    EXPECT_EQ(CTL_ScaleItemValue(c.direction, c.setting, c.type, &c.value, &out), c.rule) << c.setting;
    EXPECT_EQ(out, c.expected) << c.setting << " " << c.value;
  }
}

TEST(SheetValues, SixteenBitSettingsConvertTheirLowWordOnly) {
  const SHORT shown = -12;
  BYTE out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_TRUE(CTL_ScaleItemValue(1, 268, 2, &shown, out));
  SHORT stored = 0;
  std::memcpy(&stored, out, sizeof(stored));
  EXPECT_EQ(stored, -120);
  EXPECT_EQ(out[2], 0xAA) << "a 16-bit value writes two bytes";
  const SHORT plain = 77;
  SHORT copied = 0;
  EXPECT_FALSE(CTL_ScaleItemValue(1, 460, 2, &plain, &copied));
  EXPECT_EQ(copied, 77);
}

TEST(SheetValues, InchHundredthsOfTheShiftsStayWithinNineteen) {
  EXPECT_EQ(CTL_ToInchHundredths(100, 268), 19);
  EXPECT_EQ(CTL_ToInchHundredths(-100, 324), -19);
  EXPECT_EQ(CTL_ToInchHundredths(100, 460), UTIL_MmToInch(100));
  EXPECT_EQ(CTL_ToInchHundredths(30, 269), UTIL_MmToInch(30));
}

class SheetRecords : public PageConflictEnv {};

TEST_F(SheetRecords, TheWindowLeadsToItsStateAndUnitMode) {
  EXPECT_EQ(PG_GetDialogUserData(page), &sheet);
  EXPECT_EQ(PG_GetSheetState(page), &state);
  sheet.pState = nullptr;
  EXPECT_EQ(PG_GetSheetState(page), nullptr);
  EXPECT_EQ(PG_GetSheetState(nullptr), nullptr);

  ChoiceUnitMode units{9, 9};
  EXPECT_FALSE(PG_GetUnitMode(nullptr, &units));
  state.nMeasureSystem = 1;
  ASSERT_TRUE(PG_GetUnitMode(&state, &units));
  EXPECT_EQ(units.fInch, 0u) << "no inch capability in this model";
  EXPECT_EQ(units.fOneDigit, 0u);

  UseDatabase(u"F:\\PGCAPS.DDD");
  ASSERT_TRUE(PG_GetUnitMode(&state, &units));
  EXPECT_EQ(units.fInch, 1u);
  EXPECT_EQ(units.fOneDigit, 1u);
  state.nMeasureSystem = 0;
  ASSERT_TRUE(PG_GetUnitMode(&state, &units));
  EXPECT_EQ(units.fInch, 0u) << "a metric locale shows millimetres";
}

}  // namespace
