// The check of one setting over the constraint fixture: results left alone
// without rules, the filter, mode 1's look at the stored state, the modes,
// condition groups, reverse records and listed own values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "constraint_env.h"
#include "model_db/model_queries.h"

namespace {

using constraint_env::ConstraintEnv;
using constraint_env::Entries;
using constraint_env::HeldResult;
using constraint_env::TakeList;
using V = std::vector<WORD>;

class ConstraintCheck : public ConstraintEnv {};

TEST_F(ConstraintCheck, ASettingWithoutRulesLeavesTheResultByteForByte) {
  HeldResult result;
  result->wConflictCode = 5;
  result->wDetailBits = 0x0042;
  for (WORD id : {262, 8, 265})
    ASSERT_EQ(CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &result->pwRefresh, &result->wRefreshCount), 0);
  ASSERT_EQ(CNF_AppendUniqueId(9, CNF_FORWARD_INLINE, &result->pwForward, &result->wForwardCount), 0);
  // The bytes cover the pointers and the inline stores too. That makes a full comparison because
  // these four ids fit inline, so no entry lives outside the struct.
  BYTE before[sizeof(ConflictResult)];
  std::memcpy(before, result.p, sizeof(before));

  // This start value is not a usable address; it makes a null afterwards proof that the check
  // wrote to the out pointer itself.
  WORD* out = reinterpret_cast<WORD*>(1);
  EXPECT_EQ(Check(CNF_MODE_PLAIN, 333, result.p, &out), 0);  // 333 has no record in the fixture
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(std::memcmp(before, result.p, sizeof(before)), 0);

  // A list in a block of its own comes back with the same entries.
  for (WORD id = 1; id <= 22; ++id)
    ASSERT_EQ(CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &result->pwRefresh, &result->wRefreshCount), 0);
  const V refresh = Entries(result->pwRefresh, result->wRefreshCount);
  EXPECT_EQ(Check(CNF_MODE_PLAIN, 333, result.p), 0);
  EXPECT_EQ(Entries(result->pwRefresh, result->wRefreshCount), refresh);
  EXPECT_EQ(result->wConflictCode, 5);
}

TEST_F(ConstraintCheck, MissingArgumentsAnswerOneWithoutAList) {
  HeldResult result;
  WORD* out = reinterpret_cast<WORD*>(1);
  EXPECT_EQ(CNF_CheckSetting(0, hPrinter, nullptr, settings.data(), printer.data(), nullptr, 344, 0, nullptr,
                             result.p, &out, 0),
            1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CNF_CheckSetting(0, hPrinter, model, settings.data(), printer.data(), nullptr, 344, 0, nullptr,
                             nullptr, nullptr, 0),
            1);
  // The built-in rules and the database need the printer.
  EXPECT_EQ(CNF_CheckSetting(0, nullptr, model, settings.data(), printer.data(), nullptr, 344, 0, nullptr,
                             result.p, nullptr, 0),
            1);
}

TEST_F(ConstraintCheck, AFilterNamingNeitherTheSettingNorAPriorRefreshIdSkipsTheDatabase) {
  // With 380 at 1, setting 344 breaks a rule with code 3 as soon as the database is asked. A code
  // of 0 below is therefore the filter's work.
  Set(380, 1);
  const WORD elsewhere[] = {999, 0};
  const WORD itself[] = {344, 0};
  const WORD refreshed[] = {777, 0};
  const WORD empty[] = {0};
  struct Case {
    const char* what;
    const WORD* filter;
    bool priorRefresh;
    WORD code;
  } cases[] = {
      {"another setting", elsewhere, false, 0},
      {"the setting itself", itself, false, 3},
      {"an identifier the previous result refreshed", refreshed, true, 3},
      {"an empty filter", empty, false, 3},
      {"no filter", nullptr, false, 3},
  };
  for (const Case& c : cases) {
    HeldResult result;
    // 777 is put in the refresh list before the check, since the filter is compared with what the
    // result already holds, not just with 344.
    if (c.priorRefresh) CNF_AppendUniqueId(777, CNF_REFRESH_INLINE, &result->pwRefresh, &result->wRefreshCount);
    EXPECT_EQ(Check(CNF_MODE_PLAIN, 344, result.p, nullptr, c.filter), 0) << c.what;
    EXPECT_EQ(result->wConflictCode, c.code) << c.what;
    EXPECT_EQ(result->wForwardCount, c.code == 3 ? 1 : 0) << c.what;
  }
}

TEST_F(ConstraintCheck, ModeOneTakesTheStoredStateWhenItAlreadyConflicts) {
  Set(303, 5);
  Set(324, 1);  // the stored 5 fires record 1, code 6
  Set(333, 2);  // and the proposed 7 would fire record 2, code 3
  HeldResult result;
  WORD* out = reinterpret_cast<WORD*>(1);
  EXPECT_EQ(CheckProposed(CNF_MODE_RESOLVE, 303, 3, 7, result.p, &out), 0);
  EXPECT_EQ(out, nullptr);
  // The stored conflict is reported through the lists alone: record 1 is named, but the code stays
  // 0 and no out list is made. Both 324 and 333 are to be refreshed, although only the rule on 324
  // fired.
  EXPECT_EQ(result->wConflictCode, 0);
  EXPECT_EQ(Entries(result->pwForward, result->wForwardCount), V{1});
  EXPECT_EQ(Entries(result->pwRefresh, result->wRefreshCount), (V{324, 333}));

  // Mode 0 judges the proposed value.
  HeldResult plain;
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 303, 3, 7, plain.p, &out), 0);
  EXPECT_EQ(plain->wConflictCode, 3);
  EXPECT_EQ(Entries(plain->pwForward, plain->wForwardCount), V{2});
  // The other setting of the fired rule comes first, then the setting under check, then the
  // closing 0.
  EXPECT_EQ(TakeList(out), (V{333, 303, 0}));
}

TEST_F(ConstraintCheck, ModeOneJudgesTheProposedValueOverAQuietStoredState) {
  // 324 is left unset, unlike in the test before, so the stored 5 fires nothing and the check goes
  // on to the proposed 7.
  Set(303, 5);
  Set(333, 2);
  HeldResult result;
  WORD* out = nullptr;
  EXPECT_EQ(CheckProposed(CNF_MODE_RESOLVE, 303, 3, 7, result.p, &out), 0);
  EXPECT_EQ(result->wConflictCode, 3);
  EXPECT_EQ(Entries(result->pwForward, result->wForwardCount), V{2});
  EXPECT_EQ(TakeList(out), (V{333, 303, 0}));
  // The lists of a typical check never leave their inline stores.
  EXPECT_EQ(result->pwForward, result->awForwardInline);
  EXPECT_EQ(result->pwRefresh, result->awRefreshInline);

  // A proposed value nothing objects to.
  HeldResult quiet;
  EXPECT_EQ(CheckProposed(CNF_MODE_RESOLVE, 303, 3, 5, quiet.p, &out), 0);
  EXPECT_EQ(quiet->wConflictCode, 0);
  EXPECT_EQ(quiet->wForwardCount, 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ConstraintCheck, EachModeConsidersItsRecords) {
  // Records 5-8 of setting 296: flags 0x0203, 0x0108, 0x4009 and 0x0204
  // without conditions.
  struct Case {
    WORD mode;
    V fired;
    WORD code;
  } cases[] = {
      {CNF_MODE_PLAIN, {5, 6, 7, 8}, 8},
      {CNF_MODE_RESOLVE, {6, 8}, 8},
      {CNF_MODE_2, {5, 8}, 3},
      {CNF_MODE_PAGE, {7, 8}, 9},
      {7, {5, 6, 7, 8}, 8},
  };
  // One code stands for all fired records, the most severe rather than the largest: records 5 and
  // 8 give 3, 7 and 8 give 9, yet all four together give 8, which ranks above both. Mode 7 fires
  // the same records as CNF_MODE_PLAIN.
  for (const Case& c : cases) {
    HeldResult result;
    EXPECT_EQ(Check(c.mode, 296, result.p), 0) << c.mode;
    EXPECT_EQ(Entries(result->pwForward, result->wForwardCount), c.fired) << c.mode;
    EXPECT_EQ(result->wConflictCode, c.code) << c.mode;
  }
}

TEST_F(ConstraintCheck, GroupsOfAlternativesAndConjunctions) {
  // Record 3: (380 = 1 or 388 = 1) ends a group; 389 = 1 and 411 = 1 another.
  struct Case {
    const char* what;
    // The settings stored as 1, the rest being 0, and below them the list expected from the check.
    // An empty list also means that the code stays 0.
    V ones;
    V out;
  } cases[] = {
      {"nothing holds", {}, {}},
      {"the first alternative", {380}, {380, 344, 0}},
      {"the second alternative", {388}, {388, 344, 0}},
      {"the second group", {389, 411}, {389, 411, 344, 0}},
      {"both groups add their settings", {380, 389, 411}, {380, 389, 411, 344, 0}},
      {"half of the second group", {389}, {}},
      {"the end of the second group alone", {411}, {}},
      {"a failed group's matched member is dropped", {380, 389}, {380, 344, 0}},
  };
  for (const Case& c : cases) {
    // Every row starts from four zeros, as the settings outlive the loop's turn and would
    // otherwise add up from row to row.
    for (WORD id : {380, 388, 389, 411}) Set(id, 0);
    for (WORD id : c.ones) Set(id, 1);
    HeldResult result;
    WORD* out = nullptr;
    EXPECT_EQ(Check(CNF_MODE_PLAIN, 344, result.p, &out), 0) << c.what;
    // Matched settings come in the order of the conditions, and 344 follows them. In the last row
    // 389 matches but 411 does not, so 389 must be taken back and just 380 stays.
    EXPECT_EQ(TakeList(out), c.out) << c.what;
    EXPECT_EQ(result->wConflictCode, c.out.empty() ? 0 : 3) << c.what;
    // The refresh list names all four settings even in rows where nothing holds, because a change
    // in one of them could alter the outcome.
    EXPECT_EQ(Entries(result->pwRefresh, result->wRefreshCount), (V{380, 388, 389, 411})) << c.what;

    // Without an out list the first satisfied group decides.
    HeldResult bare;
    EXPECT_EQ(Check(CNF_MODE_PLAIN, 344, bare.p), 0) << c.what;
    EXPECT_EQ(bare->wConflictCode, result->wConflictCode) << c.what;
  }
}

TEST_F(ConstraintCheck, ModeOneDropsAGroupWhoseMemberStandsInConflict) {
  Set(380, 1);
  Set(414, 1);  // 380 then fires record 4 with code 1
  HeldResult plain;
  EXPECT_EQ(Check(CNF_MODE_PLAIN, 344, plain.p), 0);
  EXPECT_EQ(plain->wConflictCode, 3);

  HeldResult resolve;
  WORD* out = nullptr;
  EXPECT_EQ(Check(CNF_MODE_RESOLVE, 344, resolve.p, &out), 0);
  // In resolve mode the group of 380 is dropped, and 389 and 411 are still unset, so no group is
  // left to make the record fire.
  EXPECT_EQ(resolve->wConflictCode, 0);
  EXPECT_EQ(out, nullptr);

  // The second group still counts.
  Set(389, 1);
  Set(411, 1);
  HeldResult second;
  EXPECT_EQ(Check(CNF_MODE_RESOLVE, 344, second.p, &out), 0);
  EXPECT_EQ(second->wConflictCode, 3);
  // 380 is still stored as 1, yet it is missing here, because its dropped group adds no settings.
  EXPECT_EQ(TakeList(out), (V{389, 411, 344, 0}));
}

TEST_F(ConstraintCheck, AReverseRecordFiresWhenTheStoredValueDoesNotHold) {
  HeldResult result;
  WORD* out = nullptr;
  // The stored value of 414 is not 2 yet, so the proposed 2 meets a condition that does not hold,
  // and that is what fires a reverse record.
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 414, 3, 2, result.p, &out), 0);
  EXPECT_EQ(result->wConflictCode, 3);
  EXPECT_EQ(Entries(result->pwReverse, result->wReverseCount), V{1});
  EXPECT_EQ(Entries(result->pwRefresh, result->wRefreshCount), V{414});
  // 414 is both the condition's setting and the one under check, and it appears once.
  EXPECT_EQ(TakeList(out), (V{414, 0}));

  Set(414, 2);
  HeldResult held;
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 414, 3, 2, held.p), 0);
  EXPECT_EQ(held->wConflictCode, 0);
  EXPECT_EQ(held->wReverseCount, 0);
}

// A record without conditions fires as soon as it is evaluated, whatever its
// direction and the mode: a reverse record whose own condition holds (and so
// would not fire) fires once its condition list is empty.
TEST_F(ConstraintCheck, ARecordWithoutConditionsFiresInEitherDirectionAndEveryMode) {
  Set(414, 2);
  WORD type = 0;
  ModelRecord* feature = nullptr;
  ASSERT_EQ(DDD_FindItemRecord(TRUE, model->main, model->companion, 414, nullptr, &type, &feature), DDD_OK);
  ModelRecord* read = nullptr;
  ASSERT_EQ(DDD_ReadRecordByIndex(TRUE, model->main, model->companion, DDD_REC_CONSTRAINT2, 1, &read), DDD_OK);
  auto* source = reinterpret_cast<DddConstraintRecord*>(read);
  ASSERT_EQ(DDD_ResolveValueList(model->main, &source->element), DDD_OK);
  ConstraintRecord record{};
  CNF_ViewConstraintRecord(source, 1, &record);
  // The record must start with conditions, or the quiet first evaluation would say nothing about
  // the effect of emptying the list.
  ASSERT_GT(record.wConditionCount, 0);
  const ChangedSetting changed{414, 0, nullptr};
  WORD bits = 0;
  EXPECT_EQ(CNF_EvaluateConstraint(CNF_MODE_PLAIN, CNF_DIR_REVERSE, hPrinter, &context, &changed, &record, feature,
                                   nullptr, nullptr, nullptr, &bits),
            0)
      << "the own condition holds";
  record.wConditionCount = 0;
  for (const WORD direction : {CNF_DIR_REVERSE, CNF_DIR_FORWARD}) {
    for (const WORD mode : {CNF_MODE_PLAIN, CNF_MODE_RESOLVE, CNF_MODE_2, CNF_MODE_PAGE}) {
      EXPECT_EQ(CNF_EvaluateConstraint(mode, direction, hPrinter, &context, &changed, &record, feature, nullptr,
                                       nullptr, nullptr, &bits),
                3)
          << "direction " << direction << ", mode " << mode;
    }
  }
  // Released last, as the evaluations above still use the feature and the view made from the read
  // record.
  DDD_ReleaseRecord(read);
  DDD_ReleaseRecord(feature);
}

TEST_F(ConstraintCheck, SeveralListedOwnValuesTryOnlyTheValueLookedFor) {
  // 333 at 3 meets the rule's condition in every row, so the code depends on the own value alone:
  // 7 and 9 are listed, 8 and 4 are not.
  Set(333, 3);
  struct Case {
    const char* what;
    bool proposed;
    WORD value;
    WORD code;
  } cases[] = {
      {"a listed proposed value", true, 7, 3},
      {"an unlisted proposed value", true, 8, 0},
      {"the stored value when none is proposed", false, 9, 3},
      {"an unlisted stored value", false, 4, 0},
  };
  for (const Case& c : cases) {
    HeldResult result;
    if (c.proposed) {
      // Flag 1: the feature's records, although a value is given.
      EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 324, 3, c.value, result.p, nullptr, 1), 0) << c.what;
    } else {
      Set(324, c.value);
      EXPECT_EQ(Check(CNF_MODE_PLAIN, 324, result.p), 0) << c.what;
    }
    EXPECT_EQ(result->wConflictCode, c.code) << c.what;
    EXPECT_EQ(result->wForwardCount, c.code != 0 ? 1 : 0) << c.what;
  }
}

TEST_F(ConstraintCheck, AConstraintRecordThatCannotBeReadEndsTheCheck) {
  // Takes the place of the database opened in SetUp. Printer and model still open, so the 1 below
  // comes from the check and not from a missing argument.
  UseDatabase(u"F:\\CNFBAD.DDD");
  HeldResult result;
  WORD* out = reinterpret_cast<WORD*>(1);
  EXPECT_EQ(Check(CNF_MODE_PLAIN, 303, result.p, &out), 1);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ConstraintCheck, MemoryShortWhileCopyingTheResultAnswersTwo) {
  Set(380, 1);
  HeldResult result;
  // A refresh list in a block of its own: keeping the previous result needs one.
  for (WORD id = 1; id <= 22; ++id)
    ASSERT_EQ(CNF_AppendUniqueId(id, CNF_REFRESH_INLINE, &result->pwRefresh, &result->wRefreshCount), 0);
  WORD* out = reinterpret_cast<WORD*>(1);
  // Armed after the appends, which need a block for the 21st id, so that the first allocation
  // inside the check is the one that fails.
  platform::testing::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(Check(CNF_MODE_PLAIN, 344, result.p, &out), 2);
  platform::testing::ClearFailures();
  EXPECT_EQ(out, nullptr);
  // The same result serves again after the failure, and the out list is complete, so the failed
  // call left it usable.
  EXPECT_EQ(Check(CNF_MODE_PLAIN, 344, result.p, &out), 0);
  EXPECT_EQ(TakeList(out), (V{380, 344, 0}));
}

}  // namespace
