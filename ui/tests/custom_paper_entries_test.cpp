// The custom paper dialog's lengths as tables: what typed text is read as in
// millimetres and inches, how a kept value is shown in an edit and in the slot
// list, and the inch limits with the one-decimal flag.
#include <gtest/gtest.h>

#include <string>

#include "custom_paper/custom_paper_entries.h"

namespace custom_paper_entries_test {

std::u16string Text(LPCWSTR text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
LPCWSTR W(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }

TEST(CustomPaperLengths, TypedTextAsATable) {
  struct Case {
    const char16_t* text;
    WORD unit;
    INT value;  // -1: refused
  } cases[] = {
      {u"210", CPAPER_UNIT_MM, 2100},     {u"210.", CPAPER_UNIT_MM, 2100},
      {u"210.5", CPAPER_UNIT_MM, 2105},   {u"210.25", CPAPER_UNIT_MM, -1},
      {u".5", CPAPER_UNIT_MM, 5},         {u"8.5", CPAPER_UNIT_INCH, 850},
      {u"8.50", CPAPER_UNIT_INCH, 850},   {u"8.05", CPAPER_UNIT_INCH, 805},
      {u"8.505", CPAPER_UNIT_INCH, -1},   {u"11", CPAPER_UNIT_INCH, 1100},
      {u"21a", CPAPER_UNIT_MM, -1},       {u"2.1.0", CPAPER_UNIT_MM, -1},
      {u"-210", CPAPER_UNIT_MM, -1},      {u"+210", CPAPER_UNIT_MM, -1},
      {u"210 ", CPAPER_UNIT_MM, -1},      {u"6553.5", CPAPER_UNIT_MM, 65535},
      {u"6553.6", CPAPER_UNIT_MM, -1},    {u"99999999999", CPAPER_UNIT_MM, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CPAPER_ParseLength(W(c.text), c.unit), c.value)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " unit " << c.unit;
  EXPECT_EQ(CPAPER_ParseLength(nullptr, CPAPER_UNIT_MM), -1);
}

TEST(CustomPaperLengths, ShownValuesRoundTrip) {
  struct Case {
    INT value;
    WORD unit;
    const char16_t* shown;
  } cases[] = {
      {2100, CPAPER_UNIT_MM, u"210.0"}, {2105, CPAPER_UNIT_MM, u"210.5"}, {5, CPAPER_UNIT_MM, u"0.5"},
      {850, CPAPER_UNIT_INCH, u"8.50"}, {805, CPAPER_UNIT_INCH, u"8.05"}, {1169, CPAPER_UNIT_INCH, u"11.69"},
  };
  for (const Case& c : cases) {
    WCHAR text[CPAPER_LENGTH_CHARS] = {};
    CPAPER_FormatLength(c.value, c.unit, text);
    EXPECT_EQ(Text(text), c.shown) << c.value;
    EXPECT_EQ(CPAPER_ParseLength(text, c.unit), c.value) << c.value;
  }
}

TEST(CustomPaperLengths, ListNumbersAndInchLimits) {
  struct Case {
    WORD width, length, unit;
    BOOL oneDecimal;
    const char16_t* shownWidth;
    const char16_t* shownLength;
  } cases[] = {
      {2100, 2970, CPAPER_UNIT_MM, FALSE, u"210", u"297"},
      {900, 980, CPAPER_UNIT_MM, FALSE, u" 90", u"98"},
      {900, 1000, CPAPER_UNIT_MM, FALSE, u" 90", u"100"},
      {2159, 2794, CPAPER_UNIT_INCH, FALSE, u" 8.50", u"11.00"},
      {2159, 2794, CPAPER_UNIT_INCH, TRUE, u" 8.5", u"11.0"},
      {2100, 2970, CPAPER_UNIT_INCH, FALSE, u" 8.27", u"11.69"},
  };
  for (const Case& c : cases) {
    WCHAR width[CPAPER_LENGTH_CHARS] = {};
    WCHAR length[CPAPER_LENGTH_CHARS] = {};
    CPAPER_FormatListSize(c.width, c.length, c.unit, c.oneDecimal, width, length);
    EXPECT_EQ(Text(width), c.shownWidth) << c.width;
    EXPECT_EQ(Text(length), c.shownLength) << c.length;
  }
  // 90 mm is 3.54 in: 3.50 to tenths; 431.8 mm is 17.00 in either way.
  EXPECT_EQ(CPAPER_DisplayLimit(900, CPAPER_UNIT_MM, TRUE), 900);
  EXPECT_EQ(CPAPER_DisplayLimit(900, CPAPER_UNIT_INCH, FALSE), 354);
  EXPECT_EQ(CPAPER_DisplayLimit(900, CPAPER_UNIT_INCH, TRUE), 350);
  EXPECT_EQ(CPAPER_DisplayLimit(1397, CPAPER_UNIT_INCH, TRUE), 550);
  EXPECT_EQ(CPAPER_DisplayLimit(4318, CPAPER_UNIT_INCH, TRUE), 1700);
}

}  // namespace custom_paper_entries_test
