// Printers on a port and the port's job queue: which printers get a node,
// the queue a job leaves through StartDocPort and EndDocPort, and ending it.
#include <cstring>

#include "lm_fixture.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "lm_model_table.h"
#include "ports/lm_ports.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// Gives printer P1 a driver in the spooler's registry, as Windows keeps it.
void SeedDriverOfP1(const std::string& driver) {
  // A failed assertion here only leaves this helper, not the calling test, because ASSERT_TRUE
  // returns from the function it stands in.
  ASSERT_TRUE(t::SeedRegistry("[HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\P1]\n\"Printer Driver\"=sz:" +
                              driver + "\n"));
}

TEST_F(MonitorTest, OnlyADriverOfTheModelTableGivesAMask) {
  struct Case {
    const char* driver;
    BOOL known;
  } cases[] = {
      {"ZQ Lumora M5530 PCL 6", TRUE},
      {"ZQ Lumora M5530 PS", TRUE},
      {"Kest Driver", FALSE},
      {"ZQ Lumora M5530 PCL 6 X", FALSE},  // equal only as a prefix
      {"ZQ Lumora M5530", FALSE},
      {"zq lumora m5530 ps", FALSE},  // compared exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    SeedDriverOfP1(c.driver);
    // A fresh zeroed node for each case keeps a mask found for an earlier driver from showing up
    // in a later one, so an unknown driver must leave the field at 0.
    PrinterNode node{};
    EXPECT_EQ(LM_ReadDriverModelMask(u"P1", &node), c.known);
    EXPECT_EQ(node.modelMaskHigh, c.known ? static_cast<DWORD>(LM_OWN_MODEL_HIGH) : 0u);
  }
  PrinterNode node{};
  EXPECT_FALSE(LM_ReadDriverModelMask(u"P9", &node));  // no key of its own
  // A printer name with backslashes is kept under commas.
  ASSERT_TRUE(t::SeedRegistry(
      "[HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\,,srv,P1]\n\"Printer Driver\"=sz:ZQ Lumora M5530 PS\n"));
  // Each backslash turns into one comma, so \\srv\P1 is looked up as ,,srv,P1. The name has to be
  // converted, since a backslash separates keys in a registry path.
  EXPECT_TRUE(LM_ReadDriverModelMask(u"\\\\srv\\P1", &node));
}

// Follows one USB job from StartDoc through a write to LM_EndDocPort, then starts a second one to
// show that the node outlives the job while the queue entry doesn't. The driver is seeded before
// the job starts because the node depends on it.
TEST_F(MonitorTest, AUsbJobOfAKnownDriverIsQueuedWithItsNodeAndIdentifiers) {
  SeedDriverOfP1("ZQ Lumora M5530 PCL 6");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolJob();
  ASSERT_TRUE(StartDoc(record, job));
  PrinterNode* node = record->currentNode;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(LM_FindPrinterNode(u"P1", record), node);
  EXPECT_EQ(LM_FindPrinterNode(u"P2", record), nullptr);
  EXPECT_NE(node->printer, nullptr);
  EXPECT_EQ(node->manager, nullptr);  // no status-monitor link: jobs are tracked only
  ASSERT_NE(record->queueHead, nullptr);
  // Head and tail being the same entry shows that StartDoc queued the job exactly once.
  EXPECT_EQ(record->queueHead, record->queueTail);
  EXPECT_EQ(record->queueHead.load()->jobId, job);
  EXPECT_EQ(record->queueHead.load()->node, node);

  // The printer's START block for the job would clear the identifier the
  // entry starts with: it is held back until the entry has been looked at.
  PrinterOn(u"USB001")->HoldReplies(true);
  DWORD written = 0;
  ASSERT_TRUE(Write(record, "@PJL JOB NAME=\"x\"\r\nbody", &written));
  // Copied as a string so that both checks look at one reading of the text, taken while the
  // replies are still held.
  const std::string first = record->queueHead.load()->firstId;
  EXPECT_EQ(first, std::string(record->jobControlId));
  EXPECT_FALSE(first.empty());
  PrinterOn(u"USB001")->HoldReplies(false);
  ASSERT_TRUE(LM_EndDocPort(record));
  // Once replies flow again, the entry may or may not have left the queue by now, so both outcomes
  // are accepted. If it's still there, its second identifier must be filled in and must lead back
  // to it; popping it then makes the check for an empty queue hold either way.
  if (record->queueHead != nullptr) {
    EXPECT_FALSE(std::string(record->queueHead.load()->secondId).empty());
    EXPECT_EQ(LM_FindJobEntryByText(record->queueHead.load()->secondId, LM_ENTRY_SECOND_TEXT, record), record->queueHead);
    LM_PopJobEntry(record);
  }
  EXPECT_EQ(record->queueHead, nullptr);
  // The same printer's next job finds its node again.
  ASSERT_TRUE(StartDoc(record, SpoolJob()));
  EXPECT_EQ(record->currentNode, node);
  // A second node for P1 would show up here even if currentNode pointed at the old one.
  EXPECT_EQ(record->nodes->next, nullptr);
  ASSERT_TRUE(LM_EndDocPort(record));
}

TEST_F(MonitorTest, APrinterOfAnotherDriverOrOnAShareGetsNoNode) {
  for (const char* driver : {"Kest Driver", "ZQ Lumora M5530 PCL 6"}) {
    SCOPED_TRACE(driver);
    SeedDriverOfP1(driver);
    // Each round breaks just one condition: an unknown driver on a USB port, then a known driver
    // on a share. Either one alone must keep the printer from getting a node and the job from
    // being queued.
    PortRecord* record = Open(std::string(driver) == "Kest Driver" ? u"USB001" : u"\\\\srv\\q");
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(StartDoc(record, SpoolJob()));
    EXPECT_EQ(record->currentNode, nullptr);
    EXPECT_EQ(record->nodes, nullptr);
    EXPECT_EQ(record->queueHead, nullptr);
    ASSERT_TRUE(LM_EndDocPort(record));
    Close(record);
  }
}

TEST_F(MonitorTest, QueueTextsFindEntriesAndPoppingMarksTheHeadEjected) {
  SeedDriverOfP1("ZQ Lumora M5530 PS");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  LM_LockEnter(record);
  record->currentNode = LM_LinkPrinterNode(u"P1", record, FALSE);
  ASSERT_NE(record->currentNode, nullptr);
  LM_LockLeave(record);
  LM_AppendJobEntry(record, 11);
  // The call names no job: the text goes to the tail, so it has to follow the append of job 11 and
  // come before that of job 12.
  LM_SetJobEntryText("first-11", LM_ENTRY_FIRST_TEXT, record);
  LM_AppendJobEntry(record, 12);
  LM_SetJobEntryText("both-12", LM_ENTRY_FIRST_TEXT | LM_ENTRY_SECOND_TEXT, record);
  // Replaces only the second text of job 12; its first text stays both-12, which the lookup
  // further down relies on.
  LM_SetJobEntryText(std::string(100, 'x').c_str(), LM_ENTRY_SECOND_TEXT, record);  // cut to 80 characters
  EXPECT_EQ(std::string(record->queueTail->secondId), std::string(80, 'x'));
  EXPECT_EQ(LM_FindJobEntryByText("first-11", LM_ENTRY_FIRST_TEXT, record)->jobId, 11u);
  EXPECT_EQ(LM_FindJobEntryByText("first-11", LM_ENTRY_SECOND_TEXT, record), nullptr);
  EXPECT_EQ(LM_FindJobEntryByText("both-12", LM_ENTRY_FIRST_TEXT, record)->jobId, 12u);
  EXPECT_EQ(LM_FindJobEntryByText("none", LM_ENTRY_FIRST_TEXT | LM_ENTRY_SECOND_TEXT, record), nullptr);

  LM_PopJobEntry(record);
  const auto marks = JobCommands(JOB_CONTROL_LAST_PAGE_EJECTED);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].jobId, 11u);
  // The pop is given only the port record, yet the mark must still name the printer the job
  // belongs to.
  EXPECT_EQ(marks[0].printer, u"P1");
  EXPECT_EQ(record->queueHead, record->queueTail);
  LM_PopJobEntry(record);
  EXPECT_EQ(record->queueHead, nullptr);
  // The tail has to be cleared along with the head, or the next append would start from an entry
  // that has already left the queue.
  EXPECT_EQ(record->queueTail, nullptr);
}

TEST_F(MonitorTest, EndingTheQueueWithoutAJobMarksEveryJobAndPublishesAfterAPause) {
  SeedDriverOfP1("ZQ Lumora M5530 PS");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  record->currentNode = LM_LinkPrinterNode(u"P1", record, FALSE);
  ASSERT_NE(record->currentNode, nullptr);
  for (DWORD id : {21u, 22u, 23u}) LM_AppendJobEntry(record, id);
  // Set beforehand so that the status check at the end proves the bit was cleared, not that it was
  // never set.
  LM_SetJobActiveBit(record, TRUE);
  const DWORD start = GetTickCount();
  EXPECT_FALSE(LM_FinishJobQueue(record, FALSE));
  // The unsigned difference stays right even if the tick counter wraps between the two readings.
  EXPECT_GE(GetTickCount() - start, 200u);
  const auto marks = JobCommands(JOB_CONTROL_LAST_PAGE_EJECTED);
  ASSERT_EQ(marks.size(), 3u);
  // Marks come in queue order, oldest first: 21, 22, 23.
  for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(marks[i].jobId, 21u + i);
  EXPECT_EQ(record->queueHead, nullptr);
  EXPECT_EQ(record->queueTail, nullptr);
  PrinterStatusValue status{};
  LM_ReadPrinterStatus(record, &status);
  EXPECT_EQ(status.conditions & LM_PS_JOB_ACTIVE, 0u);
}

TEST_F(MonitorTest, CancellingTheQueueDuringAJobDeletesTheTailsJob) {
  SeedDriverOfP1("ZQ Lumora M5530 PS");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  record->currentNode = LM_LinkPrinterNode(u"P1", record, FALSE);
  ASSERT_NE(record->currentNode, nullptr);
  LM_AppendJobEntry(record, 31);
  LM_AppendJobEntry(record, 32);
  // The bits are set by hand to put the port in the middle of a job without going through
  // StartDoc; they make the tail, job 32, the running one.
  record->state |= LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE;
  EXPECT_TRUE(LM_FinishJobQueue(record, TRUE));
  const auto deletes = JobCommands(JOB_CONTROL_DELETE);
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].jobId, 32u);
  // Comparing with the whole mask requires both 0x100000 and 0x40000; a plain nonzero test would
  // pass with just one of them.
  EXPECT_EQ(record->state & 0x140000u, 0x140000u);
  // The job before the tail was marked; the running one counts its mark.
  const auto marks = JobCommands(JOB_CONTROL_LAST_PAGE_EJECTED);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].jobId, 31u);
  EXPECT_EQ(record->lastPageCount, 1u);
  EXPECT_EQ(record->queueHead, nullptr);
  // No LM_EndDocPort follows, so the bits set by hand are taken back here before the fixture is
  // torn down.
  record->state &= ~(LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE);
}

TEST_F(MonitorTest, AUsbJobOfNoBytesOnANodeIsMarkedEjectedTwice) {
  SeedDriverOfP1("ZQ Lumora M5530 PCL 6");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolJob();
  ASSERT_TRUE(StartDoc(record, job));
  ASSERT_NE(record->currentNode, nullptr);
  ASSERT_TRUE(LM_EndDocPort(record));
  const auto marks = JobCommands(JOB_CONTROL_LAST_PAGE_EJECTED);
  // Nothing is written between start and end, and the same job must still be marked twice, not
  // once for each of two jobs.
  ASSERT_EQ(marks.size(), 2u);
  for (const auto& m : marks) EXPECT_EQ(m.jobId, job);
  EXPECT_EQ(record->queueHead, nullptr);
}

}  // namespace
}  // namespace lmtest
