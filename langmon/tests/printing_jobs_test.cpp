// Printing-job records through the scripted printer: its USTATUS replies
// read by the reply reader become PrintingJobInfo2 for the job's printer,
// and finished jobs are released to the spooler. Also the release of every
// queued job when the printer reports a job end by its status record.
#include "reply_fixture.h"
#include "device/lm_device.h"
#include "jobs/lm_jobs.h"

namespace {

using lmtest::JobBlock;
using lmtest::JobFields;
using lmtest::kFirstId;
using lmtest::kSecondId;
using lmtest::kThirdId;
using lmtest::NameLine;

// Drives job records through three observable results: the values pushed to each printer, the jobs
// marked ejected at the spooler, and what stays in the port's queue. SetUp opens USB001 and
// attaches P1 and P2, so jobs of one port can belong to different printers. A test usually queues
// its jobs, takes a mark, feeds USTATUS blocks through Reply or applies a status record, and then
// compares. The mark keeps earlier pushes out of the comparison, while Ejected counts from the
// start of the test unless it is given an offset.
class PrintingJobsTest : public lmtest::ReplyTest {
 protected:
  void SetUp() override {
    ReplyTest::SetUp();
    record_ = OpenIdentified(u"USB001");
    // A fatal failure leaves SetUp here, before Attach could use a null record, and gtest then
    // skips the test body.
    ASSERT_NE(record_, nullptr);
    p1_ = Attach(record_, u"P1");
    p2_ = Attach(record_, u"P2");
  }

  // The printer answers `replies`; the reader takes them and publishes.
  void Reply(const std::string& replies) {
    PrinterOn(u"USB001")->QueueReply(replies);
    ASSERT_TRUE(LM_ReadReplies(record_, TRUE));
    // An empty list shows that one LM_ReadReplies call took the whole reply, so the checks that
    // follow do not look at a half-read block. A failing ASSERT leaves only Reply, and the calling
    // test goes on.
    ASSERT_EQ(PrinterOn(u"USB001")->PendingReplies(), "");
  }

  // The identifier has to equal the text QueueNamed wrote into the entry, because that text is
  // what links the block to a queued job.
  static std::string Start(const std::string& id) { return JobBlock({"START", NameLine(id)}); }
  static std::string End(const std::string& id) { return JobBlock({"END", NameLine(id)}); }
  static std::string Page(DWORD n) { return "@PJL USTATUS PAGE\r\n" + std::to_string(n) + "\r\n\f"; }

  // Walks the list from head to tail, so comparing the result checks the order of the queue as
  // well as its members.
  std::vector<DWORD> QueuedIds() const {
    std::vector<DWORD> out;
    for (const JobEntry* e = record_->queueHead; e != nullptr; e = e->next) out.push_back(e->jobId);
    return out;
  }

  PortRecord* record_ = nullptr;
  PrinterNode* p1_ = nullptr;
  PrinterNode* p2_ = nullptr;
};

TEST_F(PrintingJobsTest, StartPagesAndEndOfOneJob) {
  const DWORD job = SpoolDocument(u"P1", u"Report");
  QueueNamed(record_, job, p1_, kFirstId);
  const std::size_t mark = Mark();
  Reply(Start(kFirstId));
  EXPECT_EQ(PushedRecords(mark), (std::vector<JobFields>{{job, 0}}));
  EXPECT_EQ(Receivers(UpdatesSince(mark, "PrintingJobInfo2")), (std::vector<std::u16string>{u"P1"}));
  EXPECT_EQ(record_->queueHead.load()->started, 1u);
  // The row is no longer dirty because the push reached P1. For a printer that cannot be reached
  // it stays 1.
  EXPECT_EQ(Row(record_, "PrintingJobInfo2")->dirty, 0u);

  // The number is the printer's running count and not an increment: 3 and then 5 give records with
  // 3 and 5 pages, not 8.
  Reply(Page(3));
  Reply(Page(5));
  EXPECT_EQ(PushedRecords(mark), (std::vector<JobFields>{{job, 0}, {job, 3}, {job, 5}}));
  EXPECT_TRUE(Ejected().empty()) << "a printing job stays queued";

  Reply(End(kFirstId));
  // The end of a job is pushed as a cleared record, with job number 0 and 0 pages.
  EXPECT_EQ(PushedRecords(mark).back(), (JobFields{0, 0}));
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{job})) << "released to the spooler once";
  EXPECT_TRUE(QueuedIds().empty());
  EXPECT_EQ(Row(record_, "PrintingJobInfo2")->data, nullptr);
  EXPECT_EQ(record_->printedJobs, nullptr);
}

TEST_F(PrintingJobsTest, AStartForTheThirdJobReportsAndReleasesTheFirstTwo) {
  const DWORD first = SpoolDocument(u"P1", u"One");
  const DWORD second = SpoolDocument(u"P2", u"Two");
  const DWORD third = SpoolDocument(u"P1", u"Three");
  QueueNamed(record_, first, p1_, kFirstId);
  QueueNamed(record_, second, p2_, kSecondId);
  QueueNamed(record_, third, p1_, kThirdId);
  const std::size_t mark = Mark();
  // Only the third job's start is reported. The two jobs queued ahead of it must therefore be
  // finished, and each gets the start and end records it missed before the third is announced.
  Reply(Start(kThirdId));
  EXPECT_EQ(PushedRecords(mark, u"P1"), (std::vector<JobFields>{{first, 0}, {0, 0}, {third, 0}}));
  EXPECT_EQ(PushedRecords(mark, u"P2"), (std::vector<JobFields>{{second, 0}, {0, 0}}));
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{first, second}));
  EXPECT_EQ(QueuedIds(), (std::vector<DWORD>{third}));
}

TEST_F(PrintingJobsTest, ASecondJobStartingWhileTheFirstPrintsWaitsItsTurn) {
  const DWORD first = SpoolDocument(u"P1", u"One");
  const DWORD second = SpoolDocument(u"P2", u"Two");
  QueueNamed(record_, first, p1_, kFirstId);
  QueueNamed(record_, second, p2_, kSecondId);
  const std::size_t mark = Mark();
  Reply(Start(kFirstId));
  Reply(Start(kSecondId));
  EXPECT_EQ(PushedRecords(mark), (std::vector<JobFields>{{first, 0}})) << "the second waits";
  // Two nodes in printedJobs: the job being printed and, behind it, the one whose start came too
  // early.
  ASSERT_NE(record_->printedJobs, nullptr);
  ASSERT_NE(record_->printedJobs->next, nullptr);

  // The end of the first job removes its node, and the same publish moves on to the second without
  // a further block from the printer.
  Reply(End(kFirstId));
  EXPECT_EQ(PushedRecords(mark, u"P1"), (std::vector<JobFields>{{first, 0}, {0, 0}}));
  EXPECT_EQ(PushedRecords(mark, u"P2"), (std::vector<JobFields>{{second, 0}})) << "pushed when the first ends";
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{first}));
  EXPECT_EQ(Printing(record_), (JobFields{second, 0}));

  Reply(End(kSecondId));
  EXPECT_EQ(PushedRecords(mark, u"P2"), (std::vector<JobFields>{{second, 0}, {0, 0}}));
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{first, second}));
  EXPECT_EQ(record_->printedJobs, nullptr);
}

TEST_F(PrintingJobsTest, AnMsJobNameNamesTheSpoolersJob) {
  const DWORD job = SpoolDocument(u"P1", u"Report");
  // The test writes no identifier into this entry, so the number after MSJOB is what connects the
  // reply with the job.
  Queue(record_, job, p1_);
  const std::size_t mark = Mark();
  Reply(JobBlock({"START", "NAME=\"MSJOB " + std::to_string(job) + "\""}));
  EXPECT_EQ(PushedRecords(mark), (std::vector<JobFields>{{job, 0}}));
  // A number the queue does not hold waits, dirty, for a later publish.
  Reply(JobBlock({"START", "NAME=\"MSJOB 999\""}));
  EXPECT_EQ(PushedRecords(mark).size(), 1u);
}

TEST_F(PrintingJobsTest, AJobWhosePrinterCannotBeReachedWaitsForTheQueuesEnd) {
  const DWORD job = SpoolDocument(u"P5", u"Plain");
  PrinterNode* plain = Attach(record_, u"P5", lmtest::OwnModelHigh(), false);
  ASSERT_EQ(plain->manager, nullptr);
  QueueNamed(record_, job, plain, kFirstId);
  const std::size_t mark = Mark();
  Reply(Start(kFirstId));
  // The record is built and holds the job, but with no manager for P5 it cannot be pushed, so the
  // row stays dirty.
  EXPECT_EQ(Printing(record_), (JobFields{job, 0})) << "unchanged";
  EXPECT_EQ(Row(record_, "PrintingJobInfo2")->dirty, 1u);
  Reply(End(kFirstId));
  EXPECT_TRUE(PushedRecords(mark).empty());
  // The release goes with a pushed end record. As none could be pushed, the job is neither ejected
  // nor taken out of the queue.
  EXPECT_TRUE(Ejected().empty());
  EXPECT_EQ(QueuedIds(), (std::vector<DWORD>{job}));
  LM_FinishJobQueue(record_, FALSE);
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{job}));
  EXPECT_TRUE(QueuedIds().empty());
}

// ---- The release of every queued job and the job-end reports ----------------

TEST_F(PrintingJobsTest, FlushJobListWithoutQueuedJobsMarksThePrintingRecordEnded) {
  Change(record_, "PrintingJobInfo2", [] {
    std::vector<BYTE> v(LM_JOB_RECORD_BYTES, 0);
    // Job number and page count are copied in one go, which relies on the pages standing directly
    // after the number in the record.
    const DWORD fields[2] = {5, 3};
    std::memcpy(v.data() + LM_JOB_NUMBER_AT, fields, sizeof fields);
    return v;
  }());
  StatusVariable* row = Row(record_, "PrintingJobInfo2");
  row->flags = LM_JOB_STARTED | LM_JOB_KEPT;
  EXPECT_TRUE(LM_FlushJobList(record_));
  EXPECT_EQ(Printing(record_), (JobFields{5, 0})) << "no queued job: the number stays";
  // The flush adds the ended flag and takes the kept flag away; the started flag remains.
  EXPECT_EQ(row->flags, LM_JOB_STARTED | LM_JOB_ENDED);
  EXPECT_EQ(row->dirty, 1u) << "no queued job has that number";
  EXPECT_EQ(Row(record_, "PrinterQueue")->dirty, 0u) << "published";
}

TEST_F(PrintingJobsTest, FlushJobListReleasesEveryQueuedJobAndEndsThePrintingOne) {
  const DWORD first = SpoolDocument(u"P1", u"One");
  const DWORD second = SpoolDocument(u"P2", u"Two");
  QueueNamed(record_, first, p1_, kFirstId);
  QueueNamed(record_, second, p2_, kSecondId);
  Reply(Start(kFirstId));
  // Taken after the start was read, so the record {first, 0} is not among the pushes compared
  // below.
  const std::size_t mark = Mark();
  EXPECT_TRUE(LM_FlushJobList(record_));
  // Both marked ejected and left queued; then the publish pushes the end of
  // the first queued job, which releases it.
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{first, second, first}));
  EXPECT_EQ(QueuedIds(), (std::vector<DWORD>{second}));
  EXPECT_EQ(PushedRecords(mark), (std::vector<JobFields>{{0, 0}}));
  EXPECT_EQ(Receivers(UpdatesSince(mark, "PrintingJobInfo2")), (std::vector<std::u16string>{u"P1"}));
  const auto queue = UpdatesSince(mark, "PrinterQueue");
  // P1 is not told, since its only job has just left the queue.
  EXPECT_EQ(Receivers(queue), (std::vector<std::u16string>{u"P2"})) << "the printers of jobs still queued";
  for (const auto& u : queue) EXPECT_EQ(u.data, lmtest::Bytes({0}));
}

// A status record whose status code gives device code 42, a job end.
DeviceStatusBlock PjJobEndRecord() {
  DeviceStatusBlock block{};
  block.statusCode = 0x0E08;
  return block;
}

TEST_F(PrintingJobsTest, JobEndReportsReleaseThePendingJobAndEndTheQueueAtTheThird) {
  // Stops the test if the code no longer maps to a job end, because the counts below would then
  // mean nothing.
  ASSERT_EQ(LM_DeviceCodeOf(PjJobEndRecord().statusCode), 42u);
  const DWORD first = SpoolDocument(u"P1", u"One");
  const DWORD second = SpoolDocument(u"P1", u"Two");
  QueueNamed(record_, first, p1_, kFirstId);
  QueueNamed(record_, second, p1_, kSecondId);
  // The end of the last document is pending: the first report flushes.
  record_->jobEndPending = 1;
  const DeviceStatusBlock block = PjJobEndRecord();
  LM_ApplyStatusBlock(&block, record_);
  EXPECT_EQ(record_->jobEndSeen, 1);
  EXPECT_EQ(record_->jobEndPending, 0u);
  EXPECT_EQ(record_->jobEndPhase, 1);
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{first, second}));
  // No START was read, so there is no printing record whose end could release an entry. Both jobs
  // are marked ejected yet stay queued.
  EXPECT_EQ(QueuedIds(), (std::vector<DWORD>{first, second}));
  EXPECT_EQ(record_->jobEndCounter, 1u);

  LM_ApplyStatusBlock(&block, record_);
  EXPECT_EQ(record_->jobEndCounter, 2u);
  EXPECT_EQ(QueuedIds().size(), 2u);
  LM_ApplyStatusBlock(&block, record_);
  // The counter goes 1, 2 and back to 0: the third report empties the queue and starts the count
  // afresh.
  EXPECT_EQ(record_->jobEndCounter, 0u);
  EXPECT_TRUE(QueuedIds().empty()) << "the third report ends the queue";
}

TEST_F(PrintingJobsTest, JobEndReportsWhileAJobRunsCountNothing) {
  const DWORD job = SpoolDocument(u"P1", u"One");
  QueueNamed(record_, job, p1_, kFirstId);
  record_->state |= LM_STATE_JOB_RUNNING;
  const DeviceStatusBlock block = PjJobEndRecord();
  // Three reports would empty the queue if no job were running, as the test before this one shows.
  for (int i = 0; i < 3; ++i) LM_ApplyStatusBlock(&block, record_);
  // The bit was set by hand without a document being started, so it is taken back before tear-down
  // handles the record.
  record_->state &= ~LM_STATE_JOB_RUNNING;
  EXPECT_EQ(record_->jobEndCounter, 0u);
  EXPECT_EQ(QueuedIds(), (std::vector<DWORD>{job}));
  EXPECT_TRUE(Ejected().empty()) << "without a pending end nothing is flushed";
}

}  // namespace
