// The checks of a control: its flags word, fixed and database ranges with the
// limits shown, and the number of stored watermarks.
#include <string>

#include "page_conflict_env.h"

namespace {

using page_conflict_env::PageConflictEnv;
using page_conflict_env::W;
using page_conflict_env::WText;

// Calls the numeric and rule checks directly and keeps their outputs in range and action, where a
// test reads them after the call. Both fields are overwritten by the next helper call, so
// expectations on them must come before it.
class ControlChecks : public PageConflictEnv {
 protected:
  NumericRangeInfo range{};
  WORD action = 0;

  // The numeric check of a proposed value in the width of wType.
  WORD Range(WORD wSetting, WORD wType, INT32 value, WORD wCheckFlags) {
    // Starts from an empty record, so limits or a message left by an earlier call cannot satisfy
    // the expectations of this one.
    range = NumericRangeInfo{};
    range.wCheckFlags = wCheckFlags;
    return RangeWith(wSetting, wType, value);
  }
  // Leaves range as the caller filled it, which lets a test preset dwDecimals or dwConversionMode;
  // Range would wipe them.
  WORD RangeWith(WORD wSetting, WORD wType, INT32 value) {
    const ChangedSetting changed{wSetting, wType, &value};
    action = 0;
    return CNF_CheckNumericRange(&context, &changed, result, &action, &range);
  }

  // Sends one flags word through the rule evaluation. The record asks for the fixed range, so a
  // flag that runs the numeric check needs no database limits, and the value is passed as
  // DMA_TYPE_SHORT whatever the setting.
  WORD Flags(WORD wFlags, WORD wSetting, INT32 value) {
    range = NumericRangeInfo{};
    range.wCheckFlags = CNF_RANGE_FIXED;
    const ChangedSetting changed{wSetting, DMA_TYPE_SHORT, &value};
    action = 0;
    return CNF_EvaluateRuleFlags(hPrinter, &context, &changed, result, wFlags, &action, &range);
  }
};

TEST_F(ControlChecks, FixedRangesTestTheProposedValueAndShowTheirLimits) {
  struct Case {
    WORD setting;
    WORD type;
    INT32 value;
    WORD answer;
    INT lower;
    INT upper;
    WORD divisor;
    const char16_t* message;
  };
  // Accepted and failed rows expect zero limits because the record must stay as Range reset it.
  // For 309 both ends are inclusive in stored units: -900 passes and -901 is refused. For 385 the
  // limits shown are not in the units of the value, since 50 passes although the upper limit reads
  // 24.
  const Case cases[] = {
      {385, DMA_TYPE_WORD, 45, CNF_MESSAGE_DUE, 5, 24, 1, u"Enter a number from"},
      {385, DMA_TYPE_WORD, 50, CNF_ACCEPT, 0, 0, 0, u""},
      {306, DMA_TYPE_WORD, 601, CNF_MESSAGE_DUE, 7, 600, 1, u"Enter a number from"},
      {306, DMA_TYPE_WORD, 0x10007, CNF_ACCEPT, 0, 0, 0, u""},  // compared in 16 bits: 7
      {359, DMA_TYPE_WORD, 4, CNF_MESSAGE_DUE, 5, 24, 1, u"Enter a number from"},
      {309, DMA_TYPE_SHORT, -901, CNF_MESSAGE_DUE, -900, 900, 10, u"Enter a whole number from"},
      {309, DMA_TYPE_SHORT, -900, CNF_ACCEPT, 0, 0, 0, u""},
      {311, DMA_TYPE_SHORT, 901, CNF_MESSAGE_DUE, -900, 900, 10, u"Enter a whole number from"},
      {1856, DMA_TYPE_LONG, 10001, CNF_MESSAGE_DUE, 0, 10000, 10, u"Enter a whole number from"},
      {1856, DMA_TYPE_LONG, 10000, CNF_ACCEPT, 0, 0, 0, u""},
      {263, DMA_TYPE_WORD, 1, CNF_FAILED, 0, 0, 0, u""},  // no fixed range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Range(c.setting, c.type, c.value, CNF_RANGE_FIXED), c.answer) << c.setting << " " << c.value;
    EXPECT_EQ(range.nLower, c.lower) << c.setting;
    EXPECT_EQ(range.nUpper, c.upper) << c.setting;
    EXPECT_EQ(range.wDivisor, c.divisor) << c.setting;
    // A prefix test: rfind from position 0 can match only at the start, so the rest of the message
    // is not compared.
    EXPECT_EQ(WText(range.szMessage).rfind(W(c.message), 0), 0u) << c.setting;
    if (c.answer == CNF_MESSAGE_DUE) {
      EXPECT_EQ(action, 2) << c.setting;
      EXPECT_EQ(range.fWhole, 1u);
      EXPECT_EQ(range.wValueType, c.type);
    }
  }
}

// The upper limit is inclusive: 400 passes and 401 is refused. Unlike a fixed range, the refusal
// carries no message text, and the value type comes back as LONG although a WORD was proposed.
TEST_F(ControlChecks, DatabaseLimitsComeFromTheFirstTwoOptions) {
  EXPECT_EQ(Range(263, DMA_TYPE_WORD, 400, 0), CNF_ACCEPT);
  EXPECT_EQ(Range(263, DMA_TYPE_WORD, 401, 0), CNF_MESSAGE_DUE);
  EXPECT_EQ(action, 2);
  EXPECT_EQ(range.nLower, 25);
  EXPECT_EQ(range.nUpper, 400);
  EXPECT_EQ(range.wDivisor, 1);
  EXPECT_EQ(range.fWhole, 1u);
  EXPECT_EQ(range.wValueType, DMA_TYPE_LONG);
  EXPECT_EQ(range.szMessage[0], 0);

  // Must follow the checks above, which need the scale on. The refusal for 268 further down shows
  // that its limits do not depend on option 1281.
  Set(1281, 0);
  EXPECT_EQ(Range(263, DMA_TYPE_WORD, 9000, 0), CNF_ACCEPT) << "without its own scale nothing is tested";

  // Signed limits of a 16-bit option: -100 .. 100 tenths.
  EXPECT_EQ(Range(268, DMA_TYPE_SHORT, -100, 0), CNF_ACCEPT);
  EXPECT_EQ(Range(268, DMA_TYPE_SHORT, -101, 0), CNF_MESSAGE_DUE);
  EXPECT_EQ(range.nLower, -100);

  // A missing record is a failure, whereas a scale that is switched off accepts the value.
  EXPECT_EQ(Range(4711, DMA_TYPE_WORD, 1, 0), CNF_FAILED) << "no feature record";
}

TEST_F(ControlChecks, DatabaseLimitsAreShownAsTheControlShowsThem) {
  range = NumericRangeInfo{};
  range.wCheckFlags = CNF_RANGE_SCALE;
  range.dwDecimals = 1;
  // 200 lies outside -100 to 100, so the limits get filled in; one decimal gives divisor 10, and
  // -100 / 10 is shown as -10.
  ASSERT_EQ(RangeWith(268, DMA_TYPE_SHORT, 200), CNF_MESSAGE_DUE);
  EXPECT_EQ(range.nLower, -10) << "stored tenths shown whole";
  EXPECT_EQ(range.nUpper, 10);
  EXPECT_EQ(range.wDivisor, 10);
  EXPECT_EQ(range.fWhole, 0u);

  range = NumericRangeInfo{};
  range.wCheckFlags = CNF_RANGE_INCH;
  range.dwConversionMode = 1;
  ASSERT_EQ(RangeWith(268, DMA_TYPE_SHORT, 200), CNF_MESSAGE_DUE);
  EXPECT_EQ(range.nLower, -19);
  EXPECT_EQ(range.nUpper, 19);
  EXPECT_EQ(range.wDivisor, 1) << "no decimals";

  range = NumericRangeInfo{};
  range.wCheckFlags = CNF_RANGE_INCH;
  range.dwConversionMode = 0;
  range.dwDecimals = 2;
  ASSERT_EQ(RangeWith(268, DMA_TYPE_SHORT, 200), CNF_MESSAGE_DUE);
  EXPECT_EQ(range.nLower, -100) << "conversion mode 0 keeps the limits";
  // The divisor is ten to the power of dwDecimals: 1, 10 and 100 for 0, 1 and 2 decimals in this
  // test.
  EXPECT_EQ(range.wDivisor, 100);
}

// Calls the checks without the helpers, which always pass a value, a result and a range. A missing
// value reverts, while a missing output argument fails.
TEST_F(ControlChecks, MissingValuesAndArguments) {
  const ChangedSetting none{385, DMA_TYPE_WORD, nullptr};
  EXPECT_EQ(CNF_CheckNumericRange(&context, &none, result, &action, &range), CNF_REVERT);
  const INT32 value = 1;
  const ChangedSetting some{385, DMA_TYPE_WORD, &value};
  EXPECT_EQ(CNF_CheckNumericRange(&context, &some, nullptr, &action, &range), CNF_FAILED);
  EXPECT_EQ(CNF_CheckNumericRange(&context, &some, result, &action, nullptr), CNF_FAILED);
  EXPECT_EQ(CNF_EvaluateRuleFlags(hPrinter, &context, &some, nullptr, 8, &action, &range), CNF_FAILED);
  EXPECT_EQ(action, 1) << "the action is set before the arguments are looked at";
}

TEST_F(ControlChecks, TheFlagsWordPicksTheCheck) {
  struct Case {
    WORD flags;
    INT32 value;  // of setting 385
    WORD answer;
    WORD action;
  };
  // Flag 8 runs the range check, which refuses 45 and passes 100; flag 4 makes a message due by
  // itself. In 12 both apply: 45 gives the range's action 2, while 100 passes the range and keeps
  // action 1 from flag 4. Adding 64 to 4 turns the action into 4, with or without 32.
  const Case cases[] = {
      {1, 45, CNF_REVERT, 1},        {8, 45, CNF_MESSAGE_DUE, 2},   {8, 100, CNF_ACCEPT, 1},
      {12, 100, CNF_MESSAGE_DUE, 1}, {12, 45, CNF_MESSAGE_DUE, 2},  {4, 45, CNF_MESSAGE_DUE, 1},
      {36, 45, CNF_MESSAGE_DUE, 1},  {132, 45, CNF_MESSAGE_DUE, 1}, {68, 45, CNF_MESSAGE_DUE, 4},
      {100, 45, CNF_MESSAGE_DUE, 4}, {2, 45, CNF_FAILED, 1},        {16, 45, CNF_FAILED, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Flags(c.flags, 385, c.value), c.answer) << c.flags;
    EXPECT_EQ(action, c.action) << c.flags;
  }
}

TEST_F(ControlChecks, TheWatermarkStoreHoldsThirtyTwo) {
  const INT32 none = 0;
  EXPECT_EQ(Flags(16, 272, none), CNF_ACCEPT);
  // One below the limit still has room, and the answer is CNF_REVERT rather than CNF_ACCEPT; at 32
  // the message falls due with action 3.
  StoreStamps(31);
  EXPECT_EQ(Flags(16, 0x9001, none), CNF_REVERT);
  StoreStamps(32);
  EXPECT_EQ(Flags(16, 0x9001, none), CNF_MESSAGE_DUE);
  EXPECT_EQ(action, 3);
  const ChangedSetting stamp{0x9001, DMA_TYPE_SHORT, &none};
  // The rule called directly gives the same answer as through flag 16, and it needs a printer
  // handle.
  EXPECT_EQ(CNF_CheckStampCountRule(hPrinter, &context, &stamp, result, &action), CNF_MESSAGE_DUE);
  EXPECT_EQ(CNF_CheckStampCountRule(nullptr, &context, &stamp, result, &action), CNF_FAILED);
  EXPECT_EQ(Flags(16, 263, none), CNF_FAILED) << "another setting";
}

}  // namespace
