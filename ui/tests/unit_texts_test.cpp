// Decimal places and range texts of length controls, margin sides, the
// cleaning of paper names and the resolution that follows the colour
// sub-mode.
#include <gtest/gtest.h>

#include "page_engine/paper_geometry.h"
#include "page_engine/setting_values.h"
#include "page_engine/unit_values.h"
#include "paper_sheet_env.h"

namespace unit_texts_test {

using paper_sheet_env::PaperSheetEnv;
using paper_sheet_env::TakeText;
using paper_sheet_env::W;
using paper_sheet_env::WText;

// A setting with a rule gets one decimal more in inches than in millimetres: 460 has 2 and 1, 268
// has 1 and 0.
TEST(UnitTexts, DecimalPlacesPerSettingAndUnitSystem) {
  struct Case {
    WORD setting;
    BOOL rule;
    INT inch;
    INT mm;
  };
  const Case cases[] = {
      {460, TRUE, 2, 1},   {461, TRUE, 2, 1},   {1825, TRUE, 2, 1}, {1828, TRUE, 2, 1},
      {1863, TRUE, 2, 1},  {1864, TRUE, 2, 1},  {5889, TRUE, 2, 1}, {5928, TRUE, 2, 1},
      {268, TRUE, 1, 0},   {269, TRUE, 1, 0},   {324, TRUE, 1, 0},  {1824, FALSE, 0, 0},
      {1829, FALSE, 0, 0}, {5929, FALSE, 0, 0}, {263, FALSE, 0, 0}, {5888, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that a setting without a rule still has its places written: 1824
    // answers FALSE and yet leaves 0.
    INT places = -1;
    EXPECT_EQ(CTL_GetDecimalPlaces(c.setting, PG_UNITS_INCH, &places), c.rule) << c.setting;
    EXPECT_EQ(places, c.inch) << c.setting;
    EXPECT_EQ(CTL_GetDecimalPlaces(c.setting, PG_UNITS_MM, &places), c.rule) << c.setting;
    EXPECT_EQ(places, c.mm) << c.setting;
  }
  // Setting 460 has a rule, so only the null output can make this call fail.
  EXPECT_FALSE(CTL_GetDecimalPlaces(460, PG_UNITS_MM, nullptr));
}

TEST(UnitTexts, MarginSidesOneOrAllFour) {
  MarginRecord record{{1, 2, 3, 4}};
  const INT32 values[4] = {10, 20, 30, 40};
  // The values are indexed by side, not packed: side 2 reads values[2], which is 30, and sides 0
  // and 3 keep 1 and 4.
  ASSERT_TRUE(PG_SetMarginSide(&record, 2, values));
  EXPECT_EQ(record.anSides[0], 1);
  EXPECT_EQ(record.anSides[2], 30) << "side 2 takes its own value";
  EXPECT_EQ(record.anSides[3], 4);
  ASSERT_TRUE(PG_SetMarginSide(&record, PG_MARGIN_ALL_SIDES, values));
  INT32 read[4] = {};
  ASSERT_TRUE(PG_GetMarginSide(&record, PG_MARGIN_ALL_SIDES, read));
  EXPECT_EQ(read[0], 10);
  EXPECT_EQ(read[3], 40);
  // Zero-filled, so that one[0] staying 0 proves that reading side 1 touches no other entry.
  INT32 one[4] = {};
  ASSERT_TRUE(PG_GetMarginSide(&record, 1, one));
  EXPECT_EQ(one[1], 20);
  EXPECT_EQ(one[0], 0) << "only the side asked for is read";
  // A side number that is neither one of the four nor the all-sides value is refused, on setting
  // as on reading.
  EXPECT_FALSE(PG_SetMarginSide(&record, 5, values));
  EXPECT_FALSE(PG_GetMarginSide(&record, -1, read));
  EXPECT_FALSE(PG_SetMarginSide(nullptr, 0, values));
  EXPECT_EQ(PG_InchToMm(100), 254);
}

class UnitTextsSheet : public PaperSheetEnv {};

TEST_F(UnitTextsSheet, RangeTextsCarryDecimalsSignAndUnit) {
  const HMODULE resources = UTIL_ResourceModule();
  LPWSTR text = nullptr;
  // The limits are whole numbers and the places argument sets the point: 46 with one place reads
  // 4.6, and 1000 keeps its zero as 100.0.
  ASSERT_TRUE(CTL_FormatRangeText(resources, 46, 1000, 1, PG_UNITS_MM, &text));
  EXPECT_EQ(TakeText(text), WText(W(u"4.6 to 100.0 mm")));
  // A value below one whole unit keeps its sign and gets a leading zero: -19 with two places reads
  // -0.19.
  ASSERT_TRUE(CTL_FormatRangeText(resources, -19, 1905, 2, PG_UNITS_INCH, &text));
  EXPECT_EQ(TakeText(text), WText(W(u"-0.19 to 19.05 in")));
  ASSERT_TRUE(CTL_FormatRangeText(resources, -5, 5, 0, PG_UNITS_MM, &text));
  EXPECT_EQ(TakeText(text), WText(W(u"-5 to 5 mm")));
  // Without a resource module the call fails and hands back a null text, so the caller has nothing
  // to read or free.
  EXPECT_FALSE(CTL_FormatRangeText(nullptr, 0, 1, 0, PG_UNITS_MM, &text));
  EXPECT_EQ(text, nullptr);
}

// Mode 0 cuts from the first round or square bracket to the end and keeps the blank before it.
// Mode 1 also drops a " - " left at the end by the cut. Mode 2 takes out only the last closed pair
// of round brackets, so "A4 (210) extra (x) end" keeps (210), the word after the pair and both
// blanks around it.
TEST_F(UnitTextsSheet, PaperNamesCleanedByMode) {
  struct Case {
    const char16_t* text;
    INT mode;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"A4 (210 x 297 mm)", 0, u"A4 "},
      {u"Letter [US] (8.5 x 11 in)", 0, u"Letter "},
      {u"Legal - (8.5 x 14 in)", 0, u"Legal - "},
      {u"Plain", 0, u"Plain"},
      {u"Legal - (8.5 x 14 in)", 1, u"Legal"},
      {u"Legal - ", 1, u"Legal - "},  // nothing cut: the join stays
      {u" - (x)", 1, u""},
      {u"A5 [ISO]", 1, u"A5 "},
      {u"A4 (210) extra (x) end", 2, u"A4 (210) extra  end"},
      {u"A4 (open", 2, u"A4 (open"},
      {u"A4", 2, u"A4"},
  };
  for (const Case& c : cases) {
    // The name is cleaned in place. lstrcpyW checks no length, so a new case must fit in 63
    // characters and the final zero.
    WCHAR text[64] = {};
    lstrcpyW(text, W(c.text));
    EXPECT_TRUE(PG_CleanPaperName(text, c.mode));
    EXPECT_EQ(WText(text), WText(W(c.expected))) << c.mode;
  }
  WCHAR text[8] = {};
  EXPECT_FALSE(PG_CleanPaperName(text, 3));
  EXPECT_FALSE(PG_CleanPaperName(nullptr, 0));
}

// For change 271, setting 443 at 0 gives 300 even with the unlisted sub-mode 999; at 1 the
// sub-mode decides. For change 8 the sub-mode decides although 443 is 0. A sub-mode without a
// resolution, such as 5 or 1, changes nothing.
TEST_F(UnitTextsSheet, ResolutionFollowsTheColourSubmode) {
  struct Case {
    WORD changed;
    DWORD submode;
    DWORD setting443;
    DWORD expected;  // 0: left as it was
  };
  const Case cases[] = {
      {271, 999, 0, 300}, {271, 257, 1, 600}, {271, 776, 1, 600}, {271, 1288, 1, 600}, {271, 264, 1, 300},
      {271, 5, 1, 0},     {8, 257, 0, 600},   {8, 264, 0, 300},   {8, 1, 0, 0},
  };
  // The model with the capability, then one without: there nothing changes.
  for (const bool follows : {true, false}) {
    Use(follows ? u"F:\\PGRES.DDD" : u"F:\\PGCONF.DDD");
    for (const Case& c : cases) {
      // 1200 is no result of the table, so a value written by the call shows, and nothing carries
      // over from the case before.
      Set(SETID_PRINT_QUALITY, 1200);
      Set(SETID_Y_RESOLUTION, 1200);
      Set(SETID_COLOR_SUBMODE, c.submode);
      Set(443, c.setting443);
      EXPECT_TRUE(PG_SyncResolution(&context, c.changed));
      const DWORD expected = follows && c.expected != 0 ? c.expected : 1200;
      EXPECT_EQ(Get(SETID_PRINT_QUALITY), expected) << c.changed << " " << c.submode << " " << follows;
      EXPECT_EQ(Get(SETID_Y_RESOLUTION), expected) << c.changed << " " << c.submode << " " << follows;
    }
  }
  EXPECT_FALSE(PG_SyncResolution(nullptr, 271));
}

TEST_F(UnitTextsSheet, ContextValuesAndCustomSlotExtents) {
  ULONG_PTR value = 0;
  ASSERT_TRUE(PG_GetContextSettingValue(&context, SETID_CUSTOM_WIDTH, &value));
  EXPECT_EQ(value, 2100u);
  EXPECT_FALSE(PG_GetContextSettingValue(nullptr, SETID_CUSTOM_WIDTH, &value));
  INT width = 0;
  INT length = 0;
  ASSERT_TRUE(PG_GetCustomSlotExtent(settings.data(), printer.data(), paper_sheet_env::kCustomSlot1, &width,
                                     &length, DMA_TYPE_WORD));
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(length, 1500);
  // Width still holds 1000 from the call before, so the 0 below shows that an unknown slot clears
  // the output as well as failing.
  EXPECT_FALSE(PG_GetCustomSlotExtent(settings.data(), printer.data(), 9, &width, &length, DMA_TYPE_WORD));
  EXPECT_EQ(width, 0);
}

}  // namespace unit_texts_test
