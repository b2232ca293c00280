// Binding records, state records and the binding cycle over the page
// fixture model with the real data manager and constraint engine: binding a
// window's items, the current entries they select, the checks of their
// states, records shared by two windows, ranges, control data, and the
// failures that must leave nothing behind.
#include "item_bindings_env.h"

namespace item_bindings_test {

using namespace item_bindings_env;
namespace pt = platform::testing;

// Drives the binding records of a window's controls through their cycle: binding makes the
// records, loading copies the settings' values into them, selecting picks the current setting and
// choice, checking writes the state codes, and releasing drops the records again. The steps build
// on each other in this order, and Activate runs the ones between binding and release. Both
// windows of the sheet share one binding list and one state list, so a test has to release what it
// binds, or the fixture's teardown finds the records. Some tests alter a choice list or the model
// in place and put the old value back.
TEST_F(ItemBindingsTest, BindingAWindowSelectsTheCurrentSettingAndChoice) {
  struct Case {
    const char* name;
    std::vector<std::pair<WORD, WORD>> states;  // forced after binding
    INT multiIndex;                              // of the two-setting item
    INT singleIndex;
  };
  const Case cases[] = {
      {"all normal: the first setting", {}, 0, 0},
      {"the first hidden: the second", {{13, PG_STATE_HIDDEN}}, 1, 0},
      {"state 15 may still be current", {{13, PG_STATE_DISABLED_SHOWN}}, 0, 0},
      {"all hidden: none, a single setting still 0",
       {{13, PG_STATE_HIDDEN}, {SETID_ORIENTATION, PG_STATE_HIDDEN}}, PG_NO_CURRENT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CtrlInfo items[] = {Item(1001, kSourceAndOrientation, 2), Item(1002, kOrientation, 1)};
    ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 2));
    EXPECT_EQ(PG_GetListCount(lists.pBindings), 2);
    EXPECT_EQ(PG_GetListCount(lists.pStates), 2);  // one record per setting, shared by the items
    ASSERT_TRUE(PG_LoadBindingValues(&pageContext, items, 2));
    // The codes are forced after loading and before selecting, since the selection reads them. No
    // check runs in between; it would write its own codes over them.
    for (auto [id, code] : c.states) ASSERT_TRUE(PG_SetSettingState(page, id, code));
    ASSERT_TRUE(PG_SelectCurrentEntries(&pageContext, items, 2));
    EXPECT_EQ(PG_GetItemBindingIndex(page, &items[0]), c.multiIndex);
    BindingRecord* single = PG_FindBindingRecord(page, &items[1]);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->nCurrentIndex, c.singleIndex);
    // Landscape is the second of the orientation's choices.
    EXPECT_EQ(PG_GetCurrentChoiceIndex(page, &items[1]), 1);
    EXPECT_EQ(PG_GetItemBinding(page, &items[0]) == nullptr, c.multiIndex == PG_NO_CURRENT);
    ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 2));
  }
}

TEST_F(ItemBindingsTest, ItemsWithoutAControlEachKeepARecordOfTheirOwn) {
  // Two control-less items of one window beside one with a control: each
  // binds, loads and releases its own settings.
  const ItemSetting source[] = {{13, kBoth}};
  const CtrlInfo items[] = {Item(PG_NONE, source, 1, PG_KIND_NONE), Item(PG_NONE, kOrientation, 1, PG_KIND_NONE),
                            Item(1002, kSourceAndOrientation, 2)};
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 3));
  EXPECT_EQ(PG_GetListCount(lists.pBindings), 3);
  ASSERT_TRUE(PG_LoadBindingValues(&pageContext, items, 3));
  // Both items carry the control id PG_NONE, so a lookup by window and id alone would return one
  // record for both. The settings below show that each lookup finds its own.
  BindingRecord* first = PG_FindBindingRecord(page, &items[0]);
  // This name hides the fixture's second window for the rest of the test.
  BindingRecord* second = PG_FindBindingRecord(page, &items[1]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  ASSERT_EQ(first->cSlots, 1);
  ASSERT_EQ(second->cSlots, 1);
  EXPECT_EQ(first->pSlots[0].entry.wSettingId, 13);
  EXPECT_EQ(second->pSlots[0].entry.wSettingId, SETID_ORIENTATION);
  // Each shows its own setting.
  EXPECT_EQ(PG_GetItemCurrentValue(page, &items[0]), 13u);
  // This call answers with the id of the setting shown, not with its stored value; the stored 2
  // comes from PG_GetBindingValue. No selection has run yet, so each item still stands on its
  // first slot.
  EXPECT_EQ(PG_GetItemCurrentValue(page, &items[1]), SETID_ORIENTATION);
  EXPECT_EQ(PG_GetBindingValue(&second->pSlots[0].entry), 2u);  // landscape
  // A second binding of the same items finds their records.
  EXPECT_EQ(PG_CreateBindingRecord(page, &items[1], lists.pBindings), 2);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 3));
  EXPECT_EQ(PG_GetListCount(lists.pBindings), 0);
  EXPECT_EQ(PG_GetListCount(lists.pStates), 0);
}

TEST_F(ItemBindingsTest, TheLoadedEntryAndItsFields) {
  const CtrlInfo items[] = {Item(1001, kSourceAndOrientation, 2)};
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  ASSERT_TRUE(Activate(&pageContext, items, 1));
  // The index counts the item's settings: 0 is setting 13, 1 the orientation. With two settings,
  // index 2 is already past the end and gives null below.
  BindingEntry* entry = PG_GetBindingEntry(&pageContext, &items[0], 1);
  WORD id = 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  ASSERT_TRUE(PG_GetBindingFields(entry, &id, &type, &size, &value));
  EXPECT_EQ(id, SETID_ORIENTATION);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(type, PG_GetBindingType(entry));
  EXPECT_TRUE(PG_GetBindingFields(entry, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(PG_GetBindingEntry(&pageContext, &items[0], 2), nullptr);
  EXPECT_EQ(PG_GetItemSettingEntry(&items[0], 1)->wSettingId, SETID_ORIENTATION);
  EXPECT_EQ(PG_GetItemSettingEntry(&items[0], -1), nullptr);
  // The item shows its first setting, the paper source.
  EXPECT_EQ(PG_GetItemCurrentValue(page, &items[0]), 13u);
  EXPECT_TRUE(PG_SetItemBindingIndex(page, &items[0], 1));
  // A refused index leaves the current one alone, so the next lines still see index 1, the
  // orientation.
  EXPECT_FALSE(PG_SetItemBindingIndex(page, &items[0], 2));
  EXPECT_EQ(PG_GetItemCurrentValue(page, &items[0]), SETID_ORIENTATION);
  EXPECT_EQ(WText(PG_GetItemChoiceTitle(page, &items[0], 1)), WText(W(u"Orientation")));
  EXPECT_EQ(PG_GetItemChoiceList(page, &items[0]), PG_GetItemChoiceListAt(page, &items[0], 1));
  // A stored value changes only at the next load.
  Set(SETID_ORIENTATION, 1);
  EXPECT_EQ(PG_GetBindingValue(entry), 2u);
  ASSERT_TRUE(PG_LoadItemBindingValues(&pageContext, &items[0]));
  EXPECT_EQ(PG_GetBindingValue(entry), 1u);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
  EXPECT_EQ(PG_GetItemBindingIndex(page, &items[0]), -1);
}

TEST_F(ItemBindingsTest, AValueNoneOfTheChoicesLeavesNoChoiceAndItsRefreshPasses) {
  const CtrlInfo items[] = {Item(1002, kOrientation, 1)};
  Set(SETID_ORIENTATION, 5);  // an application's device mode
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  ASSERT_TRUE(Activate(&pageContext, items, 1));
  // The list offers the values 1 and 2, at indexes 0 and 1, and 5 is neither. The load and the
  // check still succeed; a refresh, which covers only the current choice, has no choice to check.
  EXPECT_EQ(PG_GetCurrentChoiceIndex(page, &items[0]), -1);
  EXPECT_TRUE(PG_CheckItemStates(&pageContext, items, 1, PG_CHECK_ON_REFRESH, nullptr));
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
}

TEST_F(ItemBindingsTest, ASettingWithoutListIsSkipped) {
  const CtrlInfo items[] = {Item(1003, kWithoutList, 2)};
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  // A missing choice list is no failure of the binding. The setting gets no state record but keeps
  // its place in the item's table, so the orientation stays at index 1 and does not move to 0.
  EXPECT_EQ(PG_FindSettingRecord(page, kNoList), nullptr);
  EXPECT_NE(PG_FindSettingRecord(page, SETID_ORIENTATION), nullptr);
  ASSERT_TRUE(Activate(&pageContext, items, 1));
  // The setting without a list can never be the one the control shows.
  EXPECT_EQ(PG_GetItemBindingIndex(page, &items[0]), 1);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
}

TEST_F(ItemBindingsTest, AFailedBindingReleasesTheWindowsRecords) {
  const CtrlInfo items[] = {Item(1001, kSourceAndOrientation, 2), Item(1002, kOrientation, 1)};
  // The other window holds the orientation's list: the failed binding must
  // not drop its reference.
  const CtrlInfo other[] = {Item(1002, kOrientation, 1)};
  ASSERT_TRUE(PG_BindWindowItems(second, &secondContext, &sheet, other, 1));
  ChoiceList* held = PG_GetItemChoiceListAt(second, &other[0], 0);
  ASSERT_NE(held, nullptr);
  unsigned n = 1;
  BOOL answer = FALSE;
  for (; n < 200 && !answer; ++n) {
    // Each round lets a later allocation fail, the first, then the second and so on, until the
    // binding succeeds. The failure is cleared right after the call, so that the checks below run
    // with a working allocator.
    pt::FailNthCall("GlobalAlloc", n);
    answer = PG_BindWindowItems(page, &pageContext, &sheet, items, 2);
    pt::ClearFailures();
    if (answer) break;
    SCOPED_TRACE(n);
    EXPECT_EQ(PG_FindBindingRecord(page, &items[0]), nullptr);
    EXPECT_EQ(PG_GetItemChoiceListAt(second, &other[0], 0), held);
    // The one binding left is the other window's.
    EXPECT_EQ(PG_GetListCount(lists.pBindings), 1);
  }
  ASSERT_TRUE(answer);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 2));
  ASSERT_TRUE(PG_ReleaseWindowBindings(&secondContext, other, 1));
}

TEST_F(ItemBindingsTest, TwoWindowsShareAStateRecordThatOutlivesTheFirstRelease) {
  const CtrlInfo items[] = {Item(1002, kOrientation, 1)};
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  ASSERT_TRUE(PG_BindWindowItems(second, &secondContext, &sheet, items, 1));
  // Binding records are kept per window and item, state records per setting, so two windows with
  // the orientation make two of the first and one of the second.
  EXPECT_EQ(PG_GetListCount(lists.pBindings), 2);
  EXPECT_EQ(PG_GetListCount(lists.pStates), 1);
  ASSERT_TRUE(Activate(&secondContext, items, 1));
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
  // The release took the shared record away although the second window is still bound. A lookup
  // may therefore give null between a release and the other window's next check.
  EXPECT_EQ(PG_FindSettingRecord(second, SETID_ORIENTATION), nullptr);
  // The other window's refresh makes the record again and checks it.
  Set(SETID_ORIENTATION, 1);
  ASSERT_TRUE(Activate(&secondContext, items, 1, PG_CHECK_ON_REFRESH));
  SettingStateRecord* record = PG_FindSettingRecord(second, SETID_ORIENTATION);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->cChoices, 2);
  // 99 is no expected code, so the 0 below must have been written by the call.
  WORD code = 99;
  EXPECT_TRUE(PG_GetItemState(second, &items[0], &code, nullptr));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(PG_GetCurrentChoiceIndex(second, &items[0]), 0);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&secondContext, items, 1));
}

TEST_F(ItemBindingsTest, ActivationChecksEveryChoiceARefreshOnlyTheSlotsEachWithItsMask) {
  const CtrlInfo items[] = {Item(1002, kOrientation, 1)};
  const CtrlInfo refreshOnly[] = {Item(1002, kRefreshOnly, 1)};
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  // No check in this test yields 77, so a code that still holds it was not touched.
  constexpr WORD kMark = 77;
  auto mark = [&] {
    for (INT i = 0; i < 2; ++i) ASSERT_TRUE(PG_SetChoiceState(page, SETID_ORIENTATION, i, kMark));
    ASSERT_TRUE(PG_SetSettingState(page, SETID_ORIENTATION, kMark));
  };
  auto codes = [&] {
    std::vector<WORD> out;
    WORD code = 0;
    EXPECT_TRUE(PG_GetSettingState(page, SETID_ORIENTATION, &code, nullptr));
    out.push_back(code);
    for (INT i = 0; i < 2; ++i) {
      EXPECT_TRUE(PG_GetChoiceState(page, SETID_ORIENTATION, i, &code, nullptr));
      out.push_back(code);
    }
    return out;
  };
  ASSERT_TRUE(PG_LoadBindingValues(&pageContext, items, 1));
  // The selection has to come before the refresh check, which covers only the choice the slot
  // stands on, here landscape at index 1.
  ASSERT_TRUE(PG_SelectCurrentEntries(&pageContext, items, 1));
  mark();
  // Activation: the setting and both choices; portrait fires the fixture's code-9 rule.
  ASSERT_TRUE(PG_CheckItemStates(&pageContext, items, 1, PG_CHECK_ON_ACTIVATE, nullptr));
  std::vector<WORD> activated = codes();
  EXPECT_EQ(activated[0], 0);
  EXPECT_EQ(activated[1], 9);
  EXPECT_EQ(activated[2], 0);
  // Refresh: the setting and landscape, the slot's choice; portrait keeps the mark.
  mark();
  ASSERT_TRUE(PG_CheckItemStates(&pageContext, items, 1, PG_CHECK_ON_REFRESH, nullptr));
  EXPECT_EQ(codes(), (std::vector<WORD>{0, kMark, 0}));
  // Without the mask bit nothing is checked.
  mark();
  // This table has the same window and control id as the bound one, so it finds the same record;
  // only the mask of its setting differs.
  ASSERT_TRUE(PG_CheckItemStates(&pageContext, refreshOnly, 1, PG_CHECK_ON_ACTIVATE, nullptr));
  EXPECT_EQ(codes(), (std::vector<WORD>{kMark, kMark, kMark}));
  // The value's leading word comes with the state.
  DWORD word = 0;
  ASSERT_TRUE(PG_GetChoiceState(page, SETID_ORIENTATION, 1, nullptr, &word));
  EXPECT_EQ(word & 0xFFFF, kMark);
  EXPECT_EQ(PG_GetValueState(page, SETID_ORIENTATION, 2), nullptr);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
}

TEST_F(ItemBindingsTest, ListKindsDecideWhatACheckCovers) {
  const CtrlInfo items[] = {Item(1004, kCopies, 1, PG_KIND_EDIT)};
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 1));
  ASSERT_TRUE(PG_LoadBindingValues(&pageContext, items, 1));
  ChoiceList* list = PG_GetItemChoiceListAt(page, &items[0], 0);
  ASSERT_NE(list, nullptr);
  // The pointer leads to the bound list itself, so a changed kind is what the binding code sees
  // from then on. The old kind is put back before the release.
  const WORD kind = list->wKind;
  ASSERT_EQ(kind, CHOICE_KIND_RANGE);
  // Ranges check the setting alone: their choice blocks stay as they were.
  for (WORD asKind : {CHOICE_KIND_RANGE, CHOICE_KIND_RANGE_SHORT}) {
    list->wKind = asKind;
    for (INT i = 0; i < CTL_GetChoiceCount(list); ++i) ASSERT_TRUE(PG_SetChoiceState(page, 12, i, 77));
    EXPECT_TRUE(PG_CheckSettingChoices(page, settings.data(), printer.data(), &items[0], 12, 2, list, 0, 1, nullptr));
    WORD code = 0;
    ASSERT_TRUE(PG_GetChoiceState(page, 12, 0, &code, nullptr));
    EXPECT_EQ(code, 77) << asKind;
  }
  // A list of kind 0 fails the check.
  list->wKind = CHOICE_KIND_NONE;
  EXPECT_FALSE(PG_CheckSettingChoices(page, settings.data(), printer.data(), &items[0], 12, 2, list, 0, 1, nullptr));
  list->wKind = kind;
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 1));
}

TEST_F(ItemBindingsTest, DisplayOverridesWinOverTheStoredState) {
  CfgKeyEntry keys[] = {{13, 0, CFG_FLAG_HIDE},
                        {SETID_ORIENTATION, 0, CFG_FLAG_DIMOUT | CFG_FLAG_ENFORCED},
                        {263, 0, CFG_FLAG_SHOW}};
  // The table and its keys are local, so the model may hold the pointer only while this test runs;
  // the old one goes back at the end.
  CfgOverrideTable table{3, keys, 0, nullptr};
  CfgOverrideTable* saved = model->overrides;
  model->overrides = &table;
  const CtrlInfo items[] = {Item(1001, kSourceAndOrientation, 2), Item(1004, kScale, 1)};
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 2));
  // The stored code says hidden while the override says show, and the normal state expected below
  // is the override's.
  ASSERT_TRUE(PG_SetSettingState(page, 263, PG_STATE_HIDDEN));
  struct Case {
    WORD id;
    WORD expected;
  } cases[] = {{13, PG_STATE_HIDDEN}, {SETID_ORIENTATION, PG_STATE_DISABLED}, {263, PG_STATE_NORMAL}};
  for (const Case& c : cases) {
    WORD code = 99;
    EXPECT_TRUE(PG_GetSettingState(page, c.id, &code, nullptr)) << c.id;
    EXPECT_EQ(code, c.expected) << c.id;
  }
  // The source is hidden by the file: the item shows the orientation, which
  // is dimmed but may not be current either.
  ASSERT_TRUE(PG_LoadBindingValues(&pageContext, items, 2));
  ASSERT_TRUE(PG_SelectCurrentEntries(&pageContext, items, 2));
  // PG_STATE_DISABLED rules a setting out as the current one, unlike PG_STATE_DISABLED_SHOWN,
  // which the first test lets stay current. With the source hidden, nothing is left to select.
  EXPECT_EQ(PG_GetItemBindingIndex(page, &items[0]), PG_NO_CURRENT);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 2));
  model->overrides = saved;
}

TEST_F(ItemBindingsTest, ItemRanges) {
  const ItemSetting copies[] = {{306, kBoth}};
  const ItemSetting size[] = {{359, kBoth}};
  const ItemSetting zoom[] = {{385, kBoth}};
  struct Case {
    const char* name;
    CtrlInfo item;
    BOOL answer;
    INT min;
    INT max;
  };
  // A plain list gives positions, 1 to the number of choices, while the edit field's range gives
  // the values themselves, 1 to 99 for setting 12.
  const Case cases[] = {
      {"combo 306", Item(1, copies, 1, PG_KIND_COMBO), TRUE, 7, 600},
      {"combo 359", Item(2, size, 1, PG_KIND_COMBO), TRUE, 5, 24},
      {"combo 385", Item(3, zoom, 1, PG_KIND_COMBO), TRUE, 50, 240},
      {"combo of another setting", Item(4, kOrientation, 1, PG_KIND_COMBO), TRUE, -1, -1},
      {"kind 2: 1 .. count", Item(5, kOrientation, 1), TRUE, 1, 2},
      {"kind 4: the first two values", Item(6, kCopies, 1, PG_KIND_EDIT), TRUE, 1, 99},
      {"no list", Item(7, kWithoutList, 1), FALSE, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, &c.item, 1));
    ASSERT_TRUE(PG_LoadBindingValues(&pageContext, &c.item, 1));
    ASSERT_TRUE(PG_SelectCurrentEntries(&pageContext, &c.item, 1));
    // Both start at -1 to show when the call writes nothing: a combo box with another setting
    // answers TRUE yet leaves them, so the answer alone does not promise a range.
    INT min = -1;
    INT max = -1;
    EXPECT_EQ(PG_GetItemRange(&pageContext, &c.item, &min, &max), c.answer);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
    ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, &c.item, 1));
  }
  // Kind 6 reads signed 16-bit values: the shift's list read that way.
  const CtrlInfo shift = Item(8, kShift, 1, PG_KIND_SCROLL);
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, &shift, 1));
  // Nothing is loaded or selected for this item; the range comes from the bound list alone. The
  // kind is switched on the list itself and restored before the release.
  ChoiceList* list = PG_GetItemChoiceListAt(page, &shift, 0);
  ASSERT_NE(list, nullptr);
  const WORD kind = list->wKind;
  INT min = 0;
  INT max = 0;
  list->wKind = CHOICE_KIND_RANGE_SHORT;
  EXPECT_TRUE(PG_GetItemRange(&pageContext, &shift, &min, &max));
  // Read as unsigned, the same 16 bits of -100 would give 65436.
  EXPECT_EQ(min, -100);
  EXPECT_EQ(max, 100);
  list->wKind = CHOICE_KIND_SINGLE;
  EXPECT_FALSE(PG_GetItemRange(&pageContext, &shift, &min, &max));
  list->wKind = kind;
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, &shift, 1));
}

TEST_F(ItemBindingsTest, ControlDataIsKeptPerListControlAndWindow) {
  INT first = 1;
  INT other = 2;
  EXPECT_EQ(PG_AddControlData(0, page, 1107, page, &first), 0);
  // The answers are 0 for an added entry, 2 when list, control and window already have one, and -1
  // for a failure such as null data or list number 3. A second add does not replace the data: the
  // lookup below still gives first.
  EXPECT_EQ(PG_AddControlData(0, page, 1107, page, &other), 2);
  EXPECT_EQ(PG_AddControlData(0, page, 1107, second, &other), 0);
  EXPECT_EQ(PG_AddControlData(1, page, 1107, page, nullptr), -1);
  EXPECT_EQ(PG_AddControlData(3, page, 1107, page, &first), -1);
  EXPECT_EQ(PG_FindControlData(0, page, 1107, page), &first);
  EXPECT_EQ(PG_FindControlData(0, page, 1107, second), &other);
  EXPECT_EQ(PG_FindControlData(2, page, 1107, page), nullptr);
  EXPECT_EQ(PG_GetControlDataList(0, page), sheet.apControlLists[0]);
  EXPECT_TRUE(PG_RemoveControlData(0, page, 1107, page));
  EXPECT_FALSE(PG_RemoveControlData(0, page, 1107, page));
  EXPECT_TRUE(PG_RemoveControlData(0, page, 1107, second));
  EXPECT_EQ(first, 1);  // the data is the behaviour's own
  // An entry needs an allocation of its own; when the first one fails, the call answers -1 and the
  // list stays empty.
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(PG_AddControlData(0, page, 1107, page, &first), -1);
  pt::ClearFailures();
  EXPECT_EQ(PG_GetListCount(sheet.apControlLists[0]), 0);
}

}  // namespace item_bindings_test
