// The status poller's body: its cycle times, what keeps it running, the
// "@PJL USTATUSOFF" it sends when it stops and the port-state reset.
#include <algorithm>

#include "poller_fixture.h"
#include "lm_helpers.h"
#include "poller/lm_poller.h"
#include "ports/lm_ports.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// kUel stands at both ends, so a test that finds the command inside the byte stream has to step
// back kUel.size() bytes before it compares with this text.
const std::string kPtUstatusOff = kUel + "@PJL USTATUSOFF\r\n" + kUel;
// A job-control identifier of the length the printer's reports are matched by.
constexpr char kPtJobId[] = "030000000000000000000042";

// The gaps between consecutive ticks from `from` on.
std::vector<DWORD> PtGaps(const std::vector<DWORD>& ticks, std::size_t from) {
  // Ticks {100, 4100, 8200} with `from` 0 give {4000, 4100}. Fewer than two ticks from `from` on
  // give no gaps, so callers check the size before they take a minimum. The DWORD subtraction
  // stays right when the tick count wraps.
  std::vector<DWORD> gaps;
  for (std::size_t i = from + 1; i < ticks.size(); ++i) gaps.push_back(ticks[i] - ticks[i - 1]);
  return gaps;
}

// The printer's byte log only grows, so a test saves its size, acts, and asks here for what came
// since. A size equal to the log's length gives the empty string, which the tests compare with for
// "nothing was sent".
std::string PtBytesAfter(const testsupport::ScriptedPrinter& printer, std::size_t from) {
  const std::vector<BYTE> all = printer.AllBytes();
  return from < all.size() ? std::string(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : "";
}

TEST_F(PollerTest, AWakeUpPollsEveryFourSecondsUntilStopPollingWithTheExtendedStatusBitWhileItRuns) {
  // At ten times real speed a 4,000 ms cycle lasts 400 ms, and 100 ms lost to a busy machine adds
  // 1,000 ticks to a gap. A faster clock would turn the same delay into more ticks and could push
  // even the shortest gap over the upper bound.
  t::SetClockSpeed(10);
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(ExtStatus(record) & 0x10u, 0u);
  // Taken before the wake-up, this count is also the index of the first read that follows it, so
  // PtGaps measures no gap reaching back to an earlier read.
  const std::size_t before = IdentifierReads().size();
  ASSERT_EQ(LM_WakeUp(record), 0);
  ASSERT_TRUE(Settle(5));
  EXPECT_TRUE(PollerRunning(record));
  EXPECT_EQ(ExtStatus(record) & 0x10u, 0x10u);
  // ExtStatus reads the port record's own copy; this is the value that arrived at the application.
  // Both must carry the bit, and the size is asserted because the bytes are indexed next.
  const std::vector<BYTE> pushed = FakeStatusMonitor::Variable(u"P1", "PrinterExtStatus");
  ASSERT_EQ(pushed.size(), 4u);
  EXPECT_EQ(pushed[0] & 0x10u, 0x10u) << "the application sees the poller run";
  // A busy machine only lengthens gaps: the shortest one shows the cycle.
  const std::vector<DWORD> gaps = PtGaps(IdentifierReads(), before);
  ASSERT_GE(gaps.size(), 3u);
  EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 4000u);
  EXPECT_LT(*std::min_element(gaps.begin(), gaps.end()), 5000u);
  // The first stop takes back the request made by LM_WakeUp and returns 0. With no request left,
  // the second one below returns -19.
  EXPECT_EQ(LM_StopPolling(record), 0);
  ASSERT_TRUE(PollerEnded(record));
  EXPECT_EQ(ExtStatus(record) & 0x10u, 0u);
  EXPECT_EQ(FakeStatusMonitor::Variable(u"P1", "PrinterExtStatus")[0] & 0x10u, 0u);
  EXPECT_EQ(LM_StopPolling(record), -19);
}

TEST_F(PollerTest, DuringAJobCyclesAreThreeSecondsApartAndNoIdentifierIsReadSoonAfterAWrite) {
  t::SetClockSpeed(10);
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolDocument(u"P1", u"Doc");
  // Five reads from this index on have the indexes before to before + 4. Skipping the first leaves
  // the three gaps asserted below.
  const std::size_t before = IdentifierReads().size();
  ASSERT_TRUE(StartDoc(record, job));
  ASSERT_TRUE(Settle(5));
  const std::vector<DWORD> ticks = IdentifierReads();
  // The first read after the start belongs to the job path's own refresh.
  const std::vector<DWORD> gaps = PtGaps(ticks, before + 1);
  ASSERT_GE(gaps.size(), 3u);
  // The ten ticks of slack are one real millisecond at this clock speed. The upper bound of 4,000
  // tells the job's cycle from the four-second one that runs without a job.
  EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 2990u);
  EXPECT_LT(*std::min_element(gaps.begin(), gaps.end()), 4000u);
  // A write recorded now keeps the identifier unread for 20,000 ms.
  ASSERT_EQ(WaitForSingleObject(record->busyMutex, INFINITE), WAIT_OBJECT_0);
  // The time is taken and stored while the port-busy mutex is held, so the test does not change it
  // in the middle of work done under that mutex.
  const DWORD written = GetTickCount();
  record->headerWriteTime = written;
  ReleaseMutex(record->busyMutex);
  // The count of reads so far is the index of the next one. Settle(1) returns once that read
  // exists, so after[quiet] below is in range and is the first read after the quiet time.
  const std::size_t quiet = IdentifierReads().size();
  ASSERT_TRUE(Settle(1));
  const std::vector<DWORD> after = IdentifierReads();
  EXPECT_GE(after[quiet] - written, 20000u);
  EXPECT_TRUE(LM_EndDocPort(record));
}

TEST_F(PollerTest, AUsbJobEndingWithoutWakeUpSendsUstatusOffResetsThePortAndEndsThePoller) {
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  // The spooler's call log also holds earlier calls; the loop at the end looks only at those from
  // this index on.
  const std::size_t setJobs = t::SetJobCalls().size();
  // No LM_WakeUp comes first, so the job alone keeps the poller running and the emptied queue is
  // enough to end it.
  RunJob(record, kPtJobId);
  ASSERT_TRUE(PollerEnded(record));
  // The printer's end report emptied the queue; the poller then stopped.
  const std::string bytes = Text(printer->AllBytes());
  const std::size_t eoj = bytes.find("@PJL EOJ NAME=\"" + std::string(kPtJobId) + "\"");
  ASSERT_NE(eoj, std::string::npos);
  const std::size_t off = bytes.find("@PJL USTATUSOFF");
  ASSERT_NE(off, std::string::npos);
  // The substring runs from the leading kUel to the end of the stream, so any byte written after
  // the stop makes the comparison fail.
  EXPECT_EQ(bytes.substr(off - kUel.size()), kPtUstatusOff) << "exactly the stop, nothing after it";
  EXPECT_EQ(bytes.find("@PJL USTATUSOFF", off + 1), std::string::npos);
  LM_LockEnter(record);
  // Only bits outside the mask must be clear here. Bits inside it may survive the reset, which is
  // why the two poller bits are checked on their own.
  EXPECT_EQ(record->state & ~0xF4401D4Eu, 0u);
  EXPECT_EQ(record->state & (LM_STATE_POLLER_KEEP | LM_STATE_POLLER_STARTED), 0u);
  EXPECT_EQ(record->queueHead, nullptr);
  EXPECT_EQ(record->pendingLength, 0u);
  EXPECT_EQ(Value(record, "JobStatus"), Bytes({0}));
  EXPECT_EQ(record->stopStatus, 0u);
  EXPECT_EQ(record->nodeSeen, 0u);
  LM_LockLeave(record);
  // Only the job's own eject marks reached the spooler.
  for (std::size_t i = setJobs; i < t::SetJobCalls().size(); ++i)
    EXPECT_EQ(t::SetJobCalls()[i].command, static_cast<DWORD>(JOB_CONTROL_LAST_PAGE_EJECTED));
}

TEST_F(PollerTest, UstatusOffIsSentOnlyToAnIdentifiedPrinterThatRespondsAndNeverOnStandardTcpIp) {
  // `identified` is either the state bit itself or 0, so it can be or-ed into the state. The three
  // words of `status` are written as the PrinterStatus value in the order bits, state, conditions.
  struct Case {
    const char* what;
    DWORD identified;
    PrinterStatusValue status;
    bool sent;
  } cases[] = {
      {"identified, idle", LM_STATE_IDENTIFIED, {0, 0x800, 0}, true},
      {"another model", 0, {0, 0x200, 0}, false},
      {"not responding", LM_STATE_IDENTIFIED, {0, 0x100, 0}, false},
      {"third word 0x1000", LM_STATE_IDENTIFIED, {0, 0x800, 0x1000}, false},
      {"third word 0x200", LM_STATE_IDENTIFIED, {0, 0x800, 0x200}, false},
  };
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t from = printer->AllBytes().size();
    LM_LockEnter(record);
    // The old bit is cleared before the case's own is set, otherwise an identified case would leak
    // into the next one.
    record->state = (record->state & ~LM_STATE_IDENTIFIED) | c.identified;
    Change(record, "PrinterStatus", Bytes({c.status.bits, c.status.state, c.status.conditions}));
    // Starting from 1 shows that the stop clears this field in each case, also where it sends
    // nothing.
    record->stopStatus = 1;
    // The stop is called directly with the port lock held, so its effect can be checked at once
    // without waiting for a poller thread.
    LM_PollerStop(record);
    EXPECT_EQ(record->stopStatus, 0u);
    LM_LockLeave(record);
    EXPECT_EQ(PtBytesAfter(*printer, from), c.sent ? kPtUstatusOff : "");
  }
  // A closing port sends nothing either.
  const std::size_t from = printer->AllBytes().size();
  // Identifier bit and status equal those of the first case, which does send; only the closing bit
  // differs, so it alone accounts for the silence.
  record->state |= LM_STATE_IDENTIFIED | LM_STATE_CLOSING;
  Change(record, "PrinterStatus", Bytes({0, 0x800, 0}));
  record->stopStatus = 1;
  LM_PollerStop(record);
  record->state &= ~LM_STATE_CLOSING;
  EXPECT_EQ(PtBytesAfter(*printer, from), "");
}

TEST_F(PollerTest, ASuspendDuringAJobIsDroppedAndWithoutAJobThePollerEndsWithinFourSeconds) {
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolDocument(u"P1", u"Doc");
  ASSERT_TRUE(StartDoc(record, job));
  ASSERT_TRUE(Settle(1));
  EXPECT_EQ(LM_Suspend(record), -19);
  // The request reaching the poller itself during the job is dropped there.
  LM_LockEnter(record);
  // LM_Suspend has just refused with -19, so the field is set by hand and the wake event makes the
  // poller look at it. Both happen under the port lock, as the wake event goes away when the
  // poller ends.
  record->suspendRequest = 1;
  SetEvent(record->pollerWake);
  LM_LockLeave(record);
  ASSERT_TRUE(Settle(2));
  EXPECT_TRUE(PollerRunning(record));
  EXPECT_EQ(record->suspendRequest, 0u);
  ASSERT_TRUE(LM_EndDocPort(record));
  // A polling request keeps the poller alive once the queue is empty. Without it the poller could
  // end by itself and the suspend would have nothing to stop.
  ASSERT_EQ(LM_WakeUp(record), 0);
  ASSERT_TRUE(Eventually([&] { return record->queueHead == nullptr; }));
  // The four-second limit on the real clock (the fast one makes it a fifth of
  // a second, short of what a busy machine's poller may take to end), with a
  // second's room for the return after it.
  t::SetClockSpeed(1);
  // The clock speed is changed before this reading, so both ends of the measured time are in real
  // milliseconds.
  const DWORD asked = GetTickCount();
  EXPECT_EQ(LM_Suspend(record), 0);
  EXPECT_LE(GetTickCount() - asked, 4000u + 1000u);
  ASSERT_TRUE(PollerEnded(record));
  t::SetClockSpeed(20);
  EXPECT_EQ(record->pollingRequested, 0u);
}

TEST_F(PollerTest, DeletingThePortsLastPrinterEndsThePollerAndClearsItsPortStatus) {
  // P1 alone on USB001.
  Known(u"P1");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  ASSERT_NE(Link(record, u"P1"), nullptr);
  // The other printers must go before the poller runs, so that deleting P1 later leaves the port
  // without a printer.
  for (const char16_t* other : {u"P2", u"P3", u"P4"}) DeleteFromSpooler(other);
  ASSERT_EQ(LM_WakeUp(record), 0);
  ASSERT_TRUE(Settle(2));
  // The spooler shows the port's cover open (set between two cycles).
  ASSERT_EQ(WaitForSingleObject(record->busyMutex, INFINITE), WAIT_OBJECT_0);
  LM_LockEnter(record);
  // The condition 0x8000 is published as port status 7, the spooler's PORT_STATUS_DOOR_OPEN. A
  // nonzero status has to be showing, or the reset to 0 at the end would prove nothing.
  Change(record, "PrinterStatus", Bytes({0, 0, 0x8000}));
  LM_PublishPortStatus(record);
  LM_LockLeave(record);
  ReleaseMutex(record->busyMutex);
  ASSERT_FALSE(t::SetPortCalls().empty());
  EXPECT_EQ(t::SetPortCalls().back().status, 7u);
  const std::size_t ports = t::SetPortCalls().size();
  // Nothing is called on the port from here on; the running poller has to find out for itself that
  // the printer is gone.
  DeleteFromSpooler(u"P1");
  ASSERT_TRUE(PollerEnded(record));
  EXPECT_FALSE(HasNodes(record));
  const auto calls = t::SetPortCalls();
  ASSERT_GT(calls.size(), ports);
  EXPECT_EQ(calls.back().status, 0u) << "the shown status is reset";
}

TEST_F(PollerTest, ClosingThePortStopsARunningPollerAndLeavesNoThread) {
  // Counted before the port is opened, so threads started by the open and the link must be gone
  // too, not just the poller.
  const std::size_t threads = t::LiveThreadCount();
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(LM_WakeUp(record), 0);
  ASSERT_TRUE(Settle(1));
  EXPECT_TRUE(PollerRunning(record));
  Close(record);
  EXPECT_TRUE(Eventually([&] { return t::LiveThreadCount() == threads; }));
}

TEST_F(PollerTest, WithThePrinterSilentAndTheJobGoneFromTheSpoolerTheQueueIsEnded) {
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  // A job that ended at the port but was never reported printed, and a
  // printer already known not to respond.
  const DWORD job = SpoolDocument(u"P1", u"Doc");
  LM_LockEnter(record);
  PrinterNode* node = LM_FindPrinterNode(u"P1", record);
  // The job is queued by hand instead of through StartDoc, so no job is running at the port and
  // the printer is sent nothing it could report as printed.
  Queue(record, job, node);
  record->currentNode = node;
  record->jobId = job;
  record->state |= LM_STATE_NOT_RESPONDING;
  Change(record, "PrinterStatus", Bytes({0, 0x100, 0}));
  LM_LockLeave(record);
  printer->SetDeviceId("");
  ASSERT_EQ(LM_WakeUp(record), 0);
  ASSERT_TRUE(Settle(3));
  EXPECT_NE(record->queueHead, nullptr) << "the spooler still knows the job";
  // The current job becomes one the spooler does not know.
  ASSERT_EQ(WaitForSingleObject(record->busyMutex, INFINITE), WAIT_OBJECT_0);
  // Only the current job's number changes, while the queue entry was made with the real one. The
  // queue is thus ended by what the spooler says about record->jobId.
  record->jobId = job + 1000;
  ReleaseMutex(record->busyMutex);
  EXPECT_TRUE(Eventually([&] {
    LM_LockEnter(record);
    const bool empty = record->queueHead == nullptr;
    LM_LockLeave(record);
    return empty;
  }));
  // The result 0 shows that the polling request outlived the emptied queue: ending the queue does
  // not take it back.
  EXPECT_EQ(LM_StopPolling(record), 0);
  ASSERT_TRUE(PollerEnded(record));
}

TEST_F(PollerTest, HeldJobDataIsWrittenBetweenJobsPacedOnAUsbPortForThatWriteOnly) {
  PortRecord* record = LinkedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  // The printer reports its receive buffer in blocks of 1 KB.
  Fields fields;
  fields.statusCode = 0x0F02;
  fields.bufferUnitKb = 1;
  fields.freeUnits = 4;
  printer->SetDeviceId(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", fields));
  // The identifier text is built from `fields` at the time of the call, so changing `fields` alone
  // would not reach the printer; it has to be set again.
  auto room = [&](BYTE units) {
    fields.freeUnits = units;
    printer->SetDeviceId(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", fields));
  };
  // 3,000 bytes would fit into four free blocks of 1 KB (4,096 bytes), so holding them back is due
  // to the threshold of five blocks and not to a lack of room.
  const std::string held(3000, 'h');
  ASSERT_EQ(WaitForSingleObject(record->busyMutex, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(LM_AppendPending(&record->pendingData, &record->pendingLength,
                               reinterpret_cast<const BYTE*>(held.data()), static_cast<DWORD>(held.size())));
  const std::size_t from = printer->AllBytes().size();
  ReleaseMutex(record->busyMutex);
  ASSERT_EQ(LM_WakeUp(record), 0);
  // Four free blocks are below the threshold of five without a job: held.
  ASSERT_TRUE(Settle(3));
  EXPECT_EQ(PtBytesAfter(*printer, from), "");
  // Eight blocks are over the threshold and hold 8,192 bytes, enough for the whole 3,000 in one
  // go.
  room(8);
  ASSERT_TRUE(Eventually([&] {
    // Held data belongs to whoever holds the port-busy mutex.
    WaitForSingleObject(record->busyMutex, INFINITE);
    const bool gone = record->pendingLength == 0;
    ReleaseMutex(record->busyMutex);
    return gone;
  }));
  EXPECT_EQ(PtBytesAfter(*printer, from), held);
  EXPECT_EQ(record->portMode & LM_MODE_FLOW_CONTROL, 0u) << "the pacing was for that write only";
  EXPECT_EQ(LM_StopPolling(record), 0);
  ASSERT_TRUE(PollerEnded(record));
}

TEST_F(PollerTest, APortStateResetKeepsItsStateBitsFreesTheQueuesAndEndsAToolSession) {
  Known(u"P1");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Link(record, u"P1");
  ASSERT_NE(node, nullptr);
  // Two entries make head and tail differ, so the reset has to free a chain and clear both ends.
  Queue(record, 7, node);
  Queue(record, 8, node);
  LM_LockEnter(record);
  const DWORD before = LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE | LM_STATE_HEADER_PENDING |
                       LM_STATE_IDENTIFIED | LM_STATE_CANCELLING | LM_STATE_NOT_RESPONDING |
                       LM_STATE_QUEUE_PUBLISHED | LM_STATE_DISCARDING | LM_STATE_DELETED_PRINTING |
                       LM_STATE_TERMINATE;
  // Assigned, not or-ed, so the state after the reset can be computed exactly from `before`.
  record->state = before;
  record->portBusy = 1;  // a tool conversation left open
  Change(record, "JobStatus", Bytes({5}));
  Change(record, "PrinterStatus", Bytes({0, 0x100, 0}));
  LM_PublishPortStatus(record);
  LM_LockLeave(record);
  const std::size_t setJobs = t::SetJobCalls().size();
  // Counted after LM_PublishPortStatus, so the one further call expected below is the reset's own.
  const std::size_t ports = t::SetPortCalls().size();
  LM_ResetPortState(record);
  EXPECT_EQ(record->state, before & 0xF4401D4Eu);
  // Of the ten bits set before, only this one lies inside the mask; the line above alone would not
  // show which bits survive.
  EXPECT_EQ(record->state, static_cast<DWORD>(LM_STATE_TERMINATE));
  EXPECT_EQ(record->queueHead, nullptr);
  EXPECT_EQ(record->queueTail, nullptr);
  EXPECT_EQ(Value(record, "JobStatus"), Bytes({0}));
  EXPECT_EQ(record->portBusy, 0);
  EXPECT_EQ(t::SetJobCalls().size(), setJobs) << "the queue is freed without telling the spooler";
  const auto calls = t::SetPortCalls();
  ASSERT_EQ(calls.size(), ports + 1) << "the port status is cleared once";
  EXPECT_EQ(calls.back().status, 0u);
  // The next job starts.
  const DWORD next = SpoolDocument(u"P1", u"Doc2");
  // A job that starts now shows that neither the old running bit, the freed queue nor the tool
  // session still holds the port.
  EXPECT_TRUE(StartDoc(record, next));
  EXPECT_TRUE(LM_EndDocPort(record));
}

}  // namespace
}  // namespace lmtest
