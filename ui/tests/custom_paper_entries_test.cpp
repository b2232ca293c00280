// The custom paper dialog's lengths as tables: what typed text is read as in
// millimetres and inches, how a kept value is shown in an edit and in the slot
// list, and the inch limits with the one-decimal flag.
#include <gtest/gtest.h>

#include <string>

#include "custom_paper/custom_paper_entries.h"

namespace custom_paper_entries_test {

// Copies the buffer up to its terminator, so EXPECT_EQ compares the characters and not two
// addresses. The cast relies on WCHAR being 16 bits wide, and the text must not be null.
std::u16string Text(LPCWSTR text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
// Only a cast: nothing is copied, so the result lives as long as the text passed in. The tests
// pass literals.
LPCWSTR W(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }

// Parsed lengths are whole numbers: tenths of a millimetre (210.5 gives 2105) or hundredths of an
// inch (8.5 gives 850). A digit beyond that precision is refused, not rounded, so 210.25 fails in
// millimetres while 8.05 passes in inches. Signs, trailing blanks and a second point are refused
// too, and 6553.5 mm is the last length that fits a WORD.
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
  // The failure message narrows the text one character at a time, which works because every row is
  // plain ASCII.
  for (const Case& c : cases)
    EXPECT_EQ(CPAPER_ParseLength(W(c.text), c.unit), c.value)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " unit " << c.unit;
  EXPECT_EQ(CPAPER_ParseLength(nullptr, CPAPER_UNIT_MM), -1);
}

// An edit shows the unit's full decimals even when they are zero (2100 gives 210.0), and parsing
// that text must give back the very value it came from.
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
    // Zeroed for each row, so Text finds a terminator and no characters are left over from the row
    // before.
    WCHAR text[CPAPER_LENGTH_CHARS] = {};
    CPAPER_FormatLength(c.value, c.unit, text);
    EXPECT_EQ(Text(text), c.shown) << c.value;
    EXPECT_EQ(CPAPER_ParseLength(text, c.unit), c.value) << c.value;
  }
}

// Widths and lengths go in as tenths of a millimetre whatever the unit, which only selects the
// display: 2159 is 215.9 mm and shows as 8.50 in. Millimetres lose their tenths here. A short
// width gets a leading blank (" 90"), but a short length does not ("98").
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
  // The one-decimal flag coarsens the value but not its scale: the result is still in hundredths
  // of an inch, 350 and not 35.
  EXPECT_EQ(CPAPER_DisplayLimit(900, CPAPER_UNIT_INCH, TRUE), 350);
  // 139.7 mm is exactly 5.50 in, so going to tenths loses nothing.
  EXPECT_EQ(CPAPER_DisplayLimit(1397, CPAPER_UNIT_INCH, TRUE), 550);
  EXPECT_EQ(CPAPER_DisplayLimit(4318, CPAPER_UNIT_INCH, TRUE), 1700);
}

}  // namespace custom_paper_entries_test

namespace custom_paper_checks_test {

using custom_paper_entries_test::W;

// The default model's limits: widths 76.2-215.9 mm, lengths 127-355.6 mm.
CustomPaperEditEntry Slot(WORD width, WORD length) {
  // Value-initialised, so the fields not set below are zero, pNext among them.
  CustomPaperEditEntry slot{};
  // MarginsFit expects this same code; change both together.
  slot.wPaperCode = 262;
  slot.wWidth = width;
  slot.wLength = length;
  slot.wMinWidth = 762;
  slot.wMinLength = 1270;
  slot.wMaxWidth = 2159;
  slot.wMaxLength = 3556;
  return slot;
}

// The margins refuse every value of g_refusedSide from g_refusedFrom on, up
// to g_refusedTo.
INT g_refusedSide = -1;
WORD g_refusedFrom = 0;
// Both ends of the refused range are inclusive, so this default leaves it open upwards for a WORD.
WORD g_refusedTo = 0xFFFF;
// Stands in for the margin check and is handed over through CustomPaperMeasure. It compares tenths
// of a millimetre even when the text was typed in inches.
BOOL MarginsFit(LPVOID, WORD wPaperCode, INT nSide, WORD wTenthsMm) {
  EXPECT_EQ(wPaperCode, 262);
  return !(nSide == g_refusedSide && wTenthsMm >= g_refusedFrom && wTenthsMm <= g_refusedTo);
}

// A refused row repeats the starting sizes in its kept fields, since a refusal must leave both
// sides as they were.
struct CheckCase {
  const char* what;
  WORD width, length;  // kept before
  WORD unit;
  INT side;
  const char16_t* text;
  INT result;
  WORD keptWidth, keptLength;  // after
};

// In "length the margins refuse", 350 becomes 3500, which is under the maximum of 3556 and above
// the width of 2100, so only the margins can refuse it. A width is compared with the length only
// while that length is itself within limits: 2000 is refused against 1500 but kept beside 9000. In
// inches, 8.5 converts to 2159, exactly the maximum, and 8.51 already exceeds it.
TEST(CustomPaperChecks, TypedValuesAsATable) {
  g_refusedSide = CPAPER_SIDE_LENGTH;
  // Relies on g_refusedTo still being 0xFFFF.
  g_refusedFrom = 3500;
  const CheckCase cases[] = {
      {"width kept", 2100, 2970, CPAPER_UNIT_MM, CPAPER_SIDE_WIDTH, u"200", CPAPER_CHECK_OK, 2000, 2970},
      {"width above its maximum", 2100, 2970, CPAPER_UNIT_MM, CPAPER_SIDE_WIDTH, u"216", CPAPER_CHECK_RANGE, 2100,
       2970},
      {"width below its minimum", 2100, 2970, CPAPER_UNIT_MM, CPAPER_SIDE_WIDTH, u"76.1", CPAPER_CHECK_RANGE, 2100,
       2970},
      {"width not a number", 2100, 2970, CPAPER_UNIT_MM, CPAPER_SIDE_WIDTH, u"2l0", CPAPER_CHECK_RANGE, 2100, 2970},
      {"width above a valid length", 1400, 1500, CPAPER_UNIT_MM, CPAPER_SIDE_WIDTH, u"200", CPAPER_CHECK_WIDTH_ABOVE_LENGTH,
       1400, 1500},
      {"width above an invalid length", 1400, 9000, CPAPER_UNIT_MM, CPAPER_SIDE_WIDTH, u"200", CPAPER_CHECK_OK, 2000,
       9000},
      {"length below a valid width", 2100, 2970, CPAPER_UNIT_MM, CPAPER_SIDE_LENGTH, u"200", CPAPER_CHECK_LENGTH_BELOW_WIDTH,
       2100, 2970},
      {"length the margins refuse", 2100, 2970, CPAPER_UNIT_MM, CPAPER_SIDE_LENGTH, u"350", CPAPER_CHECK_MARGINS, 2100,
       2970},
      {"width in inches", 2100, 2970, CPAPER_UNIT_INCH, CPAPER_SIDE_WIDTH, u"8.5", CPAPER_CHECK_OK, 2159, 2970},
      {"length in inches", 2100, 2970, CPAPER_UNIT_INCH, CPAPER_SIDE_LENGTH, u"11", CPAPER_CHECK_OK, 2100, 2794},
      {"inches past the maximum", 2100, 2970, CPAPER_UNIT_INCH, CPAPER_SIDE_WIDTH, u"8.51", CPAPER_CHECK_RANGE, 2100,
       2970},
  };
  for (const CheckCase& c : cases) {
    // A fresh slot for each row, because an accepted value is written into it.
    CustomPaperEditEntry slot = Slot(c.width, c.length);
    const CustomPaperMeasure measure{c.unit, FALSE, &MarginsFit, nullptr};
    EXPECT_EQ(CPAPER_CheckValue(&slot, &measure, c.side, W(c.text)), c.result) << c.what;
    EXPECT_EQ(slot.wWidth, c.keptWidth) << c.what;
    EXPECT_EQ(slot.wLength, c.keptLength) << c.what;
  }
  // Turns the refusals off again. g_refusedFrom keeps its value, so a test that sets the side must
  // set the start as well.
  g_refusedSide = -1;
}

struct StepCase {
  const char* what;
  WORD width, length;
  INT side;
  const char16_t* text;
  INT delta;
  INT result;
  // The number for the edit, in tenths of a millimetre. In each row it equals the stepped side's
  // kept size, also after a refusal.
  INT shown;
  WORD keptWidth, keptLength;
};

// A step starts from the typed text and falls back to the kept size when the text is no number.
// Passing the side's own limit clamps: 215.9 plus one is 2160, which drops to 2159 and then to a
// length of 2000 if that is smaller. A step that stays within the limits but crosses the other
// side is refused instead, as 1501 is against a length of 1500.
TEST(CustomPaperChecks, StepsAsATable) {
  g_refusedSide = CPAPER_SIDE_WIDTH;
  g_refusedFrom = 2150;
  // Only 2150 is refused. With an open end the rows that stop at 2159 would fail on the margins
  // too.
  g_refusedTo = 2150;
  const StepCase cases[] = {
      {"up adds one", 1000, 2970, CPAPER_SIDE_WIDTH, u"100.0", 1, CPAPER_CHECK_OK, 1001, 1001, 2970},
      {"down subtracts one", 1000, 2970, CPAPER_SIDE_WIDTH, u"100.0", -1, CPAPER_CHECK_OK, 999, 999, 2970},
      {"from the kept value when the text is no number", 1000, 2970, CPAPER_SIDE_LENGTH, u"x", 1, CPAPER_CHECK_OK,
       2971, 1000, 2971},
      {"width past its maximum stops at a smaller length", 2100, 2000, CPAPER_SIDE_WIDTH, u"215.9", 1,
       CPAPER_CHECK_OK, 2000, 2000, 2000},
      {"width past its maximum stops there when the length is larger", 2100, 2970, CPAPER_SIDE_WIDTH, u"215.9", 1,
       CPAPER_CHECK_OK, 2159, 2159, 2970},
      {"width below its minimum stays at it", 1000, 2970, CPAPER_SIDE_WIDTH, u"76.2", -1, CPAPER_CHECK_OK, 762, 762,
       2970},
      {"length below its minimum rises to a larger width", 2100, 1270, CPAPER_SIDE_LENGTH, u"127.0", -1,
       CPAPER_CHECK_OK, 2100, 2100, 2100},
      {"length past its maximum stays at it", 2100, 3556, CPAPER_SIDE_LENGTH, u"355.6", 1, CPAPER_CHECK_OK, 3556,
       2100, 3556},
      {"width above a valid length", 1500, 1500, CPAPER_SIDE_WIDTH, u"150.0", 1, CPAPER_CHECK_WIDTH_ABOVE_LENGTH,
       1500, 1500, 1500},
      {"length below a valid width", 1500, 1500, CPAPER_SIDE_LENGTH, u"150.0", -1, CPAPER_CHECK_LENGTH_BELOW_WIDTH,
       1500, 1500, 1500},
      {"a step the margins refuse is undone", 2149, 2970, CPAPER_SIDE_WIDTH, u"214.9", 1, CPAPER_CHECK_MARGINS, 2149,
       2149, 2970},
  };
  for (const StepCase& c : cases) {
    CustomPaperEditEntry slot = Slot(c.width, c.length);
    const CustomPaperMeasure measure{CPAPER_UNIT_MM, FALSE, &MarginsFit, nullptr};
    // No row expects -1, so a call that leaves this unset fails the comparison below.
    INT shown = -1;
    EXPECT_EQ(CPAPER_StepValue(&slot, &measure, c.side, W(c.text), c.delta, &shown), c.result) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ(slot.wWidth, c.keptWidth) << c.what;
    EXPECT_EQ(slot.wLength, c.keptLength) << c.what;
  }
  g_refusedSide = -1;
  // Left at 2150, this would empty the range that TypedValuesAsATable starts at 3500, and its
  // margin row would no longer be refused if it ran later.
  g_refusedTo = 0xFFFF;
}

}  // namespace custom_paper_checks_test
