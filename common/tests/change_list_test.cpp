// Writing settings on request over the constraint fixture: change lists by
// record, the database defaults they stand for, value entries, single writes
// and compares, and one condition against the stored settings.
#include <gtest/gtest.h>

#include <vector>

#include "constraint_env.h"
#include "model_db/model_queries.h"

namespace {

using constraint_env::ConstraintEnv;
using constraint_env::Entries;
using V = std::vector<WORD>;

// Exercises the functions that write settings on request and record which ones changed. The
// fixture passes the changed list by address with its count, starting in an inline array that may
// be replaced by global memory. Entries accumulate across calls until wChanged is set back to 0,
// and what is already listed affects later default writes. The remaining tests cover single
// writes, comparisons and one condition, using the numeric answers to tell the outcomes apart.
class ChangeLists : public ConstraintEnv {
 protected:
  WORD awInline[CNF_CHANGED_INLINE] = {};
  WORD* pwChanged = awInline;
  WORD wChanged = 0;

  void TearDown() override {
    // The inline array is part of the fixture and must not be freed; a different pointer means the
    // list moved to global memory.
    if (pwChanged != awInline) GlobalFree(pwChanged);
    ConstraintEnv::TearDown();
  }

  WORD Apply(BOOL fForward, const V& records) {
    // fForward chooses between forward and reverse records, so the same number can name different
    // records.
    return CNF_CheckRecordList(fForward, &context, &pwChanged, &wChanged, static_cast<WORD>(records.size()),
                               records.data());
  }
};

TEST_F(ChangeLists, RecordsWriteTheirChangesAndTheDefaultsTheyStandFor) {
  // Record 10 writes 411 = 55; record 9, flagged exactly 3, writes 8's
  // default into 262, 389's own default into 389, and leaves 411 alone.
  EXPECT_EQ(Apply(TRUE, {10, 9}), CNF_SOMETHING_CHANGED);
  EXPECT_EQ(Entries(pwChanged, wChanged), (V{411, 262, 389}));
  EXPECT_EQ(Get(411), 55u);
  EXPECT_EQ(Get(262), 9u);
  EXPECT_EQ(Get(389), 42u);

  // Resetting the count forgets the changes but not the stored values. 411 still holds 55, and
  // since it is no longer listed, record 9 now writes its default 77.
  wChanged = 0;
  EXPECT_EQ(Apply(TRUE, {9}), CNF_SOMETHING_CHANGED);
  EXPECT_EQ(Get(411), 77u) << "not changed before in this list";
}

TEST_F(ChangeLists, EmptyListsUnreadableRecordsAndReverseRecords) {
  EXPECT_EQ(Apply(TRUE, {}), CNF_NOTHING_CHANGED);
  EXPECT_EQ(Apply(TRUE, {1}), CNF_NOTHING_CHANGED) << "no change list";
  EXPECT_EQ(Apply(FALSE, {1}), CNF_NOTHING_CHANGED) << "reverse record 1";
  EXPECT_EQ(Apply(TRUE, {99}), 1);
  EXPECT_EQ(Apply(FALSE, {2}), 1);
  // None of the calls above, failed ones included, may have added an entry.
  EXPECT_EQ(wChanged, 0);
  // Without a changed list the changes are still written.
  const WORD ten = 10;
  EXPECT_EQ(CNF_CheckRecordList(TRUE, &context, nullptr, nullptr, 1, &ten), CNF_SOMETHING_CHANGED);
  EXPECT_EQ(Get(411), 55u);
}

TEST_F(ChangeLists, AWalkWithoutAResultAppliesTheChangesOfFiredRecords) {
  WORD type = 0;
  ModelRecord* feature = nullptr;
  ASSERT_EQ(DDD_FindItemRecord(TRUE, model->main, model->companion, 296, nullptr, &type, &feature), DDD_OK);
  const ChangedSetting changed{296, 0, nullptr};
  // The null after the changed setting stands where a result would go; without one, the walk
  // writes the fired record's change, 414 = 9.
  EXPECT_EQ(CNF_WalkConstraintList(CNF_MODE_PLAIN, FALSE, CNF_DIR_FORWARD, hPrinter, &context, &changed, nullptr,
                                   feature, &pwChanged, &wChanged, nullptr, nullptr),
            0);
  EXPECT_EQ(Entries(pwChanged, wChanged), V{414});
  EXPECT_EQ(Get(414), 9u);
  // Unlike CNF_CheckRecordList, which accepts null here, the walk answers 1 when it has no changed
  // list.
  EXPECT_EQ(CNF_WalkConstraintList(CNF_MODE_PLAIN, FALSE, CNF_DIR_FORWARD, hPrinter, &context, &changed, nullptr,
                                   feature, nullptr, nullptr, nullptr, nullptr),
            1)
      << "without a changed list";
  // The lookup handed this record to the test, which has to release it after the last walk.
  DDD_ReleaseRecord(feature);
}

TEST_F(ChangeLists, SingleWritesTakeTheirSizeFromTheType) {
  const WORD word = 1234;
  const BYTE byte = 3;
  const DWORD flag = 1;
  LPCWSTR text = TEXT("Confidential");
  LOGFONTW font{};
  struct Case {
    ChangedSetting entry;
    WORD answer;
  } cases[] = {
      {{411, DMA_TYPE_WORD, &word}, 0},
      {{321, DMA_TYPE_BYTE, &byte}, 0},
      {{1333, DMA_TYPE_FLAG, &flag}, 0},
      {{297, DMA_TYPE_TEXT, &text}, 0},
      {{304, DMA_TYPE_FONT, &font}, 1},  // a font record is never written here
      {{411, 7, &word}, 1},
      {{411, DMA_TYPE_WORD, nullptr}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CNF_SetItemValue(&context, &c.entry), c.answer) << c.entry.wSettingId;
  // The refused entries for 411, type 7 and the null value, ran after the first one, so 1234 also
  // shows that they wrote nothing.
  EXPECT_EQ(Get(411), 1234u);
  EXPECT_EQ(Get(321), 3u);
  EXPECT_EQ(Get(1333), 1u);
  // Index 3 is the text entry, so the order of the table matters to this line.
  EXPECT_EQ(CNF_MatchItemValue(&context, &cases[3].entry), 9) << "the text as written";
}

// Answer 9 is equal and 10 different. A signed 55 against the stored word gives 7 although the
// number matches, a null value gives 6 and an unknown setting 1.
TEST_F(ChangeLists, MatchingTheStoredValue) {
  Set(411, 55);
  const WORD same = 55;
  const WORD other = 56;
  const SHORT signedSame = 55;
  struct Case {
    ChangedSetting entry;
    WORD answer;
  } cases[] = {
      {{411, DMA_TYPE_WORD, &same}, 9},    {{411, DMA_TYPE_WORD, &other}, 10},
      {{411, DMA_TYPE_SHORT, &signedSame}, 7}, {{411, DMA_TYPE_WORD, nullptr}, 6},
      {{30000, DMA_TYPE_WORD, &same}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CNF_MatchItemValue(&context, &c.entry), c.answer) << c.answer;
}

TEST_F(ChangeLists, ValueEntriesAreWrittenAndCounted) {
  const WORD a = 5;
  const WORD b = 6;
  const ChangedSetting entries[] = {{411, DMA_TYPE_WORD, &a}, {389, DMA_TYPE_WORD, &b}};
  EXPECT_EQ(CNF_CheckValueEntries(&context, &pwChanged, &wChanged, 2, entries), CNF_SOMETHING_CHANGED);
  EXPECT_EQ(Entries(pwChanged, wChanged), (V{411, 389}));
  EXPECT_EQ(Get(389), 6u);
  // wChanged still holds 2 from the call before, so the answer reflects this call's entries and
  // not the length of the list.
  EXPECT_EQ(CNF_CheckValueEntries(&context, &pwChanged, &wChanged, 0, entries), CNF_NOTHING_CHANGED);
  EXPECT_EQ(CNF_CheckValueEntries(&context, nullptr, &wChanged, 2, entries), 1);
  const ChangedSetting refused[] = {{411, DMA_TYPE_FONT, &a}};
  EXPECT_EQ(CNF_CheckValueEntries(&context, &pwChanged, &wChanged, 1, refused), 1);
}

// An answer of 1 means the condition holds, 0 that it does not, and 2 that it could not be
// decided. Operator 1 asks for a match in the list, 2 for no match, and 3 for a stored value below
// the limit.
TEST_F(ChangeLists, OneConditionAgainstTheStoredSettings) {
  WORD listed[2] = {1, 2};
  struct Case {
    const char* what;
    BYTE op;
    WORD count;
    WORD setting;
    WORD stored;
    WORD answer;
  } cases[] = {
      {"not 1 and not 2, stored 3", 2, 2, 411, 3, 1},
      {"not 1 and not 2, stored 2", 2, 2, 411, 2, 0},
      {"1 or 2, stored 2", 1, 2, 411, 2, 1},
      {"below 2, stored 2", 3, 1, 411, 2, 0},
      {"below 2, stored 1 (A is the second value)", 3, 2, 411, 1, 1},
      {"operator 2 over an empty list", 2, 0, 411, 3, 1},
      {"operator 1 over an empty list", 1, 0, 411, 1, 0},
      {"operator 3 over an empty list", 3, 0, 411, 1, 2},
      {"a setting outside every range", 1, 2, 30000, 0, 0},
      {"a setting the table lacks", 1, 2, 289, 0, 2},
  };
  for (const Case& c : cases) {
    // The rows for 30000 and 289 have no stored value to prepare; they test settings that cannot
    // be read.
    if (c.setting == 411) Set(411, c.stored);
    DddCell cell{};
    cell.bByte = c.op;
    cell.wSecond = c.setting;
    cell.value.wType = DMA_TYPE_WORD;
    // The length is that of one word, 2 bytes, however many values there are; the count travels in
    // fHasValue.
    cell.value.wLength = c.count != 0 ? 2 : 0;
    cell.value.u.pValue = c.count != 0 ? listed : nullptr;
    cell.fHasValue = c.count;
    // A single value has to be the 2, so the pointer skips the first entry: "below 2, stored 2"
    // then compares 2 with 2 and gives 0.
    if (c.count == 1) cell.value.u.pValue = &listed[1];
    const ChangedSetting changed{411, 0, nullptr};
    // Starting with all bits set shows that the call clears them itself, even when it answers 2.
    WORD bits = 0xFFFF;
    EXPECT_EQ(CNF_EvaluateCondition(&context, &changed, &cell, nullptr, &bits), c.answer) << c.what;
    EXPECT_EQ(bits, 0) << c.what;
  }
}

}  // namespace
