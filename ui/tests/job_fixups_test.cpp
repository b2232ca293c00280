// The job fix-ups of the quick-print setting (1333) and its companions, as a
// table over the model's defaults, with and without the configuration file
// enforcing the settings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config_file.h"
#include "events/document_events.h"
#include "item_table.h"
#include "settings/event_settings_block.h"
#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

// Setting ids. The tests turn on how these four depend on each other: while 1333 stays on, 5146 is
// cleared, and 1857 is emptied if 299 holds no text.
constexpr WORD kQuick = 1333;
constexpr WORD kCompanion = 5146;
constexpr WORD kWatermarkText = 299;
constexpr WORD kWatermarkBitmap = 1857;

class JobFixups : public UiEntryEnv {
 protected:
  // Backs the pointer held in table, and the context points at table in turn, so both are members
  // that outlive the fix-up call.
  std::vector<CfgKeyEntry> enforced;
  CfgOverrideTable table{};

  void SetUp() override {
    UiEntryEnv::SetUp();
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
  }
  void TearDown() override {
    context->overrides = nullptr;  // the table is the test's
    UiEntryEnv::TearDown();
  }
  // The configuration file's enforced settings, as its table holds them.
  void Enforce(std::vector<WORD> ids) {
    // Each call replaces the previous list. The table is filled only after the last push_back,
    // since growing the vector can move its entries; an empty list takes the overrides off the
    // context again.
    enforced.clear();
    for (WORD id : ids) enforced.push_back({id, 1, CFG_FLAG_ENFORCED});
    table = CfgOverrideTable{static_cast<WORD>(enforced.size()), enforced.data(), 0, nullptr};
    context->overrides = enforced.empty() ? nullptr : &table;
  }
  void Fixups() { DOCEV_ApplyJobFixups(context, settings.data(), printer.data()); }
};

TEST_F(JobFixups, EachConditionSwitchesQuickPrintOffUnlessEnforced) {
  const std::vector<std::pair<WORD, DWORD>> conditions = {
      {334, 1}, {334, 4}, {5203, 1}, {406, 1}, {286, 2}, {1296, 1}, {1297, 1}, {1298, 1},
      {1299, 1}, {1300, 1}, {1301, 1}, {1332, 1}, {336, 1}, {339, 1},
  };
  for (const auto& [id, value] : conditions) {
    for (bool enforce : {false, true}) {
      SCOPED_TRACE(std::to_string(id) + " = " + std::to_string(value) + (enforce ? ", 1333 enforced" : ""));
      // Defaults are rebuilt on every pass, or a condition set by an earlier pass could switch
      // 1333 off and hide one that has no effect.
      ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
      Enforce(enforce ? std::vector<WORD>{kQuick} : std::vector<WORD>{});
      Set(kQuick, 1);
      Set(kCompanion, 1);
      Set(id, value);
      Fixups();
      EXPECT_EQ(Get(kQuick), enforce ? 1u : 0u);
      // Holds in the enforced pass too: 1333 stays 1 there, yet 5146 is not cleared as it is when
      // no condition is met.
      EXPECT_EQ(Get(kCompanion), 1u) << "switched off: the companions stay";
    }
  }
  // Values that do not switch it off.
  for (const auto& [id, value] : std::vector<std::pair<WORD, DWORD>>{{406, 2}, {286, 1}, {286, 0}, {334, 0}}) {
    // The value counts, not just being nonzero: 406 switches quick print off at 1 but not at 2,
    // and 286 at 2 but not at 1.
    SCOPED_TRACE(std::to_string(id) + " = " + std::to_string(value));
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
    // The loop above ends with 1333 enforced; left in place, that would keep it on whatever the
    // value.
    Enforce({});
    Set(kQuick, 1);
    Set(id, value);
    Fixups();
    EXPECT_EQ(Get(kQuick), 1u);
  }
}

TEST_F(JobFixups, KeptOnTheCompanionAndTheWatermarkBitmapAreTidied) {
  struct Row {
    const char* name;
    DWORD quick;
    std::vector<WORD> enforced;
    const char16_t* text;
    DWORD companionAfter;
    bool bitmapKept;
  };
  // Enforcing 5146 protects that setting alone: in the second row it stays 1 while the bitmap is
  // still emptied.
  const Row rows[] = {
      {"on: 5146 cleared, bitmap without text emptied", 1, {}, u"", 0, false},
      {"on, 5146 enforced", 1, {kCompanion}, u"", 1, false},
      {"on, a text keeps the bitmap", 1, {}, u"DRAFT", 0, true},
      {"off: nothing changes", 0, {}, u"", 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
    Enforce(row.enforced);
    Set(kQuick, row.quick);
    // Starts at 1, and the bitmap starts with a path, so that a cleared value can be told from one
    // left alone.
    Set(kCompanion, 1);
    ASSERT_TRUE(kest_test::SetSettingText(settings, printer, kWatermarkText, W(row.text)));
    ASSERT_TRUE(kest_test::SetSettingText(settings, printer, kWatermarkBitmap, TEXT("C:\\logo.bmp")));
    Fixups();
    EXPECT_EQ(Get(kQuick), row.quick);
    EXPECT_EQ(Get(kCompanion), row.companionAfter);
    EXPECT_EQ(Text(kWatermarkBitmap), row.bitmapKept ? WText(TEXT("C:\\logo.bmp")) : WText());
  }
}

// The model hook declines every model, whatever its words and name.
TEST_F(JobFixups, TheModelHookDeclinesEveryModel) {
  const DWORD words[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(DOCEV_QueryModelHook(words, TEXT("ZQ Lumora M5530 PCL 6")), 0);
  // Null words and a null name must be accepted and give the same answer.
  EXPECT_EQ(DOCEV_QueryModelHook(nullptr, nullptr), 0);
  // With the printer query asked for, quick print stays on.
  Set(kQuick, 1);
  Set(1339, 1);
  Fixups();
  // Nothing is enforced here, so the 1 shows that the fix-ups themselves left the setting on.
  EXPECT_EQ(Get(kQuick), 1u);
}

}  // namespace
}  // namespace ui_entry_test
