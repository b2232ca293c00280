// The gate of a setting change over the page fixture model with the real
// data manager and constraint engine: the rule table, a value that is the
// one stored, the finishing settings that follow the orientation, the full
// watermark store, a range warning, the settings a change writes with its
// fired records, and the edit box whose number format a range check reads.
#include <vector>

#include "finish_positions.h"
#include "item_bindings_env.h"
#include "page_engine/edit_records.h"
#include "page_engine/setting_rules.h"

namespace setting_rules_test {

using namespace item_bindings_env;
using page_conflict_env::kQuestionBox;
using page_conflict_env::kWarningBox;
using page_conflict_env::TakeIds;
using page_conflict_env::W;
using page_conflict_env::WText;

// The window number the fixture activates last. Each ShowItems call here places its items in this
// window, where PG_FindEditFormat looks for them; the last test moves state.nActiveWindow on to 3
// and the same items are no longer found.
constexpr INT kActiveWindow = 2;

// Sends setting changes through PG_CheckSettingChange. A test stores the starting values, prepares
// an outcome with Result, queues the message box it expects and then calls Change; the box has to
// be queued first because it opens inside that call. The answer, the list of written ids and the
// stored values are compared afterwards.
class SettingRulesTest : public ItemBindingsTest {
 protected:
  void SetUp() override {
    ItemBindingsTest::SetUp();
    state.nActiveWindow = kActiveWindow;
    WarmUpChanges();
  }

  // The type the data manager stores a setting in.
  WORD TypeOf(WORD wSetting) {
    // Ids from PG_FIRST_UNSTORED_ID upward have no stored value to ask about, so the lookup is
    // skipped and they go out as WORD. For the others DMAC_GetValue overwrites the type; the size
    // and value it also returns are not used.
    WORD type = DMA_TYPE_WORD;
    INT size = 0;
    ULONG_PTR value = 0;
    if (wSetting < PG_FIRST_UNSTORED_ID) {
      EXPECT_EQ(DMAC_GetValue(wSetting, settings.data(), printer.data(), &type, &size, &value), DMA_OK);
    }
    return type;
  }

  // A change of a number setting to value (null: no value) in its stored
  // type, with the answer and the zero-terminated list it hands out.
  WORD Change(WORD wSetting, const DWORD* pValue, std::vector<WORD>* pIds = nullptr) {
    const WORD wType = TypeOf(wSetting);
    // Starts as a non-null dummy, so the null check below proves that the call itself cleared the
    // pointer on an answer without a write.
    WORD* ids = reinterpret_cast<WORD*>(1);
    const WORD answer = PG_CheckSettingChange(page, hPrinter, PG_CHANGE_FROM_CONTROL, model, settings.data(), printer.data(), wSetting,
                                              wType, pValue, &ids, result);
    EXPECT_EQ(ids != nullptr, answer == PG_CHANGE_WRITTEN) << "a list comes only with a write";
    std::vector<WORD> taken = TakeIds(ids);
    // The list is replaced, not extended, so a vector reused for a second change holds the ids of
    // that change alone.
    if (pIds != nullptr) *pIds = taken;
    return answer;
  }
};

// The flag word depends on the setting and on whether a value comes with it: setting 7 gives 0x01
// without one and 0x84 with one, 296 gives 0x24 and 0x44, while 13 gives 0x04 both ways.
TEST_F(SettingRulesTest, TheTableGivesEachSettingItsFlags) {
  struct Case {
    WORD setting;
    BOOL withValue;
    WORD flags;
  } cases[] = {
      {7, FALSE, 0x01},     {7, TRUE, 0x84},      {295, TRUE, 0x84},    {296, FALSE, 0x24},
      {296, TRUE, 0x44},    {263, TRUE, 0x08},    {274, FALSE, 0x08},   {285, TRUE, 0x08},
      {286, FALSE, 0x04},   {12, TRUE, 0x0C},     {8210, FALSE, 0x0C},  {36865, FALSE, 0x10},
      {272, TRUE, 0x10},    {321, TRUE, 0x64},    {262, FALSE, 0x44},   {1333, TRUE, 0x24},
      {13, FALSE, 0x04},    {13, TRUE, 0x04},     {0, FALSE, 0x04},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PG_GetSettingRuleFlags(c.setting, c.withValue), c.flags) << c.setting << " " << c.withValue;
}

TEST_F(SettingRulesTest, TheValueStoredIsKeptWithoutRulesExceptForTheScale) {
  // The orientation holds landscape; a question would come if the rules ran.
  Result(3, {4});
  const DWORD landscape = 2;
  // KEPT alone would not prove that the rules were skipped, since a declined question gives the
  // same answer. The check that no box was shown makes the difference.
  EXPECT_EQ(Change(SETID_ORIENTATION, &landscape), PG_CHANGE_KEPT);
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
  // The scale runs its range check over the edit box that shows it and
  // writes the value again.
  static NumberFormat format{0, 0};
  static const EditSpec spec{PG_EDIT_NUMERIC, 3, nullptr, &format, 0xFF, nullptr};
  static const EditKindData kindData{&spec};
  CtrlInfo items[] = {Item(1004, kScale, 1, PG_KIND_EDIT)};
  items[0].pKindData = &kindData;
  ShowItems(kActiveWindow, items, 1);
  // The range check reads the number format from a box that shows the scale now, so the item is
  // bound, its values loaded and its current entry selected before the change is made.
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  ASSERT_TRUE(PG_LoadBindingValues(&pageContext, items, 1));
  ASSERT_TRUE(PG_SelectCurrentEntries(&pageContext, items, 1));
  // Replaces the code 3 prepared at the top, so no question comes between the range check and the
  // write.
  Result(0);
  const DWORD scale = 25;
  std::vector<WORD> ids;
  EXPECT_EQ(Change(263, &scale, &ids), PG_CHANGE_WRITTEN);
  EXPECT_EQ(ids, std::vector<WORD>{263});
  // Out of the database's limits the warning names the setting.
  const DWORD tooLarge = 401;
  // 401 is one past the upper limit. The warning can just be acknowledged, the answer is KEPT, and
  // the 25 written a moment ago, itself the lower limit, is still stored.
  Expect(IDOK, kWarningBox, u"Scale must lie between 25 and 400.");
  EXPECT_EQ(Change(263, &tooLarge), PG_CHANGE_KEPT);
  EXPECT_EQ(Get(263), 25u);
  // Gives the bindings back while items, a local array, still exists.
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
}

// Turning the page to portrait must recompute the finishing choice, the staple and the punch from
// their stored position codes. The expected values are taken from the mapping functions first, so
// the test follows the tables and does not repeat their numbers.
TEST_F(SettingRulesTest, TheOrientationRewritesTheFinishingSettingsFromTheirPositions) {
  Set(SETID_FINISH_EDGE, 1);
  Set(SETID_FINISH_POSITION, 1);
  // Position codes the tables map in portrait on edge 1.
  FinishPositionKey key{DMORIENT_PORTRAIT, 1, 0, 0};
  WORD staple = 0;
  WORD punch = 0;
  WORD stapleValue = 0;
  WORD punchValue = 0;
  // Tries the candidate codes in order and keeps the first that maps to a non-zero value,
  // separately for staple and punch. Zero in staple or punch means nothing found yet, which works
  // because none of the candidates is zero. value is cleared in each round so that an earlier
  // result cannot be taken for a new one.
  for (WORD code : {0x0101, 0x0202, 0x0303, 0x0404, 0x0606}) {
    key.wPosition = code;
    WORD value = 0;
    if (staple == 0 && UTIL_MapFinishPositionOf(SETID_STAPLE, &key, &value) == 0 && value != 0) {
      staple = code;
      stapleValue = value;
    }
    if (punch == 0 && UTIL_MapFinishPositionOf(SETID_PUNCH, &key, &value) == 0 && value != 0) {
      punch = code;
      punchValue = value;
    }
  }
  // Without a code for both settings the comparisons below would have nothing to show, so the test
  // stops here.
  ASSERT_NE(staple, 0);
  ASSERT_NE(punch, 0);
  Set(SETID_STAPLE_CODE, staple);
  Set(SETID_PUNCH_CODE, punch);
  // Reuses the key with the position stored in SETID_FINISH_POSITION above, to get the finishing
  // choice the change should arrive at.
  key.wPosition = 1;
  WORD choice = 0;
  ASSERT_EQ(UTIL_MapFinishPosition(&key, &choice), 0);
  Result(0);
  const DWORD portrait = DMORIENT_PORTRAIT;
  std::vector<WORD> ids;
  EXPECT_EQ(Change(SETID_ORIENTATION, &portrait, &ids), PG_CHANGE_WRITTEN);
  EXPECT_EQ(Get(SETID_ORIENTATION), portrait);
  EXPECT_EQ(Get(SETID_FINISH_CHOICE), choice);
  EXPECT_EQ(Get(SETID_STAPLE), stapleValue);
  EXPECT_EQ(Get(SETID_PUNCH), punchValue);
  // What shows the punch and the staple in other words moves with them: the
  // punch holes say it punches, the staple count counts the staple's place.
  constexpr WORD kPunchHoles = 343;
  constexpr WORD kStapleCount = 342;
  EXPECT_EQ(Get(kPunchHoles), 1u);
  // A staple value of 9 counts as two staples, any other value found by the loop as one.
  EXPECT_EQ(Get(kStapleCount), stapleValue == 9 ? 2u : 1u);
  // The order counts as well: the changed setting comes first, then the finishing settings, then
  // the two that follow the punch and the staple.
  EXPECT_EQ(ids, (std::vector<WORD>{SETID_ORIENTATION, SETID_FINISH_CHOICE, SETID_STAPLE, SETID_PUNCH, kPunchHoles,
                                    kStapleCount}));
  // Without a value the orientation's rule keeps what is stored.
  EXPECT_EQ(Change(SETID_ORIENTATION, nullptr), PG_CHANGE_KEPT);
  // Other settings have no finishing positions to update.
  ChangedIdList list;
  CNF_InitChangedList(&list);
  // Setting 13 borrows the portrait value; what matters is its id, which has no finishing rule.
  const ChangedSetting other{13, TypeOf(13), &portrait};
  // Having nothing to update is a success: the answer is 1 and the list stays empty.
  EXPECT_EQ(PG_UpdateFinishingPositions(&context, &other, &list), 1);
  EXPECT_EQ(list.wCount, 0);
}

// Tests both sides of the limit. With 31 watermarks there is room for one more and the request
// passes as KEPT, since it brings no value to store; with 32 the warning comes and the answer is
// REFUSED.
TEST_F(SettingRulesTest, AFullWatermarkStoreRefusesAnotherAfterItsWarning) {
  StoreStamps(31);
  EXPECT_EQ(Change(36865, nullptr), PG_CHANGE_KEPT);
  StoreStamps(32);
  pt::ExpectedMessageBox box;
  box.answer = IDOK;
  box.style = kWarningBox;
  box.caption = WText(W(u"Printer Settings"));
  box.textContains = WText(W(u"The watermark list is full (32 watermarks)."));
  pt::ExpectMessageBox(box);
  // Comparing the whole settings block catches a write to any setting, not just to the watermark
  // ones.
  const std::vector<BYTE> before = settings;
  EXPECT_EQ(Change(36865, nullptr), PG_CHANGE_REFUSED);
  EXPECT_EQ(settings, before);
}

TEST_F(SettingRulesTest, ACopyCountOutsideItsFixedRangeWithoutEditBoxWarnsAndKeepsTheValue) {
  // No items in the active window means no edit box to take a number format from, so the check has
  // to manage without one.
  ShowItems(kActiveWindow, nullptr, 0);
  Result(0);
  // A value inside the range and unlike both tried numbers, so that an unwanted write would show.
  Set(306, 10);
  Expect(IDOK, kWarningBox, u"Copies must lie between 7 and 600.");
  // 601 and 600 lie on the two sides of the upper limit: the first warns and leaves 10 stored, the
  // second is written without a box.
  const DWORD tooMany = 601;
  EXPECT_EQ(Change(306, &tooMany), PG_CHANGE_KEPT);
  EXPECT_EQ(Get(306), 10u);
  const DWORD fine = 600;
  std::vector<WORD> ids;
  EXPECT_EQ(Change(306, &fine, &ids), PG_CHANGE_WRITTEN);
  EXPECT_EQ(ids, std::vector<WORD>{306});
}

TEST_F(SettingRulesTest, ThreeSettingsWrittenAreListedWithTheirTerminator) {
  // A question with two fired records: the scale becomes 150 and goes off.
  Result(3, {1, 4});
  Expect(IDOK, kQuestionBox);
  const DWORD manual = 4;
  std::vector<WORD> ids;
  EXPECT_EQ(Change(13, &manual, &ids), PG_CHANGE_WRITTEN);
  // The changed setting leads the list and the settings of the two fired records follow. TakeIds
  // reads up to the terminator, so a missing or misplaced one would change this list.
  EXPECT_EQ(ids, (std::vector<WORD>{13, 263, 1281}));
  EXPECT_EQ(Get(263), 150u);
  EXPECT_EQ(Get(1281), 0u);
  // Declined: nothing is written.
  Set(1281, 1);
  // The same two records again, so the declined question is the difference from the first run.
  // Setting 1281 was put back to 1 beforehand to make a write by the record visible.
  Result(3, {1, 4});
  Expect(IDCANCEL, kQuestionBox);
  const DWORD automatic = 7;
  EXPECT_EQ(Change(13, &automatic), PG_CHANGE_KEPT);
  EXPECT_EQ(Get(13), manual);
  EXPECT_EQ(Get(1281), 1u);
}

// Switching on setting 1333 drops the watermark. The question already describes the state after
// the change, "(no watermark)", although the name is still stored while it is shown. Cancel leaves
// both settings alone; OK clears the name and the bitmap path along with writing 1333.
TEST_F(SettingRulesTest, TheJobHeaderAsksWithTheWatermarkItDropsAndDropsIt) {
  SetText(SETID_WATERMARK_NAME, u"Secret");
  SetText(1857, u"C:\\Marks\\secret.bmp");
  Set(1333, 0);
  const DWORD on = 1;
  // No fired records are given here, so the watermark settings in the list further down come from
  // the rule of 1333 itself.
  Result(3);
  Expect(IDCANCEL, kQuestionBox, u"Watermark: (no watermark)");
  EXPECT_EQ(Change(1333, &on), PG_CHANGE_KEPT);
  EXPECT_EQ(GetText(SETID_WATERMARK_NAME), WText(W(u"Secret")));
  EXPECT_EQ(Get(1333), 0u);
  Result(3);
  Expect(IDOK, kQuestionBox, u"Watermark: (no watermark)");
  std::vector<WORD> ids;
  EXPECT_EQ(Change(1333, &on, &ids), PG_CHANGE_WRITTEN);
  EXPECT_EQ(ids, (std::vector<WORD>{1333, SETID_WATERMARK_NAME, 299, 1857}));
  EXPECT_EQ(GetText(SETID_WATERMARK_NAME), WText());
  EXPECT_EQ(GetText(1857), WText());
  EXPECT_EQ(Get(1333), on);
}

TEST_F(SettingRulesTest, RuleChangesWriteTheValueAndTheRecordsOfBothDirections) {
  // Starting values that differ from what the third case writes: 321 goes from 1 to 0 through the
  // reverse record, 296 from 257 to 515 through the entry.
  Set(321, 1);
  Set(296, 257);
  const DWORD manual = 4;
  const ChangedSetting withValue{13, TypeOf(13), &manual};
  const ChangedSetting withoutValue{13, TypeOf(13), nullptr};
  DWORD tiles = 515;
  const ChangedSetting entries[] = {{296, TypeOf(296), &tiles}};
  struct Case {
    const char* name;
    WORD code;
    const ChangedSetting* item;
    WORD entryCount;
    std::vector<WORD> ids;
    WORD answer;
  } cases[] = {
      {"no code: the value alone", 0, &withValue, 1, {13}, PG_CHANGE_WRITTEN},
      {"no code, no value: nothing", 0, &withoutValue, 1, {}, PG_CHANGE_KEPT},
      {"a code: the reverse record and the entries", 3, &withoutValue, 1, {321, 296}, PG_CHANGE_WRITTEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CNF_ResetConflictResult(result);
    result->wConflictCode = c.code;
    // Each case gets the reverse record and one entry, also those with code 0. Their lists then
    // show that records and entries count only when there is a conflict code.
    ASSERT_EQ(CNF_AppendUniqueId(1, CNF_REVERSE_INLINE, &result->pwReverse, &result->wReverseCount), 0);
    ChangedIdList list;
    CNF_InitChangedList(&list);
    EXPECT_EQ(PG_ApplyRuleChanges(&context, c.item, c.entryCount, entries, &list, result), c.answer);
    // The third case has no value for 13, so 13 is missing from its list and the reverse record's
    // setting comes before the entry's.
    EXPECT_EQ(std::vector<WORD>(list.pwIds, list.pwIds + list.wCount), c.ids);
    CNF_FreeChangedList(&list);
  }
  EXPECT_EQ(Get(321), 0u);
  EXPECT_EQ(Get(296), 515u);
  // A setting that cannot be written fails the change.
  CNF_ResetConflictResult(result);
  result->wConflictCode = 9;
  // Forward record 2 leads to a setting that cannot be written here; with no value and no entries
  // beside it, the error can come from this record alone.
  ASSERT_EQ(CNF_AppendUniqueId(2, CNF_FORWARD_INLINE, &result->pwForward, &result->wForwardCount), 0);
  ChangedIdList list;
  CNF_InitChangedList(&list);
  EXPECT_EQ(PG_ApplyRuleChanges(&context, &withoutValue, 0, nullptr, &list, result), PG_CHANGE_ERROR);
  // The list is released after a failed change too.
  CNF_FreeChangedList(&list);
}

// Fails the first GlobalAlloc, then the second, and so on. Once n is larger than the number of
// allocations a change makes, nothing fails and the answer is WRITTEN, which ends the loop; the
// bound of 100 stops it if that never happens.
TEST_F(SettingRulesTest, AChangeThatRunsOutOfMemoryIsAnErrorNeverAHalfAnswer) {
  const DWORD manual = 4;
  unsigned n = 1;
  WORD answer = PG_CHANGE_ERROR;
  for (; n < 100 && answer != PG_CHANGE_WRITTEN; ++n) {
    SCOPED_TRACE(n);
    // A round may have written something before it failed, so both values are set again for the
    // next one.
    Set(13, 7);
    Set(1281, 1);
    Result(3, {1, 4});
    // A round that failed before its question leaves the expected box unused; it is removed before
    // a new one is queued.
    pt::ResetMessageBoxes();
    Expect(IDOK, kQuestionBox);
    pt::FailNthCall("GlobalAlloc", n);
    answer = Change(13, &manual);
    // Switched off before the checks, so that no later allocation fails by accident.
    pt::ClearFailures();
    EXPECT_TRUE(answer == PG_CHANGE_WRITTEN || answer == PG_CHANGE_ERROR || answer == PG_CHANGE_KEPT) << answer;
  }
  // Shows that the loop ended with a complete change and not at its bound.
  EXPECT_EQ(answer, PG_CHANGE_WRITTEN);
  pt::ResetMessageBoxes();
}

TEST_F(SettingRulesTest, TheEditFormatComesFromTheEditBoxOfTheLastActivatedWindow) {
  // The first number is the count of decimals and the second turns scaling on: {2, 1} is reported
  // as 2 with the scaled flag, {1, 0} as 1 without it.
  static NumberFormat scaled{2, 1};
  static NumberFormat plain{1, 0};
  static const EditSpec units{PG_EDIT_NUMERIC | PG_EDIT_UNITS, 6, nullptr, &scaled, 0xFF, nullptr};
  static const EditSpec unitsOnly{PG_EDIT_NUMERIC | PG_EDIT_UNITS, 6, nullptr, nullptr, 0xFF, nullptr};
  static const EditSpec decimals{PG_EDIT_NUMERIC, 6, nullptr, &plain, 0xFF, nullptr};
  static const EditKindData unitsData{&units};
  static const EditKindData unitsOnlyData{&unitsOnly};
  static const EditKindData decimalsData{&decimals};
  static const EditKindData noSpec{nullptr};
  struct Case {
    const char* name;
    SHORT kind;
    const EditKindData* data;
    DWORD decimals;
    WORD flags;
  } cases[] = {
      {"converted and scaled", PG_KIND_EDIT, &unitsData, 2, PG_EDIT_FORMAT_UNITS | PG_EDIT_FORMAT_SCALED},
      {"converted without format", PG_KIND_EDIT, &unitsOnlyData, 0, PG_EDIT_FORMAT_UNITS},
      {"decimals alone", PG_KIND_EDIT, &decimalsData, 1, 0},
      {"an edit without spec", PG_KIND_EDIT, &noSpec, 0, PG_EDIT_FORMAT_NONE},
      {"no edit box", PG_KIND_LIST, &unitsData, 0, PG_EDIT_FORMAT_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CtrlInfo items[] = {Item(1005, kShift, 1, c.kind)};
    items[0].pKindData = c.data;
    ShowItems(kActiveWindow, items, 1);
    // Both outputs start at 99, so a reported zero must have been written by the call.
    DWORD decimalsOut = 99;
    WORD flags = 99;
    // The call succeeds in each of these cases. That no usable edit box was found shows only in
    // the flags, PG_EDIT_FORMAT_NONE, with zero decimals.
    EXPECT_TRUE(PG_FindEditFormat(page, PG_CHANGE_FROM_DEFAULT, 268, &decimalsOut, &flags));
    EXPECT_EQ(decimalsOut, c.decimals);
    EXPECT_EQ(flags, c.flags);
  }
  // Mode 0 takes the box only when it shows the setting now; mode 1 when the
  // setting is any of its bindings.
  CtrlInfo items[] = {Item(1001, kSourceAndOrientation, 2, PG_KIND_EDIT)};
  items[0].pKindData = &unitsData;
  ShowItems(kActiveWindow, items, 1);
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  ASSERT_TRUE(PG_LoadBindingValues(&pageContext, items, 1));
  ASSERT_TRUE(PG_SelectCurrentEntries(&pageContext, items, 1));
  // The box has two bindings and shows 13 now, which makes the orientation the binding that is
  // present but not shown. That is what separates the two modes below.
  ASSERT_EQ(PG_GetItemCurrentValue(page, &items[0]), 13u);
  DWORD decimalsOut = 0;
  WORD flags = 0;
  EXPECT_TRUE(PG_FindEditFormat(page, PG_CHANGE_FROM_CONTROL, SETID_ORIENTATION, &decimalsOut, &flags));
  EXPECT_EQ(flags, PG_EDIT_FORMAT_NONE);
  EXPECT_TRUE(PG_FindEditFormat(page, PG_CHANGE_FROM_DEFAULT, SETID_ORIENTATION, &decimalsOut, &flags));
  EXPECT_EQ(flags, PG_EDIT_FORMAT_UNITS | PG_EDIT_FORMAT_SCALED);
  // The strict mode does find the box when asked for the setting it shows.
  EXPECT_TRUE(PG_FindEditFormat(page, PG_CHANGE_FROM_CONTROL, 13, &decimalsOut, &flags));
  EXPECT_EQ(flags, PG_EDIT_FORMAT_UNITS | PG_EDIT_FORMAT_SCALED);
  // Another window activated last has no such box.
  state.nActiveWindow = kActiveWindow + 1;
  // The item itself is unchanged; moving the active window on by one is enough to lose it, even in
  // the mode that accepts any binding.
  EXPECT_TRUE(PG_FindEditFormat(page, PG_CHANGE_FROM_DEFAULT, SETID_ORIENTATION, &decimalsOut, &flags));
  EXPECT_EQ(flags, PG_EDIT_FORMAT_NONE);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
}

}  // namespace setting_rules_test
