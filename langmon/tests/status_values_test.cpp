// The spine's status values: the port's open and close values, the error and
// panel resets, SendingJobInfo, JobStatus and the not-responding mark.
#include "status_fixture.h"
#include "device/lm_device.h"
#include "lm_helpers.h"
#include "ports/lm_ports.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// One word with all bits set is how a one-word value shows that nothing is known. Values of two
// words are compared with eight 0xFF bytes instead.
const std::vector<BYTE> kUnknown = Bytes({0xFFFFFFFFu});

// Returns the data of the first update with that name, so a test that expects several pushes of
// one value sees the earliest. An empty result means that no such update was made, which tests
// also use to prove that nothing was pushed.
std::vector<BYTE> DataOf(const std::vector<StatusUpdate>& updates, const std::string& name) {
  for (const StatusUpdate& u : updates) {
    if (u.name == name) return u.data;
  }
  return {};
}

// The value of the last update of that name.
std::vector<BYTE> LastDataOf(const std::vector<StatusUpdate>& updates, const std::string& name) {
  // There is no early return here: each later match overwrites the earlier one, and the result
  // stays empty when nothing matches.
  std::vector<BYTE> last;
  for (const StatusUpdate& u : updates) {
    if (u.name == name) last = u.data;
  }
  return last;
}

// Walks the table up to the row with a null name, which ends it. Tests call this after setting up
// values with Change, which leaves rows dirty; otherwise a later push could carry those prepared
// values and hide what the tested call itself changed.
void ClearDirty(PortRecord* record) {
  for (StatusVariable* row = record->statusValues; row->name != nullptr; ++row) row->dirty = 0;
}

TEST_F(StatusTest, OpenAndCloseSetPrinterStatusAndExtendedStatusByPortKind) {
  PortRecord* usb = Open(u"USB001");
  PortRecord* parallel = Open(u"LPT1:");
  ASSERT_NE(usb, nullptr);
  ASSERT_NE(parallel, nullptr);
  // The second word holds the state, and only it differs by port kind here: 2048 for the USB port
  // and 1024 for the parallel one.
  EXPECT_EQ(Value(usb, "PrinterStatus"), Bytes({0, 2048, 0}));
  EXPECT_EQ(Value(usb, "PrinterExtStatus"), Bytes({7}));
  EXPECT_EQ(Value(parallel, "PrinterStatus"), Bytes({0, 1024, 0}));
  EXPECT_EQ(Value(parallel, "PrinterExtStatus"), Bytes({1}));
  EXPECT_EQ(Value(usb, "JobStatus"), Bytes({0}));

  // Closing: the closed status, and the extended status without its low
  // three bits (a higher bit set by a reader stays).
  Attach(usb, u"P1");
  StatusVariable* ext = Row(usb, "PrinterExtStatus");
  // 0x17 is 0x10 plus the low three bits (7), so closing must leave 0x10.
  LM_StoreValue(ext, Bytes({0x17}).data(), FALSE);
  const std::size_t mark = Mark();
  Close(usb);
  // After the close the checks read only the recorded updates and no longer touch the port record.
  const auto updates = UpdatesSince(mark);
  EXPECT_EQ(DataOf(updates, "PrinterStatus"), Bytes({0, 4096, 0}));
  EXPECT_EQ(DataOf(updates, "PrinterExtStatus"), Bytes({0x10}));
  EXPECT_EQ(DataOf(updates, "ErrCoverOpen"), kUnknown);
  EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 0u);
}

TEST_F(StatusTest, ErrorValuesOfAnotherModelBecomeUnknownAndArePushed) {
  PortRecord* record = OpenIdentified(u"USB001", kOtherModelHigh);
  ASSERT_NE(record, nullptr);
  Attach(record, u"P1", kOtherModelHigh);
  Change(record, "PrinterStatus", Bytes({0, 0x800, 0}));
  for (const char* name : {"ErrCoverOpen", "ErrSupplies", "ErrPaperJam"}) Change(record, name, Bytes({0}));
  Change(record, "ErrNoPaper2", Bytes({0, 0}));
  ClearDirty(record);
  std::size_t mark = Mark();
  // The reset pushes its changes itself: the updates checked below appear without any call to
  // LM_PublishVariables.
  LM_ResetErrorValues(record, FALSE);
  auto updates = UpdatesSince(mark);
  EXPECT_EQ(DataOf(updates, "ErrCoverOpen"), kUnknown);
  EXPECT_EQ(DataOf(updates, "ErrSupplies"), kUnknown);
  EXPECT_EQ(Value(record, "ErrPaperJam"), kUnknown);
  // This value has two words, and both become unknown, not just the first.
  EXPECT_EQ(Value(record, "ErrNoPaper2"), std::vector<BYTE>(8, 0xFF));

  // A mask the status meets keeps the value.
  Change(record, "PrinterStatus", Bytes({0, 0x8, 0}));
  Change(record, "ErrPaperJam", Bytes({2}));
  Change(record, "ErrNoPaper2", Bytes({2, 0}));
  LM_ResetErrorValues(record, TRUE);
  EXPECT_EQ(Value(record, "ErrPaperJam"), Bytes({2}));
  EXPECT_EQ(Value(record, "ErrNoPaper2"), std::vector<BYTE>(8, 0xFF));
}

// The counterpart of the test above for the port's own model. State 0x800 keeps the four reported
// values and ErrCoverOpen at 5, while ErrPaperJam and ErrBinError still become unknown, so a valid
// status does not protect every error value.
TEST_F(StatusTest, WithAValidStatusThePrintersOwnErrorReportsStand) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  Attach(record, u"P1");
  Change(record, "PrinterStatus", Bytes({0, 0x800, 0}));
  const char* reported[] = {"ErrSupplies", "ErrPeriodicChange", "ErrHWError", "ErrHWErrorDetail"};
  for (const char* name : reported) Change(record, name, Bytes({5}));
  for (const char* name : {"ErrPaperJam", "ErrBinError", "ErrCoverOpen"}) Change(record, name, Bytes({5}));
  ClearDirty(record);
  const std::size_t mark = Mark();
  LM_ResetErrorValues(record, TRUE);
  for (const char* name : reported) EXPECT_EQ(Value(record, name), Bytes({5})) << name;
  EXPECT_EQ(Value(record, "ErrCoverOpen"), Bytes({5}));
  EXPECT_EQ(Value(record, "ErrPaperJam"), kUnknown);
  EXPECT_EQ(Value(record, "ErrBinError"), kUnknown);
  const auto updates = UpdatesSince(mark);
  EXPECT_EQ(DataOf(updates, "ErrPaperJam"), kUnknown);
  // A value that the reset leaves alone is not pushed again either.
  EXPECT_TRUE(DataOf(updates, "ErrSupplies").empty());
}

// The tray table of a printer whose status is not known, written out.
std::vector<BYTE> UnknownTrays() {
  // The table is a count word followed by 12-byte entries: 4 + 5 * 12 = 64 bytes.
  std::vector<BYTE> out(64, 0);
  out[0] = 5;
  // Writes three words, low byte first, and one byte. That is 7 of an entry's 12 bytes; the other
  // 5 stay zero.
  auto put = [&](std::size_t at, WORD a, WORD b, WORD c, BYTE d) {
    out[at] = static_cast<BYTE>(a);
    out[at + 1] = static_cast<BYTE>(a >> 8);
    out[at + 2] = static_cast<BYTE>(b);
    out[at + 3] = static_cast<BYTE>(b >> 8);
    out[at + 4] = static_cast<BYTE>(c);
    out[at + 5] = static_cast<BYTE>(c >> 8);
    out[at + 6] = d;
  };
  put(4, 2001, 2001, 0xFFFF, 255);
  // The entries start at 16, 28, 40 and 52, behind the first one at 4, and the last ends exactly
  // at 64.
  for (WORD n = 1; n <= 4; ++n) put(4 + 12 * n, n, 3, 9, 249);
  return out;
}

TEST_F(StatusTest, ThePanelResetShowsNothingKnownOnlyWhenNoValidStatusIsAvailable) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  Attach(record, u"P1");
  Change(record, "PrinterStatus", Bytes({0, 0x800, 0}));
  Change(record, "PrinterDisplay", std::vector<BYTE>(132, 'A'));
  Change(record, "PrinterDisplay2", std::vector<BYTE>(260, 'B'));
  // Two entries need 4 + 2 * 12 = 28 bytes. The count must match the buffer because the size of
  // this list is taken from its first word.
  std::vector<BYTE> trays(28, 7);
  std::memcpy(trays.data(), Bytes({2}).data(), 4);
  Change(record, "PrinterBinConfig", trays);
  Change(record, "TonerRemain", Bytes({40, 0}));
  ClearDirty(record);
  std::size_t mark = Mark();
  LM_ResetPanelValues(record, TRUE);
  EXPECT_TRUE(UpdatesSince(mark).empty());
  EXPECT_EQ(Value(record, "PrinterDisplay"), std::vector<BYTE>(132, 'A'));

  // Not responding: no valid status.
  record->state |= LM_STATE_NOT_RESPONDING;
  mark = Mark();
  LM_ResetPanelValues(record, TRUE);
  const auto updates = UpdatesSince(mark);
  for (const char* name : {"IconState", "TonerRemain", "CRURemain"})
    EXPECT_EQ(DataOf(updates, name), kUnknown) << name;
  EXPECT_EQ(DataOf(updates, "PrinterDisplay"), std::vector<BYTE>(132, 0));
  EXPECT_EQ(DataOf(updates, "PrinterDisplay2"), std::vector<BYTE>(260, 0));
  // The list grows from two entries to five, so the reset replaces the stored 28 bytes with 64.
  EXPECT_EQ(DataOf(updates, "PrinterBinConfig"), UnknownTrays());

  // Panel texts the printer never sent are not made up.
  PortRecord* other = OpenIdentified(u"USB002", kOtherModelHigh);
  ASSERT_NE(other, nullptr);
  LM_ResetPanelValues(other, TRUE);
  EXPECT_EQ(Row(other, "PrinterDisplay")->data, nullptr);
  EXPECT_EQ(Row(other, "PrinterBinConfig")->data, nullptr);
  EXPECT_EQ(Value(other, "IconState"), kUnknown);
}

// Reads SendingJobInfo back as fields: the document name in bytes 0 to 255, the owner in 256 to
// 287 and the job id in 288 to 291, 292 bytes in all. Tests must call OpenWith before Read, since
// it sets record_. It is not part of SetUp because each test picks its own owner, and one needs
// another code page first.
class SendingJobInfoTest : public StatusTest {
 protected:
  // Document, owner and job id as SendingJobInfo holds them.
  struct Sending {
    std::string document, owner;
    DWORD jobId;
    std::vector<BYTE> bytes;
  };
  Sending Read() {
    const auto v = Value(record_, "SendingJobInfo");
    Sending s{};
    s.bytes = v;
    // A value of any other size gives empty names and job id 0, with the raw bytes kept for
    // comparison.
    if (v.size() != 292) return s;
    // Both names are copied up to their first zero byte, so this relies on each field being
    // terminated.
    s.document.assign(reinterpret_cast<const char*>(v.data()));
    s.owner.assign(reinterpret_cast<const char*>(v.data() + 256));
    std::memcpy(&s.jobId, v.data() + 288, 4);
    return s;
  }
  void OpenWith(const SpoolerText& owner) {
    // The owner is set up before the port is opened and before any document is spooled.
    ConfigureStatusWorld(owner);
    record_ = OpenIdentified(u"USB001");
    ASSERT_NE(record_, nullptr);
    record_->currentNode = Attach(record_, u"P1");
  }
  PortRecord* record_ = nullptr;
};

// Each name keeps one byte of its field for the terminator: 300 characters are cut to 255 and 40
// to 31. The call with FALSE then empties both names but keeps the job id, and swaps LM_VAR_KEEP
// for LM_VAR_JOB_ENDED.
TEST_F(SendingJobInfoTest, NamesAreCutToTheirFieldsAndTheJobIdFollows) {
  OpenWith(SpoolerText(40, u'o'));
  record_->jobId = SpoolDocument(u"P1", SpoolerText(300, u'd'));
  LM_SetSendingJobInfo(record_, TRUE);
  Sending s = Read();
  EXPECT_EQ(s.document, std::string(255, 'd'));
  EXPECT_EQ(s.owner, std::string(31, 'o'));
  EXPECT_EQ(s.jobId, record_->jobId);
  const StatusVariable* row = Row(record_, "SendingJobInfo");
  EXPECT_NE(row->flags & LM_VAR_KEEP, 0u);
  EXPECT_EQ(row->flags & LM_VAR_JOB_ENDED, 0u);
  EXPECT_EQ(record_->state & LM_STATE_JOB_UNKNOWN, 0u);
  EXPECT_EQ(row->dirty, 1u);  // a job record waits for its printer's record

  LM_SetSendingJobInfo(record_, FALSE);
  s = Read();
  EXPECT_EQ(s.document, "");
  EXPECT_EQ(s.owner, "");
  EXPECT_EQ(s.jobId, record_->jobId);
  EXPECT_EQ(row->flags & LM_VAR_KEEP, 0u);
  EXPECT_NE(row->flags & LM_VAR_JOB_ENDED, 0u);
}

TEST_F(SendingJobInfoTest, UnderCodePage932NoDoubleByteCharacterIsSplit) {
  ASSERT_TRUE(t::SetAnsiCodePage(932));
  OpenWith(SpoolerText(20, u'\u3042'));                                       // 40 bytes
  record_->jobId = SpoolDocument(u"P1", u"x" + SpoolerText(150, u'\u3042'));  // 301 bytes
  LM_SetSendingJobInfo(record_, TRUE);
  const Sending s = Read();
  // The owner field has room for 31 bytes, but a 16th two-byte character would need 32, so 15
  // characters (30 bytes) remain. The last one, 0x82 0xA0, sits whole at 28 and 29.
  ASSERT_EQ(s.owner.size(), 30u);
  EXPECT_EQ(static_cast<BYTE>(s.owner[28]), 0x82);
  EXPECT_EQ(static_cast<BYTE>(s.owner[29]), 0xA0);
  EXPECT_EQ(s.document.size(), 255u);  // "x" and 127 characters fill it exactly
  EXPECT_EQ(static_cast<BYTE>(s.document[253]), 0x82);

  record_->jobId = SpoolDocument(u"P1", SpoolerText(150, u'\u3042'));  // 300 bytes
  LM_SetSendingJobInfo(record_, TRUE);
  // Without the leading "x" the characters start at even offsets, so 127 of them take 254 bytes
  // and the 255th byte stays unused.
  EXPECT_EQ(Read().document.size(), 254u);
}

TEST_F(SendingJobInfoTest, AJobTheSpoolerDoesNotAnswerForIsMarkedUnknownAfterOnePause) {
  OpenWith(u"kestuser");
  record_->jobId = 0;
  LM_SetSendingJobInfo(record_, TRUE);
  Sending s = Read();
  EXPECT_EQ(s.bytes, std::vector<BYTE>(292, 0));
  EXPECT_NE(record_->state & LM_STATE_JOB_UNKNOWN, 0u);

  // A failing size query or data query: one 120 ms pause, no second try.
  record_->jobId = SpoolDocument(u"P1", u"Doc");
  t::SetClockSpeed(1);
  // The first GetJobW call asks for the size and the second for the data, so the two rounds fail
  // one query each.
  for (unsigned failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    // The mark is cleared so that each round has to set it again by itself.
    record_->state &= ~LM_STATE_JOB_UNKNOWN;
    t::FailNthCall("GetJobW", failing);
    const DWORD start = GetTickCount();
    LM_SetSendingJobInfo(record_, TRUE);
    const DWORD spent = GetTickCount() - start;
    EXPECT_GE(spent, 120u);
    // A ceiling for a busy machine; a second try would show in the document
    // name below (only the failing call fails).
    EXPECT_LT(spent, 10000u);
    s = Read();
    EXPECT_EQ(s.document, "");
    EXPECT_EQ(s.owner, "");
    // The job id comes from the record and not from the spooler's answer, so it is stored even
    // when the names stay empty.
    EXPECT_EQ(s.jobId, record_->jobId);
    EXPECT_NE(record_->state & LM_STATE_JOB_UNKNOWN, 0u);
  }
  t::ClearFailures();
  LM_SetSendingJobInfo(record_, TRUE);
  EXPECT_EQ(Read().owner, "kestuser");
}

// Gives the application a JobStatus of 0x100 that differs from the monitor's own value of 0. Bit
// changes are worked out from the application's value, so the tests can see 0x100 survive when
// other bits are set or cleared.
class JobStatusTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    record_ = OpenIdentified(u"USB001");
    ASSERT_NE(record_, nullptr);
    node_ = Attach(record_, u"P1");
    record_->currentNode = node_;
    FakeStatusMonitor::SetVariable(u"P1", "JobStatus", Bytes({0x100}));
  }
  static std::vector<BYTE> Application() { return FakeStatusMonitor::Variable(u"P1", "JobStatus"); }
  PortRecord* record_ = nullptr;
  PrinterNode* node_ = nullptr;
};

TEST_F(JobStatusTest, OnlyAChangeOfTheApplicationsValueIsPushed) {
  std::size_t mark = Mark();
  // 0x100 with the sent bit (1) and the cancelling bit (4) gives 0x105. Setting the sent bit again
  // changes nothing, so there is no second push. LM_JS_JOB_END_CLEAR then takes 0x100 away too and
  // leaves 0.
  EXPECT_TRUE(LM_UpdateJobStatusBits(record_, LM_JS_SENT | LM_JS_CANCELLING, TRUE));
  EXPECT_FALSE(LM_UpdateJobStatusBits(record_, LM_JS_SENT, TRUE));
  EXPECT_TRUE(LM_UpdateJobStatusBits(record_, LM_JS_JOB_END_CLEAR, FALSE));
  const auto updates = UpdatesSince(mark);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].data, Bytes({0x105}));
  EXPECT_EQ(updates[1].data, Bytes({0}));
  EXPECT_EQ(Value(record_, "JobStatus"), Bytes({0}));  // the monitor's own value stays

  // Nothing is pushed when the application's value cannot be read.
  FakeStatusMonitor::RemovePrinter(u"P1");
  mark = Mark();
  EXPECT_FALSE(LM_UpdateJobStatusBits(record_, LM_JS_SENT, TRUE));
  EXPECT_TRUE(UpdatesSince(mark).empty());
}

TEST_F(JobStatusTest, APausedJobShowsOnlyWhileItRuns) {
  record_->jobId = SpoolDocument(u"P1", u"Doc");
  ASSERT_TRUE(t::SetSpoolerJobStatus(record_->jobId, JOB_STATUS_PAUSED));
  EXPECT_TRUE(LM_JobExists(record_));
  // TRUE means that the job could be queried, not that it is paused: the result is the same after
  // the pause has ended. The pause itself shows only in the application's value, as bit 2 (0x102).
  EXPECT_TRUE(LM_CheckJobPaused(record_));
  EXPECT_EQ(Application(), Bytes({0x100}));
  record_->state |= LM_STATE_JOB_RUNNING;
  EXPECT_TRUE(LM_CheckJobPaused(record_));
  EXPECT_EQ(Application(), Bytes({0x102}));
  ASSERT_TRUE(t::SetSpoolerJobStatus(record_->jobId, 0, JOB_STATUS_PAUSED));
  EXPECT_TRUE(LM_CheckJobPaused(record_));
  EXPECT_EQ(Application(), Bytes({0x100}));

  record_->jobId = 999;
  EXPECT_FALSE(LM_JobExists(record_));
  EXPECT_FALSE(LM_CheckJobPaused(record_));
  // Without a current printer there is none to ask about the job, so it counts as not existing.
  record_->currentNode = nullptr;
  EXPECT_FALSE(LM_JobExists(record_));
}

TEST_F(JobStatusTest, TheJobActiveBitChangesPrinterStatusOnlyOnce) {
  std::size_t mark = Mark();
  EXPECT_TRUE(LM_SetJobActiveBit(record_, TRUE));
  // The bit is already set, so the call reports no change and the count of one push below holds.
  EXPECT_FALSE(LM_SetJobActiveBit(record_, TRUE));
  EXPECT_EQ(Value(record_, "PrinterStatus"), Bytes({0, 2048, 8}));
  const auto pushed = UpdatesSince(mark, "PrinterStatus");
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].data, Bytes({0, 2048, 8}));
  ASSERT_FALSE(t::SetPortCalls().empty());
  EXPECT_EQ(node_->lastPortStatus, 0x400u);
  EXPECT_TRUE(LM_SetJobActiveBit(record_, FALSE));
  EXPECT_EQ(Value(record_, "PrinterStatus"), Bytes({0, 2048, 0}));
}

// The port starts with unsent bytes, a mode and a queued job so that the test can see each of them
// dropped. The status goes from {5, 0x800, 0x18} to {0, 256, 8} and, once the queue has ended, to
// {0, 256, 0}.
TEST_F(JobStatusTest, MarkingThePortNotRespondingDropsDataAndShowsTheSilentPrinter) {
  Change(record_, "PrinterStatus", Bytes({0x5, 0x800, 0x18}));
  const BYTE pending[] = {1, 2, 3};
  ASSERT_TRUE(LM_AppendPending(&record_->pendingData, &record_->pendingLength, pending, 3));
  record_->state |= LM_STATE_IDENTIFIED;
  record_->portMode = LM_MODE_FLOW_CONTROL;
  Queue(record_, 7, node_);
  std::size_t mark = Mark();
  LM_MarkNotResponding(record_, TRUE);
  EXPECT_EQ(record_->pendingLength, 0u);
  // The queue was ended: its job is marked ejected and the job-active bit goes.
  EXPECT_EQ(Value(record_, "PrinterStatus"), Bytes({0, 256, 0}));
  EXPECT_EQ(record_->queueHead, nullptr);
  EXPECT_NE(record_->state & LM_STATE_NOT_RESPONDING, 0u);
  EXPECT_EQ(record_->state & LM_STATE_IDENTIFIED, 0u);
  EXPECT_EQ(record_->portMode, 0u);
  auto updates = UpdatesSince(mark);
  EXPECT_EQ(DataOf(updates, "PrinterStatus"), Bytes({0, 256, 8}));  // first published with the job still active
  EXPECT_EQ(DataOf(updates, "ErrCoverOpen"), kUnknown);
  EXPECT_EQ(DataOf(updates, "IconState"), kUnknown);
  // The queued job is shown cancelled for a moment; no job runs, so it clears.
  const auto jobStatus = UpdatesSince(mark, "JobStatus");
  ASSERT_EQ(jobStatus.size(), 2u);
  // The cancelling bit turns 0x100 into 0x104, and clearing it restores 0x100.
  EXPECT_EQ(jobStatus[0].data, Bytes({0x104}));
  EXPECT_EQ(jobStatus[1].data, Bytes({0x100}));
  // The spooler is given 0 while the node remembers 0x100000, so lastPortStatus is not simply the
  // status passed to SetPort.
  EXPECT_EQ(t::SetPortCalls().back().status, 0u);
  EXPECT_EQ(node_->lastPortStatus, 0x100000u);

  // Marked already: nothing new is published.
  mark = Mark();
  LM_MarkNotResponding(record_, TRUE);
  EXPECT_TRUE(UpdatesSince(mark).empty());
}

TEST_F(JobStatusTest, ARunningJobKeepsItsPortModeWhenOnlyTheIdentifierIsMissing) {
  record_->state |= LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE;
  record_->portMode = LM_MODE_FLOW_CONTROL;
  record_->bufferChecked = 1;
  Queue(record_, 7, node_);
  const std::size_t mark = Mark();
  LM_MarkNotResponding(record_, FALSE);
  // With FALSE and a running job the mode is kept, unlike in the test above, where no job runs and
  // it drops to 0.
  EXPECT_EQ(record_->portMode, static_cast<DWORD>(LM_MODE_FLOW_CONTROL));
  // The job has passed its header: it stays shown as cancelled.
  const auto jobStatus = UpdatesSince(mark, "JobStatus");
  ASSERT_EQ(jobStatus.size(), 1u);
  EXPECT_EQ(jobStatus[0].data, Bytes({0x104}));
}

TEST_F(StatusTest, AJobOnABidirectionalPortFillsAndClearsTheJobValues) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  Attach(record, u"P1");
  // The application needs a JobStatus value before the job starts, because no bits are pushed when
  // that value cannot be read.
  FakeStatusMonitor::SetVariable(u"P1", "JobStatus", Bytes({0}));
  const DWORD job = SpoolDocument(u"P1", u"Quarterly report");
  std::size_t mark = Mark();
  SpoolerText doc = u"Quarterly report", printer = u"P1";
  DOC_INFO_1W info{doc.data(), nullptr, nullptr};
  ASSERT_TRUE(LM_StartDocPort(record, printer.data(), job, 1, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(FakeStatusMonitor::Variable(u"P1", "JobStatus"), Bytes({LM_JS_SENT}));
  // The printer's own status record (device code 0) with the job-active bit.
  EXPECT_EQ(LastDataOf(UpdatesSince(mark), "PrinterStatus"), Bytes({0, 0, 8}));
  const auto sending = Value(record, "SendingJobInfo");
  ASSERT_EQ(sending.size(), 292u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sending.data())), "Quarterly report");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sending.data() + 256)), "kestuser");

  mark = Mark();
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_EQ(FakeStatusMonitor::Variable(u"P1", "JobStatus"), Bytes({0}));
  EXPECT_EQ(LastDataOf(UpdatesSince(mark), "PrinterStatus"), Bytes({0, 0, 0}));
  EXPECT_NE(Row(record, "SendingJobInfo")->flags & LM_VAR_JOB_ENDED, 0u);
  // A zero first byte means that the document name is empty again.
  EXPECT_EQ(Value(record, "SendingJobInfo")[0], 0);
}

}  // namespace
}  // namespace lmtest
