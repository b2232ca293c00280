// What an item writes, over the page fixture model with the real data
// manager and constraint engine: a new value through the busy flag, the
// enforced settings, the engine's check and the gate of a change; the step
// to the next acceptable choice; the reset of a window to its defaults; and
// an item following the setting another item shows.
#include <vector>

#include "item_bindings_env.h"

namespace value_change_test {

using namespace item_bindings_env;
using page_conflict_env::kQuestionBox;
using page_conflict_env::kWarningBox;
using page_conflict_env::TakeIds;
using page_conflict_env::W;
using page_conflict_env::WText;

constexpr INT kWindow = 2;  // the page context's window number
const ItemSetting kSource[] = {{13, kBoth}};

class ValueChangeTest : public ItemBindingsTest {
 protected:
  CtrlInfo source = Item(1001, kSource, 1);

  void SetUp() override {
    ItemBindingsTest::SetUp();
    WarmUpChanges();
  }

  // Binds the source item with the automatic source stored and activates it.
  void BindSource(DWORD dwStored = 7) {
    Set(13, dwStored);
    ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, &source, 1));
    ASSERT_TRUE(Activate(&pageContext, &source, 1));
  }

  INT Apply(DWORD dwValue, std::vector<WORD>* pIds = nullptr) {
    WORD* ids = reinterpret_cast<WORD*>(1);
    const BindingEntry* entry = PG_GetItemBinding(page, &source);
    EXPECT_NE(entry, nullptr);
    const INT answer = PG_ApplyChoiceValue(&pageContext, &source, entry, entry->wValueType, dwValue, &ids);
    EXPECT_EQ(ids != nullptr, answer == 1) << "a list comes only with a write";
    std::vector<WORD> taken = TakeIds(ids);
    if (pIds != nullptr) *pIds = taken;
    return answer;
  }
};

TEST_F(ValueChangeTest, ANewValueIsWrittenOnlyThroughTheEngineAndTheGate) {
  BindSource();
  CfgKeyEntry enforced[] = {{13, 4, CFG_FLAG_ENFORCED}};
  CfgOverrideTable table{1, enforced, 0, nullptr};
  struct Case {
    const char* name;
    DWORD value;
    int button;  // 0: no box
    INT answer;
    std::vector<WORD> ids;
  } cases[] = {
      {"the value it has", 7, 0, 3, {}},
      {"none of the choices", 5, 0, -1, {}},
      {"declined", 4, IDCANCEL, 2, {}},
      {"written with what the rule changes", 4, IDOK, 1, {13, 1281, 296}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(13, 7);
    Set(1281, 1);
    Set(296, 257);
    ASSERT_TRUE(PG_LoadBindingValues(&pageContext, &source, 1));
    const std::vector<BYTE> settingsBefore = settings;
    const std::vector<BYTE> printerBefore = printer;
    if (c.button != 0) Expect(c.button, kQuestionBox);
    std::vector<WORD> ids;
    EXPECT_EQ(Apply(c.value, &ids), c.answer);
    EXPECT_EQ(ids, c.ids);
    if (c.answer != 1) {
      EXPECT_EQ(settings, settingsBefore);
      EXPECT_EQ(printer, printerBefore);
    } else {
      EXPECT_EQ(Get(13), c.value);
    }
    EXPECT_EQ(state.dwBusy, 0u);
  }
  // An enforced setting is never written.
  Set(13, 7);
  ASSERT_TRUE(PG_LoadBindingValues(&pageContext, &source, 1));
  CfgOverrideTable* saved = model->overrides;
  model->overrides = &table;
  EXPECT_EQ(Apply(4), 2);
  model->overrides = saved;
  EXPECT_EQ(Get(13), 7u);
  // A list of kind 0 cannot take a value.
  ChoiceList* list = PG_GetItemChoiceList(page, &source);
  ASSERT_NE(list, nullptr);
  const WORD kind = list->wKind;
  list->wKind = CHOICE_KIND_NONE;
  EXPECT_EQ(Apply(4), -1);
  list->wKind = kind;
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, &source, 1));
}

TEST_F(ValueChangeTest, AWriteFromInsideARulesMessageBoxIsRefused) {
  BindSource();
  pt::ExpectedMessageBox box;
  box.answer = IDCANCEL;
  box.style = kQuestionBox;
  INT inner = 0;
  pt::ExpectMessageBox(box, [&] { inner = Apply(4); });
  EXPECT_EQ(Apply(4), 2);
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(state.dwBusy, 0u);
  EXPECT_EQ(Get(13), 7u);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, &source, 1));
}

TEST_F(ValueChangeTest, TheBusyFlagIsClearedOnEveryWayOut) {
  BindSource();
  INT answer = 0;
  for (unsigned n = 1; n < 200 && answer != 1; ++n) {
    SCOPED_TRACE(n);
    Set(13, 7);
    ASSERT_TRUE(PG_LoadBindingValues(&pageContext, &source, 1));
    pt::ResetMessageBoxes();
    Expect(IDOK, kQuestionBox);
    pt::FailNthCall("GlobalAlloc", n);
    answer = Apply(4);
    pt::ClearFailures();
    EXPECT_TRUE(answer == 1 || answer == 2 || answer == -1) << answer;
    EXPECT_EQ(state.dwBusy, 0u);
  }
  EXPECT_EQ(answer, 1);
  pt::ResetMessageBoxes();
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, &source, 1));
}

TEST_F(ValueChangeTest, TheNextAcceptableChoiceSkipsOthersWrapsAndIsWritten) {
  BindSource();
  auto next = [&](const CtrlInfo* pItem) {
    PG_SetContextOutput(&pageContext, 0, nullptr, nullptr);
    return PG_SelectNextAcceptableChoice(&pageContext, 2532, 0, 0, pItem);
  };
  // Manual disabled: only the current choice is acceptable.
  ASSERT_TRUE(PG_SetChoiceState(page, 13, 1, PG_STATE_DISABLED));
  EXPECT_EQ(next(&source), 1);
  EXPECT_EQ(Get(13), 7u);
  EXPECT_EQ(pageContext.nResult, 0);
  // A setting that is not normal itself is left alone.
  ASSERT_TRUE(PG_SetChoiceState(page, 13, 1, 4));
  ASSERT_TRUE(PG_SetSettingState(page, 13, PG_STATE_DISABLED_SHOWN));
  EXPECT_EQ(next(&source), 1);
  EXPECT_EQ(Get(13), 7u);
  // Acceptable with state 4: written after the rule's question, and the
  // window is told to refresh.
  ASSERT_TRUE(PG_SetSettingState(page, 13, PG_STATE_NORMAL));
  Expect(IDOK, kQuestionBox);
  EXPECT_EQ(next(&source), 1);
  EXPECT_EQ(Get(13), 4u);
  EXPECT_EQ(pageContext.nResult, 1);
  EXPECT_EQ(pageContext.pItem, &source);
  EXPECT_TRUE(PG_ContextBufferHasId(&pageContext, 13));
  // From the last choice it wraps to the first (state 9); that rule's notice
  // tells what it changed.
  ASSERT_TRUE(Activate(&pageContext, &source, 1, PG_CHECK_ON_REFRESH));
  ASSERT_EQ(PG_GetCurrentChoiceIndex(page, &source), 1);
  ASSERT_TRUE(PG_SetChoiceState(page, 13, 0, 9));
  Expect(IDOK, kWarningBox, u"These settings were changed");
  EXPECT_EQ(next(&source), 1);
  EXPECT_EQ(Get(13), 7u);
  EXPECT_EQ(Get(263), 150u);
  // Declined: nothing written, answer 0.
  ASSERT_TRUE(Activate(&pageContext, &source, 1, PG_CHECK_ON_REFRESH));
  ASSERT_TRUE(PG_SetChoiceState(page, 13, 1, 0));
  Expect(IDCANCEL, kQuestionBox);
  EXPECT_EQ(next(&source), 0);
  EXPECT_EQ(Get(13), 7u);
  PG_SetContextOutput(&pageContext, 0, nullptr, nullptr);
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, &source, 1));
}

TEST_F(ValueChangeTest, AComboRecomputesItsChoiceStatesBeforeItSteps) {
  CtrlInfo combo = Item(1001, kSource, 1, PG_KIND_COMBO);
  Set(13, 7);
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, &combo, 1));
  ASSERT_TRUE(Activate(&pageContext, &combo, 1, PG_CHECK_ON_REFRESH));
  for (INT i = 0; i < 2; ++i) ASSERT_TRUE(PG_SetChoiceState(page, 13, i, 77));
  // The engine's states: automatic fires its code-9 rule, manual asks (3),
  // which is no acceptable state: nothing changes.
  EXPECT_EQ(PG_SelectNextAcceptableChoice(&pageContext, 2532, 0, 0, &combo), 1);
  WORD code = 0;
  ASSERT_TRUE(PG_GetChoiceState(page, 13, 0, &code, nullptr));
  EXPECT_EQ(code, 9);
  ASSERT_TRUE(PG_GetChoiceState(page, 13, 1, &code, nullptr));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(Get(13), 7u);
  // A list box steps over the states it holds.
  for (INT i = 0; i < 2; ++i) ASSERT_TRUE(PG_SetChoiceState(page, 13, i, 77));
  EXPECT_EQ(PG_SelectNextAcceptableChoice(&pageContext, 2532, 0, 0, &source), 1);
  ASSERT_TRUE(PG_GetChoiceState(page, 13, 1, &code, nullptr));
  EXPECT_EQ(code, 77);
  // The recomputation stops at the first check that fails.
  ASSERT_TRUE(PG_ReleaseSettingRecord(13, lists.pStates));
  EXPECT_FALSE(CTL_RefreshChoiceTexts(&pageContext, &combo));
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, &combo, 1));
}

TEST_F(ValueChangeTest, ResetToDefaultsListsEverySettingItReset) {
  const ItemSetting noDefault[] = {{14, kBoth}};
  const ItemSetting threeWithout[] = {{16, kBoth}, {18, kBoth}, {11, kBoth}};
  const ItemSetting shift[] = {{268, kBoth}};
  const ItemSetting scaleOn[] = {{1281, kBoth}};
  const ItemSetting tiling[] = {{321, kBoth}};
  static const BYTE kNoReset = 0x02;
  CtrlInfo items[] = {
      Item(2001, noDefault, 1),     // no default: counts as reset
      Item(2002, threeWithout, 3),  // every one of its settings
      Item(2003, kCopies, 1),       // through the device mode's own reset
      Item(2004, shift, 1),         // the gate cannot judge it: not reset
      Item(PG_NONE, kScale, 1),     // no control
      Item(2006, scaleOn, 1),       // flagged
      Item(2007, tiling, 1),        // never bound
  };
  items[5].pbFlags = &kNoReset;
  ShowItems(kWindow, items, 7);
  auto resetAll = [&] {
    Set(SETID_ORIENTATION, 2);
    Set(12, 5);
    Set(268, 20);
    Set(263, 100);
    Set(1281, 1);
    Set(321, 1);
    ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 6));
    INT counted = 0;
    INT settingCount = 0;
    ASSERT_TRUE(PG_CountWindowBindings(&pageContext, &counted, &settingCount));
    EXPECT_EQ(counted, 4);
    EXPECT_EQ(settingCount, 6);
    INT count = 0;
    WORD* ids = nullptr;
    Result(0);
    ASSERT_TRUE(PG_ResetWindowToDefaults(&pageContext, settings.data(), printer.data(), &count, &ids));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(TakeIds(ids), (std::vector<WORD>{14, 16, 18, 11, 12}));
    EXPECT_EQ(Get(12), 1u);
    EXPECT_EQ(Get(268), 20u);
    EXPECT_EQ(Get(263), 100u);
    EXPECT_EQ(Get(1281), 1u);
    EXPECT_EQ(Get(321), 1u);
    // One setting: a default is checked and written; portrait's rule cannot
    // write all it changes, so the orientation keeps its value; a setting
    // without item has no default to take.
    EXPECT_TRUE(PG_ResetSettingToDefault(page, model, settings.data(), 1281, printer.data()));
    EXPECT_EQ(Get(1281), 0u);
    EXPECT_FALSE(PG_ResetSettingToDefault(page, model, settings.data(), SETID_ORIENTATION, printer.data()));
    EXPECT_EQ(Get(SETID_ORIENTATION), 2u);
    EXPECT_EQ(Get(263), 100u);
    EXPECT_FALSE(PG_ResetSettingToDefault(page, model, settings.data(), kNoList, printer.data()));
    ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 6));
  };
  // The first run fills the model's caches; the second must leave nothing.
  const std::size_t start = pt::LiveHeapBlockCount();
  resetAll();
  heapBefore += pt::LiveHeapBlockCount() - start;
  resetAll();
}

TEST_F(ValueChangeTest, AnItemFollowsTheSettingAnotherItemShows) {
  CtrlInfo items[] = {Item(3001, kSourceAndOrientation, 2), Item(3002, kSourceAndOrientation, 2)};
  ShowItems(kWindow, items, 2);
  ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 2));
  ASSERT_TRUE(Activate(&pageContext, items, 2));
  ASSERT_TRUE(PG_SetItemBindingIndex(page, &items[0], 1));
  ASSERT_EQ(PG_GetItemBindingIndex(page, &items[1]), 0);
  EXPECT_TRUE(PG_FollowItemSelection(page, &pageContext, &items[1], kWindow, 3001));
  EXPECT_EQ(PG_GetItemBindingIndex(page, &items[1]), 1);
  EXPECT_FALSE(PG_FollowItemSelection(page, &pageContext, &items[1], kWindow, 3999));
  EXPECT_FALSE(PG_FollowItemSelection(page, &pageContext, &items[1], kWindow + 1, 3001));
  ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 2));
}

}  // namespace value_change_test

namespace value_change_test {

// The page fixture with its configuration file beside the model database.
class ConfiguredValueChangeTest : public ValueChangeTest {
 protected:
  void BeforeDatabase() override {
    driver_env::WriteText(driver_env::DriverFile(u"PGCONF.cfg"),
                                 driver_env::ReadText(WText(W(u"F:\\PGCONF.cfg"))));
  }
};

TEST_F(ConfiguredValueChangeTest, TheConfigurationFileDecidesStatesAndEnforcedValues) {
  ASSERT_NE(model->overrides, nullptr);
  const ItemSetting staple[] = {{SETID_STAPLE, kBoth}};
  const ItemSetting jobType[] = {{SETID_JOB_TYPE, kBoth}};
  CtrlInfo items[] = {Item(4001, staple, 1), Item(4002, jobType, 1)};
  auto check = [&] {
    ASSERT_TRUE(PG_BindWindowItems(page, &pageContext, &sheet, items, 2));
    ASSERT_TRUE(Activate(&pageContext, items, 2));
    struct Case {
      WORD setting;
      WORD state;
    } cases[] = {{SETID_STAPLE, PG_STATE_HIDDEN}, {SETID_JOB_TYPE, PG_STATE_DISABLED}, {16, PG_STATE_NORMAL}};
    for (const Case& c : cases) {
      WORD code = 99;
      EXPECT_TRUE(PG_GetSettingState(page, c.setting, &code, nullptr)) << c.setting;
      EXPECT_EQ(code, c.state) << c.setting;
    }
    // The job type is enforced: no item writes it.
    const BindingEntry* entry = PG_GetItemBinding(page, &items[1]);
    ASSERT_NE(entry, nullptr);
    WORD* ids = nullptr;
    EXPECT_EQ(PG_ApplyChoiceValue(&pageContext, &items[1], entry, entry->wValueType, 2, &ids), 2);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(Get(SETID_JOB_TYPE), 0u);
    ASSERT_TRUE(PG_ReleaseWindowBindings(&pageContext, items, 2));
  };
  // The first run fills the model's caches; the second must leave nothing.
  const std::size_t start = pt::LiveHeapBlockCount();
  check();
  heapBefore += pt::LiveHeapBlockCount() - start;
  check();
}

}  // namespace value_change_test
