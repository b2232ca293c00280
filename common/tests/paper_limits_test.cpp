// Paper-size limits over the constraint fixture: sizes by code, range
// records, the job summary, the rule kinds, the user size's own bounds and
// the checks of operators 7-12.
#include <gtest/gtest.h>

#include <vector>

#include "constraint_env.h"

namespace {

using constraint_env::ConstraintEnv;
using constraint_env::HeldResult;

// Each test puts settings into the fixture's context, calls one paper check directly or the whole
// rule check, and compares the numeric answer and the detail bits. UserPaper stores a user size
// and its source; SourceRange and LimitRule wrap a bare condition or record around an operator or
// kind. They pass a change without a value, so the checks work from the stored settings. The
// detail bits go in and come out through one pointer, so the value they start with is part of each
// test.
class PaperLimits : public ConstraintEnv {
 protected:
  // A user paper of this size, chosen in setting 262, fed from source 7.
  void UserPaper(WORD wWidth, WORD wLength, WORD wSource = 7) {
    // Code 256 takes its size from settings 1863 and 1864, so all three have to be written
    // together.
    Set(262, 256);
    Set(1863, wWidth);
    Set(1864, wLength);
    Set(265, wSource);
  }

  // Answers 9 for a paper outside the range, 10 when there is nothing to object to and 1 when the
  // range record is missing. The null value in the change makes the check read setting 262 from
  // the context.
  WORD SourceRange(BYTE byOperator, WORD* pwBits) {
    ConstraintCondition condition{};
    condition.byOperator = byOperator;
    condition.wSettingId = 262;
    const ChangedSetting changed{262, 0, nullptr};
    return CNF_CheckSourcePaperRange(&context, &changed, &condition, pwBits);
  }

  // The kind travels in the record's wFlags. pwBits is handed over untouched, so the caller's
  // starting value decides whether bits that were added, cleared or left alone can be told apart.
  WORD LimitRule(WORD wMode, WORD wFlags, WORD* pwBits) {
    ConstraintRecord record{};
    record.own.wFlags = wFlags;
    const ChangedSetting changed{388, 0, nullptr};
    return CNF_CheckPaperLimitRule(wMode, &context, &changed, &record, pwBits);
  }
};

TEST_F(PaperLimits, SizesByPaperCode) {
  Set(1863, 1234);
  Set(1864, 2345);
  // A custom slot keeps its width at 5889 plus the slot and its length at 5909 plus the slot, so
  // slot 5 uses 5894 and 5914.
  Set(5889, 1111);  // slot 0, code 262
  Set(5909, 2222);
  Set(5894, 3333);  // slot 5, code 287
  Set(5914, 4444);
  struct Case {
    WORD code;
    BOOL found;
    WORD width, length;
  } cases[] = {
      {9, TRUE, 2100, 2970}, {256, TRUE, 1234, 2345}, {262, TRUE, 1111, 2222},
      {287, TRUE, 3333, 4444}, {4242, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    WORD width = 0;
    WORD length = 0;
    EXPECT_EQ(CNF_GetPaperSize(&context, c.code, &width, &length), c.found) << c.code;
    EXPECT_EQ(width, c.width) << c.code;
    EXPECT_EQ(length, c.length) << c.code;
  }
}

// Answer 0 means the limits were filled in, 7 that the range exists but does not limit the paper,
// and 1 that no range was found for the type and id.
TEST_F(PaperLimits, RangeLimitsApplyOnlyToRangesOfThePaper) {
  struct Case {
    WORD type, id, answer;
  } cases[] = {
      {5, 7, 0}, {6, 5, 0}, {5, 9, 7}, {5, 0, 1}, {7, 1, 1}, {5, 99, 1},
  };
  for (const Case& c : cases) {
    WORD limits[4] = {};
    // The outputs run smallest width, smallest length, largest width, largest length: 900, 2500,
    // 2970, 4320 is a range of 900-2970 by 2500-4320.
    EXPECT_EQ(CNF_GetRangeLimits(model, c.type, c.id, &limits[0], &limits[1], &limits[2], &limits[3]), c.answer)
        << c.type << "/" << c.id;
    if (c.answer == 0) {
      EXPECT_EQ(std::vector<WORD>(limits, limits + 4), (std::vector<WORD>{900, 2500, 2970, 4320}));
    }
  }
}

TEST_F(PaperLimits, TheSummaryFollowsDeferringCodesAndTheProposedValue) {
  // Paper 267 defers to setting 8 and source 258 defers to setting 13, so the summary must report
  // 256 and 7 and not the deferring codes.
  Set(262, 267);
  Set(8, 256);
  Set(265, 258);
  Set(13, 7);
  JobSummary summary{};
  // Starting with all bits set shows that the summary replaces the bits: the exact comparison
  // below leaves no room for old ones.
  WORD bits = 0xFFFF;
  ASSERT_EQ(CNF_ReadJobSummary(&context, nullptr, &summary, &bits), 1);
  EXPECT_EQ(summary.wPaper, 256);
  EXPECT_EQ(summary.wSource, 7);
  EXPECT_EQ(bits, 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x0800);

  const WORD proposed = 9;
  // The proposed 9 stands in for the stored 267, so setting 8 is no longer consulted for the
  // paper.
  const ChangedSetting changed{262, DMA_TYPE_WORD, &proposed};
  ASSERT_EQ(CNF_ReadJobSummary(&context, &changed, &summary, &bits), 1);
  EXPECT_EQ(summary.wPaper, 9);
  EXPECT_EQ(bits & 0x0001, 0) << "the proposed paper does not defer";
}

TEST_F(PaperLimits, TheSourceRangeOfOperatorsSevenToTwelve) {
  // 2,100 x 2,970 against source 7's range, 900-2,970 wide by 2,500-4,320 long.
  UserPaper(2100, 2970);
  // Operator 8 takes its range from setting 389, not from the paper source in 265.
  Set(389, 7);
  struct Case {
    BYTE op;
    WORD answer;
    WORD bits;
  } cases[] = {
      {7, 10, 0}, {10, 10, 0},
      {11, 9, 0x000A},  // turned, it is too short
      {12, 10, 0},      // either way round
      {8, 10, 0},
  };
  // Operator 11 measures the paper turned: 2970 wide still fits 900-2970, but 2100 long is under
  // 2500, hence answer 9. Operator 12 accepts the upright fit.
  for (const Case& c : cases) {
    // All bits start set, so an expected 0 proves that a fitting paper clears them.
    WORD bits = 0xFFFF;
    EXPECT_EQ(SourceRange(c.op, &bits), c.answer) << int(c.op);
    EXPECT_EQ(bits, c.bits) << int(c.op);
  }
  WORD bits = 0;
  Set(389, 9);  // a range that does not speak of the paper leaves the bits of 389
  EXPECT_EQ(SourceRange(8, &bits), 9);
  // Bit 0x0002 stands for the paper and 0x0010 for setting 389; a misfit against the source's
  // range gives 0x0008 in place of 0x0010.
  EXPECT_EQ(bits, 0x0012);
  UserPaper(2100, 2970, 9);
  EXPECT_EQ(SourceRange(7, &bits), 9) << "the source's range does not speak of the paper";
  EXPECT_EQ(bits, 0x000A);
  UserPaper(2100, 2970, 99);
  EXPECT_EQ(SourceRange(7, &bits), 1) << "no range record of the source";
  // The source is still 99, which answered 1 just above, so the 10 below shows that the kind of
  // paper is decided before the range is looked up.
  Set(262, 9);
  EXPECT_EQ(SourceRange(11, &bits), 10) << "not a user paper";
}

TEST_F(PaperLimits, RuleKindsMeasureTheirPaperAgainstTheirRange) {
  Set(410, 256);
  Set(408, 4);
  UserPaper(3000, 2970);  // wider than range 4 allows
  // A misfit adds its bits to those already there, so 0x0001 has to survive the call.
  WORD bits = 0x0001;
  EXPECT_EQ(LimitRule(CNF_MODE_PLAIN, CNF_KIND_RANGE4_410 | 3, &bits), 1);
  EXPECT_EQ(bits, 0x0001 | 0x0040 | 0x0200);

  bits = 0x0001;
  // The paper is still too wide here, so only the skip flag can turn the answer to 0.
  EXPECT_EQ(LimitRule(CNF_MODE_RESOLVE, CNF_KIND_RANGE4_410 | CNF_FLAG_SKIP_MODE1, &bits), 0);
  EXPECT_EQ(bits, 0x0001) << "a record the mode skips leaves the bits alone";

  Set(1863, 2100);
  bits = 0xFFFF;
  EXPECT_EQ(LimitRule(CNF_MODE_PLAIN, CNF_KIND_RANGE4_410, &bits), 0);
  EXPECT_EQ(bits, 0) << "a fitting paper clears what earlier records set";

  struct Case {
    const char* what;
    WORD kind;
    WORD answer;
    WORD bits;
  } cases[] = {
      {"setting 389's range while 1313 is 0", CNF_KIND_SETTING389, 0, 0},
      {"the banner's range without a banner", CNF_KIND_BANNER, 0, 0},
      {"a kind no check knows", 0x3C00, 0, 0},
      {"a source whose range does not speak of the paper", CNF_KIND_SOURCE, 1, 0x000A},
      {"a range record that cannot be read", CNF_KIND_RANGE2_PAPER, 2, 0xFFFF},
  };
  UserPaper(3000, 2970, 9);
  // This leaves the last case without a readable range: it answers 2 and keeps the bits as they
  // were.
  Set(266, 99);
  for (const Case& c : cases) {
    bits = 0xFFFF;
    // Because a misfit only adds bits, starting from 0xFFFF would hide which ones it set.
    if (c.answer == 1) bits = 0;
    EXPECT_EQ(LimitRule(CNF_MODE_PLAIN, c.kind, &bits), c.answer) << c.what;
    EXPECT_EQ(bits, c.bits) << c.what;
  }
  // A nonzero 1313 brings setting 389's range into play, and 3000 is wider than the 2970 that
  // range 7 allows.
  Set(1313, 1);
  Set(389, 7);
  bits = 0;
  EXPECT_EQ(LimitRule(CNF_MODE_PLAIN, CNF_KIND_SETTING389, &bits), 1);
  EXPECT_EQ(bits, 0x0012);
  // Setting 332 turns the banner on and 333 names its source, whose range 7 again stops at 2970.
  Set(332, 1);
  Set(333, 7);
  bits = 0;
  EXPECT_EQ(LimitRule(CNF_MODE_PLAIN, CNF_KIND_BANNER, &bits), 1);
  EXPECT_EQ(bits, 0x0802);
}

TEST_F(PaperLimits, AFiredRecordOfAPaperKindFiresOnlyWhenThePaperMisfits) {
  Set(410, 256);
  Set(408, 4);
  UserPaper(3000, 2970);
  HeldResult result;
  // The 0 returned says that the check ran; whether there is a conflict is read from the result.
  ASSERT_EQ(Check(CNF_MODE_PLAIN, 388, result.p), 0);
  EXPECT_EQ(result->wConflictCode, 3);
  EXPECT_EQ(result->wForwardCount, 1);
  // These are 0x0040 and 0x0200, the same bits the rule adds when called directly.
  EXPECT_EQ(result->wDetailBits, 0x0240);

  Set(1863, 2100);
  HeldResult fits;
  ASSERT_EQ(Check(CNF_MODE_PLAIN, 388, fits.p), 0);
  EXPECT_EQ(fits->wConflictCode, 0);
  EXPECT_EQ(fits->wForwardCount, 0);
}

TEST_F(PaperLimits, TheUserSizeAgainstItsOwnBounds) {
  ConstraintRecord record{};
  record.own.wFlags = CNF_KIND_CUSTOM_BOUNDS;
  const ChangedSetting changed{388, 0, nullptr};
  UserPaper(3000, 2970);  // paper 256 allows 900-2,970 by 1,400-4,320
  EXPECT_EQ(CNF_CheckCustomPaperBounds(CNF_MODE_PLAIN, &context, &changed, &record), 1);
  EXPECT_EQ(CNF_CheckCustomPaperBounds(CNF_MODE_PAGE, &context, &changed, &record), 0) << "mode 3 skips it";
  // The length sits exactly on the lower bound of 1400, so the bounds themselves are allowed.
  UserPaper(2100, 1400);
  EXPECT_EQ(CNF_CheckCustomPaperBounds(CNF_MODE_PLAIN, &context, &changed, &record), 0);
  Set(262, 9);
  EXPECT_EQ(CNF_CheckCustomPaperBounds(CNF_MODE_PLAIN, &context, &changed, &record), 0) << "not a user paper";
  Set(262, 262);  // custom slot 0 has no paper record of its own
  EXPECT_EQ(CNF_CheckCustomPaperBounds(CNF_MODE_PLAIN, &context, &changed, &record), 2);
}

TEST_F(PaperLimits, OperatorNineTheOptionSizeBounds) {
  // Slot 0 is 2100 by 2970, and both sides lie above the 2000 limit of bounds 20.
  Set(262, 262);  // custom slot 0
  Set(5889, 2100);
  Set(5909, 2970);
  const ChangedSetting changed{388, 0, nullptr};
  WORD bits = 0;
  EXPECT_EQ(CNF_CheckOptionPaperBounds(&context, &changed, 20, &bits), 9) << "outside 1,000-2,000";
  EXPECT_EQ(bits, 0x0002);
  Set(5889, 1500);
  Set(5909, 1500);
  EXPECT_EQ(CNF_CheckOptionPaperBounds(&context, &changed, 20, &bits), 10);
  EXPECT_EQ(bits, 0);
  EXPECT_EQ(CNF_CheckOptionPaperBounds(&context, &changed, 99, &bits), 1) << "no such bounds";
  // Paper 267 passes the question on to setting 8, whose user size of 2500 by 1500 is too wide.
  Set(262, 267);
  Set(8, 256);
  Set(1863, 2500);
  Set(1864, 1500);
  EXPECT_EQ(CNF_CheckOptionPaperBounds(&context, &changed, 20, &bits), 9) << "setting 8's user size";
  Set(8, 9);
  EXPECT_EQ(CNF_CheckOptionPaperBounds(&context, &changed, 20, &bits), 10) << "setting 8 not a user paper";
  Set(262, 9);
  EXPECT_EQ(CNF_CheckOptionPaperBounds(&context, &changed, 20, &bits), 10) << "a fixed paper";
}

}  // namespace
