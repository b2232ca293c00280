// The port's table of status variables: finding rows by model, sizes and
// stores, publishing by push class to linked printers, and the initial push.
#include "status_fixture.h"
#include "lm_helpers.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

TEST_F(StatusTest, RowsAreFoundForThePortsModelAndAllocatedOnlyWhenTheirSizeIsFixed) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  StatusVariable* table = record->statusValues;
  int rows = 0;
  for (const StatusVariable* row = table; row->name != nullptr; ++row) ++rows;
  EXPECT_EQ(rows, 50);

  // A row for every model but bits 32-35: not for an unidentified printer,
  // not for model bit 32, but for bit 36.
  struct MaskCase {
    DWORD low, high;
    bool found;
  } masks[] = {{0, 0, false}, {0, 0x1, false}, {0, 0x10, true}, {0x4, 0, true}};
  for (const MaskCase& m : masks) {
    LM_SetModelMask(&record->modelMaskLow, &record->modelMaskHigh, m.low, m.high);
    EXPECT_EQ(LM_FindVariableNoAlloc("OppPowerSaveTime2", table, record) != nullptr, m.found)
        << m.low << "/" << m.high;
    EXPECT_NE(LM_FindVariableNoAlloc("OppPowerSaveTime", table, record), nullptr);
  }
  PrinterNode* own = Attach(record, u"P1", OwnModelHigh());
  PrinterNode* bitThirtyTwo = Attach(record, u"P2", 0x1);
  EXPECT_NE(LM_FindVariableForPrinter("OppPaperType5", table, own, record), nullptr);
  EXPECT_EQ(LM_FindVariableForPrinter("OppPaperType5", table, bitThirtyTwo, record), nullptr);
  EXPECT_EQ(LM_FindVariableNoAlloc("NoSuchVariable", table, record), nullptr);

  // With allocate: a fixed row gets a zero-filled value of its size; a counted
  // list or a size-0 row gets none.
  StatusVariable* model = LM_FindVariable("PrinterModel", table, record, TRUE);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->data, nullptr);
  EXPECT_EQ(LM_VariableSize(model), 64);
  EXPECT_EQ(std::vector<BYTE>(model->data, model->data + 64), std::vector<BYTE>(64, 0));
  EXPECT_EQ(LM_FindVariable("PrinterOptConfig", table, record, TRUE), nullptr);
  EXPECT_EQ(LM_FindVariable("CurrentStatus", table, record, TRUE), nullptr);
  ASSERT_NE(Row(record, "PrinterOptConfig"), nullptr);
  EXPECT_EQ(Row(record, "PrinterOptConfig")->data, nullptr);
  EXPECT_EQ(LM_VariableSize(Row(record, "PrinterOptConfig")), -1);
  EXPECT_EQ(LM_VariableSize(Row(record, "CurrentStatus")), 0);
}

TEST_F(StatusTest, StoresWriteOnlyChangesUnlessForcedAndListsTakeTheirCount) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  StatusVariable* bins = Row(record, "PrinterBinConfig");
  ASSERT_NE(bins, nullptr);
  std::vector<BYTE> two(28, 0x11);
  std::memcpy(two.data(), Bytes({2}).data(), 4);
  EXPECT_EQ(LM_StoreValue(bins, two.data(), FALSE), 1);  // no value yet: created
  EXPECT_EQ(LM_VariableSize(bins), 28);
  EXPECT_EQ(Value(record, "PrinterBinConfig"), two);
  std::vector<BYTE> three(40, 0x22);
  std::memcpy(three.data(), Bytes({3}).data(), 4);
  EXPECT_EQ(LM_StoreValue(bins, three.data(), FALSE), 1);
  EXPECT_EQ(LM_VariableSize(bins), 40);

  StatusVariable* memory = Row(record, "PrinterMemory");
  const auto value = Bytes({64});
  EXPECT_EQ(LM_StoreValue(memory, value.data(), FALSE), 1);
  memory->dirty = 0;
  EXPECT_EQ(LM_StoreValue(memory, value.data(), FALSE), 0);  // equal: nothing written
  EXPECT_EQ(memory->dirty, 0u);
  EXPECT_EQ(LM_StoreValue(memory, value.data(), TRUE), 1);
  memory->flags |= LM_VAR_ALWAYS_STORE;
  EXPECT_EQ(LM_StoreValue(memory, value.data(), FALSE), 1);
  EXPECT_EQ(LM_StoreValue(Row(record, "CurrentStatus"), value.data(), TRUE), 0);  // size 0

  // A count whose size does not fit the row's signed size is refused.
  const auto huge = Bytes({0x20000000});
  EXPECT_EQ(LM_StoreValue(bins, huge.data(), TRUE), 0);
  EXPECT_EQ(LM_VariableSize(bins), 40);
}

// Receivers by push class. P1 is the current printer of the port's model
// with a queued job, P2 of another model with two queued jobs, P3 of the
// port's model with bidirectional support off and a queued job, P4 of the
// port's model without a job.
class PushClassTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    record_ = OpenIdentified(u"USB001");
    ASSERT_NE(record_, nullptr);
    p1_ = Attach(record_, u"P1");
    p2_ = Attach(record_, u"P2", kOtherModelHigh);
    p3_ = Attach(record_, u"P3");
    p3_->flags |= LM_NODE_NO_BIDI;
    Attach(record_, u"P4");
    record_->currentNode = p1_;
    Queue(record_, 11, p1_);
    Queue(record_, 12, p2_);
    Queue(record_, 13, p2_);
    Queue(record_, 14, p3_);
  }
  PortRecord* record_ = nullptr;
  PrinterNode* p1_ = nullptr;
  PrinterNode* p2_ = nullptr;
  PrinterNode* p3_ = nullptr;
};

TEST_F(PushClassTest, EachClassReachesItsPrintersOnceAndTwoPublishesPushOnce) {
  const std::vector<BYTE> neutral = Bytes({0, 512, 0});
  struct Case {
    const char* name;
    std::vector<BYTE> value;
    std::vector<std::u16string> receivers;
    std::vector<BYTE> otherModelGets;  // what P2 receives, when it does
    bool kept;                         // the value stays after its push
  } cases[] = {
      {"TonerRemain", Bytes({70}), {u"P1", u"P2", u"P4"}, Bytes({70}), true},
      {"PrinterMemory", Bytes({256}), {u"P1", u"P4"}, {}, true},
      {"PrinterQueue", Bytes({3}), {u"P1", u"P2"}, Bytes({3}), false},
      {"JobStatus", Bytes({1}), {u"P1"}, {}, true},
      {"PrinterStatus", Bytes({0, 0x80, 0}), {u"P1", u"P2", u"P4"}, neutral, true},
      {"PrinterStatus", Bytes({0, 0x100, 8}), {u"P1", u"P2", u"P4"}, Bytes({0, 0x100, 8}), true},
      {"PrinterStatus", Bytes({0, 0x10000, 0}), {u"P1", u"P2", u"P4"}, Bytes({0, 0x10000, 0}), true},
      // FWStatus holds one word: another model gets the neutral value cut to it.
      {"FWStatus", Bytes({7}), {u"P1", u"P2", u"P4"}, Bytes({0}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Change(record_, c.name, c.value);
    const std::size_t mark = Mark();
    EXPECT_EQ(LM_PublishVariables(record_), 1);
    EXPECT_EQ(LM_PublishVariables(record_), 0);
    const auto updates = UpdatesSince(mark);
    EXPECT_EQ(Receivers(updates), c.receivers);
    for (const StatusUpdate& u : updates) {
      EXPECT_EQ(u.name, c.name);
      EXPECT_EQ(u.data, u.printer == u"P2" ? c.otherModelGets : c.value)
          << std::string(u.printer.begin(), u.printer.end());
    }
    const StatusVariable* row = Row(record_, c.name);
    EXPECT_EQ(row->dirty, 0u);
    EXPECT_EQ(row->data != nullptr, c.kept);
  }
}

TEST_F(PushClassTest, UnreachableReceiversKeepTheValueDirty) {
  // A queued job without printer fails a class-5 push; the printers of the
  // other jobs still receive it.
  Queue(record_, 15, nullptr);
  Change(record_, "PrinterQueue", Bytes({4}));
  std::size_t mark = Mark();
  EXPECT_EQ(LM_PublishVariables(record_), 0);
  EXPECT_EQ(Receivers(UpdatesSince(mark)), (std::vector<std::u16string>{u"P1", u"P2"}));
  EXPECT_EQ(Row(record_, "PrinterQueue")->dirty, 1u);
  EXPECT_NE(Row(record_, "PrinterQueue")->data, nullptr);

  // Without a current printer a class-6 value waits.
  record_->currentNode = nullptr;
  Change(record_, "JobStatus", Bytes({4}));
  mark = Mark();
  LM_PublishVariables(record_);
  EXPECT_TRUE(UpdatesSince(mark, "JobStatus").empty());
  EXPECT_EQ(Row(record_, "JobStatus")->dirty, 1u);

  // A printer that refuses the update keeps a class-1 value dirty.
  FakeStatusMonitor::ScriptUpdateAnswer(u"P4", ERROR_ACCESS_DENIED);
  Change(record_, "CRURemain", Bytes({9}));
  LM_PublishVariables(record_);
  EXPECT_EQ(Row(record_, "CRURemain")->dirty, 1u);
  FakeStatusMonitor::ScriptUpdateAnswer(u"P4", 0);
  mark = Mark();
  LM_PublishVariables(record_);
  EXPECT_EQ(Receivers(UpdatesSince(mark, "CRURemain")), (std::vector<std::u16string>{u"P1", u"P2", u"P4"}));
  EXPECT_EQ(Row(record_, "CRURemain")->dirty, 0u);

  // Job records wait for the printing-job records.
  Change(record_, "SendingJobInfo", std::vector<BYTE>(292, 1));
  mark = Mark();
  LM_PublishVariables(record_);
  EXPECT_TRUE(UpdatesSince(mark, "SendingJobInfo").empty());
  EXPECT_EQ(Row(record_, "SendingJobInfo")->dirty, 1u);
}

TEST_F(StatusTest, APrinterWithoutManagerLeavesClassOneDirtyWhileTheOthersReceiveIt) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  Attach(record, u"P1");
  PrinterNode* unlinked = Attach(record, u"P2", OwnModelHigh(), false);
  Attach(record, u"P3");
  ASSERT_EQ(unlinked->manager, nullptr);
  Change(record, "TonerRemain", Bytes({55}));
  std::size_t mark = Mark();
  EXPECT_EQ(LM_PublishVariables(record), 0);
  EXPECT_EQ(Receivers(UpdatesSince(mark)), (std::vector<std::u16string>{u"P1", u"P3"}));
  EXPECT_EQ(Row(record, "TonerRemain")->dirty, 1u);

  // Once the application knows the printer, the next publish reaches it.
  FakeStatusMonitor::AddPrinter(u"P2");
  ASSERT_TRUE(LM_OpenStatusManager(unlinked));
  mark = Mark();
  EXPECT_EQ(LM_PublishVariables(record), 1);
  EXPECT_EQ(Receivers(UpdatesSince(mark)), (std::vector<std::u16string>{u"P1", u"P2", u"P3"}));
  EXPECT_EQ(Row(record, "TonerRemain")->dirty, 0u);
}

TEST_F(StatusTest, MarkingAllDirtyTakesTheValuesOfClassesOneFiveEightAndNine) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  for (const char* name :
       {"TonerRemain", "PrinterQueue", "PrinterStatus", "ServiceTag", "JobStatus", "SendingJobInfo"})
    LM_FindVariable(name, record->statusValues, record, TRUE);
  for (StatusVariable* row = record->statusValues; row->name != nullptr; ++row) row->dirty = 0;
  LM_MarkAllDirty(record->statusValues);
  for (const char* name : {"TonerRemain", "PrinterQueue", "PrinterStatus", "ServiceTag"})
    EXPECT_EQ(Row(record, name)->dirty, 1u) << name;
  for (const char* name : {"JobStatus", "SendingJobInfo", "PrinterModel"})
    EXPECT_EQ(Row(record, name)->dirty, 0u) << name;
}

TEST_F(StatusTest, TheInitialPushSendsEveryKeptValueButTheSpooledFileWithoutTouchingDirtyFlags) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  Change(record, "PrinterMemory", Bytes({128}));  // class 9
  Change(record, "JobStatus", Bytes({1}));        // class 6
  Change(record, "PrinterQueue", Bytes({2}));     // not part of the initial push
  Change(record, "SpooledFileInfo", std::vector<BYTE>(300, 7));
  Change(record, "PrinterStatus", Bytes({0, 0x10000, 0}));
  Row(record, "PrinterMemory")->dirty = 0;
  std::vector<std::pair<const char*, DWORD>> dirtyBefore;
  for (StatusVariable* row = record->statusValues; row->name != nullptr; ++row)
    dirtyBefore.emplace_back(row->name, row->dirty);

  PrinterNode* own = Attach(record, u"P1");
  PrinterNode* other = Attach(record, u"P2", kOtherModelHigh);
  std::size_t mark = Mark();
  const INT pushedOwn = LM_PushAllToPrinter(record, own);
  auto updates = UpdatesSince(mark);
  EXPECT_EQ(pushedOwn, static_cast<INT>(updates.size()));
  std::vector<std::string> names;
  for (const StatusUpdate& u : updates) names.push_back(u.name);
  for (const char* expected :
       {"PrinterMemory", "JobStatus", "PrinterStatus", "PrinterExtStatus", "ErrCoverOpen", "IconState"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  for (const char* absent : {"PrinterQueue", "SpooledFileInfo", "SendingJobInfo"})
    EXPECT_EQ(std::find(names.begin(), names.end(), absent), names.end()) << absent;

  // Another model gets no class-9 value and, for a state outside 0xF00, the
  // neutral status, which publishing would not send.
  mark = Mark();
  const INT pushedOther = LM_PushAllToPrinter(record, other);
  EXPECT_EQ(pushedOther, pushedOwn - 1);
  EXPECT_TRUE(UpdatesSince(mark, "PrinterMemory").empty());
  const auto status = UpdatesSince(mark, "PrinterStatus");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].data, Bytes({0, 512, 0}));

  std::size_t i = 0;
  for (StatusVariable* row = record->statusValues; row->name != nullptr; ++row, ++i)
    EXPECT_EQ(row->dirty, dirtyBefore[i].second) << row->name;
  EXPECT_EQ(LM_PushAllToPrinter(record, nullptr), -1);
  PrinterNode* unlinked = Attach(record, u"P3", OwnModelHigh(), false);
  EXPECT_EQ(LM_PushAllToPrinter(record, unlinked), 0);
}

}  // namespace
}  // namespace lmtest
